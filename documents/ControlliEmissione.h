// The checks an issue makes before it writes anything: the rows, the number,
// the customer fields the type and causal require, the payment, the nation
// and province of an electronic invoice, and the number control. Each check
// that fails names its message and the field the cursor goes back to.
#pragma once

#include "documents/DocumentoValori.h"

#include <QString>
#include <vector>

struct AppContext;

// The last row of the grid before the checks: kept, removed (no
// description, no quantity), or the issue stops with a beep (a quantity
// without a description: the row was being typed).
enum class RigaFinale { Tieni, Togli, Ferma };
RigaFinale EsaminaRigaFinale(const std::vector<RigaDocumento> &righe);

// What the checks read of the window beside the document's values.
struct StatoControlli
{
    bool DocExtVisibile = false;        // the external-document frame is shown
    bool NazioneScelta = false;         // an entry of the nation list is chosen
    bool ProvinciaScelta = false;       // an entry of the province list is chosen
    bool NomeScelto = false;            // the name is an entry of the list (a known customer)
};

// The field a refusal sends the cursor back to; Riga is a row's VAT cell.
enum class CampoEmissione { Nessuno, Numero, Nome, Indirizzo, Citta, CodiceFiscale, Riga };

struct EsitoControlli
{
    bool Superati = false;
    QString Messaggio;                  // already in the user's language
    CampoEmissione Campo = CampoEmissione::Nessuno;
    int Riga = 0;                       // Campo Riga: the row, from 1, in the document's row order
    // Passed: the name is a new one and must be matched against the register
    // first; the document goes to the fiscal printer as a receipt.
    bool VerificaDuplicati = false;
    bool EmettiScontrino = false;
};

// The rows (each VAT code must be one of the VAT table: a row without VAT
// would go on the receipt and the invoice untaxed), the number and the
// customer fields; a new name is matched
// against the register next (VerificaDuplicati), before the payment and the
// nation are checked.
EsitoControlli ControllaDocumento(AppContext &ctx, const Documento &documento, const StatoControlli &stato);
// The payment, and the nation and province of an electronic invoice.
EsitoControlli ControllaPagamentoENazione(const Documento &documento, const StatoControlli &stato);

// The number control: a new document is always checked; a stored one only
// when its number, series or date changed, and not at all when
// ESCLUDICONTROLLONUMERATORI of the data folder's settings is "S". False with
// the message of the refusal.
bool ControllaNumero(AppContext &ctx, const TestataDocumento &testata, QString &messaggio);
