// Pages and their elements: units, paper sizes, orientation, navigation.
#include "preview/Pages.h"

#include "preview/ErrorManager.h"

#include "platform/MsgBox.h"

#include <QPrinterInfo>
#include <cmath>
#include <limits>

namespace Pagora {

// The library's elements reach the page engine as they are.
static_assert(kNoColor == PageEngine::kNoColor && kTwipsPerPagePixel == PageEngine::kTwipsPerPicturePixel);

namespace {

const QString kPageClass = QStringLiteral("Page");
const QString kPagesClass = QStringLiteral("Pages");

QString PageSource() { return QLatin1String(kLibraryName) + QStringLiteral(".Page"); }
QString PagesSource() { return QLatin1String(kLibraryName) + QStringLiteral(".Pages"); }

// The fixed display sizes of the paper codes that have one, portrait.
bool FixedPaper(qint16 code, float &w, float &h)
{
    // Sizes are in page pixels, 96 to the inch: code 1 is 816 by 1056, which is 8.5 by 11 inches.
    // PaperFor must list the same pairs, or a code set here would not be found again from its
    // size.
    switch (code) {
    case 1: w = 816; h = 1056; return true;
    case 5: w = 816; h = 1344; return true;
    case 9: w = 816; h = 1152; return true;
    // w and h stay unset here, so a caller may read them only after a true result.
    default: return false;
    }
}

// A size worked out from units (a sheet in centimetres back to pixels) lands a
// hair off the paper's pixels through the float arithmetic: within a
// hundredth of a pixel it is still that paper, or an A4 page set up in
// centimetres would print on a paper of its own.
qint16 PaperFor(float w, float h)
{
    auto vicino = [](float x, float y) { return std::fabs(x - y) < 0.01f; };
    // Both orientations match, so 1056 by 816 still gives code 1; the orientation is kept apart,
    // in Foglio::landscape.
    auto is = [&](float a, float b) { return (vicino(w, a) && vicino(h, b)) || (vicino(w, b) && vicino(h, a)); };
    if (is(816, 1056))
        return 1;
    if (is(816, 1152))
        return 9;
    if (is(816, 1344))
        return 5;
    return 256;
}

QString DefaultPort()
{
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    // With no default printer a page still gets a readable port text instead of an empty one.
    if (def.isNull())
        return QStringLiteral("[Unknown]");
    return def.printerName();
}

} // namespace

// Twips per unit over 15, as single-precision factors. Millimetres and
// centimetres keep the factors lists have always been laid out with (57.13577
// and 571.3577 twips rather than the exact 56.6929 and 566.929), so a client
// that sizes its columns in centimetres gets the pages it always got.
float Pages::PixelsPerUnit(qint32 scaleMode)
{
    switch (scaleMode) {
    // One pixel is 15 twips, so a twip is 1/15 of a pixel, a point 20/15 and an inch 1440/15 = 96.
    case 1: return 1.0f / 15.0f;
    case 2: return 20.0f / 15.0f;
    case 3: return 1.0f;
    case 5: return 1440.0f / 15.0f;
    case 6: return 57.13577f / 15.0f;
    case 7: return 571.3577f / 15.0f;
    // Zero marks a mode with no factor; setScaleMode refuses it, which keeps the divisions by ppu
    // elsewhere away from zero.
    default: return 0.0f;
    }
}

// --- Page -------------------------------------------------------------------

Page::Page() = default;

// Turns a client's coordinate into whole page pixels with the page's own factor: 8.5 at 96 pixels
// per unit becomes 816.
qint32 Page::convert(float v) const
{
    const float px = v * m_foglio.ppu;
    // The test is written as a negated "less than" so that a NaN, which fails every comparison, is
    // refused along with values too large for qint32.
    if (!(std::fabs(double(px)) < 2147483647.5))
        PlatformError(ErroreSistema::Overflow, PageSource());
    return qint32(RoundEven(double(px)));
}

// Each Draw method ends here, so an element takes the section current when it was drawn; a later
// NewSection does not touch elements already stored.
void Page::append(PageElement &&e)
{
    e.SectionType = m_section;
    m_elements.push_back(std::move(e));
}

void Page::DrawBox(float Left, float Top, float Width, float Height, qint32 lForeColor, qint32 lBackColor,
                   qint16 iLineWidth)
{
    PageElement e;
    e.Type = qint16(ElementType::Box);
    e.Left = convert(Left);
    e.Top = convert(Top);
    e.Width = convert(Width);
    e.Height = convert(Height);
    e.ForeColor = lForeColor;
    e.BackColor = lBackColor;
    e.Size = iLineWidth;
    append(std::move(e));
}

void Page::DrawLine(float X1, float Y1, float X2, float Y2, qint32 lColor, qint16 iWidth)
{
    PageElement e;
    e.Type = qint16(ElementType::Line);
    e.Left = convert(X1);
    // A line stores its end point, not an extent, in Width and Height, and DisplayList passes it
    // on the same way. Code that treats elements as rectangles must handle lines apart.
    e.Top = convert(Y1);
    e.Width = convert(X2);
    e.Height = convert(Y2);
    e.ForeColor = lColor;
    e.Size = iWidth;
    append(std::move(e));
}

void Page::DrawPicture(float Left, float Top, float Width, float Height, const QImage &oPicture, bool,
                       const QString &sFileName)
{
    PageElement e;
    e.Type = qint16(ElementType::Picture);
    e.Text = sFileName;
    e.Left = convert(Left);
    e.Top = convert(Top);
    e.Width = convert(Width);
    e.Height = convert(Height);
    e.Picture = oPicture;
    append(std::move(e));
}

void Page::DrawText(const QString &sText, float lLeft, float lTop, float lWidth, float lHeight, qint32 lFColor,
                    qint32 lBColor, qint32 lAligment, qint16 iFontIndex)
{
    PageElement e;
    e.Type = qint16(ElementType::Text);
    e.Text = sText;
    e.Left = convert(lLeft);
    e.Top = convert(lTop);
    e.Width = convert(lWidth);
    e.Height = convert(lHeight);
    e.ForeColor = lFColor;
    e.BackColor = lBColor;
    e.Aligment = lAligment;
    // Index 0 means the collection's active font, resolved now, so a later change of active font
    // does not alter this text. With no active font the error comes before append, and no element
    // is added. A nonzero index never asks for the parent.
    if (iFontIndex == 0) {
        Pages *p = Parent();
        if (!p->fontMap().ActiveFont())
            PlatformError(ErroreSistema::OggettoNonImpostato, PageSource());
        iFontIndex = p->fontMap().activeIndex();
    }
    e.FontIndex = iFontIndex;
    append(std::move(e));
}

void Page::NewSection()
{
    // The section is a qint16, so the step past 32767 is refused instead of wrapping to a negative
    // number.
    if (m_section == std::numeric_limits<qint16>::max())
        PlatformError(ErroreSistema::Overflow, PageSource());
    ++m_section;
}

qint16 Page::SetFont(const QString &FaceName, float Size, bool Bold, bool Italic, bool Underline, bool Strikethrough,
                     int Rotation)
{
    return Parent()->SetFont(FaceName, Size, Bold, Italic, Underline, Strikethrough, Rotation);
}

qint16 Page::Count() const
{
    // append sets no limit, so the check stands here, before the size is narrowed to qint16.
    if (m_elements.size() > 32767)
        PlatformError(ErroreSistema::Overflow, PageSource());
    return qint16(m_elements.size());
}

PageElement Page::Element(qint16 Index) const
{
    if (Index < 1 || size_t(Index) > m_elements.size())
        PlatformError(ErroreSistema::IndiceFuoriIntervallo, PageSource());
    return m_elements[size_t(Index - 1)];
}

bool Page::Enabled() const { return Parent()->rangeSelector().ElementInRange(m_index); }

Pages *Page::Parent() const
{
    // The destructor of Pages clears this pointer, so a page kept by a client after its collection
    // has ended raises an error here instead of reaching a destroyed object.
    if (!m_parent)
        PlatformError(ErroreSistema::OggettoNonImpostato, PageSource());
    return m_parent;
}

void Page::SetActive() { Parent()->SelectPage(m_index); }

void Page::Clear()
{
    m_elements.clear();
    m_section = 0;
}

void Foglio::updatePaperSize()
{
    paperSize = PaperFor(displayWidth, displayHeight);
    // A square sheet counts as portrait, since only a width strictly above the height is
    // landscape.
    landscape = displayWidth > displayHeight;
}

void Foglio::setWidth(float v)
{
    width = v;
    // The size in units is the source and the pixels follow from it, then the paper code and
    // orientation. Setting width and height takes two calls, and the code fits the final sheet
    // only after the second.
    displayWidth = v * ppu;
    updatePaperSize();
}

void Foglio::setHeight(float v)
{
    height = v;
    displayHeight = v * ppu;
    updatePaperSize();
}

void Foglio::setLandscape(bool b)
{
    landscape = b;
    // Sides are swapped only when they disagree with the orientation asked for, so repeating the
    // call changes nothing. The sizes in units, width and height, are not touched.
    if ((b && displayWidth < displayHeight) || (!b && displayWidth > displayHeight)) {
        const float oldWidth = displayWidth;
        displayWidth = displayHeight;
        displayHeight = float(RoundEven(oldWidth));
    }
}

void Foglio::setPaperSize(qint16 code)
{
    paperSize = code;
    float w, h;
    // A code with no fixed size keeps the present pixel size and is stored as 256. A known one is
    // laid out in the current orientation: code 1 in landscape gives 1056 by 816.
    if (FixedPaper(code, w, h)) {
        displayWidth = landscape ? h : w;
        displayHeight = landscape ? w : h;
    } else {
        paperSize = 256;
    }
}

// Builds the engine's form of the page on each call, so later drawing on the page needs a new
// call. Pixels become twips by a factor of 15: a sheet 816 wide becomes 12240.
PageEngine::DisplayPage Page::DisplayList() const
{
    using PageEngine::Item;
    constexpr qint32 k = kTwipsPerPagePixel;
    PageEngine::DisplayPage d;
    d.width = qint32(RoundEven(double(m_foglio.displayWidth) * k));
    d.height = qint32(RoundEven(double(m_foglio.displayHeight) * k));
    d.items.reserve(m_elements.size());
    for (const PageElement &e : m_elements) {
        Item it;
        it.x = e.Left * k;
        it.y = e.Top * k;
        it.w = e.Width * k;
        it.h = e.Height * k;
        it.fore = e.ForeColor;
        it.back = e.BackColor;
        switch (ElementType(e.Type)) {
        case ElementType::Text:
            it.kind = Item::Text;
            it.text = e.Text;
            it.flags = e.Aligment | PageEngine::kWordBreak;
            // Font indexes count from 1 on a page and from 0 in the engine's table.
            it.font = e.FontIndex - 1;
            break;
        case ElementType::Line:
            it.kind = Item::Line;
            // A width of 1 gives a pen of 15 twips; 0 stays 0, which the engine draws as a dotted
            // hairline.
            it.pen = qint32(RoundEven(e.Size)) * k;
            break;
        case ElementType::Box:
            it.kind = Item::Box;
            it.pen = qint32(RoundEven(e.Size)) * k;
            break;
        case ElementType::Picture:
            // The picture's box is a little larger than the element, growing
            // to the right and downwards, as the preview has always shown it.
            it.kind = Item::Picture;
            // This replaces the plain width set above: an element 100 pixels wide gets 116 pixels,
            // or 1740 twips. Left and top stay as they are.
            it.w = qint32(RoundEven(1.16 * e.Width)) * k;
            it.h = qint32(RoundEven(1.16 * e.Height)) * k;
            it.picture = e.Picture;
            it.text = e.Text;
            break;
        default:
            // This continues the loop over the elements, so an element of another type adds no
            // item. Item positions, such as the one in PaintResult, then no longer equal element
            // positions.
            continue;
        }
        d.items.push_back(std::move(it));
    }
    return d;
}

// --- Pages ------------------------------------------------------------------

Pages::Pages() = default;

// m_made holds weak pointers, so it reaches pages already removed from the list without keeping
// them alive.
Pages::~Pages()
{
    // Pages a client still holds, in the list or taken out of it, outlive
    // the collection: they learn that their parent is gone.
    for (const auto &w : m_made)
        if (const std::shared_ptr<Page> p = w.lock())
            p->m_parent = nullptr;
}

// These change the page's own copy of the sheet; the collection and its other pages keep theirs.
void Page::setWidth(float v) { m_foglio.setWidth(v); }
void Page::setHeight(float v) { m_foglio.setHeight(v); }
void Page::setLandscape(bool b) { m_foglio.setLandscape(b); }
void Page::setPaperSize(qint16 code) { m_foglio.setPaperSize(code); }

// Add copies the collection's sheet, so a change here reaches only pages added afterwards.
void Pages::setWidth(float v) { m_foglio.setWidth(v); }
void Pages::setHeight(float v) { m_foglio.setHeight(v); }
void Pages::setLandscape(bool b) { m_foglio.setLandscape(b); }

// The collection's sheet also takes its size in units from the paper.
void Pages::setPaperSize(qint16 code)
{
    m_foglio.setPaperSize(code);
    // The pixel size is divided back by the scale: 816 at 96 per unit gives 8.5. Add sizes new
    // pages from these unit values, so they must follow the paper.
    m_foglio.width = m_foglio.displayWidth / m_foglio.ppu;
    m_foglio.height = m_foglio.displayHeight / m_foglio.ppu;
}

qint16 Pages::SetFont(const QString &FaceName, float Size, bool Bold, bool Italic, bool Underline, bool Strikethrough,
                      int Rotation)
{
    return m_fonts.Add(FaceName, Size, Bold, Italic, Underline, Strikethrough, Rotation);
}

std::shared_ptr<Page> Pages::ActivePage() const
{
    // Clear and Remove leave m_active alone, so it can point past the end; the result is then
    // null, and callers must test for it.
    if (m_active < 1 || m_active > Count())
        return nullptr;
    return m_pages[size_t(m_active - 1)];
}

void Pages::setScaleMode(qint32 v)
{
    // Elements are already stored in pixels under the old factor, so the mode is fixed once a page
    // exists. Setting the same mode again is accepted silently.
    if (!m_pages.empty()) {
        if (v == m_scaleMode)
            return;
        RaiseError(1075, kPagesClass, QStringLiteral("ScaleMode[Let]"),
                   QStringLiteral("Could not change the ScaleMode property when pages already exists."));
    }
    const float ppu = PixelsPerUnit(v);
    if (ppu == 0.0f) {
        MsgBoxW(QStringLiteral("Scala non supportata"), 0, QStringLiteral("Anteprima"));
        return;
    }
    m_scaleMode = v;
    // A width or height set earlier keeps its number and is read in the new unit by the next Add,
    // so the mode belongs before the size.
    m_foglio.ppu = ppu;
}

std::shared_ptr<Page> Pages::Add()
{
    // Page numbers are qint16 and start at 1, so 32767 pages is the most that can be numbered.
    if (m_pages.size() >= 32767)
        PlatformError(ErroreSistema::Overflow, PagesSource());
    // The constructor of Page is private and open to Pages as a friend; std::make_shared could not
    // call it.
    std::shared_ptr<Page> p(new Page);
    // The system is asked for its printer once per collection: a long list
    // would otherwise ask the print system again for every page.
    if (!m_portaLetta) {
        m_porta = DefaultPort();
        m_portaLetta = true;
    }
    p->PrinterPort = m_porta;
    p->m_index = qint16(m_pages.size() + 1);
    p->m_foglio.paperSize = m_foglio.paperSize;
    p->m_scaleMode = m_scaleMode;
    // The factor must be in place before setHeight and setWidth below, which multiply by it.
    p->m_foglio.ppu = m_foglio.ppu;
    p->m_foglio.displayWidth = m_foglio.displayWidth;
    p->m_foglio.displayHeight = m_foglio.displayHeight;
    p->m_foglio.landscape = m_foglio.landscape;
    // These two calls work out pixels, paper code and orientation again from the size in units,
    // replacing the values copied above. With 8.5 by 11 at 96 the page ends at 816 by 1056, code
    // 1.
    p->setHeight(m_foglio.height);
    p->setWidth(m_foglio.width);
    p->m_parent = this;
    m_pages.push_back(p);
    m_made.push_back(p);
    m_active = Count();
    if (m_owner)
        m_owner->PageAdded(m_active);
    return p;
}

void Pages::Clear()
{
    while (!m_pages.empty())
        m_pages.pop_back();
    if (m_owner)
        m_owner->Cleared();
}

int Pages::positionOf(const QVariant &Key) const
{
    // A text key is refused even when it holds digits, since pages have no names to be looked up
    // by.
    if (Key.typeId() == QMetaType::QString)
        PlatformError(ErroreSistema::ChiamataNonValida, PagesSource());
    bool ok = false;
    const double v = Key.toDouble(&ok);
    // Fractions are rounded, so 2.4 finds page 2, at position 1. A value that is not a number
    // becomes 0 and fails the range check below.
    const qint64 pos = ok ? RoundEven(v) : 0;
    if (pos < 1 || pos > qint64(m_pages.size()))
        PlatformError(ErroreSistema::IndiceFuoriIntervallo, PagesSource());
    return int(pos - 1);
}

std::shared_ptr<Page> Pages::Item(const QVariant &Key) const { return m_pages[size_t(positionOf(Key))]; }

void Pages::Remove(const QVariant &Key) { m_pages.erase(m_pages.begin() + positionOf(Key)); }

void Pages::setSelection(QString sSelect)
{
    m_range.setSelectionString(sSelect);
    // The caption is read back from the selector, so it shows the selection as the selector holds
    // it.
    if (m_owner)
        m_owner->prvSetRangeCaption(m_range.SelectionString());
}

qint32 Pages::SelectPage(qint32 Index)
{
    // A number out of range returns 0, keeps the active page and tells the owner nothing.
    if (Index < 1 || Index > Count())
        return 0;
    m_active = Index;
    qint32 count = Count();
    if (m_owner)
        m_owner->PageSelected(Index, count);
    return Index;
}

void Pages::MovePage(qint16 command)
{
    if (m_pages.empty())
        return;
    const qint32 count = Count();
    // 1 goes to the first page, 2 back, 4 forward and 5 to the last. A step past either end
    // returns without an event, while 1 and 5 send one even when the page is already active.
    switch (command) {
    case 1: m_active = 1; break;
    case 2:
        if (m_active <= 1)
            return;
        --m_active;
        break;
    case 4:
        if (m_active >= count)
            return;
        ++m_active;
        break;
    case 5: m_active = count; break;
    default: return;
    }
    qint32 c = count;
    if (m_owner)
        m_owner->PageSelected(m_active, c);
}

bool Pages::CanMovePage(qint16 command) const
{
    if (m_pages.empty())
        return false;
    switch (command) {
    case 1:
    case 2: return m_active > 1;
    // Command 3 is only a question here, true with two pages or more; MovePage ignores it.
    case 3: return Count() > 1;
    case 4:
    case 5: return m_active < Count();
    default: return false;
    }
}

void Pages::GetTextWidth(const QString &Text, qint16 FontIndex, float &CalculatedWidth, float &CalculatedHeight) const
{
    const std::shared_ptr<IFont> f = m_fonts.at(FontIndex);
    // Measured in the entry's face, size and weight only.
    PageEngine::Font ef;
    ef.face = f->FaceName();
    ef.points = f->Size();
    ef.bold = f->Bold;
    // The text is measured without word break, so the width is that of its widest line. Twips then
    // go to pixels and to the collection's unit: 1440 twips are 96 pixels, or 1 at 96 pixels per
    // unit.
    const QSizeF twips = PageEngine::MeasureText(Text, PageEngine::MakeFont(ef));
    const double toPixels = 1.0 / kTwipsPerPagePixel;
    CalculatedWidth = float(twips.width() * toPixels / m_foglio.ppu);
    CalculatedHeight = float(twips.height() * toPixels / m_foglio.ppu);
}

} // namespace Pagora
