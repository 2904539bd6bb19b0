// Times a scan at the counter: a code or a barcode typed into the code cell
// of the document rows grid and confirmed with Enter, through the real grid
// and its editor, on a register of 200,000 articles. The figure runs from
// the Enter to the row holding the article's price (and, beside it, to the
// row painted), the totals of the growing document recomputed as the window
// does. Beside it, in the same process on the same file, the limit: the same
// article lookup through the SQLite C API with its statement prepared once,
// reading what the row takes of the article. Medians of every scan, with
// their spread, in processor time of the measuring thread.
//
//   bench_scansione [articles] [scans]
#include "Misure.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modUpgrade.h"
#include "documents/DocumentTotals.h"
#include "documents/RigheFattura.h"
#include "platform/iGrid.h"
#include "shell/Sound.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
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

// The document window as far as the rows see it, recomputing the totals
// after every change as the window does.
class FinestraBench : public QWidget, public ContestoRighe
{
public:
    explicit FinestraBench(AppContext &ctx) : m_codici(ctx)
    {
        auto *lay = new QVBoxLayout(this);
        griglia = new iGrid(this);
        lay->addWidget(griglia);
        righe = std::make_unique<RigheFattura>(ctx, griglia, *this);
        righe->CreaColonne();
        resize(1000, 600);
    }
    QString CodIvaCliente() const override { return QString(); }
    bool CausaleCarico() const override { return false; }
    double ScontoDocumento() const override { return 0; }
    bool ListinoVisibile() const override { return true; }
    int Listino() const override { return 1; }
    QString TestoNazione() const override { return QString(); }
    void Totalizza() override { totale = ::Totalizza(righe->Righe(), ParametriTotali(), m_codici).Totali.Totale; }
    void SegnaModificato() override {}
    void AbilitaEliminaRiga(bool) override {}
    QWidget *Finestra() const override { return const_cast<FinestraBench *>(this); }

    iGrid *griglia = nullptr;
    std::unique_ptr<RigheFattura> righe;
    Currency totale;

private:
    CodiciIvaDb m_codici;
};

void stampa(const char *cosa, const Figura &f, double limite)
{
    std::printf("%-36s median %8.3f ms  (p90 %.3f, %.3f-%.3f)   limit %7.1f us   ratio %8.1fx   target %.0f ms: %s\n",
                cosa, f.mediana() / 1000, f.percentile(0.9) / 1000, f.minimo() / 1000, f.massimo() / 1000, limite,
                f.mediana() / limite, kObiettivoMs, f.percentile(0.9) < kObiettivoMs * 1000 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int nArticoli = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const int nScansioni = argc > 2 ? std::max(10, atoi(argv[2])) : 400;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    const int &messaggi = negozio.messaggi();
    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    ctx.Proposte.DefaultCodIva = QStringLiteral("22");
    popola(ctx, nArticoli);

    FinestraBench w(ctx);
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowExposed(&w);
    iGrid &g = *w.griglia;

    // Scans in turn: a code, a barcode, spread over the whole register.
    std::vector<QString> scansioni;
    for (int i = 0; i < nScansioni; ++i) {
        const qint64 n = qint64(i) * 7907 % nArticoli / 10 * 10;   // never one without a barcode
        scansioni.push_back(i % 2 ? barcode(n) : codice(n));
    }

    Figura riga, dipinta;
    int senzaPrezzo = 0;
    w.righe->cmdAggiungiRiga_Click();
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
    }

    // The limit: the same lookup, prepared once, reading what a row takes.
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
    Figura limite;
    for (int round = 0; round < 5; ++round) {
        const double t0 = cpuUs();
        for (const QString &s : scansioni) {
            perCodiceOBarcode.testo(1, s);
            if (perCodiceOBarcode.riga()) {
                ++trovati;
                sqlite3_column_text(perCodiceOBarcode.get(), colonne[0]);
                sqlite3_column_text(perCodiceOBarcode.get(), colonne[1]);
                sqlite3_column_text(perCodiceOBarcode.get(), colonne[2]);
                somma += sqlite3_column_double(perCodiceOBarcode.get(), colonne[3]);
            }
            perCodiceOBarcode.fine();
        }
        limite.us.push_back((cpuUs() - t0) / double(scansioni.size()));
    }

    // The data layer's own lookup on the same codes, to tell the lookup
    // from the rest of the row's work.
    Figura ricerca;
    for (int round = 0; round < 5; ++round) {
        const double t0 = cpuUs();
        for (const QString &s : scansioni) {
            Recordset rs;
            if (TrovaArticolo(ctx, ctx.Conn, rs, s))
                somma += rs.Money(QStringLiteral("AR_P1")).toDouble();
        }
        ricerca.us.push_back((cpuUs() - t0) / double(scansioni.size()));
    }

    std::printf("%d articles, %d scans (codes and barcodes alternating) into one document of %d rows\n", nArticoli,
                nScansioni, g.RowCount());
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
    std::printf("%-36s median %8.1f us   limit %7.1f us   ratio %8.1fx\n", "lookup alone (TrovaArticolo)",
                ricerca.mediana(), limite.mediana(), ricerca.mediana() / limite.mediana());
    std::printf("rows without a price: %d, message boxes: %d, lookups found by the limit: %d of %d, total %s\n",
                senzaPrezzo, messaggi, trovati / 5, nScansioni, qPrintable(w.totale.format(2, true)));
    return senzaPrezzo == 0 && messaggi == 0 ? 0 : 1;
}
