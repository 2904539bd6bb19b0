// The command members the two Custom RT drivers share: receipts and payments,
// voids and returns of past receipts, the non-fiscal document, closings and
// reports, journal prints, the reprint, header and courtesy lines, display.
// Only the exchange of one command differs between the serial and the network
// printer, plus the few members the network driver overrides.
#pragma once

#include "fiscal/drivers/custom/CustomRtLink.h"

class CustomRtComandi : public CustomRtLink
{
public:
    CustomRtComandi(EcrState &stato, long modello, std::unique_ptr<CustomRtScambio> scambio);

    bool PrendeCodiceLotteria(MembroLotteria membro) const override;

    // Receipts and payments.
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaRigaOmaggio() override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long ScontoPagare(Currency Importo) override;
    long BuonoMonouso(Currency Importo) override;
    long StornoAcconto(Currency Importo) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    long InviaBarcode(const QString &Barcode) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;

    // Voids, returns, the non-fiscal document, closings and the rest.
    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaRapportoTotali() override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long ClearDisplay() override;
    long InviaConferma() override;
    long ImpostaReparti(const QStringList &M) override;
    QStringList GetOrdineTotali() override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;

    // The tax code the close prints: letters and digits, at most this many.
    static constexpr int kMaxCodiceFiscale = 16;
    // Status polls while the void waits for the printer to be ready again,
    // and the pause between two of them (hundredths).
    static constexpr int kMaxAttesePronta = 60;
    static constexpr int kPausaAttesaPronta = 50;

protected:
    // Steps shared by the two openings: receipt state reset, serial number,
    // blank display, status check. Answers the status check.
    long PreparaApertura();
    long PreparaAnnullo();
    // The 3-007 data for a fixed totaliser; the network printer sends the
    // name and splits a ticket payment, changing `importo` to one ticket.
    virtual QByteArray DatiTotalizzatore(Currency &importo, int totalizzatore, int conteggio,
                                         const QString &nome) const;
    // Line 1 of the display after a payment and line 2 from its answer.
    void MostraPagamento(const QString &descrizione, Currency importo);

    // Number forms of the frames.
    static QByteArray Cifre(long long n, int cifre);
    static QByteArray Importo(Currency valore);     // cents, nine digits
    static QByteArray Centesimi(long long cents);   // nine digits
    static QByteArray Data(const QDateTime &d);     // ddmmyy
    // The field with its two-digit length in front.
    static QByteArray ConLunghezza(const QByteArray &testo);
    static QByteArray Riempi(const QByteArray &testo, int larghezza);

    // Receipt state.
    bool DocumentoNFAperto = false;
    bool ResoAperto = false;
    QString CodiceFiscaleCliente;
    QString TestoCortesia;
    Currency TotaleNF;
    Currency RestoNF;
    bool TotaleNFStampato = false;

private:
    long rigaNonFiscale(float Qta, Currency Prezzo, const QString &Descrizione, Currency ScontoValore, float Sconto);
    long pagamentoTesto(Currency Importo, const QString &TotType, int TotNum);
    QByteArray parteMatricola(const QString &LocMatricola) const;
    QByteArray dati7101(char modo, int NumChiusura, int NumSco, const QDateTime &DataSco) const;
    long attendiPronta();
    long ristampa();
};
