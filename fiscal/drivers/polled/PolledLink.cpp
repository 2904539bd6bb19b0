// The poll line: framing of the answers, the receive event that answers
// every poll, and the wait of a member for the poll that carries its command.
#include "fiscal/drivers/polled/PolledLink.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Comm.h"

namespace polled {

namespace {
// The first moments of a wait go in short steps: the printer's poll follows
// the ENQ within milliseconds.
constexpr int kPassiBrevi = 50;
}

QByteArray BuildFrame(unsigned char numero, const QByteArray &comando)
{
    QByteArray f;
    f.reserve(comando.size() + 6);
    f.append(char(0x03));
    f.append(char(38 + comando.size()));
    f.append(char(numero));
    f.append(comando);
    unsigned s = 0;
    for (char c : f)
        s += static_cast<unsigned char>(c);
    s %= 4096;
    f.append(char(32 + s / 64));
    f.append(char(32 + s % 64));
    f.append(EOT);
    return f;
}

PolledLink::PolledLink(EcrState &stato, VarianteLinea variante)
    : m_stato(stato), m_variante(variante), m_traccia(stato)
{
}

PolledLink::~PolledLink()
{
    QObject::disconnect(m_ricezione);
}

void PolledLink::Imposta(Comm *port)
{
    QObject::disconnect(m_ricezione);
    m_porta.Imposta(port);
    FrameMode = 0;
    if (!port)
        return;
    port->setInputLen(0);
    port->setRThreshold(1);
    m_ricezione = QObject::connect(port, &Comm::OnComm, port, [this] { mvarCommObj_OnComm(); });
}

long PolledLink::Accoda(const QByteArray &comando)
{
    if (comando.size() > kMaxComando)
        return 310;
    return attendi(comando, true);
}

long PolledLink::AttendiSondaggio(bool suona)
{
    return attendi(QByteArray(), suona);
}

long PolledLink::attendi(const QByteArray &comando, bool suona)
{
    // A member called from a window event while another waits would take
    // that member's place in the queue: it is refused instead.
    if (m_inAttesa)
        return 200;
    m_inAttesa = true;
    PendingCmd = comando;
    WaitingPoll = true;
    if (m_variante.filler && !comando.isEmpty())
        m_traccia.Log(FromAnsi(comando));
    long esito = 0;
    try {
        if (suona)
            m_porta.Invia(QByteArray(1, ENQ));
        esito = WaitReply() ? 0 : 2;
    } catch (const AppError &) {   // no port, or a closed one
        esito = 1;
    }
    if (esito != 0) {
        PendingCmd.clear();
        WaitingPoll = false;
    }
    m_inAttesa = false;
    return esito;
}

bool PolledLink::WaitReply()
{
    // Whole seconds either way, so that a clock set back does not hold the wait.
    const protocollo::Finestra finestra(kAttesaSondaggio + 1);
    for (int passo = 0; WaitingPoll; ++passo) {
        if (passo < kPassiBrevi)
            protocollo::PassoBreve(true);
        else
            protocollo::PassoCedendo();
        if (WaitingPoll && finestra.RaggiuntaInValoreAssoluto())
            return false;
    }
    return true;
}

void PolledLink::mvarCommObj_OnComm()
{
    Comm *port = m_porta.Porta();
    if (!port)
        return;
    if (m_variante.filler && m_stato.DebugAttivo && !m_settingsLogged) {
        m_traccia.Log(QStringLiteral("setting:") + port->Settings());
        m_settingsLogged = true;
    }
    if (port->CommEvent() != CommEventCode::kReceive)
        return;
    try {
        protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
        if (!buffer.Aggiungi(m_porta.Ricevi())) {
            // A line that never ends a frame is not kept for ever.
            RxBuffer.clear();
            return;
        }
        if (!m_variante.filler)
            m_traccia.Log(QStringLiteral("Ricevuto:"));
        m_traccia.Hex(RxBuffer);
        if (m_variante.filler) {
            while (!RxBuffer.isEmpty() && (RxBuffer.at(0) == SYN || RxBuffer.at(0) == BEL)) {
                RxBuffer.remove(0, 1);
                m_traccia.Log(QStringLiteral("SYN / BEL rx"));
            }
            if (RxBuffer.isEmpty())
                return;
        }
        if (!RxBuffer.endsWith(EOT))
            return;
        if (!m_variante.filler)
            m_traccia.Log(QStringLiteral("Ricevuto terminatore"));
        // A piece too short to hold a number and a letter is no frame.
        if (RxBuffer.size() < 4) {
            RxBuffer.clear();
            return;
        }
        MsgNumber = static_cast<unsigned char>(RxBuffer.at(2));
        StatusLetter = RxBuffer.at(3);
        if (m_variante.filler) {
            m_traccia.Log(QStringLiteral("IN : ") + FromAnsi(RxBuffer) + QStringLiteral(" Message number: ") +
                          QString::number(MsgNumber));
            m_traccia.Hex(RxBuffer);
        }
        RxBuffer.clear();
        const QByteArray frame = BuildFrame(static_cast<unsigned char>(MsgNumber), PendingCmd);
        if (m_variante.filler) {
            m_traccia.Log(QStringLiteral("OUT:") + FromAnsi(frame));
        } else {
            m_traccia.Log(QStringLiteral("Invio comando"));
            m_traccia.Hex(frame);
        }
        m_porta.Invia(frame);
    } catch (const AppError &) {   // the port closed under the event: the wait times out
        return;
    }
    PendingCmd.clear();
    WaitingPoll = false;
}

} // namespace polled
