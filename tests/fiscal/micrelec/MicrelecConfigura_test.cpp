// Model 26 in the printer set-up window: listed, and its two tests reach the
// fake printer on the port the user picks.
#include "ProvaMicrelec.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"

#include <QComboBox>

using namespace prova_micrelec;

namespace {

class Titolare : public TitolareFacciata
{
public:
    explicit Titolare(AppContext &ctx) : m_ctx(ctx) {}
    ~Titolare() override { m_ctx.reg = nullptr; }
    void SostituisciFacciata(std::unique_ptr<Fiskora> nuova) override
    {
        m_facciata = std::move(nuova);
        m_ctx.reg = m_facciata.get();
    }

private:
    AppContext &m_ctx;
    std::unique_ptr<Fiskora> m_facciata;
};

} // namespace

TEST(MicrelecConfigura, TheSetUpWindowTestsTheMicrelecPrinter)
{
    FakeMicrelec fake(kPorta);
    ASSERT_TRUE(fake.valido());
    OrologioMicrelec clock(&fake);
    setAppClock(&clock);
    scriviIni(QByteArray());
    frmConfiguraRDC::SetElencoPorte([] { return QStringList(); });
    AppContext ctx;
    ctx.Azienda.PrezziIvati = true;
    Comm porta;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.Comm1 = &porta;
    {
        Titolare titolare(ctx);
        frmConfiguraRDC w(ctx, titolare);
        QComboBox *modelli = Controllo<QComboBox>(w, "lstModelli");
        modelli->setCurrentIndex(modelli->findText(QStringLiteral("Micrelec Edipos 2.0")));
        ASSERT_GE(modelli->currentIndex(), 0);
        w.lstModelli_Click();
        QComboBox *porte = Controllo<QComboBox>(w, "lstCom");
        porte->setCurrentIndex(porte->findText(QStringLiteral("COM%1").arg(kPorta)));
        ASSERT_GE(porte->currentIndex(), 0);
        w.lstCom_Click();

        w.cmdCtest_Click();
        ASSERT_NE(dynamic_cast<clsMicrelec_Edipos_2_0 *>(ctx.reg->driver()), nullptr);
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("verifica connessione ok"));
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("invio riuscito"));
        EXPECT_EQ(QString::fromLatin1(fake.pacchetti.back()), QStringLiteral("q/1/"));
        w.cmdAnnulla_Click();
    }
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
