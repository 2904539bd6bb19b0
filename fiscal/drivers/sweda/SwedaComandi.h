// The member set of the Sweda drivers over the key-line link: receipts
// (opening clear, sale lines with quantity and discount, subtotal with its
// discount, the customer's tax code, payments), free text, drawer, reports,
// the VAT journal and the daily closing with its date repair. The four models
// share these members; what sets a model apart (when the tax code goes out,
// how a discount on the subtotal is typed, the lines of the closing and the
// journal, the key lock the 204 switches) is given by its rules and by the
// few members a model overrides.
#pragma once

#include "fiscal/drivers/sweda/SwedaLinea.h"

struct RegoleSweda
{
    // When the customer's tax code goes out: at once, or kept for the first
    // payment under FC_MODE 1, or always kept for the first payment.
    enum class Codice { ConFcMode, Subito, AlTotale };
    Codice codice = Codice::ConFcMode;
    // The subtotal that goes before a kept tax code.
    enum class SubtotaleCodice { SeNonInviato, Sempre, ConFcModeSeNonInviato };
    SubtotaleCodice subtotaleCodice = SubtotaleCodice::SeNonInviato;
    // Pauses of INTER_MSG_DELAY after a tax code kept, and after one sent.
    int pauseCodiceTrattenuto = 0;
    int pauseCodiceInviato = 1;
    // An amount discount on the subtotal: typed with its decimals, as whole
    // cents cut, or as the cents text (rounded, leading zeros kept).
    enum class ScontoImporto { Decimali, CentesimiTroncati, Centesimi };
    ScontoImporto scontoImporto = ScontoImporto::Decimali;
    // A percent on the subtotal typed as a whole number, and preferred to
    // an amount when both are given.
    bool percentoIntero = false;
    // Free text cleaned at CLEAN_CHARS_LEVEL (else only the control bytes go).
    bool testoPulito = true;
    // The daily closing, the date repair and the VAT journal: lock and keys.
    char chiaveZ = '0';
    QByteArray tastiZ = "021T1";
    char chiaveData = 'X';
    char chiaveGiornale = '0';
    QByteArray tastiGiornale = "01T1";
    // The totals report types its 0 as a number (with INTER_PKT_DELAY).
    bool rapportoComeNumero = true;
};

class SwedaComandi : public SwedaLinea
{
public:
    SwedaComandi(EcrState &stato, const ProfiloSweda &profilo, const RegoleSweda &regole);

    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
    QStringList GetOrdineTotali() override;
    long InviaChiusuraFiscale() override;
    long InviaRapportoTotali() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaTesto(const QString &Testo) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaAperturaCassetto() override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long ImpostaReparti(const QStringList &M) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    QString Query(const QString &Comando) override;

    // The total key of a payment kind ("T1" cash ... "T8").
    static QByteArray TastoTotale(const QString &TotType, int TotNum);

    // The customer's tax code waiting for the first payment ("" when none).
    QByteArray CodiceFiscaleInAttesa() const { return CodiceFiscaleCliente; }

protected:
    RegoleSweda m_regole;
    QByteArray CodiceFiscaleCliente;
    bool SubtotaleInviato = false;

    // The bodies of the members (each member runs its body alone, see Esclusivo).
    long subtotale(Currency ScontoValore, float Sconto);
    virtual long riga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                      float Sconto);
    long testo(const QString &Testo);

    // The key lock the 204 switches before a closing, a journal and a
    // report ('Z' or 'X'); the others have none to switch (0).
    virtual long PreparaChiave(char) { return StatoEcr::Fatto; }
    // After the closing's exchange: the 204 waits for the printer's second
    // answer and switches back to X.
    virtual long SecondaRispostaChiusura(long primo) { return primo; }
    virtual long DopoChiusura(long r) { return r; }
    // The receipt opening: a clear and a pause (the 204 switches its lock).
    virtual long AperturaScontrino();
    // The free text's line: "SE" + text, or text + "AC", blanks kept or not.
    virtual QByteArray TastiTesto(const QByteArray &testo) const { return "SE" + testo; }

    // A customer's code for a key line: letters and digits only, so that it
    // can never carry a line end or a key of its own.
    static QByteArray CodicePulito(const QString &codice);
    // Sends "KXCF"/"KXFC" + code with the code masked in the trace.
    long mandaCodice(const QByteArray &codice);
};
