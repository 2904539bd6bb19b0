// The warehouse window's work that needs no widget: the statements of the
// movements journal and of the stock list built from their filters, the
// journal totals, and the physical inventory (the counts of INVENTARIO, the
// zeroing and the registration that books the counts as two documents).
//
// inventario: the physical count of the goods on the shelves; INVENTARIO
// holds one counted quantity per article code until the next zeroing.
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

class QWidget;

// A statement with its values, ready for ApriRecordset.
struct Interrogazione
{
    QString sql;
    QVariantList parametri;
};

// The journal's filters as the window's controls hold them. Empty texts and
// unset values filter nothing.
struct FiltriMovimenti
{
    QDate daData, aData;                 // both days included
    bool nonServizi = false;             // leave services out
    std::optional<qint64> dopoDocumento; // only documents after this TD_ID
    QString causale;                     // CAU_DESCRIZIONE
    std::optional<qint64> cliente;       // CLI_ID
    QString codice;                      // article code: wins over the description
    QString descrizione;                 // found anywhere in the row's description
    QString tipoDocumento;               // the type letter
    QString numeroDocumento;             // as typed
    std::optional<QDate> dataDocumento;
};

// One journal row per document row and stock rule of its causale, with the
// quantity and the row total signed by the rule.
Interrogazione QueryMovimenti(const FiltriMovimenti &f);

// Loads, unloads and their balance. A row of sign 0 counts on the unload
// side and adds nothing.
struct TotaliMovimenti
{
    double caricoQ = 0, scaricoQ = 0;
    Currency caricoV, scaricoV;

    void aggiungi(qint64 segno, double quantita, Currency valore);
    double saldoQ() const { return caricoQ - scaricoQ; }
    Currency saldoV() const { return caricoV - scaricoV; }
};

struct FiltriGiacenze
{
    QString codice;         // exact; wins over the description
    QString descrizione;    // in the description or the card text
    QString barcode;        // exact
    QString categoria1, categoria2;   // by description
    bool soloNonZero = true;
};

// The stock rows with their articles, valued at the average cost and at the
// article's cost, in code order.
Interrogazione QueryGiacenze(const DbConnection &conn, const FiltriGiacenze &f);

// The inventory grid's rows: every article with a type-1 book stock other
// than 0 or a count other than 0, by description and code.
Interrogazione QueryInventario();

// Stores a count, in one transaction. `sostituisci`: the count of a row
// picked in the grid replaces the stored one, and a row whose code was
// changed gives up the count of `codiceRiga`; otherwise the quantity is added
// to the stored count of the code. The row is found by the stored code under
// the column's own collation, so an article never gets two counts.
// `conteggio` receives the stored count after the write. False: the user has
// been told and nothing changed.
bool ConfermaConteggio(AppContext &ctx, const QString &codiceRiga, const QString &codice, double quantita,
                       bool sostituisci, double &conteggio);
bool EliminaConteggio(AppContext &ctx, const QString &codice);

enum class EsitoInventario { Fatto, Annullato, Errore };

// Empties INVENTARIO under its table lock, and with `giacenzeComeContate`
// gives every article with a positive type-1 book stock that stock as its
// count. All or nothing; the lock is released on every path.
EsitoInventario AzzeraInventario(AppContext &ctx, bool giacenzeComeContate, QWidget *owner);

// The registration: under the locks of MAGAZZINO and INVENTARIO, one
// transaction writes the document "AZZERAMENTO INVENTARIO" that books every
// non-zero type-1 stock out at its average cost, and the document
// "INVENTARIO" that books every non-zero count in at the article's cost,
// moving the stock row by row. Any failure rolls everything back (the user
// has been told); the locks are released on every path.
EsitoInventario RegistraInventario(AppContext &ctx, QWidget *owner);

// The stock-row editor's save: the type-1 stock row of the article `codice`
// (as typed) gets the quantity and the two costs, made when the article has
// none yet. Only an article of the register has a stock row: the row takes
// the article's own code.
enum class EsitoRigaMagazzino { Salvata, ArticoloInesistente, Fallita };
EsitoRigaMagazzino SalvaRigaMagazzino(AppContext &ctx, const QString &codice, double quantita, Currency costoMedio,
                                      Currency costoUltimoCarico);

// Causali the registration writes.
inline const char *kCausaleAzzeramento = "AZZERAMENTO INVENTARIO";
inline const char *kCausaleInventario = "INVENTARIO";
