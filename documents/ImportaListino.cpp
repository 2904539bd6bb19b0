// The document window's import of a supplier's list.
#include "documents/ImportaListino.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "documents/RigheFattura.h"
#include "documents/frmFatturazione.h"
#include "lists/frmImportaLista.h"
#include "lists/ImporterAnteprima.h"

std::vector<RigaDocumento> RigheDaListino(const std::vector<RigaAnteprima> &anteprima,
                                          const std::function<QString(const QString &, const QString &)> &codiceIva)
{
    std::vector<RigaDocumento> righe;
    righe.reserve(anteprima.size());
    for (const RigaAnteprima &a : anteprima) {
        RigaDocumento r;
        r.Codice = a.Codice;
        r.Descrizione = a.Descrizione;
        r.CodIva = codiceIva(r.Codice, a.CodIva);
        const double quantita = ValNum(a.Quantita);
        const double costo = ValNum(a.Costo);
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
    AccodaRighe(righe, RigheDaListino(finestra.Anteprima(), codiceIva));
    f.MostraRighe(righe);
    f.Totalizza();
}
