// The document defaults: VAT-exclusive prices switching receipts off, the
// default VAT codes, the globals read back, and the logo fitted to its box.
#include "settings/ConfiguraDefault.h"

#include "SettingsFixture.h"
#include "controls/button/vkMultiButton.h"
#include "settings/frmConfigura.h"
#include "support/Controlli.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

// Runs the defaults panel of frmConfigura on a test shop and checks what a confirmation leaves
// behind: stored settings, the CONFIGURAZIONE record and the globals in ctx. The fixture puts a
// company on top of the SettingsTest shop, and each window is built from that state. Tests set
// controls by object name, call the click and key handlers directly and read the messages from
// MsgBoxRecorder, cleared whenever a new count starts. The logo arithmetic is also checked alone
// through AdattaLogo, with neither window nor database.
class Default : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ctx.Azienda.Nome = QStringLiteral("Rossi");
        ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
    }
    QString ecr(const char *key)
    {
        // The fallback tells a key that was never written from one stored as an empty string.
        return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QLatin1String(key), QStringLiteral("<assente>"));
    }
    QString immagine(const char *nome, int w, int h)
    {
        const QString path = QDir(TestEnv::dataFolder()).filePath(QLatin1String(nome));
        QImage img(w, h, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before saving.
        img.fill(Qt::red);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
};

TEST_F(Default, VatExclusivePricesSwitchReceiptsOff)
{
    StatoFiscale(ctx).EcrConnesso = true;
    // Starting from inclusive prices makes the unticking below a real change; a check box signals
    // only when its state flips.
    ctx.Azienda.PrezziIvati = true;
    frmConfigura w(ctx);
    // Cleared after the window is built, so that only messages from the confirmation are counted.
    MsgBoxRecorder::instance().clear();
    Controllo<QCheckBox>(w, "ckPrezziIvaInclusa")->setChecked(false);
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());
    w.cmdConfermaDefault_Click();

    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("IVAESCLUSANONSTAMPASCONTRINI"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
    EXPECT_FALSE(StatoFiscale(ctx).EcrConnesso);
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("N"));
    EXPECT_FALSE(ctx.Azienda.PrezziIvati);
    // The column holds 0 for false and -1 for true, as the last check of this test shows;
    // comparing with 1 would fail.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AZ_PREZZIIVATI FROM CONFIGURAZIONE")).toInt(), 0);
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());

    // Again, with no printer connected any more: no message.
    MsgBoxRecorder::instance().clear();
    // The handler is called directly, so it runs although the button has just been disabled.
    w.cmdConfermaDefault_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // VAT-inclusive prices leave the printer alone.
    StatoFiscale(ctx).EcrConnesso = true;
    Controllo<QCheckBox>(w, "ckPrezziIvaInclusa")->setChecked(true);
    w.cmdConfermaDefault_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_TRUE(StatoFiscale(ctx).EcrConnesso);
    EXPECT_TRUE(ctx.Azienda.PrezziIvati);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT AZ_PREZZIIVATI FROM CONFIGURAZIONE")).toInt(), -1);
}

TEST_F(Default, ConfirmationStoresTheKeysAndTheGlobals)
{
    CaricaDefault(ctx);
    // The ordinary rate of the shipped codes, for the start-up and the window alike.
    EXPECT_EQ(ctx.Proposte.DefaultCodIva, QStringLiteral("22"));

    frmConfigura w(ctx);
    // The code is looked up by the combo's row, so ElencoCodiciIva must keep the same order as the
    // entries.
    EXPECT_EQ(w.ElencoCodiciIva().value(Controllo<QComboBox>(w, "cbIVADef")->currentIndex()), QStringLiteral("22"));
    EXPECT_EQ(Controllo<QComboBox>(w, "cbPagamentoDef")->currentText(), QStringLiteral("RIMESSA DIRETTA"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txLogoPath")->text(),
              QDir(TestEnv::programFolder()).filePath(QStringLiteral("logo.jpg")));
    Controllo<QComboBox>(w, "cbTrasportoDef")->setEditText(QStringLiteral("VETTORE"));
    Controllo<QComboBox>(w, "cbDefaultIvaExtra")->setCurrentIndex(-1);
    Controllo<QCheckBox>(w, "ckAvvisaGiacenze")->setChecked(true);
    Controllo<QLineEdit>(w, "txLogoPath")->setText(QStringLiteral("  /tmp/logo.png  "));
    w.cmdConfermaDefault_Click();

    EXPECT_EQ(impostazione("CODIVA"), QStringLiteral("22"));
    // The test never touches this code: confirming also writes the fields left as they were.
    EXPECT_EQ(impostazione("CODIVAINTRA"), QStringLiteral("41"));
    // Index -1 means no selection and is stored as an empty string; a key not written would give
    // <assente>.
    EXPECT_EQ(impostazione("CODIVAEXTRA"), QString());
    EXPECT_EQ(impostazione("TRASPORTO"), QStringLiteral("VETTORE"));
    EXPECT_EQ(impostazione("PAGAMENTO"), QStringLiteral("RIMESSA DIRETTA"));
    EXPECT_EQ(impostazione("AVVISAGIACENZANEGATIVE"), QStringLiteral("1"));
    EXPECT_EQ(impostazione("LOGOPATH"), QStringLiteral("/tmp/logo.png"));
    EXPECT_EQ(ctx.Proposte.DefaultCodIva, QStringLiteral("22"));
    EXPECT_EQ(ctx.Proposte.DefaultCodIvaExtra, QString());
    EXPECT_EQ(ctx.Proposte.DefaultTrasporto, QStringLiteral("VETTORE"));

    // A second window must show the saved state, including the empty selection, which may not fall
    // back to a first entry.
    frmConfigura riaperta(ctx);
    EXPECT_TRUE(Controllo<QCheckBox>(riaperta, "ckAvvisaGiacenze")->isChecked());
    EXPECT_EQ(Controllo<QComboBox>(riaperta, "cbDefaultIvaExtra")->currentIndex(), -1);
    EXPECT_EQ(Controllo<QComboBox>(riaperta, "cbTrasportoDef")->currentText(), QStringLiteral("VETTORE"));
}

TEST(LogoAzienda, PictureKeepsItsProportionsInTheBox)
{
    const QSizeF box(kLogoLarghezzaTwips, kLogoAltezzaTwips);
    struct Caso { QSize picture; QSizeF atteso; };
    // The tighter side decides the scale. For 2000x500 the width fills the box and the height is
    // 4755 * 500 / 2000 = 1188.75; for 500x2000 the height fills it and the width is 2775 * 500 /
    // 2000 = 693.75. A picture with no height has no proportions, so the whole box comes back.
    const Caso casi[] = {
        {QSize(2000, 500), QSizeF(4755, 1188.75)},
        {QSize(500, 2000), QSizeF(693.75, 2775)},
        {QSize(4755, 2775), QSizeF(4755, 2775)},
        {QSize(100, 0), box},
    };
    for (const Caso &c : casi) {
        // The four widths differ, so the width is enough to name the failing case.
        SCOPED_TRACE(c.picture.width());
        const QSizeF s = AdattaLogo(box, c.picture);
        EXPECT_DOUBLE_EQ(s.width(), c.atteso.width());
        EXPECT_DOUBLE_EQ(s.height(), c.atteso.height());
    }
}

TEST_F(Default, LogoIsLoadedFittedOrCleared)
{
    const QString largo = immagine("largo.png", 2000, 500);
    frmConfigura w(ctx);
    Controllo<QLineEdit>(w, "txLogoPath")->setText(largo);
    w.LoadLogo();
    EXPECT_DOUBLE_EQ(w.dimensioneLogo().width(), 4755);
    EXPECT_DOUBLE_EQ(w.dimensioneLogo().height(), 1188.75);
    EXPECT_FALSE(Controllo<QLabel>(w, "imgLogo")->pixmap().isNull());
    // At 15 twips to the pixel, 4755 gives 317 and 1188.75 gives 79.25, cut to 79.
    EXPECT_EQ(Controllo<QLabel>(w, "imgLogo")->size(), QSize(317, 79));
    EXPECT_EQ(Controllo<QFrame>(w, "shBack")->size(), Controllo<QLabel>(w, "imgLogo")->size());

    // A file that is no picture is reported and the picture stays.
    const QString finto = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("finto.jpg"));
    QFile f(finto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes out before LoadLogo opens the file.
    f.close();
    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txLogoPath")->setText(finto);
    w.LoadLogo();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // Only the tail naming the procedure is compared; the error text in front of it is left free.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QLatin1String(" in Quindaro.frmConfigura.LoadLogo")));
    EXPECT_FALSE(Controllo<QLabel>(w, "imgLogo")->pixmap().isNull());

    // Enter on a missing file: the message, nothing else.
    MsgBoxRecorder::instance().clear();
    Controllo<QLineEdit>(w, "txLogoPath")->setText(QStringLiteral("/nessuna/cartella/logo.jpg"));
    // Disabled by hand after the text is set, so that the check below sees only what the key press
    // does.
    Controllo<vkMultiButton>(w, "cmdConfermaDefault")->setEnabled(false);
    w.txLogoPath_KeyPress(13);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("LOGONONTROVATO"));
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());
    EXPECT_FALSE(Controllo<QLabel>(w, "imgLogo")->pixmap().isNull());

    // Enter on an empty path clears the picture and enables the confirmation.
    Controllo<QLineEdit>(w, "txLogoPath")->clear();
    // Disabled after the clearing, so that it is the Enter key that has to enable it again.
    Controllo<vkMultiButton>(w, "cmdConfermaDefault")->setEnabled(false);
    w.txLogoPath_KeyPress(13);
    EXPECT_TRUE(Controllo<QLabel>(w, "imgLogo")->pixmap().isNull());
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());

    // A tall picture chosen through the file dialog keeps the box's height.
    const QString alto = immagine("alto.png", 500, 2000);
    // The replacement stands in for the file dialog, which would wait for a user, and returns the
    // path as if it had been picked.
    frmConfigura::SetSceltaFileLogo([&](QWidget *, const QString &title, const QString &) {
        EXPECT_EQ(title, QStringLiteral("Selezione file logo"));
        return alto;
    });
    Controllo<vkMultiButton>(w, "cmdConfermaDefault")->setEnabled(false);
    w.cmdBrowseLogo_Click();
    // The replacement is set on the class, not on this window, and refers to local variables, so
    // it must be removed before the test ends.
    frmConfigura::SetSceltaFileLogo({});
    EXPECT_EQ(Controllo<QLineEdit>(w, "txLogoPath")->text(), alto);
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConfermaDefault")->Enabled());
    EXPECT_DOUBLE_EQ(w.dimensioneLogo().height(), 2775);
    EXPECT_DOUBLE_EQ(w.dimensioneLogo().width(), 693.75);
}

} // namespace
