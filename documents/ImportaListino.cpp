// The document window's import of a supplier's list.
#include "documents/ImportaListino.h"

#include "data/modGlobal.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "lists/frmImportaLista.h"
#include "platform/iGrid.h"

std::vector<RigaDocumento> RigheDaListino(const iGrid &g)
{
    std::vector<RigaDocumento> righe;
    const int n = g.RowCount();
    righe.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        RigaDocumento r;
        r.Codice = NullStr(g.CellValue(i, "CODICE"));
        r.Descrizione = NullStr(g.CellValue(i, "DESCRIZIONE"));
        r.CodIva = NullStr(g.CellValue(i, "CODIVA"));
        const double quantita = ValNum(g.CellValue(i, "QUANTITA"));
        const double costo = ValNum(g.CellValue(i, "COSTO"));
        r.Quantita = quantita;
        // The cost as listed, not converted for VAT; the total keeps the
        // product's precision.
        r.Prezzo = Currency::fromDouble(costo);
        r.Sconto = 0;
        r.Totale = Currency::fromDouble(costo * quantita);
        righe.push_back(r);
    }
    return righe;
}

void EseguiImportaListino(AppContext &ctx, frmFatturazione &f)
{
    frmImportaLista finestra(ctx, &f);
    finestra.exec();
    if (finestra.tag() != QLatin1String("OK"))
        return;
    std::vector<RigaDocumento> righe = f.Righe().Righe();
    const std::vector<RigaDocumento> nuove = RigheDaListino(finestra.Griglia());
    righe.insert(righe.end(), nuove.begin(), nuove.end());
    f.Righe().CaricaRighe(righe);
    if (auto *g = f.findChild<iGrid *>(QStringLiteral("iGridFat")); g && g->RowCount() > 0)
        g->SetCurRow(g->RowCount());
    f.Totalizza();
}

void InstallaImportaListino(AppContext &ctx)
{
    AzioniDocumento().ImportaXls = [&ctx](frmFatturazione &f) { EseguiImportaListino(ctx, f); };
}
