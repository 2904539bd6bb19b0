// Label_Bexa's members, saved state and mouse events.
#include "controls/label/Label_Bexa.h"
#include "controls/label/Label_Bexa_p.h"

#include "controls/common/OleColor.h"
#include "controls/common/VirtualKeys.h"
#include "controls/label/mUnicode.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr const char *kCreationText = "Nha4n Tie61ng Vie65t";
// ReadProperties falls back to this text and WriteProperties compares with it. Both must use the
// same one, or a text left out on saving would come back different.
constexpr const char *kDefaultText = "Tie61ng Viet";
constexpr int kWhite = 0xFFFFFF;

} // namespace

// Runs from Label_Bexa's initializer list, before the body of the label's constructor, so it does
// no more than store the pointer. The label owns this object, so q stays valid while it is in use.
Label_BexaPrivate::Label_BexaPrivate(Label_Bexa *owner) : q(owner) {}

void Label_BexaPrivate::Changed(const char *name) { Q_EMIT q->PropertyChanged(QString::fromLatin1(name)); }

Label_Bexa::Label_Bexa(QWidget *parent) : QWidget(parent), d(std::make_unique<Label_BexaPrivate>(this))
{
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent would miss
    // a plain hover.
    setMouseTracking(true);
    // The control's own font at creation.
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    // setFont can send a FontChange event straight into changeEvent; the flag keeps that from
    // calling UpdateLabel before the members below have their values.
    d->settingFont = true;
    QWidget::setFont(f);
    d->settingFont = false;

    // These go straight into the members, not through the setters, so creation raises no
    // PropertyChanged here and needs one UpdateLabel at the end. Several values differ from what
    // ReadProperties takes for a missing key: Transparent is false here and true there,
    // ShadowDepth 0 here and 3 there.
    d->Text = QLatin1String(kCreationText);
    d->AutoSize = false;
    d->BackColor = OleColor::kButtonFace;
    d->ForeColor = 0;
    d->BorderColor = 0;
    d->BorderStyle = int(E_BorderStyle::None);
    d->BorderSize = 1;
    d->WordWrap = false;
    d->TiengViet = true;
    d->Transparent = false;
    d->EdgeSpace = 1;
    d->OutlineColor = kWhite;
    d->Shadow = false;
    d->ShadowDepth = 0;
    d->ShadowStyle = int(E_ShadowStyle::sLeftTop);
    d->ShadowColorStart = 0;
    d->ShadowColorEnd = 0;
    d->Alignment = int(E_Alignment::aLeft);
    d->BackColorStyle = int(E_BackColorStyle::aSingleColor);
    d->GradientBackColorStyle = int(E_GradientBackColorStyle::aLeftToRight);
    d->GradientBackColorStart = 0;
    d->GradientBackColorEnd = 0;
    // The tables are built ahead of the first UpdateLabel, since TiengViet is on from the start
    // and there is already a text to convert.
    mUnicode::BuildVniTables();
    d->UpdateLabel();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Label_BexaPrivate to
// delete it and the header only declares that class.
Label_Bexa::~Label_Bexa() = default;

// Every write marks its property as changed, then repaints.
#define LABEL_SETTER(Name, member, value)                                                                   \
    do {                                                                                                    \
        d->member = (value);                                                                                \
        d->Changed(#Name);                                                                                  \
        d->UpdateLabel();                                                                                   \
    } while (false)

QString Label_Bexa::Text() const { return d->Text; }
// The setters do not compare old and new: writing the value already held still raises
// PropertyChanged and calls UpdateLabel.
void Label_Bexa::setText(const QString &text) { LABEL_SETTER(Text, Text, text); }
bool Label_Bexa::AutoSize() const { return d->AutoSize; }
void Label_Bexa::setAutoSize(bool on) { LABEL_SETTER(AutoSize, AutoSize, on); }
int Label_Bexa::BackColor() const { return d->BackColor; }
void Label_Bexa::setBackColor(int colour) { LABEL_SETTER(BackColor, BackColor, colour); }
int Label_Bexa::ForeColor() const { return d->ForeColor; }
void Label_Bexa::setForeColor(int colour) { LABEL_SETTER(ForeColor, ForeColor, colour); }
int Label_Bexa::BorderColor() const { return d->BorderColor; }
void Label_Bexa::setBorderColor(int colour) { LABEL_SETTER(BorderColor, BorderColor, colour); }
int Label_Bexa::BorderSize() const { return d->BorderSize; }
void Label_Bexa::setBorderSize(int size) { LABEL_SETTER(BorderSize, BorderSize, size >= 0 ? size : d->BorderSize); }
bool Label_Bexa::WordWrap() const { return d->WordWrap; }
void Label_Bexa::setWordWrap(bool on) { LABEL_SETTER(WordWrap, WordWrap, on); }
bool Label_Bexa::TiengViet() const { return d->TiengViet; }
void Label_Bexa::setTiengViet(bool on) { LABEL_SETTER(TiengViet, TiengViet, on); }
int Label_Bexa::BorderStyle() const { return d->BorderStyle; }
void Label_Bexa::setBorderStyle(int style) { LABEL_SETTER(BorderStyle, BorderStyle, style); }
bool Label_Bexa::Transparent() const { return d->Transparent; }
void Label_Bexa::setTransparent(bool on) { LABEL_SETTER(Transparent, Transparent, on); }
int Label_Bexa::EdgeSpace() const { return d->EdgeSpace; }
// A negative space keeps the old one: with 4 stored, writing -1 leaves 4, and PropertyChanged is
// still raised.
void Label_Bexa::setEdgeSpace(int space) { LABEL_SETTER(EdgeSpace, EdgeSpace, space >= 0 ? space : d->EdgeSpace); }
int Label_Bexa::OutlineColor() const { return d->OutlineColor; }
void Label_Bexa::setOutlineColor(int colour)
{
    LABEL_SETTER(OutlineColor, OutlineColor, colour >= 0 ? colour : d->OutlineColor);
}
bool Label_Bexa::Shadow() const { return d->Shadow; }
void Label_Bexa::setShadow(bool on) { LABEL_SETTER(Shadow, Shadow, on); }
int Label_Bexa::ShadowDepth() const { return d->ShadowDepth; }
void Label_Bexa::setShadowDepth(int depth)
{
    LABEL_SETTER(ShadowDepth, ShadowDepth, depth >= 0 ? qint16(depth) : d->ShadowDepth);
}
int Label_Bexa::ShadowStyle() const { return d->ShadowStyle; }
void Label_Bexa::setShadowStyle(int style) { LABEL_SETTER(ShadowStyle, ShadowStyle, style); }
int Label_Bexa::ShadowColorStart() const { return d->ShadowColorStart; }
void Label_Bexa::setShadowColorStart(int colour) { LABEL_SETTER(ShadowColorStart, ShadowColorStart, colour); }
int Label_Bexa::ShadowColorEnd() const { return d->ShadowColorEnd; }
void Label_Bexa::setShadowColorEnd(int colour) { LABEL_SETTER(ShadowColorEnd, ShadowColorEnd, colour); }
int Label_Bexa::Alignment() const { return d->Alignment; }
void Label_Bexa::setAlignment(int alignment) { LABEL_SETTER(Alignment, Alignment, alignment); }
int Label_Bexa::BackColorStyle() const { return d->BackColorStyle; }
void Label_Bexa::setBackColorStyle(int style) { LABEL_SETTER(BackColorStyle, BackColorStyle, style); }
int Label_Bexa::GradientBackColorStyle() const { return d->GradientBackColorStyle; }
void Label_Bexa::setGradientBackColorStyle(int style)
{
    LABEL_SETTER(GradientBackColorStyle, GradientBackColorStyle, style);
}
int Label_Bexa::GradientBackColorStart() const { return d->GradientBackColorStart; }
void Label_Bexa::setGradientBackColorStart(int colour)
{
    LABEL_SETTER(GradientBackColorStart, GradientBackColorStart, colour);
}
int Label_Bexa::GradientBackColorEnd() const { return d->GradientBackColorEnd; }
void Label_Bexa::setGradientBackColorEnd(int colour) { LABEL_SETTER(GradientBackColorEnd, GradientBackColorEnd, colour); }

#undef LABEL_SETTER

QFont Label_Bexa::Font() const { return font(); }
// Hides QWidget::setFont, which is not virtual. A call through a QWidget pointer skips this method
// and updates the label through changeEvent instead, without PropertyChanged.
void Label_Bexa::setFont(const QFont &f)
{
    d->settingFont = true;
    QWidget::setFont(f);
    d->settingFont = false;
    d->Changed("Font");
    d->UpdateLabel();
}

// effectiveWinId gives the native parent's handle when the label has none of its own and, unlike
// winId, does not force one to be created.
int Label_Bexa::hwnd() const { return int(effectiveWinId()); }
int Label_Bexa::hdc() const { return 0; }
int Label_Bexa::LineCount() const { return d->LineCount; }

// The conversion is done whether TiengViet is on or off.
QString Label_Bexa::VNIToUnicode(const QString &s) const { return mUnicode::ConvertVni(s); }

// The values go straight into the members, so loading raises no PropertyChanged here and the host
// is not asked to save what it has just loaded.
void Label_Bexa::ReadProperties(const PropertyBag &bag)
{
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), Font());
    // The bag may hold the font as a whole QFont or as a family name. A name changes just the
    // family and keeps the current size and weight; an empty name or another type keeps the
    // current font.
    QFont f = Font();
    if (font.metaType().id() == QMetaType::QFont)
        f = font.value<QFont>();
    else if (font.metaType().id() == QMetaType::QString && !font.toString().isEmpty())
        f.setFamily(font.toString());
    d->settingFont = true;
    QWidget::setFont(f);
    d->settingFont = false;

    auto readInt = [&bag](const char *key, int def) { return bag.ReadProperty(QLatin1String(key), def).toInt(); };
    auto readBool = [&bag](const char *key, bool def) { return bag.ReadProperty(QLatin1String(key), def).toBool(); };
    d->Text = bag.ReadProperty(QStringLiteral("Text"), QLatin1String(kDefaultText)).toString();
    d->AutoSize = readBool("AutoSize", false);
    d->WordWrap = readBool("WordWrap", false);
    d->TiengViet = readBool("TiengViet", true);
    d->BackColor = readInt("BackColor", OleColor::kButtonFace);
    d->ForeColor = readInt("ForeColor", OleColor::kWindowText);
    d->BorderColor = readInt("BorderColor", OleColor::kWindowText);
    d->BorderSize = readInt("BorderSize", 1);
    d->BorderStyle = readInt("BorderStyle", 0);
    d->Transparent = readBool("Transparent", true);
    d->EdgeSpace = readInt("EdgeSpace", 1);
    d->OutlineColor = readInt("OutlineColor", kWhite);
    d->Shadow = readBool("Shadow", false);
    d->ShadowDepth = qint16(readInt("ShadowDepth", 3));
    d->ShadowStyle = readInt("ShadowStyle", 3);
    // ForeColor has to be read before this, since it is the default here. WriteProperties uses the
    // same default: with both colours at 255 this key equals its default, and loading without it
    // gives 255 again from ForeColor.
    d->ShadowColorStart = readInt("ShadowColorStart", d->ForeColor);
    d->ShadowColorEnd = readInt("ShadowColorEnd", 0);
    d->Alignment = readInt("Alignment", 0);
    d->BackColorStyle = readInt("BackColorStyle", 0);
    d->GradientBackColorStyle = readInt("GradientBackColorStyle", 0);
    d->GradientBackColorStart = readInt("GradientBackColorStart", 0);
    d->GradientBackColorEnd = readInt("GradientBackColorEnd", kWhite);
    d->UpdateLabel();
}

void Label_Bexa::WriteProperties(PropertyBag &bag) const
{
    auto write = [&bag](const char *key, const QVariant &value, const QVariant &def) {
        bag.WriteProperty(QLatin1String(key), value, def);
    };
    write("Font", Font(), QStringLiteral("Arial"));
    // From here down each default must equal the one ReadProperties uses for the same key. A value
    // left out on saving comes back as that default, so changing it on one side only would alter
    // labels at their next load.
    write("Text", d->Text, QLatin1String(kDefaultText));
    write("AutoSize", d->AutoSize, false);
    write("WordWrap", d->WordWrap, false);
    write("TiengViet", d->TiengViet, true);
    write("BackColor", d->BackColor, OleColor::kButtonFace);
    write("ForeColor", d->ForeColor, OleColor::kWindowText);
    write("BorderColor", d->BorderColor, OleColor::kWindowText);
    write("BorderSize", d->BorderSize, 1);
    write("BorderStyle", d->BorderStyle, 0);
    write("Transparent", d->Transparent, true);
    write("EdgeSpace", d->EdgeSpace, 1);
    write("OutlineColor", d->OutlineColor, kWhite);
    write("Shadow", d->Shadow, false);
    write("ShadowDepth", int(d->ShadowDepth), 3);
    write("ShadowStyle", d->ShadowStyle, 3);
    write("ShadowColorStart", d->ShadowColorStart, d->ForeColor);
    write("ShadowColorEnd", d->ShadowColorEnd, 0);
    write("Alignment", d->Alignment, 0);
    write("BackColorStyle", d->BackColorStyle, 0);
    write("GradientBackColorStyle", d->GradientBackColorStyle, 0);
    write("GradientBackColorStart", d->GradientBackColorStart, 0);
    write("GradientBackColorEnd", d->GradientBackColorEnd, kWhite);
}

void Label_Bexa::paintEvent(QPaintEvent *)
{
    if (d->picture.isNull())
        return;
    QPainter p(this);
    // The finished image is copied unscaled at the top left corner, which is why a resize has to
    // go through UpdateLabel.
    p.drawImage(0, 0, d->picture);
}

void Label_Bexa::resizeEvent(QResizeEvent *) { d->UpdateLabel(); }

// The base class is not called, as it would ignore the event and pass the press on to the parent.
// The values are put in variables because the signal takes non-const references, which cannot bind
// to temporaries.
void Label_Bexa::mousePressEvent(QMouseEvent *e)
{
    int button = VirtualKeys::ButtonMask(e->button()), shift = VirtualKeys::ShiftMask(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    Q_EMIT MouseDown(button, shift, x, y);
}

void Label_Bexa::mouseMoveEvent(QMouseEvent *e)
{
    // This takes buttons(), not button(): for a move Qt reports no single button, so the ones held
    // down are passed.
    int button = VirtualKeys::ButtonMask(e->buttons()), shift = VirtualKeys::ShiftMask(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    // A point on the right or bottom edge itself still counts as inside.
    if (x < 0 || y < 0 || x > width() || y > height()) {
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        Q_EMIT MouseLeave(button, shift, x, y);
    } else {
        // The capture makes the first move outside reach the label.
        if (isVisible() && QWidget::mouseGrabber() != this)
            grabMouse();
        Q_EMIT MouseMove(button, shift, x, y);
    }
}

void Label_Bexa::mouseReleaseEvent(QMouseEvent *e)
{
    int button = VirtualKeys::ButtonMask(e->button()), shift = VirtualKeys::ShiftMask(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    Q_EMIT MouseUp(button, shift, x, y);
    // Qt delivers a double click as press, release, double click, release. The last release raises
    // MouseUp but no Click, so the whole sequence gives one Click and one DblClick.
    if (d->afterDoubleClick) {
        d->afterDoubleClick = false;
        return;
    }
    // This test is tighter than the one in mouseMoveEvent. In a label 100 wide the last pixel is
    // 99, so a release at x = 99.6 rounds to 100 and raises no Click, though a move there counts
    // as inside.
    if (rect().contains(e->position().toPoint()))
        Q_EMIT Click();
}

void Label_Bexa::mouseDoubleClickEvent(QMouseEvent *)
{
    // The flag is set before the signal, so it is already in place if a handler opens a dialog and
    // the release arrives while that is running.
    d->afterDoubleClick = true;
    Q_EMIT DblClick();
}

// Font changes made by the constructor, setFont and ReadProperties are left out through
// settingFont, since each of those calls UpdateLabel itself once its values are in place.
void Label_Bexa::changeEvent(QEvent *e)
{
    // A font or palette given by the window (the auto-layout scaling fonts,
    // a palette change) shows at once; so does the window being enabled or
    // disabled, which switches the colours between the palette's groups.
    if ((e->type() == QEvent::FontChange && !d->settingFont) || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::EnabledChange)
        d->UpdateLabel();
    QWidget::changeEvent(e);
}
