// Times a scan at the counter in the real document window: a code or a
// barcode typed into the code cell of a new receipt's rows grid and
// confirmed with Enter, through the real grid and its editor, on a register
// of 200,000 articles. The figure runs from the Enter to the row holding the
// article's price (the window's totals, VAT summary and schedule of the
// growing receipt recomputed as it does after every row), and beside it to
// the row painted. Each scan is timed in turn with its floor, in the same
// process on the same file: the same article lookup through the SQLite C API
// with its statement prepared once, reading what the row takes of the
// article. Medians of every scan, with their spread, in processor time of
// the measuring thread.
//
//   bench_scansione [articles] [scans]
#include "ApplicazioneBenchmark.h"
#include "Misure.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modUpgrade.h"
#include "data/modPaesi.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "platform/iGrid.h"
#include "shell/ModIni.h"
#include "shell/Sound.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <time.h>
#include <vector>

namespace {

constexpr double kObiettivoMs = 20.0;

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    void testo(int i, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    bool riga() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    void esegui()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            std::exit(1);
        }
        sqlite3_reset(m_stmt);
    }
    void fine() { sqlite3_reset(m_stmt); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

QString codice(qint64 n) { return QStringLiteral("ART%1").arg(n, 6, 10, QLatin1Char('0')); }
QString barcode(qint64 n) { return QStringLiteral("80%1").arg(n * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')); }

void popola(AppContext &ctx, int articoli)
{
    sqlite3 *db = ctx.Conn.handle();
    ctx.Conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
    Statement a(db, "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_COSTO, AR_P1, "
                    "AR_U_MOD) VALUES (?,?,?,?,?,?,?,'2025-01-01 00:00:00')");
    const char *const iva[] = {"22", "10", "04"};
    for (int i = 0; i < articoli; ++i) {
        a.testo(1, codice(i));
        if (i % 10 == 9)
            sqlite3_bind_null(a.get(), 2);
        else
            a.testo(2, barcode(i));
        a.testo(3, QStringLiteral("Articolo numero %1").arg(i));
        a.testo(4, QStringLiteral("PZ"));
        a.testo(5, QString::fromLatin1(iva[i % 3]));
        sqlite3_bind_double(a.get(), 6, (i % 1000) / 10.0);
        sqlite3_bind_double(a.get(), 7, 1 + (i % 1000) / 5.0);
        a.esegui();
    }
    ctx.Conn.execute(QStringLiteral("COMMIT"));
}

void stampa(const char *cosa, const Figura &f, double limite)
{
    std::printf("%-36s median %8.3f ms  (p90 %.3f, %.3f-%.3f)   floor %7.1f us   ratio %8.1fx   target %.0f ms: %s\n",
                cosa, f.mediana() / 1000, f.percentile(0.9) / 1000, f.minimo() / 1000, f.massimo() / 1000, limite,
                f.mediana() / limite, kObiettivoMs, f.percentile(0.9) < kObiettivoMs * 1000 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int nArticoli = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int nScansioni = argc > 2 ? std::max(10, atoi(argv[2])) : 400;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    const int &messaggi = negozio.messaggi();
    // The shipped country, province and state lists the window reads.
    const QDir programma(QCoreApplication::applicationDirPath());
    for (const char *f : {"paesi.csv", "province.csv", "stati.txt"})
        QFile::copy(programma.filePath(QLatin1String(f)), QFileInfo(negozio.db()).dir().filePath(QLatin1String(f)));
    AppContext ctx;
    ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
    ctx.PercorsoDati = QFileInfo(negozio.db()).absolutePath() + QLatin1Char('/');
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.Proposte.DefaultCodIva = QStringLiteral("22");
    ctx.Proposte.DefaultPagamento = QStringLiteral("RIMESSA DIRETTA");
    SetPercorsoIniDati(ctx.PercorsoDati + QStringLiteral("Quindaro.ini"));
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    SigleNazioni(ctx);
    popola(ctx, nArticoli);

    // A new receipt, as the toolbar opens it: the window starts on a row
    // with its code cell open.
    frmFatturazione w(ctx);
    w.resize(1000, 700);
    w.NuovoDocumento(false);
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowExposed(&w);
    iGrid &g = *w.findChild<iGrid *>(QStringLiteral("iGridFat"));
    QTest::qWaitFor([&] { return g.IsEditing(); }, 2000);
    if (w.findChild<QComboBox *>(QStringLiteral("cbTipoDoc"))->currentText() != QLatin1String("SCONTRINO")) {
        std::fprintf(stderr, "the new document is not a receipt\n");
        return 1;
    }

    // Scans in turn: a code, a barcode, spread over the whole register.
    std::vector<QString> scansioni;
    for (int i = 0; i < nScansioni; ++i) {
        const qint64 n = qint64(i) * 7907 % nArticoli / 10 * 10;   // never one without a barcode
        scansioni.push_back(i % 2 ? barcode(n) : codice(n));
    }

    // The floor: the same lookup, prepared once, reading what a row takes.
    Statement perCodiceOBarcode(ctx.Conn.handle(),
                                "SELECT * FROM ARTICOLI WHERE AR_CODICE=?1 OR (AR_BARCODE=?1 "
                                "AND NOT EXISTS (SELECT 1 FROM ARTICOLI WHERE AR_CODICE=?1))");
    int colonne[4] = {-1, -1, -1, -1};
    const char *const nomi[] = {"AR_CODICE", "AR_DESCRIZIONE", "AR_IVA", "AR_P1"};
    for (int c = 0; c < sqlite3_column_count(perCodiceOBarcode.get()); ++c)
        for (int k = 0; k < 4; ++k)
            if (qstrcmp(sqlite3_column_name(perCodiceOBarcode.get(), c), nomi[k]) == 0)
                colonne[k] = c;
    double somma = 0;
    int trovati = 0;
    auto pavimento = [&](const QString &s) {
        perCodiceOBarcode.testo(1, s);
        if (perCodiceOBarcode.riga()) {
            ++trovati;
            sqlite3_column_text(perCodiceOBarcode.get(), colonne[0]);
            sqlite3_column_text(perCodiceOBarcode.get(), colonne[1]);
            sqlite3_column_text(perCodiceOBarcode.get(), colonne[2]);
            somma += sqlite3_column_double(perCodiceOBarcode.get(), colonne[3]);
        }
        perCodiceOBarcode.fine();
    };

    Figura riga, dipinta, limite;
    int senzaPrezzo = 0;
    for (const QString &s : scansioni) {
        auto *editor = qobject_cast<QLineEdit *>(g.EditorWidget());
        if (!editor || g.ColKey(g.EditCol()) != QLatin1String(ColonneRighe::kCodice)) {
            std::fprintf(stderr, "no code editor open after %d scans\n", int(riga.us.size()));
            return 1;
        }
        const int r = g.EditRow();
        QTest::keyClicks(editor, s);
        const double t0 = cpuUs();
        QTest::keyClick(editor, Qt::Key_Return);
        const double t1 = cpuUs();
        QCoreApplication::processEvents();
        const double t2 = cpuUs();
        if (g.CellValue(r, ColonneRighe::kPrezzo).isNull())
            ++senzaPrezzo;
        riga.us.push_back(t1 - t0);
        dipinta.us.push_back(t2 - t0);
        // In turn: the floor of the same scan.
        const double l0 = cpuUs();
        pavimento(s);
        limite.us.push_back(cpuUs() - l0);
    }

    // The data layer's own lookup on the same codes, to tell the lookup
    // from the rest of the row's work.
    Figura ricerca;
    for (const QString &s : scansioni) {
        const double t0 = cpuUs();
        Recordset rs;
        if (TrovaArticolo(ctx, ctx.Conn, rs, s))
            somma += rs.Money(QStringLiteral("AR_P1")).toDouble();
        rs.close();
        ricerca.us.push_back(cpuUs() - t0);
        const double l0 = cpuUs();
        pavimento(s);
        limite.us.push_back(cpuUs() - l0);
    }

    std::printf("%d articles, %d scans (codes and barcodes alternating) into one receipt of %d rows, "
                "the real document window\n",
                nArticoli, nScansioni, g.RowCount());
    std::printf("%-36s median %8.1f us  (p90 %.1f, %.1f-%.1f)\n", "floor: the lookup, prepared once",
                limite.mediana(), limite.percentile(0.9), limite.minimo(), limite.massimo());
    stampa("scan: Enter to the row's price", riga, limite.mediana());
    stampa("scan: Enter to the row painted", dipinta, limite.mediana());
    Figura suono;
    for (int i = 0; i < 20; ++i) {
        const double t0 = cpuUs();
        // A new name each time, so no request is skipped as a repeat.
        PlayWave(QStringLiteral("/nonexistent/rowok%1.wav").arg(i), true);
        suono.us.push_back(cpuUs() - t0);
    }
    std::printf("%-36s median %8.1f us\n", "the confirmation sound requested", suono.mediana());
    std::printf("%-36s median %8.1f us   floor %7.1f us   ratio %8.1fx\n", "lookup alone (TrovaArticolo)",
                ricerca.mediana(), limite.mediana(), ricerca.mediana() / limite.mediana());
    std::printf("rows without a price: %d, message boxes: %d, lookups found by the floor: %d of %d, total %s\n",
                senzaPrezzo, messaggi, trovati / 2, nScansioni,
                qPrintable(w.findChild<QLineEdit *>(QStringLiteral("txTOTALE"))->text()));
    // The receipt is left unsaved: no question on closing.
    w.hide();
    return senzaPrezzo == 0 && messaggi == 0 ? 0 : 1;
}
