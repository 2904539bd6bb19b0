// The auto-layout control: a window resized to twice its design size, the
// font ratio, the enable flag, the design size of 0, what counts as a
// control, and the saved properties.
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "controls/layout/autoStyle.h"
#include "ControlsFixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A line as a window would offer one: end points as properties.
class LineWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double X1 MEMBER x1)
    Q_PROPERTY(double Y1 MEMBER y1)
    Q_PROPERTY(double X2 MEMBER x2)
    Q_PROPERTY(double Y2 MEMBER y2)
public:
    using QWidget::QWidget;
    double x1 = 10, y1 = 20, x2 = 100, y2 = 20;
};

struct Window
{
    std::unique_ptr<QWidget> host = MakeHost(200, 100);
    QLineEdit *edit = nullptr;
    QFrame *frame = nullptr;
    QPushButton *inFrame = nullptr;
    vkMultiButton *button = nullptr;
    Label_Bexa *label = nullptr;
    LineWidget *line = nullptr;
    autoStyle *layout = nullptr;
    std::vector<std::pair<double, double>> ratios;

    explicit Window(int designWidth = 3000, int designHeight = 1500, bool enabled = true)
    {
        QWidget *w = host.get();
        edit = new QLineEdit(w);
        edit->setGeometry(10, 20, 50, 20);
        QFont f = edit->font();
        f.setPointSizeF(8);
        edit->setFont(f);
        edit->setProperty("Tag", QStringLiteral("the window's own"));
        frame = new QFrame(w);
        frame->setGeometry(100, 10, 80, 60);
        inFrame = new QPushButton(frame);
        inFrame->setGeometry(5, 5, 30, 10);
        button = new vkMultiButton(w);
        button->ReadProperties(PropertyBag{{"TX", "OK"}});
        button->setGeometry(10, 60, 40, 20);
        label = new Label_Bexa(w);
        label->setGeometry(60, 60, 30, 14);
        line = new LineWidget(w);
        line->setGeometry(0, 0, 1, 1);
        for (QWidget *c : w->findChildren<QWidget *>())
            c->show();
        layout = new autoStyle(w);
        QObject::connect(layout, &autoStyle::AfterResised, [this](double &x, double &y) { ratios.emplace_back(x, y); });
        layout->ReadProperties(PropertyBag{{"getParentWidth", designWidth}, {"getParentHeight", designHeight},
                                           {"ResizeEnabled", enabled}});
    }
};

} // namespace

TEST(autoStyle, WindowResizedToTwiceItsSize)
{
    Window win;
    win.host->resize(400, 200);
    ASSERT_EQ(win.ratios.size(), 1u);
    EXPECT_EQ(win.ratios.back(), std::make_pair(2.0, 2.0));
    EXPECT_EQ(win.edit->geometry(), QRect(20, 40, 100, 40));
    EXPECT_DOUBLE_EQ(win.edit->font().pointSizeF(), 16.0);
    EXPECT_EQ(win.frame->geometry(), QRect(200, 20, 160, 120));
    EXPECT_EQ(win.inFrame->geometry(), QRect(10, 10, 60, 20));   // inside a container, to its container
    EXPECT_EQ(win.button->geometry(), QRect(20, 120, 80, 40));
    EXPECT_EQ(win.label->geometry(), QRect(120, 120, 60, 28));
    EXPECT_DOUBLE_EQ(win.label->Font().pointSizeF(), 16.5);
    EXPECT_DOUBLE_EQ(win.line->x1, 20);
    EXPECT_DOUBLE_EQ(win.line->y2, 40);
    // The window's own tag is not touched.
    EXPECT_EQ(win.edit->property("Tag").toString(), QStringLiteral("the window's own"));

    // Back to the design size: everything exactly where it was.
    win.host->resize(200, 100);
    EXPECT_EQ(win.ratios.back(), std::make_pair(1.0, 1.0));
    EXPECT_EQ(win.edit->geometry(), QRect(10, 20, 50, 20));
    EXPECT_DOUBLE_EQ(win.edit->font().pointSizeF(), 8.0);
    EXPECT_EQ(win.inFrame->geometry(), QRect(5, 5, 30, 10));
}

TEST(autoStyle, FontsFollowTheSmallerRatio)
{
    Window win;
    win.host->resize(400, 100);   // width doubled: fonts stay
    EXPECT_EQ(win.edit->geometry(), QRect(20, 20, 100, 20));
    EXPECT_DOUBLE_EQ(win.edit->font().pointSizeF(), 8.0);
    win.host->resize(100, 200);   // width halved, height doubled: fonts halved
    EXPECT_EQ(win.edit->geometry(), QRect(5, 40, 25, 40));
    EXPECT_DOUBLE_EQ(win.edit->font().pointSizeF(), 4.0);
}

TEST(autoStyle, DisabledOrWithoutDesignSizeNothingMoves)
{
    Window off(3000, 1500, false);
    off.host->resize(400, 200);
    EXPECT_TRUE(off.ratios.empty());
    EXPECT_EQ(off.edit->geometry(), QRect(10, 20, 50, 20));
    off.layout->setResizeEnabled(true);
    off.host->resize(300, 200);
    ASSERT_EQ(off.ratios.size(), 1u);
    EXPECT_EQ(off.edit->geometry(), QRect(15, 40, 75, 40));   // from the geometry at its first pass

    // A window never saved with a design size: no pass at all.
    Window unsized(0, 1500);
    unsized.host->resize(400, 200);
    EXPECT_TRUE(unsized.ratios.empty());
    EXPECT_EQ(unsized.edit->geometry(), QRect(10, 20, 50, 20));
}

TEST(autoStyle, OnlyTheWindowsControlsAreScaled)
{
    Window win;
    auto *combo = new QComboBox(win.frame);
    combo->setEditable(true);
    combo->setGeometry(5, 30, 60, 20);
    auto *managed = new QWidget(win.host.get());
    auto *inLayout = new QLineEdit(managed);
    auto *box = new QVBoxLayout(managed);
    box->addWidget(inLayout);
    managed->setGeometry(0, 80, 60, 20);
    for (QWidget *c : {static_cast<QWidget *>(combo), managed})
        c->show();
    win.host->resize(400, 200);
    EXPECT_EQ(combo->geometry(), QRect(10, 60, 120, 40));
    EXPECT_EQ(managed->geometry(), QRect(0, 160, 120, 40));
    EXPECT_FALSE(combo->lineEdit()->property(autoStyle::kDesignProperty).isValid());   // the combo's own part
    EXPECT_FALSE(inLayout->property(autoStyle::kDesignProperty).isValid());            // its layout places it

    // A control placed after the first pass is left alone.
    auto *late = new QLineEdit(win.host.get());
    late->setGeometry(1, 2, 3, 4);
    late->show();
    win.host->resize(200, 100);
    EXPECT_EQ(late->geometry(), QRect(1, 2, 3, 4));
    EXPECT_EQ(combo->geometry(), QRect(5, 30, 60, 20));
}

TEST(autoStyle, SavedProperties)
{
    Window win(11880, 8400);
    PropertyBag saved;
    win.layout->WriteProperties(saved);
    EXPECT_EQ(saved.Keys(), (QStringList{"getParentWidth", "getParentHeight", "ResizeEnabled"}));
    EXPECT_EQ(saved.ReadProperty("getParentWidth").toInt(), 11880);
    EXPECT_EQ(saved.ReadProperty("ResizeEnabled").toBool(), true);
    win.layout->setGetParentWidth(5);   // accepted, no effect
    EXPECT_EQ(win.layout->getParentWidth().toInt(), 11880);

    // In design mode saving takes the window's current size, in twips.
    win.layout->setUserMode(false);
    win.host->resize(300, 120);
    win.layout->WriteProperties(saved);
    EXPECT_EQ(saved.ReadProperty("getParentWidth").toInt(), 4500);
    EXPECT_EQ(saved.ReadProperty("getParentHeight").toInt(), 1800);

    // A fresh control loads its current values where keys are missing.
    autoStyle fresh;
    fresh.ReadProperties(PropertyBag{{"ResizeEnabled", false}});
    EXPECT_EQ(fresh.getParentHeight().toInt(), 0);
    EXPECT_FALSE(fresh.ResizeEnabled());
}

#include "autoStyle_test.moc"
