// Goods-and-services and payment blocks: the Add operations of their lists.
#include "einvoice/DatiBeniServizi.h"

// Builds the entries of the goods-and-services and payment lists. Each Add makes a fresh item,
// sets its values from the arguments, and only then hands it to append, whose result it returns,
// so an item is complete when it enters its list. Rates, amounts and totals are taken as the
// caller gives them; none is computed from another here. Nested lists arrive as shared pointers,
// which a line and a payment term treat differently when they are null.
CodiceArticolo::ItemPtr CodiceArticolo::Add(const QString &CodiceTipo, const QString &CodiceValore,
                                            const QString &sKey)
{
    auto item = std::make_shared<CodiceArticoloType>();
    item->setCodiceTipo(CodiceTipo);
    item->setCodiceValore(CodiceValore);
    return append(std::move(item), sKey);
}

// Makes the same item type as the document-level ScontoMaggiorazione list, so a new field on that
// type has to be set in both Add methods.
ScontoMaggiorazioneDettaglio::ItemPtr ScontoMaggiorazioneDettaglio::Add(const QString &Tipo, float Percentuale,
                                                                        Currency Importo, const QString &sKey)
{
    auto item = std::make_shared<ScontoMaggiorazioneType>();
    item->setTipo(Tipo);
    item->setPercentuale(Percentuale);
    item->setImporto(Importo);
    return append(std::move(item), sKey);
}

// PrezzoTotale is not worked out from the other arguments: for a Quantita of 3 at a PrezzoUnitario
// of 10, the caller must pass 30 itself, less or plus any discount or surcharge. The collections
// passed in stay shared, so giving one collection to two lines makes a later change show in both.
DettaglioLinee::ItemPtr DettaglioLinee::Add(qint32 NumeroLinea, const QString &TipoCessionePrestazione,
                                            std::shared_ptr<::CodiceArticolo> CodiceArticolo,
                                            const QString &Descrizione, float Quantita, const QString &UnitaMisura,
                                            const QString &DataInizioPeriodo, const QString &DataFinePeriodo,
                                            double PrezzoUnitario,
                                            std::shared_ptr<::ScontoMaggiorazioneDettaglio> ScontoMaggiorazioneDettaglio,
                                            Currency PrezzoTotale, float AliquotaIva, const QString &Ritenuta,
                                            const QString &Natura, const QString &RiferimentoAmministrazione,
                                            std::shared_ptr<AltriDatiGestionaliType> AltriDatiGestionali,
                                            const QString &sKey)
{
    auto line = std::make_shared<DettaglioLineeType>();
    line->setNumeroLinea(NumeroLinea);
    line->setTipoCessionePrestazione(TipoCessionePrestazione);
    line->setDescrizione(Descrizione);
    line->setQuantita(Quantita);
    line->setUnitaMisura(UnitaMisura);
    line->setDataInizioPeriodo(DataInizioPeriodo);
    line->setDataFinePeriodo(DataFinePeriodo);
    line->setPrezzoUnitario(PrezzoUnitario);
    line->setPrezzoTotale(PrezzoTotale);
    line->setAliquotaIva(AliquotaIva);
    line->setRitenuta(Ritenuta);
    line->setNatura(Natura);
    line->setRiferimentoAmministrazione(RiferimentoAmministrazione);
    // The parameter hides the class of the same name inside this body, so the leading :: is needed
    // to name the type. The pointer is tested before it is moved from, and only the chosen branch
    // runs, so no spare collection is made when the caller supplies one.
    line->setCodiceArticolo(CodiceArticolo ? std::move(CodiceArticolo) : std::make_shared<::CodiceArticolo>());
    line->setScontoMaggiorazioneDettaglio(ScontoMaggiorazioneDettaglio
                                              ? std::move(ScontoMaggiorazioneDettaglio)
                                              : std::make_shared<::ScontoMaggiorazioneDettaglio>());
    // This property is optional and would otherwise stay null, so the replacement is what lets
    // callers use it on the returned line without a test. An object being present therefore does
    // not mean that the caller supplied data.
    line->setAltriDatiGestionali(AltriDatiGestionali ? std::move(AltriDatiGestionali)
                                                     : std::make_shared<AltriDatiGestionaliType>());
    return append(std::move(line), sKey);
}

// Four Currency arguments stand in a row, so the compiler cannot catch a swap: additional
// expenses, rounding, taxable amount, tax. For a taxable amount of 100 at a rate of 22, the caller
// passes 100 and then 22 as Imposta.
DatiRiepilogo::ItemPtr DatiRiepilogo::Add(float AliquotaIva, const QString &Natura, Currency SpeseAccessorie,
                                          Currency Arrotondamento, Currency ImponibileImporto, Currency Imposta,
                                          const QString &EsigibilitaIva, const QString &RiferimentoNormativo)
{
    auto item = std::make_shared<DatiRiepilogoType>();
    item->setAliquotaIva(AliquotaIva);
    item->setNatura(Natura);
    item->setSpeseAccessorie(SpeseAccessorie);
    item->setArrotondamento(Arrotondamento);
    item->setImponibileImporto(ImponibileImporto);
    item->setImposta(Imposta);
    item->setEsigibilitaIva(EsigibilitaIva);
    item->setRiferimentoNormativo(RiferimentoNormativo);
    return append(std::move(item), QString());
}

// The bank codes are stored side by side as given; ABI and CAB are not derived from the IBAN here.
DettaglioPagamento::ItemPtr DettaglioPagamento::Add(const QString &ModalitaPagamento,
                                                    const QString &DataScadenzaPagamento, Currency ImportoPagamento,
                                                    const QString &IBAN, const QString &ABI, const QString &CAB,
                                                    const QString &CodicePagamento)
{
    auto item = std::make_shared<DettaglioPagamentoType>();
    item->setModalitaPagamento(ModalitaPagamento);
    item->setDataScadenzaPagamento(DataScadenzaPagamento);
    item->setImportoPagamento(ImportoPagamento);
    item->setIBAN(IBAN);
    item->setABI(ABI);
    item->setCAB(CAB);
    item->setCodicePagamento(CodicePagamento);
    return append(std::move(item), QString());
}

DatiPagamento::ItemPtr DatiPagamento::Add(const QString &CondizioniPagamento,
                                          std::shared_ptr<::DettaglioPagamento> DettaglioPagamento,
                                          const QString &sKey)
{
    auto item = std::make_shared<DatiPagamentoType>();
    item->setCondizioniPagamento(CondizioniPagamento);
    // Moved in without a null test, unlike the nested objects of DettaglioLinee::Add. A caller
    // that keeps its own pointer to the list can still add instalments after this call.
    item->setDettaglioPagamento(std::move(DettaglioPagamento));
    return append(std::move(item), sKey);
}
