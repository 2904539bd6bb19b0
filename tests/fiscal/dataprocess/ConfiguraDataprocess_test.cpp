// The printer set-up window offers the Dataprocess printer, and its test
// reaches the fake printer on the port the user picks.
#include "FakeDataprocess.h"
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
// Puts a fake printer on this port, drives the set-up window through its click handlers, and
// checks both the messages shown to the user and the command codes the fake received.
constexpr int kPorta = 7;
} // namespace

TEST(ConfiguraDataprocessTest, TheSetUpWindowTestsThePrinter)
{
    fintodp::FakeDataprocess printer(kPorta);
    ASSERT_TRUE(printer.valido());
    PeerClock orologio;
    orologio.addPeer(&printer.peer());
    setAppClock(&orologio);
    frmConfiguraRDC::SetElencoPorte([] { return QStringList(); });   // the fake's port alone

    AppContext ctx;
    ctx.Azienda.PrezziIvati = true;
    Comm comm;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.Comm1 = &comm;
    {
        // The inner scope destroys the window before the port and the clock are taken away below.
        Titolare titolare(ctx);
        frmConfiguraRDC w(ctx, titolare);
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("DATAPROCESS"), kPorta));
        // Drops messages raised while the model and port were being picked, so that text 0 is the
        // connection test's.
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().value(0), QStringLiteral("verifica connessione ok"));
        EXPECT_EQ(printer.codici(), QStringList({"1056", "1056"})) << "the facade's own test, then the window's";
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(printer.codici().last(), QStringLiteral("1050"));
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
    }
    // comm is destroyed before ctx, so the fiscal state must not keep pointing at it.
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
