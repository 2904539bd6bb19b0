// The printer set-up window with the polled models: each is listed, and its
// "test" button reaches the fake printer on the chosen port.
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "fiscal/polled/support/FakeSondaggi.h"
#include "platform/Comm.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "fiscal/support/FinestraConfigura.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

struct Modello { long numero; const char *testo; };

class PolledConfiguraTest : public ::testing::TestWithParam<Modello>
{
protected:
    static constexpr int kPorta = 4;
    void SetUp() override
    {
        ASSERT_TRUE(stampante.valido());
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        frmConfiguraRDC::SetElencoPorte([] { return QStringList(); });
        m_ctx.Azienda.PrezziIvati = true;
        EcrState &e = StatoFiscale(m_ctx);
        e.EcrConnesso = true;
        e.EcrNoTest = false;
        e.Comm1 = &porta;
    }
    void TearDown() override
    {
        frmConfiguraRDC::SetElencoPorte({});
        StatoFiscale(m_ctx).Comm1 = nullptr;
        setAppClock(nullptr);
    }

    OrologioSondaggi orologio;
    FakeSondaggi stampante{kPorta};
    Comm porta;
    AppContext m_ctx;
    Titolare m_titolare{m_ctx};
};

} // namespace

TEST_P(PolledConfiguraTest, TheTestButtonReachesThePrinter)
{
    // The printer polls on its own too, as model 7's test waits for that.
    stampante.ogniTurni = 50;
    frmConfiguraRDC w(m_ctx, m_titolare);
    ASSERT_TRUE(ScegliModelloEPorta(w, QString::fromLatin1(GetParam().testo), kPorta));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->currentData().toLongLong(), GetParam().numero);

    MsgBoxRecorder::instance().clear();
    w.cmdCtest_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("verifica connessione ok")});
    stampante.raccogli();
    EXPECT_GE(stampante.vuoti, 2);   // the facade's own test, then the button's
    EXPECT_EQ(stampante.frameErrati, 0);
    w.cmdAnnulla_Click();
}

INSTANTIATE_TEST_SUITE_P(Modelli, PolledConfiguraTest,
                         ::testing::Values(Modello{7, "WINCOR-NIXDORF (SID)"}, Modello{14, "FASY_EKO"}),
                         [](const ::testing::TestParamInfo<Modello> &i) { return "Modello" + std::to_string(i.param.numero); });
