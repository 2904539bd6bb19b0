// The driver of model 16, an Olivetti ELA GES printer on the lent serial
// port. Every command goes through one exchange that frames it, writes it,
// polls the port for the answer (no receive events: the facade sets no
// receive threshold for this model), acknowledges the answer, reads its
// fields and maps its status to a result, asking the user to see to the
// paper or the cover when the printer says so.
#pragma once

#include "fiscal/drivers/olivetti/ElaGesComandi.h"
#include "fiscal/protocol/Traccia.h"
#include "fiscal/protocol/Trasporto.h"

class OLIVETTIELAGES10 : public ElaGesComandi
{
public:
    static constexpr long kModello = 16;

    explicit OLIVETTIELAGES10(EcrState &stato);

    long InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &) override;
    long InviaConferma() override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaCassetto() override;
    long InviaTesto(const QString &Testo) override;
    long InviaRapportoTotali() override;
    long VerificaRegistratoreConnesso() override;
    void SetCommObj(Comm *port) override;

    // Seconds one attempt waits for its answer (TIMEOUT, at least 10).
    int Timeout() const { return m_timeout; }

    // Characters received during the current attempt.
    QByteArray BufferRx;

protected:
    long ExchangeCommand(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati) override;
    using ElaGesComandi::ExchangeCommand;

private:
    long scambiaProtetto(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati);
    long scambia(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati);
    long mappaStato();
    void avviso(const char *testo);
    long aggiustamento(Currency base, Currency ScontoValore, float Sconto, bool subtotale);

    protocollo::TrasportoSeriale m_porta;
    protocollo::Traccia m_traccia;
    int m_timeout = 10;
    bool m_sysModal = false;
    bool m_extendedTotal = false;
    bool m_openDrawerOnClose = false;
    // The exchange that clears a paper end runs inside another one; it does
    // not start one more of its own.
    int m_profondita = 0;
};
