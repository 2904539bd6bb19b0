// Times the look-ups typed at the counter on a shop database of realistic
// size (200,000 articles, 50,000 customers, 200,000 documents): the article
// of a typed code and of a scanned barcode, the keystrokes of the customer
// type-ahead (the refill of the name box's list), the lists of used texts a
// document window fills, and the stock movements of one document's 500 rows.
// Each figure stands beside the same work done through the SQLite C API on
// the same file in the same process, with each statement prepared once: the
// limit of the storage. Medians of several rounds, with their spread, in
// processor time of the measuring thread.
//
//   bench_lookup [articles] [customers] [documents]
#include "ApplicazioneBenchmark.h"
#include "NegozioDiProva.h"
#include "StoricoDiProva.h"
#include "data/AppContext.h"
#include "data/modArticoli.h"
#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modMagazzino.h"
#include "data/modUpgrade.h"
#include "data/Transazione.h"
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
#include <time.h>
#include <vector>

namespace {

// One figure: the time of one operation in each round, in microseconds.
struct Figura
{
    std::vector<double> us;
    double mediana() const
    {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double minimo() const { return *std::min_element(us.begin(), us.end()); }
    double massimo() const { return *std::max_element(us.begin(), us.end()); }
};

constexpr int kRound = 7;

// The thread's processor time: the machine may be shared, and time spent
// waiting for the processor is nobody's figure.
double cpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Runs `volte` operations per round, kRound rounds, after one round to warm
// the caches; each round's figure is its mean per operation.
template <typename F>
Figura misura(int volte, F f)
{
    Figura out;
    for (int round = -1; round < kRound; ++round) {
        const double t0 = cpuUs();
        for (int i = 0; i < volte; ++i)
            f(i);
        const double us = (cpuUs() - t0) / volte;
        if (round >= 0)
            out.us.push_back(us);
    }
    return out;
}

// Our figure and the raw one, their rounds taken in turn, so that a change
// of the machine's load falls on both alike.
template <typename F, typename G>
std::pair<Figura, Figura> coppia(int volte, F nostro, G grezzo)
{
    std::pair<Figura, Figura> out;
    for (int round = -1; round < kRound; ++round) {
        double t0 = cpuUs();
        for (int i = 0; i < volte; ++i)
            nostro(i);
        const double a = (cpuUs() - t0) / volte;
        t0 = cpuUs();
        for (int i = 0; i < volte; ++i)
            grezzo(i);
        const double b = (cpuUs() - t0) / volte;
        if (round >= 0) {
            out.first.us.push_back(a);
            out.second.us.push_back(b);
        }
    }
    return out;
}

void stampa(const char *cosa, const Figura &nostro, const Figura &grezzo, const char *obiettivo)
{
    const double r = nostro.mediana() / grezzo.mediana();
    auto unita = [](double us) { return us >= 1000 ? QStringLiteral("%1 ms").arg(us / 1000, 0, 'f', 2)
                                                   : QStringLiteral("%1 us").arg(us, 0, 'f', 1); };
    std::printf("%-44s %12s (%s-%s)   raw %12s (%s-%s)   ratio %.2fx   target %s\n", cosa,
                qPrintable(unita(nostro.mediana())), qPrintable(unita(nostro.minimo())),
                qPrintable(unita(nostro.massimo())), qPrintable(unita(grezzo.mediana())),
                qPrintable(unita(grezzo.minimo())), qPrintable(unita(grezzo.massimo())), r, obiettivo);
}

void stampaSolo(const char *cosa, const Figura &nostro, const char *obiettivo)
{
    std::printf("%-44s %9.1f us (%.1f-%.1f)   target %s\n", cosa, nostro.mediana(), nostro.minimo(),
                nostro.massimo(), obiettivo);
}

// A statement of the C API prepared once and run again and again.
class Grezzo
{
public:
    Grezzo(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Grezzo() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *operator()() const { return m_stmt; }
    void testo(int i, const QString &s)
    {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    bool riga() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    void fine() { sqlite3_reset(m_stmt); }
    QString str(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

QString codice(qint64 n) { return QStringLiteral("ART%1").arg(n, 6, 10, QLatin1Char('0')); }
QString barcode(qint64 n) { return QStringLiteral("80%1").arg(n * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')); }

// What a document row reads of the article it found.
struct Letto
{
    QString codice, descrizione;
    qint64 costo = 0;
};

void misuraTutto(AppContext &ctx, int articoli, int clienti, int documenti, const int &messaggi)
{
    sqlite3 *db = ctx.Conn.handle();
    constexpr int kVolte = 2000;
    bool tuttiTrovati = true;
    Letto letto;
    auto leggi = [&](const Recordset &rs) {
        letto.codice = rs.Str(QStringLiteral("AR_CODICE"));
        letto.descrizione = rs.Str(QStringLiteral("AR_DESCRIZIONE"));
        letto.costo += rs.Money(QStringLiteral("AR_COSTO")).raw();
    };
    auto leggiGrezzo = [&](const Grezzo &g, int colCodice, int colDescr, int colCosto) {
        letto.codice = g.str(colCodice);
        letto.descrizione = g.str(colDescr);
        letto.costo += qint64(std::llround(sqlite3_column_double(g(), colCosto) * 10000));
    };
    auto articoloDi = [&](int i) { return qint64(i) * 97 % articoli; };
    auto conBarcode = [&](int i) { return articoloDi(i) / 10 * 10; };   // never one without a barcode

    Grezzo perCodice(db, "SELECT * FROM ARTICOLI WHERE AR_CODICE=?");
    Grezzo perBarcode(db, "SELECT * FROM ARTICOLI WHERE AR_BARCODE=?");
    int colCodice = -1, colDescr = -1, colCosto = -1;
    for (int c = 0; c < sqlite3_column_count(perCodice()); ++c) {
        const QByteArray n = sqlite3_column_name(perCodice(), c);
        if (n == "AR_CODICE") colCodice = c;
        if (n == "AR_DESCRIZIONE") colDescr = c;
        if (n == "AR_COSTO") colCosto = c;
    }

    const auto [codiceNostro, codiceGrezzo] = coppia(kVolte, [&](int i) {
        Recordset rs;
        const bool ok = TrovaArticolo(ctx, ctx.Conn, rs, codice(articoloDi(i)));
        tuttiTrovati &= ok;
        if (ok)
            leggi(rs);
    }, [&](int i) {
        perCodice.testo(1, codice(articoloDi(i)));
        if (perCodice.riga())
            leggiGrezzo(perCodice, colCodice, colDescr, colCosto);
        else
            tuttiTrovati = false;
        perCodice.fine();
    });
    const auto [barcodeNostro, barcodeGrezzo] = coppia(kVolte, [&](int i) {
        Recordset rs;
        const bool ok = TrovaArticolo(ctx, ctx.Conn, rs, barcode(conBarcode(i)));
        tuttiTrovati &= ok;
        if (ok)
            leggi(rs);
    }, [&](int i) {
        const QString b = barcode(conBarcode(i));
        perCodice.testo(1, b);
        const bool comeCodice = perCodice.riga();
        perCodice.fine();
        if (comeCodice) {
            tuttiTrovati = false;
            return;
        }
        perBarcode.testo(1, b);
        if (perBarcode.riga())
            leggiGrezzo(perBarcode, colCodice, colDescr, colCosto);
        else
            tuttiTrovati = false;
        perBarcode.fine();
    });
    std::printf("%d articles, %d customers, %d documents; %d rounds each, median (min-max)\n\n", articoli, clienti,
                documenti, kRound);
    stampa("TrovaArticolo by code", codiceNostro, codiceGrezzo, "<= 1.5x");
    stampa("TrovaArticolo by barcode", barcodeNostro, barcodeGrezzo, "<= 1.5x");
    if (!tuttiTrovati || messaggi)
        std::printf("  (some look-ups failed: %d messages)\n", messaggi);

    // Keystrokes of the customer box: each refill runs the query and fills
    // the list, as the box's change notification does while the user types.
    // The raw side runs the same query and keeps each name and id.
    QComboBox box;
    box.setEditable(true);
    box.setCompleter(nullptr);
    auto tasto = [&](const QString &typed) {
        box.blockSignals(true);
        // A keystroke asks for another list than the box holds (its text
        // changed), which the box would keep as it is otherwise: it lets
        // its list go first, as the refill itself would, so each round
        // reads the names as typing does.
        box.clear();
        box.setEditText(typed);
        box.blockSignals(false);
        AutoCompleteClienti(ctx, &box, true);
    };
    Grezzo tutti(db, "SELECT CLI_ID,CLI_RAGSOC FROM CLIENTI WHERE CLI_ISCLI<>0 ORDER BY CLI_RAGSOC,CLI_RAGSOC2");
    int nomiGrezzi = 0;
    auto elenca = [&](Grezzo &g) {
        QStringList nomi;
        QList<qint32> ids;
        while (g.riga()) {
            nomi << g.str(1).trimmed();
            ids << qint32(sqlite3_column_int64(g(), 0));
        }
        g.fine();
        nomiGrezzi = int(nomi.size());
    };
    const auto [vuotoNostro, vuotoGrezzo] = coppia(3, [&](int) { tasto(QString()); }, [&](int) { elenca(tutti); });
    const int nomiVuoto = box.count();
    // Where the time goes: the same query read through the recordset alone.
    const auto [vuotoLettura, vuotoGrezzo2] = coppia(3, [&](int) {
        Recordset rs;
        ApriRecordset(ctx, rs, QStringLiteral("SELECT CLI_ID,CLI_RAGSOC FROM CLIENTI WHERE CLI_ISCLI<>0 "
                                              "ORDER BY CLI_RAGSOC,CLI_RAGSOC2"));
        std::vector<QString> nomi;
        std::vector<qint32> ids;
        for (; !rs.Eof(); rs.MoveNext()) {
            nomi.push_back(rs.Str(1).trimmed());
            ids.push_back(qint32(rs.Long(0)));
        }
    }, [&](int) { elenca(tutti); });
    char cosa[96];
    std::snprintf(cosa, sizeof cosa, "type-ahead, no text (%d names)", nomiVuoto);
    stampa(cosa, vuotoNostro, vuotoGrezzo, "< 30 ms and <= 2x");
    stampa("  of which the query read by the recordset", vuotoLettura, vuotoGrezzo2, "-");
    if (nomiGrezzi != nomiVuoto)
        std::printf("  (raw listed %d names)\n", nomiGrezzi);
    const QString parola = QStringLiteral("ROSSI M");
    for (int len = 1; len <= parola.size(); ++len) {
        const QString typed = parola.left(len);
        int n = 0;
        // The same statement the name list runs: the joined name, and the
        // name alone (or, for each blank typed, the name equal to what is
        // before it) so that the index on the names answers.
        QString sql = QStringLiteral("SELECT CLI_ID,CLI_RAGSOC FROM CLIENTI WHERE CLI_ISCLI<>0 AND "
                                     "COALESCE(CLI_RAGSOC,'') || ' ' || COALESCE(CLI_RAGSOC2,'') LIKE ? AND (CLI_RAGSOC LIKE ?");
        QStringList valori{typed + QLatin1Char('%'), typed + QLatin1Char('%')};
        for (int k = 1; k < typed.size(); ++k) {
            if (typed.at(k) == QLatin1Char(' ')) {
                sql += QStringLiteral(" OR CLI_RAGSOC = ?");
                valori << typed.left(k);
            }
        }
        sql += QStringLiteral(") ORDER BY CLI_RAGSOC,CLI_RAGSOC2");
        Grezzo conTesto(db, sql.toUtf8().constData());
        const auto [nostro, grezzo] = coppia(10, [&](int) {
            tasto(typed);
            n = box.count();
        }, [&](int) {
            for (int v = 0; v < valori.size(); ++v)
                conTesto.testo(v + 1, valori.at(v));
            elenca(conTesto);
        });
        std::snprintf(cosa, sizeof cosa, "type-ahead \"%s\" (%d names)", qPrintable(typed), n);
        stampa(cosa, nostro, grezzo, len == 1 ? "<= 2x" : "-");
        if (nomiGrezzi != n)
            std::printf("  (raw listed %d names)\n", nomiGrezzi);
    }

    // The lists a document window fills when it opens: the used payment,
    // transport and appearance texts of every document.
    std::printf("\n");
    ctx.Proposte.DefaultPagamento = QStringLiteral("CONTANTI");
    ctx.Proposte.DefaultTrasporto = QStringLiteral("MITTENTE");
    ctx.Proposte.DefaultAspetto = QStringLiteral("SCATOLA");
    QComboBox usati;
    usati.setEditable(true);
    struct Lista { const char *nome; void (*riempi)(AppContext &, QComboBox *); };
    const Lista liste[] = {{"FillPagamenti", FillPagamenti}, {"FillTrasporti", FillTrasporti}, {"FillAspetto", FillAspetto}};
    for (const Lista &l : liste) {
        const Figura f = misura(20, [&](int) { l.riempi(ctx, &usati); });
        std::snprintf(cosa, sizeof cosa, "%s over %d documents (%d entries)", l.nome, documenti, usati.count());
        stampaSolo(cosa, f, "< 1 ms");
    }

    {
        QComboBox unita;
        unita.setEditable(true);
        const Figura f = misura(20, [&](int) { FillUDM(ctx, &unita); });
        std::snprintf(cosa, sizeof cosa, "FillUDM over %d articles (%d entries)", articoli, unita.count());
        stampaSolo(cosa, f, "< 1 ms");
    }

    // One document of 500 rows issued: its stock movements inside the
    // issue's transaction, against the same rows moved raw in one
    // transaction (the article checked, its stock row read, made when
    // missing, and changed). Each round is rolled back, so every round finds
    // the same stock.
    constexpr int kRighe = 500;
    auto articoloRiga = [&](int i) { return codice(qint64(i) * 389 % articoli); };
    Grezzo esiste(db, "SELECT AR_CODICE FROM ARTICOLI WHERE AR_CODICE=?");
    Grezzo riga(db, "SELECT MG_QUANTI, MG_PR_MED_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=? AND MG_CODICE=?");
    Grezzo nuova(db, "INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_PR_MED_CAR, MG_PR_ULT_CAR, MG_QUANTI) "
                     "VALUES (?, ?, 0, 0, 0)");
    Grezzo cambia(db, "UPDATE MAGAZZINO SET MG_QUANTI = COALESCE(MG_QUANTI, 0) + ?, MG_U_MOD = ? "
                      "WHERE MG_TIPOMAG = ? AND MG_CODICE = ?");
    const auto [movNostro, movGrezzo] = coppia(1, [&](int) {
        Transazione t(ctx);
        t.inizia();
        MovimentiMagazzino movimenti(ctx);
        for (int i = 0; i < kRighe; ++i)
            movimenti.Movimenta(articoloRiga(i), QStringLiteral("VENDITA"), 1.0f + float(i % 3), Currency::fromRaw(25000),
                                false);
    }, [&](int) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRighe; ++i) {
            const QString c = articoloRiga(i);
            esiste.testo(1, c);
            const bool c0 = esiste.riga();
            esiste.fine();
            if (!c0)
                continue;
            sqlite3_bind_int64(riga(), 1, 1);
            riga.testo(2, c);
            const bool c1 = riga.riga();
            riga.fine();
            if (!c1) {
                sqlite3_bind_int64(nuova(), 1, 1);
                nuova.testo(2, c);
                nuova.riga();
                nuova.fine();
            }
            sqlite3_bind_double(cambia(), 1, -(1.0 + i % 3));
            cambia.testo(2, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            sqlite3_bind_int64(cambia(), 3, 1);
            cambia.testo(4, c);
            cambia.riga();
            cambia.fine();
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    stampa("500 stock movements of one document", movNostro, movGrezzo, "<= 2x");
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int articoli = argc > 1 ? atoi(argv[1]) : 200000;
    const int clienti = argc > 2 ? atoi(argv[2]) : 50000;
    const int documenti = argc > 3 ? atoi(argv[3]) : 200000;

    NegozioDiProva negozio;
    if (!negozio.prepara())
        return 1;
    const QString &path = negozio.db();
    const int &messaggi = negozio.messaggi();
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

    misuraTutto(ctx, articoli, clienti, documenti, messaggi);

    return messaggi ? 1 : 0;
}
