// The band sort and the text, CSV and HTML exporters.
#include "preview/Export.h"

#include "preview/ErrorManager.h"

#include "platform/Ansi.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cmath>

namespace Pagora {

// Turns a collection of pages into text, CSV or HTML, and sorts a page's elements into numbered
// rows. GetBands orders the elements by Top, cuts that order into bands and orders each band by
// Left; SortElements joins the bands into one list again. The exporters do not sort: each build
// walks the elements as stored and starts a new row where BandIndex changes, so the elements of a
// row must already stand together. Export writes the built text to the file named beforehand
// through setFileName, while ExportText hands the text back without touching a file.
QVariant IExport::QueryInfo(qint16 iType) const
{
    if (iType == 0)
        return StillWorking();
    if (iType == 1)
        return FileName();
    return QVariant();
}

// --- Band sort ----------------------------------------------------------------

void clsSortPageElements::setToleranceRatio(float v)
{
    if (v > 1)
        v = 1;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with the
    // negative values.
    if (!(v >= 0))
        v = 0;
    m_ratio = v;
}

// A shell sort on one coordinate: the gap shrinks by half each pass, and the last pass, with gap
// 1, is a plain insertion sort that leaves the list in order. Elements with equal keys can change
// places, because a move over a wide gap jumps past those between. Another sort, even a stable
// one, could therefore change the exported order.
void clsSortPageElements::SortAxis(std::vector<PageElement> &list, bool byLeft)
{
    const auto key = [byLeft](const PageElement &e) { return byLeft ? e.Left : e.Top; };
    const int n = int(list.size());
    int gap = int(RoundEven(n / 2.0));
    if (n < 2)
        gap = 0;
    while (gap > 0) {
        for (int i = gap; i < n; ++i) {
            PageElement taken = std::move(list[size_t(i)]);
            const qint32 k = key(taken);
            int j = i;
            while (j >= gap && key(list[size_t(j - gap)]) > k) {
                list[size_t(j)] = std::move(list[size_t(j - gap)]);
                j -= gap;
            }
            list[size_t(j)] = std::move(taken);
        }
        // Halves go to the even neighbour, so 3 is followed by 2 and 1 by 0, which ends the loop.
        // Rounding halves up would keep the gap at 1 for ever.
        gap = int(RoundEven(gap / 2.0));
    }
}

std::vector<clsSortPageElements::Band> clsSortPageElements::GetBands(std::vector<PageElement> &oItems)
{
    SortAxis(oItems, false);
    std::vector<Band> bands;
    size_t next = 0;
    while (next < oItems.size()) {
        const PageElement &first = oItems[next];
        // The height of a line drawn upwards is negative: its size counts.
        const qint64 height = first.Type == qint16(ElementType::Line) ? qint64(first.Height) - first.Top : first.Height;
        // How far below the first element another may start and still share its row. With ratio
        // 0.4 and height 240 this is 96, so a first Top of 1000 takes in elements down to 1096.
        // The limit comes from the first element alone and does not move as the band grows.
        const qint64 tolerance = RoundEven(double(m_ratio) * double(std::llabs(height)));
        // Copied before the inner loop, whose first turn moves the element behind this reference
        // into the band. That element always meets its own limits, so no band is empty and the
        // outer loop always advances.
        const qint64 top = first.Top;
        Band band;
        const qint16 number = qint16(bands.size() + 1);
        while (next < oItems.size()) {
            PageElement &e = oItems[next];
            if (e.Top < top || e.Top > top + tolerance)
                break;
            e.BandIndex = number;
            band.push_back(std::move(e));
            ++next;
        }
        SortAxis(band, true);
        bands.push_back(std::move(band));
    }
    oItems.clear();
    return bands;
}

void clsSortPageElements::SortElements(std::vector<PageElement> &oColl)
{
    // GetBands leaves the list empty, so the bands can be appended straight back to it, top band
    // first.
    std::vector<Band> bands = GetBands(oColl);
    for (Band &b : bands)
        for (PageElement &e : b)
            oColl.push_back(std::move(e));
}

// --- File names -----------------------------------------------------------------

QString NormalizeExportName(const QString &given, const QString &extension)
{
    QString rest = given, drive;
    const auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    // The drive, or the server part of a network name, is set aside before the scan, so a dot in a
    // server name survives. Only a drive letter is raised to upper case.
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':')) {
        drive = rest.left(2).toUpper();
        rest = rest.mid(2);
    } else if (rest.startsWith(QLatin1String("\\\\"))) {
        const int end = rest.indexOf(QLatin1Char('\\'), 2);
        drive = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QString() : rest.mid(end);
    }
    QString folder, name = rest;
    // Scans from the end. Each dot cuts the name, so the leftmost dot after the last separator
    // decides, and that separator stops the scan before dots in folder names are reached. With
    // extension .csv, c:\out.d\report.v1.txt shrinks to \out.d\report.v1, then to \out.d\report,
    // and comes out as C:\out.d\report.csv.
    for (int i = rest.size() - 1; i >= 0; --i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('.') && i < rest.size() - 1) {
            rest = rest.left(i);
            name = rest;
        } else if (c == QLatin1Char('.')) {
            rest = rest.left(i);
            name = rest;
        } else if (isSep(c) && i < rest.size() - 1) {
            folder = rest.left(i + 1);
            name = rest.mid(i + 1);
            break;
        }
    }
    return drive + folder + name + extension;
}

// --- Exporters --------------------------------------------------------------------

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Turns the characters that separate cells and rows in the output into visible marks, so one
// element's text cannot start a new row or column: a tab between a and b gives a[Tab]b.
QString EscapePlain(QString t)
{
    return t.replace(QLatin1Char('\r'), QLatin1String("[Cr]"))
        .replace(QLatin1Char('\n'), QLatin1String("[Lf]"))
        .replace(QLatin1Char('\t'), QLatin1String("[Tab]"));
}

QString EscapeHtmlText(QString t)
{
    // The order matters. The ampersand goes first, or it would escape the entities added after it;
    // the angle brackets go before the BR tags are put in; and the pair CR LF goes before the
    // single characters, so it gives one break and not two.
    return t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char(' '), QLatin1String("&nbsp;"))
        .replace(QLatin1String("\r\n"), QLatin1String("<BR>"))
        .replace(QLatin1Char('\r'), QLatin1String("<BR>"))
        .replace(QLatin1Char('\n'), QLatin1String("<BR>"));
}

// Names and titles go into the page as data, never as markup.
QString EscapeHtmlAttr(QString t)
{
    // As above, the ampersand has to go first. The double quote is replaced too, since a value may
    // stand between quotes in an attribute.
    return t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Cuts towards zero and does not round: a width of 33 times 1.2 is 39.6 and gives 39.
qint64 Fix(double v) { return qint64(std::trunc(v)); }

// The shared half of the exporters: it keeps the names and the title and writes the file, while a
// derived class supplies only the extension and build. The extension is fixed at construction
// because setFileName applies it at once.
class FileExporter : public IExport
{
public:
    FileExporter(QString extension, QString application) : m_ext(std::move(extension)), m_app(std::move(application)) {}
    QString FileName() const override { return m_file; }
    void setFileName(const QString &v) override
    {
        // An empty name is ignored and the earlier one stays.
        if (!v.isEmpty())
            m_file = NormalizeExportName(v, m_ext);
    }
    qint16 DoAction(qint16 iAction, const QVariant &vValue) override
    {
        // Action 1 sets the title; other numbers do nothing, and the answer is 0 either way.
        if (iAction == 1)
            m_title = vValue.toString();
        return 0;
    }
    qint16 Export(Pages &oPages) override
    {
        // The text is complete before the file is opened, so an error raised while building leaves
        // the disk untouched.
        const QString text = build(oPages);
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an existing file as it was.
        QSaveFile f(m_file);
        // A file that exists and cannot be replaced is reported, never
        // appended to.
        if (!f.open(QIODevice::WriteOnly) || f.write(ToAnsi(text)) < 0 || !f.commit())
            RaiseError(75, QStringLiteral("Preview"), QStringLiteral("Export"),
                       QStringLiteral("Impossibile scrivere il file %1").arg(m_file));
        return 0;
    }
    virtual QString build(Pages &pages) = 0;
    void setTitle(const QString &t) { m_title = t; }

protected:
    QString m_ext, m_app, m_file, m_title;
};

// Lays rows out as padded columns with a tab after each text cell. Dashes mark a new section and
// equals signs a new page.
class ExportTXT : public FileExporter
{
public:
    explicit ExportTXT(const QString &app) : FileExporter(QStringLiteral(".txt"), app) {}
    QString build(Pages &pages) override
    {
        QString head = QString(100, QLatin1Char('/')) + kCrLf + QStringLiteral("/// ") + m_app + kCrLf +
                       QStringLiteral("/// ") + m_title + QString(100, QLatin1Char('/')) + kCrLf;
        QString body;
        for (const auto &page : pages.pages()) {
            body += QString(100, QLatin1Char('=')) + kCrLf + QStringLiteral(" Page ") + QString::number(page->Index()) + kCrLf;
            // No section has begun yet. The counters are local to the page, so a section that runs
            // on from the page before is opened again.
            qint32 section = -1, band = -1;
            for (const PageElement &e : page->Elements()) {
                if (e.SectionType != section) {
                    body += kCrLf + QString(100, QLatin1Char('-')) + kCrLf;
                    section = e.SectionType;
                    // Taking over the band here keeps the test below from adding a second line
                    // break for the same element.
                    band = e.BandIndex;
                }
                if (e.BandIndex != band) {
                    // Drops the tab that followed the last cell of the row being closed.
                    if (body.endsWith(QLatin1Char('\t')))
                        body.chop(1);
                    body += kCrLf;
                    band = e.BandIndex;
                }
                if (e.Type == qint16(ElementType::Text)) {
                    const QString t = EscapePlain(e.Text);
                    // The column width in characters. A width of 100 gives 12, so the five letters
                    // of Total get 7 blanks: centred, 3 before and 4 after. Text that is as long
                    // or longer is written whole, never cut, and pushes the rest of the row to the
                    // right.
                    const int w = e.Width / 8;
                    if (t.size() < w) {
                        const int pad = w - int(t.size());
                        if (e.Aligment & 1) {
                            const int before = pad / 2;
                            body += QString(before, QLatin1Char(' ')) + t + QString(pad - before, QLatin1Char(' '));
                        } else if (e.Aligment & 2) {
                            body += QString(pad, QLatin1Char(' ')) + t;
                        } else {
                            body += t + QString(pad, QLatin1Char(' '));
                        }
                    } else {
                        body += t;
                    }
                    body += QLatin1Char('\t');
                } else if (e.Type == qint16(ElementType::Line) && e.Height < e.Width) {
                    body += QString(qMax(0, e.Width / 8), QLatin1Char('_'));
                }
            }
        }
        return head + kCrLf + body + kCrLf;
    }
};

// Writes each text element as a quoted field and each band as a record, with a plain Page line
// before each page. Lines drawn on the page leave no trace here.
class ExportCSV : public FileExporter
{
public:
    explicit ExportCSV(const QString &app) : FileExporter(QStringLiteral(".csv"), app) {}
    QString build(Pages &pages) override
    {
        QString body;
        for (const auto &page : pages.pages()) {
            body += QStringLiteral("Page ") + QString::number(page->Index()) + kCrLf;
            qint32 section = -1, band = -1;
            for (const PageElement &e : page->Elements()) {
                if (e.SectionType != section) {
                    body += kCrLf;
                    section = e.SectionType;
                    band = e.BandIndex;
                }
                if (e.BandIndex != band) {
                    if (body.endsWith(m_sep))
                        body.chop(m_sep.size());
                    body += kCrLf;
                    band = e.BandIndex;
                }
                if (e.Type == qint16(ElementType::Text)) {
                    // An inner double quote is doubled, so a reader sees one field.
                    QString t = EscapePlain(e.Text);
                    // Done after EscapePlain and before the outer quotes are added, so those two
                    // stay single.
                    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
                    body += QLatin1Char('"') + t + QLatin1Char('"') + m_sep;
                }
            }
        }
        return body + kCrLf;
    }

private:
    QString m_sep = QStringLiteral(",");
};

// Writes one document with an index of links, then for each page a table per run of elements of
// the same section, a TR per band and a TD per text element.
class ExportHTML : public FileExporter
{
public:
    explicit ExportHTML(const QString &app) : FileExporter(QStringLiteral(".htm"), app) {}
    QString build(Pages &pages) override
    {
        FontMap &fonts = pages.fontMap();
        // Used only to write colours, which does not depend on the entry's own font. An empty font
        // table raises an error here.
        const std::shared_ptr<IFont> colours = fonts.at(1);
        // Must run before the cells are written: it builds the tags that OpenTag and CloseTag hand
        // out, and a newly added entry has none. It changes the entries in the caller's
        // collection.
        fonts.Create();
        const QString dq = QStringLiteral("\"");
        QString head;
        head += QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">") + kCrLf;
        head += QStringLiteral("<HTML>") + kCrLf + QStringLiteral("<HEAD>") + kCrLf;
        head += QStringLiteral("<TITLE>") + EscapeHtmlAttr(m_title) + QStringLiteral("</TITLE>") + kCrLf;
        head += QStringLiteral("<META NAME=\"Generator\" CONTENT=\"") + EscapeHtmlAttr(m_app) + QStringLiteral("\">") + kCrLf;
        head += QStringLiteral("<META NAME=\"Author\" CONTENT=\"?\">") + kCrLf;
        head += QStringLiteral("<META NAME=\"Keywords\" CONTENT=\"?\">") + kCrLf;
        head += QStringLiteral("<META NAME=\"Description\" CONTENT=\"?\">") + kCrLf;
        head += QStringLiteral("</HEAD>") + kCrLf + QStringLiteral("<BODY>") + kCrLf;
        head += QStringLiteral("<A NAME=\"TOP\"><FONT SIZE=4>Index</FONT></A><BR>") + kCrLf;
        for (const auto &page : pages.pages()) {
            const QString n = QString::number(page->Index());
            head += QStringLiteral("<A HREF=\"#PAGE") + n + QStringLiteral("\">Page ") + n + QStringLiteral("</A><BR>") + kCrLf;
        }
        QString body;
        for (const auto &page : pages.pages()) {
            const QString n = QString::number(page->Index());
            body += QStringLiteral("<HR SIZE=1 COLOR=\"Red\" WIDTH=\"100%\">") + kCrLf;
            body += QStringLiteral("<A NAME=\"PAGE") + n + QStringLiteral("\"><FONT SIZE=4 COLOR=\"Black\">Page ") + n +
                    QStringLiteral("</FONT></A><BR>") + kCrLf;
            qint32 section = -1, band = -1;
            // Tells whether a table waits to be closed, so a page without elements gets no stray
            // end tags.
            bool open = false;
            for (const PageElement &e : page->Elements()) {
                if (e.SectionType != section) {
                    if (open)
                        body += QStringLiteral("</TR>") + kCrLf + QStringLiteral("</TABLE>") + kCrLf;
                    body += QStringLiteral("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0>") + kCrLf + QStringLiteral("<TR>") + kCrLf;
                    open = true;
                    section = e.SectionType;
                    band = e.BandIndex;
                }
                if (e.BandIndex != band) {
                    body += QStringLiteral("</TR>") + kCrLf + QStringLiteral("<TR>") + kCrLf;
                    band = e.BandIndex;
                }
                if (e.Type == qint16(ElementType::Text)) {
                    // A font number outside the table raises an error and ends the export, whereas
                    // drawing in PageEngine falls back to a spare font.
                    const std::shared_ptr<IFont> f = fonts.at(e.FontIndex);
                    body += QStringLiteral("<TD BAND=\"") + QString::number(e.BandIndex) + dq;
                    if (e.BackColor != kNoColor)
                        body += QStringLiteral(" BGCOLOR=") + colours->HTMLColor(e.BackColor);
                    body += QStringLiteral(" WIDTH=\"") + QString::number(Fix(e.Width * 1.2)) + QStringLiteral("px\"");
                    if (e.Aligment & 1)
                        body += QStringLiteral(" ALIGN=\"Center\"");
                    else if (e.Aligment & 2)
                        body += QStringLiteral(" ALIGN=\"Right\"");
                    else
                        body += QStringLiteral(" ALIGN=\"Left\"");
                    // The vertical bits are independent of the horizontal ones: 6 is 2 plus 4 and
                    // gives Right and Middle. In each group the lower bit wins if both are set.
                    if (e.Aligment & 4)
                        body += QStringLiteral(" VALIGN=\"Middle\"");
                    else if (e.Aligment & 8)
                        body += QStringLiteral(" VALIGN=\"Bottom\"");
                    else
                        body += QStringLiteral(" VALIGN=\"Top\"");
                    body += QLatin1Char('>') + f->OpenTag(e.ForeColor);
                    body += e.Text.isEmpty() ? QStringLiteral("&nbsp;") : EscapeHtmlText(e.Text);
                    body += f->CloseTag() + QStringLiteral("</TD>") + kCrLf;
                } else if (e.Type == qint16(ElementType::Line) && e.Height < e.Width) {
                    body += QStringLiteral("<TD><HR COLOR=") + colours->HTMLColor(e.ForeColor) + QStringLiteral(" SIZE=\"") +
                            QString::number(double(e.Size)) + QStringLiteral("\" WIDTH=\"") +
                            QString::number(Fix((e.Width - e.Left) * 1.2)) + QStringLiteral("px\"></TD>");
                }
            }
            if (open)
                body += QStringLiteral("</TR>") + kCrLf + QStringLiteral("</TABLE>") + kCrLf;
            body += QStringLiteral("<A HREF=\"#TOP\">Top</A><BR>") + kCrLf;
        }
        body += QStringLiteral("<HR SIZE=1 COLOR=\"RED\" WIDTH=\"100%\">") + kCrLf + QStringLiteral("</BODY>") + kCrLf +
                QStringLiteral("</HTML>");
        return head + kCrLf + body + kCrLf;
    }
};

} // namespace

// Gives null for a format without an exporter, so the result must be tested before use.
std::unique_ptr<IExport> MakeExporter(ARDestination format, const QString &application)
{
    switch (format) {
    case ARDestination::arText: return std::make_unique<ExportTXT>(application);
    case ARDestination::arCSV: return std::make_unique<ExportCSV>(application);
    case ARDestination::arHTML: return std::make_unique<ExportHTML>(application);
    default: return nullptr;
    }
}

QString ExportText(ARDestination format, Pages &pages, const QString &application, const QString &title)
{
    std::unique_ptr<IExport> e = MakeExporter(format, application);
    if (!e)
        return QString();
    // build and setTitle are not part of IExport. The cast holds because every class MakeExporter
    // creates derives from FileExporter; a new exporter must do so too.
    auto *fe = static_cast<FileExporter *>(e.get());
    fe->setTitle(title);
    return fe->build(pages);
}

} // namespace Pagora
