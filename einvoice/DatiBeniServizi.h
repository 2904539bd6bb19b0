// The goods-and-services block of the invoice body (document lines with
// their article codes, line discounts and extra management data, and the VAT
// summary) and the payment block (payment terms with their instalments).
#pragma once

#include "einvoice/DatiGenerali.h"
#include "einvoice/FeModel.h"

// One CodiceArticolo element of a line.
class CodiceArticoloType : private FeNoCopy
{
public:
    CodiceArticoloType() = default;

    FE_TEXT(CodiceValore)
    FE_TEXT(CodiceTipo)
};

class CodiceArticolo : public FeCollection<CodiceArticoloType>
{
public:
    CodiceArticolo() = default;

    ItemPtr Add(const QString &CodiceTipo, const QString &CodiceValore, const QString &sKey = QString());
};

// A line's discounts and surcharges (the line's repeated ScontoMaggiorazione).
class ScontoMaggiorazioneDettaglio : public FeCollection<ScontoMaggiorazioneType>
{
public:
    ScontoMaggiorazioneDettaglio() = default;

    ItemPtr Add(const QString &Tipo, float Percentuale, Currency Importo, const QString &sKey = QString());
};

// One AltriDatiGestionali element; a line holds one.
class AltriDatiGestionaliType : private FeNoCopy
{
public:
    AltriDatiGestionaliType() = default;

    FE_TEXT(RiferimentoData)
    FE_VALUE(float, RiferimentoNumero)
    FE_TEXT(RiferimentoTesto)
    FE_TEXT(TipoDato)
};

// One document line. A line made by DettaglioLinee::Add always holds an
// AltriDatiGestionali object; one made otherwise holds none until a caller
// stores one.
class DettaglioLineeType : private FeNoCopy
{
public:
    DettaglioLineeType() = default;

    FE_OPTIONAL(AltriDatiGestionaliType, AltriDatiGestionali)
    FE_TEXT(RiferimentoAmministrazione)
    FE_TEXT(Natura)                         // enumNatura
    FE_TEXT(Ritenuta)
    FE_VALUE(float, AliquotaIva)            // schema element AliquotaIVA; 22 means 22 %
    FE_VALUE(Currency, PrezzoTotale)
    FE_LAZY(::ScontoMaggiorazioneDettaglio, ScontoMaggiorazioneDettaglio)
    FE_VALUE(double, PrezzoUnitario)
    FE_TEXT(DataFinePeriodo)
    FE_TEXT(DataInizioPeriodo)
    FE_TEXT(UnitaMisura)
    FE_VALUE(float, Quantita)
    FE_TEXT(Descrizione)
    FE_LAZY(::CodiceArticolo, CodiceArticolo)
    FE_TEXT(TipoCessionePrestazione)        // enumTipoCessionePrestazione
    FE_VALUE(qint32, NumeroLinea)
};

class DettaglioLinee : public FeCollection<DettaglioLineeType>
{
public:
    DettaglioLinee() = default;

    // Object arguments are stored as they are (shared, not copied); a null
    // one is replaced by a new empty collection or object.
    ItemPtr Add(qint32 NumeroLinea, const QString &TipoCessionePrestazione,
                std::shared_ptr<::CodiceArticolo> CodiceArticolo, const QString &Descrizione, float Quantita,
                const QString &UnitaMisura, const QString &DataInizioPeriodo, const QString &DataFinePeriodo,
                double PrezzoUnitario, std::shared_ptr<::ScontoMaggiorazioneDettaglio> ScontoMaggiorazioneDettaglio,
                Currency PrezzoTotale, float AliquotaIva, const QString &Ritenuta, const QString &Natura,
                const QString &RiferimentoAmministrazione,
                std::shared_ptr<AltriDatiGestionaliType> AltriDatiGestionali, const QString &sKey = QString());
};

// One VAT summary row (one per rate or nature).
class DatiRiepilogoType : private FeNoCopy
{
public:
    DatiRiepilogoType() = default;

    FE_TEXT(RiferimentoNormativo)
    FE_TEXT(EsigibilitaIva)                 // schema EsigibilitaIVA; enumEsigibilitaIVA
    FE_VALUE(Currency, Imposta)
    FE_VALUE(Currency, ImponibileImporto)
    FE_VALUE(Currency, Arrotondamento)
    FE_VALUE(Currency, SpeseAccessorie)
    FE_TEXT(Natura)                         // enumNatura
    FE_VALUE(float, AliquotaIva)            // schema AliquotaIVA; percent
};

// Unkeyed.
class DatiRiepilogo : public FeCollection<DatiRiepilogoType>
{
public:
    DatiRiepilogo() = default;

    ItemPtr Add(float AliquotaIva, const QString &Natura, Currency SpeseAccessorie, Currency Arrotondamento,
                Currency ImponibileImporto, Currency Imposta, const QString &EsigibilitaIva,
                const QString &RiferimentoNormativo);
};

// Schema DatiBeniServizi.
class DatiBeniServiziType : private FeNoCopy
{
public:
    DatiBeniServiziType() = default;

    FE_LAZY(::DatiRiepilogo, DatiRiepilogo)
    FE_LAZY(::DettaglioLinee, DettaglioLinee)
};

// One instalment. Beneficiario, the payment-term days and reference date, the
// post-office and receipt-signer fields, IstitutoFinanziario, BIC and the
// early-payment discount and late-payment penalty fields have no property.
class DettaglioPagamentoType : private FeNoCopy
{
public:
    DettaglioPagamentoType() = default;

    FE_TEXT(CodicePagamento)
    FE_TEXT(CAB)
    FE_TEXT(ABI)
    FE_TEXT(IBAN)
    FE_VALUE(Currency, ImportoPagamento)
    FE_TEXT(DataScadenzaPagamento)
    FE_TEXT(ModalitaPagamento)              // enumModalitaPagamento
};

// Unkeyed.
class DettaglioPagamento : public FeCollection<DettaglioPagamentoType>
{
public:
    DettaglioPagamento() = default;

    ItemPtr Add(const QString &ModalitaPagamento, const QString &DataScadenzaPagamento, Currency ImportoPagamento,
                const QString &IBAN, const QString &ABI, const QString &CAB, const QString &CodicePagamento);
};

// One DatiPagamento element: the terms and their instalments.
class DatiPagamentoType : private FeNoCopy
{
public:
    DatiPagamentoType() = default;

    FE_LAZY(::DettaglioPagamento, DettaglioPagamento)
    FE_TEXT(CondizioniPagamento)            // enumCondizioniPagamento
};

class DatiPagamento : public FeCollection<DatiPagamentoType>
{
public:
    DatiPagamento() = default;

    // A null DettaglioPagamento is stored as none: the item's getter then
    // makes an empty one.
    ItemPtr Add(const QString &CondizioniPagamento, std::shared_ptr<::DettaglioPagamento> DettaglioPagamento,
                const QString &sKey = QString());
};
