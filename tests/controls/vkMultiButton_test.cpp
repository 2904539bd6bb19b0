// The program's own button: saved keys, shapes, looks and colour schemes at
// known pixels (empty captions, so fonts do not matter), and its input:
// the event order of a space-bar click, the click timer, access keys, focus.
#include "controls/button/vkMultiButton.h"
#include "ControlsFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Looks = vkMultiButton::ButtonTypes;

vkMultiButton *MakeButton(QWidget *host, PropertyBag bag, QRect geometry = QRect(10, 10, 40, 20))
{
    auto *b = new vkMultiButton(host);
    b->ReadProperties(bag);
    b->setGeometry(geometry);
    b->show();
    return b;
}

void SendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The events of a button as text, in the order they were raised.
QStringList *RecordEvents(vkMultiButton *b)
{
    auto *log = new QStringList;
    QObject::connect(b, &QObject::destroyed, [log] { delete log; });
    auto mouse = [log](const char *name) {
        return [log, name](int &button, int &shift, float &x, float &y) {
            *log << QStringLiteral("%1(%2,%3,%4,%5)").arg(QLatin1String(name)).arg(button).arg(shift).arg(x).arg(y);
        };
    };
    QObject::connect(b, &vkMultiButton::MouseDown, mouse("MouseDown"));
    QObject::connect(b, &vkMultiButton::MouseUp, mouse("MouseUp"));
    QObject::connect(b, &vkMultiButton::KeyDown, [log](int &k, int &) { *log << QStringLiteral("KeyDown(%1)").arg(k); });
    QObject::connect(b, &vkMultiButton::KeyUp, [log](int &k, int &) { *log << QStringLiteral("KeyUp(%1)").arg(k); });
    QObject::connect(b, &vkMultiButton::KeyPress, [log](int &a) { *log << QStringLiteral("KeyPress(%1)").arg(a); });
    QObject::connect(b, &vkMultiButton::Click, [log] { *log << QStringLiteral("Click"); });
    return log;
}

} // namespace

TEST(vkMultiButton, FreshButtonSavesItsKeysInOrder)
{
    auto host = MakeHost();
    vkMultiButton b(host.get());
    b.InitProperties();
    PropertyBag saved;
    b.WriteProperties(saved);
    // The three images of a new button are empty pictures, saved as such; the
    // last three keys equal their saving defaults and are left out.
    EXPECT_EQ(saved.Keys(), (QStringList{"BTYPE", "TX", "ENAB", "FONT", "COLTYPE", "FOCUSR", "BCOL", "FCOL",
                                         "ButtonUpImage", "ButtonDownImage", "ButtonDisabledImage", "BackColor"}));
    EXPECT_EQ(saved.ReadProperty("BTYPE").toInt(), 2);
    EXPECT_EQ(saved.ReadProperty("COLTYPE").toInt(), 1);
    EXPECT_EQ(saved.ReadProperty("ENAB").toBool(), true);
    EXPECT_EQ(saved.ReadProperty("BackColor").toInt(), 0);

    // Saved designs of older versions lack the later keys: their defaults load.
    vkMultiButton old(host.get());
    old.ReadProperties(PropertyBag{{"BTYPE", 3}, {"TX", "&Salva"}});
    PropertyBag again;
    old.WriteProperties(again);
    const int face = Rgb(host->palette().color(QPalette::Button).red(), host->palette().color(QPalette::Button).green(),
                         host->palette().color(QPalette::Button).blue());
    EXPECT_EQ(again.ReadProperty("BackColor").toInt(), face);
    EXPECT_EQ(again.ReadProperty("BCOL").toInt(), face);
    EXPECT_FALSE(again.Contains("ButtonUpImage"));   // no picture at all
    EXPECT_EQ(again.ReadProperty("TX").toString(), QStringLiteral("&Salva"));
}

TEST(vkMultiButton, RegionCornersOfEachLook)
{
    auto host = MakeHost();
    const int W = 40, H = 20;
    struct Case { Looks look; std::vector<QPoint> removed; };
    const std::vector<QPoint> xp = {{0, 0}, {1, 0}, {0, 1}, {W - 2, 0}, {W - 1, 0}, {W - 1, 1},
                                    {0, H - 1}, {1, H - 1}, {0, H - 2}, {W - 2, H - 1}, {W - 1, H - 1}, {W - 1, H - 2}};
    const Case cases[] = {
        {Looks::Windows16bit, {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}}},
        {Looks::WindowsXP, xp},
        {Looks::Mac, xp},
        {Looks::JavaMetal, {{0, H - 1}, {W - 1, 0}}},
        {Looks::Windows32bit, {}},
        {Looks::SimpleFlat, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.look));
        vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", int(c.look)}, {"TX", ""}},
                                      QRect(10, 10, W, H));
        const QImage shown = Shown(b);
        const QRegion shape = b->mask().isEmpty() ? QRegion(b->rect()) : b->mask();
        for (const QPoint &p : c.removed) {
            EXPECT_FALSE(shape.contains(p)) << p.x() << "," << p.y();
            EXPECT_EQ(PixelAt(shown, p.x(), p.y()), Rgb(10, 200, 30));   // the window shows through
        }
        for (const QPoint &p : {QPoint(2, 0), QPoint(0, 2), QPoint(W - 3, H - 1), QPoint(W / 2, H / 2)})
            EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
        delete b;
    }
}

TEST(vkMultiButton, WindowsXpFaceRowsAtKnownHeight)
{
    // Force Standard: face RGB(192,192,192), so N0 = RGB(240,240,240) and each
    // row i shifts it by the nearest integer to -1.25 * i (blue proportionally).
    auto host = MakeHost();
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", 3}, {"COLTYPE", 3}, {"TX", ""}},
                                  QRect(10, 10, 40, 20));
    const QImage img = Shown(b);
    struct Row { int y, colour; };
    const Row rows[] = {{3, Rgb(236, 236, 235)}, {10, Rgb(228, 228, 225)}, {16, Rgb(220, 220, 215)}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.y);
        EXPECT_EQ(Hex(PixelAt(img, 20, r.y)), Hex(r.colour));
    }
    // Border and corner pixels of the look.
    EXPECT_EQ(Hex(PixelAt(img, 20, 0)), Hex(Rgb(0, 60, 115)));
    EXPECT_EQ(Hex(PixelAt(img, 1, 1)), Hex(Rgb(16, 77, 123)));

    // The host's default button shows the blue inner frame instead of the bevel.
    b->setDisplayAsDefault(true);
    const QImage def = Shown(b);
    EXPECT_EQ(Hex(PixelAt(def, 20, 1)), Hex(Rgb(206, 231, 255)));
    EXPECT_EQ(Hex(PixelAt(def, 1, 10)), Hex(Rgb(140, 174, 231)));
}

TEST(vkMultiButton, ColourSchemesGiveTheirShades)
{
    // "Windows 32-bit" normal: outer frame Hi, inner frame L, right edge D
    // then S, face F.
    auto host = MakeHost();
    const QPalette &p = host->palette();
    auto pal = [&p](QPalette::ColorRole r) { return Rgb(p.color(r).red(), p.color(r).green(), p.color(r).blue()); };
    struct Case { const char *what; int scheme, back; int F, Hi, L, S, D; };
    const Case cases[] = {
        {"Custom 240", 2, Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(255, 255, 255), Rgb(255, 255, 255),
         Rgb(176, 176, 176), Rgb(48, 48, 48)},
        {"Custom 100,150,200", 2, Rgb(100, 150, 200), Rgb(100, 150, 200), Rgb(147, 197, 247), Rgb(131, 181, 231),
         Rgb(36, 86, 136), Rgb(0, 0, 8)},
        {"Force Standard", 3, 0, Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(223, 223, 223), Rgb(128, 128, 128),
         Rgb(0, 0, 0)},
        {"Use Windows", 1, 0, pal(QPalette::Button), pal(QPalette::Light), pal(QPalette::Midlight),
         pal(QPalette::Dark), pal(QPalette::Shadow)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", 2}, {"COLTYPE", c.scheme}, {"BCOL", c.back},
                                                              {"TX", ""}});
        const QImage img = Shown(b);
        EXPECT_EQ(Hex(PixelAt(img, 20, 10)), Hex(c.F));
        EXPECT_EQ(Hex(PixelAt(img, 0, 0)), Hex(c.Hi));
        EXPECT_EQ(Hex(PixelAt(img, 1, 1)), Hex(c.L));
        EXPECT_EQ(Hex(PixelAt(img, 38, 10)), Hex(c.S));
        EXPECT_EQ(Hex(PixelAt(img, 39, 10)), Hex(c.D));
        delete b;
    }
}

TEST(vkMultiButton, PressedAndDisabledLooks)
{
    auto host = MakeHost();
    int mouseDowns = 0;
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", 7}, {"COLTYPE", 3}, {"TX", ""}});
    QObject::connect(b, &vkMultiButton::MouseDown, [&](int &, int &, float &, float &) { ++mouseDowns; });
    // "Simple Flat": normal has the light frame top left, pressed the shadow.
    EXPECT_EQ(Hex(PixelAt(Shown(b), 0, 0)), Hex(Rgb(255, 255, 255)));
    SendMouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    EXPECT_EQ(Hex(PixelAt(Shown(b), 0, 0)), Hex(Rgb(128, 128, 128)));
    EXPECT_EQ(Hex(PixelAt(Shown(b), 39, 10)), Hex(Rgb(255, 255, 255)));
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    EXPECT_EQ(mouseDowns, 1);

    // "Windows XP" disabled: a flat face of N0 shifted by -24, no input.
    b->setButtonType(3);
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(Hex(PixelAt(Shown(b), 20, 10)), Hex(Rgb(216, 216, 210)));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(mouseDowns, 1);
    b->setEnabled(true);
    EXPECT_EQ(Hex(PixelAt(Shown(b), 20, 10)), Hex(Rgb(228, 228, 225)));   // row 10 of the normal face, H 20
}

TEST(vkMultiButton, CustomImageShowsItsImages)
{
    auto host = MakeHost();
    QPixmap up(30, 16);
    up.fill(QColor(255, 0, 0));
    // Disabled with no disabled-image object: the up image, and the button
    // takes the image's size.
    vkMultiButton *a = MakeButton(host.get(), PropertyBag{{"BTYPE", 0}, {"TX", ""}, {"ENAB", false},
                                                          {"ButtonUpImage", up}});
    EXPECT_EQ(a->size(), QSize(30, 16));
    EXPECT_EQ(Hex(PixelAt(Shown(a), 5, 5)), Hex(Rgb(255, 0, 0)));
    // An empty disabled picture counts as an image and shows nothing.
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", 0}, {"TX", ""}, {"ENAB", false},
                                                          {"ButtonUpImage", up}, {"ButtonDisabledImage", QPixmap()}},
                                  QRect(100, 10, 30, 16));
    EXPECT_EQ(Hex(PixelAt(Shown(b), 5, 5)), Hex(Rgb(10, 200, 30)));
}

TEST(vkMultiButton, InsidePicturePlacement)
{
    // An 8 x 8 picture on a 60 x 24 button, at its own size.
    auto host = MakeHost();
    QPixmap pic(8, 8);
    pic.fill(QColor(255, 0, 0));
    struct Case { const char *what; int align; bool enabled; QPoint at; };
    const Case cases[] = {
        {"top", 0, true, {26, 4}},
        {"left", 1, true, {4, 8}},
        {"bottom", 2, true, {26, 12}},
        {"bottom, disabled: 2 right and down", 2, false, {28, 14}},
        {"right", 3, true, {48, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"TX", ""}, {"ENAB", c.enabled}, {"PictureAlign", c.align},
                                                              {"InsidePicture", pic}},
                                      QRect(10, 10, 60, 24));
        const QImage img = Shown(b);
        QRect red;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (PixelAt(img, x, y) == Rgb(255, 0, 0))
                    red |= QRect(x, y, 1, 1);
        EXPECT_EQ(red, QRect(c.at, QSize(8, 8)));
        delete b;
    }
}

TEST(vkMultiButton, SpaceBarClickEventOrder)
{
    auto host = MakeHost();
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"TX", "OK"}});
    QStringList *log = RecordEvents(b);
    QTest::keyPress(b, Qt::Key_Space, Qt::NoModifier);
    QTest::keyRelease(b, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(*log, (QStringList{"KeyDown(32)", "MouseDown(1,1,1,1)", "KeyPress(32)", "KeyUp(32)",
                                 "MouseUp(1,1,1,1)", "Click"}));

    // A key-down handler that clears the key code cancels the press.
    log->clear();
    QObject::connect(b, &vkMultiButton::KeyDown, [](int &k, int &) { k = 0; });
    QTest::keyPress(b, Qt::Key_Space, Qt::NoModifier);
    QTest::keyRelease(b, Qt::Key_Space, Qt::NoModifier);
    EXPECT_FALSE(log->contains("Click"));
    EXPECT_FALSE(log->contains("MouseDown(1,1,1,1)"));
}

TEST(vkMultiButton, EveryPressEndsInOneClick)
{
    auto host = MakeHost();
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"TX", "OK"}});
    QSignalSpy clicks(b, &vkMultiButton::Click);

    // Released on the face: the click notice clicks at once, the timer adds none.
    SendMouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    EXPECT_EQ(clicks.count(), 1);

    // Released outside the window: the click timer clicks 200 ms later.
    SendMouse(b, QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton);
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(200, 100), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(clicks.wait(1000));
    EXPECT_EQ(clicks.count(), 2);

    // A double click: one click from the first half, one from the timer.
    SendMouse(b, QEvent::MouseButtonPress, QPointF(5, 5));
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    SendMouse(b, QEvent::MouseButtonDblClick, QPointF(5, 5));
    SendMouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_TRUE(clicks.wait(1000));
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_FALSE(clicks.wait(300));   // and no more
}

TEST(vkMultiButton, AccessKeyOfCaption)
{
    auto host = MakeHost();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    struct Case { const char *caption; Qt::Key key; bool clicks; };
    const Case cases[] = {
        {"&Salva", Qt::Key_S, true},
        {"Es&ci", Qt::Key_C, true},
        {"Pane && vino", Qt::Key_P, true},   // only a doubled pair, not at the start: the first character
        {"&&x&y", Qt::Key_Y, true},
        {"Fine&", Qt::Key_F, false},         // ends in its only ampersand: none
        {"&", Qt::Key_A, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"TX", QString::fromLatin1(c.caption)}});
        QSignalSpy clicks(b, &vkMultiButton::Click);
        QTest::keyClick(host.get(), c.key, Qt::AltModifier);
        EXPECT_EQ(clicks.count(), c.clicks ? 1 : 0);
        delete b;
    }
}

TEST(vkMultiButton, ArrowKeysMoveTheFocus)
{
    auto host = MakeHost();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    vkMultiButton *first = MakeButton(host.get(), PropertyBag{{"TX", "1"}}, QRect(10, 10, 40, 20));
    vkMultiButton *second = MakeButton(host.get(), PropertyBag{{"TX", "2"}}, QRect(60, 10, 40, 20));
    bool keyDownSeenBeforeMove = false;
    QObject::connect(first, &vkMultiButton::KeyDown, [&](int &, int &) { keyDownSeenBeforeMove = first->hasFocus(); });
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(keyDownSeenBeforeMove);
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_TRUE(first->hasFocus());
}

namespace {

constexpr int kTextActive = Rgb(200, 0, 0), kTextDisabled = Rgb(0, 0, 200);
constexpr int kFaceActive = Rgb(212, 208, 200), kFaceDisabled = Rgb(90, 90, 90);

// A host whose button colours differ between the enabled and the disabled
// groups, so that a colour taken from the wrong group shows.
std::unique_ptr<QWidget> MakeTwoGroupHost()
{
    auto host = MakeHost(300, 200);
    QPalette p = host->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, QColor(200, 0, 0));
        p.setColor(g, QPalette::Button, QColor(212, 208, 200));
    }
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0, 0, 200));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(90, 90, 90));
    host->setPalette(p);
    return host;
}

QFont CaptionFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

int CountPixels(const QImage &img, int colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += PixelAt(img, x, y) == colour;
    return n;
}

} // namespace

TEST(vkMultiButton, MadeInsideADisabledContainerKeepsTheNormalColours)
{
    // A window builds its buttons inside a frame that starts disabled and is
    // enabled later: the buttons must not keep the disabled greys.
    auto host = MakeTwoGroupHost();
    QWidget frame(host.get());
    frame.setGeometry(0, 0, 300, 200);
    frame.setEnabled(false);
    frame.show();

    struct Case { const char *what; bool fromDesign; int scheme; };
    const Case cases[] = {{"new, Use Windows", false, 1}, {"new, Custom", false, 2},
                          {"loaded, Use Windows", true, 1}, {"loaded, Custom", true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frame.setEnabled(false);
        auto *b = new vkMultiButton(&frame);
        if (c.fromDesign) {
            b->ReadProperties(PropertyBag{{"BTYPE", 2}, {"COLTYPE", c.scheme}, {"FONT", CaptionFont()}});
        } else {
            b->InitProperties();
            b->setFont(CaptionFont());
            b->setColorScheme(c.scheme);
        }
        b->setGeometry(10, 10, 100, 30);
        b->show();
        frame.setEnabled(true);
        b->setCaption(QStringLiteral("MMMM"));

        PropertyBag saved;
        b->WriteProperties(saved);
        EXPECT_EQ(Hex(saved.ReadProperty("BCOL").toInt()), Hex(kFaceActive));
        EXPECT_EQ(Hex(saved.ReadProperty("FCOL").toInt()), Hex(kTextActive));
        const QImage img = Shown(b);
        EXPECT_EQ(Hex(PixelAt(img, 50, 4)), Hex(kFaceActive));
        EXPECT_GT(CountPixels(img, kTextActive), 20);
        EXPECT_EQ(CountPixels(img, kTextDisabled), 0);
        delete b;
    }
}

TEST(vkMultiButton, RedrawsWhenItsContainerIsDisabledOrEnabled)
{
    auto host = MakeTwoGroupHost();
    QWidget frame(host.get());
    frame.setGeometry(0, 0, 300, 100);
    frame.show();
    const PropertyBag design{{"BTYPE", 2}, {"TX", "MMMM"}, {"FONT", CaptionFont()}};
    vkMultiButton *inFrame = MakeButton(&frame, design, QRect(10, 10, 100, 30));
    // The same button outside the frame, for the look each state must have.
    vkMultiButton *alone = MakeButton(host.get(), design, QRect(10, 110, 100, 30));
    const QImage normal = Shown(alone);
    ASSERT_GT(CountPixels(normal, kTextActive), 20);
    alone->setEnabled(false);
    const QImage disabled = Shown(alone);
    ASSERT_NE(disabled, normal);

    // A button that cannot be pressed looks like one; its own flag stays set.
    frame.setEnabled(false);
    EXPECT_TRUE(inFrame->Enabled());
    EXPECT_EQ(Shown(inFrame), disabled);
    QSignalSpy clicks(inFrame, &vkMultiButton::Click);
    QTest::keyClick(host.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 0);

    frame.setEnabled(true);
    EXPECT_EQ(Shown(inFrame), normal);
    // Its own Enabled still rules inside an enabled frame.
    inFrame->setEnabled(false);
    EXPECT_EQ(Shown(inFrame), disabled);
    frame.setEnabled(false);
    frame.setEnabled(true);
    EXPECT_EQ(Shown(inFrame), disabled);
    inFrame->setEnabled(true);
    EXPECT_EQ(Shown(inFrame), normal);
}

// The disabled look draws the caption twice, in the highlight and, moved
// up and left, in the shadow: both copies must break at the same word,
// whatever the width, or the caption shows twice (one line and two lines).
TEST(vkMultiButton, DisabledCaptionBreaksOnceAtEveryWidth)
{
    auto host = MakeHost();
    const QString caption = QStringLiteral("Nuovo documento");
    vkMultiButton *b = MakeButton(host.get(), PropertyBag{{"BTYPE", 2}, {"TX", caption}});
    const int tw = QFontMetrics(b->Font()).horizontalAdvance(caption);
    // How many rows, from the first to the last, hold caption ink: pixels
    // inside the frames that differ from the flat face, the white highlight
    // on the light face included.
    auto inkRows = [](const QImage &img) {
        const QRgb face = img.pixel(4, 4);
        int top = -1, bottom = -1;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() - 3; ++x)
                if (img.pixel(x, y) != face) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    for (int w = tw + 2; w <= tw + 12; ++w) {
        SCOPED_TRACE(w);
        b->setGeometry(10, 10, w, 40);
        b->setEnabled(true);
        const int enabled = inkRows(Shown(b));
        b->setEnabled(false);
        const int disabled = inkRows(Shown(b));
        EXPECT_LE(disabled, enabled + 2);
    }
}
