// Times the look-ups typed at the counter on a shop database of realistic
// size (200,000 articles, 50,000 customers, 200,000 documents): the article
// of a typed code and of a scanned barcode, and one keystroke of the
// customer type-ahead (the refill of the name box's list).
//
//   bench_lookup [articles] [customers] [documents]
#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modCombo.h"
#include "data/modUpgrade.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

void esegui(DbConnection &conn, const QString &sql)
{
    if (!conn.execute(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(conn.lastErrorText()));
        std::exit(1);
    }
}

// Plain prepared inserts through the C API: the data set is made in seconds.
class Inserimento
{
public:
    Inserimento(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Inserimento() { sqlite3_finalize(m_stmt); }
    Inserimento &testo(int i, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(m_stmt, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Inserimento &intero(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); return *this; }
    Inserimento &reale(int i, double v) { sqlite3_bind_double(m_stmt, i, v); return *this; }
    Inserimento &nullo(int i) { sqlite3_bind_null(m_stmt, i); return *this; }
    void esegui()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            std::exit(1);
        }
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

const char *const kCognomi[] = {
    "ROSSI", "RUSSO", "FERRARI", "ESPOSITO", "BIANCHI", "ROMANO", "COLOMBO", "RICCI", "MARINO", "GRECO",
    "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO", "LOMBARDI", "MORETTI",
    "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA", "GALLI", "MARTINI", "LEONE",
    "LONGO", "GENTILE", "MARTINELLI", "VITALE", "LOMBARDO", "SERRA", "COPPOLA", "DE SANTIS", "D'ANGELO", "MARCHETTI",
    "PARISI", "VILLA", "CONTE", "FERRO", "FABBRI", "BIANCO", "MARINI", "GRASSO", "VALENTINI", "MESSINA",
    "SALA", "DE ANGELIS", "GATTI", "PELLEGRINI", "PALUMBO", "SANNA", "FARINA", "RIZZI", "MONTI", "CATTANEO",
    "MORELLI", "AMATO", "SILVESTRI", "MAZZA", "TESTA", "GRASSI", "PELLEGRINO", "CARBONE", "GIULIANI", "BENEDETTI",
    "BARONE", "ROSSETTI", "CAPUTO", "MONTANARI", "GUERRA", "PALMIERI", "BERNARDI", "MARTINO", "FIORE", "DE ROSA",
    "FERRETTI", "BELLINI", "BASILE", "RIVA", "DONATI", "PIRAS", "VITALI", "BATTAGLIA", "SARTORI", "NERI",
    "COSTANTINI", "MILANI", "PAGANO", "RUGGIERO", "SORRENTINO", "D'AMICO", "ORLANDO", "DAMICO", "NEGRI", "ROSSINI",
};
const char *const kNomi[] = {
    "MARIO", "LUCA", "GIUSEPPE", "FRANCESCO", "ANNA", "MARIA", "GIULIA", "SARA", "PAOLO", "ANDREA",
    "MARCO", "LAURA", "ELENA", "STEFANO", "ROBERTO", "CHIARA", "ALESSANDRO", "FRANCESCA", "GIOVANNI", "SILVIA",
};

void popola(AppContext &ctx, int articoli, int clienti, int documenti)
{
    QRandomGenerator rnd(20260115);
    sqlite3 *db = ctx.Conn.handle();
    esegui(ctx.Conn, QStringLiteral("BEGIN IMMEDIATE"));
    {
        Inserimento a(db, "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_COSTO, "
                          "AR_P1, AR_U_MOD) VALUES (?,?,?,?,?,?,?,'2025-01-01 00:00:00')");
        for (int i = 0; i < articoli; ++i) {
            a.testo(1, QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')));
            if (i % 10 == 9)
                a.nullo(2);     // some articles have no barcode
            else
                a.testo(2, QStringLiteral("80%1").arg(qint64(i) * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')));
            a.testo(3, QStringLiteral("Articolo numero %1").arg(i))
                .testo(4, i % 3 ? QStringLiteral("PZ") : QStringLiteral("KG"))
                .testo(5, QStringLiteral("22"))
                .reale(6, (i % 1000) / 10.0)
                .reale(7, (i % 1000) / 5.0)
                .esegui();
        }
    }
    {
        Inserimento c(db, "INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA, CLI_NAZIONE, CLI_ISCLI, CLI_ISFOR) "
                          "VALUES (?,?,?,?,?,?)");
        for (int i = 0; i < clienti; ++i) {
            const QString cognome = QLatin1String(kCognomi[rnd.bounded(int(std::size(kCognomi)))]);
            c.testo(1, i % 5 == 0 ? cognome + QStringLiteral(" SRL") : cognome);
            if (i % 5 == 0 || i % 7 == 0)
                c.nullo(2);    // companies and some people have no second line
            else
                c.testo(2, QLatin1String(kNomi[rnd.bounded(int(std::size(kNomi)))]));
            c.testo(3, QStringLiteral("MILANO")).testo(4, QStringLiteral("IT"))
                .intero(5, i % 10 == 0 ? 0 : -1).intero(6, i % 10 == 0 ? -1 : 0).esegui();
        }
    }
    {
        Inserimento d(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, TD_CLI_ID, "
                          "TD_RAGSOC, TD_TOTALE) VALUES (?,?,?,'VENDITA',?,?,?,?)");
        const char *tipi = "SFSDSN";
        for (int i = 0; i < documenti; ++i) {
            d.testo(1, QString(QLatin1Char(tipi[i % 6])))
                .intero(2, i / 6 + 1)
                .testo(3, QDate(2020, 1, 1).addDays(i / 150).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                .testo(4, i % 4 ? QStringLiteral("CONTANTI") : QStringLiteral("BONIFICO 30 GG"))
                .intero(5, rnd.bounded(clienti) + 1)
                .testo(6, QStringLiteral("CLIENTE"))
                .reale(7, (i % 500) + 0.5)
                .esegui();
        }
    }
    esegui(ctx.Conn, QStringLiteral("COMMIT"));
}

struct Misura
{
    double mediaMs, massimoMs;
};

template <typename F>
Misura misura(int volte, F f)
{
    QElapsedTimer t;
    double totale = 0, massimo = 0;
    for (int i = 0; i < volte; ++i) {
        t.start();
        f(i);
        const double ms = t.nsecsElapsed() / 1e6;
        totale += ms;
        massimo = std::max(massimo, ms);
    }
    return {totale / volte, massimo};
}

void misuraTutto(AppContext &ctx, int articoli, int documenti, const int &messaggi)
{
    constexpr int kVolte = 2000;
    bool tuttiTrovati = true;
    const Misura codice = misura(kVolte, [&](int i) {
        Recordset rs;
        tuttiTrovati &= TrovaArticolo(ctx, ctx.Conn, rs,
                                      QStringLiteral("ART%1").arg(qint64(i) * 97 % articoli, 6, 10, QLatin1Char('0')));
    });
    const Misura barcode = misura(kVolte, [&](int i) {
        const qint64 n = (qint64(i) * 97 % articoli) / 10 * 10;   // never one without a barcode
        Recordset rs;
        tuttiTrovati &= TrovaArticolo(ctx, ctx.Conn, rs,
                                      QStringLiteral("80%1").arg(n * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')));
    });
    std::printf("TrovaArticolo by code:    mean %.3f ms, max %.3f ms (%d look-ups)\n", codice.mediaMs,
                codice.massimoMs, kVolte);
    std::printf("TrovaArticolo by barcode: mean %.3f ms, max %.3f ms (%d look-ups)\n", barcode.mediaMs,
                barcode.massimoMs, kVolte);
    if (!tuttiTrovati || messaggi)
        std::printf("  (some look-ups failed: %d messages)\n", messaggi);

    // Keystrokes of the customer box: each refill runs the query and fills
    // the list, as the box's change notification does while the user types.
    QComboBox box;
    box.setEditable(true);
    box.setCompleter(nullptr);
    const QString parola = QStringLiteral("ROSSI M");
    for (int len = 1; len <= parola.size(); ++len) {
        const QString typed = parola.left(len);
        const Misura m = misura(20, [&](int) {
            box.blockSignals(true);
            box.setEditText(typed);
            box.blockSignals(false);
            AutoCompleteClienti(ctx, &box, true);
        });
        std::printf("type-ahead keystroke \"%s\": mean %.2f ms, max %.2f ms, %d names listed\n", qPrintable(typed),
                    m.mediaMs, m.massimoMs, box.count());
    }
    const Misura tutti = misura(5, [&](int) {
        box.blockSignals(true);
        box.setEditText(QString());
        box.blockSignals(false);
        AutoCompleteClienti(ctx, &box, true);
    });
    std::printf("type-ahead with no text (every customer): mean %.2f ms, max %.2f ms, %d names listed\n",
                tutti.mediaMs, tutti.massimoMs, box.count());

    // The lists a document window fills when it opens: the used payment,
    // transport and appearance texts of every document.
    ctx.DefaultPagamento = QStringLiteral("CONTANTI");
    QComboBox pagamenti;
    pagamenti.setEditable(true);
    const Misura usati = misura(5, [&](int) { FillPagamenti(ctx, &pagamenti); });
    std::printf("FillPagamenti over %d documents: mean %.2f ms, max %.2f ms, %d entries\n", documenti, usati.mediaMs,
                usati.massimoMs, pagamenti.count());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int articoli = argc > 1 ? atoi(argv[1]) : 200000;
    const int clienti = argc > 2 ? atoi(argv[2]) : 50000;
    const int documenti = argc > 3 ? atoi(argv[3]) : 200000;

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("quindaro"));
    const QString modello = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("template/quindaro"));
    if (!QFile::copy(modello, path)) {
        std::fprintf(stderr, "template database missing: %s\n", qPrintable(modello));
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    AppPaths::setProgramFolder(dir.path());
    AppPaths::setDataFolder(dir.path());
    int messaggi = 0;
    SetMsgBoxHandler([&](const MsgBoxRequest &r) {
        ++messaggi;
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });
    SetPlayWave([](const QString &, bool) {});

    AppContext ctx;
    if (!ctx.Conn.open(path) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    popola(ctx, articoli, clienti, documenti);
    std::printf("data: %d articles, %d customers, %d documents made in %.1f s\n", articoli, clienti, documenti,
                t.elapsed() / 1000.0);

    misuraTutto(ctx, articoli, documenti, messaggi);

    return messaggi ? 1 : 0;
}
