// vkMultiButton's interface, input handling, click timer, access key and
// saved state.
#include "controls/button/vkMultiButton.h"
#include "controls/button/vkMultiButton_p.h"

#include "controls/common/OleColor.h"
#include "controls/common/VirtualKeys.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QTimer>

#if defined(VKB_LIBRARY_BUILD)
namespace vkpButton {
#endif

namespace {

// Keeps "no entry" apart from "empty picture": an invalid variant gives nullopt, while a valid
// value that holds no picture gives a null pixmap. fromPicture turns nullopt back into an invalid
// variant, so the difference lasts from ReadProperties to WriteProperties.
std::optional<QPixmap> toPicture(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QImage)
        return QPixmap::fromImage(v.value<QImage>());
    return v.value<QPixmap>();
}

QVariant fromPicture(const std::optional<QPixmap> &p) { return p ? QVariant(*p) : QVariant(); }

// Accepts either a whole QFont or just a family name. A name is laid over `def`, which keeps its
// size and weight, and anything else, an empty string included, yields `def` unchanged.
QFont toFont(const QVariant &v, const QFont &def)
{
    if (v.metaType().id() == QMetaType::QFont)
        return v.value<QFont>();
    if (v.metaType().id() == QMetaType::QString && !v.toString().isEmpty()) {
        QFont f = def;
        f.setFamily(v.toString());
        return f;
    }
    return def;
}

} // namespace

void InsidePictureBox::setPicture(const QPixmap &picture, bool stretch)
{
    m_picture = picture;
    m_stretch = stretch;
    update();
}

void InsidePictureBox::paintEvent(QPaintEvent *)
{
    // With no picture nothing is painted, so the button's own face stays visible underneath.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // Stretching fills the whole box without keeping proportions; otherwise the picture sits at
    // the top left in its own size and is clipped by the box.
    if (m_stretch)
        p.drawPixmap(rect(), m_picture);
    else
        p.drawPixmap(0, 0, m_picture);
}

vkMultiButtonPrivate::vkMultiButtonPrivate(vkMultiButton *owner) : q(owner) {}

void vkMultiButtonPrivate::Notice(const char *name) { Q_EMIT q->PropertyChanged(QString::fromLatin1(name)); }

QPalette vkMultiButtonPrivate::SystemPalette() const
{
    // A copy fixed to the Active group: colour lookups that name no group would otherwise turn to
    // the disabled or inactive colours along with the widget.
    QPalette p = q->palette();
    p.setCurrentColorGroup(QPalette::Active);
    return p;
}

// Combines the button's own flag with the parent's state, because a button inside a disabled frame
// cannot be pressed even though its Enabled property is still true.
bool vkMultiButtonPrivate::ShownEnabled() const
{
    const QWidget *parent = q->parentWidget();
    return Enabled && (!parent || parent->isEnabled());
}

// Sets the widget mask, which limits both what is painted and where the mouse reaches the button.
// It starts from ButtonRegion and, for the transparent look, narrows that to the pixels drawn in
// `buffer`.
void vkMultiButtonPrivate::ApplyShape()
{
    if (ButtonWidth <= 0 || ButtonHeight <= 0)
        return;
    QRegion shape = ButtonRegion;
    // The buffer counts only when it has the present size; one left from before a resize would cut
    // the button to the old outline.
    if (transparentLook && buffer.size() == QSize(ButtonWidth, ButtonHeight)) {
        // "Custom Image": only what the image and the caption cover shows;
        // fully transparent pixels of the image are the see-through colour.
        shape &= QRegion(QBitmap::fromImage(buffer.createAlphaMask()));
    }
    // A full rectangle needs no mask. mouseReleaseEvent relies on this too, as it takes an empty
    // mask to mean that the whole rectangle can be clicked.
    if (shape == QRegion(0, 0, ButtonWidth, ButtonHeight))
        q->clearMask();
    else if (shape.isEmpty())
        q->setMask(QRegion(-1, -1, 1, 1));   // an empty mask would show everything
    else
        q->setMask(shape);
}

// Derives the caption and focus boxes and the region from the widget's current size, then redraws.
// Besides resizeEvent, the setters for the button type and the raised image call it, since both
// can change the outline or the size.
void vkMultiButtonPrivate::ResizeHandling()
{
    ButtonHeight = q->height();
    ButtonWidth = q->width();
    UpRect.right = ButtonWidth;
    UpRect.bottom = ButtonHeight;
    // The pressed caption is the raised one moved down and right, the same
    // size: a narrower box would wrap it at another word, and the disabled
    // look, which draws both, would show the caption twice.
    DownRect.right = ButtonWidth + DownRect.left;
    // With the offsets of 2 set in the constructor, a button of 100 by 30 gets a right edge of 102
    // and a bottom edge of 32.
    DownRect.bottom = ButtonHeight + DownRect.top;
    // The focus box lies 4 pixels inside each edge: 4, 4, 96, 26 for a button of 100 by 30.
    FocusRect = GdiRect{4, 4, ButtonWidth - 4, ButtonHeight - 4};
    BuildButtonRegion();
    // The transparent look takes its shape from the drawn pixels, and those are still the old ones
    // until DrawButton below has run, so the mask is not set here.
    if (!transparentLook)
        ApplyShape();
    DrawButton(ShownEnabled() ? kStateNormal : kStateResizeDisabled, true);
    // A custom image button takes the size of its raised image. The resize can bring another
    // resizeEvent and so re-enter this method; the size comparison ends that on the second pass.
    if (ButtonType == int(vkMultiButton::ButtonTypes::CustomImage) && !Image1.isNull()
        && q->size() != Image1.size())
        q->resize(Image1.size());
}

// Finds the access key in the caption and registers it as Alt plus that key. "&Stampa" gives "s";
// "A&&B &C" skips the doubled ampersand and gives "c". Captions shorter than two characters, or
// whose first ampersand is the last character, have none.
void vkMultiButtonPrivate::SetAccessKey()
{
    QString key;
    const QString &c = Caption;
    if (c.size() >= 2) {
        const int p = c.indexOf(QLatin1Char('&')) + 1;   // 1-based, 0 for none
        if (p != 0 && p != c.size()) {
            int k = p + 1;
            if (c.at(k - 1) == QLatin1Char('&')) {
                // A doubled ampersand: the key follows the next "&", if any;
                // with none this lands on the first character.
                k = (c.indexOf(QLatin1Char('&'), p + 1) + 1) + 1;
            }
            // `k` is 1-based and may point past the end, as in "A&&B&", which leaves no key.
            // Landing on another ampersand also leaves none.
            const QString ch = k <= c.size() ? c.mid(k - 1, 1) : QString();
            if (!ch.isEmpty() && ch != QLatin1String("&"))
                key = ch.toLower();
        }
    }
    accessKey = key;
    // The previous caption's shortcut has to go first, or the old key would go on clicking the
    // button. An id of 0 means nothing is registered.
    if (shortcutId) {
        q->releaseShortcut(shortcutId);
        shortcutId = 0;
    }
    if (!key.isEmpty()) {
        const QChar upper = key.at(0).toUpper();
        // Qt's key codes for letters equal their upper-case character codes, hence the upper-case
        // character here although accessKey is kept in lower case. The grab brings a Shortcut
        // event to event() while the button's window is active.
        shortcutId = q->grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(upper.unicode()))),
                                     Qt::WindowShortcut);
    }
}

// The common press path for the mouse, the space bar and the second press of a double click: the
// face is drawn pressed before the host hears of it.
void vkMultiButtonPrivate::MouseDownStep(int button, int shift, float x, float y)
{
    DrawButton(kStatePressed, false);
    Q_EMIT q->MouseDown(button, shift, x, y);
}

void vkMultiButtonPrivate::MouseUpStep(int button, int shift, float x, float y)
{
    DrawButton(kStateNormal, false);
    Q_EMIT q->MouseUp(button, shift, x, y);
#if !defined(VKB_LIBRARY_BUILD)
    // Arms the click timer after the host's MouseUp handler has returned. ClickNotice must come
    // after this step: called earlier, its mark would be wiped here and the timer would deliver a
    // second click.
    ClickSeen = false;
    Timer->start();
#endif
}

// The single place that emits Click, reached from the mouse, the space bar, the access key and the
// timer.
void vkMultiButtonPrivate::ClickNotice()
{
#if !defined(VKB_LIBRARY_BUILD)
    // Done before the Enabled test, so that a click dropped on a disabled button is not tried
    // again by the timer.
    ClickSeen = true;
    Timer->stop();
#endif
    if (!Enabled)
        return;
    // The face shows released before the host's handler runs.
    DrawButton(kStateNormal, true);
    // Paints at once instead of queuing an update, since a long-running Click handler would hold
    // back the event loop and leave the old face on screen.
    q->repaint();
    Q_EMIT q->Click();
}

void vkMultiButtonPrivate::TimerTick()
{
    // A press and release whose click notice never came (released outside,
    // on the picture, or the second half of a double click).
    if (!ClickSeen)
        ClickNotice();
    // QTimer repeats by default; stopping it here makes each release good for one tick, also when
    // the click had already been seen.
    if (Timer)
        Timer->stop();
}

vkMultiButton::vkMultiButton(QWidget *parent) : QWidget(parent), d(std::make_unique<vkMultiButtonPrivate>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, MouseMove is emitted even while no button is held.
    setMouseTracking(true);
    d->imgPic = new InsidePictureBox(this);
    // The picture child lets mouse events through to the button, which compares positions with the
    // child's geometry to tell whether the picture was hit.
    d->imgPic->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->imgPic->hide();
#if !defined(VKB_LIBRARY_BUILD)
    d->Timer = new QTimer(this);
    d->Timer->setInterval(kClickTimerMs);
    connect(d->Timer, &QTimer::timeout, this, [this] { d->TimerTick(); });
#endif
    // The offset of the pressed caption. ResizeHandling reads these two values to work out the
    // right and bottom edges, so they are set before any resize can arrive.
    d->DownRect.left = 2;
    d->DownRect.top = 2;
    d->ApplyColorScheme();
}

vkMultiButton::~vkMultiButton() = default;

int vkMultiButton::ForeColor() const { return d->ForeColor; }
void vkMultiButton::setForeColor(int colour)
{
    d->ForeColor = colour;
    d->ApplyColorScheme();
    // Redraws in the current state, so a colour change while the button is held down keeps the
    // pressed look. Setters such as setCaption and setFont go back to the normal face instead.
    d->DrawButton(d->DrawState, true);
    d->Notice("ForeColor");
}

int vkMultiButton::ButtonType() const { return d->ButtonType; }
void vkMultiButton::setButtonType(int type)
{
    d->ButtonType = type;
    // Cleared before ResizeHandling, which then applies the plain region as mask; otherwise the
    // see-through outline of the image would remain on another type.
    if (type != int(ButtonTypes::CustomImage))
        d->transparentLook = false;
    d->ResizeHandling();
    d->DrawButton(kStateNormal, true);
    d->Notice("ButtonType");
}

QString vkMultiButton::Caption() const { return d->Caption; }
void vkMultiButton::setCaption(const QString &caption)
{
    d->Caption = caption;
    // The access key is part of the caption, so every change of the text must register it anew.
    d->SetAccessKey();
    d->DrawButton(kStateNormal, true);
    d->Notice("Caption");
}

bool vkMultiButton::Enabled() const { return d->Enabled; }
void vkMultiButton::setEnabled(bool enabled)
{
    // Set before QWidget::setEnabled, whose EnabledChange event redraws the button through
    // changeEvent and would otherwise work with the old flag.
    d->Enabled = enabled;
    d->DrawButton(d->RestingState(), true);
    QWidget::setEnabled(enabled);
    d->Notice("Enabled");
}

QFont vkMultiButton::Font() const { return font(); }
void vkMultiButton::setFont(const QFont &f)
{
    QWidget::setFont(f);
    d->DrawButton(kStateNormal, true);
    d->Notice("Font");
}

int vkMultiButton::ColorScheme() const { return d->ColorScheme; }
void vkMultiButton::setColorScheme(int scheme)
{
    d->ColorScheme = scheme;
    d->ApplyColorScheme();
    d->DrawButton(kStateNormal, true);
    d->Notice("ColorScheme");
}

bool vkMultiButton::ShowFocusRect() const { return d->ShowFocusRect; }
void vkMultiButton::setShowFocusRect(bool show)
{
    d->ShowFocusRect = show;
    d->DrawButton(d->DrawState, true);
    d->Notice("ShowFocusRect");
}

// Gives the handle of the nearest native ancestor when the button has no native window of its own,
// so several buttons may report the same value.
int vkMultiButton::hwnd() const { return int(effectiveWinId()); }

QPixmap vkMultiButton::ButtonUpImage() const { return d->ButtonUpImage.value_or(QPixmap()); }
void vkMultiButton::setButtonUpImage(const QPixmap &image)
{
    d->ButtonUpImage = image;
    // Image1 must be current before ResizeHandling runs, because a custom image button is resized
    // to it there.
    d->Image1 = image;
    d->Notice("ButtonUpImage");
    d->ResizeHandling();
}

QPixmap vkMultiButton::ButtonDownImage() const { return d->ButtonDownImage.value_or(QPixmap()); }
void vkMultiButton::setButtonDownImage(const QPixmap &image)
{
    d->ButtonDownImage = image;
    d->Notice("ButtonDownImage");
}

QPixmap vkMultiButton::ButtonDisabledImage() const { return d->ButtonDisabledImage.value_or(QPixmap()); }
void vkMultiButton::setButtonDisabledImage(const QPixmap &image)
{
    d->ButtonDisabledImage = image;
    d->Notice("ButtonDisabledImage");
}

int vkMultiButton::BackColor() const { return d->BackColor; }
void vkMultiButton::setBackColor(int colour)
{
    d->BackColor = colour;
    d->Notice("BackColor");
    d->ApplyColorScheme();
    d->DrawButton(d->DrawState, true);
}

int vkMultiButton::PictureAlign() const { return d->PictureAlign; }
void vkMultiButton::setPictureAlign(int align)
{
    d->PictureAlign = align;
    d->Notice("PictureAlign");
    d->DrawButton(d->DrawState, true);
}

bool vkMultiButton::PictureResize() const { return d->PictureResize; }
void vkMultiButton::setPictureResize(bool resize)
{
    d->PictureResize = resize;
    d->Notice("PictureResize");
    d->DrawButton(d->DrawState, true);
}

QPixmap vkMultiButton::InsidePicture() const { return d->InsidePicture.value_or(QPixmap()); }
void vkMultiButton::setInsidePicture(const QPixmap &picture)
{
    d->InsidePicture = picture;
    d->Notice("InsidePicture");
    d->DrawButton(d->DrawState, true);
}

#if !defined(VKB_LIBRARY_BUILD)
void vkMultiButton::Repaint() { d->DrawButton(d->RestingState(), true); }
#endif

// Starting values for a new button with no saved state. Fields are set directly, so no
// PropertyChanged goes out from here.
void vkMultiButton::InitProperties()
{
    d->Enabled = true;
    QWidget::setEnabled(true);
    d->ShowFocusRect = true;
    d->ButtonType = int(ButtonTypes::Windows32bit);
    d->ColorScheme = int(ColorTypes::UseWindows);
    const QPalette system = d->SystemPalette();
    d->BackColor = OleColor::SysColor(OleColor::kColorBtnFace, system);
    d->ForeColor = OleColor::SysColor(OleColor::kColorBtnText, system);
    // These hold null pixmaps rather than nothing, so fromPicture later hands on a valid variant,
    // unlike for an entry that was absent when read.
    d->InsidePicture = d->ButtonUpImage = d->ButtonDownImage = d->ButtonDisabledImage = QPixmap();
    d->PictureAlign = int(PictureAlignmentType::pcAlTop);
    d->PictureResize = false;
    d->StoredBackColor = 0;
}

// Restores the saved state, filling the fields directly rather than through the setters and their
// notices. Entry names here and in WriteProperties must stay the same, or saved values are lost.
void vkMultiButton::ReadProperties(const PropertyBag &bag)
{
    const QPalette system = d->SystemPalette();
    const int face = OleColor::SysColor(OleColor::kColorBtnFace, system);
    const int text = OleColor::SysColor(OleColor::kColorBtnText, system);
    d->ButtonType = bag.ReadProperty(QStringLiteral("BTYPE"), int(ButtonTypes::Windows32bit)).toInt();
    d->Caption = bag.ReadProperty(QStringLiteral("TX"), QString()).toString();
    d->Enabled = bag.ReadProperty(QStringLiteral("ENAB"), true).toBool();
    const QFont f = toFont(bag.ReadProperty(QStringLiteral("FONT")), font());
    d->ColorScheme = bag.ReadProperty(QStringLiteral("COLTYPE"), int(ColorTypes::UseWindows)).toInt();
    d->ShowFocusRect = bag.ReadProperty(QStringLiteral("FOCUSR"), true).toBool();
    d->BackColor = bag.ReadProperty(QStringLiteral("BCOL"), face).toInt();
    d->ForeColor = bag.ReadProperty(QStringLiteral("FCOL"), text).toInt();
    QWidget::setEnabled(d->Enabled);
    QWidget::setFont(f);
    d->ApplyColorScheme();
    // Needs the caption read above, since the key is taken from its text.
    d->SetAccessKey();
    d->DrawButton(kStateNormal, true);
    d->ButtonUpImage = toPicture(bag.ReadProperty(QStringLiteral("ButtonUpImage")));
    d->ButtonDownImage = toPicture(bag.ReadProperty(QStringLiteral("ButtonDownImage")));
    d->ButtonDisabledImage = toPicture(bag.ReadProperty(QStringLiteral("ButtonDisabledImage")));
    // Image1 mirrors the raised image, as in setButtonUpImage, and becomes a null pixmap when
    // there was no entry.
    d->Image1 = d->ButtonUpImage.value_or(QPixmap());
    // The entry "BackColor" is not the property of that name: the property is saved as "BCOL", and
    // this value is only carried along to be written back.
    d->StoredBackColor = bag.ReadProperty(QStringLiteral("BackColor"), face).toInt();
    d->PictureAlign = bag.ReadProperty(QStringLiteral("PictureAlign"), 0).toInt();
    d->PictureResize = bag.ReadProperty(QStringLiteral("PictureResize"), false).toBool();
    d->InsidePicture = toPicture(bag.ReadProperty(QStringLiteral("InsidePicture"), QPixmap()));
}

void vkMultiButton::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("BTYPE"), d->ButtonType);
    bag.WriteProperty(QStringLiteral("TX"), d->Caption);
    bag.WriteProperty(QStringLiteral("ENAB"), d->Enabled);
    bag.WriteProperty(QStringLiteral("FONT"), font());
    bag.WriteProperty(QStringLiteral("COLTYPE"), d->ColorScheme);
    bag.WriteProperty(QStringLiteral("FOCUSR"), d->ShowFocusRect);
    bag.WriteProperty(QStringLiteral("BCOL"), d->BackColor);
    bag.WriteProperty(QStringLiteral("FCOL"), d->ForeColor);
    // A picture that was never set becomes an invalid variant, equal to the default passed beside
    // it.
    bag.WriteProperty(QStringLiteral("ButtonUpImage"), fromPicture(d->ButtonUpImage), QVariant());
    bag.WriteProperty(QStringLiteral("ButtonDownImage"), fromPicture(d->ButtonDownImage), QVariant());
    bag.WriteProperty(QStringLiteral("ButtonDisabledImage"), fromPicture(d->ButtonDisabledImage), QVariant());
    bag.WriteProperty(QStringLiteral("BackColor"), d->StoredBackColor);
    // The defaults of these last three entries must match those in ReadProperties, or a value left
    // at its default could come back as another.
    bag.WriteProperty(QStringLiteral("PictureAlign"), d->PictureAlign, 0);
    bag.WriteProperty(QStringLiteral("PictureResize"), d->PictureResize, false);
    bag.WriteProperty(QStringLiteral("InsidePicture"), fromPicture(d->InsidePicture), QPixmap());
}

void vkMultiButton::setDisplayAsDefault(bool isDefault)
{
    d->displayAsDefault = isDefault;
    d->DrawButton(d->DrawState, true);
}

bool vkMultiButton::DisplayAsDefault() const { return d->displayAsDefault; }

bool vkMultiButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(e);
        // Other shortcut events go on to QWidget. The id test also keeps an unregistered button,
        // whose id is 0, from reacting.
        if (d->shortcutId && se->shortcutId() == d->shortcutId) {
            // The access key: a click without the pressed look.
            d->ClickNotice();
            return true;
        }
    }
    return QWidget::event(e);
}

// Only copies the finished image. A change of look therefore has to go through DrawButton;
// update() alone would show the old face again.
void vkMultiButton::paintEvent(QPaintEvent *)
{
    if (d->buffer.isNull() || d->ButtonHeight == 0)
        return;
    QPainter p(this);
    p.drawImage(0, 0, d->buffer);
}

void vkMultiButton::resizeEvent(QResizeEvent *) { d->ResizeHandling(); }

void vkMultiButton::mousePressEvent(QMouseEvent *e)
{
    // Remembered for the release, which counts as a click on the picture only if both press and
    // release fall on it.
    d->pressOnPicture = d->imgPic->isVisible() && d->imgPic->geometry().contains(e->position().toPoint());
    d->MouseDownStep(VirtualKeys::ButtonMask(e->button()), VirtualKeys::ShiftMask(e->modifiers()),
                     float(e->position().x()), float(e->position().y()));
}

void vkMultiButton::mouseMoveEvent(QMouseEvent *e)
{
    // Uses the set of held buttons, because a move event carries no single button of its own.
    int button = VirtualKeys::ButtonMask(e->buttons()), shift = VirtualKeys::ShiftMask(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    Q_EMIT MouseMove(button, shift, x, y);
}

void vkMultiButton::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // Runs for every release, wherever it falls, and arms the click timer; the code below decides
    // whether the click is delivered at once or left to that timer.
    d->MouseUpStep(VirtualKeys::ButtonMask(e->button()), VirtualKeys::ShiftMask(e->modifiers()),
                   float(e->position().x()), float(e->position().y()));
    if (d->afterDoubleClick) {
        // The second release of a double click brings no click notice.
        d->afterDoubleClick = false;
        return;
    }
    // The button that was pressed also receives a release outside it, so the position is tested
    // against both the rectangle and the mask, if there is one.
    const bool inside = rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
    if (!inside)
        return;
    const bool onPicture = d->pressOnPicture && d->imgPic->isVisible() && d->imgPic->geometry().contains(pos);
#if defined(VKB_LIBRARY_BUILD)
    d->ClickNotice();
#else
    // A click on the picture is the picture's own: the click timer delivers it.
    if (!onPicture)
        d->ClickNotice();
#endif
    Q_UNUSED(onPicture);
}

void vkMultiButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends this event in place of the second press, so what mousePressEvent would record is
    // recorded here. The flag lasts until the next release, which clears it.
    d->afterDoubleClick = true;
    d->pressOnPicture = d->imgPic->isVisible() && d->imgPic->geometry().contains(e->position().toPoint());
    if (!d->pressOnPicture)
        d->MouseDownStep(1, 1, 1.0f, 1.0f);
}

void vkMultiButton::keyPressEvent(QKeyEvent *e)
{
    int keyCode = VirtualKeys::FromQtKey(e->key());
    int shift = VirtualKeys::ShiftMask(e->modifiers());
    Q_EMIT KeyDown(keyCode, shift);
    // Kept for keyReleaseEvent, so that another key pressed while Space is down cancels the click.
    d->LastKeyCode = quint8(keyCode);
    bool handled = true;
    switch (keyCode) {
    case VirtualKeys::kSpace:
        // Space only presses the button; the click follows when the key is released.
        d->MouseDownStep(1, 1, 1.0f, 1.0f);
        break;
    case VirtualKeys::kRight:
    case VirtualKeys::kDown:
        // Arrow keys walk through the window's focus order, right and down forwards, left and up
        // backwards, whatever the buttons' positions on screen.
        focusNextPrevChild(true);
        break;
    case VirtualKeys::kLeft:
    case VirtualKeys::kUp:
        focusNextPrevChild(false);
        break;
    default:
        handled = false;
        break;
    }
    // Keys that produce no text, such as the arrows, give KeyDown but no KeyPress.
    if (!e->text().isEmpty()) {
        int keyAscii = e->text().at(0).unicode();
        Q_EMIT KeyPress(keyAscii);
    }
    // Keys the button does not act on (Enter, Escape ...) stay the window's.
    if (!handled)
        e->ignore();
}

void vkMultiButton::keyReleaseEvent(QKeyEvent *e)
{
    // Held keys repeat their key-down only, as the window system reports them.
    if (e->isAutoRepeat())
        return;
    int keyCode = VirtualKeys::FromQtKey(e->key());
    int shift = VirtualKeys::ShiftMask(e->modifiers());
    Q_EMIT KeyUp(keyCode, shift);
    if (d->LastKeyCode == VirtualKeys::kSpace && keyCode == VirtualKeys::kSpace) {
        // The same order as for the mouse: the release step arms the timer, then ClickNotice stops
        // it, giving exactly one click.
        d->MouseUpStep(1, 1, 1.0f, 1.0f);
        d->ClickNotice();
    } else {
        e->ignore();
    }
}

void vkMultiButton::focusInEvent(QFocusEvent *)
{
    // The flag changes before the redraw, so that the new face is drawn with the focus state it
    // now has.
    d->HasFocus = true;
    d->DrawButton(d->DrawState, true);
}

void vkMultiButton::focusOutEvent(QFocusEvent *)
{
    d->HasFocus = false;
    d->DrawButton(d->DrawState, true);
}

void vkMultiButton::changeEvent(QEvent *e)
{
    // Palette and font coming from the host are its ambient properties.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        d->DrawButton(d->DrawState, true);
    // Also sent when a window the button sits in is enabled or disabled: the
    // face follows whether the button can be pressed.
    else if (e->type() == QEvent::EnabledChange)
        d->DrawButton(d->RestingState(), true);
    QWidget::changeEvent(e);
}

#if defined(VKB_LIBRARY_BUILD)
} // namespace vkpButton
#endif
