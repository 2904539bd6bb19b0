// Printing through the page engine: a page printed to PDF lands where its
// twips say, breaks its lines where the preview breaks them, and a failing
// element abandons the job.
#include "preview/ErrorManager.h"
#include "preview/PageEngine.h"
#include "preview/Preview.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace Pagora;

namespace {

// One word with its box in points, measured from the page's top left corner, so a larger y is
// further down.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
};
struct PdfPage
{
    double width = 0, height = 0;
    std::vector<Word> words;
};

// pdftotext -bbox: every page's size and its words with their boxes in points.
std::vector<PdfPage> ReadPdf(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Also fails when the program cannot be started, so a missing pdftotext shows here and not
    // just as an empty list of pages.
    EXPECT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfPage> pages;
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch pm = pageRe.match(line);
        if (pm.hasMatch()) {
            pages.push_back({pm.captured(1).toDouble(), pm.captured(2).toDouble(), {}});
            continue;
        }
        const QRegularExpressionMatch wm = wordRe.match(line);
        // The output lists each page before its words, so a word belongs to the last page pushed;
        // one met before any page is dropped.
        if (wm.hasMatch() && !pages.empty())
            pages.back().words.push_back({wm.captured(5), wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                                          wm.captured(3).toDouble(), wm.captured(4).toDouble()});
    }
    return pages;
}

// Groups words into lines by their top edge.
QStringList Lines(const std::vector<Word> &words, double fromY, double toY)
{
    // The map's order gives the lines from top to bottom, while words within a line keep the order
    // they were read in. Tops are rounded to whole points: 215.8 and 216.2 both land under 216 and
    // make one line. The range takes in fromY and leaves out toY.
    std::map<long, QStringList> byTop;
    for (const Word &w : words)
        if (w.yMin >= fromY && w.yMin < toY)
            byTop[std::lround(w.yMin)] << w.text;
    QStringList out;
    for (const auto &l : byTop)
        out << l.second.join(QLatin1Char(' '));
    return out;
}

// A paint device that keeps the text runs drawn on it, at screen resolution,
// as the preview's memory image receives them.
class TextRuns : public QPaintDevice
{
public:
    // The text of one draw call and its starting point in device pixels, after the painter's
    // scale.
    struct Run { QString text; QPointF at; };
    std::vector<Run> runs;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 2000;
        // With 96 dots per inch, fonts are measured as for the screen, which is what makes the
        // line breaks comparable.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRuns &d) : m_d(d) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &s) override
        {
            // The transform arrives as a state change ahead of the drawing that uses it, so it is
            // kept for drawTextItem to map its points.
            if (s.state() & DirtyTransform)
                m_t = s.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTextItem(const QPointF &p, const QTextItem &ti) override { m_d.runs.push_back({ti.text(), m_t.map(p)}); }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        TextRuns &m_d;
        QTransform m_t;
    };
    // paintEngine() is const but has to return a pointer that can be drawn through, hence mutable.
    mutable Engine m_engine{*const_cast<TextRuns *>(this)};
};

const QString kLongText = QStringLiteral("Il registratore di cassa stampa lo scontrino e chiude la giornata fiscale "
                                         "quando il negozio chiude la sera");

// Coordinates are twips, so the pages must be in scale mode 1. "Quindaro" is drawn first because
// the test looks for it as the first word and the first run; the long text gets a box 2160 wide,
// narrow enough to wrap.
void FillPage(Page &page, qint16 font)
{
    page.DrawText(QStringLiteral("Quindaro"), 1440, 2880, 2880, 300, 0, -1, prvAlignleft, font);
    page.DrawText(kLongText, 1440, 4320, 2160, 3000, 0, -1, prvAlignleft, font);
    page.DrawLine(1440, 8640, 7200, 8640, 0, 1);
}

// Sends the shared printer to a PDF file for each test and puts it back afterwards; TearDown runs
// even when an ASSERT ends the test early.
class PdfPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pdf = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("stampa.pdf"));
        CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
        CurrentPrinter().setOutputFileName(m_pdf);
    }
    void TearDown() override
    {
        CurrentPrinter().setOutputFileName(QString());
        CurrentPrinter().setOutputFormat(QPrinter::NativeFormat);
    }
    QString m_pdf;
};

} // namespace

TEST_F(PdfPrint, TextLandsAtItsTwipsAndBreaksAsInThePreview)
{
    Preview preview;
    Pages &pages = preview.Pages();
    pages.setScaleMode(1);
    pages.setPaperSize(9);
    auto page = pages.Add();
    const qint16 font = pages.SetFont(QStringLiteral("Arial"), 10);
    FillPage(*page, font);
    QSignalSpy printing(&preview, &Preview::Printing);
    int doneCount = 0;
    QObject::connect(&preview, &Preview::Done, [&](ARDestination &) { ++doneCount; });
    preview.PrintPages();
    EXPECT_EQ(printing.count(), 1);
    EXPECT_EQ(doneCount, 1);

    const std::vector<PdfPage> pdf = ReadPdf(m_pdf);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_NEAR(pdf[0].width, 595.28, 0.5);    // A4
    EXPECT_NEAR(pdf[0].height, 841.89, 0.5);
    ASSERT_FALSE(pdf[0].words.empty());
    const Word &first = pdf[0].words.front();
    EXPECT_EQ(first.text, QStringLiteral("Quindaro"));
    // 1440 / 20 = 72 points, one inch from the left edge.
    EXPECT_NEAR(first.xMin, 1440 / 20.0, 0.5);     // points = twips / 20
    EXPECT_NEAR(first.yMin, 2880 / 20.0, 1.5);

    // The wrapped text: the same lines in the PDF, in the engine's layout
    // and in the runs the preview's image receives.
    const QFont qf = PageEngine::MakeFont(pages.fontMap().at(font)->engineFont());
    // Laid out with the same font and the same box that FillPage gave to DrawText; if either
    // differed, the expected lines would no longer match the page.
    const std::vector<PageEngine::TextLine> layout =
        PageEngine::LayoutText(kLongText, qf, QRectF(1440, 4320, 2160, 3000), PageEngine::kWordBreak);
    QStringList expected;
    for (const auto &l : layout)
        expected << l.text;
    ASSERT_GE(expected.size(), 4);
    // The box runs from 4320 / 20 = 216 to 7320 / 20 = 366 points, with 2 points of slack above;
    // "Quindaro", near 144, stays out.
    EXPECT_EQ(Lines(pdf[0].words, 4320 / 20.0 - 2, 7320 / 20.0), expected);
    for (const Word &w : pdf[0].words)
        if (w.yMin > 4300 / 20.0 && w.yMin < 7320 / 20.0)
            EXPECT_LE(w.xMax, (1440 + 2160) / 20.0 + 0.5) << w.text.toStdString();

    TextRuns screen;
    {
        QPainter painter(&screen);
        // Brings twips down to screen pixels at 15 to the pixel, so 1440 lands on column 96.
        painter.scale(1.0 / kTwipsPerPagePixel, 1.0 / kTwipsPerPagePixel);
        PageEngine::Paint(painter, page->DisplayList(), pages.fontMap().engineFonts(), false);
    }
    // One run for "Quindaro" and one for each wrapped line, which is why the loop below reads from
    // i + 1; the ruled line adds no text.
    ASSERT_EQ(screen.runs.size(), size_t(1 + expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen.runs[size_t(i + 1)].text, expected.at(i));
        EXPECT_NEAR(screen.runs[size_t(i + 1)].at.x(), 1440 / 15.0, 0.5);   // screen pixels = twips / 15
    }
}

TEST_F(PdfPrint, OnlyTheSelectedPagesPrint)
{
    Preview preview;
    Pages &pages = preview.Pages();
    pages.setScaleMode(1);
    pages.setPaperSize(9);
    for (int i = 1; i <= 5; ++i)
        pages.Add()->DrawText(QStringLiteral("Pagina%1").arg(i), 1440, 1440, 4000, 300);
    pages.setSelection(QStringLiteral("3-4"));
    preview.PrintPages();
    const std::vector<PdfPage> pdf = ReadPdf(m_pdf);
    // Five pages exist but the file holds two sheets: pages left out of the selection take no
    // blank sheet.
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_EQ(pdf[0].words.at(0).text, QStringLiteral("Pagina3"));
    EXPECT_EQ(pdf[1].words.at(0).text, QStringLiteral("Pagina4"));

    // A landscape page gets a landscape sheet.
    Preview wide;
    wide.Pages().setLandscape(true);
    wide.Pages().setPaperSize(9);
    wide.Pages().Add()->DrawText(QStringLiteral("Largo"), 1, 1, 3, 1);
    wide.PrintPages();
    const std::vector<PdfPage> w = ReadPdf(m_pdf);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[0].width, 841.89, 0.5);
}

TEST_F(PdfPrint, AFailingElementAbandonsTheJobAndReports)
{
    Preview preview;
    Pages &pages = preview.Pages();
    pages.setPaperSize(9);
    pages.Add()->DrawText(QStringLiteral("prima"), 1, 1, 3, 1);
    // Adding the element does not fail; the error is raised when PrintPages reaches page 2, after
    // page 1 has been drawn.
    pages.Add()->DrawPicture(1, 1, 1, 1, QImage());   // no bitmap
    int doneCount = 0;
    QObject::connect(&preview, &Preview::Done, [&](ARDestination &) { ++doneCount; });
    try {
        preview.PrintPages();
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 1070);
        EXPECT_EQ(e.source(), QStringLiteral("Pagora.Page.Pagora.Page.DrawPicture"));
        EXPECT_EQ(e.description(), QStringLiteral("Invalid picture format."));
    }
    // Done stands for a completed job, so it must not be emitted when the error leaves PrintPages.
    EXPECT_EQ(doneCount, 0);

    // The job was ended: the next print starts afresh and completes.
    pages.Remove(2);
    preview.PrintPages();
    EXPECT_EQ(doneCount, 1);
    ASSERT_EQ(ReadPdf(m_pdf).size(), 1u);
}

TEST(Print, NoPrinterIsError1082)
{
    // This test does not use the PDF fixture, so the outcome depends on the printers installed; it
    // has meaning where there are none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    Preview preview;
    preview.Pages().Add();
    QSignalSpy printing(&preview, &Preview::Printing);
    try {
        preview.PrintPages();
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 1082);
        EXPECT_EQ(e.description(), QStringLiteral("No printers defined."));
    }
    // The error comes before the Printing signal, so clients do not hear of a job that cannot
    // start.
    EXPECT_EQ(printing.count(), 0);
}

TEST(Print, PrintDialogPageLimits)
{
    clsPrintDialog d;
    // A maximum of 0 means no page range, and the page-numbers flag stays off.
    d.setMax(0);
    EXPECT_EQ(d.FLAGS & clsPrintDialog::kPageNums, 0);
    d.setMax(3);
    d.setFromPage(5);
    // The limits give way to the page set last: a first page of 5 above the maximum of 3 raises
    // both the maximum and the last page to 5.
    EXPECT_EQ(d.Max(), 5);
    EXPECT_EQ(d.ToPage(), 5);
    EXPECT_NE(d.FLAGS & clsPrintDialog::kPageNums, 0);
    d.setMin(7);
    // A minimum of 7 pushes up the first page and the maximum, which were 5.
    EXPECT_EQ(d.FromPage(), 7);
    EXPECT_EQ(d.Max(), 7);
    d.setToPage(2);
    // The other way round, a last page of 2 pulls the first page and the minimum down from 7.
    EXPECT_EQ(d.FromPage(), 2);
    EXPECT_EQ(d.Min(), 2);
    d.setMin(-4);
    // Negative values are held at 0.
    EXPECT_EQ(d.Min(), 0);
}
