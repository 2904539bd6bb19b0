// Storing an issued sales document: the customer record, the head, the cash
// rows, the rows with their stock movements, the deletions of removed rows
// and the invoiced marks of delivery notes, as one unit of work. No widget is
// needed: the document window passes its plain values and shows the outcome.
//
// Everything runs under the TESDOC and CLIENTI table locks in one database
// transaction: a failure anywhere leaves the database, the stock and the
// delivery notes exactly as they were, and a retry stores the document once.
// The locks are given back on every path. What cannot be rolled back (the
// fiscal receipt, moving the electronic-invoice file into place, printing)
// belongs after the call, built from what it returns.
#pragma once

#include "data/AppContext.h"
#include "documents/DocumentoValori.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The customer the document is stored with.
struct ClienteArchiviato
{
    qint64 IdCliente = -1;      // CLI_ID, -1 for a document without customer
    bool EsigibilitaS = false;  // the chosen customer's VAT exigibility is "S"
};

// A public-administration reference of an electronic invoice, as the head
// keeps it (the last one of the invoice's order, agreement and contract
// references).
struct RiferimentoPA
{
    QString Tipo;               // "ordine di acquisto", "commessa/convenzione", "contratto"
    QString IdDocumento;
    QDate Data;                 // null when the invoice's text is no valid date
    QString Commessa;
    QString Cup;
    QString Cig;
};

// What the electronic-invoice stage hands back to the head.
struct FatturaElettronicaArchiviata
{
    bool Emessa = false;        // an electronic invoice was filled and written for this issue
    QString NomeFile;           // its file name, without folder and extension
    std::optional<RiferimentoPA> Riferimento;   // none: the head keeps its stored references
};

struct OpzioniArchiviazione
{
    // The electronic-invoice stage, when the document gets one: called inside
    // the transaction right after the customer record, which it can read back
    // from CLIENTI. It may renumber the document (its series and number) and
    // fills `fe`. False stops the issue: everything is rolled back; it has
    // told the user. The file it writes must stay under a temporary name
    // until the call returns Archiviato.
    std::function<bool(Documento &doc, const ClienteArchiviato &cliente, FatturaElettronicaArchiviata &fe)>
        FatturaElettronica;
};

enum class StatoArchiviazione {
    Archiviato,
    LockRifiutato,   // the user gave up waiting for the locks: nothing was touched
    Interrotto,      // the electronic-invoice stage stopped the issue: everything was rolled back
    // The number check, made again under the locks, refused the number
    // (another workstation stored it since the window checked it): nothing
    // was touched; Messaggio says why.
    NumeroRifiutato,
    Errore,          // a step failed: everything was rolled back
    // The link to the database server broke before the commit, or the
    // server says the commit did not go through: nothing is stored.
    ConnessionePersa,
    // The link broke with the commit on its way and the server cannot be
    // asked: the document may be stored (under IdDocumento) or not.
    // VerificaArchiviazione asks again before the document is issued anew.
    EsitoIgnoto,
};

// One visible row as it was stored, in grid order.
struct RigaArchiviata
{
    RigaDocumento Riga;         // the row as the document gave it (prices as shown)
    qint64 IdRiga = 0;          // its RD_ID
    int NumeroRiga = 0;         // its RD_NUMRIG
    bool Nuova = false;         // inserted by this issue
    Currency PrezzoNetto;       // RD_PREZZO: net of VAT when the document shows VAT-inclusive prices
    Currency TotaleNetto;       // RD_TOTALE, under the same rule
};

struct EsitoArchiviazione
{
    StatoArchiviazione Stato = StatoArchiviazione::Errore;
    qint64 IdDocumento = 0;     // TD_ID of the stored head (Archiviato only)
    ClienteArchiviato Cliente;
    QString CausalePrecedente;  // the causal the stored head had before this issue, "" for a new one
    std::vector<RigaArchiviata> Righe;
    FatturaElettronicaArchiviata FatturaElettronica;

    // NumeroRifiutato, ConnessionePersa, EsitoIgnoto: the message for the
    // user, in Italian.
    QString Messaggio;
    // EsitoIgnoto: the server's number of the transaction whose commit
    // lost its answer.
    QString Transazione;

    // Errore: the stage that failed and the failure, for the error box.
    // Segnalato: the access layer or the stock movement has shown it already.
    QString Fase;
    long Numero = 0;
    QString Descrizione;
    bool Segnalato = false;
};

// Stores `doc` for the logged-in user (ctx.UtenteCorrente). `owner` is the
// window that asked: it takes no input while the locks are waited for. The
// number check of the issue (ControllaNumero) runs again first, under the
// locks and inside the transaction, so two workstations never store the same
// number. Once the document is committed, `doc` describes what is stored: its
// head id, its stored number, series and date, the ids of its new rows, and
// no more deleted rows; after any other outcome it is
// left as given (apart from what the electronic-invoice stage changed), so a
// retry stores it as new again.
EsitoArchiviazione ArchiviaDocumento(AppContext &ctx, Documento &doc, const OpzioniArchiviazione &opzioni,
                                     QWidget *owner = nullptr);

// What the user is told when the link to the server broke before the
// document was stored: nothing of it is.
QString TestoNonArchiviato();

// After EsitoIgnoto: asks the server again what became of that issue.
// Archiviato when the document is stored after all (under IdDocumento),
// ConnessionePersa when it is not (it may be issued again), EsitoIgnoto
// while the server still cannot be asked; Messaggio says which.
EsitoArchiviazione VerificaArchiviazione(AppContext &ctx, const EsitoArchiviazione &incerta);

// Tells the user about a failure the access layer has not shown already: the
// error box with the place and the stage. Nothing otherwise.
void MostraEsitoArchiviazione(const EsitoArchiviazione &esito);

// Place text of the error box; the stage text follows it.
inline constexpr const char *kLuogoEmetti = "Procedura cmdEmetti_Click di Form frmFatturazione - ";

// Stage texts of the issue, as its error box quotes them.
namespace FaseArchiviazione {
inline constexpr const char *kTestata = "aggiornata testata";
inline constexpr const char *kEliminaCassa = "eliminazione vecchia cassa";
inline constexpr const char *kScriviCassa = "scrittura nuova cassa";
inline constexpr const char *kRighe = "scrittura righe documento";
inline constexpr const char *kChiusura = "chiusura transazione";
}

// The number a text begins with, "." as the decimal point (blanks in front
// allowed); 0 when it begins with none. "3 scatole" gives 3.
double NumeroIniziale(const QString &testo);
