// Times the simulated printer's paper roll while a long receipt is printed on
// it: the window shown as a receipt starts, then one sale line after the
// other as the driver writes them (no turn of the event loop in between),
// then the turn that paints the receipt. Beside it, in the same
// process and in turn, the least the roll can cost: the same lines laid out
// once, as one text inserted into a text document in the roll's font. The
// figures are the whole receipt and the cost of one line at its start and at
// its end: a roll that lays out its whole text for each line costs more per
// line the longer the receipt. Medians of several rounds, in processor time
// of the measuring thread.
//
//   bench_rotolo [lines]
#include "Misure.h"
#include "fiscal/frmScontrinoDemo.h"
#include "platform/AppPaths.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

constexpr int kRound = 7;
constexpr int kCampione = 50;   // lines timed at the start and at the end

QString riga(int i)
{
    return QStringLiteral("ARTICOLO %1").arg(i, 5, 10, QLatin1Char('0')).leftJustified(20)
        + QStringLiteral("%1,00").arg(i % 97 + 1).rightJustified(9);
}

struct Giro
{
    // Microseconds: the whole receipt, one line of each sample, the turn of
    // the event loop that shows the receipt.
    double totale = 0, inizio = 0, fine = 0, giro = 0;
};

Giro rotolo(int righe)
{
    frmScontrinoDemo f;
    f.StampaIntestazione(frmScontrinoDemo::Vendita, false);
    QCoreApplication::processEvents();
    Giro g;
    const double t0 = cpuUs();
    double ti = 0;
    for (int i = 0; i < righe; ++i) {
        if (i == kCampione)
            g.inizio = (cpuUs() - t0) / kCampione;
        if (i == righe - kCampione)
            ti = cpuUs();
        f.StampaRiga(riga(i));
    }
    const double t1 = cpuUs();
    // The receipt shows once the printer is done.
    QCoreApplication::processEvents();
    const double t2 = cpuUs();
    g.fine = (t1 - ti) / kCampione;
    g.giro = t2 - t1;
    g.totale = t2 - t0;
    if (f.Testo().count(QLatin1Char('\n')) < righe)
        std::fprintf(stderr, "the roll lost lines\n");
    return g;
}

// The same lines laid out once in a document of the roll's font.
double limite(int righe)
{
    const double t0 = cpuUs();
    QString testo;
    for (int i = 0; i < righe; ++i)
        testo += QLatin1Char(' ') + riga(i) + QLatin1Char('\n');
    QTextDocument doc;
    QFont font(QStringLiteral("Courier New"), 12);
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setFixedPitch(true);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    c.insertText(testo);
    const QSizeF dimensione = doc.documentLayout()->documentSize();
    const double t = cpuUs() - t0;
    if (dimensione.height() <= 0)
        std::fprintf(stderr, "no layout\n");
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const int righe = argc > 1 ? std::max(2 * kCampione, std::atoi(argv[1])) : 500;

    Figura totale, inizio, fine, giro, base;
    for (int round = -1; round < kRound; ++round) {
        const Giro g = rotolo(righe);
        const double l = limite(righe);
        if (round < 0)
            continue;
        totale.us.push_back(g.totale);
        inizio.us.push_back(g.inizio);
        fine.us.push_back(g.fine);
        giro.us.push_back(g.giro);
        base.us.push_back(l);
    }
    std::printf("roll of %d lines: %9.0f us (%.0f-%.0f)   limit (laid out once) %7.0f us (%.0f-%.0f)   ratio %5.1fx\n",
                righe, totale.mediana(), totale.minimo(), totale.massimo(), base.mediana(), base.minimo(),
                base.massimo(), totale.mediana() / base.mediana());
    std::printf("one line: first %d %7.1f us, last %d %7.1f us (growth %.1fx); limit per line %.1f us; "
                "last line / limit per line %.1fx; the turn that shows it %.0f us\n",
                kCampione, inizio.mediana(), kCampione, fine.mediana(), fine.mediana() / inizio.mediana(),
                base.mediana() / righe, fine.mediana() / (base.mediana() / righe), giro.mediana());
    return 0;
}
