// The Compass register through the facade, as the set-up window and the
// issuing use it: the model set on a port, the connection test, a receipt
// with a discount and two payments, the void and the return the register
// lacks, and the day's closing, byte for byte on the fake register; then
// the set-up window's list and test.
#include "FakeCompass.h"
#include "data/AppContext.h"
#include "fiscal/drivers/compass/COMPASS.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "fiscal/support/FinestraConfigura.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using fintocompass::FakeCompass;
using fintocompass::Mossa;

namespace {
// Each is a byte array of its own because a hex escape takes all the hex digits after it: FE
// followed by '1' inside one literal would read as a single escape.
const QByteArray T(1, '\t'), FE(1, char(0xFE));

} // namespace

TEST(CompassFacciataTest, AReceiptAndTheDayThroughTheFacade)
{
    constexpr int kPorta = 6;
    FakeCompass printer(kPorta);
    ASSERT_TRUE(printer.valido());
    PeerClock orologio;
    orologio.addPeer(&printer.peer());
    setAppClock(&orologio);
    {
        // The section number is the model number set below, so the file must be complete before
        // the model is chosen. The inner block closes it, which flushes the text to disk.
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[13]\r\nSETTING=19200,N,8,1\r\n");
    }
    // Declared before the facade, whose state keeps a bare pointer to it, so it is destroyed after
    // the facade.
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(13);
    ASSERT_NE(dynamic_cast<COMPASS *>(reg.driver()), nullptr);
    EXPECT_EQ(comm.RThreshold(), 1);
    EXPECT_EQ(printer.peer().baudRate(), 19200);
    ASSERT_EQ(printer.frame.size(), 1u);
    // The command is the single byte 05. Its check is FF xor 05 = FA, sent as the two letters 46
    // 41 between ESC P and ESC \.
    EXPECT_EQ(printer.frame[0], QByteArray::fromHex("1B500546411B5C"));
    printer.comandi.clear();

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(12500), 1, QStringLiteral("Penne rigate"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromRaw(30000), 22, QStringLiteral("Olio"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(20000), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(30000), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    // Amounts go out in cents and quantities in thousandths: raw 12500 is 1.25, sent as 125, and 2
    // pieces as 2000. The 10 per cent discount is sent as 1000. The two payments share one *e
    // command, cash 300 in the first place and R 200 in the fifth, although R was given first. The
    // code given at the opening appears in no command.
    const std::vector<QByteArray> attesi = {
        "*i1111\n",
        "*t",
        "*l0" + FE + "1" + FE + "1" + T + "Penne rigate\n125" + T + "2000" + T + "102" + FE + "1000" + T,
        "*l0" + FE + "1" + FE + "22" + T + "Olio\n300" + T,
        "*e300" + T + "0" + FE + "0" + T + "0" + T + "200" + T + "0" + T + "0" + T,
        "*q",
    };
    EXPECT_EQ(printer.comandi, attesi);
    EXPECT_EQ(printer.frameErrati, 0);

    const QDateTime data(QDate(2024, 3, 3), QTime(0, 0));
    // RT mode is on here, so the two refusals cannot come from its being off. The unchanged
    // command count below shows that neither call reached the register.
    reg.Stato().ModoRT = true;
    EXPECT_EQ(reg.AnnullaDocumento(data, 7, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 7, 1, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = false;
    EXPECT_EQ(printer.comandi.size(), attesi.size());

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(std::vector<QByteArray>(printer.comandi.end() - 3, printer.comandi.end()),
              std::vector<QByteArray>({"*i0000\n", "#z0" + FE, "*q"}));
    setAppClock(nullptr);
}

TEST(CompassFacciataTest, TheSetUpWindowTestsTheRegister)
{
    constexpr int kPorta = 8;
    FakeCompass printer(kPorta);
    ASSERT_TRUE(printer.valido());
    PeerClock orologio;
    orologio.addPeer(&printer.peer());
    setAppClock(&orologio);
    // The hook is static and outlives the window, so it is set before the window is built and put
    // back at the end. The empty list keeps the machine's own ports out of the test.
    frmConfiguraRDC::SetElencoPorte([] { return QStringList(); });

    AppContext ctx;
    ctx.Azienda.PrezziIvati = true;
    Comm comm;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.Comm1 = &comm;
    {
        Titolare titolare(ctx);
        frmConfiguraRDC w(ctx, titolare);
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("COMPASS"), kPorta));
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().value(0), QStringLiteral("verifica connessione ok"));
        // A fatal check, since back() on an empty vector further down would be undefined.
        ASSERT_FALSE(printer.comandi.empty());
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(printer.comandi.back(), "*w");
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
    }
    // The context was declared before the port and outlives it, so the pointer in its state is
    // cleared before the port is destroyed.
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
