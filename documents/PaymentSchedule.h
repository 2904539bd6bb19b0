// The payment schedule of a document (scadenze: its instalments): kept in step
// with the document total, listed, copied into the notes, and edited through
// the schedule editor's rows.
#pragma once

#include "documents/DocumentoValori.h"

#include <QDate>
#include <QString>
#include <vector>

// What a new first instalment takes: the workstation's default means, its
// description and paid flag, today's date and the document's own text.
struct ProposteScadenza
{
    QString DescMezzo;
    qint32 Mezzo = 0;
    bool Pagato = false;
    QDate Oggi;
    QString Descrizione;        // TestoScadenza of the document
};

// The instalments' text: type, a blank, the number, and "/" with the series
// when it is not blank ("FATTURA IMMEDIATA 12/A").
QString TestoScadenza(const QString &testoTipo, const QString &testoNumero, const QString &letterale);

// Every entry emptied.
void SvuotaScadenze(TabellaScadenze &scadenze);
// The schedule of a new document: every entry emptied, then entry 0 made of
// the proposals with amount 0.
void PreparaScadenze(TabellaScadenze &scadenze, const ProposteScadenza &proposte);
// Brings the instalments' sum to the document total: with no amount at all a
// fresh entry 0 is made for the total; a shortfall is added to entry 0; an
// excess is taken off the last instalments first, emptying those it uses up.
void AllineaScadenze(TabellaScadenze &scadenze, Currency totale, const ProposteScadenza &proposte);
// Every instalment with an amount gets `descrizione`.
void RinominaScadenze(TabellaScadenze &scadenze, const QString &descrizione);
Currency TotaleScadenze(const TabellaScadenze &scadenze);

// One line of the schedule list, as the list shows it.
struct RigaElencoScadenze
{
    QString Data;               // dd/mm/yy
    QString Importo;            // #0.00
    QString Pagato;             // "P" or ""
    QString Mezzo;
};
// The list's lines: every entry whose means description is not empty.
std::vector<RigaElencoScadenze> ElencoScadenze(const TabellaScadenze &scadenze);

// The notes text of the listed instalments: the heading, then one line per
// instalment, each ending with CR LF.
QString ScadenzeSuNote(const std::vector<RigaElencoScadenze> &righe);

// Language key of the editor's refusal of a schedule that differs from the
// document total.
inline constexpr const char *kChiaveTotaleScadenzeDiverso = "TOTALESCADENZEDIVERSO";
// True when the schedule adds up to the document total, to the exact
// ten-thousandth. Otherwise `messaggio` is the refusal: the key's text, then
// the difference (schedule less document, in `formatoValuta`) and whether the
// schedule holds more or less, in parentheses.
bool VerificaTotaleScadenze(Currency totaleScadenze, Currency totaleDocumento, const QString &formatoValuta,
                            QString &messaggio);

// One row of the schedule editor.
struct RigaEditorScadenza
{
    QString Descrizione;
    qint32 MezPag = 0;
    QString DescMezzo;
    Currency Importo;
    QDate DataScadenza;
    bool Pagato = false;
    bool Elettronico = false;
};

// The editor's rows of a confirmed schedule into the entries: row r goes to
// entry r - 1 when it has an amount, so a row of amount 0 leaves a gap; with
// no amount at all entry 0 takes row 0. False, and the schedule untouched,
// when a row past the tenth holds an amount: it has no entry to go to.
bool ScadenzeDaEditor(const std::vector<RigaEditorScadenza> &righe, TabellaScadenze &scadenze);
// The schedule's entries with an amount as the editor's rows.
std::vector<RigaEditorScadenza> RigheEditorDaScadenze(const TabellaScadenze &scadenze);

inline constexpr const char *kTestoUltimaScadenza = "Impossibile eliminare l'ultima scadenza";
// Removes row `riga` (from 0) and adds its amount to the row that is then
// the first, so the schedule's total stays. The only row is never removed:
// false, with kTestoUltimaScadenza to show. A row out of range removes nothing.
bool EliminaRigaEditor(std::vector<RigaEditorScadenza> &righe, int riga);
// A new editor row: the text of the row above, the first means of the list,
// today's date, no amount.
RigaEditorScadenza NuovaRigaEditor(const std::vector<RigaEditorScadenza> &righe, qint32 primoMezzo,
                                   const QString &descrizionePrimoMezzo, const QDate &oggi);
// A means chosen on a row: paid at once when its days to the due date
// (ME_GIORNISCADENZA, Null as 0) are 0 or less; electronic for the payment
// card (ME_MP "MP08").
void MezzoScelto(RigaEditorScadenza &riga, qint32 giorniScadenza, const QString &metodoFE);
