// The driver of model 9, an Olivetti ELA 1.6 printer on the lent serial
// port. Every command is one frame; the printer's answer echoes the command
// code and carries a status number. Answers are collected by the port's
// receive event, and a member waits, letting window messages run, until the
// answer to its command came. Device statuses reach the user through the
// facade's Errore event; results only say whether an answer came.
//
// Beside the printer's own totals the driver keeps a journal of department
// totals and VAT rates in the per-user section OLIVETTIELA16, prints it as
// text lines and resets it at the fiscal closing.
#pragma once

#include "fiscal/FiscalDriver.h"
#include "fiscal/protocol/Attese.h"

#include <QByteArray>
#include <QMetaObject>
#include <array>
#include <vector>

class OLIVETTIELA16 : public FiscalDriver
{
public:
    static constexpr long kModello = 9;
    static constexpr int kReparti = 8;

    explicit OLIVETTIELA16(EcrState &stato);
    ~OLIVETTIELA16() override;

    long AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &) override;
    long InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &) override;
    long Display(const QString &, const QString &, int) override { return 0; }
    long InviaVarCourtesy(const QString &) override { return 0; }
    long InviaCourtesy(const QStringList &) override { return 0; }
    long InviaIntestazione(const QStringList &) override { return 0; }
    long InviaConferma() override { return 0; }
    long PaperEndResume() override { return 0; }
    QStringList GetOrdineTotali() override;
    long InviaTotale(Currency Importo, const QString &TotType, int TotNum) override;
    long InviaChiusuraScontrino(long NumeroScontrino) override;
    long InviaAperturaScontrinoNF(long) override;
    long InviaChiusuraScontrinoNF(long) override;
    long InviaSubtotale(Currency ScontoValore, float Sconto) override;
    long InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione, Currency ScontoValore,
                   float Sconto) override;
    long InviaAperturaScontrino(long NumeroScontrino, const QString &CodiceLotteria) override;
    long InviaChiusuraFiscale() override;
    long InviaGiornaleIVA() override;
    long InviaAperturaCassetto() override;
    long InviaRapportoTotali() override;
    long InviaCodiceFiscale(const QString &CodiceFiscale) override;
    long VerificaRegistratoreConnesso() override;
    void SetCommObj(Comm *port) override;
    QString GetSerialNo() override { return QString(); }
    long ClearDisplay() override { return 0; }
    long InviaTesto(const QString &Testo) override;
    long ImpostaReparti(const QStringList &) override;
    long StampaDGFE(long, const QDateTime &, const QDateTime &, long, long) override;
    long InviaBarcodeEx(const QString &, int, bool, const QString &) override;
    long RistampaScontrino(const QDateTime &, int) override;
    QString Query(const QString &Comando) override;

    // The receive handler: what waits at the port joins BufferRx, and every
    // complete frame in it is looked at and acknowledged.
    void mvarCommObj_OnComm();

    // The state the members and the receive handler share.
    QByteArray BufferRx;
    bool RispostaRicevuta = false;
    QByteArray PrefissoAtteso;
    int StatoEcrRisposta = 0;
    QString MessaggioStato;
    Currency TotaleScontrino;
    std::array<Currency, kReparti> TotaliReparto{};
    std::array<float, kReparti> AliquoteReparto{};

private:
    bool SendCommand(const QByteArray &codice, const std::vector<QByteArray> &campi = {});
    bool WaitReply();
    long inviaEAttendi(const QByteArray &codice, const std::vector<QByteArray> &campi = {});
    void elaboraBuffer();
    void leggiStato(const QByteArray &frame);
    void caricaAliquote();
    void scrivi(const QByteArray &bytes);
    static QString testoStato(int stato);

    bool m_openDrawer = false;
    bool m_openExtended = false;
    int m_footerRow = 0;
    bool m_cutterOn = false;
    bool m_modoReso = false;

    // A wait is running: a member started meanwhile from a window message
    // (a second click) is refused rather than sent into the middle of it.
    bool m_inAttesa = false;
    // The running wait: it starts again at each XOFF, a bounded number of times.
    protocollo::Finestra m_finestra{0};
    int m_ripreseXoff = 0;
    QMetaObject::Connection m_connessione;
};
