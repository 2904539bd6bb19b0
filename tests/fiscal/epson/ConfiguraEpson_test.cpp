// The printer set-up window offers the Epson FP printer, and its test
// reaches the fake printer on the port the user picks.
#include "FakeEpsonFp.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "fiscal/support/FinestraConfigura.h"

#include <gtest/gtest.h>

namespace {
// Drives the set-up window against a fake printer on port 7: it picks model and port, presses the
// connection test and the drawer button, and compares the commands the fake took with the message
// boxes shown. The fake answers only on turns of its clock, so that clock is installed before the
// window exists.
constexpr int kPorta = 7;
} // namespace

TEST(ConfiguraEpsonTest, TheSetUpWindowTestsThePrinter)
{
    fintoepson::FakeEpsonFp printer(kPorta);
    ASSERT_TRUE(printer.valido());
    fintoepson::OrologioEpson orologio;
    orologio.aggiungi(&printer);
    setAppClock(&orologio);
    frmConfiguraRDC::SetElencoPorte([] { return QStringList(); });   // the fake's port alone

    AppContext ctx;
    ctx.Azienda.PrezziIvati = true;
    Comm comm;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.Comm1 = &comm;
    {
        Titolare titolare(ctx);
        frmConfiguraRDC w(ctx, titolare);
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("Epson FP 90 / 260"), kPorta));
        // Emptied so that text 0 below is the one shown by this click.
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().value(0), QStringLiteral("verifica connessione ok"));
        EXPECT_EQ(printer.testi(), QStringList({"107401", "107401"})) << "the facade's own test, then the window's";
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(printer.testi().last(), QStringLiteral("105001"));
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
    }
    // comm is destroyed before ctx, so the state must not keep its address; the port list and the
    // clock are global and are put back too.
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
