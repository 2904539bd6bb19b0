// autoStyle: saved state, the watch on the window, and the scaling pass.
#include "controls/layout/autoStyle.h"
#include "controls/layout/autoStyle_p.h"

#include "controls/common/GdiSurface.h"

#include <QEvent>
#include <QLayout>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Window sizes are kept in twips, 15 to the pixel.
constexpr double kTwipsPerPixel = 15.0;

const char *const kLineEnds[] = {"X1", "Y1", "X2", "Y2"};

// A widget counts as a line only when all four end points exist as properties; property() gives an
// invalid variant for a name the widget lacks, so one missing end is enough to treat it as an
// ordinary rectangle.
bool isLine(const QWidget *w)
{
    for (const char *p : kLineEnds) {
        if (!w->property(p).isValid())
            return false;
    }
    return true;
}

// Qt gives its own helper children names with this prefix, and their geometry belongs to the
// widget that made them.
bool isInternal(const QWidget *w) { return w->objectName().startsWith(QLatin1String("qt_")); }

// A widget whose children are controls of the window.
bool isContainer(const QWidget *w)
{
    if (isInternal(w))
        return false;
    if (w->property("autoStyleContainer").toBool())
        return true;
    // The class name is compared exactly, so a subclass such as QLabel, which derives from QFrame,
    // is not entered unless it sets autoStyleContainer.
    const QByteArray cls = w->metaObject()->className();
    return cls == "QWidget" || cls == "QFrame" || cls == "QGroupBox";
}

// Widgets whose pages hold controls, though the widgets' own parts do not.
bool holdsPages(const QWidget *w)
{
    return qobject_cast<const QTabWidget *>(w) || qobject_cast<const QStackedWidget *>(w);
}

// A layout sets its widgets' geometry itself and would override a scaled one, so such widgets are
// left out of the list. Their own children are still visited.
bool placedByLayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget *>(w)) >= 0;
}

// Walks the tree depth first, parents before children. With containerHoldsControls false the
// children are not listed but still searched: in a QTabWidget the internal stack is passed
// through, its pages are passed through too, and only what lies on the pages is appended.
void collect(const QWidget *container, bool containerHoldsControls, QList<QWidget *> &out)
{
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        if (containerHoldsControls && !isInternal(w) && !placedByLayout(w))
            out.append(w);
        if (isContainer(w))
            collect(w, true, out);
        else if (holdsPages(w))
            collect(w, false, out);
    }
}

} // namespace

QList<QWidget *> autoStylePrivate::Controls() const
{
    QList<QWidget *> list;
    if (host)
        collect(host, true, list);
    return list;
}

// Stores five entries on each widget, which Scale relies on: the tag "line" and four end points,
// or x, y, width, height and font size. A font set in pixels reports no point size, so its entry
// stays invalid and Scale leaves that font alone.
void autoStylePrivate::CaptureDesign(const QList<QWidget *> &controls)
{
    for (QWidget *w : controls) {
        QVariantList design;
        if (isLine(w)) {
            design << QStringLiteral("line");
            for (const char *p : kLineEnds)
                design << w->property(p).toDouble();
        } else {
            const QRect g = w->geometry();
            const double size = w->font().pointSizeF();
            design << double(g.x()) << double(g.y()) << double(g.width()) << double(g.height())
                   << (size > 0 ? QVariant(size) : QVariant());
        }
        w->setProperty(autoStyle::kDesignProperty, design);
    }
}

// Every pass starts from the stored design values, not the current ones, so rounding does not
// build up over repeated resizes. Positions are relative to the parent, so nested controls take
// the same ratios as their container.
void autoStylePrivate::Scale(const QList<QWidget *> &controls, double rx, double ry)
{
    for (QWidget *w : controls) {
        const QVariantList design = w->property(autoStyle::kDesignProperty).toList();
        // A control that came after the first pass has no design geometry.
        if (design.size() != 5)
            continue;
        if (design.at(0).toString() == QLatin1String("line")) {
            const double ratio[] = {rx, ry, rx, ry};
            for (int i = 0; i < 4; ++i)
                w->setProperty(kLineEnds[i], design.at(i + 1).toDouble() * ratio[i]);
            continue;
        }
        // The smaller ratio keeps text within both directions: with rx 2 and ry 1.5, a 10 point
        // font becomes 15 points.
        const double s = rx < ry ? rx : ry;
        if (design.at(4).isValid()) {
            // A size of zero or less is no font size: the step is skipped.
            const double size = design.at(4).toDouble() * s;
            if (size > 0) {
                QFont f = w->font();
                f.setPointSizeF(size);
                w->setFont(f);
            }
        }
        w->setGeometry(RoundHalfEven(design.at(0).toDouble() * rx), RoundHalfEven(design.at(1).toDouble() * ry),
                       std::max(RoundHalfEven(design.at(2).toDouble() * rx), 0),
                       std::max(RoundHalfEven(design.at(3).toDouble() * ry), 0));
    }
}

void autoStylePrivate::HostResized()
{
    if (!resizeEnabled || !host)
        return;
    // A window never saved in the designer has no design size to scale from.
    if (designWidth == 0 || designHeight == 0)
        return;
    // A design width of 6000 twips is 400 pixels; a host now 600 pixels wide gives 600 * 15 / 6000
    // = 1.5.
    double rx = host->width() * kTwipsPerPixel / designWidth;
    double ry = host->height() * kTwipsPerPixel / designHeight;
    const QList<QWidget *> controls = Controls();
    // The capture has to precede the first Scale, which overwrites the geometry it records.
    if (!tagsCaptured) {
        CaptureDesign(controls);
        tagsCaptured = true;
    }
    Scale(controls, rx, ry);
    Q_EMIT q->AfterResised(rx, ry);
}

autoStyle::autoStyle(QWidget *parent) : QObject(parent), d(std::make_unique<autoStylePrivate>(this)) {}

autoStyle::~autoStyle()
{
    if (d->host)
        d->host->removeEventFilter(this);
}

bool autoStyle::ResizeEnabled() const { return d->resizeEnabled; }
void autoStyle::setResizeEnabled(bool on)
{
    d->resizeEnabled = on;
    Q_EMIT PropertyChanged(QStringLiteral("ResizeEnabled"));
}

QVariant autoStyle::getParentWidth() const { return d->designWidth; }
// The value passed in is ignored; the design size changes only through ReadProperties and
// WriteProperties.
void autoStyle::setGetParentWidth(const QVariant &) {}
QVariant autoStyle::getParentHeight() const { return d->designHeight; }
void autoStyle::setGetParentHeight(const QVariant &) {}

// setUserMode(true) has to come before this call, since the host is watched only if run mode is
// already on. Missing sizes keep their current values.
void autoStyle::ReadProperties(const PropertyBag &bag)
{
    d->designHeight = RoundHalfEven(bag.ReadProperty(QStringLiteral("getParentHeight"), d->designHeight).toDouble());
    d->designWidth = RoundHalfEven(bag.ReadProperty(QStringLiteral("getParentWidth"), d->designWidth).toDouble());
    d->resizeEnabled = bag.ReadProperty(QStringLiteral("ResizeEnabled"), true).toBool();
    if (d->userMode) {
        if (d->host)
            d->host->removeEventFilter(this);
        d->host = qobject_cast<QWidget *>(parent());
        if (d->host)
            d->host->installEventFilter(this);
    }
}

// Only design mode takes the size from the parent; in run mode the stored size is written back, so
// a window resized by the user does not become the new design.
void autoStyle::WriteProperties(PropertyBag &bag)
{
    if (!d->userMode) {
        if (auto *w = qobject_cast<QWidget *>(parent())) {
            d->designWidth = RoundHalfEven(w->width() * kTwipsPerPixel);
            d->designHeight = RoundHalfEven(w->height() * kTwipsPerPixel);
        }
    }
    bag.WriteProperty(QStringLiteral("getParentWidth"), d->designWidth);
    bag.WriteProperty(QStringLiteral("getParentHeight"), d->designHeight);
    bag.WriteProperty(QStringLiteral("ResizeEnabled"), d->resizeEnabled);
}

void autoStyle::setUserMode(bool runMode) { d->userMode = runMode; }
bool autoStyle::UserMode() const { return d->userMode; }

// The host already has its new size when the resize event arrives, so HostResized can read it
// directly. The event is then passed on, not consumed.
bool autoStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->host && event->type() == QEvent::Resize)
        d->HostResized();
    return QObject::eventFilter(watched, event);
}
