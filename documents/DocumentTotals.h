// The document's VAT summary and totals from its plain rows, and the three
// look-ups the document's routines share: the rate and the electronic-invoice
// nature of a VAT code, the electronic-invoice method of a payment means.
#pragma once

#include "documents/DocumentoValori.h"

#include <QString>
#include <vector>

struct AppContext;

// A VAT code as the codes table (IVA) gives it.
struct CodiceIva
{
    QString Codice;             // IV_CODICE, trimmed
    QString Descrizione;
    float Aliquota = 0;         // IV_ALIQUOTA; Null reads as 0
    QString Nota;
};

// Where the totals find a VAT code. Found, missing, or not to be asked (the
// query could not run and the user has been told).
class FonteCodiciIva
{
public:
    enum class Esito { Trovato, Assente, Errore };
    virtual ~FonteCodiciIva() = default;
    virtual Esito Cerca(const QString &codice, CodiceIva &trovato) = 0;
};

// The codes of table IVA on the program's connection.
class CodiciIvaDb : public FonteCodiciIva
{
public:
    explicit CodiciIvaDb(AppContext &ctx) : m_ctx(ctx) {}
    Esito Cerca(const QString &codice, CodiceIva &trovato) override;

private:
    AppContext &m_ctx;
};

struct ParametriTotali
{
    // Prices include VAT: the price list is offered by the causal and the
    // company sells at VAT-inclusive prices.
    bool PrezziIvati = false;
    // The causal's CAU_TOTALEDIVERSO: "N" shows the totals as 0.
    QString TotaleDiverso;
};

// Message key of a row refused for a seventh VAT code.
inline constexpr const char *kChiaveTroppiCodiciIva = "TROPPICODICIIVA";

struct EsitoTotali
{
    TabellaRiepilogoIva RiepilogoIva;
    TotaliDocumento Totali;
    // Rows (indexes into the rows given) whose VAT code would be a seventh
    // one: they count nowhere, and the window refuses them with the message
    // of ChiaveMessaggio.
    std::vector<int> RigheRifiutate;
    QString ChiaveMessaggio;

    bool rifiutata(int riga) const;
};

// Rebuilds the VAT buckets and the totals from the visible rows. Buckets are
// filled in the order their codes first appear; rows of an empty VAT code
// count nowhere; a code the table lacks makes a bucket of rate 0. The tax is
// taken row by row and summed, each step rounded to the ten-thousandth.
EsitoTotali Totalizza(const std::vector<RigaDocumento> &righe, const ParametriTotali &parametri,
                      FonteCodiciIva &codici);

struct ProposteScadenza;
// The recomputation after every change of rows: the document's buckets and
// totals from its rows, then, when the type has a payment schedule
// (`proposte` not null), the schedule brought to the new total.
EsitoTotali RicalcolaDocumento(Documento &documento, const ParametriTotali &parametri, FonteCodiciIva &codici,
                               const ProposteScadenza *proposte);

// Whether one more row of VAT code `codice` fits the document's six buckets.
bool CodiceIvaAmmesso(const std::vector<RigaDocumento> &righe, const QString &codice);

// A row's total: quantity times price less the discount in percent, as
// money. The totals add up these amounts.
Currency TotaleRiga(double quantita, Currency prezzo, double sconto);

// A computed amount as money: to the nearest ten-thousandth, halves to even.
Currency ValutaDaNumero(double valore);

// IV_ALIQUOTA of the code as given (not trimmed); 0 when the table lacks it,
// its rate is Null or the query cannot be opened.
float AliquotaDiCodiceIVA(AppContext &ctx, const QString &codice);
// IV_NATURA of the code; "" when there is none.
QString NaturaIVA(AppContext &ctx, const QString &codice);
// ME_MP of the payment means (such as MP01); "" when there is none.
QString MezzoPagamentoFE(AppContext &ctx, qint32 codice);
