// The label: saved keys and defaults, refused writes, borders, gradients,
// shadow offsets and the transparent mask at known pixels, sizing to the
// text, the blank-text repaint and the mouse-leave rule.
#include "controls/label/Label_Bexa.h"
#include "controls/label/mColor.h"
#include "ControlsFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Border = Label_Bexa::E_BorderStyle;

// Expected border colours, built with Rgb so they compare directly with what PixelAt returns. The
// tests pass both sides through Hex, so a failure prints six hex digits instead of a decimal int.
constexpr int kGrey = Rgb(167, 166, 170), kWhite = Rgb(255, 255, 255), kDark = Rgb(133, 135, 140),
              kLight = Rgb(220, 223, 228);

// Builds a label the way a saved window does: geometry first, then the saved properties. The order
// matters for a bag with AutoSize, which resizes from the geometry already set. The label belongs
// to the host, which deletes it unless the test does so first.
Label_Bexa *MakeLabel(QWidget *host, PropertyBag bag, QRect geometry = QRect(10, 10, 60, 24))
{
    auto *l = new Label_Bexa(host);
    l->setGeometry(geometry);
    l->ReadProperties(bag);
    // The host is already on screen, and a child added to a visible parent stays hidden until it
    // is shown itself.
    l->show();
    return l;
}

// A font whose glyph pixels are exactly the text colour.
QFont SharpFont()
{
    // Smoothed edges would blend the text colour into the background, and BoxOf, which looks for
    // an exact match, would miss those pixels. A size in pixels also keeps the glyphs the same at
    // any screen resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Bounding box of the pixels of one colour.
QRect BoxOf(const QImage &img, int colour)
{
    // Starts as a null rectangle, which a union ignores, so the box begins at the first matching
    // pixel. With no match it stays null and isEmpty() is true, which the tests read as "this
    // colour is not on the label". Right and bottom are the last matching pixels themselves, not
    // one past them.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (PixelAt(img, x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// A key is written only when its value differs from what a load without that key would give, the
// font excepted. So the creation values and the load defaults are two separate sets, and changing
// either one changes which keys are saved. The key list is compared in order.
TEST(Label_Bexa, NewLabelSavesTheKeysWhoseLoadDefaultsDiffer)
{
    auto host = MakeHost();
    Label_Bexa fresh(host.get());
    PropertyBag saved;
    fresh.WriteProperties(saved);
    // The font is always saved (a face name alone is no default for a whole font).
    EXPECT_EQ(saved.Keys(), (QStringList{"Font", "Text", "ForeColor", "BorderColor", "Transparent", "ShadowDepth",
                                         "ShadowStyle", "GradientBackColorEnd"}));
    // The text is saved as typed, with its digits, and not in the converted form that is
    // displayed.
    EXPECT_EQ(saved.ReadProperty("Text").toString(), QStringLiteral("Nha4n Tie61ng Vie65t"));
    EXPECT_EQ(saved.ReadProperty("Transparent").toBool(), false);
    EXPECT_EQ(saved.ReadProperty("GradientBackColorEnd").toInt(), 0);

    // A saved set without keys loads the load defaults, not the creation values.
    Label_Bexa loaded(host.get());
    // With an empty bag every property falls back to its load default. Transparent becomes true
    // here, though the new label above saved false.
    loaded.ReadProperties(PropertyBag{});
    EXPECT_EQ(loaded.Text(), QStringLiteral("Tie61ng Viet"));
    EXPECT_TRUE(loaded.Transparent());
    EXPECT_EQ(loaded.ShadowDepth(), 3);
    EXPECT_EQ(loaded.ShadowStyle(), 3);
    // The constant does not fit a positive int, so the cast makes it negative; the property holds
    // that same negative number.
    EXPECT_EQ(loaded.ForeColor(), int(0x80000008));
    EXPECT_EQ(loaded.ShadowColorStart(), int(0x80000008));   // the ForeColor just read
    EXPECT_EQ(loaded.GradientBackColorEnd(), 0xFFFFFF);
    // ... and negative values of a saved set are taken unchanged.
    loaded.ReadProperties(PropertyBag{{"BorderSize", -2}, {"ShadowDepth", -1}, {"Shadow", true}});
    // Loading does not apply the check of the setter: setBorderSize(-1) in the next test leaves
    // the size at 1, while a saved -2 is kept. Code that uses these sizes must therefore cope with
    // negative values.
    EXPECT_EQ(loaded.BorderSize(), -2);
    EXPECT_EQ(loaded.ShadowDepth(), -1);
}

// A setter that rejects its argument still emits PropertyChanged and Change, just as an accepted
// write does. The spies are attached after MakeLabel, so signals from loading are not counted.
TEST(Label_Bexa, RefusedWritesStillMarkAndRepaint)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{});
    QSignalSpy changed(l, &Label_Bexa::PropertyChanged);
    QSignalSpy change(l, &Label_Bexa::Change);
    l->setOutlineColor(int(0x80000008));
    EXPECT_EQ(l->OutlineColor(), 0xFFFFFF);
    l->setOutlineColor(0x0000FF);
    EXPECT_EQ(l->OutlineColor(), 0x0000FF);
    l->setBorderSize(-1);
    EXPECT_EQ(l->BorderSize(), 1);
    // Two writes to OutlineColor, one refused and one accepted, plus the refused BorderSize make
    // three.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("OutlineColor"));
    EXPECT_EQ(changed.at(2).at(0).toString(), QStringLiteral("BorderSize"));
    EXPECT_EQ(change.count(), 3);
}

// The text is a single blank, because a missing Text key would load the default text and its
// glyphs could cover the pixels being read.
TEST(Label_Bexa, FlatBorderRings)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", " "}, {"Transparent", false}, {"BackColor", Rgb(255, 255, 255)},
                                                     {"BorderStyle", 1}, {"BorderSize", 3}, {"BorderColor", Rgb(0, 0, 255)}},
                              QRect(10, 10, 20, 10));
    // Three rings on a 20 by 10 label: the near corners are 0, 1 and 2, the far ones (19,9),
    // (18,8) and (17,7). The background then runs from (3,3) to (16,6), the two pixels checked
    // after the loop.
    const QImage img = Shown(l);
    for (const QPoint &p : {QPoint(0, 0), QPoint(19, 9), QPoint(1, 1), QPoint(18, 8), QPoint(2, 2), QPoint(17, 7)})
        EXPECT_EQ(Hex(PixelAt(img, p.x(), p.y())), Hex(Rgb(0, 0, 255))) << p.x() << "," << p.y();
    EXPECT_EQ(Hex(PixelAt(img, 3, 3)), Hex(Rgb(255, 255, 255)));
    EXPECT_EQ(Hex(PixelAt(img, 16, 6)), Hex(Rgb(255, 255, 255)));
}

TEST(Label_Bexa, ThreeDAndFrameBorders)
{
    auto host = MakeHost();
    const int W = 30, H = 12;
    struct Case { Border style; int outer, inner, outerFar, innerFar, size; };
    // outer: top and left edge, inner: second ring top left,
    // outerFar / innerFar: the same rings right and bottom.
    const Case cases[] = {
        {Border::ThreeD, kGrey, kDark, kWhite, kLight, 2},
        {Border::Frame1, kGrey, kWhite, kWhite, kGrey, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.style));
        Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", " "}, {"Transparent", false},
                                                         {"BackColor", Rgb(0, 0, 0)}, {"BorderStyle", int(c.style)}},
                                  QRect(10, 10, W, H));
        const QImage img = Shown(l);
        // Each edge is read at 5 along its length, away from the corners, where a horizontal and a
        // vertical edge share a pixel.
        EXPECT_EQ(Hex(PixelAt(img, 5, 0)), Hex(c.outer));
        EXPECT_EQ(Hex(PixelAt(img, 0, 5)), Hex(c.outer));
        EXPECT_EQ(Hex(PixelAt(img, 5, 1)), Hex(c.inner));
        EXPECT_EQ(Hex(PixelAt(img, 1, 5)), Hex(c.inner));
        EXPECT_EQ(Hex(PixelAt(img, W - 1, 5)), Hex(c.outerFar));
        EXPECT_EQ(Hex(PixelAt(img, 5, H - 1)), Hex(c.outerFar));
        EXPECT_EQ(Hex(PixelAt(img, W - 2, 5)), Hex(c.innerFar));
        EXPECT_EQ(Hex(PixelAt(img, 5, H - 2)), Hex(c.innerFar));
        EXPECT_EQ(Hex(PixelAt(img, 5, 5)), Hex(0));
        // The bag holds no BorderSize: the style itself sets the width, here to its two rings, so
        // the property no longer has its load default.
        EXPECT_EQ(l->BorderSize(), c.size);
        delete l;
    }
    // This style has three rings, white, grey and white, so the black background starts at index 3
    // and BorderSize becomes 3.
    Label_Bexa *f2 = MakeLabel(host.get(), PropertyBag{{"Text", " "}, {"Transparent", false},
                                                      {"BackColor", Rgb(0, 0, 0)}, {"BorderStyle", 5}},
                               QRect(10, 10, W, H));
    const QImage img = Shown(f2);
    EXPECT_EQ(Hex(PixelAt(img, 5, 0)), Hex(kWhite));
    EXPECT_EQ(Hex(PixelAt(img, 5, 1)), Hex(kGrey));
    EXPECT_EQ(Hex(PixelAt(img, 5, 2)), Hex(kWhite));
    EXPECT_EQ(Hex(PixelAt(img, 5, 3)), Hex(0));
    EXPECT_EQ(f2->BorderSize(), 3);
}

// The border style changes BorderSize from 1 to 2, but the text keeps its position until it is
// laid out again. The text starts at border plus edge space: 1 + 1 = 2 before, 2 + 1 = 3 after.
TEST(Label_Bexa, ThreeDBorderWidensTheTextMarginFromTheNextPaint)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Transparent", false}, {"BackColor", Rgb(255, 255, 255)},
                                                     {"ForeColor", 0}, {"TiengViet", false}},
                              QRect(10, 10, 60, 30));
    l->setFont(SharpFont());
    l->setText(QStringLiteral("I"));
    const QRect plain = BoxOf(Shown(l), 0);            // border 1, edge 1: text at (2, 2)
    QSignalSpy changed(l, &Label_Bexa::PropertyChanged);
    l->setBorderStyle(3);
    EXPECT_EQ(BoxOf(Shown(l), 0).topLeft(), plain.topLeft());   // laid out with the old width
    // One write to the style gives two notifications, the second one for the BorderSize that
    // follows from it.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("BorderSize"));
    // The same text is written on purpose: the setter must lay the text out again even when
    // nothing differs, or the glyph would stay at (2, 2).
    l->setText(QStringLiteral("I"));
    EXPECT_EQ(BoxOf(Shown(l), 0).topLeft(), plain.topLeft() + QPoint(1, 1));   // now at (3, 3)
}

// Each level is i * 255 / n, rounded. For n = 4 that gives 0, 63.75, 127.5 and 191.25, so 0, 64,
// 128 and 191; the end colour itself is never reached. The centre styles take n as half the size
// rounded up: width 5 gives n = 3 and steps of 85, with a single middle column, while width 4
// gives n = 2 and two middle columns.
TEST(Label_Bexa, GradientColumnsAndRows)
{
    auto host = MakeHost();
    struct Case { const char *what; int style, w, h; bool columns; std::vector<int> grey; };
    // Black to white; the entries are the grey levels of the columns (rows) in order.
    const Case cases[] = {
        {"left to right, W 4 (n 4)", 0, 4, 3, true, {0, 64, 128, 191}},
        {"right to left, W 4", 1, 4, 3, true, {191, 128, 64, 0}},
        {"top to bottom, H 4", 2, 3, 4, false, {0, 64, 128, 191}},
        {"bottom to top, H 2", 3, 3, 2, false, {128, 0}},
        {"centre to sides, W 5 (n 3)", 6, 5, 3, true, {170, 85, 0, 85, 170}},
        {"centre to sides, W 4 (n 2)", 6, 4, 3, true, {128, 0, 0, 128}},
        {"centre to top and bottom, H 5", 7, 3, 5, false, {170, 85, 0, 85, 170}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", " "}, {"Transparent", false}, {"BackColorStyle", 1},
                                                         {"GradientBackColorStyle", c.style},
                                                         {"GradientBackColorStart", 0}, {"GradientBackColorEnd", 0xFFFFFF}},
                                  QRect(10, 10, c.w, c.h));
        const QImage img = Shown(l);
        for (size_t i = 0; i < c.grey.size(); ++i) {
            const int g = c.grey[i];
            // Reads across the middle of the other axis: index i is x for the column styles and y
            // for the row styles.
            const int at = c.columns ? PixelAt(img, int(i), c.h / 2) : PixelAt(img, c.w / 2, int(i));
            EXPECT_EQ(Hex(at), Hex(Rgb(g, g, g))) << "index " << i;
        }
        delete l;
    }
}

// With no width or no height a gradient has zero steps to spread its colours over. The label
// starts with width 0 and is then given height 0, so both directions are covered.
TEST(Label_Bexa, GradientOnAnEmptyLabelIsSkipped)
{
    auto host = MakeHost();
    for (int style : {0, 2, 4, 6, 7, 8}) {
        SCOPED_TRACE(style);
        Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", "x"}, {"Transparent", false}, {"BackColorStyle", 1},
                                                         {"GradientBackColorStyle", style}},
                                  QRect(10, 10, 0, 10));
        QSignalSpy change(l, &Label_Bexa::Change);
        l->resize(20, 0);
        l->setText(QStringLiteral("y"));
        // The resize and the new text are still announced, although there is nothing to paint.
        EXPECT_EQ(change.count(), 2);
        delete l;
    }
}

// A ramp of n steps has n + 1 entries, with both end colours included.
TEST(Label_Bexa, ColourRamp)
{
    EXPECT_EQ(mColor::BuildColorRamp(0, 0xFFFFFF, 2), (std::vector<int>{0, Rgb(128, 128, 128), Rgb(255, 255, 255)}));
    // Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. Each step moves 63.75: red
    // falls through 191.25, 127.5 and 63.75 while blue rises by the same amounts, each rounded to
    // the nearest integer.
    const std::vector<int> ramp = mColor::BuildColorRamp(0x0000FF, 0xFF0000, 4);
    const int red[] = {255, 191, 128, 64, 0}, blue[] = {0, 64, 128, 191, 255};
    ASSERT_EQ(ramp.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Hex(ramp[size_t(i)]), Hex(Rgb(red[i], 0, blue[i]))) << i;
    // Zero steps return just the start colour, with no division by the step count.
    EXPECT_EQ(mColor::BuildColorRamp(0x123456, 0xFFFFFF, 0), std::vector<int>{0x123456});
}

// The copies take their colours from a ramp of depth + 1 steps, beginning with red at the farthest
// copy, so pure blue is never drawn. Depth 2 puts the nearest copy one third of the way, (170, 0,
// 85); depth 3 puts it two quarters of the way, (128, 0, 128). For a left-top shadow the text
// itself moves by the depth, so that the farthest copy lands where the text would have been.
TEST(Label_Bexa, ShadowCopiesSitAtTheirOffsets)
{
    auto host = MakeHost();
    // Black text, shadow from red (far end) to blue (next to the text).
    const int red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255), text = 0;
    struct Case { int style, depth, border, edge; QPoint textMove; QPoint farCopy; int nearColour; QPoint nearCopy; };
    const Case cases[] = {
        // Right-bottom, depth 2: text stays at (2, 2); copies at +2 (red) and +1 (a third of the way).
        {3, 2, 1, 1, {0, 0}, {2, 2}, Rgb(170, 0, 85), {1, 1}},
        // Left-top, depth 3, no border or edge: text moves to (3, 3); copies at -3, -2, -1.
        {0, 3, 0, 0, {3, 3}, {-3, -3}, Rgb(128, 0, 128), {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        PropertyBag common{{"Transparent", false}, {"BackColor", Rgb(255, 255, 255)}, {"ForeColor", text},
                           {"TiengViet", false}, {"BorderSize", c.border}, {"EdgeSpace", c.edge},
                           {"Font", SharpFont()}, {"Text", "H"}};
        Label_Bexa *plain = MakeLabel(host.get(), common, QRect(10, 10, 40, 30));
        const QRect alone = BoxOf(Shown(plain), text);
        // A copy of the bag, so the two labels differ in nothing but the shadow. Shown() gives
        // each image in its label's own coordinates, so the boxes compare directly although the
        // labels stand side by side.
        PropertyBag shadowed = common;
        shadowed.WriteProperty("Shadow", true);
        shadowed.WriteProperty("ShadowStyle", c.style);
        shadowed.WriteProperty("ShadowDepth", c.depth);
        shadowed.WriteProperty("ShadowColorStart", blue);
        shadowed.WriteProperty("ShadowColorEnd", red);
        Label_Bexa *l = MakeLabel(host.get(), shadowed, QRect(60, 10, 40, 30));
        const QImage img = Shown(l);
        const QRect t = BoxOf(img, text);
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t, alone.translated(c.textMove));
        // Each copy sticks out beyond the ones drawn over it on its own side.
        const QRect far = BoxOf(img, red), near = BoxOf(img, c.nearColour);
        ASSERT_FALSE(far.isEmpty());
        ASSERT_FALSE(near.isEmpty());
        // Nearer copies and the text cover part of each farther copy, so only the corner on the
        // shadow's side is sure to be visible. That is the bottom right for positive offsets and
        // the top left for negative ones.
        if (c.farCopy.x() > 0) {
            EXPECT_EQ(far.bottomRight(), t.bottomRight() + c.farCopy);
            EXPECT_EQ(near.bottomRight(), t.bottomRight() + c.nearCopy);
        } else {
            EXPECT_EQ(far.topLeft(), t.topLeft() + c.farCopy);
            EXPECT_EQ(near.topLeft(), t.topLeft() + c.nearCopy);
        }
        delete plain;
        delete l;
    }
}

// See-through is done with a widget mask that keeps the border and leaves out the empty inside.
// The gradient starts in red, so if it were drawn it would differ clearly from the green host.
TEST(Label_Bexa, TransparentLabelShowsOnlyWhatIsDrawn)
{
    auto host = MakeHost();
    // A gradient is never drawn on a see-through label.
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", " "}, {"Transparent", true}, {"BorderStyle", 1},
                                                     {"BorderColor", Rgb(0, 0, 255)}, {"BackColorStyle", 1},
                                                     {"GradientBackColorStart", Rgb(255, 0, 0)}},
                              QRect(10, 10, 30, 12));
    // The mask is read before Shown() forces a paint, so it must already be in place by then.
    EXPECT_TRUE(l->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(l->mask().contains(QPoint(10, 6)));
    const QImage img = Shown(l);
    EXPECT_EQ(Hex(PixelAt(img, 0, 0)), Hex(Rgb(0, 0, 255)));
    EXPECT_EQ(Hex(PixelAt(img, 10, 6)), Hex(Rgb(10, 200, 30)));   // the window's own colour
    // Opaque again: the whole label shows.
    l->setTransparent(false);
    // In Qt an empty region from mask() means that no mask is set, not that everything is hidden.
    EXPECT_TRUE(l->mask().isEmpty());
}

// Clearing the text must repaint, or the old glyphs would stay on the label.
TEST(Label_Bexa, EmptyTextPaintsTheBackground)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Transparent", false}, {"BackColor", Rgb(255, 255, 255)},
                                                     {"ForeColor", 0}, {"Font", SharpFont()}, {"Text", "HHHH"}});
    ASSERT_FALSE(BoxOf(Shown(l), 0).isEmpty());
    const int lines = l->LineCount();
    QSignalSpy change(l, &Label_Bexa::Change);
    l->setText(QString());
    EXPECT_TRUE(BoxOf(Shown(l), 0).isEmpty());
    EXPECT_EQ(change.count(), 1);
    // LineCount keeps the value from before the text was cleared, so it cannot tell whether a
    // label is empty.
    EXPECT_EQ(l->LineCount(), lines);
}

// AutoSize replaces the geometry given to MakeLabel with the text size plus 4 each way: border 1
// and edge space 1 on two sides. "Tie61ng" is measured as "Tieng", since its digits become marks
// and take no width.
TEST(Label_Bexa, AutoSizeFollowsTheText)
{
    auto host = MakeHost();
    const QFont font = SharpFont();
    const QFontMetrics fm(font);
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Transparent", false}, {"Font", font}, {"TiengViet", true},
                                                     {"Text", "Tie61ng"}, {"AutoSize", true}});
    // The width is measured on the text without its marks; border 1 and edge 1 each side.
    EXPECT_EQ(l->size(), QSize(fm.horizontalAdvance(QStringLiteral("Tieng")) + 4, fm.height() + 4));

    // With word wrap the width stays and the height takes every line.
    Label_Bexa *w = MakeLabel(host.get(), PropertyBag{{"Transparent", false}, {"Font", font}, {"WordWrap", true},
                                                     {"Text", "a\nb\nc"}, {"AutoSize", true}},
                              QRect(10, 50, 80, 10));
    EXPECT_EQ(w->width(), 80);
    EXPECT_EQ(w->height(), 3 * fm.height() + 4);
    EXPECT_EQ(w->LineCount(), 3);
}

// The first move inside grabs the mouse, so later moves reach the label even when the pointer is
// beyond its edge. The first move outside is reported as a leave instead of a move and releases
// the grab, without which other widgets would get no mouse events.
TEST(Label_Bexa, MouseLeavesOnTheFirstMoveOutside)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{}, QRect(10, 10, 40, 20));
    QStringList log;
    QObject::connect(l, &Label_Bexa::MouseMove, [&](int &, int &, float &x, float &y) {
        log << QStringLiteral("move %1,%2").arg(x).arg(y);
    });
    QObject::connect(l, &Label_Bexa::MouseLeave, [&](int &, int &, float &x, float &y) {
        log << QStringLiteral("leave %1,%2").arg(x).arg(y);
    });
    // sendEvent delivers at once and straight to the label, whatever the position, so the log and
    // the grab can be checked right after each call.
    auto move = [l](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, l->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l, &e);
    };
    move(QPointF(5, 5));
    EXPECT_EQ(QWidget::mouseGrabber(), l);
    // The label is 40 by 20, so its last pixel is (39, 19), but the test for inside accepts x = 40
    // and y = 20 too.
    move(QPointF(40, 20));   // the right and bottom edge themselves are inside
    move(QPointF(-1, 5));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(log, (QStringList{"move 5,5", "move 40,20", "leave -1,5"}));
}

// Digits after a letter stand for its marks: in "Vie65t" the 6 puts the circumflex on the e and
// the 5 the dot below. Only the display is converted; Text() must return the typed form, which is
// also what gets saved.
TEST(Label_Bexa, ShowsTheVniTextConverted)
{
    auto host = MakeHost();
    Label_Bexa *l = MakeLabel(host.get(), PropertyBag{{"Text", "Vie65t"}});
    EXPECT_EQ(l->VNIToUnicode(QStringLiteral("Nha4n Tie61ng Vie65t")), QString::fromUtf8("Nhãn Tiếng Việt"));
    EXPECT_EQ(l->Text(), QStringLiteral("Vie65t"));   // as typed
}

TEST(Label_Bexa, RepaintsWhenItsContainerIsEnabledOrDisabled)
{
    // The window text colour differs between the palette's groups: a label
    // painted while its frame was disabled must not stay grey once the frame
    // is enabled, as a window's frame of settings is.
    auto host = MakeHost();
    // The label's bag has no ForeColor, so its default colour follows the palette's Text role.
    // Active and Inactive get the same red, so the result does not depend on whether the window is
    // active.
    QPalette p = host->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Text, QColor(200, 0, 0));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 200));
    host->setPalette(p);
    QWidget frame(host.get());
    frame.setGeometry(0, 0, 200, 100);
    frame.show();
    frame.setEnabled(false);
    // Created inside a frame that is already disabled, so its first paint uses the Disabled
    // colour.
    Label_Bexa *l = MakeLabel(&frame, PropertyBag{{"Font", SharpFont()}, {"Text", "HHHH"}});
    EXPECT_FALSE(BoxOf(Shown(l), Rgb(0, 0, 200)).isEmpty());

    // Only the frame is switched; the label has to notice the change inherited from its parent.
    // Checking that the old colour is gone as well shows that the whole text was repainted.
    frame.setEnabled(true);
    EXPECT_FALSE(BoxOf(Shown(l), Rgb(200, 0, 0)).isEmpty());
    EXPECT_TRUE(BoxOf(Shown(l), Rgb(0, 0, 200)).isEmpty());
    frame.setEnabled(false);
    EXPECT_TRUE(BoxOf(Shown(l), Rgb(200, 0, 0)).isEmpty());
}
