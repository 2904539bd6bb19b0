// Article look-up, rights, categories, departments and units on a real shop
// database, with the barcode dialog, the sound and the language texts
// replaced by recorders.
#include "data/modArticoli.h"

#include "ListsSchema.h"
#include "data/modGlobal.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The members are built in the order they are declared: c makes the shop database and its context
// first, then db and ctx are bound to the parts inside it. Keep c at the top, because the
// references have nothing to name without it. GoogleTest builds a new fixture for each test, so
// rows and counters do not pass from one test to the next.
class ArticoliTest : public ::testing::Test
{
protected:
    ListsSchema::Contesto c;
    ShopDb &db = c.db;
    AppContext &ctx = c.ctx;
    // Goes up once for each call of the dialog hook and is not reset within a test, so later
    // expectations count from the start of the test.
    int dialoghi = 0;
    // One entry per sound asked for: the path, then " async" or " sync".
    QStringList suoni;
    // What the user does while the dialog is open. When empty, the dialog is closed with nothing
    // changed.
    std::function<void()> azioneDialogo;

    void SetUp() override
    {
        // The call is counted before the action runs. The check is needed because calling an empty
        // std::function throws.
        SetMostraAddBarcode([this] {
            ++dialoghi;
            if (azioneDialogo)
                azioneDialogo();
        });
        SetPlayWave([this](const QString &path, bool async) {
            suoni << path + (async ? QStringLiteral(" async") : QStringLiteral(" sync"));
        });
        // The text a failed look-up is expected to show. A test that wants the look-up of the text
        // itself to fail removes this file.
        TestEnv::writeLanguageFile({{QStringLiteral("ARTICOLOINESISTENTE"), QStringLiteral("Articolo inesistente")}});
        // The rows overlap on purpose: 8002 is the barcode of two articles, and 8003 is the code
        // of one and the barcode of C3. L'AQ has a Null unit and VUOTA an empty one, so both ways
        // of having no unit are covered.
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM) VALUES "
                               "('A1', '8001', 'Vino rosso', 'BT'),"
                               "('8001X', '8002', 'Primo col barcode 8002', 'PZ'),"
                               "('B2', '8002', 'Secondo col barcode 8002', 'PZ'),"
                               "('8003', NULL, 'Codice 8003', 'KG'),"
                               "('C3', '8003', 'Barcode 8003', 'KG'),"
                               "('L''AQ', NULL, 'Con apice', NULL),"
                               "('VUOTA', NULL, 'Senza unità', '')"));
    }
    void TearDown() override
    {
        // Both recorders hold a pointer to this fixture, so they must be taken out before it is
        // destroyed.
        SetMostraAddBarcode({});
        SetPlayWave({});
    }

    void associaBarcode(const char *value)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on and is marked
        // as failed.
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ASSOCIABARCODE"),
                                              QString::fromLatin1(value),
                                              QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"))));
    }
};

} // namespace

TEST_F(ArticoliTest, FindsByCodeThenByBarcode)
{
    struct Caso { const char *codice; const char *descrizione; };
    const Caso casi[] = {
        {"A1", "Vino rosso"},
        {"a1", "Vino rosso"},                 // codes compare without letter case
        {"8001", "Vino rosso"},               // a barcode
        {"8003", "Codice 8003"},              // one article's code, another's barcode
        {"L'AQ", "Con apice"},                // looked up literally
    };
    // The order of the two searches shows in 8003: the article with that code wins over C3, which
    // has it as barcode. 8001 is no article's code, so it falls through to the barcode of A1.
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.codice);
        Recordset rs;
        ASSERT_TRUE(TrovaArticolo(ctx, ctx.Conn, rs, QString::fromUtf8(k.codice)));
        // On success the caller reads the article from rs, so it must be left open on the row
        // found.
        ASSERT_TRUE(rs.isOpen());
        EXPECT_EQ(rs.Str(QStringLiteral("AR_DESCRIZIONE")), QString::fromUtf8(k.descrizione));
    }
    // Several articles with one barcode: the first the database returns.
    Recordset rs;
    ASSERT_TRUE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("8002")));
    EXPECT_EQ(rs.Str(QStringLiteral("AR_CODICE")), QStringLiteral("8001X"));
    // These hold for all the look-ups above: an article found at once gives no message, no dialog
    // and no sound.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(dialoghi, 0);
    EXPECT_TRUE(suoni.isEmpty());
}

TEST_F(ArticoliTest, UnknownCodeSoundsAndWarns)
{
    // None of these values may open the dialog. " 1x" holds a 1 among other characters and still
    // does not count as the setting "1".
    for (const char *setting : {"", "0", "S", "2", " 1x"}) {
        SCOPED_TRACE(setting);
        // The first pass writes nothing, so it tests a setting that is absent. It has to stay
        // first, because the later passes leave their value in the file.
        if (*setting)
            associaBarcode(setting);
        // Each pass expects exactly one message and one sound, so what the pass before recorded
        // must go.
        MsgBoxRecorder::instance().clear();
        suoni.clear();
        Recordset rs;
        EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("NESSUNO")));
        EXPECT_FALSE(rs.isOpen());
        EXPECT_EQ(suoni, QStringList{QDir(AppPaths::programFolder()).filePath(QStringLiteral("error.wav")) + " async"});
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
        EXPECT_EQ(box.text, QStringLiteral("Articolo inesistente"));
        EXPECT_EQ(box.style, 0);                      // OK only, no icon
        EXPECT_EQ(box.title, ProgramTitle());
    }
    // Checked after the loop because the counter adds up over all five passes.
    EXPECT_EQ(dialoghi, 0);
}

TEST_F(ArticoliTest, UnknownCodeOffersTheBarcodeDialog)
{
    associaBarcode("1");
    Recordset rs;
    // No action is set, so the dialog closes without giving the barcode to an article. The look-up
    // then warns as for an unknown code, but plays no sound, unlike the path without the dialog.
    EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("9999")));
    EXPECT_EQ(dialoghi, 1);
    EXPECT_TRUE(suoni.isEmpty());
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Articolo inesistente"});

    // A barcode given to an article while the dialog is open: no message, and
    // that article is the answer, with the recordset open on it.
    MsgBoxRecorder::instance().clear();
    // Runs inside TrovaArticolo, while the dialog counts as open. The look-up can find A1 only if
    // it queries again after the dialog returns.
    azioneDialogo = [this] { db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_BARCODE='9999' WHERE AR_CODICE='A1'")); };
    ASSERT_TRUE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("9999")));
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.Str(QStringLiteral("AR_CODICE")), QStringLiteral("A1"));
    // The total of both look-ups, one dialog each.
    EXPECT_EQ(dialoghi, 2);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(ArticoliTest, QueryThatFailsAnswersFalseWithoutItsOwnMessage)
{
    // With the table gone the query itself fails, which must not be taken for an article that does
    // not exist.
    db.exec(QStringLiteral("DROP TABLE ARTICOLI"));
    Recordset rs;
    EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("A1")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);    // the database layer's report
    EXPECT_NE(MsgBoxRecorder::instance().last().text, QStringLiteral("Articolo inesistente"));
    EXPECT_TRUE(suoni.isEmpty());
}

TEST_F(ArticoliTest, LanguageErrorIsReportedAsTheLookupsError)
{
    // The code is unknown, so the look-up goes for its message text, and that step now fails. The
    // one message expected is the error with the name of the look-up, not the text about the
    // article.
    QFile::remove(QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat")));
    Recordset rs;
    EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("NESSUNO")));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato - Procedura TrovaArticolo di Modulo modGlobal"});
}

TEST_F(ArticoliTest, RightsOfTheLoggedInUser)
{
    // A set flag is stored as -1. NULLO has neither 0 nor -1, to show how a Null is read.
    db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_ADMIN) VALUES ('ADMIN', -1), ('MARIA', 0),"
                           " ('LUCA', 0), ('NULLO', NULL)"));
    // One right of MARIA is stored under 'maria', so user names have to match without letter case
    // on the stored side too.
    db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES ('MARIA', 'ARTICOLI'),"
                           " ('maria', 'CLIENTI'), ('NULLO', 'INCASSI')"));
    struct Caso { const char *utente; const char *diritto; bool atteso; };
    // ADMIN has no row in PERMESSI, so its answers come from the flag alone, even for a right that
    // is empty or that nobody defined. For the others a matching row decides. The name made of
    // quotes must be compared as plain text and match no user.
    const Caso casi[] = {
        {"ADMIN", "CONFIGURA", true},
        {"ADMIN", "NESSUN COMANDO LO USA", true},
        {"ADMIN", "", true},
        {"MARIA", "ARTICOLI", true},
        {"MARIA", "clienti", true},
        {"maria", "ARTICOLI", true},
        {"MARIA", "CONFIGURA", false},
        {"LUCA", "ARTICOLI", false},          // no right at all
        {"LUCA", "", false},
        {"NULLO", "INCASSI", true},           // a Null admin flag is no administrator
        {"NULLO", "MAGAZZINO", false},
        {"SCONOSCIUTO", "ARTICOLI", false},
        {"", "ARTICOLI", false},              // before a login
        {"' OR ''='", "ARTICOLI", false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(std::string(k.utente) + " / " + k.diritto);
        // The user is set directly, with no login, so the rights have to be worked out from the
        // name on each call.
        ctx.UtenteCorrente = QString::fromLatin1(k.utente);
        EXPECT_EQ(HaPermesso(ctx, QString::fromLatin1(k.diritto)), k.atteso);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(ArticoliTest, CategoriesDepartmentsAndUnits)
{
    // Id 5 is in both tables with different texts, which shows that each function reads its own
    // table. Id 6 has a Null description in the first and no row in the second; both cases give an
    // empty text.
    db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (5, 'Vini'), (6, NULL)"));
    db.exec(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (5, 'Rossi')"));
    EXPECT_EQ(LeggiCatMer1(ctx, 5), QStringLiteral("Vini"));
    EXPECT_EQ(LeggiCatMer1(ctx, 6), QString());
    EXPECT_EQ(LeggiCatMer1(ctx, 99), QString());
    EXPECT_EQ(LeggiCatMer2(ctx, 5), QStringLiteral("Rossi"));
    EXPECT_EQ(LeggiCatMer2(ctx, 6), QString());

    // A code with a Null department and a code that does not exist both give 0, so the caller
    // cannot tell them apart by the result.
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE, IV_REPARTO) VALUES ('T3', 3), ('N''X', NULL)"));
    EXPECT_EQ(LeggiReparto(ctx, QStringLiteral("t3")), 3);
    EXPECT_EQ(LeggiReparto(ctx, QStringLiteral("N'X")), 0);
    EXPECT_EQ(LeggiReparto(ctx, QStringLiteral("ZZZ")), 0);

    struct Caso { const char *codice; const char *udm; };
    // PZ is the answer for a Null unit, an empty unit, an unknown code and an empty code.
    const Caso casi[] = {{"A1", "BT"}, {"8003", "KG"}, {"L'AQ", "PZ"}, {"VUOTA", "PZ"}, {"NESSUNO", "PZ"}, {"", "PZ"}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.codice);
        EXPECT_EQ(UDMArticolo(ctx, QString::fromLatin1(k.codice)), QString::fromLatin1(k.udm));
    }
    // A missing row or a Null is an ordinary answer here, not an error to report.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A query that cannot run gives the default after the database layer's report.
    db.exec(QStringLiteral("DROP TABLE ARTICOLI"));
    EXPECT_EQ(UDMArticolo(ctx, QStringLiteral("A1")), QStringLiteral("PZ"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(ArticoliTest, FoundRowAnswersWhetherTheArticleIsAService)
{
    // 8003 is the telling case: it finds the article with that code, not C3, which has it as
    // barcode and is marked as a service. The flag must come from the row actually found.
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_ISSERVICE = -1 WHERE AR_CODICE IN ('A1', 'C3')"));
    // The row found by code and the row found by barcode answer as the
    // look-up of the code would.
    for (const char *codice : {"A1", "8001", "8003", "B2", "8002", "C3"}) {
        SCOPED_TRACE(codice);
        Recordset rs;
        ASSERT_TRUE(TrovaArticolo(ctx, ctx.Conn, rs, QString::fromLatin1(codice)));
        const QString trovato = rs.Str(QStringLiteral("AR_CODICE"));
        // One overload reads the flag from the open row, the other looks the article up by its
        // code. Only their agreement is checked, not the value.
        EXPECT_EQ(IsServizio(rs), IsServizio(ctx, trovato));
        EXPECT_TRUE(rs.updatable()) << "the caller may still write the article back";
    }
    // A recordset that was never opened has no row to read and answers false.
    Recordset chiuso;
    EXPECT_FALSE(IsServizio(chiuso));
}
