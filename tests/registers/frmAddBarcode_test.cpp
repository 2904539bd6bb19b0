// The barcode dialog: its texts, and the article look-up that opens it.
#include "registers/frmAddBarcode.h"

#include "data/modArticoli.h"
#include "data/TestiLingua.h"
#include "platform/ProfileFile.h"
#include "shell/modLingua.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(dlg.Label_Bexa0->text(), QStringLiteral("Barcode sconosciuto"));
    EXPECT_EQ(dlg.Label_Bexa1->text(), QStringLiteral("Scegliere l'articolo\r\ne confermare"));
    for (QLabel *l : {dlg.Label_Bexa2, dlg.Label_Bexa3, dlg.Label_Bexa4})
        EXPECT_EQ(l->text(), QStringLiteral("codice"));
    EXPECT_EQ(dlg.cmdConferma->text(), QStringLiteral("conf"));
    EXPECT_EQ(dlg.cmdAnnulla->text(), QStringLiteral("ann"));
    for (const char *name : {"txArticolo", "lbDescrizione", "txQuantita", "cmdConferma", "cmdAnnulla"})
        EXPECT_NE(dlg.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;

    // The buttons carry no action: the dialog stays open.
    dlg.show();
    dlg.cmdConferma->click();
    dlg.cmdAnnulla->click();
    EXPECT_TRUE(dlg.isVisible());
}

TEST(frmAddBarcode, LookupShowsItThenTheNotFoundMessage)
{
    scriviLingua();
    ShopDb db;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ARTICOLI (AR_CODICE TEXT(30) COLLATE NOCASE,"
                           " AR_BARCODE TEXT(30) COLLATE NOCASE, AR_DESCRIZIONE TEXT(100) COLLATE NOCASE)"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ASSOCIABARCODE"),
                                          QStringLiteral("1"),
                                          QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro.ini"))));
    AppContext ctx;
    ASSERT_TRUE(ctx.Conn.open(db.path()));
    SetTraduci(&Traduci);
    frmAddBarcode::Collega();

    // Closed by the user without touching anything.
    QString seen;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<frmAddBarcode *>(QApplication::activeModalWidget());
        if (dlg) {
            seen = dlg->Label_Bexa0->text();
            dlg->close();
        }
    });
    Recordset rs;
    EXPECT_FALSE(TrovaArticolo(ctx, ctx.Conn, rs, QStringLiteral("8000001")));
    EXPECT_EQ(seen, QStringLiteral("Barcode sconosciuto"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Articolo inesistente"});

    SetMostraAddBarcode({});
    SetTraduci({});
}
