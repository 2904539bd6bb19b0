// Builds one window with every look and colour scheme of the button and every
// border, shadow, gradient and transparency of the label, and saves it as a
// picture: controlsdemo [output.png]
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char **argv)
{
    // Must exist before any widget or pixmap is made. It is also declared before the window, so it
    // is destroyed after it.
    QApplication app(argc, argv);
    // Without an argument the picture goes into the current working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls_demo.png");
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    window.setPalette(pal);
    window.resize(1160, 480);

    // The position in this list is the BTYPE value passed to the button, so the order matters and
    // the row loop's bound of 8 must follow its length.
    const char *looks[] = {"Custom Image", "Win 16-bit", "Win 32-bit", "Windows XP", "Mac", "Java metal",
                           "Netscape 6", "Simple Flat"};
    const char *schemes[] = {"Use Windows", "Custom", "Force Std"};
    const char *states[] = {"normal", "default", "disabled"};
    // Per scheme: normal, the host's default-button variant, disabled (the
    // very first button also has the focus).
    const int bw = 110, bh = 26, gap = 6, x0 = 100, y0 = 24;

    QPixmap up(bw, bh);
    up.fill(QColor(120, 180, 240));
    for (int s = 0; s < 3; ++s) {
        auto *hdr = new QLabel(QString::fromLatin1(schemes[s]), &window);
        // Each scheme covers three button columns of 116 pixels, so the headings start at x = 100,
        // 448 and 796.
        hdr->move(x0 + s * 3 * (bw + gap), 4);
    }
    for (int look = 0; look < 8; ++look) {
        auto *name = new QLabel(QString::fromLatin1(looks[look]), &window);
        name->move(4, y0 + look * (bh + gap) + 6);
        for (int s = 0; s < 3; ++s) {
            for (int st = 0; st < 3; ++st) {
                // The window is the parent and deletes its children, so the widgets made with new
                // here need no delete.
                auto *b = new vkMultiButton(&window);
                // COLTYPE counts from 1, hence s + 1. Colours are in 0x00BBGGRR order, so BCOL
                // 0xF0C8A0 is red A0, green C8, blue F0, a light blue. The "&" makes the caption's
                // first letter its access key.
                PropertyBag bag{{"BTYPE", look},
                                {"TX", QStringLiteral("&") + QString::fromLatin1(states[st])},
                                {"ENAB", st != 2},
                                {"COLTYPE", s + 1},
                                {"BCOL", 0xF0C8A0},
                                {"FCOL", 0x402000}};
                // Only the "Custom Image" look gets a picture of its own, filled at exactly the
                // button's size.
                if (look == 0)
                    bag.WriteProperty(QStringLiteral("ButtonUpImage"), up);
                b->ReadProperties(bag);
                // The last button, look 7 in the ninth column, sits at x = 1028 and y = 248, and
                // ends at 1138, inside the 1160-pixel window.
                b->setGeometry(x0 + (s * 3 + st) * (bw + gap), y0 + look * (bh + gap), bw, bh);
                // The default-button look is set through a call of its own and not through the
                // bag.
                if (st == 1)
                    b->setDisplayAsDefault(true);
            }
        }
    }

    // Eight button rows of 32 pixels end at 280, so the labels begin at y = 296.
    const int ly = y0 + 8 * (bh + gap) + 16, lw = 150, lh = 36;
    struct Style { const char *text; int border, borderSize; bool shadow; bool transparent; };
    // The loop below has a fixed bound of 8, which must match the number of rows here.
    const Style styles[] = {{"None", 0, 1, false, false},      {"Flat 2", 1, 2, false, false},
                            {"Outline", 2, 1, false, false},   {"3D", 3, 1, false, false},
                            {"Frame 1", 4, 1, false, false},   {"Frame 2", 5, 1, false, false},
                            {"Shadow RB", 0, 1, true, false},  {"Transparent", 1, 1, false, true}};
    for (int i = 0; i < 8; ++i) {
        auto *l = new Label_Bexa(&window);
        // Six labels fit in a row; the last two styles wrap to a second row 44 pixels lower, at y
        // = 340.
        l->setGeometry(8 + (i % 6) * (lw + 8), ly + (i / 6) * (lh + 8), lw, lh);
        PropertyBag bag{{"Text", QString::fromLatin1(styles[i].text)},
                        {"Transparent", styles[i].transparent},
                        {"BackColor", 0xE0F0FF},
                        {"ForeColor", 0x800000},
                        {"BorderColor", 0x0000C0},
                        {"BorderStyle", styles[i].border},
                        {"BorderSize", styles[i].borderSize},
                        {"Shadow", styles[i].shadow},
                        {"ShadowDepth", 3},
                        {"ShadowColorStart", 0x808080},
                        {"ShadowColorEnd", 0xE0E0E0},
                        {"OutlineColor", 0x00C0FF},
                        {"Alignment", 2}};
        // If this family isn't installed Qt substitutes another, so the text in the picture can
        // differ between machines.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(12);
        f.setBold(true);
        bag.WriteProperty(QStringLiteral("Font"), f);
        l->ReadProperties(bag);
    }
    // Gradient styles 0 to 9 fill two rows of five, at y = 384 and 428. In 0x00BBGGRR order the
    // colours run from red (0x0000FF) to cyan (0xFFFF00).
    for (int g = 0; g < 10; ++g) {
        auto *l = new Label_Bexa(&window);
        l->setGeometry(8 + (g % 5) * (lw + 8), ly + 2 * (lh + 8) + (g / 5) * (lh + 8), lw, lh);
        PropertyBag bag{{"Text", QStringLiteral("Gradient %1").arg(g)}, {"Transparent", false},
                        {"BackColorStyle", 1},                           {"GradientBackColorStyle", g},
                        {"GradientBackColorStart", 0x0000FF},            {"GradientBackColorEnd", 0xFFFF00},
                        {"ForeColor", 0xFFFFFF},                         {"Alignment", 2}};
        l->ReadProperties(bag);
    }
    auto *vni = new Label_Bexa(&window);
    // Uses the sixth column, which the five-wide gradient rows leave free; the wrapped label goes
    // below it.
    vni->setGeometry(8 + 5 * (lw + 8), ly + 2 * (lh + 8), lw, lh);
    vni->ReadProperties(PropertyBag{{"Text", QStringLiteral("Nha4n Tie61ng Vie65t")}, {"Transparent", false},
                                    {"BackColor", 0xFFFFFF}, {"BorderStyle", 3}});
    auto *wrapped = new Label_Bexa(&window);
    wrapped->move(8 + 5 * (lw + 8), ly + 3 * (lh + 8));
    // Only the width matters for wrapping; the height of 10 is too small for the text, so the rest
    // is left to AutoSize.
    wrapped->resize(lw, 10);
    wrapped->ReadProperties(PropertyBag{{"Text", QStringLiteral("AutoSize and WordWrap over lines")},
                                        {"Transparent", false}, {"BackColor", 0xC0FFC0}, {"AutoSize", true},
                                        {"WordWrap", true}, {"BorderStyle", 1}});

    // The inside picture in its four places, beside a caption.
    QPixmap pic(12, 12);
    pic.fill(QColor(200, 40, 40));
    const char *places[] = {"Top", "Left", "Bottom", "Right"};
    // The index is both the PictureAlign value and the caption's place in the list, so each button
    // names its own alignment. They form a two-by-two grid starting at x = 956 and y = 296.
    for (int a = 0; a < 4; ++a) {
        auto *b = new vkMultiButton(&window);
        b->ReadProperties(PropertyBag{{"BTYPE", 3}, {"TX", QString::fromLatin1(places[a])}, {"PictureAlign", a},
                                      {"InsidePicture", pic}});
        b->setGeometry(8 + 6 * (lw + 8) + (a % 2) * 96, ly + (a / 2) * 48, 90, 42);
    }

    window.show();
    // The event loop is never run, so this call delivers the events pending from construction and
    // show before the window is grabbed.
    app.processEvents();
    // The image format follows the file's extension. An unknown extension or an unwritable path
    // makes save return false, and the program exits with 1.
    const bool ok = window.grab().save(out);
    return ok ? 0 : 1;
}
