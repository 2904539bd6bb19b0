// The printer set-up window offers the SFERA register, its test answers, and
// its drawer button reaches the fake register on the port the user picks.
#include "FakeSfera.h"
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
constexpr int kPorta = 10;
} // namespace

TEST(ConfiguraSferaTest, TheSetUpWindowTestsTheRegister)
{
    fintosfera::FakeSfera printer(kPorta);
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
        Titolare titolare(ctx);
        frmConfiguraRDC w(ctx, titolare);
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("SFERA"), kPorta));
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().value(0), QStringLiteral("verifica connessione ok"));
        EXPECT_TRUE(printer.frame.empty());   // the register's test sends nothing
        w.cmdAperturaCassetto_Click();
        ASSERT_EQ(printer.frame.size(), 1u);
        EXPECT_EQ(printer.frame[0].frame, QByteArray::fromHex("02254B25034A"));
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
    }
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
