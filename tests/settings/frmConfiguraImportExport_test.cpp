// The company settings open the register exchange as a modal dialog from
// their button, in the shop's language.
#include "settings/frmConfigura.h"

#include "SettingsFixture.h"
#include "controls/button/vkMultiButton.h"
#include "lists/frmImportExport.h"
#include "shell/ModIni.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Clicks the real button and inspects the modal dialog from a timer, since the click does not
// return until the dialog closes. The folder stored on closing is then read back from the ini
// file.
TEST_F(SettingsTest, ImportExportButtonOpensTheExchangeModally)
{
    // The slash is needed because file names are appended directly.
    ctx.PercorsoDati = QDir(TestEnv::dataFolder()).absolutePath() + QLatin1Char('/');
    SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("quindaro.ini"));
    frmConfigura w(ctx);
    w.show();
    auto *cmd = Controllo<vkMultiButton>(w, "cmdImportExport");
    ASSERT_TRUE(cmd->Enabled());

    bool aperta = false;
    // Queued before the click, so it fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<frmImportExport *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the lambda; aperta then stays false.
        ASSERT_NE(dlg, nullptr);
        aperta = true;
        EXPECT_EQ(dlg->windowTitle(), "Importazione/esportazione dati");
        EXPECT_EQ(Controllo<vkMultiButton>(*dlg, "cmdImport")->Caption(), "Avvia importazione");
        EXPECT_EQ(Controllo<vkMultiButton>(*dlg, "cmdExport")->Caption(), "Avvia esportazione");
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QTest::mouseClick(cmd, Qt::LeftButton);
    EXPECT_TRUE(aperta);
    // Closing the dialog stored its settings.
    EXPECT_EQ(GetIniData(QStringLiteral("EXPORTFOLDER"), QString(), QStringLiteral("IMPORTEXPORT")),
              ctx.PercorsoDati + QStringLiteral("EXPORT"));
    // The ini path is global and would carry over into later tests.
    SetPercorsoIniDati(QString());
}
