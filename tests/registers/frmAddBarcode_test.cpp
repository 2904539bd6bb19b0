// The barcode dialog: its texts, and the article look-up that opens it.
#include "registers/frmAddBarcode.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/modArticoli.h"
#include "platform/ProfileFile.h"
#include "data/modLingua.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Opening for write only truncates language.dat, so both tests start from the same three texts
// whatever ran before. It has to run before the dialog is built, because the labels are checked
// right after construction. The "/n/" mark in the second text reaches the label as a CR LF pair.
void scriviLingua()
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BARCODENONASSOCIATO=Barcode sconosciuto\r\n"
            "SESIDESIDERAASSOCIARE=Scegliere l'articolo/n/e confermare\r\n"
            "ARTICOLOINESISTENTE=Articolo inesistente\r\n");
}

} // namespace

TEST(frmAddBarcode, TextsAndControls)
{
    scriviLingua();
    frmAddBarcode dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("associa barcode"));
    EXPECT_EQ(Controllo<Label_Bexa>(dlg, "Label_Bexa0")->Text(), QStringLiteral("Barcode sconosciuto"));
    EXPECT_EQ(Controllo<Label_Bexa>(dlg, "Label_Bexa1")->Text(),
              QStringLiteral("Scegliere l'articolo\r\ne confermare"));
    for (Label_Bexa *l : {Controllo<Label_Bexa>(dlg, "Label_Bexa2"), Controllo<Label_Bexa>(dlg, "Label_Bexa3"),
                          Controllo<Label_Bexa>(dlg, "Label_Bexa4")})
        EXPECT_EQ(l->Text(), QStringLiteral("codice"));
    EXPECT_EQ(Controllo<vkMultiButton>(dlg, "cmdConferma")->Caption(), QStringLiteral("conf"));
    EXPECT_EQ(Controllo<vkMultiButton>(dlg, "cmdAnnulla")->Caption(), QStringLiteral("ann"));
    for (const char *name : {"txArticolo", "lbDescrizione", "txQuantita", "cmdConferma", "cmdAnnulla"})
        EXPECT_NE(dlg.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;

    // The buttons carry no action: the dialog stays open.
    dlg.show();
    // The spy is created inside the loop, so the count starts from zero for either button and one
    // press must give exactly one Click.
    for (vkMultiButton *b :
         {Controllo<vkMultiButton>(dlg, "cmdConferma"), Controllo<vkMultiButton>(dlg, "cmdAnnulla")}) {
        QSignalSpy clicks(b, &vkMultiButton::Click);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(clicks.count(), 1);
    }
    EXPECT_TRUE(dlg.isVisible());
}

TEST(frmAddBarcode, LookupShowsItThenTheNotFoundMessage)
{
    scriviLingua();
    ShopDb db;
    // The table stays empty, so the look-up of 8000001 below has to fail after the dialog closes.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ARTICOLI (AR_CODICE TEXT(30) COLLATE NOCASE,"
                           " AR_BARCODE TEXT(30) COLLATE NOCASE, AR_DESCRIZIONE TEXT(100) COLLATE NOCASE)"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ASSOCIABARCODE"),
                                          QStringLiteral("1"),
                                          QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro.ini"))));
    AppContext ctx;
    ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    frmAddBarcode::Collega();

    // Closed by the user without touching anything.
    QString seen;
    // Queued before the look-up because the modal dialog blocks it: the timer fires inside the
    // dialog's own event loop. If no dialog opens, "seen" stays empty and the comparison below
    // fails instead of the test hanging.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<frmAddBarcode *>(QApplication::activeModalWidget());
        if (dlg) {
            seen = Controllo<Label_Bexa>(*dlg, "Label_Bexa0")->Text();
            dlg->close();
        }
    });
    Recordset rs;
    EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("8000001")));
    EXPECT_EQ(seen, QStringLiteral("Barcode sconosciuto"));
    // Closing the dialog without a choice falls back to the ordinary not-found message, shown
    // once.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Articolo inesistente"});

    // Collega() installed a hook that outlives this test. Emptying it keeps later look-ups in the
    // same process from opening a modal dialog with nobody to close it.
    SetMostraAddBarcode({});
}
