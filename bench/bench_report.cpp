// Times a 500-row invoice through the shipped invoice template to a PDF: the
// whole run (template read, rows laid out page by page with the two events,
// every page drawn into the PDF through the PDF printer) beside the least a
// PDF of those pages costs, the same display pages painted straight onto a
// PDF printer in the same process.
//
//   bench_report [runs] [rows]      (default 5 runs of 500 rows)
#include "reports/Page.h"
#include "reports/ViewPro.h"
#include "preview/PageEngine.h"
#include "shell/PDFModule.h"
#include "platform/AppPaths.h"
#include "support/StampaDiProva.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The display pages painted onto a PDF file and nothing else.
void SoloPdf(const Quindaro::ViewPro &VP, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    bool primo = true;
    for (const PageEngine::DisplayPage &pagina : VP.Pagine()) {
        if (!primo)
            printer.newPage();
        primo = false;
        painter.save();
        PageEngine::UseTwips(painter, printer);
        PageEngine::Paint(painter, pagina, VP.Fonts(), false);
        painter.restore();
    }
    painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int volte = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const int righe = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500);

    // A data folder holding the shipped invoice template, as a shop's has.
    QTemporaryDir dati;
    const QDir bin(QCoreApplication::applicationDirPath());
    if (!QFile::copy(bin.filePath(QStringLiteral("template/fattura.vkr")), QDir(dati.path()).filePath(QStringLiteral("fattura.vkr")))) {
        std::fprintf(stderr, "template/fattura.vkr not found beside the program\n");
        return 1;
    }
    AppPaths::setProgramFolder(bin.path());
    AppPaths::setDataFolder(dati.path());
    SetPrinterCollectionHandler([] { return QStringList{QString::fromLatin1(kStampantePdf)}; });

    std::vector<double> tutto, impaginazione, soloPdf;
    int pagine = 0;
    qint64 byte = 0;
    for (int i = 0; i < volte; ++i) {
        const QString pdf = QDir(dati.path()).filePath(QStringLiteral("fattura%1.pdf").arg(i));
        const QString grezzo = QDir(dati.path()).filePath(QStringLiteral("grezzo%1.pdf").arg(i));
        Quindaro::ViewPro VP;
        QElapsedTimer t;
        t.start();
        Quindaro::Page P;
        StampaDiProva::Chiamante chiamante(StampaDiProva::Documento(righe));
        chiamante.Collega(P);
        if (!P.PrintReport(VP, QStringLiteral("fattura.vkr"))) {
            std::fprintf(stderr, "the run failed\n");
            return 1;
        }
        const double ms1 = t.nsecsElapsed() / 1e6;
        StartPDFPrint(pdf, false, false, false);
        VP.SelectPrinter(QString::fromLatin1(kStampantePdf));
        VP.PrintRange(1, VP.PageCount());
        tutto.push_back(t.nsecsElapsed() / 1e6);
        impaginazione.push_back(ms1);
        pagine = VP.PageCount();
        byte = QFileInfo(pdf).size();

        t.restart();
        SoloPdf(VP, grezzo);
        soloPdf.push_back(t.nsecsElapsed() / 1e6);
    }
    const double nostro = mediana(tutto), limite = mediana(soloPdf);
    std::printf("fattura.vkr, %d rows, %d pages, PDF of %lld bytes; %d runs, medians\n", righe, pagine,
                static_cast<long long>(byte), volte);
    std::printf("whole run to PDF (ours):           %8.1f ms (target < 2000)\n", nostro);
    std::printf("  of which the layout:             %8.1f ms\n", mediana(impaginazione));
    std::printf("same pages painted to PDF (limit): %8.1f ms\n", limite);
    std::printf("ratio ours / limit:                %8.2f\n", nostro / limite);
    return nostro < 2000 ? 0 : 2;
}
