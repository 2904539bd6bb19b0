// Printing the pages of a preview on the library's current printer (a
// system printer or a PDF file), and the print dialog that picks it.
#include "preview/ErrorManager.h"
#include "preview/Preview_p.h"

#include "platform/Clock.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Pagora {

QPrinter &CurrentPrinter()
{
    static QPrinter *printer = [] {
        auto *p = new QPrinter(QPrinter::HighResolution);
        p->setFullPage(true);   // coordinates from the sheet's corner, as the pages are drawn
        return p;
    }();
    return *printer;
}

bool HasPrinter()
{
    // Qt turns a printer into a PDF writer when the system has none: only a
    // PDF with a file to write counts then.
    const QPrinter &p = CurrentPrinter();
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        return true;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

namespace {

// The printer's bin numbers (1 upper ... 7 automatic ... 15 form source) as Qt names them.
QPrinter::PaperSource PaperSourceOf(qint16 tray)
{
    switch (tray) {
    case 1: return QPrinter::Upper;
    case 2: return QPrinter::Lower;
    case 3: return QPrinter::Middle;
    case 4: return QPrinter::Manual;
    case 5: return QPrinter::Envelope;
    case 6: return QPrinter::EnvelopeManual;
    case 8: return QPrinter::Tractor;
    case 9: return QPrinter::SmallFormat;
    case 10: return QPrinter::LargeFormat;
    case 11: return QPrinter::LargeCapacity;
    case 14: return QPrinter::Cassette;
    case 15: return QPrinter::FormSource;
    default: return QPrinter::Auto;
    }
}

// The sheet a page asks for: its paper code, or its own size.
void PreparePrinterPage(QPrinter &printer, const Page &page)
{
    QPageSize size;
    switch (page.PaperSize()) {
    case 1: size = QPageSize(QPageSize::Letter); break;
    case 5: size = QPageSize(QPageSize::Legal); break;
    case 9: size = QPageSize(QPageSize::A4); break;
    default: {
        // A size of its own, in portrait: the orientation turns it.
        const double w = qMin(page.displayWidthF(), page.displayHeightF()) / 96.0;
        const double h = qMax(page.displayWidthF(), page.displayHeightF()) / 96.0;
        size = QPageSize(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::ExactMatch);
        break;
    }
    }
    // A printer that refuses a value keeps its previous one for that step.
    printer.setPageSize(size);
    printer.setPageOrientation(page.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace

void Preview::PrintPages()
{
    QPrinter &printer = CurrentPrinter();
    if (!HasPrinter())
        RaiseError(1082, QStringLiteral("Preview"), QStringLiteral("PrintPages"), QString());
    emit Printing();
    QPainter painter;
    const PageEngine::FontTable fonts = d->pages.fontMap().engineFonts();
    const clsRangeSelector &range = d->pages.rangeSelector();
    for (const auto &page : d->pages.pages()) {
        if (!range.ElementInRange(page->Index()))
            continue;
        try {
            const QPrinter::PaperSource bin = PaperSourceOf(page->PrinterTray);
            if (printer.paperSource() != bin)
                printer.setPaperSource(bin);
            PreparePrinterPage(printer, *page);
            if (!painter.isActive()) {
                if (!painter.begin(&printer))
                    RaiseError(1074, QStringLiteral("Page"), QStringLiteral("PrintPage"), QString());
            } else if (!printer.newPage()) {
                RaiseError(1074, QStringLiteral("Page"), QStringLiteral("PrintPage"), QString());
            }
            painter.resetTransform();
            PageEngine::UseTwips(painter, printer);
            const PageEngine::PaintResult r = PageEngine::Paint(painter, page->DisplayList(), fonts, true);
            if (r.failedItem >= 0)
                RaiseError(1070, QStringLiteral("Page"), QStringLiteral("DrawPicture"), QStringLiteral("Invalid picture format."));
        } catch (const Error &e) {
            // The job is abandoned, never left half open, and the caller hears why.
            if (painter.isActive()) {
                printer.abort();
                painter.end();
            }
            RaiseError(e.number(), QStringLiteral("Page"), e.source(), e.description());
        }
        appClock().processPending();
    }
    if (painter.isActive())
        painter.end();
    ARDestination done = ARDestination::arPrinter;
    emit Done(done);
}

bool Preview::SetPrinter(QString &PrinterDeviceName)
{
    // Printers are chosen by their queue, which stands for the port.
    PrinterDeviceName = PrinterDeviceName.toLower();
    QPrinter &printer = CurrentPrinter();
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().toLower() == PrinterDeviceName)
        return false;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        if (info.printerName().toLower() == PrinterDeviceName) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(info.printerName());
            return true;
        }
    }
    return false;
}

void clsPrintDialog::setMin(qint16 v)
{
    v = qMax<qint16>(0, v);
    m_min = v;
    m_from = qMax(m_from, v);
    m_to = qMax(m_to, v);
    m_max = qMax(m_max, v);
}

void clsPrintDialog::setFromPage(qint16 v)
{
    v = qMax<qint16>(0, v);
    m_from = v;
    m_to = qMax(m_to, v);
    m_max = qMax(m_max, v);
    m_min = qMin(m_min, v);
    FLAGS |= kPageNums;
}

void clsPrintDialog::setToPage(qint16 v)
{
    v = qMax<qint16>(0, v);
    m_to = v;
    m_max = qMax(m_max, v);
    m_from = qMin(m_from, v);
    m_min = qMin(m_min, v);
    FLAGS |= kPageNums;
}

void clsPrintDialog::setMax(qint16 v)
{
    v = qMax<qint16>(0, v);
    m_max = v;
    m_to = qMin(m_to, v);
    m_from = qMin(m_from, v);
    m_min = qMin(m_min, v);
    if (v == 0)
        FLAGS &= ~kPageNums;
}

bool clsPrintDialog::ShowPrinter()
{
    QPrinter &printer = CurrentPrinter();
    QPrintDialog dlg(&printer, hWndOwner);
    dlg.setWindowTitle(QStringLiteral("Stampa"));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies;
    if (FLAGS & kPageNums) {
        options |= QAbstractPrintDialog::PrintPageRange;
        dlg.setMinMax(m_min, m_max);
        dlg.setFromTo(m_from, m_to);
    }
    dlg.setOptions(options);
    if (dlg.exec() != QDialog::Accepted) {
        if (CancelError)
            throw Error(32755, QStringLiteral("clsPrintDialog"), QStringLiteral("Selection Canceled"));
        return false;
    }
    m_from = qint16(dlg.fromPage());
    m_to = qint16(dlg.toPage());
    return true;
}

} // namespace Pagora
