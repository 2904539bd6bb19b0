// The row imports of the document window: the rows of open delivery notes
// (each preceded by a text row naming it and linked to it through NUMDDT, so
// that issuing the invoice marks the note invoiced), all rows of one stored
// document, and receipts typed in a small dialog. None of them writes to the
// database: the rows are stored when the document is issued.
//
// The reading of the stored rows and the text row are plain functions; the
// three Esegui* functions drive the window and its dialogs.
#pragma once

#include "documents/DocumentoValori.h"

#include <QDate>
#include <QString>
#include <vector>

struct AppContext;
class frmFatturazione;

// Whether the rows show prices with VAT: the company's prices include it and
// the price list is shown (a causal valuing goods at cost hides it). Imports
// gross stored net amounts up under this one condition, the same under which
// the totals and the issue net them back.
bool PrezziRigheIvati(bool aziendaPrezziIvati, bool listinoVisibile);

// The text row before the rows of a delivery note: "segue DDT n. 12 del
// 05/03/2026". The electronic invoice reads number and date back from it.
QString TestoSegueDdt(qint64 numero, const QDate &data);

// A stored net amount as the rows show it: times 1 + rate / 100 (the factor
// in single precision) when the prices include VAT, unchanged otherwise. The
// gross is the roundest amount (fewest decimals) that nets back to the stored
// net, so a price typed in cents shows as typed.
Currency ImportoRiga(Currency netto, bool ivati, float aliquota);

// The head fields an import reads of a stored document.
struct TestataImportata
{
    bool Trovata = false;
    qint64 IdCliente = 0;
    qint64 Numero = 0;          // 0 when the number is Null
    QDate Data;
};
// False when the query could not run (the user has been told).
bool LeggiTestataImportata(AppContext &ctx, qint64 idDocumento, TestataImportata &testata);

// Appends the rows of the stored document `idDocumento` in their order as
// grid rows, amounts converted for `ivati`, each linked to `numDdt` (0 for no
// link). Null fields stay empty cells. False when the query could not run
// (the user has been told); nothing is appended then.
bool LeggiRigheImportate(AppContext &ctx, qint64 idDocumento, bool ivati, qint64 numDdt,
                         std::vector<RigaDocumento> &righe);

// The delivery-note import: the open notes of the document's customer (of
// every customer when it has none) picked in the search window, ticked rows
// winning over the row selected.
void EseguiImportaDDT(AppContext &ctx, frmFatturazione &f);
// All rows of one stored document chosen in the search window.
void EseguiImportaRighe(AppContext &ctx, frmFatturazione &f);
// The receipts dialog: each receipt typed becomes a row of the document.
void EseguiImportaScontrini(AppContext &ctx, frmFatturazione &f);
