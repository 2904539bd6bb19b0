// Document numbers on a real shop database: the proposal per type, series
// and day or year, back-dated documents, the number check, and what leaving
// the number box asks for with and without the check switch.
#include "documents/DocumentNumbering.h"

#include "DocumentiDb.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class Numbering : public DocumentiDb
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because documento() writes through the db it
        // prepares.
        DocumentiDb::SetUp();
        // Invoices of last year and this year, a series A, a head stored
        // without a series, delivery notes and two days of receipts.
        documento("F", 250, "", "2025-12-30");
        documento("F", 1, "", "2026-01-10");
        documento("F", 2, "", "2026-02-01");
        // The null series is stored as NULL, not as empty text. Number 5 must still count in the
        // empty series, which is why the next invoice on 10 March is 6.
        documento("F", 5, nullptr, "2026-03-01");
        documento("F", 7, "A", "2026-02-05");
        documento("D", 40, "", "2026-01-15");
        documento("S", 9, "", "2026-03-13");
        // Two receipts of 14 March carry different times. The next number that day is 5, so a
        // comparison with midnight alone would miss both and propose 1.
        documento("S", 3, "", "2026-03-14 09:12:00");
        documento("S", 4, "", "2026-03-14 18:40:00");
        // Series H leaves a gap below the numbers of one day.
        documento("F", 1, "H", "2026-01-05");
        // With 1 on 5 January, 3 on the 10th and 4 on the 20th, number 2 is the free one that the
        // back-dated case looks for.
        documento("F", 3, "H", "2026-01-10");
        documento("F", 4, "H", "2026-01-20");
    }

    // Writes a document head straight into TESDOC, with no numbering check on the way, so a test
    // can store gaps and odd series that the functions under test then have to cope with.
    void documento(const char *tipo, int numero, const char *serie, const char *data)
    {
        QString quando = QString::fromLatin1(data);
        // A bare ten-character date gets midnight appended, so every stored value has a date and a
        // time. A text that already has a time goes in unchanged.
        if (quando.size() == 10)
            quando += QStringLiteral(" 00:00:00");
        // A default QVariant binds NULL, which the database keeps apart from the empty string.
        // Passing an empty QString here would lose the case of a head without a series.
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES (?, ?, ?, ?)"),
                {QString::fromLatin1(tipo), numero, serie ? QVariant(QString::fromLatin1(serie)) : QVariant(), quando});
    }
};

QDate giorno(const char *testo) { return QDate::fromString(QString::fromLatin1(testo), QStringLiteral("yyyy-MM-dd")); }

// Each proposal is handed back to CheckNumeroDocumento as a new document. Proposal and check must
// therefore agree: a change to the date or series rules of one fails here unless the other
// follows.
TEST_F(Numbering, NextNumberPerTypeSeriesAndPeriod)
{
    struct Caso { const char *nome, *tipo, *serie, *data; qint32 numero; };
    // For 3 February the last invoice up to that day is 2 and the next later one is 5, so 3 fits.
    // In series H on 10 January, the number after the day's 3 is 4, already taken on the 20th, so
    // the proposal falls back to 2, above the 1 of 5 January.
    const Caso casi[] = {
        {"next invoice of the year; a head without a series is of the empty series", "F", "", "2026-03-10", 6},
        {"the year's first invoice is 1 after last year's 250", "F", "", "2027-01-05", 1},
        {"last year's next", "F", "", "2025-12-31", 251},
        {"series A apart from the empty series", "F", "A", "2026-03-10", 8},
        {"a series typed with blanks", "F", " A ", "2026-03-10", 8},
        {"a series of its own", "F", "B", "2026-03-10", 1},
        {"another type", "D", "", "2026-03-10", 41},
        {"a type with no documents", "P", "", "2026-03-10", 1},
        {"receipts count per day", "S", "", "2026-03-14", 5},
        {"the day before", "S", "", "2026-03-13", 10},
        {"the first receipt of a day", "S", "", "2026-03-15", 1},
        {"a receipt of another series", "S", "X", "2026-03-14", 1},
        {"back-dated: the number after its day's last", "F", "", "2026-02-03", 3},
        {"back-dated onto the day of a stored invoice", "F", "", "2026-02-01", 3},
        {"back-dated into a gap below its day's numbers", "F", "H", "2026-01-10", 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const PropostaNumero p = NumeroDocumento(ctx, QString::fromLatin1(c.tipo), QString::fromLatin1(c.serie), giorno(c.data));
        EXPECT_EQ(p.Numero, c.numero);
        EXPECT_TRUE(p.ChiaveMessaggio.isEmpty());
        QString chiave;
        EXPECT_TRUE(CheckNumeroDocumento(ctx, QString::fromLatin1(c.tipo), p.Numero, QString::fromLatin1(c.serie),
                                         giorno(c.data), 0, QString(), chiave))
            << chiave.toStdString();
    }
    // A proposal or a check reports through its return value and a message key. Neither may open a
    // message box by itself.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Numbering, BackDatedDocumentWithoutRoom)
{
    // 1 is dated 10 January and 2 on 1 February: nothing fits on 20 January.
    const PropostaNumero p = NumeroDocumento(ctx, QStringLiteral("F"), QString(), giorno("2026-01-20"));
    // Zero stands for no proposal, and the key tells why. In the other cases the key is empty and
    // the number is at least 1.
    EXPECT_EQ(p.Numero, 0);
    EXPECT_EQ(p.ChiaveMessaggio, QString::fromLatin1(ChiaviNumerazione::kNonDisponibile));
}

TEST_F(Numbering, CheckOfATypedNumber)
{
    // The originale fields give the number and series under which the document is already stored,
    // with 0 for a new one. They let an invoice skip its own row when duplicates are sought.
    struct Caso { const char *nome, *tipo; qint32 numero; const char *serie, *data; qint32 originale; const char *serieOriginale; const char *chiave; };
    // Invoice 3 on 5 January fails because the lower number 1 is dated later, on the 10th. Invoice
    // 2 moved to 2 March fails because the higher number 5 is dated 1 March. Passing the original
    // number spares an invoice from clashing with itself, but not a receipt, and not an invoice
    // whose original series differs.
    const Caso casi[] = {
        {"a receipt number used the same day", "S", 4, "", "2026-03-14", 0, "", ChiaviNumerazione::kGiaUsato},
        {"the same receipt number another day", "S", 4, "", "2026-03-15", 0, "", ""},
        {"a stored receipt is its own duplicate", "S", 4, "", "2026-03-14", 4, "", ChiaviNumerazione::kGiaUsato},
        {"an invoice number used in the year", "F", 2, "", "2026-02-01", 0, "", ChiaviNumerazione::kGiaUsato},
        {"the stored invoice itself", "F", 2, "", "2026-02-01", 2, "", ""},
        {"the stored invoice moved to another series", "F", 2, "", "2026-02-01", 2, "A", ChiaviNumerazione::kGiaUsato},
        {"the used number of another year", "F", 250, "", "2026-12-31", 0, "", ""},
        {"a lower number dated after a stored one", "F", 3, "", "2026-01-05", 0, "", ChiaviNumerazione::kSuccessivoMinore},
        {"a stored invoice dated after a higher one", "F", 2, "", "2026-03-02", 2, "", ChiaviNumerazione::kPrecedenteMaggiore},
        {"last year's higher number dated before", "F", 1, "", "2025-12-31", 0, "", ChiaviNumerazione::kPrecedenteMaggiore},
        {"numbers of the same day are no conflict", "F", 6, "", "2026-03-01", 0, "", ""},
        {"series A is checked against its own 7", "F", 3, "A", "2026-03-01", 0, "", ChiaviNumerazione::kPrecedenteMaggiore},
        {"and the empty series' 5 is no conflict for it", "F", 8, "A", "2026-03-01", 0, "", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Starting from a leftover text proves that an accepted number clears the key, not merely
        // that it leaves it alone.
        QString chiave = QStringLiteral("stale");
        const bool ok = CheckNumeroDocumento(ctx, QString::fromLatin1(c.tipo), c.numero, QString::fromLatin1(c.serie),
                                             giorno(c.data), c.originale, QString::fromLatin1(c.serieOriginale), chiave);
        // The result and the key must agree: true goes with an empty key, false with a filled one.
        EXPECT_EQ(ok, *c.chiave == 0);
        EXPECT_EQ(chiave, QString::fromLatin1(c.chiave));
    }
}

TEST_F(Numbering, LeavingTheNumberBoxAndTheCheckSwitch)
{
    NumeroInFinestra nuovo;
    nuovo.Numero = 12;
    nuovo.Data = giorno("2026-03-14");
    NumeroInFinestra memorizzato = nuovo;
    memorizzato.Id = 31;
    memorizzato.NumeroOriginale = 12;
    // The blanks sit on opposite sides of the two series texts. The unchanged case below passes
    // only if both are trimmed before they are compared.
    memorizzato.LetteraleOriginale = QStringLiteral("A ");
    memorizzato.Letterale = QStringLiteral(" A");
    memorizzato.DataOriginale = nuovo.Data;

    // The document is taken by value and the changed copy returned, so the two base documents stay
    // as they are for the cases that follow.
    auto con = [](NumeroInFinestra n, auto cambia) { cambia(n); return n; };
    struct Caso { const char *nome; NumeroInFinestra n; UscitaNumero senza, con; };
    const Caso casi[] = {
        {"an empty box proposes", con(nuovo, [](auto &n) { n.Numero = 0; }), UscitaNumero::Proponi, UscitaNumero::Proponi},
        {"a new document is always checked", nuovo, UscitaNumero::ControllaNuovo, UscitaNumero::ControllaNuovo},
        {"an unchanged stored document is not", memorizzato, UscitaNumero::Niente, UscitaNumero::Niente},
        {"a stored document renumbered", con(memorizzato, [](auto &n) { n.Numero = 13; }),
         UscitaNumero::ControllaMemorizzato, UscitaNumero::Niente},
        {"a stored document in another series", con(memorizzato, [](auto &n) { n.Letterale = QStringLiteral("B"); }),
         UscitaNumero::ControllaMemorizzato, UscitaNumero::Niente},
        {"a stored document re-dated", con(memorizzato, [](auto &n) { n.Data = n.Data.addDays(1); }),
         UscitaNumero::ControllaMemorizzato, UscitaNumero::Niente},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The second argument is the check switch. Turning it on silences the check of changed
        // stored documents, while an empty box and a new document get the same answer either way.
        EXPECT_EQ(DecidiUscitaNumero(c.n, false), c.senza);
        EXPECT_EQ(DecidiUscitaNumero(c.n, true), c.con);
    }

    // The setting is read again at each call, so a change in the ini file shows at once. A value
    // of 1 excludes the check; 2 does not, so the text is not treated as a plain non-zero flag.
    const QString ini = QDir(TestEnv::programFolder()).filePath(QStringLiteral("Quindaro.ini"));
    EXPECT_FALSE(EscludiControlloNumeratori());
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ESCLUDICONTROLLONUMERATORI"),
                                          QStringLiteral("1"), ini));
    EXPECT_TRUE(EscludiControlloNumeratori());
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ESCLUDICONTROLLONUMERATORI"),
                                          QStringLiteral("2"), ini));
    EXPECT_FALSE(EscludiControlloNumeratori());
}

} // namespace
