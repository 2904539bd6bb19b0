// A stored sales document read back into its plain values: the head of
// TESDOC, the rows of RIGDOC in their stored order and the instalments of
// CASSA. Every column is read Null-safe: a Null text is "", a Null number 0,
// a Null date leaves the date unset.
#pragma once

#include "documents/DocumentoValori.h"

#include <vector>

struct AppContext;

// The head as stored, with what the window shows of it beside the head
// fields: the stored totals and the electronic invoice's file name.
struct TestataMemorizzata
{
    TestataDocumento Testata;   // Id, the originals and every stored field
    TotaliDocumento Totali;
    QString NomeFatEle;
    bool DataPresente = false;          // TD_DATDOC not Null
    bool DatDocExtPresente = false;     // TD_DATDOCEXT not Null
};

// False when the document has no TESDOC row or the query could not run
// (the user has been told of the latter).
bool LeggiTestataDocumento(AppContext &ctx, qint64 id, TestataMemorizzata &letta);

// The rows by RD_NUMRIG. With `prezziIvati` the price and the total come back
// VAT-inclusive, at the rate of the row's code; a code the IVA table no
// longer has counts as rate 0, so the row keeps its price and total. False
// when the query could not run.
bool LeggiRigheDocumento(AppContext &ctx, qint64 id, bool prezziIvati, std::vector<RigaDocumento> &righe);

// The CASSA rows of the document by CA_ID into the first instalments, with
// their means' description. `lette` is the number of rows (0: the document
// has none, and `scadenze` is untouched). At most ten are kept. False when
// the query could not run.
bool LeggiScadenzeDocumento(AppContext &ctx, qint64 id, TabellaScadenze &scadenze, int &lette);

// The print template of a document type: fattura.vkr, proforma.vkr,
// notacredito.vkr, fatdif.vkr, ddt.vkr, preventivo.vkr; "" for a type that
// prints nothing (the receipt among them).
QString TemplateDelTipo(const QString &codiceTipo);
