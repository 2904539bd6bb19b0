// Model 26 in the printer set-up window: listed, and its two tests reach the
// fake printer on the port the user picks.
#include "ProvaMicrelec.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"
#include "fiscal/support/FinestraConfigura.h"
#include "controls/button/vkMultiButton.h"

#include <QTest>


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

// The confirmation talks to the printer for seconds (it reads the VAT
// table), and its waits let the window's clicks run: a "test" or an Esc
// then is refused, so the facade the confirmation is inside stays, and the
// commands show greyed until it is over.
TEST(MicrelecConfigura, ACommandWhileTheConfirmationTalksToThePrinterIsRefused)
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
        auto *test = Controllo<vkMultiButton>(w, "cmdCtest");
        auto *conferma = Controllo<vkMultiButton>(w, "cmdConferma");
        auto *annulla = Controllo<vkMultiButton>(w, "cmdAnnulla");

        int attese = 0;
        bool grigi = true;
        Fiskora *durante = nullptr;
        clock.allaAttesa = [&] {
            if (attese++ == 0)
                durante = ctx.reg;
            grigi = grigi && !test->isEnabled() && !conferma->isEnabled() && !annulla->isEnabled();
            if (attese == 3) {
                w.cmdCtest_Click();
                QTest::keyClick(&w, Qt::Key_Escape);
                w.cmdConferma_Click();
            }
        };
        w.cmdConferma_Click();
        clock.allaAttesa = nullptr;

        ASSERT_GE(attese, 3) << "the confirmation talked to the printer";
        EXPECT_TRUE(grigi);
        EXPECT_EQ(ctx.reg, durante) << "the facade the confirmation was inside was not replaced";
        EXPECT_EQ(w.tag(), QStringLiteral("OK"));
        EXPECT_TRUE(test->isEnabled());
        EXPECT_TRUE(annulla->isEnabled());
    }
    e.Comm1 = nullptr;
    frmConfiguraRDC::SetElencoPorte({});
    setAppClock(nullptr);
}
