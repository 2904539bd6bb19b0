// The driver of model 22: the RCH Onda, a PRINTF printer on the serial port
// with its own frame form (a longer length and a blank before the sequence
// digit), waits that never let window messages run, rows sent at once, the
// RT mode learnt at the receipt opening, and a smaller member set.
#pragma once

#include "fiscal/drivers/rch/PrintfComandi.h"

class RCH_ONDA : public PrintfComandi
{
public:
    static constexpr long kModello = 22;
    inline static const char kTotalizzatori[] = "CONTANTE:1|ASSEGNI:3|CARTE:4|BANCOMAT:4|NONPAGATO:2";
    explicit RCH_ONDA(EcrState &stato);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaChiusuraFiscale() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    QString GetSerialNo() override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;

    // Members this printer does not have.
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria) override;
    long InviaRigaOmaggio() override;
    long InviaBarcode(const QString &Barcode) override;
    long BuonoMonouso(Currency Importo) override;
    long StornoAcconto(Currency Importo) override;
    long ScontoPagare(Currency Importo) override;

protected:
    int Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto) override;
};
