// The Ditron link of the drivers that read the printer's answers in the
// port's receive event (DITRON and DITRON_ECO): the receive handler that
// sorts single-byte answers from packets, the wait for a packet, the send
// step with its pause, the serial-number request. The two drivers' handlers
// differ in a few points, which Ricezione names.
#pragma once

#include "fiscal/drivers/ditron/DitronTasti.h"
#include "fiscal/protocol/Trasporto.h"

#include <QMetaObject>
#include <QStringList>
#include <utility>
#include <vector>

class DitronEventi : public DitronTasti
{
public:
    // How the receive handler of a model behaves.
    struct Ricezione
    {
        // Reads the port at every event, of whatever kind (else only data
        // events are looked at, and they read the port themselves).
        bool leggeOgniEvento = false;
        // Bytes a buffer must exceed before a packet is looked for.
        int minimoPacchetto = 6;
        // The "out ACK", "Pacchetto ricevuto", "Timeout" trace lines and the
        // message code of a refusal.
        bool tracciaEstesa = true;
        // The warning box of a register whose keyboard emulation is off.
        bool avvisoTastiera = true;
    };

    DitronEventi(EcrState &stato, Ricezione ricezione);
    ~DitronEventi() override;

    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;
    QString GetSerialNo() override;

    // The receive handler, run by every event of the port.
    void mvarCommObj_OnComm();

    // Set by the receive handler after a whole packet.
    bool RispostaRicevuta = false;
    QByteArray RxBuffer;
    // Serial number from the last 'T' packet.
    QString Matricola;

    // Settings (the model's section); the model's constructor fills them.
    int RitardoComandi = 0;      // hundredths, after an answered frame (send step)
    int RitardoMessaggi = 0;     // hundredths, inside the wait, after a packet
    bool NoAckAnnidato = false;
    bool UsaEnq = true;
    bool IgnoraErrori = false;

    // The longest wait of one answer, seconds.
    static constexpr int kAttesaRisposta = 10;
    // The text of the warning box of a refusal with code 3.
    static constexpr const char *kTestoEmulazione = "Verificare ECR: emulazione tastier disattivata";

protected:
    long Invia(const QByteArray &dati, Invio invio) override;
    void PausaComandi() override;
    QByteArray DatiVerifica() const override;
    bool WaitReply();

private:
    void analizza();
    void aggiungi(QByteArray dati);
    bool pacchetto();
    void classifica(const QByteArray &pacchetto);
    void rispondiAck(bool traccia);
    void errore(const QString &testo);

    Ricezione m_ricezione;
    protocollo::TrasportoSeriale m_porta;
    QMetaObject::Connection m_evento;
    // The answer the last packet gave the waiting member: 0, or the failure
    // of a refusal.
    long m_esito = 0;
    bool m_attesaOk = false;
    // The packet's check byte is still on its way: the next byte is it.
    bool m_controlloDovuto = false;
    bool m_inRicezione = false;
    bool m_ricezioneRichiesta = false;
    bool m_inInvio = false;
    // Errors found while the buffer is sorted, reported once it is done.
    QStringList m_errori;
};
