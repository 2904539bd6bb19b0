// The document window's import of a supplier's list: the import window is
// shown modally and, after a completed run, each of its preview rows becomes
// a new row of the document (code, description, VAT code and quantity as
// listed, the cost as price, no discount, cost times quantity as total).
#pragma once

struct AppContext;
class frmFatturazione;
struct RigaAnteprima;

#include "documents/DocumentoValori.h"

#include <QString>
#include <functional>
#include <vector>

// The document rows of the import window's preview grid, in its order. A
// row's VAT code is the one `codiceIva` gives for the preview's CODIVA
// value (the supplier's own value never reaches the document).
std::vector<RigaDocumento> RigheDaListino(const std::vector<RigaAnteprima> &anteprima,
                                          const std::function<QString(const QString &codice, const QString &valore)> &codiceIva);

// Adds imported rows after the document's own: an empty row left at the end
// for typing is dropped first, so it is never stored between the rows.
void AccodaRighe(std::vector<RigaDocumento> &righe, const std::vector<RigaDocumento> &nuove);

// The button's action: shows the window and takes its rows.
void EseguiImportaListino(AppContext &ctx, frmFatturazione &f);

