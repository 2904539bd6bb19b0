// Timing of the print-preview library on a long list: 200 pages of 50 rows
// built, written to PDF, and pages turned in the preview. Prints the figures.
#include "preview/Preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kPages = 200;
constexpr int kRows = 50;

// Fills 200 pages with a heading and 50 rows each. A row is four texts and a line, so a page takes
// 251 draw calls and the list 50,200.
void Build(Pagora::Pages &pages)
{
    pages.setScaleMode(7);
    pages.setPaperSize(9);
    const qint16 head = pages.SetFont(QStringLiteral("Arial"), 10, true);
    const qint16 body = pages.SetFont(QStringLiteral("Arial"), 8.5f);
    for (int p = 0; p < kPages; ++p) {
        auto page = pages.Add();
        page->DrawText(QStringLiteral("Movimenti di magazzino - pagina %1").arg(p + 1), 1, 1, 19, 0.6f, 0, -1,
                       Pagora::prvAlignCenter, head);
        for (int r = 0; r < kRows; ++r) {
            // Rows start at 2.0 and step by 0.5, so the last one starts at 26.5 and its line falls
            // at 27.0.
            const float y = 2.0f + r * 0.5f;
            // Runs from 0 to 9999 across the list. Page index 2, row 4 gives 104: code ART000104,
            // quantity 7 (104 % 97), price 104,04.
            const int n = p * kRows + r;
            page->DrawText(QStringLiteral("ART%1").arg(n, 6, 10, QLatin1Char('0')), 1, y, 3, 0.5f, 0, -1, 0, body);
            page->DrawText(QStringLiteral("Articolo di prova numero %1 con descrizione lunga").arg(n), 4, y, 8, 0.5f, 0,
                           -1, 0, body);
            page->DrawText(QString::number(n % 97), 12, y, 2, 0.5f, 0, -1, Pagora::prvAlignRight, body);
            page->DrawText(QStringLiteral("%1,%2").arg(n % 1000).arg(n % 100, 2, 10, QLatin1Char('0')), 14, y, 3, 0.5f,
                           0, -1, Pagora::prvAlignRight | 4, body);
            page->DrawLine(1, y + 0.5f, 20, y + 0.5f, 0xC0C0C0, 1);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication app(argc, argv);
    QTemporaryDir dir;

    Pagora::Preview preview;
    QElapsedTimer t;
    t.start();
    Build(preview.Pages());
    const double buildMs = t.nsecsElapsed() / 1e6;

    // Output goes to a file in the temporary folder, so no printer is needed; the setup stays
    // outside the timed part.
    Pagora::CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    Pagora::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("lista.pdf")));
    t.restart();
    preview.PrintPages();
    const double pdfMs = t.nsecsElapsed() / 1e6;

    // Page turns as the window does them: select, draw the page, place it.
    preview.Pages().fontMap().Create();
    // Selected before the clock starts, so the loop's pages 2 to 51 are all real changes. kTurns
    // must stay below kPages.
    preview.Pages().SelectPage(1);
    constexpr int kTurns = 50;
    t.restart();
    for (int i = 2; i <= kTurns + 1; ++i)
        preview.Pages().SelectPage(i);
    // A mean over the 50 turns, not a median.
    const double turnMs = t.nsecsElapsed() / 1e6 / kTurns;

    std::printf("pagine %d x %d righe\n", kPages, kRows);
    // The targets are printed text only: the exit code is 0 whatever the times.
    std::printf("costruzione:   %8.1f ms (obiettivo < 1000)\n", buildMs);
    std::printf("PDF scritto:   %8.1f ms (obiettivo < 3000)\n", pdfMs);
    std::printf("cambio pagina: %8.2f ms (obiettivo < 50)\n", turnMs);
    return 0;
}
