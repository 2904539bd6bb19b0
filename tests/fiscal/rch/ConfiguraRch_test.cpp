// The printer set-up window offers the RCH models, and its connection and
// drawer tests reach the fake printer through them.
#include "FakePrintf.h"
#include "RchProva.h"
#include "data/AppContext.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"
#include "fiscal/support/FinestraConfigura.h"

#include <QComboBox>

// Runs the set-up window twice against a fake printer on port 6, once for each model, with
// EcrState filled in before the window is built. The window must select that model and port by
// itself, and its two test buttons must leave both their messages and the right commands on the
// fake. The nested scopes fix the teardown order: first the window, then the port and the context,
// and last the clock they run on.
TEST(ConfiguraRch, TheSetUpWindowTestsTheSerialPrinters)
{
    constexpr int kPorta = 6;
    struct Caso { const char *voce; long modello; bool onda; };
    const Caso casi[] = {{"RCH-PRINTF RS232", 34, false}, {"RCH mod. Onda", 22, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.voce);
        ScriviIniRch("[34]\r\nTIME_OUT=2\r\n[22]\r\nTIME_OUT=2\r\n");
        OrologioPrintf orologio;
        FakePrintfSeriale stampante(kPorta, c.onda);
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        // The window is offered no ports at all, so the COM6 expected in lstCom has to come from
        // EcrPortaCom.
        frmConfiguraRDC::SetElencoPorte([&] { return QStringList(); });
        {
            AppContext ctx;
            Titolare titolare(ctx);
            Comm porta;
            ctx.Azienda.PrezziIvati = true;
            EcrState &e = StatoFiscale(ctx);
            e.EcrConnesso = true;
            e.EcrModello = c.modello;
            e.EcrPortaCom = kPorta;
            e.Comm1 = &porta;
            {
                frmConfiguraRDC w(ctx, titolare);
                QComboBox *modelli = Controllo<QComboBox>(w, "lstModelli");
                ASSERT_GE(modelli->findText(QString::fromLatin1(c.voce)), 0);
                EXPECT_EQ(modelli->currentText(), QString::fromLatin1(c.voce));
                EXPECT_EQ(Controllo<QComboBox>(w, "lstCom")->currentText(), QStringLiteral("COM6"));
                MsgBoxRecorder::instance().clear();
                w.cmdCtest_Click();
                w.cmdAperturaCassetto_Click();
                EXPECT_EQ(MsgBoxRecorder::instance().texts(),
                          QStringList({QStringLiteral("verifica connessione ok"), QStringLiteral("invio riuscito")}));
                // The drawer command comes last, after the second facade's =K and <</?m; the Onda
                // model sends =C1 before it.
                const QStringList cassetto = c.onda ? QStringList({"=C1", "=C86"}) : QStringList({"=C86"});
                // Each test makes its facade, whose driver tests the line when it is made.
                EXPECT_EQ(stampante.testi(), QStringList({"=K", "<</?m", "=K", "=K", "<</?m"}) + cassetto);
                EXPECT_EQ(stampante.frameErrati, 0);
            }
            // porta is destroyed before ctx, so the state must not go on pointing at it.
            e.Comm1 = nullptr;
        }
        frmConfiguraRDC::SetElencoPorte({});
        setAppClock(nullptr);
    }
}
