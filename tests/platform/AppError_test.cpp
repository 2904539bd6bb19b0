// The error table: the standard texts callers show character for character,
// the detail a place appends, and the serial port's errors reaching a
// catcher of the program's errors with their number and text.
#include "platform/AppError.h"
#include "platform/Comm.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The test compares testo both as decoded text and as the raw bytes of what(), so it has to be
// UTF-8.
struct TestoCaso
{
    long numero;
    const char *testo;   // UTF-8
};

TEST(AppError, StandardTextsOfTheTable)
{
    // Escapes such as \xC3\xA0 spell the two UTF-8 bytes of à. The last row shows that a number
    // without a standard text, 12345, is kept as it is and gives an empty description.
    const TestoCaso casi[] = {
        {Errori::kArgomentoNonValido, "Chiamata di routine o argomento non validi"},
        {Errori::kAccessoFile, "Errore di accesso al percorso/file"},
        {Errori::kOggettoNonImpostato, "Variabile oggetto o variabile del blocco With non impostata"},
        {Errori::kValoreNonValido, "Valore di propriet\xC3\xA0 non valido"},
        {Errori::kChiaveDuplicata, "Questa chiave \xC3\xA8 gi\xC3\xA0 associata a un elemento dell'insieme."},
        {Errori::kDatabase, ""},   // its places always say what failed
        {12345, ""},
    };
    for (const TestoCaso &c : casi) {
        SCOPED_TRACE(c.numero);
        const AppError e(c.numero);
        EXPECT_EQ(e.number(), c.numero);
        EXPECT_EQ(e.description(), QString::fromUtf8(c.testo));
        EXPECT_STREQ(e.what(), c.testo);
    }
    // The second argument is joined on unchanged, so the caller supplies the colon and the space
    // itself.
    const AppError conPercorso = AppError::conSeguito(Errori::kFileNonTrovato, QStringLiteral(": /tmp/logo.bmp"));
    EXPECT_EQ(conPercorso.number(), 53);
    EXPECT_EQ(conPercorso.description(), QStringLiteral("File non trovato: /tmp/logo.bmp"));
}

TEST(AppError, PortErrorsAreCaughtAsTheProgramsErrors)
{
    // This port is never opened, which the third case needs: its 8018 comes from reading a closed
    // port. The first two cases fail on their arguments.
    Comm comm;
    const struct
    {
        const char *nome;
        std::function<void()> fai;
        long numero;
        const char *testo;
    } casi[] = {
        {"port 0", [&] { comm.setCommPort(0); }, 8002, "Numero di porta non valido"},
        {"bad settings", [&] { comm.setSettings(QStringLiteral("9600,N,8")); }, 380,
         "Valore di propriet\xC3\xA0 non valido"},
        {"input while closed", [&] { comm.Input(); }, 8018, "Operazione valida solo con la porta aperta (Input)"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        try {
            c.fai();
            // Reached when fai() threw nothing. It records a failure without leaving the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const AppError &e) {
            // Catching by reference keeps the thrown object's real type, so the cast can prove
            // that a CommError arrived through a handler that names only AppError.
            EXPECT_NE(dynamic_cast<const CommError *>(&e), nullptr);
            EXPECT_EQ(e.number(), c.numero);
            EXPECT_EQ(e.description(), QString::fromUtf8(c.testo));
        }
    }
}

} // namespace

TEST(AppError, TextWithItsDetailReadsItalianFirst)
{
    struct Caso { const char *testo, *dettaglio; long numero; const char *atteso; };
    // A detail with a nonzero number reads "detail (errore n)", a number alone "errore n". The
    // Dettaglio line is dropped when the number is 0 and the detail is empty or repeats the text.
    const Caso casi[] = {
        {"Disco pieno", "database or disk is full", -2147467259,
         "Disco pieno\r\nDettaglio: database or disk is full (errore -2147467259)"},
        {"Disco pieno", "", 61, "Disco pieno\r\nDettaglio: errore 61"},
        {"Disco pieno", "Disco pieno", 0, "Disco pieno"},
        {"Guasto", "", 0, "Guasto"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.atteso);
        EXPECT_EQ(TestoConDettaglio(QString::fromUtf8(c.testo), QString::fromUtf8(c.dettaglio), c.numero),
                  QString::fromUtf8(c.atteso));
    }
    EXPECT_EQ(TestoErrore(Errori::kDiscoPieno), QStringLiteral("Disco pieno"));
    EXPECT_EQ(TestoErrore(Errori::kSolaLettura), QStringLiteral("Il database è in sola lettura: impossibile salvare"));
}
