// Times the grid print of a long list: 10,000 rows of a warehouse-like grid
// printed through the real print window, from the click on the print button
// until the preview's window has painted its first page and handed it to the
// screen, against the limit: drawing
// that same first page once, as the preview draws it (fonts made, display
// list built, painted on a page-sized image). The two are timed in turn in
// every round. Goal: the first page within 3x its drawing.
//
//   bench_grid_stampa [rows]
#include "lists/frmPrintIGrid.h"
#include "platform/ClassRegistry.h"
#include "platform/iGrid.h"
#include "preview/PageEngine.h"
#include "preview/Pages.h"
#include "preview/Preview.h"

#include "Misure.h"
#include "NegozioDiProva.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kRound = 21;

void riempi(iGrid &g, int righe)
{
    g.AddCol(QStringLiteral("DATA"), QStringLiteral("Data"));
    g.AddCol(QStringLiteral("CODICE"), QStringLiteral("Codice"));
    g.AddCol(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    g.AddCol(QStringLiteral("CAUSALE"), QStringLiteral("Causale"));
    g.AddCol(QStringLiteral("QUANTITA"), QStringLiteral("Quantità"));
    g.AddCol(QStringLiteral("PREZZO"), QStringLiteral("Prezzo"));
    const int larghezze[] = {80, 90, 260, 110, 70, 80};
    for (int c = 1; c <= 6; ++c)
        g.SetColWidth(c, larghezze[c - 1]);
    for (const char *k : {"QUANTITA", "PREZZO"})
        g.SetColAlign(QString::fromLatin1(k), iGridTextFlags::kRight);
    g.SetColFormat(QStringLiteral("PREZZO"), QStringLiteral("#,##0.00"));
    g.BeginUpdate();
    for (int r = 1; r <= righe; ++r) {
        g.AddRow();
        g.SetCellValue(r, 1, QDate(2026, 1, 1).addDays(r % 365));
        g.SetCellValue(r, 2, QStringLiteral("ART%1").arg(r % 2000, 5, 10, QLatin1Char('0')));
        g.SetCellValue(r, 3, QStringLiteral("Articolo di prova numero %1").arg(r % 2000));
        g.SetCellValue(r, 4, r % 3 ? QStringLiteral("VENDITA") : QStringLiteral("CARICO"));
        g.SetCellValue(r, 5, 1 + r % 12);
        g.SetCellValue(r, 6, 1.25 * (r % 400));
    }
    g.EndUpdate();
}

QWidget *visibile(const char *nome)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(nome))
            return w;
    return nullptr;
}

// Ends the measure when the event in which the preview's page box was first
// painted has been handled whole: the page is drawn, scaled into the box and
// the window's surface flushed, so the clerk sees it. Then closes the preview.
class Banco : public QApplication
{
public:
    using QApplication::QApplication;
    QElapsedTimer orologio;
    double ms = -1, cpuMs = -1;
    bool notify(QObject *o, QEvent *e) override
    {
        ++m_livello;
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("picPage"))
            m_dipinta = true;
        const bool r = QApplication::notify(o, e);
        if (--m_livello == 0 && m_dipinta && ms < 0) {
            ms = orologio.nsecsElapsed() / 1e6;
            cpuMs = (cpuUs() - m_cpuInizio) / 1e3;
            QTimer::singleShot(0, [] {
                if (QWidget *p = visibile("frmPreview"))
                    p->close();
            });
        }
        return r;
    }
    void riparti()
    {
        ms = cpuMs = -1;
        m_dipinta = false;
        m_cpuInizio = cpuUs();
        orologio.start();
    }

private:
    int m_livello = 0;
    double m_cpuInizio = 0;
    bool m_dipinta = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Banco app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int righe = argc > 1 ? atoi(argv[1]) : 10000;

    // A shop folder with the language file, where the preview library is
    // registered as the build registers it beside the program.
    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    const QDir cartella = QFileInfo(negozio.db()).absoluteDir();
    const QString libreria = QStringLiteral("libPagora.so");
    if (!QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath(libreria), cartella.filePath(libreria))
        || !ClassRegistry::RegisterClass(cartella.filePath(QStringLiteral("classes.ini")),
                                         {QStringLiteral("Pagora.Preview"),
                                          QStringLiteral("{6C1F2B7E-3D4A-4E8B-9A51-0F27C3D8B964}"), libreria})) {
        std::fprintf(stderr, "the preview library cannot be registered\n");
        return 1;
    }
    QTemporaryDir dir;
    QPrinter &printer = Pagora::CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("stampa.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QRectF area = printer.pageRect(QPrinter::Millimeter);

    iGrid griglia;
    riempi(griglia, righe);
    AppContext ctx;
    frmPrintIGrid::Finestra finestra(ctx);

    // Wall time is what the clerk waits; the thread's processor time is the
    // same work unaffected by other programs on a busy machine.
    Figura nostra, limite, nostraCpu, limiteCpu;
    for (int round = -1; round < kRound; ++round) {
        // The limit: the same first page, drawn once as the preview draws it.
        double l = 0, lCpu = 0;
        {
            Pagora::Pages pages;
            frmPrintIGrid::Finestra campi(ctx);
            campi.Carica(griglia, QStringLiteral("Movimenti"));
            frmPrintIGrid::Impaginazione(pages, griglia, campi.Campi(), 0.7f, 0.7f, float(area.width() / 10),
                                         float(area.height() / 10), QStringLiteral("Movimenti"), QDate::currentDate())
                .Avanza(1);
            QElapsedTimer t;
            const double c0 = cpuUs();
            t.start();
            pages.fontMap().Create();
            const std::shared_ptr<Pagora::Page> p = pages.pages().front();
            QImage immagine(p->DisplayWidth(), p->DisplayHeight(), QImage::Format_RGB32);
            immagine.fill(Qt::white);
            QPainter painter(&immagine);
            painter.scale(1.0 / Pagora::kTwipsPerPagePixel, 1.0 / Pagora::kTwipsPerPagePixel);
            PageEngine::Paint(painter, p->DisplayList(), pages.fontMap().engineFonts(), false);
            painter.end();
            l = t.nsecsElapsed() / 1e6;
            lCpu = (cpuUs() - c0) / 1e3;
        }

        // Ours: the print button of the real window, until the first page is painted.
        finestra.Carica(griglia, QStringLiteral("Movimenti"));
        finestra.show();
        QApplication::processEvents();
        app.riparti();
        finestra.cmdStampa_Click();
        if (round >= 0) {
            nostra.us.push_back(app.ms);
            limite.us.push_back(l);
            nostraCpu.us.push_back(app.cpuMs);
            limiteCpu.us.push_back(lCpu);
        }
    }
    int pagine = 0;
    {
        Pagora::Pages pages;
        frmPrintIGrid::Finestra campi(ctx);
        campi.Carica(griglia, QStringLiteral("Movimenti"));
        QElapsedTimer t;
        t.start();
        frmPrintIGrid::CostruisciPagine(pages, griglia, campi.Campi(), 0.7f, 0.7f, float(area.width() / 10),
                                        float(area.height() / 10), QStringLiteral("Movimenti"), QDate::currentDate());
        pagine = pages.Count();
        std::printf("the whole layout: %d pages in %.1f ms\n", pagine, t.nsecsElapsed() / 1e6);
    }
    std::printf("grid print of %d rows (%d columns, %d pages), %d rounds, medians\n", righe, griglia.ColCount(),
                pagine, kRound);
    std::printf("%-30s %10s %10s %7s\n", "", "ours ms", "limit ms", "ratio");
    std::printf("%-30s %10.2f %10.2f %6.2fx\n", "first page shown", nostra.mediana(), limite.mediana(),
                nostra.mediana() / limite.mediana());
    std::printf("%-30s %10.2f %10.2f %6.2fx\n", "  processor time", nostraCpu.mediana(), limiteCpu.mediana(),
                nostraCpu.mediana() / limiteCpu.mediana());
    std::printf("goal: within 3x drawing the page: %s\n", nostra.mediana() <= 3 * limite.mediana() ? "met" : "NOT met");
    return negozio.messaggi() || nostra.minimo() < 0 ? 1 : 0;
}
