// Times the warehouse window on a shop of 100,000 articles, 100,000 stock
// rows and 500,000 document rows over a year: the stock list, a search of
// a text anywhere in the descriptions, a year's movements journal, and the
// registration of 50,000 book stock rows and 50,000 counts. Each figure
// stands beside a limit measured here on the same data: the same statement
// through SQLite's C API, prepared once, every row stepped and its columns
// read (for the registration, its writes through statements prepared once,
// on a copy of the shop), and the ratio of the two. Medians of a few rounds.
//
//   bench_magazzino
#include "ApplicazioneBenchmark.h"
#include "NegozioDiProva.h"
#include "controls/forms/CheckedDateEdit.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/iGrid.h"
#include "stock/MagazzinoLogica.h"
#include "stock/frmMagazzino.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// Every size below derives from these: 50,000 documents of 10 rows give 500,000 document rows, and
// 3 rounds leave the second of the sorted times as the median.
constexpr int kArticoli = 100000;
constexpr int kDocumenti = 50000;
constexpr int kRigheDocumento = 10;
constexpr int kGiri = 3;
// The code picks words with % 16, so the list must keep 16 entries or the divisors in popola must
// change with it. Some words are not ASCII, which is why each goes through QString::fromUtf8.
const char *const kParole[] = {"pasta", "vino", "rosso", "bianco", "olio", "sale", "riso", "caffè", "tè", "latte",
                               "pane", "birra", "acqua", "miele", "zucchero", "farina"};

void esegui(sqlite3 *db, const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Binds v to parameter i, counted from 1. The length is in UTF-8 bytes, not characters, and
// SQLITE_TRANSIENT makes SQLite copy them, because b is gone when the function returns.
void testo(sqlite3_stmt *s, int i, const QString &v)
{
    const QByteArray b = v.toUtf8();
    sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Fills the shop inside one transaction, as a commit per row would make the set-up far longer. The
// tables must already exist. Articles come before documents, whose rows name article codes drawn
// from the same range.
void popola(sqlite3 *db)
{
    // A fixed seed gives the same shop on every run, so figures can be compared. The values depend
    // on the order of the draws: adding or moving a call to rnd changes all the data after it.
    QRandomGenerator rnd(20261217);
    esegui(db, "BEGIN IMMEDIATE");
    esegui(db, "INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (1, 'ALIMENTARI'), (2, 'BEVANDE')");
    sqlite3_stmt *a = nullptr, *m = nullptr, *inv = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_SCHEDA, AR_CAT1, AR_IVA, AR_COSTO,"
                       " AR_ISSERVICE) VALUES (?, ?, ?, ?, ?, '22', ?, 0)",
                       -1, &a, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR, MG_U_MOD)"
                       " VALUES (1, ?, ?, ?, ?, '2026-01-01 00:00:00')",
                       -1, &m, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO INVENTARIO (IN_CODICE, IN_Q_CONT, IN_U_MOD) VALUES (?, ?, '2026-12-01 00:00:00')",
                       -1, &inv, nullptr);
    for (int i = 0; i < kArticoli; ++i) {
        // Number 42 becomes ART000042. The document rows below build their codes with the same
        // format, so each of them names an article made here.
        const QString codice = QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'));
        testo(a, 1, codice);
        // Eleven padded digits after the 80 make 13 characters: number 42 becomes 8000000000042.
        testo(a, 2, QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')));
        // The three words are the base-16 digits of i, lowest first. For i = 530 they are 2, 1 and
        // 2, giving "rosso vino rosso formato 530". The number takes an arg of its own because the
        // overload with several arguments takes only strings.
        testo(a, 3, QStringLiteral("%1 %2 %3 formato %4").arg(QString::fromUtf8(kParole[i % 16]),
                                                              QString::fromUtf8(kParole[(i / 16) % 16]),
                                                              QString::fromUtf8(kParole[(i / 256) % 16]))
                        .arg(i));
        testo(a, 4, QStringLiteral("scheda dell'articolo %1").arg(i));
        // Gives 0, 1 or 2 in turn. Categories 1 and 2 are inserted above, while a third of the
        // articles carry 0, which has no row there.
        testo(a, 5, QString::number(i % 3));
        sqlite3_bind_double(a, 6, rnd.bounded(10000) / 100.0);
        sqlite3_step(a);
        // A statement that has been stepped must be reset before it can be bound again; the old
        // bindings stay until they are replaced, and each pass replaces them all.
        sqlite3_reset(a);
        testo(m, 1, codice);
        // Half the articles have stock.
        sqlite3_bind_double(m, 2, i % 2 ? 0 : rnd.bounded(200) + 1);
        sqlite3_bind_double(m, 3, rnd.bounded(5000) / 100.0);
        sqlite3_bind_double(m, 4, rnd.bounded(5000) / 100.0);
        sqlite3_step(m);
        sqlite3_reset(m);
        if (i % 4 < 2) {   // half the articles counted, half of them with stock
            // With the stock rule above, each group of four articles covers every case: 0 has
            // stock and a count, 1 only a count, 2 only stock, 3 neither. The count is 1 to 100,
            // never zero, so all 50,000 pass the registration's IN_Q_CONT<>0.
            testo(inv, 1, codice);
            sqlite3_bind_double(inv, 2, rnd.bounded(100) + 1);
            sqlite3_step(inv);
            sqlite3_reset(inv);
        }
    }
    sqlite3_stmt *t = nullptr, *r = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_CLI_ID, TD_RAGSOC, TD_RAGSOC2)"
                       " VALUES (?, ?, ?, ?, ?, ?, '')",
                       -1, &t, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_TOTALE, RD_UTENTE)"
                       " VALUES (?, ?, ?, ?, ?, ?, 'ADMIN')",
                       -1, &r, nullptr);
    const QDate inizio(2026, 1, 1);
    for (int d = 0; d < kDocumenti; ++d) {
        // One document in five is an arrival of goods: 10,000 arrivals against 40,000 sales.
        const bool carico = d % 5 == 0;
        testo(t, 1, carico ? QStringLiteral("D") : QStringLiteral("S"));
        sqlite3_bind_int(t, 2, d + 1);
        // Spreads the documents evenly over the year in date order, about 137 a day: number 137
        // gives 50005 / 50000 = 1, so 2 January, and the last gives day 364, 31 December. The
        // product stays near 18 million, well inside an int.
        testo(t, 3, inizio.addDays(d * 365 / kDocumenti).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        testo(t, 4, carico ? QStringLiteral("ARRIVO MERCE") : QStringLiteral("VENDITA"));
        sqlite3_bind_int(t, 5, d % 500 + 1);
        testo(t, 6, QStringLiteral("CLIENTE %1").arg(d % 500 + 1));
        sqlite3_step(t);
        sqlite3_reset(t);
        // Read before the rows go in, since each of their inserts would replace the last row id
        // with its own.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int k = 0; k < kRigheDocumento; ++k) {
            // Drawn at random, so a document's rows are scattered over the article table and the
            // same article may come up twice in one document.
            const int art = rnd.bounded(kArticoli);
            sqlite3_bind_int64(r, 1, id);
            sqlite3_bind_int(r, 2, k + 1);
            testo(r, 3, QStringLiteral("ART%1").arg(art, 6, 10, QLatin1Char('0')));
            testo(r, 4, QStringLiteral("%1 %2").arg(QString::fromUtf8(kParole[art % 16])).arg(art));
            sqlite3_bind_double(r, 5, rnd.bounded(5) + 1);
            sqlite3_bind_double(r, 6, rnd.bounded(10000) / 100.0);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    for (sqlite3_stmt *s : {a, m, inv, t, r})
        sqlite3_finalize(s);
    esegui(db, "COMMIT");
    // Runs once the tables are full, so that the query planner works from their real sizes. Both
    // sides of each comparison use this same database and its statistics.
    esegui(db, "ANALYZE");
}

// Takes a copy because it sorts. The list must not be empty; a single time is its own median, and
// an even count would give the upper of the two middle ones.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median milliseconds of `prova` over a few rounds after one warm-up.
double tempo(const std::function<int()> &prova, int &righe, int giri = kGiri)
{
    std::vector<double> ms;
    // Round -1 is the warm-up: it runs like the others but its time is dropped. With giri = 1 the
    // work is therefore done twice and timed once, which matters when it changes the data.
    for (int g = -1; g < giri; ++g) {
        QElapsedTimer t;
        t.start();
        // Each round overwrites the count, so the caller gets the one of the last round.
        righe = prova();
        if (g >= 0)
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return mediana(ms);
}

// The limit of a query: prepared once, every row stepped and every column read.
class Limite
{
public:
    // The callers pass a temporary query. That is enough, because SQLite has read the text when
    // the prepare returns and the parameters are copied into m_valori.
    Limite(sqlite3 *db, const Interrogazione &q) : m_db(db)
    {
        // Bound the way the program binds them: texts as texts, numbers as numbers.
        sqlite3_prepare_v2(db, q.sql.toUtf8().constData(), -1, &m_s, nullptr);
        m_valori = q.parametri;
    }
    ~Limite() { sqlite3_finalize(m_s); }
    int righe()
    {
        // The previous round left the statement at its end; binding needs it rewound first. On a
        // fresh statement this does nothing.
        sqlite3_reset(m_s);
        for (int i = 0; i < m_valori.size(); ++i) {
            // The type is looked at after toStored, because the stored form decides the binding:
            // text and doubles go as such, everything else as an integer.
            const QVariant v = DbConnection::toStored(m_valori[i]);
            if (v.typeId() == QMetaType::QString)
                testo(m_s, i + 1, v.toString());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(m_s, i + 1, v.toDouble());
            else
                sqlite3_bind_int64(m_s, i + 1, v.toLongLong());
        }
        int n = 0;
        const int colonne = sqlite3_column_count(m_s);
        // Reads every column and drops the value, so the limit includes fetching the data and not
        // only walking the rows. Text is taken as text; other types, NULL included, are read as a
        // double.
        while (sqlite3_step(m_s) == SQLITE_ROW) {
            for (int c = 0; c < colonne; ++c)
                if (sqlite3_column_type(m_s, c) == SQLITE_TEXT)
                    sqlite3_column_text(m_s, c);
                else
                    sqlite3_column_double(m_s, c);
            ++n;
        }
        return n;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_s = nullptr;
    QVariantList m_valori;
};

// Prints one line of the report. The target is held against our time alone: 900 ms beside a limit
// of 300 ms is a ratio of 3.00 and still "ok" for a target of 1000. "OVER" is only printed and
// does not touch the exit code.
void riga(const char *cosa, double nostro, double limite, int righe, double obiettivo)
{
    std::printf("%-34s ours %8.1f ms  limit %8.1f ms  ratio %5.2f  %7d rows  target < %.0f ms %s\n", cosa, nostro,
                limite, nostro / limite, righe, obiettivo, nostro < obiettivo ? "ok" : "OVER");
}

// The registration's writes straight through the C API: two heads, a row per
// stock row and count, and each stock change in place.
int registrazioneLimite(sqlite3 *db)
{
    // The whole registration runs in a transaction that ends in ROLLBACK, so the warm-up, the
    // timed round and the program's own registration after them all start from the same stock.
    esegui(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *testa = nullptr, *r = nullptr, *muovi = nullptr, *leggiMag = nullptr, *leggiInv = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE) VALUES ('', 0, '2026-12-17 00:00:00', ?)",
                       -1, &testa, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, RD_PREZZO,"
                       " RD_SCONTO, RD_TOTALE, RD_COSMED, RD_U_MOD, RD_UTENTE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?,"
                       " '2026-12-17 10:00:00', 'ADMIN')",
                       -1, &r, nullptr);
    sqlite3_prepare_v2(db, "UPDATE MAGAZZINO SET MG_QUANTI=MG_QUANTI+? WHERE MG_TIPOMAG=1 AND MG_CODICE=?", -1, &muovi,
                       nullptr);
    // Both reading statements return code, quantity, average cost, description and IVA in this
    // order, which lets one loop below serve them both. The LEFT JOIN keeps a stock row whose
    // article is missing.
    sqlite3_prepare_v2(db,
                       "SELECT MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, AR_DESCRIZIONE, AR_IVA FROM MAGAZZINO LEFT JOIN ARTICOLI"
                       " ON AR_CODICE=MG_CODICE WHERE MG_TIPOMAG=1 AND MG_QUANTI<>0 ORDER BY MG_CODICE",
                       -1, &leggiMag, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT IN_CODICE, IN_Q_CONT, MG_PR_MED_CAR, AR_DESCRIZIONE, AR_IVA FROM INVENTARIO LEFT JOIN ARTICOLI"
                       " ON AR_CODICE=IN_CODICE LEFT JOIN MAGAZZINO ON MG_TIPOMAG=1 AND MG_CODICE=IN_CODICE"
                       " WHERE IN_Q_CONT<>0 ORDER BY IN_CODICE",
                       -1, &leggiInv, nullptr);
    int n = 0;
    // The order matters: the first phase takes the present stock away, the second adds the count.
    // With 40 in stock and 35 counted, 40 - 40 = 0 and then 0 + 35 = 35. Turned round, the stock
    // would rise to 75 and then be cleared to 0.
    const struct { const char *causale; sqlite3_stmt *leggi; double segno; } fasi[] = {
        {"AZZERAMENTO INVENTARIO", leggiMag, -1}, {"INVENTARIO", leggiInv, 1}};
    for (const auto &f : fasi) {
        sqlite3_bind_text(testa, 1, f.causale, -1, SQLITE_STATIC);
        sqlite3_step(testa);
        sqlite3_reset(testa);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        struct R { std::string codice, descrizione, iva; double q, costo; };
        // All rows are gathered, and the reading statement reset, before anything is written: the
        // first phase reads MAGAZZINO by the very quantity that the updates change.
        std::vector<R> righe;
        while (sqlite3_step(f.leggi) == SQLITE_ROW) {
            // A column without a match in the LEFT JOIN is NULL and its text a null pointer, from
            // which a std::string may not be built. The copy is needed as well, since SQLite's
            // text lasts only until the next step.
            auto t = [&](int c) { const unsigned char *p = sqlite3_column_text(f.leggi, c); return std::string(p ? (const char *)p : ""); };
            righe.push_back({t(0), t(3), t(4), sqlite3_column_double(f.leggi, 1), sqlite3_column_double(f.leggi, 2)});
        }
        sqlite3_reset(f.leggi);
        int numero = 1;
        for (const R &x : righe) {
            sqlite3_bind_int64(r, 1, id);
            sqlite3_bind_int(r, 2, numero++);
            // SQLITE_STATIC spares a copy and holds because the strings stay in righe, unchanged,
            // until the step has run. Later rows bind their own text before stepping again.
            sqlite3_bind_text(r, 3, x.codice.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(r, 4, x.descrizione.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(r, 5, x.iva.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(r, 6, x.q);
            sqlite3_bind_double(r, 7, x.costo);
            // The row is valued at average cost, which also fills the price: 40 pieces at 12.50
            // make 500. Quantity and total stay positive in both phases; only the stock change
            // below carries the sign.
            sqlite3_bind_double(r, 8, x.q * x.costo);
            sqlite3_bind_double(r, 9, x.costo);
            sqlite3_step(r);
            sqlite3_reset(r);
            sqlite3_bind_double(muovi, 1, f.segno * x.q);
            sqlite3_bind_text(muovi, 2, x.codice.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(muovi);
            sqlite3_reset(muovi);
            // Counts the rows of both phases, 50,000 and 50,000 on this data.
            ++n;
        }
    }
    for (sqlite3_stmt *s : {testa, r, muovi, leggiMag, leggiInv})
        sqlite3_finalize(s);
    esegui(db, "ROLLBACK");
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    // The limits run on the program's own connection, so both sides share the same file, page
    // cache and settings.
    sqlite3 *db = ctx.Conn.handle();
    QElapsedTimer t;
    t.start();
    popola(db);
    std::printf("data: %d articles, %d stock rows, %d document rows over 2026 made in %.1f s; median of %d rounds\n\n",
                kArticoli, kArticoli, kDocumenti * kRigheDocumento, t.elapsed() / 1000.0, kGiri);

    frmMagazzino f(ctx);
    f.resize(1400, 860);
    // The window has to be visible, because Qt's repaint() does nothing on a hidden widget and the
    // painting would drop out of the figures. The fixed size keeps the painted area the same
    // between runs.
    f.show();
    int righe = 0, righeLimite = 0;

    // Stock list: every non-zero stock row.
    iGrid *gia = f.findChild<iGrid *>(QStringLiteral("iGridGia"));
    {
        // repaint() paints at once, inside the timed call, where a plain update would wait for the
        // event loop. The count leaves one row of the grid out, unlike the journal's below.
        const double nostro = tempo([&] { f.cmdCerca_Click(); gia->repaint(); return gia->RowCount() - 1; }, righe);
        Limite l(db, QueryGiacenze(ctx.Conn, FiltriGiacenze()));
        const double limite = tempo([&] { return l.righe(); }, righeLimite);
        riga("stock list", nostro, limite, righe, 2000);
    }
    // Every stock row, zero stock included.
    {
        QCheckBox *solo = f.findChild<QCheckBox *>(QStringLiteral("ckSoloMaggZero"));
        // The check box and filtri.soloNonZero below must say the same thing, or the two sides
        // would time different queries.
        solo->setChecked(false);
        const double nostro = tempo([&] { f.cmdCerca_Click(); gia->repaint(); return gia->RowCount() - 1; }, righe);
        FiltriGiacenze filtri;
        filtri.soloNonZero = false;
        Limite l(db, QueryGiacenze(ctx.Conn, filtri));
        const double limite = tempo([&] { return l.righe(); }, righeLimite);
        riga("stock list, zero stock too", nostro, limite, righe, 2000);
        // Put back for the search that follows, whose limit leaves soloNonZero at its default.
        solo->setChecked(true);
    }
    // A word anywhere in the description or the card text.
    {
        f.findChild<QLineEdit *>(QStringLiteral("txDesArt"))->setText(QStringLiteral("rosso"));
        const double nostro = tempo([&] { f.cmdCerca_Click(); gia->repaint(); return gia->RowCount() - 1; }, righe);
        FiltriGiacenze filtri;
        filtri.descrizione = QStringLiteral("rosso");
        Limite l(db, QueryGiacenze(ctx.Conn, filtri));
        const double limite = tempo([&] { return l.righe(); }, righeLimite);
        riga("stock list, %text% search", nostro, limite, righe, 1000);
    }
    // A year's journal.
    {
        iGrid *mov = f.findChild<iGrid *>(QStringLiteral("iGridMov"));
        // These dates and the ones in filtri must stay equal. They take in the whole range popola
        // spreads its documents over.
        f.findChild<QDateEdit *>(QStringLiteral("dpDaData"))->setDate(QDate(2026, 1, 1));
        f.findChild<QDateEdit *>(QStringLiteral("dpAData"))->setDate(QDate(2026, 12, 31));
        const double nostro = tempo([&] { f.cmdAggiorna_Click(); mov->repaint(); return mov->RowCount(); }, righe);
        FiltriMovimenti filtri;
        filtri.daData = QDate(2026, 1, 1);
        filtri.aData = QDate(2026, 12, 31);
        Limite l(db, QueryMovimenti(filtri));
        const double limite = tempo([&] { return l.righe(); }, righeLimite);
        riga("a year's journal", nostro, limite, righe, 3000);
    }
    // The registration: the limit first (rolled back), then ours once.
    {
        // One timed round after the warm-up is enough for work this long, and both are rolled
        // back. Ours is not undone here, so a second run would start from stock already changed;
        // hence it is timed directly and not through tempo.
        const double limite = tempo([&] { return registrazioneLimite(db); }, righeLimite, 1);
        QElapsedTimer r;
        r.start();
        const EsitoInventario esito = RegistraInventario(ctx, nullptr);
        const double nostro = r.nsecsElapsed() / 1e6;
        righe = 0;
        sqlite3_stmt *s = nullptr;
        // Counts what the registration really wrote, from the database itself. Only its documents
        // match: popola uses other causali, and those of the limit were rolled back.
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM RIGDOC WHERE RD_TD_ID IN (SELECT TD_ID FROM TESDOC WHERE TD_CAUSALE"
                               " IN ('AZZERAMENTO INVENTARIO', 'INVENTARIO'))", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW)
            righe = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        // A result other than Fatto changes the label of the line, not the exit code, which
        // depends on the messages counted by negozio.
        riga(esito == EsitoInventario::Fatto ? "registration 50,000 + 50,000" : "registration FAILED", nostro, limite,
             righe, 30000);
    }
    return negozio.messaggi() ? 1 : 0;
}
