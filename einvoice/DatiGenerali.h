// The general-data block of the invoice body (schema element DatiGenerali):
// the document's own data with withholding tax, stamp duty, pension-fund
// contributions and document discounts; the five lists of related documents
// with their line references; work-progress phases; delivery notes; and the
// transport data with its carrier.
#pragma once

#include "einvoice/FatturaElettronicaHeader.h"
#include "einvoice/FeModel.h"

// One RiferimentoNumeroLinea element: a bare line number, wrapped.
class RiferimentoNumeroLineaType : private FeNoCopy
{
public:
    RiferimentoNumeroLineaType() = default;

    FE_VALUE(qint32, NumeroLinea)   // the NumeroLinea of an invoice line
};

class RiferimentoNumeroLinea : public FeCollection<RiferimentoNumeroLineaType>
{
public:
    RiferimentoNumeroLinea() = default;

    ItemPtr Add(qint32 NumeroLinea, const QString &sKey = QString());
};

// Withholding tax: one object, not a list.
class DatiRitenutaType : private FeNoCopy
{
public:
    DatiRitenutaType() = default;

    FE_VALUE(float, AliquotaRitenuta)       // percent
    FE_TEXT(CausalePagamento)               // enumCausalePagamento
    FE_VALUE(Currency, ImportoRitenuta)
    FE_TEXT(TipoRitenuta)                   // enumTipoRitenuta
};

// Stamp duty.
class DatiBolloType : private FeNoCopy
{
public:
    DatiBolloType() = default;

    FE_VALUE(Currency, ImportoBollo)
    FE_TEXT(BolloVirtuale)                  // "SI" when present
};

// One pension-fund contribution.
class DatiCassaPrevidenzialeType : private FeNoCopy
{
public:
    DatiCassaPrevidenzialeType() = default;

    FE_TEXT(RiferimentoAmministrazione)
    FE_TEXT(Natura)                         // enumNatura
    FE_TEXT(Ritenuta)                       // "SI" when present
    FE_VALUE(float, AliquotaIva)            // schema element AliquotaIVA, percent
    FE_VALUE(Currency, ImponibileCassa)
    FE_VALUE(Currency, ImportoContributoCassa)
    FE_VALUE(float, AlCassa)                // percent
    FE_TEXT(TipoCassa)                      // enumTipoCassa
};

class DatiCassaPrevidenziale : public FeCollection<DatiCassaPrevidenzialeType>
{
public:
    DatiCassaPrevidenziale() = default;

    ItemPtr Add(const QString &TipoCassa, float AlCassa, Currency ImportoContributoCassa, Currency ImponibileCassa,
                float AliquotaIva, const QString &Ritenuta, const QString &Natura,
                const QString &RiferimentoAmministrazione, const QString &sKey = QString());
};

// One discount or surcharge, of the document or of a line.
class ScontoMaggiorazioneType : private FeNoCopy
{
public:
    ScontoMaggiorazioneType() = default;

    FE_VALUE(Currency, Importo)
    FE_VALUE(float, Percentuale)            // 10 means ten per cent
    FE_TEXT(Tipo)                           // "SC" / "MG" (enumTipoScontoMaggiorazione)
};

// Document-level discounts and surcharges.
class ScontoMaggiorazione : public FeCollection<ScontoMaggiorazioneType>
{
public:
    ScontoMaggiorazione() = default;

    ItemPtr Add(const QString &Tipo, float Percentuale, Currency Importo, const QString &sKey = QString());
};

// One element of any of the five related-document lists (purchase orders,
// contracts, conventions, receipts, linked invoices), which share one schema
// type.
class DatiOrdineAcquistoType : private FeNoCopy
{
public:
    DatiOrdineAcquistoType() = default;

    FE_LAZY(::RiferimentoNumeroLinea, RiferimentoNumeroLinea)
    FE_TEXT(CodiceCIG)
    FE_TEXT(CodiceCUP)
    FE_TEXT(CodiceCommessaConvenzione)
    FE_TEXT(NumItem)
    FE_TEXT(Data)                           // date of the related document, "YYYY-MM-DD"
    FE_TEXT(IdDocumento)                    // its number
};

// What the five related-document lists have in common; a reader can walk any
// of them through this type.
class DatiDocumentiCorrelati : public FeCollection<DatiOrdineAcquistoType>
{
protected:
    DatiDocumentiCorrelati() = default;
    ItemPtr addItem(const QString &IdDocumento, const QString &Data, const QString &NumItem,
                    const QString &CodiceCommessaConvenzione, const QString &CodiceCUP, const QString &CodiceCIG,
                    const QString &sKey);
};

class DatiOrdineAcquisto : public DatiDocumentiCorrelati
{
public:
    DatiOrdineAcquisto() = default;
    ItemPtr Add(const QString &IdDocumento, const QString &Data, const QString &NumItem,
                const QString &CodiceCommessaConvenzione, const QString &CodiceCUP, const QString &CodiceCIG,
                const QString &sKey = QString())
    {
        return addItem(IdDocumento, Data, NumItem, CodiceCommessaConvenzione, CodiceCUP, CodiceCIG, sKey);
    }
};

class DatiContratto : public DatiDocumentiCorrelati
{
public:
    DatiContratto() = default;
    ItemPtr Add(const QString &IdDocumento, const QString &Data, const QString &NumItem,
                const QString &CodiceCommessaConvenzione, const QString &CodiceCUP, const QString &CodiceCIG,
                const QString &sKey = QString())
    {
        return addItem(IdDocumento, Data, NumItem, CodiceCommessaConvenzione, CodiceCUP, CodiceCIG, sKey);
    }
};

class DatiConvenzione : public DatiDocumentiCorrelati
{
public:
    DatiConvenzione() = default;
    ItemPtr Add(const QString &IdDocumento, const QString &Data, const QString &NumItem,
                const QString &CodiceCommessaConvenzione, const QString &CodiceCUP, const QString &CodiceCIG,
                const QString &sKey = QString())
    {
        return addItem(IdDocumento, Data, NumItem, CodiceCommessaConvenzione, CodiceCUP, CodiceCIG, sKey);
    }
};

// Receipts and linked invoices take a line number first: when it is not 0 the
// new item starts with that one line reference.
class DatiRicezione : public DatiDocumentiCorrelati
{
public:
    DatiRicezione() = default;
    ItemPtr Add(qint32 RiferimentoNumeroLinea, const QString &IdDocumento, const QString &Data,
                const QString &NumItem, const QString &CodiceCommessaConvenzione, const QString &CodiceCUP,
                const QString &CodiceCIG, const QString &sKey = QString());
};

class DatiFattureCollegate : public DatiDocumentiCorrelati
{
public:
    DatiFattureCollegate() = default;
    ItemPtr Add(qint32 RiferimentoNumeroLinea, const QString &IdDocumento, const QString &Data,
                const QString &NumItem, const QString &CodiceCommessaConvenzione, const QString &CodiceCUP,
                const QString &CodiceCIG, const QString &sKey = QString());
};

// One work-progress phase.
class DatiSALType : private FeNoCopy
{
public:
    DatiSALType() = default;

    FE_VALUE(qint32, RiferimentoFase)
};

class DatiSAL : public FeCollection<DatiSALType>
{
public:
    DatiSAL() = default;

    ItemPtr Add(qint32 RiferimentoFase, const QString &sKey = QString());
};

// One delivery note (DDT: documento di trasporto).
class DatiDDTType : private FeNoCopy
{
public:
    DatiDDTType() = default;

    FE_LAZY(::RiferimentoNumeroLinea, RiferimentoNumeroLinea)
    FE_TEXT(DataDDT)                        // "YYYY-MM-DD"
    FE_TEXT(NumeroDDT)
};

class DatiDDT : public FeCollection<DatiDDTType>
{
public:
    DatiDDT() = default;

    ItemPtr Add(const QString &NumeroDDT, const QString &DataDDT, const QString &sKey = QString());
};

// The carrier (schema element DatiAnagraficiVettore). Its name and VAT
// identifier hold nothing until a caller stores them; a carrier stored into
// DatiTrasportoType must hold both.
class AnagraficaVettoreType : private FeNoCopy
{
public:
    AnagraficaVettoreType() = default;

    FE_TEXT(NumeroLicenzaGuida)
    FE_OPTIONAL(AnagraficaType, Anagrafica)
    FE_TEXT(CodiceFiscale)
    FE_OPTIONAL(IdFiscaleType, IdFiscaleIVA)
};

// Transport data. The delivery address and the carrier hold nothing until a
// caller stores one; readers test them first.
class DatiTrasportoType : private FeNoCopy
{
public:
    DatiTrasportoType() = default;

    FE_TEXT(DataOraConsegna)
    FE_OPTIONAL(IndirizzoType, IndirizzoResa)
    FE_TEXT(TipoResa)                       // enumTipoResa
    FE_TEXT(DataInizioTrasporto)
    FE_TEXT(DataOraRitiro)
    FE_VALUE(float, PesoNetto)
    FE_VALUE(float, PesoLordo)
    FE_TEXT(UnitaMisuraPeso)
    FE_TEXT(Descrizione)
    FE_VALUE(qint32, NumeroColli)
    FE_TEXT(CausaleTrasporto)
    FE_TEXT(MezzoTrasporto)
    FE_OPTIONAL(AnagraficaVettoreType, DatiAnagraficiVettore)
};

// The document's own data. The schema's repeated Causale is held as three
// texts, Causale, Causale2 and Causale3, in that order.
class DatiGeneraliDocumentoType : private FeNoCopy
{
public:
    DatiGeneraliDocumentoType() = default;

    FE_TEXT(Art73)                          // "SI" when present
    FE_VALUE(Currency, Arrotondamento)
    FE_VALUE(Currency, ImportoTotaleDocumento)
    FE_TEXT(Causale)
    FE_TEXT(Causale2)
    FE_TEXT(Causale3)
    FE_LAZY(::ScontoMaggiorazione, ScontoMaggiorazione)
    // Created with the document and never re-created: nullptr once a caller
    // stored none.
    FE_OBJECT(::DatiCassaPrevidenziale, DatiCassaPrevidenziale)
    FE_OBJECT(DatiBolloType, DatiBollo)
    FE_OBJECT(DatiRitenutaType, DatiRitenuta)
    FE_TEXT(Numero)
    FE_TEXT(Data)                           // "YYYY-MM-DD"
    FE_TEXT(Divisa)                         // "EUR"
    FE_TEXT(TipoDocumento)                  // enumTipoDocumento
};

// Schema element DatiGenerali; FatturaPrincipale has no property.
class DatiGeneraliType : private FeNoCopy
{
public:
    DatiGeneraliType() = default;

    FE_OBJECT(DatiTrasportoType, DatiTrasporto)
    FE_LAZY(::DatiDDT, DatiDDT)
    FE_LAZY(::DatiSAL, DatiSAL)
    FE_LAZY(::DatiFattureCollegate, DatiFattureCollegate)
    FE_LAZY(::DatiRicezione, DatiRicezione)
    FE_LAZY(::DatiConvenzione, DatiConvenzione)
    FE_LAZY(::DatiContratto, DatiContratto)
    FE_LAZY(::DatiOrdineAcquisto, DatiOrdineAcquisto)
    FE_OBJECT(DatiGeneraliDocumentoType, DatiGeneraliDocumento)
};
