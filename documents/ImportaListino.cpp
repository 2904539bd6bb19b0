// The document window's import of a supplier's list.
#include "documents/ImportaListino.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "lists/frmImportaLista.h"
#include "platform/iGrid.h"

std::vector<RigaDocumento> RigheDaListino(const iGrid &g,
                                          const std::function<QString(const QString &, const QString &)> &codiceIva)
{
    std::vector<RigaDocumento> righe;
    const int n = g.RowCount();
    righe.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        RigaDocumento r;
        r.Codice = NullStr(g.CellValue(i, "CODICE"));
        r.Descrizione = NullStr(g.CellValue(i, "DESCRIZIONE"));
        r.CodIva = codiceIva(r.Codice, NullStr(g.CellValue(i, "CODIVA")));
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

void AccodaRighe(std::vector<RigaDocumento> &righe, const std::vector<RigaDocumento> &nuove)
{
    // A deleted stored row (hidden) is kept, whatever it holds.
    auto vuota = [](const RigaDocumento &r) {
        return r.Visibile && r.IdRiga == 0 && r.Codice.trimmed().isEmpty() && r.Descrizione.trimmed().isEmpty()
               && r.Quantita == 0 && r.Prezzo == Currency() && r.Totale == Currency();
    };
    if (!nuove.empty())
        while (!righe.empty() && vuota(righe.back()))
            righe.pop_back();
    righe.insert(righe.end(), nuove.begin(), nuove.end());
}

void EseguiImportaListino(AppContext &ctx, frmFatturazione &f)
{
    frmImportaLista finestra(ctx, &f);
    finestra.exec();
    if (finestra.tag() != QLatin1String("OK"))
        return;
    // The code the run's associations give the supplier's value; for a
    // value the user left without one, the article's own code as the run
    // left it (none for a new article: issuing then names the row).
    auto codiceIva = [&](const QString &codice, const QString &valore) {
        const QString scelto = finestra.CodiceIvaDocumento(valore);
        if (!scelto.isEmpty() || codice.isEmpty())
            return scelto;
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT AR_IVA FROM ARTICOLI WHERE AR_CODICE=?"), {codice})
            || rs.Eof())
            return QString();
        return rs.Str(0).trimmed();
    };
    std::vector<RigaDocumento> righe = f.Righe().Righe();
    AccodaRighe(righe, RigheDaListino(finestra.Griglia(), codiceIva));
    f.MostraRighe(righe);
    f.Totalizza();
}

void InstallaImportaListino(AppContext &ctx)
{
    AzioniDocumento().ImportaXls = [&ctx](frmFatturazione &f) { EseguiImportaListino(ctx, f); };
}
