// The electronic invoice of an issued document: whether the document gets
// one, the filling of the invoice model from the document's plain values
// (general data, lines, payment, VAT summary, delivery notes), the written
// file, and its placement once the issue is committed.
//
// The file is written while the transaction is still open, so it is
// kept out of the electronic-documents folder until the caller has
// committed: CreateXML writes it into a hidden staging folder inside
// DOCUMENTIELETTRONICI, and PosaFatturaElettronica moves it to its place
// (never over an existing file) after the commit. A rolled-back issue calls
// ScartaFatturaElettronica instead, and no invoice of an unstored document
// is ever there to be sent.
#pragma once

#include "documents/DocumentoValori.h"

#include <QString>
#include <functional>

struct AppContext;
class FatturaElettronica;

// What the fill needs beyond the document.
struct ParametriFatturaElettronica
{
    // CLI_ID of the document's customer as the customer stage left it; 0 or
    // -1 for none.
    qint64 IdCliente = 0;
    // False when the user chose to keep the earlier file of a stored
    // document: no electronic invoice is made at all.
    bool GeneraFE = true;
    // The rows' prices include VAT: the same condition the document's totals
    // use (the company's VAT-inclusive prices while the price list is
    // offered), so that the lines net back exactly what the totals grossed.
    bool PrezziIvati = false;
    // Called once, when no file could be written, before the viewer shows
    // the errors: the caller rolls its transaction back and releases the
    // table locks there, so that nobody waits while the user reads.
    std::function<void()> PrimaDelVisore;
};

enum class EsitoFatturaElettronica {
    Nessuna,    // no electronic invoice for this document: the issue goes on
    Scritta,    // the file is written and waits for the commit
    Fermata,    // the header gathering or the numbering refused (the user has been told): stop
    NonScritta, // validation or writing failed; the viewer has shown the errors: stop
};

struct FatturaInEmissione
{
    EsitoFatturaElettronica Esito = EsitoFatturaElettronica::Nessuna;
    // The document gets an electronic invoice (the head stores its columns).
    bool EmettiFE = false;
    // Name of the file without folder and ".xml": the head's TD_NOMEFATELE.
    QString NomeFile;
    // The written file in the staging folder until it is put in place or
    // discarded; "" otherwise.
    QString FileInAttesa;
    // A public-administration invoice of a new document took the PA series
    // and a new number: the window shows Letterale and Numero again.
    bool NumeroCambiato = false;
};

// Fills the model of `fe` from `doc` and writes the file into the staging
// folder. Runs while the caller holds its table locks and transaction; the
// customer record must be stored already. For a public-administration
// recipient a new document takes the series of the setting SEZIONALEPA
// (section FATTUREPA of the data folder's settings file, "PA" when missing)
// and the next free number of that series, written back into doc.Testata; a
// stored document keeps the number it was issued with. A delivery-note text
// row that cannot be read throws AppError, as any other run-time error of
// the issue.
FatturaInEmissione CompilaFatturaElettronica(AppContext &ctx, FatturaElettronica &fe, Documento &doc,
                                            const ParametriFatturaElettronica &parametri);

// Outcome of the placement after the commit; the texts are for the user.
struct EsitoPosa
{
    bool Riuscita = true;
    QStringList Messaggi;
};

// After the caller's commit: moves the earlier file `nomeSostituito` of a
// stored document (its TD_NOMEFATELE, when the user agreed to replace it;
// "" for none) into SOSTITUITI, then puts the new file in place. A stored
// name that is no bare file name of the folder moves nothing. A new file
// that cannot be put in place stays in the staging folder and is reported;
// one another workstation's tidy-up has put in place meanwhile is placed.
EsitoPosa PosaFatturaElettronica(AppContext &ctx, FatturaInEmissione &fattura, const QString &nomeSostituito);

// After a failed or rolled-back issue: the written file goes.
void ScartaFatturaElettronica(FatturaInEmissione &fattura);

// What a tidy-up of the staging folder did.
struct EsitoRiordino
{
    bool Letto = true;          // false: the heads could not be read, nothing was touched
    QStringList Posate;         // named by a stored head: put in place
    QStringList Rimosse;        // named by no stored head: removed
    QStringList Rimaste;        // named by a head, but its name is taken in the folder: left waiting
};

// Finishes what a program stopped between its commit and the file's move
// left in the staging folder: a file whose name a stored head carries
// (TD_NOMEFATELE) is put in its place, one that no head names (an issue
// rolled back, a delete committed) goes. Only the staging folder's own
// ".xml" files are looked at; the folder itself and SOSTITUITI are never
// touched. Must run while this program holds the TESDOC lock: a staged file
// of another workstation's issue still open would otherwise look orphaned.
EsitoRiordino RiordinaFattureInAttesa(AppContext &ctx);

// The tidy-up at start-up: only when the TESDOC lock is free at once
// (another workstation issuing now does it at its next electronic invoice).
EsitoRiordino RiordinaFattureAllAvvio(AppContext &ctx);

// Moves the earlier file `nome` (bare, without ".xml") of the data folder's
// DOCUMENTIELETTRONICI into its SOSTITUITI. True when there was nothing to
// move or it was moved; false, with nothing moved, for a name that could
// reach outside the folder or a move that failed.
bool SpostaFatturaSostituita(AppContext &ctx, const QString &nome);

// The staging folder of the data folder's electronic-documents folder, with
// a trailing separator.
QString CartellaFattureInAttesa(const QString &percorsoDati);

// The title the header gathering shows in its dialogs.
QString TitoloEmissione(const Documento &doc);

// Texts of the placement.
namespace PosaFETesti {
inline constexpr const char *kSostituitoNonSpostato =
    "Il file della fattura elettronica sostituita non e' stato spostato nella cartella SOSTITUITI: ";
inline constexpr const char *kNuovoNonPosato =
    "Il file della fattura elettronica non e' stato messo nella cartella DOCUMENTIELETTRONICI; si trova in ";
}
