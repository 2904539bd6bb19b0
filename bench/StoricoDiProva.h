// A shop database of realistic size for the benchmarks: articles with their
// barcodes, customers, stored documents (with rows and stock when asked),
// written through SQLite's C API with statements prepared once, in one
// transaction, so that the data set is made in seconds.
#pragma once

#include "data/AppContext.h"
#include "platform/Database.h"

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sqlite3.h>

// Fills the shop tables through popola, which opens a transaction with esegui, runs one
// Inserimento per table and commits last. Documents and their rows refer to customers and
// documents by ids taken to run from 1 in insertion order, so CLIENTI and TESDOC must start empty.
// Articles are referred to by a code rebuilt from their index. The fixed seed and the index
// arithmetic make equal arguments give equal data. A failed prepare, insert or transaction
// statement prints its error and ends the process.
struct OpzioniStorico
{
    // Zero, the default, leaves RIGDOC untouched; 5 with 1,000 documents writes 5,000 rows.
    int righePerDocumento = 0;   // rows of each stored document
    bool magazzino = false;      // a stock row for each article
};

// Exits on failure, so popola goes on without checking; as COMMIT comes last, a broken run leaves
// no half-filled tables behind.
inline void esegui(DbConnection &conn, const QString &sql)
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
    // The object owns the statement until its destructor finalizes it. Parameters are numbered
    // from 1 in the order of the question marks; literals inside VALUES take no number.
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
        // The UTF-8 copy dies when this method returns, while the binding must last until the
        // step, so SQLITE_TRANSIENT makes SQLite keep its own copy.
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(m_stmt, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Inserimento &intero(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); return *this; }
    Inserimento &reale(int i, double v) { sqlite3_bind_double(m_stmt, i, v); return *this; }
    Inserimento &nullo(int i) { sqlite3_bind_null(m_stmt, i); return *this; }
    void esegui()
    {
        // An insert returns no rows, so SQLITE_DONE is its only success.
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            std::exit(1);
        }
        // The reset readies the statement for the next row but keeps the bound values. Callers
        // must therefore bind every parameter again for each row, the NULL ones included, or the
        // previous row's value is stored.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// popola picks from this list and the next by a random index below their size, so adding, removing
// or moving a name changes the generated customers.
inline const char *const kCognomi[] = {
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
inline const char *const kNomi[] = {
    "MARIO", "LUCA", "GIUSEPPE", "FRANCESCO", "ANNA", "MARIA", "GIULIA", "SARA", "PAOLO", "ANDREA",
    "MARCO", "LAURA", "ELENA", "STEFANO", "ROBERTO", "CHIARA", "ALESSANDRO", "FRANCESCA", "GIOVANNI", "SILVIA",
};

inline void popola(AppContext &ctx, int articoli, int clienti, int documenti, const OpzioniStorico &opzioni = {})
{
    QRandomGenerator rnd(20260115);
    sqlite3 *db = ctx.Conn.handle();
    // IMMEDIATE takes the write lock here, so a locked database is reported before any row is
    // built.
    esegui(ctx.Conn, QStringLiteral("BEGIN IMMEDIATE"));
    {
        Inserimento a(db, "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_COSTO, "
                          "AR_P1, AR_U_MOD) VALUES (?,?,?,?,?,?,?,'2025-01-01 00:00:00')");
        for (int i = 0; i < articoli; ++i) {
            a.testo(1, QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')));
            // Index 1 gives 80 followed by 00000007919, always 13 characters in all. 7919 shares
            // no factor with 10,000,000,000, so codes do not repeat, and the qint64 keeps the
            // product from overflowing an int past about 271,000 articles.
            if (i % 10 == 9)
                a.nullo(2);     // some articles have no barcode
            else
                a.testo(2, QStringLiteral("80%1").arg(qint64(i) * 7919 % 10000000000LL, 11, 10, QLatin1Char('0')));
            // The price is twice the cost, and both start again every 1,000 articles: index 1234
            // costs 23.4 and sells at 46.8. The rows and the stock below repeat these formulas, so
            // change them together.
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
            // No first name is drawn in this branch, so changing the condition also shifts the
            // random numbers of all that follows.
            if (i % 5 == 0 || i % 7 == 0)
                c.nullo(2);    // companies and some people have no second line
            else
                c.testo(2, QLatin1String(kNomi[rnd.bounded(int(std::size(kNomi)))]));
            // Flags are stored as -1 for yes and 0 for no. Every tenth customer is a supplier
            // only, the others customers only.
            c.testo(3, QStringLiteral("MILANO")).testo(4, QStringLiteral("IT"))
                .intero(5, i % 10 == 0 ? 0 : -1).intero(6, i % 10 == 0 ? -1 : 0).esegui();
        }
    }
    {
        Inserimento d(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE, TD_PAGAMENTO, TD_CLI_ID, "
                          "TD_RAGSOC, TD_TOTALE, TD_TRASPORTO, TD_ASPETTO) VALUES (?,?,?,'VENDITA',?,?,?,?,?,?)");
        const char *const trasporti[] = {"MITTENTE", "DESTINATARIO", "VETTORE"};
        const char *const aspetti[] = {"SCATOLA", "BUSTA", "PACCO", "BANCALE", "SFUSO"};
        // Six documents in a row share one number and take these types in turn, so S appears three
        // times per number. Index 13 gives type F, number 3.
        const char *tipi = "SFSDSN";
        for (int i = 0; i < documenti; ++i) {
            // There are 150 documents a day: index 450 falls on 2020-01-04. The customer id is
            // drawn from 1 to clienti, which must be positive when documents are asked for. The
            // total comes from the index alone and is not the sum of the document's rows.
            d.testo(1, QString(QLatin1Char(tipi[i % 6])))
                .intero(2, i / 6 + 1)
                .testo(3, QDate(2020, 1, 1).addDays(i / 150).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                .testo(4, i % 4 ? QStringLiteral("CONTANTI") : QStringLiteral("BONIFICO 30 GG"))
                .intero(5, rnd.bounded(clienti) + 1)
                .testo(6, QStringLiteral("CLIENTE"))
                .reale(7, (i % 500) + 0.5);
            if (i % 7 == 0)
                d.nullo(8).nullo(9);
            else
                d.testo(8, QLatin1String(trasporti[i % 3])).testo(9, QLatin1String(aspetti[i % 5]));
            d.esegui();
        }
    }
    if (opzioni.righePerDocumento > 0) {
        Inserimento r(db, "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                          "RD_PREZZO, RD_TOTALE, RD_COSMED, RD_U_MOD) VALUES (?,?,?,?,'22',?,?,?,?,'2025-01-01 00:00:00')");
        for (int i = 0; i < documenti; ++i)
            for (int n = 1; n <= opzioni.righePerDocumento; ++n) {
                // The maximum keeps the bound valid when there are no articles; every row then
                // names ART000000.
                const int a = rnd.bounded(std::max(articoli, 1));
                // Quantities go 2, 3, 1 with the row number. Row 1 of article 1234 has quantity 2,
                // price 46.8 and total 93.6.
                r.intero(1, i + 1).intero(2, n)
                    .testo(3, QStringLiteral("ART%1").arg(a, 6, 10, QLatin1Char('0')))
                    .testo(4, QStringLiteral("Articolo numero %1").arg(a))
                    .reale(5, 1 + n % 3).reale(6, (a % 1000) / 5.0).reale(7, (1 + n % 3) * ((a % 1000) / 5.0))
                    .reale(8, (a % 1000) / 10.0)
                    .esegui();
            }
    }
    if (opzioni.magazzino) {
        Inserimento m(db, "INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR, "
                          "MG_U_MOD) VALUES (1,?,?,?,?,'2025-01-01 00:00:00')");
        // Quantities run from 0 to 49, so one article in fifty has no stock; both load prices
        // equal the article's cost.
        for (int i = 0; i < articoli; ++i)
            m.testo(1, QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')))
                .reale(2, i % 50).reale(3, (i % 1000) / 10.0).reale(4, (i % 1000) / 10.0)
                .esegui();
    }
    esegui(ctx.Conn, QStringLiteral("COMMIT"));
}

