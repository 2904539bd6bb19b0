// The report viewer's operations over the page engine: page set-up, the style
// of what is drawn next, texts, lines, boxes and pictures added to the current
// page's display list, and the keyed objects of a template's layout view.
#include "reports/ViewPro.h"

#include "platform/AppError.h"
#include "shell/PDFModule.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace Quindaro {

namespace {

constexpr qint32 kBianco = 16777215;

// Whole twips, a half to the even one, as every position of a template.
qint32 Arrotonda(double v)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is not checked here,
    // so setShownPage clamps its value before calling.
    return qint32(std::nearbyint(v));
}

struct Formato
{
    qint32 kind, width, height;
};

// Upright sizes in twips, 1440 to the inch: Letter is 8.5 by 11 inches, hence 12240 by 15840. The
// width must stay the shorter side, since nuovaPagina swaps the two for landscape.
constexpr Formato kFormati[] = {
    {ViewPro::kCartaLetter, 12240, 15840},
    {ViewPro::kCartaA3, 16838, 23811},
    {ViewPro::kCartaA4, 11906, 16838},
    {ViewPro::kCartaA5, 8391, 11906},
};

} // namespace

ViewPro::ViewPro() : ViewPro(Misuratore()) {}

// One font and one page exist from the start, so texts can be measured and drawn before StartDoc.
// An empty measuring function leaves the measuring to the page engine.
ViewPro::ViewPro(Misuratore misura) : m_misura(std::move(misura))
{
    m_fonts.push_back(PageEngine::Font{QStringLiteral("Arial"), 10});
    m_pages.push_back(nuovaPagina());
}

// A kind missing from the table becomes the custom kind and leaves the present width and height as
// they are. Pages already made keep their size; only later ones take the new paper.
void ViewPro::setPaperKind(qint32 v)
{
    for (const Formato &f : kFormati) {
        if (f.kind == v) {
            m_paperKind = v;
            m_paperWidth = f.width;
            m_paperHeight = f.height;
            return;
        }
    }
    m_paperKind = kCartaPersonalizzata;
}

PageEngine::DisplayPage ViewPro::nuovaPagina() const
{
    PageEngine::DisplayPage p;
    const bool orizzontale = m_orientation == kOrizzontale;
    p.width = orizzontale ? m_paperHeight : m_paperWidth;
    p.height = orizzontale ? m_paperWidth : m_paperHeight;
    return p;
}

PageEngine::DisplayPage &ViewPro::pagina()
{
    return m_pages[size_t(m_current)];
}

// The first page is made here, so paper and orientation have to be set before the call. The font
// table and the current style survive from the previous document.
void ViewPro::StartDoc()
{
    m_pages.clear();
    m_pages.push_back(nuovaPagina());
    m_current = 0;
    m_shown = 1;
    m_completo = false;
}

void ViewPro::EndDoc()
{
    // The flag is set before the callback runs, so a view refreshed by it already finds the
    // document complete.
    m_completo = true;
    if (m_aggiornaVista)
        m_aggiornaVista();
}

// The page goes at the end of the document even when an earlier one is current. The report run
// then calls setCurrentPage with the next number, which names this same page and so adds none.
void ViewPro::NewPage()
{
    m_pages.push_back(nuovaPagina());
    m_current = int(m_pages.size()) - 1;
}

void ViewPro::setCurrentPage(qint32 page)
{
    if (page < 1)
        page = 1;
    // Pages are numbered from 1 and missing ones are created blank: asking for page 5 of 2 adds
    // three.
    while (int(m_pages.size()) < page)
        m_pages.push_back(nuovaPagina());
    m_current = page - 1;
}

void ViewPro::SetStyle(const QString &style)
{
    // Starting from the current font lets a style text name only what changes; pieces left out
    // keep their last value, and so do colours, alignment and margins. Unknown keys are passed
    // over.
    PageEngine::Font font = m_fonts[size_t(m_font)];
    // The pieces are "key=value" between semicolons, blanks around a key
    // allowed; the font name is quoted, the size written with either separator.
    for (const QString &piece : style.split(QLatin1Char(';'))) {
        const int eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = piece.left(eq).trimmed().toLower();
        QString value = piece.mid(eq + 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("objectfontname")) {
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty())
                font.face = value;
        } else if (key == QLatin1String("fontsize")) {
            const double size = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok && size > 0)
                font.points = size;
        } else if (key == QLatin1String("fontbold")) {
            // toInt gives 0 for unreadable text, so a bad flag turns the attribute off, and a bad
            // alignment below falls back to left. Colours instead keep their old value.
            font.bold = value.toInt() != 0;
        } else if (key == QLatin1String("fontitalic")) {
            font.italic = value.toInt() != 0;
        } else if (key == QLatin1String("fontunderline")) {
            font.underline = value.toInt() != 0;
        } else if (key == QLatin1String("forecolor")) {
            const qint32 v = value.toInt(&ok);
            if (ok)
                m_fore = v;
        } else if (key == QLatin1String("objectbkcolor")) {
            const qint32 v = value.toInt(&ok);
            if (ok)
                m_back = v;
        } else if (key == QLatin1String("objectalign")) {
            m_align = value.toInt();
        } else if (key == QLatin1String("objectmarginhorz")) {
            m_marginH = value.toInt();
        } else if (key == QLatin1String("objectmarginvert")) {
            m_marginV = value.toInt();
        }
    }
    // Drawn items hold an index into this table, so entries are only reused or appended; changing
    // or removing one would alter texts already placed on earlier pages.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const PageEngine::Font &f = m_fonts[i];
        if (f.face == font.face && f.points == font.points && f.bold == font.bold && f.italic == font.italic
            && f.underline == font.underline && f.strikeout == font.strikeout && f.rotation == font.rotation) {
            m_font = int(i);
            return;
        }
    }
    m_fonts.push_back(font);
    m_font = int(m_fonts.size()) - 1;
}

// The measure depends on the current font, so SetStyle must run before any text is measured,
// centred or plotted.
QSizeF ViewPro::misura(const QString &text) const
{
    const PageEngine::Font &font = m_fonts[size_t(m_font)];
    if (m_misura)
        return m_misura(text, font);
    return PageEngine::MeasureText(text, PageEngine::MakeFont(font));
}

// The meaning of x follows the alignment: the left edge for 0, the ready left edge for 1, the
// right edge otherwise. With x 5000, a margin of 40 and a measured width of 900.3, a right-aligned
// text gets width 901 and starts at 4059.
void ViewPro::PlotText(qint32 x, qint32 y, const QString &text)
{
    const QSizeF size = misura(text);
    const qint32 w = qint32(std::ceil(size.width()));
    PageEngine::Item it;
    it.kind = PageEngine::Item::Text;
    it.text = text;
    it.font = m_font;
    it.fore = m_fore;
    // White is the paper's own colour: painting it would only hide the lines
    // and boxes a text is written over.
    it.back = m_back == kBianco ? PageEngine::kNoColor : m_back;
    it.y = y + m_marginV;
    it.w = w;
    it.h = qint32(std::ceil(size.height()));
    // Centred texts come already moved by CentreOffset to their left edge.
    if (m_align == 0) {
        it.x = x + m_marginH;
    } else if (m_align == 1) {
        it.x = x;
        it.flags = PageEngine::kAlignCenter;
    } else {
        it.x = x - m_marginH - w;
        it.flags = PageEngine::kAlignRight;
    }
    pagina().items.push_back(std::move(it));
}

qint32 ViewPro::CentreOffset(const QString &text) const
{
    // The width is rounded up as in PlotText, then halved: 900.3 becomes 901, half is 450.5, and
    // the offset is -450. The caller adds it to the middle of the object.
    return -Arrotonda(std::ceil(misura(text).width()) / 2.0);
}

// A line (from x, y to w, h) or a box outline, in the pen's colour, one
// picture pixel wide.
void ViewPro::tratto(PageEngine::Item::Kind kind, qint32 x, qint32 y, qint32 w, qint32 h)
{
    PageEngine::Item it;
    it.kind = kind;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.fore = m_fore;
    it.pen = PageEngine::kTwipsPerPicturePixel;
    pagina().items.push_back(std::move(it));
}

// The end point travels in the width and height fields. An object at 100, 200 that is 500 wide and
// 0 high arrives with the end point 600, 200, stored as w 600 and h 200.
void ViewPro::PlotLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2) { tratto(PageEngine::Item::Line, x1, y1, x2, y2); }

void ViewPro::PlotBox(qint32 x, qint32 y, qint32 width, qint32 height)
{
    tratto(PageEngine::Item::Box, x, y, width, height);
}

void ViewPro::setObjectText(const QString &text)
{
    // Only the width is kept, not the text. It shares its field with the picture width, so
    // measuring a text overwrites a width set for a picture.
    m_objWidth = Arrotonda(misura(text).width());
}

void ViewPro::setObjectPicture(const QImage &picture)
{
    // The rectangle comes from the object position and size set beforehand; a null picture adds
    // nothing to the page.
    if (picture.isNull())
        return;
    PageEngine::Item it;
    it.kind = PageEngine::Item::Picture;
    it.x = m_objLeft;
    it.y = m_objTop;
    it.w = m_objWidth;
    it.h = m_objHeight;
    it.picture = picture;
    pagina().items.push_back(std::move(it));
}

// The negated comparison also sends NaN to page 1. With ten pages, 2.5 shows page 2 and 40 shows
// page 10.
void ViewPro::setShownPage(double v)
{
    // Clamped before rounding, so that no number can overflow the page.
    if (!(v >= 1))
        m_shown = 1;
    else if (v > PageCount())
        m_shown = PageCount();
    else
        m_shown = Arrotonda(v);
}

void ViewPro::ViewPage()
{
    if (m_aggiornaVista)
        m_aggiornaVista();
}

void ViewPro::setZoomPercent(double v)
{
    // The zoom is stored as given; ZoomVista brings it within the limits when it is read.
    m_zoom = v;
    if (m_aggiornaVista)
        m_aggiornaVista();
}

double ViewPro::ZoomVista() const
{
    // NaN fails both comparisons and ends at the minimum too.
    if (!(m_zoom >= kZoomMinimo))
        return kZoomMinimo;
    return m_zoom > kZoomMassimo ? kZoomMassimo : m_zoom;
}

// --- Printing ---------------------------------------------------------------

qint32 ViewPro::PrinterCount() const { return qint32(Printers().size()); }

QString ViewPro::PrinterName(qint32 index) const
{
    const QStringList names = Printers();
    // Positions count from 1, so 0 is out of range and the last valid one equals the number of
    // printers.
    if (index < 1 || index > names.size())
        throw AppError(Errori::kIndiceFuoriIntervallo);
    return names.at(index - 1);
}

void ViewPro::SelectPrinter(const QString &deviceName)
{
    for (const QString &name : Printers()) {
        if (name.compare(deviceName, Qt::CaseInsensitive) == 0) {
            // The listed spelling is stored, not the caller's. When no name matches, the earlier
            // choice stays in place and the error is thrown.
            m_printer = name;
            return;
        }
    }
    throw AppError(Errori::kErroreStampante, QStringLiteral("Stampante non trovata: ") + deviceName);
}

void ViewPro::PrintRange(qint32 first, qint32 last)
{
    if (first < 1)
        first = 1;
    if (last > PageCount())
        last = PageCount();
    // After clamping, 0 to 100 on a three-page document prints 1 to 3, while 5 to 9 leaves nothing
    // to print and returns without an error.
    if (first > last)
        return;
    stampa(first, last);
}

void ViewPro::setPrintAction(qint32 action)
{
    if (action == 1)
        stampa(m_shown, m_shown);
}

namespace {

// The sheet of a page: the paper kind's own size when it has one, else the
// page's, turned as the page lies.
QPageLayout Foglio(qint32 paperKind, const PageEngine::DisplayPage &page)
{
    QPageSize size;
    switch (paperKind) {
    case ViewPro::kCartaLetter: size = QPageSize(QPageSize::Letter); break;
    case ViewPro::kCartaA3: size = QPageSize(QPageSize::A3); break;
    case ViewPro::kCartaA4: size = QPageSize(QPageSize::A4); break;
    case ViewPro::kCartaA5: size = QPageSize(QPageSize::A5); break;
    default: {
        constexpr double kTwipsPerMm = 1440 / 25.4;
        // The sheet is described upright, shorter side first, and the orientation turns it. At
        // about 56.69 twips per millimetre a page of 16838 by 11906 gives 210 by 297, marked
        // landscape.
        const double w = qMin(page.width, page.height) / kTwipsPerMm;
        const double h = qMax(page.width, page.height) / kTwipsPerMm;
        size = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    }
    const auto orientation = page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF());
}

} // namespace

// Both numbers count from 1 and must lie within the document, because they index the pages
// unchecked; PrintRange clamps them before calling.
void ViewPro::stampa(qint32 first, qint32 last) const
{
    if (m_printer.isEmpty())
        throw AppError(Errori::kErroreStampante, QStringLiteral("Nessuna stampante selezionata"));

    QPrinter printer(QPrinter::HighResolution);
    const bool pdf = IsPdfPrinter(m_printer);
    if (pdf) {
        // The PDF printer's job settings decide the file; a job the user
        // cancels (no file chosen, an overwrite refused) prints nothing.
        if (!BeginPdfJob(printer, QApplication::activeWindow()))
            return;
    } else {
        printer.setPrinterName(m_printer);
        // Without the system's printer Qt would quietly turn to PDF output.
        if (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid()
            || printer.printerName().compare(m_printer, Qt::CaseInsensitive) != 0)
            throw AppError(Errori::kErroreStampante, QStringLiteral("Stampante non disponibile: ") + m_printer);
    }
    // Full page puts the origin at the corner of the paper, which page positions are measured
    // from. The first sheet's layout has to be set before the painter begins, since that opens the
    // first page.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Report"));
    printer.setPageLayout(Foglio(m_paperKind, m_pages[size_t(first - 1)]));

    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(Errori::kErroreStampante, QStringLiteral("Impossibile avviare la stampa su ") + m_printer);
    for (qint32 n = first; n <= last; ++n) {
        const PageEngine::DisplayPage &page = m_pages[size_t(n - 1)];
        if (n > first) {
            // The layout is set before newPage so that it applies to the page about to start.
            printer.setPageLayout(Foglio(m_paperKind, page));
            if (!printer.newPage()) {
                // The job is abandoned, never left half printed.
                printer.abort();
                painter.end();
                throw AppError(Errori::kErroreStampante, QStringLiteral("Stampa interrotta su ") + m_printer);
            }
        }
        // Each page starts again from the identity, so the scaling set for the previous one cannot
        // pile up.
        painter.resetTransform();
        PageEngine::UseTwips(painter, printer);
        PageEngine::Paint(painter, page, m_fonts, false);
    }
    // The painter must finish before the PDF job is closed; if finishing fails, the error is
    // thrown and EndPdfJob is not reached.
    if (!painter.end())
        throw AppError(Errori::kErroreStampante, QStringLiteral("Stampa non riuscita su ") + m_printer);
    if (pdf)
        EndPdfJob(printer);
}

// Keys are not checked for duplicates: a second object with the same key is added beside the
// first, and SetObjectLevel and RemoveObject then act on both.
void ViewPro::AddObject(const QString &key, qint32 type, qint32 x, qint32 y, qint32 w, qint32 h,
                        const QString &text, const QString &extra, const QString &style, const QString &style2)
{
    OggettoChiave o;
    o.key = key;
    o.type = type;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = text;
    o.extra = extra;
    o.style = style;
    o.style2 = style2;
    m_oggetti.push_back(std::move(o));
}

void ViewPro::SetObjectLevel(const QString &key, qint32 level)
{
    for (OggettoChiave &o : m_oggetti)
        if (o.key == key)
            o.level = level;
}

void ViewPro::RemoveObject(const QString &key)
{
    // erase returns the element after the removed one, so the iterator advances only when nothing
    // was erased; otherwise a neighbour with the same key would be skipped. An unknown key changes
    // nothing.
    for (auto it = m_oggetti.begin(); it != m_oggetti.end();) {
        if (it->key == key)
            it = m_oggetti.erase(it);
        else
            ++it;
    }
}

} // namespace Quindaro
