// The VIES check against a local stand-in of the service: the three
// outcomes, the request on the wire, time-outs and the https rule.
#include "registers/TestPIVA.h"

#include "ServerVies.h"
#include "shell/ModIni.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Runs the VIES check end to end over real loopback connections and compares both the outcome it
// returns and the request that reached the local server. Permission for the local address, the
// settings path and the time-out are set through free functions and outlast a single test, so the
// fixture sets what the tests need and resets it afterwards. The server is a member, so each test
// starts with its own port, a request count of zero and no silence.
class ViesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConsentiViesLocale(true);
        SetPercorsoIniDati(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
    }
    // The time-out is reset here although one test alone changes it, so that a failed assertion
    // leaving that test early can't pass the short limit on to the next.
    void TearDown() override
    {
        SetPercorsoIniDati(QString());
        ConsentiViesLocale(false);
        SetTimeoutViesMs(0);
    }
    ServerVies server;
};

// The text of the first element of that local name.
QString elemento(const QByteArray &xml, const char *nome)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String(nome))
            return r.readElementText();
    }
    return QStringLiteral("<none>");
}

} // namespace

TEST_F(ViesTest, TheServiceAnswersValidNotValidOrCannotCheck)
{
    struct Caso
    {
        const char *nome;
        int stato;
        QByteArray corpo;
        EsitoVies esito;
        const char *dettaglio;   // contained in the detail ("" for none)
    };
    const Caso casi[] = {
        {"valid", 200, ServerVies::esito(true), EsitoVies::Valida, ""},
        {"not valid", 200, ServerVies::esito(false), EsitoVies::NonValida, ""},
        {"fault", 500, ServerVies::guasto("MS_MAX_CONCURRENT_REQ"), EsitoVies::NonVerificabile, "MS_MAX_CONCURRENT_REQ"},
        {"fault with status 200", 200, ServerVies::guasto("INVALID_INPUT"), EsitoVies::NonVerificabile, "INVALID_INPUT"},
        {"error page", 503, "<html><body>Service Unavailable</body></html>", EsitoVies::NonVerificabile, ""},
        {"answer without a verdict", 200, ServerVies::soap("<x/>"), EsitoVies::NonVerificabile, "esito"},
        {"not XML", 200, "valid: true", EsitoVies::NonVerificabile, "non leggibile"},
        {"empty", 200, "", EsitoVies::NonVerificabile, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        server.rispondi(c.stato, c.corpo);
        const RispostaVies r = TestPIVA(server.endpoint(), QStringLiteral("DE"), QStringLiteral("123456789"), nullptr);
        EXPECT_EQ(r.esito, c.esito);
        // Every string contains the empty one, so a case with "" accepts any detail here; the
        // check below still wants some explanation when the number couldn't be checked.
        EXPECT_TRUE(r.dettaglio.contains(QLatin1String(c.dettaglio))) << r.dettaglio.toStdString();
        if (c.esito == EsitoVies::NonVerificabile) {
            EXPECT_FALSE(r.dettaglio.isEmpty());
        }
    }
    // One request per case, eight in all: a fault or an unreadable answer is not followed by a
    // second attempt.
    EXPECT_EQ(server.richieste, int(std::size(casi)));

    // The last request as it reached the service.
    EXPECT_EQ(server.metodo, "POST");
    EXPECT_EQ(server.percorso, "/vies/checkVatService");
    EXPECT_EQ(server.intestazioni.value("content-type"), "text/xml;charset=UTF-8");
    // The operation name follows the endpoint with no separator, so the value ends in
    // "checkVatServicecheckVatApprox".
    EXPECT_EQ(server.intestazioni.value("soapaction"), (server.endpoint() + QStringLiteral("checkVatApprox")).toUtf8());
    EXPECT_TRUE(server.corpo.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope "));
    EXPECT_EQ(elemento(server.corpo, "countryCode"), QStringLiteral("DE"));
    EXPECT_EQ(elemento(server.corpo, "vatNumber"), QStringLiteral("123456789"));
}

TEST_F(ViesTest, TypedMarkupStaysTextInTheRequest)
{
    // Were the typed text inserted unescaped, its closing tag would end the element early and
    // reading it back would give just "1".
    const QByteArray r = RichiestaVies(QStringLiteral("IT"), QStringLiteral("1</ins0:vatNumber><x>&"));
    EXPECT_EQ(elemento(r, "vatNumber"), QStringLiteral("1</ins0:vatNumber><x>&"));
    EXPECT_TRUE(r.contains("<env:Body><ins0:checkVatApprox><ins0:countryCode>IT</ins0:countryCode>"));
    EXPECT_TRUE(r.contains("xmlns:ins0=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\""));
}

TEST_F(ViesTest, NoAnswerInTimeOrNoServerCannotCheck)
{
    SetTimeoutViesMs(300);
    server.taci();
    QElapsedTimer t;
    t.start();
    RispostaVies r = TestPIVA(server.endpoint(), QStringLiteral("DE"), QStringLiteral("1"), nullptr);
    EXPECT_EQ(r.esito, EsitoVies::NonVerificabile);
    // Far above the 300 ms limit, to leave room for a slow machine while still catching a call
    // that ignores it.
    EXPECT_LT(t.elapsed(), 5000);
    // The request did arrive, so the outcome comes from the missing answer and not from a failed
    // connection.
    EXPECT_EQ(server.richieste, 1);
    // True with the server still silent: the connection check doesn't depend on an HTTP answer.
    EXPECT_TRUE(VerificaConnessione(server.endpoint()));

    // A port nobody listens on.
    QTcpServer vuoto;
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused.
    ASSERT_TRUE(vuoto.listen(QHostAddress::LocalHost));
    const quint16 porta = vuoto.serverPort();
    vuoto.close();
    const QString chiuso = QStringLiteral("http://127.0.0.1:%1/").arg(porta);
    EXPECT_FALSE(VerificaConnessione(chiuso));
    r = TestPIVA(chiuso, QStringLiteral("DE"), QStringLiteral("1"), nullptr);
    EXPECT_EQ(r.esito, EsitoVies::NonVerificabile);
    EXPECT_FALSE(r.dettaglio.isEmpty());
}

TEST_F(ViesTest, OnlyHttpsLeavesTheProgram)
{
    // The server stands ready to say "valid", so any other outcome below must come from the
    // address being turned down.
    server.rispondi(200, ServerVies::esito(true));
    ConsentiViesLocale(false);
    RispostaVies r = TestPIVA(server.endpoint(), QStringLiteral("DE"), QStringLiteral("1"), nullptr);
    EXPECT_EQ(r.esito, EsitoVies::NonVerificabile);
    EXPECT_TRUE(r.dettaglio.contains(QStringLiteral("https")));
    EXPECT_FALSE(VerificaConnessione(server.endpoint()));

    // Even for tests, plain http goes to the loopback address alone.
    ConsentiViesLocale(true);
    r = TestPIVA(QStringLiteral("http://localhost:%1/").arg(server.porta()), QStringLiteral("DE"), QStringLiteral("1"),
                 nullptr);
    EXPECT_EQ(r.esito, EsitoVies::NonVerificabile);
    // Neither check got as far as sending a request.
    EXPECT_EQ(server.richieste, 0);
}

TEST_F(ViesTest, EndpointFromTheDataFolderSettings)
{
    EXPECT_EQ(EndpointVies(), QLatin1String(kEndpointViesPredefinito));
    PutIniData(QLatin1String(kChiaveEndpointVies), server.endpoint(), QStringLiteral("CONFIG"));
    EXPECT_EQ(EndpointVies(), server.endpoint());
    server.rispondi(200, ServerVies::esito(false));
    // This overload takes no endpoint, so the request can reach the local server only through the
    // setting just written.
    EXPECT_EQ(TestPIVA(QStringLiteral("FR"), QStringLiteral("12345678901"), nullptr).esito, EsitoVies::NonValida);
    EXPECT_EQ(elemento(server.corpo, "countryCode"), QStringLiteral("FR"));
}
