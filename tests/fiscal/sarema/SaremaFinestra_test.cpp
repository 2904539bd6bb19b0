// Both key-sequence models in the printer set-up window: listed, and its
// connection test and drawer test reach the fake printer on the port chosen.
#include "ProvaSarema.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"
#include "fiscal/support/FinestraConfigura.h"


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
        ASSERT_TRUE(ScegliModelloEPorta(w, QString::fromLatin1(modello), kPorta));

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
