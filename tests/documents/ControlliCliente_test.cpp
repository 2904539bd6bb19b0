// The identity checks of a document's party: which stored customers the
// duplicate search finds, the dialog's answer read from its tag, the
// country code of the nation box, and the VIES check of the document
// window with its messages, against a local stand-in of the service.
#include "documents/ControlliCliente.h"

#include "../registers/ServerVies.h"
#include "DocumentiDb.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "platform/Database.h"
#include "registers/ClientiLogica.h"
#include "registers/TestPIVA.h"
#include "shell/ModIni.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <algorithm>

namespace {

// Adds to the document database a way to store a customer and to run the duplicate search, so each
// case reads as two typed codes and the ids they should find.
class Identita : public DocumentiDb
{
protected:
    // Codes are passed as QVariant so that a test can leave a column NULL with a plain QVariant().
    qint64 cliente(const char *ragSoc, const QVariant &codFis, const QVariant &partIva)
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_CODFIS, CLI_PARTIVA) VALUES (?, ?, ?)"),
                {QString::fromUtf8(ragSoc), codFis, partIva});
        // The insert names no CLI_ID, so the new customer's id is read back as the highest one.
        // This holds while ids grow and nothing else inserts in between.
        return db.scalar(QStringLiteral("SELECT max(CLI_ID) FROM CLIENTI")).toLongLong();
    }
    std::vector<qint64> trovati(const QString &cf, const QString &piva)
    {
        // Starts empty and goes to the SQL builder with the two codes, then to open, because the
        // number of conditions varies with which codes are blank.
        QVariantList params;
        Recordset rs;
        EXPECT_TRUE(rs.open(ctx.Conn, SqlClientiStessaIdentita(cf, piva, params), params));
        std::vector<qint64> ids;
        for (; !rs.Eof(); rs.MoveNext())
            ids.push_back(rs.Long(QStringLiteral("CLI_ID")));
        // Sorting makes the comparison independent of the order the query returns, so expected
        // lists must be written by ascending id, which is the order of insertion.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(Identita, DuplicateSearchMatchesTaxCodeOrVatNumber)
{
    const qint64 rossi = cliente("Rossi Mario", QStringLiteral("RSSMRA80A01H501U"), QVariant());
    // The same number sits in both columns, so one row satisfies both conditions of the search and
    // must still come back once.
    const qint64 srl = cliente("Alfa Srl", QStringLiteral("01234567890"), QStringLiteral("01234567890"));
    const qint64 beta = cliente("Beta Spa", QVariant(), QStringLiteral("09876543210"));
    // Has neither code, so it may appear only when the search has no condition at all.
    const qint64 vuoto = cliente("Senza codici", QString(), QString());

    struct Caso
    {
        const char *nome;
        const char *cf;
        const char *piva;
        std::vector<qint64> attesi;
    };
    const Caso casi[] = {
        {"tax code only", "RSSMRA80A01H501U", "", {rossi}},
        {"tax code in other case, with blanks", "  rssmra80a01h501u ", "", {rossi}},
        {"VAT number only: no leading OR", "", "09876543210", {beta}},
        {"either one", "RSSMRA80A01H501U", "09876543210", {rossi, beta}},
        {"a customer matching both is listed once", "01234567890", "01234567890", {srl}},
        {"no match", "XXXXXX00X00X000X", "11111111111", {}},
        // A blank value is no condition, never a match with the empty codes.
        {"both blank lists everybody", "  ", "", {rossi, srl, beta, vuoto}},
        // Quotes are data, not SQL.
        {"a quote in the value", "X' OR '1'='1", "", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(trovati(QString::fromUtf8(c.cf), QString::fromUtf8(c.piva)), c.attesi);
    }
}

TEST(ControlliCliente, TagAndNationTextsReadAsTheirNumberAndCode)
{
    // Reads the leading number: blanks are skipped, a sign is accepted and reading stops at the
    // first other character, so "12abc" gives 12. Text without leading digits gives 0, and so does
    // a number of twenty digits, which does not fit in a qint64.
    const std::pair<const char *, qint64> tags[] = {
        {"", 0}, {"0", 0}, {"-1", -1}, {"42", 42}, {"  7", 7}, {"12abc", 12}, {"abc", 0}, {"+3", 3},
        {"99999999999999999999", 0},
    };
    for (const auto &[tag, valore] : tags) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(ValoreTag(QString::fromUtf8(tag)), valore);
    }

    // The code is the two characters before the last one: "ITALIA (IT)" loses the bracket and
    // leaves "IT". Texts of two characters or fewer come back whole.
    const std::pair<const char *, const char *> nazioni[] = {
        {"ITALIA (IT)", "IT"}, {"GERMANIA (DE)", "DE"},
        {"Germania", "ni"},    // typed by hand: the two before the last character
        {"DE", "DE"}, {"D", "D"}, {"", ""},
    };
    for (const auto &[nazione, codice] : nazioni) {
        SCOPED_TRACE(nazione);
        EXPECT_EQ(CodicePaeseNazione(QString::fromUtf8(nazione)), QString::fromUtf8(codice));
    }
}

namespace {

class VerificaVies : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        TestEnv::writeLanguageFile({{QStringLiteral("NONCONNESSO"), QStringLiteral("Nessuna connessione")},
                                    {QStringLiteral("PIVAPRESENTESUVIES"), QStringLiteral("Presente")},
                                    {QStringLiteral("PIVANONPRESENTESUVIES"), QStringLiteral("Non presente")}});
        TestEnv::installProgramFile(QStringLiteral("stati.txt"));
        SigleNazioni(ctx);
        ConsentiViesLocale(true);
        // The ini path is set before the endpoint is written, so that the setting lands in the
        // test's data folder.
        SetPercorsoIniDati(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
        PutIniData(QLatin1String(kChiaveEndpointVies), server.endpoint(), QStringLiteral("CONFIG"));
    }
    void TearDown() override
    {
        // The ini path and the local permission live outside the fixture and would otherwise carry
        // over into later tests.
        SetPercorsoIniDati(QString());
        ConsentiViesLocale(false);
    }
    // A member, so every test gets a new server whose request count starts at zero and whose
    // endpoint is ready when SetUp writes it.
    ServerVies server;
};

} // namespace

TEST_F(VerificaVies, DocumentCheckAsksTheNationsCodeAndTellsTheOutcome)
{
    struct Caso
    {
        const char *nome;
        int stato;
        QByteArray corpo;
        const char *partIva;
        const char *numeroInviato;
        QString messaggio;
        // The expected return value: true only when the service answered that the number is not
        // valid, not when it failed to answer.
        bool focus;
    };
    const Caso casi[] = {
        {"valid", 200, ServerVies::esito(true), " 123456789 ", "123456789", QStringLiteral("Presente"), false},
        {"not valid: the box takes the focus", 200, ServerVies::esito(false), "123456789", "123456789",
         QStringLiteral("Non presente"), true},
        {"the country prefix typed in front is not sent", 200, ServerVies::esito(true), "DE123456789",
         "123456789", QStringLiteral("Presente"), false},
        {"no answer is not 'not present'", 500, ServerVies::guasto("MS_UNAVAILABLE"), "123456789", "123456789",
         QString::fromUtf8(TestiClienti::kNonVerificabile) + QStringLiteral("\nMS_UNAVAILABLE"), false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The answer and the recorded messages outlast a case, so both are renewed before the
        // call.
        server.rispondi(c.stato, c.corpo);
        MsgBoxRecorder::instance().clear();
        const bool focus = VerificaPartitaIvaDocumento(ctx, QStringLiteral("GERMANIA (DE)"),
                                                       QString::fromUtf8(c.partIva));
        EXPECT_EQ(focus, c.focus);
        // Comparing the whole list also proves that exactly one message was shown.
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{c.messaggio});
        // Here server.corpo is the request received, while c.corpo is the answer sent back.
        EXPECT_TRUE(server.corpo.contains("<ins0:countryCode>DE</ins0:countryCode>"));
        EXPECT_TRUE(server.corpo.contains(QByteArray("<ins0:vatNumber>") + c.numeroInviato + "</ins0:vatNumber>"))
            << server.corpo.toStdString();
    }
    // One request for each case, so the failed answer with status 500 is not followed by a second
    // attempt.
    EXPECT_EQ(server.richieste, int(std::size(casi)));
}

TEST_F(VerificaVies, NoConnectionSendsNothing)
{
    // Listening without a port number lets the system pick a free one; closing the socket then
    // leaves a port where a connection is refused.
    QTcpServer chiuso;
    ASSERT_TRUE(chiuso.listen(QHostAddress::LocalHost));
    const quint16 porta = chiuso.serverPort();
    chiuso.close();
    // Replaces the endpoint written by SetUp. The fixture's server keeps running, so its count of
    // zero shows that nothing was sent there.
    PutIniData(QLatin1String(kChiaveEndpointVies), QStringLiteral("http://127.0.0.1:%1/vies").arg(porta),
               QStringLiteral("CONFIG"));

    // False, since an unreachable service says nothing about the number and the box must not take
    // the focus.
    EXPECT_FALSE(VerificaPartitaIvaDocumento(ctx, QStringLiteral("GERMANIA (DE)"), QStringLiteral("123456789")));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Nessuna connessione")});
    EXPECT_EQ(server.richieste, 0);
}
