// Both key-sequence models in the printer set-up window: listed, and its
// connection test and drawer test reach the fake printer on the port chosen.
#include "ProvaSarema.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"

#include <QComboBox>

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

TEST_F(ProvaSarema, TheSetUpWindowTestsBothModelsOnTheirPort)
{
    AppContext ctx;
    Titolare titolare(ctx);
    ctx.Azienda.PrezziIvati = true;
    EcrState &e = StatoFiscale(ctx);
    e.EcrConnesso = true;
    e.EcrNoTest = true;
    e.Comm1 = &porta;
    for (const char *modello : {"SAREMA", "CUSTOM_KUBE (Em. Sarema)"}) {
        SCOPED_TRACE(modello);
        frmConfiguraRDC w(ctx, titolare);
        QComboBox *modelli = Controllo<QComboBox>(w, "lstModelli");
        const int m = modelli->findText(QString::fromLatin1(modello));
        ASSERT_GE(m, 0);
        modelli->setCurrentIndex(m);
        w.lstModelli_Click();
        QComboBox *porte = Controllo<QComboBox>(w, "lstCom");
        const int p = porte->findText(QStringLiteral("COM%1").arg(kPorta));
        ASSERT_GE(p, 0);
        porte->setCurrentIndex(p);
        w.lstCom_Click();

        MsgBoxRecorder::instance().clear();
        fake.righe.clear();
        w.cmdCtest_Click();
        w.cmdAperturaCassetto_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts(),
                  QStringList({QStringLiteral("verifica connessione ok"), QStringLiteral("invio riuscito")}));
        assesta();
        EXPECT_EQ(fake.righe, QList<QByteArray>({"a"}));
        w.cmdAnnulla_Click();
    }
    e.Comm1 = nullptr;
}
