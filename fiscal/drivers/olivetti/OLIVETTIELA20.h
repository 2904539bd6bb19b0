// The driver of model 15, an Olivetti ELA 2.0 printer on the lent serial
// port. It speaks the framed text of the ELA GES printers, with an exchange
// of its own: the frame goes out once (again only after a NAK), the answer
// is gathered by the port's receive events during three periods of about
// three seconds, and its status has three outcomes. It shows no box, writes
// no trace and raises no Errore event.
#pragma once

#include "fiscal/drivers/olivetti/ElaGesComandi.h"

#include <QMetaObject>

class OLIVETTIELA20 : public ElaGesComandi
{
public:
    static constexpr long kModello = 15;

    explicit OLIVETTIELA20(EcrState &stato);
    ~OLIVETTIELA20() override;

    long InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &) override;
    long InviaConferma() override { return 0; }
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

    // The receive handler: everything waiting at the port joins BufferRx.
    void mvarCommObj_OnComm();

    QByteArray BufferRx;

protected:
    long ExchangeCommand(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati) override;
    using ElaGesComandi::ExchangeCommand;

private:
    long scambia(const QByteArray &Comando, int MinCampi, const std::vector<QByteArray> &Dati);
    long paga(Currency &Importo, const QString &TotType, int TotNum);
    long aggiustamento(Currency base, Currency ScontoValore, float Sconto, bool riga);

    bool m_forceDrawer = false;
    bool m_traboccato = false;
    QMetaObject::Connection m_connessione;
};
