// The settings window as the user sees it: every caption fits its control,
// no two controls cover each other, and every text came from the language
// file. With QUINDARO_GRAB_DIR set, the window is also saved as a picture.
#include "settings/frmConfigura.h"

#include "SettingsFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "support/Controlli.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class Aspetto : public SettingsTest
{
};

TEST_F(Aspetto, EveryCaptionFitsAndNothingOverlaps)
{
    ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi");
    ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
    ctx.Azienda.RegimeFiscale = QStringLiteral("RF01");
    ctx.Azienda.SedeProvincia = QStringLiteral("MI");
    ctx.Azienda.ProvinciaRea = QStringLiteral("MI");
    ctx.Azienda.FeAbilitata = true;
    // A wide logo, as most shops have.
    QImage logo(800, 300, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    const QString percorso = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(percorso, "PNG"));
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("LOGOPATH"), percorso);
    frmConfigura w(ctx);
    w.show();
    QApplication::processEvents();

    const QList<Label_Bexa *> etichette = w.findChildren<Label_Bexa *>();
    EXPECT_EQ(etichette.size(), 34);
    for (Label_Bexa *l : etichette) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_FALSE(l->Text().trimmed().isEmpty());
        EXPECT_LE(QFontMetrics(l->Font()).horizontalAdvance(l->Text()), l->width());
        EXPECT_LE(QFontMetrics(l->Font()).height(), l->height());
    }
    const QList<vkMultiButton *> pulsanti = w.findChildren<vkMultiButton *>();
    for (vkMultiButton *b : pulsanti) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->Caption().trimmed().isEmpty());
        // Room for the caption inside the button's border.
        EXPECT_LE(QFontMetrics(b->Font()).horizontalAdvance(b->Caption()) + 8, b->width());
    }

    // Siblings may not cover each other (the logo lies on its white back).
    const QList<QWidget *> tutti = w.findChildren<QWidget *>();
    for (QWidget *a : tutti) {
        if (!a->isVisibleTo(&w) || a->objectName().isEmpty() || !a->parentWidget())
            continue;
        for (QWidget *b : tutti) {
            if (a >= b || !b->isVisibleTo(&w) || b->objectName().isEmpty() || b->parentWidget() != a->parentWidget())
                continue;
            if ((a == Controllo<QLabel>(w, "imgLogo") && b == Controllo<QFrame>(w, "shBack"))
                || (a == Controllo<QFrame>(w, "shBack") && b == Controllo<QLabel>(w, "imgLogo")))
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " covers " << b->objectName().toStdString();
        }
        // Inside its parent.
        EXPECT_TRUE(a->parentWidget()->rect().contains(a->geometry())) << a->objectName().toStdString();
    }

    const QByteArray cartella = qgetenv("QUINDARO_GRAB_DIR");
    if (!cartella.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(cartella)).filePath(QStringLiteral("frmConfigura.png")));
}

} // namespace
