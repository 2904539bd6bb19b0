// The simulated fiscal printer (model 0, "Video (test)"): every document is
// printed on the simulated receipt window, and the counters a real printer
// keeps in its fiscal memory live in the per-user section DEMO, so a shop can
// run the whole road of a sale, closing of the day included, without a device.
#pragma once

#include "fiscal/ContatoriDemo.h"
#include "fiscal/FiscalDriver.h"

#include <array>

class DEMO : public FiscalDriver
{
public:
    // Reads the serial number, the RT mode (published in ModoRT) and the
    // receipt number that simulates "not found", and tells the mode in a box.
    explicit DEMO(EcrState &stato);

    bool PrendeCodiceLotteria(MembroLotteria membro) const override;

    // Receipt flow.
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaRigaOmaggio() override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long NumeroScontrino) override;
    long InviaChiusuraScontrinoNF(long NumeroScontrino) override;
    long InviaTesto(const QString &Testo) override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long Display(const QString &M1, const QString &M2, int D) override;
    long ClearDisplay() override;
    long InviaAperturaCassetto() override;
    long InviaIntestazione(const QStringList &Righe) override;
    long InviaVarCourtesy(const QString &Riga) override;
    long InviaCourtesy(const QStringList &Righe) override;
    long InviaConferma() override;
    long PaperEndResume() override;
    long VerificaRegistratoreConnesso() override;
    QStringList GetOrdineTotali() override;
    QString GetSerialNo() override;
    QString Query(const QString &Comando) override;

    // Closings, reports, annulments and returns.
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaRapportoTotali() override;
    long AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency Importo,
                          const QString &LocMatricola, const QString &CodiceLotteria) override;
    long AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                  const QString &CodiceLotteria) override;
    long InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                  const QString &LocMatricola, const QString &CodiceLotteria) override;
    long InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore,
                                          const QString &CodiceLotteria) override;
    long BuonoMonouso(Currency Importo) override;
    long StornoAcconto(Currency Importo) override;
    long ScontoPagare(Currency Importo) override;
    long StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                    long EndNum) override;
    long RistampaScontrino(const QDateTime &DataSco, int NumSco) override;
    long ImpostaReparti(const QStringList &M) override;
    long InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                        const QString &Barcode) override;

    // What the tests and the facade may look at.
    QString Matricola() const { return m_matricola; }
    int NumeroErroreSimulato() const { return m_numeroErroreSimulato; }
    Currency TotaleDocumento() const { return m_totaleDocumento; }
    Currency RepartoDocumento(int i) const { return m_repartiDocumento.at(size_t(i)); }

private:
    using Importi = std::array<Currency, ContatoriDemo::kReparti>;

    // Document types of IniziaDocumento.
    enum TipoDoc : long { Vendita = 0, Reso = 1, Annullamento = 2 };

    void IniziaDocumento(long TipoDoc);
    void SalvaContatori();
    void CaricaPerRapporto();
    void CaricaContatori();
    // The not-paid total a payment kind adds to; nullptr for any other kind.
    Currency *NonPagato(const QString &totType);
    void StampaRiga(const QString &testo, bool grassetto = false);
    void StampaRigaImporto(const QString &etichetta, const QString &importo, int larghezza);
    void StampaReparti(const QString &titolo);
    // Spreads an adjustment over the open document's departments.
    void Ripartisci(Currency importo, Currency totale);
    // The "not found" answer of annulments and returns; true when it applies.
    bool DocumentoNonTrovato(const QDateTime &DataSco, int NumSco, int NumChiusura, const QString &primaRiga);
    static QString RigaRiferimento(const QDateTime &DataSco, int NumSco, int NumChiusura);

    long m_contatoreDocumenti = 0;
    ContatoriDemo::Totali m_totali;
    Currency m_nonPagatoMerce, m_nonPagatoServizi, m_nonPagatoFatture, m_nonPagatoSsn, m_nonPagatoTicket;
    Currency m_importoUltimaRiga;
    long m_repartoUltimaRiga = 0;
    Currency m_totaleDocumento;
    Importi m_repartiDocumento{};
    Currency m_resto;
    bool m_totaleStampato = false;
    Currency m_scontoAPagare;
    int m_contatoreChiusure = 0;
    QString m_matricola;
    int m_numeroErroreSimulato = 0;
    QString m_lotteriaDocumento;
};
