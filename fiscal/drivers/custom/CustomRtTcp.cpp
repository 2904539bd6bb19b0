// The exchange of one command with a Custom RT printer over TCP. Every wait
// lets window messages run; the frame goes again only when an attempt's
// window ends without an answer.
#include "fiscal/drivers/custom/CustomRtFrame.h"
#include "fiscal/drivers/custom/CustomRtLink.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "fiscal/protocol/Trasporto.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

using namespace customrt;

namespace {

// Runs each command over a socket that the driver keeps between commands. InviaComando reconnects
// if needed, drops old bytes, sends the frame and collects what arrives until a whole frame passes
// its check; valuta then turns an error code from the printer into a result. Avvia needs the
// settings already read, since it takes the idle limit from them before the first connection; if
// that connection fails, the next command tries again. The driver's UltimaRisposta is both the
// working buffer and the final answer, so a caller must copy what it needs before sending another
// command.
constexpr int kAttesaConnessioneMs = 5000;
constexpr int kAttesaChiusuraMs = 1000;
constexpr int kPausaDopoInvio = 20;   // hundredths

inline const char kTestoErrore57[] =
    "Il registratore di cassa richiede l'immissione di data ed ora. Impossibile proseguire. Fiskora si chiuderà.";

class ScambioTcp : public CustomRtScambio
{
public:
    ~ScambioTcp() override { m_socket.Chiudi(0); }
    void Avvia(CustomRtLink &driver) override;
    long InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero, const QByteArray &dati,
                      bool attendiRisposta) override;
    bool Collegato() const override { return m_collegato; }

private:
    bool connetti(CustomRtLink &driver);
    long valuta(CustomRtLink &driver);

    protocollo::SocketTcp m_socket;
    // Becomes true at the first successful connection and is not set back when the socket drops
    // later. Whether the line is up now is asked of m_socket.Connesso().
    bool m_collegato = false;
};

bool ScambioTcp::connetti(CustomRtLink &driver)
{
    const EcrState &s = driver.StatoEcr();
    if (m_socket.Connetti(s.EcrIP, s.EcrPorta, kAttesaConnessioneMs))
        return true;
    (void)m_socket.UltimoErrore();   // dropped: a printer switched off is no error to show
    return false;
}

void ScambioTcp::Avvia(CustomRtLink &driver)
{
    m_socket.ImpostaMaxIdleMs(driver.Imp().MAXREADIDLEMS);
    if (connetti(driver)) {
        m_collegato = true;
        protocollo::Pausa(kPausaDopoInvio);
    }
}

// Positions count from the STX as 1: "ERR" stands in bytes 5 to 7 and the code in 8 and 9. The
// buffer must therefore be cut to start at the STX before this is called.
long ScambioTcp::valuta(CustomRtLink &driver)
{
    const QByteArray &risposta = driver.UltimaRisposta;
    if (protocollo::Campo(risposta, 5, 3) != "ERR")
        return StatoEcr::Fatto;
    const QByteArray codice = protocollo::Campo(risposta, 8, 2);
    if (codice == "03") {
        driver.StatoEcr().MessaggioEcr = QStringLiteral("Valore non valido");
        // The serial exchange answers RispostaErrata to the same code 03, so code built on both
        // models has to expect either result.
        return StatoEcr::FuoriIntervallo;
    }
    if (codice == "57") {
        // The printer cannot go on without its clock being set by hand; the
        // command is not sent again and the caller hears of the failure.
        driver.StatoEcr().MessaggioEcr = QString::fromUtf8(kTestoErrore57);
        MsgBoxW(QString::fromUtf8(kTestoErrore57), MsgBoxStyle::kOk);
        return StatoEcr::Fallito;
    }
    if (codice == "54")
        return StatoEcr::ErroreCustom54;
    driver.StatoEcr().MessaggioEcr = QStringLiteral("Errore ") + FromAnsi(codice);
    return StatoEcr::Fallito;
}

long ScambioTcp::InviaComando(CustomRtLink &driver, const QByteArray &gruppo, const QByteArray &numero,
                              const QByteArray &dati, bool attendi)
{
    const ImpostazioniCustomRt &imp = driver.Imp();
    protocollo::Traccia &traccia = driver.Tracce();
    if (imp.RESYNC)
        m_socket.Chiudi(kAttesaChiusuraMs);
    if (!m_socket.Connesso()) {
        m_socket.Chiudi(kAttesaChiusuraMs);
        if (!connetti(driver))
            return StatoEcr::NessunaRisposta;
        m_collegato = true;
        appClock().processPending();
    }
    const QByteArray messaggio = Messaggio(gruppo, numero, dati);
    QByteArray &buffer = driver.UltimaRisposta;
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento && m_socket.DatiDisponibili(); ++i)
        buffer = m_socket.Ricevi();
    buffer.clear();

    // Attempt 0 is the first send, so a MAXRETRY of 3 allows four sends, each with its own TIMOUT
    // window. The buffer is not emptied between attempts: an answer begun in one window can be
    // completed in the next.
    for (int tentativo = 0; tentativo <= imp.MAXRETRY; ++tentativo) {
        traccia.Log(QStringLiteral("invio..."));
        traccia.Hex(messaggio);
        m_socket.Invia(messaggio);
        protocollo::Pausa(kPausaDopoInvio);
        const protocollo::Finestra finestra(imp.TIMOUT);
        while (!finestra.Raggiunta()) {
            if (m_socket.DatiDisponibili()) {
                appClock().processPending();
                // What the printer sends beyond any answer is dropped, not kept.
                protocollo::BufferLimitato limitato(buffer, protocollo::kCapRisposta);
                if (!limitato.Aggiungi(m_socket.Ricevi()))
                    buffer.clear();
                // A NAK does not resend the frame at once; the rest of the window runs out first
                // and the outer loop sends it again.
                if (buffer.contains(NAK)) {
                    buffer.clear();
                    protocollo::Pausa(imp.INTERMSGDELAY);
                } else if (buffer.contains(ACK)) {
                    // Drops the ACK and what came before it, so that ACK STX ... ETX leaves STX
                    // ... ETX for the search below.
                    buffer.remove(0, buffer.indexOf(ACK) + 1);
                    m_socket.Invia(QByteArray(1, ACK));
                    if (!attendi)
                        return StatoEcr::Fatto;
                }
                const qsizetype stx = buffer.indexOf(STX);
                const qsizetype etx = buffer.indexOf(ETX);
                if (stx >= 0 && etx > stx) {
                    // The stored answer keeps its ETX, while the check gets the frame without it:
                    // with stx 0 and etx 20 the frame has 21 bytes and 20 are checked. The serial
                    // exchange stores its answer without the ETX.
                    const QByteArray frame = buffer.mid(stx, etx - stx + 1);
                    if (RispostaValida(frame.left(frame.size() - 1))) {
                        buffer = frame;
                        traccia.Log(QStringLiteral("Rx:"));
                        traccia.Hex(buffer);
                        return valuta(driver);
                    }
                    // A frame whose length or checksum is wrong is not read:
                    // it is dropped and the wait goes on.
                    traccia.Log(QStringLiteral("Rx scartato:"));
                    traccia.Hex(frame);
                    buffer.remove(0, etx + 1);
                }
            }
            protocollo::PassoCedendo();
        }
        traccia.Log(QStringLiteral("Timeout su tentativo invio n. ") + QString::number(tentativo));
    }
    traccia.Log(QStringLiteral("Errore di timeout ed esauriti retry"));
    return StatoEcr::TimeOut;
}

} // namespace

// The driver may still be under construction here, so the reference is not used; Avvia and
// InviaComando receive the driver as an argument.
std::unique_ptr<CustomRtScambio> CreaScambioCustomTcp(CustomRtLink &) { return std::make_unique<ScambioTcp>(); }
