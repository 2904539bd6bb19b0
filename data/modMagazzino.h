// The program's whole stock arithmetic: moving an article's quantity on hand
// under a causal, with the average and last cost of its loads, and the cost
// at which an article is valued.
//
// causale: the reason of a movement (sale, goods arrival, return), a row of
// CAUSALI passed around by its description; its CAUMAG rows say which stock
// types it moves and in which direction, and CAU_MOD_COS_MED whether its
// loads change the average cost.
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

// Applies a movement of `quantita` at the unit cost `costo` to the MAGAZZINO
// rows of every stock type the causal moves, on ctx.Conn. `storno` takes a
// movement back (a load becomes an unload and the other way round).
// Quantities change in the database itself (MG_QUANTI + q), and the whole
// movement is one transaction; when the caller has one open it runs inside
// it, and a failure undoes this movement only.
// An unknown article or causal, or a causal that moves no stock, changes
// nothing and answers true. False: a query or a write failed; the user has
// been told and nothing of this movement is stored.
bool MovimentaMagazzino(AppContext &ctx, const QString &codice, const QString &causale, float quantita,
                        Currency costo, bool storno);

// The movements of one document: the causal and its stock rules are read at
// the first movement under that causal and kept for the others, so a
// document of many rows asks CAUSALI and CAUMAG once per causal (issuing
// uses two: the one it takes old rows back under and the new one). Each
// movement behaves exactly as MovimentaMagazzino. Keep one only while the
// causals cannot change: for the issue of one document.
class MovimentiMagazzino
{
public:
    // What one movement is undone with when it fails: its own unit (a
    // transaction, or a savepoint in the caller's), or nothing of its own,
    // for a caller whose open transaction rolls back all it wrote when a
    // movement fails (the issue of a document), which saves two statements
    // a movement.
    enum class Unita { Propria, DelChiamante };

    explicit MovimentiMagazzino(AppContext &ctx, Unita unita = Unita::Propria);
    bool Movimenta(const QString &codice, const QString &causale, float quantita, Currency costo, bool storno);
    // The same movement for an article the caller has just read from the
    // register: `inArchivio` says whether the code is an article of it, so
    // it is not looked up again.
    bool Movimenta(const QString &codice, const QString &causale, float quantita, Currency costo, bool storno,
                   bool inArchivio);
    // Whether a movement under `causale`, or one taken back under it, can
    // change an article's average or last cost (`cambia`): it loads a stock
    // type and the causal updates the average. False when the causal could
    // not be read (the user has been told).
    bool CambiaCosti(const QString &causale, bool &cambia);
    // The time the movements are stamped with from now on: a caller that
    // stores one document stamps its rows and their stock with one time.
    // Unset, each movement takes the clock's.
    void ImpostaOra(const QDateTime &adesso) { m_ora = adesso; }

    struct Regola
    {
        qint64 tipo = 0;    // the stock type (TIPOMAG) moved
        qint64 segno = 0;   // +1 loads, -1 unloads, 0 moves nothing
    };
    struct Causale
    {
        bool aggiornaCosto = false;
        std::vector<Regola> regole;   // empty for an unknown causal
    };

private:
    // nullptr when the causal could not be read (the user has been told).
    const Causale *causale(const QString &descrizione);

    bool movimenta(const QString &codice, const QString &causale, float quantita, Currency costo, bool storno,
                   const bool *inArchivio);

    AppContext &m_ctx;
    Unita m_unita;
    std::map<QString, Causale> m_causali;
    QDateTime m_ora;
};

// The cost an article is valued at for a stock type: the average load cost,
// else the last load cost, else AR_COSTO of the article; 0 for an unknown
// article.
Currency CostoMedio(AppContext &ctx, DbConnection &conn, const QString &codice, int tipoMagazzino);
// The same cost for a caller that must stop when it cannot be read: false
// when a query failed (the user has been told), `costo` then 0.
bool CostoMedio(AppContext &ctx, DbConnection &conn, const QString &codice, int tipoMagazzino, Currency &costo);
