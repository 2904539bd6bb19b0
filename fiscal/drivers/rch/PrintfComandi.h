// The command members of the RCH PRINTF drivers: the receipt (rows held
// pending until the next call, so that a gift call can still turn the last
// row into a gift row), payments by totaliser, printed lines, closings and
// reports, programming, RT voids and returns, the non-fiscal document and
// the drawer. The serial and the TCP printers share them all; the TCP and
// the Onda printers override the few that differ.
#pragma once

#include "fiscal/drivers/rch/PrintfLink.h"

#include <utility>
#include <vector>

class PrintfComandi : public PrintfLink
{
public:
    PrintfComandi(EcrState &stato, const VariantePrintf &variante);

    bool PrendeCodiceLotteria(MembroLotteria membro) const override;

    // Receipts and payments.
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaRigaOmaggio() override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long InviaTesto(const QString &Testo) override;
    long InviaBarcode(const QString &Barcode) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long BuonoMonouso(Currency Importo) override;
    long StornoAcconto(Currency Importo) override;
    long ScontoPagare(Currency Importo) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long ClearDisplay() override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &Riga) override;

    // Closings, reports, programming, voids and returns, the rest.
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaRapportoTotali() override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    long ImpostaReparti(const QStringList &M) override;
    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    QStringList GetOrdineTotali() override;

    // The name of the closing record, in the program folder unless the
    // set-up window's prefix names a folder of its own.
    QString FileUltimaChiusura() const;
    // Longest lottery code, and tax code, the printer takes.
    static constexpr int kMaxCodiceLotteria = 8;
    static constexpr int kMaxCodiceFiscale = 16;

protected:
    // Sends the pending row and its discount step; the first failure is
    // answered. The pending row is gone afterwards whatever the result.
    long InviaRigaSospesa();
    long InviaSconto(Currency valore, float percento);
    void ScartaRigaSospesa();
    // The row's data: "R", department, "/$", price, quantity, description.
    QByteArray DatiRiga(float Qta, Currency Prezzo, int Reparto, const QByteArray &descrizione) const;
    // The totaliser of a payment kind; `buoniPasto` when it is the meal-ticket kind.
    virtual int Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto);
    int TotalizzatoreGenerico(int TotNum) const;
    long InviaLotteria(const QString &CodiceLotteria);
    // The queued barcodes, as the close prints them; their results are not used.
    void InviaBarcodeInCoda();
    long PagamentoSpeciale(Currency Importo, const char *coda);
    long PerRiferimento(char modo, const QDateTime &DataSco, const QString &Valore);
    bool StessaStampante(const QString &LocMatricola) const;
    static QByteArray Centesimi(Currency valore);
    static QByteArray Quantita(float qta);
    static QByteArray Data(const QDateTime &d);
    static QByteArray Riempi(const QByteArray &testo, int larghezza);

    QByteArray m_rigaSospesa;
    Currency m_scontoValoreSospeso;
    float m_scontoSospeso = 0;
    bool m_righeDopoSubtotale = false;
    bool m_resoAperto = false;
    Currency m_importoUltimaRiga;
    int m_repartoUltimaRiga = 0;
    QByteArray m_descrizioneUltimaRiga;
    std::vector<std::pair<QString, QString>> m_barcode;
};
