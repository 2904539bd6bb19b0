// VAT buckets and totals of a document, and the VAT and payment look-ups.
#include "documents/DocumentTotals.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/RegoleNumeri.h"
#include "documents/PaymentSchedule.h"

#include <algorithm>
#include <cmath>

Currency ValutaDaNumero(double valore)
{
    // The product is taken in extended precision and rounded in the default
    // rounding mode, which sends halves to the even neighbour.
    const long double scaled = static_cast<long double>(valore) * Currency::kScale;
    return Currency::fromRaw(static_cast<int64_t>(std::llrintl(scaled)));
}

Currency TotaleRiga(double quantita, Currency prezzo, double sconto)
{
    return ValutaDaNumero(quantita * prezzo.toDouble() * (1.0 - sconto / 100.0));
}

FonteCodiciIva::Esito CodiciIvaDb::Cerca(const QString &codice, CodiceIva &trovato)
{
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs,
                       QStringLiteral("SELECT IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NOTE FROM IVA WHERE IV_CODICE = ?"),
                       {codice}))
        return Esito::Errore;
    if (rs.Eof())
        return Esito::Assente;
    trovato.Codice = rs.Str(QStringLiteral("IV_CODICE")).trimmed();
    trovato.Descrizione = rs.Str(QStringLiteral("IV_DESCRIZIONE"));
    // A code saved without a rate is a code of rate 0, not a reason to stop
    // the totals half way.
    trovato.Aliquota = rs.IsNull(QStringLiteral("IV_ALIQUOTA")) ? 0.0f
                                                                : static_cast<float>(rs.Dbl(QStringLiteral("IV_ALIQUOTA")));
    trovato.Nota = rs.Str(QStringLiteral("IV_NOTE"));
    return Esito::Trovato;
}

bool EsitoTotali::rifiutata(int riga) const
{
    return std::find(RigheRifiutate.begin(), RigheRifiutate.end(), riga) != RigheRifiutate.end();
}

namespace {

// The bucket of a code: its own, or the first free one. The buckets' codes
// are set trimmed below, so they compare as they are.
int vocePerCodice(const TabellaRiepilogoIva &voci, const QString &codice, bool &libera)
{
    for (int i = 0; i < kVociRiepilogoIva; ++i) {
        if (voci[i].Codice.isEmpty()) {
            libera = true;
            return i;
        }
        if (voci[i].Codice == codice) {
            libera = false;
            return i;
        }
    }
    libera = false;
    return -1;
}

} // namespace

EsitoTotali Totalizza(const std::vector<RigaDocumento> &righe, const ParametriTotali &parametri,
                      FonteCodiciIva &codici)
{
    EsitoTotali esito;
    TabellaRiepilogoIva &voci = esito.RiepilogoIva;

    for (int n = 0; n < int(righe.size()); ++n) {
        const RigaDocumento &riga = righe[size_t(n)];
        if (!riga.Visibile)
            continue;
        const QString codice = riga.CodIva.trimmed();
        // A row without a VAT code belongs to no bucket: it would only hold a
        // free one until the next code overwrote it.
        if (codice.isEmpty())
            continue;
        const double t = riga.Totale.toDouble();

        bool libera = false;
        const int i = vocePerCodice(voci, codice, libera);
        if (i < 0) {
            // Six codes already: this row is refused rather than dropped from
            // the totals without a word.
            esito.RigheRifiutate.push_back(n);
            continue;
        }
        VoceRiepilogoIva &voce = voci[size_t(i)];
        if (libera) {
            CodiceIva trovato;
            switch (codici.Cerca(codice, trovato)) {
            case FonteCodiciIva::Esito::Errore:
                continue;   // the user has been told; the row counts nowhere
            case FonteCodiciIva::Esito::Assente:
                voce.Codice = codice;
                break;
            case FonteCodiciIva::Esito::Trovato:
                voce.Codice = trovato.Codice;
                voce.Descrizione = trovato.Descrizione;
                voce.Aliquota = trovato.Aliquota;
                voce.Nota = VoceRiepilogoIva::notaFissa(trovato.Nota);
                break;
            }
            const float r = voce.Aliquota;
            if (parametri.PrezziIvati) {
                voce.Imponibile = ValutaDaNumero(ScorporaIva(t, r, PrecisioneIva::Singola));
                // The first row's tax is taken on the net part as already
                // rounded to money, times the rate's hundredth in single
                // precision.
                voce.Imposta = ValutaDaNumero(voce.Imponibile.toDouble() * double(r / 100.0f));
            } else {
                voce.Imponibile = ValutaDaNumero(t);
                voce.Imposta = ValutaDaNumero(t * double(r) / 100.0);
            }
        } else {
            const float r = voce.Aliquota;
            if (parametri.PrezziIvati) {
                // Later rows take the tax on the net part before it is rounded.
                const double netto = ScorporaIva(t, r, PrecisioneIva::Singola);
                voce.Imponibile = ValutaDaNumero(voce.Imponibile.toDouble() + netto);
                voce.Imposta = ValutaDaNumero(voce.Imposta.toDouble() + netto * double(r) / 100.0);
            } else {
                voce.Imponibile = ValutaDaNumero(voce.Imponibile.toDouble() + t);
                voce.Imposta = ValutaDaNumero(voce.Imposta.toDouble() + t * double(r) / 100.0);
            }
        }
    }

    TotaliDocumento &tot = esito.Totali;
    for (const VoceRiepilogoIva &voce : voci) {
        if (voce.libera())
            continue;
        tot.Imponibile += voce.Imponibile;
        tot.Iva += voce.Imposta;
        tot.Totale += voce.Imponibile + voce.Imposta;
    }
    if (parametri.TotaleDiverso == QLatin1String("N"))
        tot = TotaliDocumento();
    if (!esito.RigheRifiutate.empty())
        esito.ChiaveMessaggio = QString::fromLatin1(kChiaveTroppiCodiciIva);
    return esito;
}

EsitoTotali RicalcolaDocumento(Documento &documento, const ParametriTotali &parametri, FonteCodiciIva &codici,
                               const ProposteScadenza *proposte)
{
    EsitoTotali esito = Totalizza(documento.Righe, parametri, codici);
    documento.RiepilogoIva = esito.RiepilogoIva;
    documento.Totali = esito.Totali;
    if (proposte)
        AllineaScadenze(documento.Scadenze, esito.Totali.Totale, *proposte);
    return esito;
}

bool CodiceIvaAmmesso(const std::vector<RigaDocumento> &righe, const QString &codiceIn)
{
    const QString codice = codiceIn.trimmed();
    if (codice.isEmpty())
        return true;
    QStringList codici;
    for (const RigaDocumento &riga : righe) {
        const QString c = riga.CodIva.trimmed();
        if (!riga.Visibile || c.isEmpty() || codici.contains(c))
            continue;
        if (codici.size() == kVociRiepilogoIva)
            break;
        codici << c;
    }
    return codici.contains(codice) || codici.size() < kVociRiepilogoIva;
}

float AliquotaDiCodiceIVA(AppContext &ctx, const QString &codice)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT IV_ALIQUOTA FROM IVA WHERE IV_CODICE = ?"), {codice}))
        return 0;
    if (rs.Eof())
        return 0;
    return static_cast<float>(rs.Dbl(QStringLiteral("IV_ALIQUOTA")));
}

QString NaturaIVA(AppContext &ctx, const QString &codice)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT IV_NATURA FROM IVA WHERE IV_CODICE = ?"), {codice}))
        return QString();
    return rs.Eof() ? QString() : rs.Str(QStringLiteral("IV_NATURA"));
}

QString MezzoPagamentoFE(AppContext &ctx, qint32 codice)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT ME_MP FROM MEZZI WHERE ME_CODE = ?"), {codice}))
        return QString();
    return rs.Eof() ? QString() : rs.Str(QStringLiteral("ME_MP"));
}
