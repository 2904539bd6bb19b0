// The exchange of one command with a Custom RT printer on the serial port.
// The driver waits for the printer's ACK and answer without letting window
// messages run (only its fixed pauses let them run): a receipt command must
// not be overtaken by a second one issued from the window meanwhile.
#include "fiscal/drivers/custom/CustomRtFrame.h"
#include "fiscal/drivers/custom/CustomRtLink.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Trasporto.h"
#include "platform/Ansi.h"

using namespace customrt;

namespace {

class ScambioSeriale : public CustomRtScambio
{
public:
    long InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                      bool attendiRisposta) override;
    void SetCommObj(Comm *port) override { m_porta.Imposta(port); }
    Comm *CommObj() const override { return m_porta.Porta(); }

private:
    // Reads whatever waits on the line, at most a bounded number of times.
    QByteArray svuota();
    long attendiAck(CustomRtLink &driver, const QByteArray &messaggio);
    long attendiRisposta(CustomRtLink &driver);
    static bool estraiRisposta(QByteArray &buffer);

    protocollo::TrasportoSeriale m_porta;
};

QByteArray ScambioSeriale::svuota()
{
    QByteArray letti;
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() != 0; ++i)
        letti += m_porta.Ricevi();
    return letti;
}

// The answer from its STX up to the checksum, when it is whole and its
// checksum right; otherwise the buffer stays as it is.
bool ScambioSeriale::estraiRisposta(QByteArray &buffer)
{
    const qsizetype inizio = buffer.indexOf(STX);
    if (inizio < 0)
        return false;
    const qsizetype fine = buffer.indexOf(ETX, inizio);
    if (fine < 0)
        return false;
    const QByteArray risposta = buffer.mid(inizio, fine - inizio);
    if (!RispostaValida(risposta))
        return false;
    buffer = risposta;
    return true;
}

long ScambioSeriale::attendiAck(CustomRtLink &driver, const QByteArray &messaggio)
{
    const ImpostazioniCustomRt &imp = driver.Imp();
    protocollo::Traccia &traccia = driver.Tracce();
    // One window for the whole ACK phase, resends included.
    const protocollo::Finestra finestra(imp.TIMOUT);
    for (int tentativo = 0;;) {
        driver.StatoInvio = 1;
        traccia.Log(QStringLiteral("invio..."));
        traccia.Hex(messaggio);
        m_porta.Invia(messaggio);
        protocollo::Pausa(imp.DELAYRS232);
        bool ripeti = false;
        while (!ripeti) {
            driver.UltimaRisposta = m_porta.Ricevi();
            if (finestra.Superata()) {
                traccia.Log(QStringLiteral("Timeout dopo invio"));
                return StatoEcr::TimeOut;
            }
            QByteArray &letto = driver.UltimaRisposta;
            if (letto.isEmpty()) {
                protocollo::PassoSenzaCedere();
                continue;
            }
            if (letto.at(0) == ACK) {
                driver.StatoInvio = 3;
                return StatoEcr::Fatto;
            }
            if (letto.at(0) == NAK) {
                for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
                    protocollo::Pausa(imp.DELAYRS232);
                    if (m_porta.Ricevi().isEmpty())
                        break;
                }
                traccia.Log(QStringLiteral("Ricevuto NAK: ripeto invio n. ") + QString::number(tentativo));
                m_porta.Invia(QByteArray(1, ACK));
                if (++tentativo > imp.MAXRETRY) {
                    traccia.Log(QStringLiteral("Superato Max num. tentativi"));
                    driver.StatoEcr().MessaggioEcr = QStringLiteral("Superato il massimo numero di tentativi");
                    return StatoEcr::Fallito;
                }
                ripeti = true;
                continue;
            }
            const qsizetype ack = letto.indexOf(ACK);
            if (ack >= 0) {
                letto = letto.mid(ack);
                driver.StatoInvio = 3;
                traccia.Log(QStringLiteral("Trovato ack in mezzo, lasciato ") + FromAnsi(traccia.Mascherato(letto)));
                return StatoEcr::Fatto;
            }
            driver.StatoInvio = 7;
            traccia.Log(QStringLiteral("ricevuto (senza ack):"));
            traccia.Hex(letto);
            driver.StatoEcr().MessaggioEcr = QStringLiteral("Ricevuti da ECR caratteri anomali");
            protocollo::PassoSenzaCedere();
        }
    }
}

long ScambioSeriale::attendiRisposta(CustomRtLink &driver)
{
    const ImpostazioniCustomRt &imp = driver.Imp();
    protocollo::Traccia &traccia = driver.Tracce();
    driver.StatoInvio = 5;
    for (int giro = 0; giro <= imp.MAXRETRY; ++giro) {
        const protocollo::Finestra finestra(imp.TIMOUT);
        protocollo::BufferLimitato buffer(driver.UltimaRisposta, protocollo::kCapRisposta);
        for (;;) {
            buffer.Aggiungi(m_porta.Ricevi());
            if (finestra.Superata()) {
                traccia.Log(QStringLiteral("Timeout"));
                return StatoEcr::TimeOut;
            }
            // A line that sends more than any answer holds without an ETX
            // is a bad answer, not a reason to wait on.
            if (driver.UltimaRisposta.contains(ETX) || buffer.Traboccato())
                break;
            protocollo::PassoSenzaCedere();
        }
        driver.StatoInvio = 6;
        traccia.Log(QStringLiteral("Ok"));
        traccia.Hex(driver.UltimaRisposta);
        if (estraiRisposta(driver.UltimaRisposta))
            return StatoEcr::Fatto;
        // Cut, length or checksum wrong: the printer is asked to repeat its
        // answer; the command itself is not sent again.
        m_porta.Invia(QByteArray(1, NAK));
        driver.UltimaRisposta.clear();
        traccia.Log(QStringLiteral("invio NAK"));
    }
    traccia.Log(QStringLiteral("Errore di timeout ed esauriti retry"));
    return StatoEcr::TimeOut;
}

long ScambioSeriale::InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero,
                                  const QByteArray &dati, bool attendi)
{
    protocollo::Traccia &traccia = driver.Tracce();
    const QByteArray messaggio = Messaggio(gruppo, numero, dati);
    // What an earlier exchange left on the line is not taken for this answer.
    driver.UltimaRisposta = svuota();
    driver.UltimaRisposta.clear();

    long r = attendiAck(driver, messaggio);
    if (r != StatoEcr::Fatto)
        return r;
    if (!attendi) {
        m_porta.Invia(QByteArray(1, ACK));
        traccia.Log(QStringLiteral("Ok"));
        return StatoEcr::Fatto;
    }
    r = attendiRisposta(driver);
    if (r != StatoEcr::Fatto)
        return r;
    m_porta.Invia(QByteArray(1, ACK));
    if (protocollo::Campo(driver.UltimaRisposta, 5, 3) == "ERR") {
        traccia.Log(QStringLiteral("ERRORE: ") + FromAnsi(traccia.Mascherato(driver.UltimaRisposta)));
        const QByteArray codice = protocollo::Campo(driver.UltimaRisposta, 8, 2);
        if (codice == "03") {
            driver.StatoEcr().MessaggioEcr = QStringLiteral("Valore non valido");
            return StatoEcr::RispostaErrata;
        }
        if (codice == "57")
            return driver.ImpostaDataOra();
        if (codice == "54")
            return StatoEcr::ErroreCustom54;
        driver.StatoEcr().MessaggioEcr = QStringLiteral("Errore ") + FromAnsi(codice);
        return StatoEcr::Fallito;
    }
    traccia.Log(QStringLiteral("fine invio comando"));
    return StatoEcr::Fatto;
}

} // namespace

std::unique_ptr<CustomRtScambio> CreaScambioCustomSeriale() { return std::make_unique<ScambioSeriale>(); }
