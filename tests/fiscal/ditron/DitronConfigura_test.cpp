// The printer set-up window with the Ditron models: each is listed, and its
// "test" button reaches the fake register on the chosen port.
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "fiscal/ditron/support/FakeDitron.h"
#include "platform/Comm.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "fiscal/support/FinestraConfigura.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The number the window stores with a model and the text it lists it under; the test selects by
// text and checks the number.
struct Modello { long numero; const char *testo; };

// Puts a fake register behind the set-up window and lets the simulated clock drive it. What SetUp
// installs outside the fixture points at its members, so TearDown has to take it back before they
// are destroyed.
class DitronConfiguraTest : public ::testing::TestWithParam<Modello>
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
        // With the test switched off no connection request would be counted on, and the frame
        // count below depends on it.
        e.EcrNoTest = false;
        e.Comm1 = &porta;
    }
    void TearDown() override
    {
        frmConfiguraRDC::SetElencoPorte({});
        StatoFiscale(m_ctx).Comm1 = nullptr;
        setAppClock(nullptr);
    }

    // Members are destroyed in reverse order: the owner before the context it refers to, and the
    // port before the fake register and the clock.
    OrologioDitron orologio;
    FakeDitron stampante{kPorta};
    Comm porta;
    AppContext m_ctx;
    Titolare m_titolare{m_ctx};
};

} // namespace

TEST_P(DitronConfiguraTest, TheTestButtonReachesTheRegister)
{
    frmConfiguraRDC w(m_ctx, m_titolare);
    ASSERT_TRUE(ScegliModelloEPorta(w, QString::fromLatin1(GetParam().testo), kPorta));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->currentData().toLongLong(), GetParam().numero);

    // Drops whatever was shown while the model was being chosen, so that the comparison sees the
    // button's message alone.
    MsgBoxRecorder::instance().clear();
    w.cmdCtest_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("verifica connessione ok")});
    // The facade's own test when the model was set, then the button's.
    EXPECT_EQ(stampante.frame.size(), 2u);

    // From here the register ignores every frame, so the drawer command runs into its timeout and
    // the window has to report the connection.
    stampante.risposta = [](const FrameDitron &) { return Mossa::Silenzio(); };
    MsgBoxRecorder::instance().clear();
    w.cmdAperturaCassetto_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("errore di connessione")});
    w.cmdAnnulla_Click();
}

// The generator names the cases by model number, such as Modello17, because test names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modelli, DitronConfiguraTest,
                         ::testing::Values(Modello{1, "DITRON"}, Modello{17, "DITRON_CASIO"}, Modello{10, "DITRON_ECO"}),
                         [](const ::testing::TestParamInfo<Modello> &i) { return "Modello" + std::to_string(i.param.numero); });
