// The Fasy register through the facade, as the set-up window and the issuing
// use it: the model set on a port, the connection test, a receipt with a
// discount and two payments, the void and the return the register lacks,
// and the day's closing, byte for byte on the fake register; then the set-up
// window's list and test.
#include "FakeFasy.h"
#include "data/AppContext.h"
#include "fiscal/drivers/fasy/FASY.h"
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

using fintofasy::FakeFasy;
using fintofasy::Mossa;
using fintofasy::OrologioFasy;

namespace {
} // namespace

// Runs the Fasy driver against FakeFasy, once through Fiskora and once through the set-up window,
// and compares the commands that reach the fake. In both tests the fake is built first, so that
// its port exists before the driver opens it, and an OrologioFasy becomes the application clock,
// whose waits also send the fake's late pieces. The clock is a local object, so both tests
// withdraw it at their end.
TEST(FasyFacciataTest, AReceiptAndTheDayThroughTheFacade)
{
    constexpr int kPorta = 6;
    FakeFasy printer(kPorta);
    ASSERT_TRUE(printer.valido());
    OrologioFasy orologio(printer);
    setAppClock(&orologio);
    {
        // The block closes the file, so its text is complete before the model is set below; the
        // 19200 of section 12 is then found on the port.
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[12]\r\nSETTING=19200,N,8,1\r\n[FASY]\r\nDEBUG=0\r\n");
    }
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(12);
    ASSERT_NE(dynamic_cast<FASY *>(reg.driver()), nullptr);
    // The test never opens the port itself: setting port and model through the facade has done it.
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.RThreshold(), 1);
    EXPECT_EQ(printer.peer().baudRate(), 19200);
    EXPECT_EQ(reg.Stato().MaxTextLen, 30);
    EXPECT_EQ(printer.testi(), QStringList({"*2;+1;", "%S#"}));
    ASSERT_EQ(printer.comandi.size(), 2u);
    // 0x35 is the length 6 plus 47, 0x20 the first sequence character and 0x21 the "!". The check
    // byte and ETX are taken from the frame itself, as the fake has already verified them.
    EXPECT_EQ(printer.comandi[0].frame, QByteArray::fromHex("04352021") + "*2;+1;" + QByteArray::fromHex("02") +
                                            printer.comandi[0].frame.right(2));
    printer.comandi.clear();

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    // Raw amounts have four decimals, so 12500 is 1,25. Two at 1,25 less 10% make 2,25; with the
    // oil at 3,00 and 0,50 off the subtotal, 4,75 is due, which the payments of 2,00 and 2,75
    // cover.
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(12500), 1, QStringLiteral("Penne rigate"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromRaw(30000), 22, QStringLiteral("Olio"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency::fromRaw(5000), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(20000), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(27500), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    // Six commands for seven calls: closing the paid receipt sends nothing. The line discount
    // travels in the same command as its line, and a quantity of 1 is left out.
    EXPECT_EQ(printer.testi(), QStringList({"%S!", "%S2,000X1,25@$Penne rigate$1R10,00@1M", "%S3,00@$Olio$22R",
                                            "%S0,50@6M", "%S2,00@4C", "%S2,75@1C"}));
    std::vector<int> sequenze;
    for (const auto &c : printer.comandi)
        sequenze.push_back(c.sequenza);
    // The two commands of the connection test used 32 and 33, so the receipt starts at 34.
    EXPECT_EQ(sequenze, (std::vector<int>{34, 35, 36, 37, 38, 39}));
    EXPECT_EQ(printer.frameErrati, 0);

    const QDateTime data(QDate(2024, 3, 3), QTime(0, 0));
    reg.Stato().ModoRT = true;
    EXPECT_EQ(reg.AnnullaDocumento(data, 7, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 7, 1, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = false;
    // Still the six commands of the receipt: the two refused calls sent nothing.
    EXPECT_EQ(printer.comandi.size(), 6u);

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(printer.testi().last(), QStringLiteral("*2;+3;#S102;+1;*3"));
    setAppClock(nullptr);
}

TEST(FasyFacciataTest, TheSetUpWindowTestsTheRegister)
{
    constexpr int kPorta = 8;
    FakeFasy printer(kPorta);
    ASSERT_TRUE(printer.valido());
    OrologioFasy orologio(printer);
    setAppClock(&orologio);
    // The source of the port list is static, so it outlives this window and is reset at the end.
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
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("FASY"), kPorta));
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().value(0), QStringLiteral("verifica connessione ok"));
        // Looks at the first two commands only; the window may send more during its test.
        EXPECT_EQ(printer.testi().mid(0, 2), QStringList({"*2;+1;", "%S#"}));
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(printer.testi().last(), QStringLiteral("%S&"));
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
    }
    // The state in ctx outlives comm, which was declared after it, so the pointer is cleared once
    // the window is gone.
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
