// Times the document search window on a shop of 200,000 stored documents:
// the window opened to its first rows shown (its opening runs the search
// with no filter, which lists every document), and a search by a customer
// text found anywhere in the names. Medians of several rounds, with the
// spread, in wall time.
//
//   bench_ricerca_documenti [documents]
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "documents/frmCercaDocumenti.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRound = 5;
const char *const kNomi[] = {"ROSSI", "BIANCHI", "FERRARI", "ESPOSITO", "RUSSO", "COLOMBO", "D'ANGELO", "GRECO"};
const char kTipi[] = "FDVNRSP";

void popola(DbConnection &conn, int documenti)
{
    QRandomGenerator rnd(20261217);
    sqlite3 *db = conn.handle();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CLI_ID, TD_RAGSOC, TD_RAGSOC2,"
                       " TD_INDIRIZZO, TD_CITTA, TD_IMPONIBILE, TD_IVA, TD_TOTALE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    auto testo = [&](int i, const QString &v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    const QDate inizio(2016, 1, 1);
    for (int i = 0; i < documenti; ++i) {
        const int cliente = rnd.bounded(5000);
        testo(1, QString(QLatin1Char(kTipi[i % 7])));
        sqlite3_bind_int(s, 2, i / 7 % 5000 + 1);
        testo(3, i % 5 ? QString() : QStringLiteral("B"));
        testo(4, inizio.addDays(i * 3650 / documenti).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        sqlite3_bind_int(s, 5, cliente + 1);
        testo(6, QStringLiteral("%1 IMPRESA EDILE E FIGLI S.N.C. %2").arg(QLatin1String(kNomi[cliente % 8])).arg(cliente));
        testo(7, QStringLiteral("DI %1 & C.").arg(cliente));
        testo(8, QStringLiteral("VIA GIUSEPPE GARIBALDI %1").arg(cliente % 300 + 1));
        testo(9, QStringLiteral("MILANO"));
        const double imponibile = rnd.bounded(100000) / 100.0;
        sqlite3_bind_double(s, 10, imponibile);
        sqlite3_bind_double(s, 11, imponibile * 0.22);
        sqlite3_bind_double(s, 12, imponibile * 1.22);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void misura(const char *cosa, const std::function<int()> &prova)
{
    std::vector<double> ms;
    int righe = 0;
    for (int round = -1; round < kRound; ++round) {
        QElapsedTimer t;
        t.start();
        righe = prova();
        if (round >= 0)
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s %8.1f ms (%.1f-%.1f)  %d rows   target < 1000 ms\n", cosa, ms[ms.size() / 2], ms.front(),
                ms.back(), righe);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int documenti = argc > 1 ? atoi(argv[1]) : 200000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    popola(ctx.Conn, documenti);
    std::printf("data: %d documents made in %.1f s; %d rounds each, median (min-max)\n\n", documenti,
                t.elapsed() / 1000.0, kRound);

    misura("open to first rows", [&] {
        frmCercaDocumenti cerca(ctx);
        cerca.show();
        iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCerca"));
        g->repaint();
        return g->RowCount();
    });

    frmCercaDocumenti cerca(ctx);
    cerca.show();
    QLineEdit *cliente = cerca.findChild<QComboBox *>(QStringLiteral("cbClienti"))->lineEdit();
    iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCerca"));
    QTest::keyClicks(cliente, QStringLiteral("d'angelo impresa edile e figli s.n.c. 12"));
    misura("customer text anywhere in the names", [&] {
        cerca.cmdCerca_Click();
        g->repaint();
        return g->RowCount();
    });
    return negozio.messaggi() ? 1 : 0;
}
