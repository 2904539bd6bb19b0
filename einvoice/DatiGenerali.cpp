// General-data block of the invoice body: the Add operations of its lists.
#include "einvoice/DatiGenerali.h"

// Builds the entries of the general-data lists. Each Add fills a new item and appends it under the
// caller's key, either itself or through addItem, which the related-document lists share. Receipts
// and linked invoices then pass the result to withLine, which adds the first line reference once
// the item has already been appended. Related documents and delivery notes start with a reference
// list of their own, which callers can extend through the returned item.
RiferimentoNumeroLinea::ItemPtr RiferimentoNumeroLinea::Add(qint32 NumeroLinea, const QString &sKey)
{
    auto item = std::make_shared<RiferimentoNumeroLineaType>();
    item->setNumeroLinea(NumeroLinea);
    return append(std::move(item), sKey);
}

// The contribution comes before the base it is calculated on, and both are Currency, so a swap
// compiles unnoticed. With AlCassa 4 and a base of 1000, the caller passes 40 and then 1000;
// AliquotaIva is a separate rate.
DatiCassaPrevidenziale::ItemPtr DatiCassaPrevidenziale::Add(const QString &TipoCassa, float AlCassa,
                                                            Currency ImportoContributoCassa, Currency ImponibileCassa,
                                                            float AliquotaIva, const QString &Ritenuta,
                                                            const QString &Natura,
                                                            const QString &RiferimentoAmministrazione,
                                                            const QString &sKey)
{
    auto item = std::make_shared<DatiCassaPrevidenzialeType>();
    item->setTipoCassa(TipoCassa);
    item->setAlCassa(AlCassa);
    item->setImportoContributoCassa(ImportoContributoCassa);
    item->setImponibileCassa(ImponibileCassa);
    item->setAliquotaIva(AliquotaIva);
    item->setRitenuta(Ritenuta);
    item->setNatura(Natura);
    item->setRiferimentoAmministrazione(RiferimentoAmministrazione);
    return append(std::move(item), sKey);
}

// Percentuale and Importo are both stored as given; neither is worked out from the other.
ScontoMaggiorazione::ItemPtr ScontoMaggiorazione::Add(const QString &Tipo, float Percentuale, Currency Importo,
                                                      const QString &sKey)
{
    auto item = std::make_shared<ScontoMaggiorazioneType>();
    item->setTipo(Tipo);
    item->setPercentuale(Percentuale);
    item->setImporto(Importo);
    return append(std::move(item), sKey);
}

// Every parameter is a QString, so the compiler cannot catch two in the wrong order; the Add
// methods of the five derived lists must pass them exactly in this sequence.
DatiDocumentiCorrelati::ItemPtr DatiDocumentiCorrelati::addItem(const QString &IdDocumento, const QString &Data,
                                                                const QString &NumItem,
                                                                const QString &CodiceCommessaConvenzione,
                                                                const QString &CodiceCUP, const QString &CodiceCIG,
                                                                const QString &sKey)
{
    auto item = std::make_shared<DatiOrdineAcquistoType>();
    item->setIdDocumento(IdDocumento);
    item->setData(Data);
    item->setNumItem(NumItem);
    item->setCodiceCommessaConvenzione(CodiceCommessaConvenzione);
    item->setCodiceCUP(CodiceCUP);
    item->setCodiceCIG(CodiceCIG);
    // Every item gets a list of line references of its own.
    item->setRiferimentoNumeroLinea(std::make_shared<RiferimentoNumeroLinea>());
    return append(std::move(item), sKey);
}

namespace {

// Needs a non-null item that already has a reference list, which addItem provides. It takes the
// pointer by value and returns it, so the Add methods can chain it directly after addItem.
DatiDocumentiCorrelati::ItemPtr withLine(DatiDocumentiCorrelati::ItemPtr item, qint32 numeroLinea)
{
    // Zero stands for no line reference: 3 gives a list with one entry whose NumeroLinea is 3,
    // while 0 leaves the list empty. Other values, negative ones included, are added without a
    // range check.
    if (numeroLinea != 0)
        item->RiferimentoNumeroLinea()->Add(numeroLinea);
    return item;
}

} // namespace

// The number parameter hides the class RiferimentoNumeroLinea here, so code in this body that
// needs the type must write it with a leading ::.
DatiRicezione::ItemPtr DatiRicezione::Add(qint32 RiferimentoNumeroLinea, const QString &IdDocumento,
                                          const QString &Data, const QString &NumItem,
                                          const QString &CodiceCommessaConvenzione, const QString &CodiceCUP,
                                          const QString &CodiceCIG, const QString &sKey)
{
    return withLine(addItem(IdDocumento, Data, NumItem, CodiceCommessaConvenzione, CodiceCUP, CodiceCIG, sKey),
                    RiferimentoNumeroLinea);
}

// Takes the same two steps as DatiRicezione::Add; a change to the zero rule belongs in withLine,
// where both lists pick it up.
DatiFattureCollegate::ItemPtr DatiFattureCollegate::Add(qint32 RiferimentoNumeroLinea, const QString &IdDocumento,
                                                        const QString &Data, const QString &NumItem,
                                                        const QString &CodiceCommessaConvenzione,
                                                        const QString &CodiceCUP, const QString &CodiceCIG,
                                                        const QString &sKey)
{
    return withLine(addItem(IdDocumento, Data, NumItem, CodiceCommessaConvenzione, CodiceCUP, CodiceCIG, sKey),
                    RiferimentoNumeroLinea);
}

// Phase 0 still produces an item, unlike line number 0 in withLine.
DatiSAL::ItemPtr DatiSAL::Add(qint32 RiferimentoFase, const QString &sKey)
{
    auto item = std::make_shared<DatiSALType>();
    item->setRiferimentoFase(RiferimentoFase);
    return append(std::move(item), sKey);
}

DatiDDT::ItemPtr DatiDDT::Add(const QString &NumeroDDT, const QString &DataDDT, const QString &sKey)
{
    auto item = std::make_shared<DatiDDTType>();
    item->setNumeroDDT(NumeroDDT);
    item->setDataDDT(DataDDT);
    // Add takes no line number, so the note starts with no references; callers add them through
    // the returned item.
    item->setRiferimentoNumeroLinea(std::make_shared<RiferimentoNumeroLinea>());
    return append(std::move(item), sKey);
}
