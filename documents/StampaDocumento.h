// The printed sales document: the document window's rows, head, customer,
// totals and VAT summary, with the shop's header and logo, poured into one of
// the document templates of the data folder (fattura.vkr, ddt.vkr, …,
// listaarticoli.vkr) one row and one page at a time. The header fields and
// the logo are also what the other printed pages of the program carry.
#pragma once

#include "reports/ObjectCollections.h"

#include <QSize>
#include <QString>

struct AppContext;
struct DatiAzienda;
struct Documento;

// Prints `doc` through `fileModello` (a full path in the data folder): in
// the report preview, or with `anteprima` false at once on the program's
// current printer. No file there: nothing is printed. A failure while
// filling the pages ends the print and is thrown once the report run is
// over.
void StampaDocumento(AppContext &ctx, const Documento &doc, const QString &fileModello, bool anteprima);

// The logo of printed pages: the file of LOGOPATH (per-user DEFAULT
// settings, logo.jpg in the program folder when unset) with its size in
// pixels. No file, or one that is no picture that can be read: no logo.
struct LogoStampa
{
    QString percorso;          // "" for none
    QSize dimensioni;
    bool presente() const { return !percorso.isEmpty(); }
};
LogoStampa LeggiLogoStampa();

// The shop's header of a page: AZ_LOGO (the logo's box refitted to the
// picture's proportions, or nothing without a logo) and the company fields.
// With `etichettaCodici` the joined codes AZ_CF_PIVA carry the label
// "C.F./P.IVA" in front, as the documents print them.
void CampiAzienda(const DatiAzienda &azienda, const LogoStampa &logo, const Quindaro::VariableObjects &V,
                  bool etichettaCodici);
