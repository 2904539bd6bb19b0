// The printer set-up window with a Sweda model on the fake printer: each of
// the four models is offered, and its connection test and drawer test reach
// the printer on the port the user picked and tell the user the outcome.
#include "SwedaProva.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"
#include "fiscal/support/FinestraConfigura.h"


namespace {

struct Voce
{
    long modello;
    const char *testo;
    const char *clear;
};

class SwedaConfiguraTest : public SwedaProva, public ::testing::WithParamInterface<Voce>
{
protected:
    void TearDown() override
    {
        frmConfiguraRDC::SetElencoPorte({});
        SwedaProva::TearDown();
    }
};

const Voce kVoci[] = {{2, "SWEDA", "KRCL"}, {24, "SWEDA Master", "KXCL"}, {21, "SWEDA SW204", "KXCL"}, {11, "SWEDA 5000", "KRCL"}};

} // namespace

TEST_P(SwedaConfiguraTest, TheSetUpWindowTestsTheSwedaPrinter)
{
    const Voce &v = GetParam();
    ScriviIniSweda(v.modello, "EOT_DELAY=2");
    const QString dispositivo = stampante.dispositivo();
    frmConfiguraRDC::SetElencoPorte([dispositivo] { return QStringList{dispositivo}; });
    AppContext ctx;
    ctx.Azienda.PrezziIvati = true;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.Comm1 = &porta;
    Titolare titolare(ctx);
    {
        frmConfiguraRDC w(ctx, titolare);
        ASSERT_TRUE(ScegliModelloEPorta(w, QString::fromUtf8(v.testo), kPorta));
        MsgBoxRecorder::instance().clear();
        w.cmdCtest_Click();
        ASSERT_NE(ctx.reg, nullptr);
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("verifica connessione ok"));
        EXPECT_EQ(righe(), Righe({v.clear, v.clear}));   // the facade's test, then the window's

        stampante.risposta = [](const QByteArray &) { return Risposta::Silenzio(); };
        w.cmdCtest_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("errore di connessione"));
        righe();
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
        EXPECT_EQ(righe(), Righe({v.clear, "KXAC"}));
        w.cmdAnnulla_Click();
    }
    e.Comm1 = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Modelli, SwedaConfiguraTest, ::testing::ValuesIn(kVoci),
                         [](const ::testing::TestParamInfo<Voce> &i) { return "Modello" + std::to_string(i.param.modello); });
