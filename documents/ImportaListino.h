// The document window's import of a supplier's list: the import window is
// shown modally and, after a completed run, each of its preview rows becomes
// a new row of the document (code, description, VAT code and quantity as
// listed, the cost as price, no discount, cost times quantity as total).
#pragma once

struct AppContext;
class frmFatturazione;
class iGrid;

#include "documents/DocumentoValori.h"

#include <vector>

// The document rows of the import window's preview grid, in its order.
std::vector<RigaDocumento> RigheDaListino(const iGrid &anteprima);

// The button's action: shows the window and takes its rows.
void EseguiImportaListino(AppContext &ctx, frmFatturazione &f);

// Installs the action on the document window's button.
void InstallaImportaListino(AppContext &ctx);
