// The article register without its window: reading one article, the checks
// and the write of a save under the table lock, the proposal of the next
// numeric code, the delete, and the article search's query. No widgets here,
// so every rule can be driven by a test (and by a second process).
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

class QWidget;

// Nine selling prices, price list 1 first.
constexpr int kListini = 9;

// One ARTICOLI row as the register window shows it.
struct Articolo
{
    QString Codice;
    QString Barcode;
    QString Descrizione;
    QString Scheda;              // the extended description
    QString Foto;                // full path of the picture file
    qint32 Cat1 = 0;             // categories by number, 0 for none
    qint32 Cat2 = 0;
    QString Udm;
    QString Iva;
    qint32 Fornitore = 0;        // CLI_ID of the supplier, 0 for none
    QString CodArtFor;
    Currency Costo;
    std::array<Currency, kListini> Prezzi{};
    bool IsService = false;
    QDateTime UltimaModifica;    // invalid when never stamped
};

enum class LetturaArticolo { Trovato, Inesistente, Fallita };

// Reads the article whose code is `codice`, trimmed. Fallita: the query did
// not run (the user has been told).
LetturaArticolo LeggiArticolo(AppContext &ctx, const QString &codice, Articolo &out);

// The supplier's name as the register shows it after a load: name, a blank,
// second name line; "" when there is no such contact.
QString NomeFornitore(AppContext &ctx, qint32 id);

// What the window holds when the user saves, as typed.
struct ModuloArticolo
{
    bool Nuovo = true;           // the code box is open: an article not yet stored
    QString Codice;
    QString Barcode;
    QString Descrizione;
    QString Scheda;
    QString Foto;
    QString Cat1;                // the category boxes' texts
    QString Cat2;
    QString Udm;
    QString IvaVoce;             // the VAT list's shown entry ("" for none)
    QString Iva;                 // that entry's VAT code
    std::optional<qint32> Fornitore;   // the chosen supplier; none stores Null
    QString CodArtFor;
    QString Costo;               // amounts as typed
    std::array<QString, kListini> Prezzi;
    bool IsService = false;
};

// The refusals of a save, in the order they are checked.
enum class ControlloArticolo { Ok, CodiceMancante, DescrizioneMancante, IvaMancante, UdmMancante };
ControlloArticolo VerificaArticolo(const ModuloArticolo &m);
QString MessaggioControllo(ControlloArticolo esito);

enum class EsitoArticolo {
    Rifiutato,        // a required field is empty: nothing done
    CodiceUsato,      // a new article whose code another article has
    ConteggioFallito, // the code could not be checked (already reported)
    LockAnnullato,    // the user gave up waiting for the table lock
    RecordNonAperto,  // the article could not be read (already reported)
    ScritturaFallita, // a row could not be written (already reported)
    Salvato,
};

// What a save leaves behind for the window: the categories the article now
// refers to (0 where the reference was not written).
struct ArticoloSalvato
{
    QString Codice;
    QString Udm;
    qint32 Cat1 = 0;
    qint32 Cat2 = 0;
};

// Writes the article, and the categories its boxes name, in one transaction
// under the table lock "ARTICOLI". A new article's code is checked before
// the lock (to tell the user at once) and again under it, since another
// workstation may have stored the same code in between: a new article never
// overwrites another. The lock is given back on every path. `owner` is the
// window that takes no input while the lock is awaited.
EsitoArticolo SalvaArticolo(AppContext &ctx, const ModuloArticolo &m, QWidget *owner = nullptr,
                            ArticoloSalvato *salvato = nullptr);

enum class EsitoCodice { Proposto, Esaurito, Fallito };

// The next free numeric code: one above the highest code that is a number
// below 99999999 (a code of digits alone, blanks around it allowed), at
// least eight digits with leading zeros, moving on past codes already
// taken. Esaurito: nothing free up to 999999999. Fallito: a query did not
// run (the user has been told). Nothing is written or locked.
EsitoCodice ProssimoCodice(AppContext &ctx, QString &codice);

enum class EsitoEliminazione { LockAnnullato, Fallita, Eliminato };

// Deletes the article whose stored code is `codice` exactly, under the
// table lock, in one transaction.
EsitoEliminazione EliminaArticolo(AppContext &ctx, const QString &codice, QWidget *owner = nullptr);

// --- The article search ----------------------------------------------------

// The search's category filters: the CATMER1 / CATMER2 row whose description
// equals the box's text (cut to 30 characters, trimmed). Trovata false when
// there is none or the query failed (the user has been told then).
bool CercaCategoria(AppContext &ctx, int livello, const QString &testo, qint32 &id);

// The search: `testo` anywhere in the code, the barcode or the description
// (when it holds more than blanks; "%" and "_" stand for themselves), then
// each category given (0: none). The columns are the grid's keys.
struct RicercaArticoli
{
    QString sql;
    QVariantList params;
};
RicercaArticoli QueryRicercaArticoli(const QString &testo, qint32 cat1, qint32 cat2);

// Texts of the register.
namespace TestiArticoli {
inline const char *kInesistente = "Articolo inesistente";
inline const char *kCodiceUsato = "Codice articolo già utilizzato";
inline const char *kErroreImmagine = "Errore caricando l'immagine";
inline const char *kLuogoSalva = "Procedura cmdSalva_Click di Form frmArticoli";
inline const char *kLuogoAutoCode = "cmdAutoCode_Click di Form frmArticoli";
inline const char *kLuogoElimina = " in Quindaro.frmArticoli.cmdElimina_Click";
inline const char *kLuogoCarica = "Procedura LoadArticolo di Form frmArticoli";
}
