// Deleting a stored sales document: the routine behind the document window's
// delete button, after the user has confirmed. No widget is needed: the
// window passes the document's id and shows the outcome.
//
// The delete works from what is stored, not from what the window shows: the
// stock movements taken back are those of the document's RIGDOC rows as they
// were saved, at the causal saved in its head. Delivery notes invoiced by
// the document (RD_NUMDDT) become invoiceable again. Rows, head, instalments
// (CASSA) and the stock reversal are one transaction under the TESDOC lock,
// so a failure anywhere leaves the document, its notes and the stock as they
// were; the lock is released whatever happens. The electronic-invoice file
// is set aside in the staging folder before the commit and goes once the
// delete is committed; a stop in between is finished by the tidy-up of that
// folder (RiordinaFattureInAttesa).
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <functional>

class QWidget;

enum class StatoEliminazione {
    Eliminato,
    SenzaPermesso,   // the user lacks the right: nothing was touched
    LockRifiutato,   // the user gave up waiting for the TESDOC lock: nothing was touched
    Errore,          // a statement failed: everything was rolled back
};

struct EsitoEliminazione
{
    StatoEliminazione Stato = StatoEliminazione::Errore;
    // Errore: the failure, for the error box. Segnalato: the access layer or
    // the stock movement has shown it already.
    long Numero = 0;
    QString Descrizione;
    bool Segnalato = false;
};

// The right a user needs to delete a document: the one that lets him open a
// stored document at all.
QString PermessoEliminaDocumento();

// Deletes the document TD_ID = `idDocumento` for the logged-in user
// (ctx.UtenteCorrente). `owner` is the window that asked: it takes no input
// while the lock is waited for.
EsitoEliminazione EliminaDocumento(AppContext &ctx, qint64 idDocumento, QWidget *owner = nullptr);

// Runs right after a delete has committed, before its electronic-invoice
// file goes: the crash tests stop the program there. Nothing by default; an
// empty function restores that.
void SetDopoConfermaEliminazione(std::function<void()> f);

// Tells the user what went wrong, as the window does after the call: the
// missing right, or the error box with the delete command's place. Nothing
// for a deletion, a lock given up or an error already shown.
void MostraEsitoEliminazione(const EsitoEliminazione &esito);

// Whether `nome` (the stored TD_NOMEFATELE) names a file of the
// electronic-invoice folder itself: no folder part, no way up, nothing a
// path could be made of.
bool NomeFatturaElettronicaSicuro(const QString &nome);

// The electronic-invoice folder of the data folder.
inline constexpr const char *kCartellaFattureElettroniche = "DOCUMENTIELETTRONICI";
// Place text of the delete command's error box.
inline constexpr const char *kLuogoEliminaDocumento = "Procedura cmdElimina_Click di Form frmFatturazione";
