// Model 26 in the printer set-up window: listed, and its two tests reach the
// fake printer on the port the user picks.
#include "ProvaMicrelec.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"
#include "fiscal/support/FinestraConfigura.h"


using namespace prova_micrelec;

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
        ASSERT_TRUE(ScegliModelloEPorta(w, QStringLiteral("Micrelec Edipos 2.0"), kPorta));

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
