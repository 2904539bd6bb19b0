// The label's text against a QLabel's: the same font must give the same
// glyphs at the same places (the font's own shaping, kerning and hinting),
// opaque or see-through, at the sizes the windows use.
#include "controls/label/Label_Bexa.h"
#include "ControlsFixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

constexpr int kBianco = Rgb(255, 255, 255);

// Largest difference of any colour channel between two images of one size.
int differenza(const QImage &a, const QImage &b)
{
    int peggiore = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            peggiore = std::max({peggiore, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
        }
    return peggiore;
}

// The columns that hold ink, as a row of '#' and '.', for a readable failure.
std::string colonne(const QImage &img)
{
    std::string s;
    for (int x = 0; x < img.width(); ++x) {
        bool inchiostro = false;
        for (int y = 0; y < img.height(); ++y)
            inchiostro = inchiostro || qGray(img.pixel(x, y)) < 160;
        s += inchiostro ? '#' : '.';
    }
    return s;
}

// Leftmost and rightmost column with ink.
std::pair<int, int> estremi(const QImage &img)
{
    const std::string c = colonne(img);
    return {int(c.find('#')), int(c.rfind('#'))};
}

} // namespace

TEST(Label_BexaText, DrawsItsTextAsAQLabelWithTheSameFont)
{
    auto host = MakeHost(700, 120, Qt::white);
    const QString testi[] = {QStringLiteral("Registratore"), QStringLiteral("Porta di collegamento"),
                             QStringLiteral("magazzino e anagrafica clienti")};
    for (const char *famiglia : {"Arial", "MS Sans Serif", "Times New Roman"}) {
        for (qreal punti : {8.25, 9.0, 10.0, 12.0, 14.25}) {
            QFont font{QLatin1String(famiglia)};
            font.setPointSizeF(punti);
            const QFontMetrics fm(font);
            for (const QString &testo : testi) {
                for (bool trasparente : {true, false}) {
                    SCOPED_TRACE(testing::Message() << famiglia << " " << punti << " " << testo.toStdString()
                                                    << (trasparente ? " see-through" : " opaque"));
                    const QRect riquadro(0, 0, fm.horizontalAdvance(testo) + 20, fm.height() + 4);
                    // No border or edge space: the text starts at the label's corner.
                    auto *l = new Label_Bexa(host.get());
                    l->setGeometry(riquadro.translated(10, 10));
                    l->ReadProperties(PropertyBag{{"Text", testo}, {"Font", font}, {"TiengViet", false},
                                                  {"Transparent", trasparente}, {"BackColor", kBianco},
                                                  {"ForeColor", 0}, {"BorderSize", 0}, {"EdgeSpace", 0}});
                    l->show();
                    auto *q = new QLabel(testo, host.get());
                    q->setFont(font);
                    q->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                    q->setGeometry(riquadro.translated(10, 10 + riquadro.height() + 10));
                    QPalette pal = q->palette();
                    pal.setColor(QPalette::WindowText, Qt::black);
                    q->setPalette(pal);
                    q->show();
                    QApplication::processEvents();

                    const QImage nostra = Shown(l), loro = Shown(q);
                    EXPECT_EQ(colonne(nostra), colonne(loro));
                    // The same glyph pixels, give or take the rounding of
                    // blending smoothed edges onto the window.
                    EXPECT_LE(differenza(nostra, loro), 8);
                    // The ink spans the text's advance, within the glyphs'
                    // side bearings at either end.
                    const auto [primo, ultimo] = estremi(nostra);
                    EXPECT_LE(primo, 2);
                    EXPECT_NEAR(ultimo + 1, fm.horizontalAdvance(testo), 2);
                    delete l;
                    delete q;
                }
            }
        }
    }
}
