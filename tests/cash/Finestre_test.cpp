// The windows as children of the main window's frame: one instance each,
// brought forward when opened again, the cash book opened from the
// takings; and their texts following a change of language.
#include "cash/frmCassa.h"
#include "cash/frmIncassi.h"
#include "cash/frmStatistiche.h"

#include "CassaDb.h"
#include "shell/FinestraPrincipale.h"

#include <QMdiArea>
#include <QMdiSubWindow>

class FinestreTest : public CassaDb
{
};

TEST_F(FinestreTest, OneInstanceEachInTheFrame)
{
    CorniceFinestre area;
    area.resize(1200, 800);
    area.show();
    frmIncassi *incassi = frmIncassi::Mostra(ctx, area);
    EXPECT_EQ(frmIncassi::Mostra(ctx, area), incassi);
    frmStatistiche *statistiche = frmStatistiche::Mostra(ctx, area);
    EXPECT_EQ(frmStatistiche::Mostra(ctx, area), statistiche);
    ASSERT_EQ(area.subWindowList().size(), 2);

    // The takings open the cash book beside them, once.
    premi(*incassi, "cmdGestioneCassa");
    premi(*incassi, "cmdGestioneCassa");
    ASSERT_EQ(area.subWindowList().size(), 3);
    QMdiSubWindow *cassa = area.activeSubWindow();
    ASSERT_NE(cassa, nullptr);
    EXPECT_NE(qobject_cast<frmCassa *>(cassa->widget()), nullptr);
    EXPECT_TRUE(cassa->isMaximized());

    // Closed, it opens afresh.
    cassa->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area.subWindowList().size(), 2);
    premi(*incassi, "cmdGestioneCassa");
    EXPECT_EQ(area.subWindowList().size(), 3);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(FinestreTest, TextsFollowTheLanguageButTheTotalsKeepTheirs)
{
    frmIncassi w(ctx);
    TestEnv::writeLanguageFile({{QStringLiteral("MOSTRAINCASSI"), QStringLiteral("Show takings")},
                                {QStringLiteral("TOTALE"), QStringLiteral("Total")},
                                {QStringLiteral("TOTALI"), QStringLiteral("Totals")}});
    w.SetLingua();
    EXPECT_EQ(Controllo<vkMultiButton>(w, "cmdVisualizza")->Caption(), QStringLiteral("Show takings"));
    EXPECT_EQ(w.Documenti().ColHeaderText(QStringLiteral("TD_TOTALE")), QStringLiteral("Total"));
    EXPECT_EQ(w.Totali().ColHeaderText(QStringLiteral("TD_TOTALE")), QStringLiteral("Totale"));
    EXPECT_EQ(w.Totali().CellText(1, QStringLiteral("DESC")), QStringLiteral("Totali"));
    // A key the file lacks leaves an empty text.
    EXPECT_EQ(Controllo<vkMultiButton>(w, "cmdChiusura")->Caption(), QString());
}
