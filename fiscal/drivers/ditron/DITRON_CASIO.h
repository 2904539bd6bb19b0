// The driver of model 17: the Ditron frames and keys, exchanged
// synchronously: each member writes its frame and polls the port for the
// answer itself, repeating a frame the printer refused.
#pragma once

#include "fiscal/drivers/ditron/DitronTasti.h"
#include "fiscal/protocol/Trasporto.h"

class DITRON_CASIO : public DitronTasti
{
public:
    static constexpr long kModello = 17;
    explicit DITRON_CASIO(EcrState &stato);

    void SetCommObj(Comm *port) override;
    Comm *CommObj() const override;
    QString GetSerialNo() override;
    long InviaTesto(const QString &Testo) override;

    QByteArray RxBuffer;
    int LivelloX = 3;

    // Writes of one frame at most, the longest wait of one write (seconds),
    // and the pauses after a refusal and after a busy signal (hundredths).
    static constexpr int kTentativi = 4;
    static constexpr int kAttesaRisposta = 10;
    static constexpr int kPausaNak = 10;
    static constexpr int kPausaEsc = 150;
    static constexpr int kPausaAck = 10;

protected:
    long Invia(const QByteArray &dati, Invio invio) override;
    QByteArray SequenzaChiusura() const override;
    QByteArray SequenzaGiornale() const override;
    QByteArray DatiVerifica() const override { return QByteArray("S"); }
    bool TestoAncheDopoErrore() const override { return true; }

private:
    long ExchangeFrame(const QByteArray &frame);
    void svuota();
    void aggiungi(QByteArray dati);
    long pacchetto(long risultato, bool &finito);

    protocollo::TrasportoSeriale m_porta;
    bool m_controlloDovuto = false;
    bool m_inInvio = false;
};
