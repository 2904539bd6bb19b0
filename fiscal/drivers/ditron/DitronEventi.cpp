// The receive handler, wait and send step of the event-driven Ditron drivers.
#include "fiscal/drivers/ditron/DitronEventi.h"

#include "fiscal/drivers/ditron/DitronFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

using namespace ditron;

namespace {
// One turn of the answer wait, milliseconds: short, so the member goes on as
// soon as the packet is in.
constexpr int kPassoAttesaMs = 1;

const char *testoMessaggioE(int codice)
{
    switch (codice) {
    case 0: return "data-error generico (comando sconosciuto o errato sintatticamente";
    case 1: return "comando non eseguibile";
    case 2: return "errore di sequenza";
    case 3: return "em. tastiera disabilitata";
    default: return "";
    }
}

const char kTestoNak[] = "Il registratore ha ritornato NAK";
const char kTestoBel[] = "Il registratore ha restituito un errore di ricezione dati. Questo potrebbe essere causato da "
                         "errori nei dati o da problemi di collegamento";
const char kTestoSkip[] = "Il registratore ha restituito una segnalazione di SKIP. Questo significa che è occupato o ha "
                          "problemi di collegamento";
const char kTestoRifiuto[] = "Il registratore ha rifiutato il comando";
}

DitronEventi::DitronEventi(EcrState &stato, Ricezione ricezione) : DitronTasti(stato), m_ricezione(ricezione) {}

DitronEventi::~DitronEventi() { QObject::disconnect(m_evento); }

void DitronEventi::SetCommObj(Comm *port)
{
    QObject::disconnect(m_evento);
    m_porta.Imposta(port);
    FiscalDriver::SetCommObj(port);
    if (port)
        m_evento = QObject::connect(port, &Comm::OnComm, [this] { mvarCommObj_OnComm(); });
}

Comm *DitronEventi::CommObj() const { return m_porta.Porta(); }

void DitronEventi::PausaComandi() { protocollo::Pausa(RitardoComandi); }

QByteArray DitronEventi::DatiVerifica() const { return UsaEnq ? QByteArray(1, ENQ) : QByteArray("S"); }

// --- Send step and wait -------------------------------------------------------------

bool DitronEventi::WaitReply()
{
    const protocollo::Finestra finestra(kAttesaRisposta);
    for (;;) {
        if (RispostaRicevuta) {
            protocollo::Pausa(RitardoMessaggi);
            return true;
        }
        appClock().wait(kPassoAttesaMs, true);
        if (!RispostaRicevuta && finestra.Superata()) {
            if (m_ricezione.tracciaEstesa)
                m_traccia.Log(QStringLiteral("Timeout"));
            return false;
        }
    }
}

// A command is never sent twice: a frame whose answer did not come is left
// to the caller, who learns it from the result.
long DitronEventi::Invia(const QByteArray &dati, Invio invio)
{
    // A second command while one waits (a click meanwhile) does not go out.
    if (m_inInvio)
        return StatoEcr::Occupato;
    m_inInvio = true;
    RispostaRicevuta = false;
    m_esito = 0;
    UltimoFrame = BuildFrame(dati);
    try {
        m_porta.Invia(UltimoFrame);
    } catch (...) {
        m_inInvio = false;
        throw;
    }
    m_attesaOk = WaitReply();
    m_inInvio = false;
    if (!m_attesaOk && invio != Invio::Tollerante)
        return StatoEcr::TimeOut;
    if (invio != Invio::Attesa)
        protocollo::Pausa(RitardoComandi);
    return m_attesaOk ? m_esito : 0;
}

QString DitronEventi::GetSerialNo()
{
    try {
        const long r = Invia(QByteArray("T"), Invio::Tollerante);
        return m_attesaOk && r == 0 ? Matricola : QString();
    } catch (const AppError &e) {
        m_traccia.Sempre(QStringLiteral("Errore ") + e.description() + QStringLiteral(" richiedendo la matricola"));
    } catch (const std::exception &e) {
        m_traccia.Sempre(QStringLiteral("Errore ") + QString::fromUtf8(e.what()) + QStringLiteral(" richiedendo la matricola"));
    }
    return QString();
}

// --- Receive handler ----------------------------------------------------------------

void DitronEventi::aggiungi(QByteArray dati)
{
    if (dati.isEmpty())
        return;
    if (m_controlloDovuto) {
        // The check byte of the packet already handled: not an answer.
        dati.remove(0, 1);
        m_controlloDovuto = false;
    }
    protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
    if (!buffer.Aggiungi(dati)) {
        // A line that never sends a whole packet: what it sent is dropped.
        RxBuffer = dati.right(protocollo::kCapRisposta);
    }
}

void DitronEventi::errore(const QString &testo) { m_errori << testo; }

void DitronEventi::rispondiAck(bool traccia)
{
    if (traccia)
        m_traccia.Log(QStringLiteral("out ACK"));
    m_porta.Invia(QByteArray(1, ACK));
}

void DitronEventi::mvarCommObj_OnComm()
{
    Comm *porta = m_porta.Porta();
    if (!porta || !porta->PortOpen())
        return;
    // An event raised while the buffer is being sorted (a box the handler
    // opened lets events run) is handled by the running pass.
    if (m_inRicezione) {
        m_ricezioneRichiesta = true;
        return;
    }
    m_inRicezione = true;
    try {
        do {
            m_ricezioneRichiesta = false;
            if (m_ricezione.leggeOgniEvento)
                aggiungi(m_porta.Ricevi());
            if (porta->CommEvent() == CommEventCode::kReceive)
                analizza();
        } while (m_ricezioneRichiesta);
    } catch (...) {
        m_inRicezione = false;
        throw;
    }
    m_inRicezione = false;
    const QStringList errori = std::exchange(m_errori, {});
    for (const QString &e : errori)
        RaiseRegError(Stato(), 10, e);
}

void DitronEventi::analizza()
{
    // A line that never stops sending holds the handler for a bounded number
    // of reads; the rest waits for the next event.
    int letture = 0;
    for (;;) {
        if (!m_ricezione.leggeOgniEvento && letture < protocollo::kMaxLettureSvuotamento && m_porta.InAttesa() > 0) {
            ++letture;
            aggiungi(m_porta.Ricevi());
            if (Stato().DebugAttivo) {
                m_traccia.Log(appClock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ")
                              + QStringLiteral("Rx (loop di analisi)"));
                m_traccia.Hex(RxBuffer);
            }
        } else if (m_ricezione.leggeOgniEvento && Stato().DebugAttivo) {
            m_traccia.Log(appClock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - Rx"));
            m_traccia.Hex(RxBuffer);
        }
        const char primo = RxBuffer.isEmpty() ? char(0) : RxBuffer.at(0);
        switch (primo) {
        case ACK:
            if (!NoAckAnnidato)
                rispondiAck(m_ricezione.tracciaEstesa);
            break;
        case NAK:
            m_traccia.Log(QStringLiteral("NAK"));
            errore(QString::fromUtf8(kTestoNak));
            break;
        case BEL:
            m_traccia.Log(QStringLiteral("ERROR"));
            if (!IgnoraErrori)
                errore(QString::fromUtf8(kTestoBel));
            break;
        case ESC:
            m_traccia.Log(QStringLiteral("SKIP"));
            errore(QString::fromUtf8(kTestoSkip));
            break;
        default:
            pacchetto();
            return;
        }
        if (RxBuffer.size() <= 1) {
            RxBuffer.clear();
            return;
        }
        RxBuffer.remove(0, 1);
    }
}

// Answers true when a whole packet was handled.
bool DitronEventi::pacchetto()
{
    if (RxBuffer.size() <= m_ricezione.minimoPacchetto)
        return false;
    const PosizionePacchetto p = TrovaPacchetto(RxBuffer);
    if (p.inizio < 0) {
        RxBuffer.clear();
        return false;
    }
    if (!p.completo()) {
        RxBuffer.remove(0, p.inizio);
        return false;
    }
    const QByteArray dati = RxBuffer.mid(p.inizio, p.fine - p.inizio);
    // What follows DLE ETX in this read (the check byte and anything after
    // it) goes; a check byte still to come is dropped when it arrives.
    m_controlloDovuto = RxBuffer.size() <= p.fine + 2;
    if (m_ricezione.tracciaEstesa) {
        m_traccia.Log(QStringLiteral("Pacchetto ricevuto"));
        m_traccia.Hex(dati);
    }
    classifica(dati);
    rispondiAck(m_ricezione.tracciaEstesa);
    RxBuffer.clear();
    RispostaRicevuta = true;
    return true;
}

void DitronEventi::classifica(const QByteArray &dati)
{
    const Pacchetto p(dati);
    switch (p.tipo()) {
    case 'S': {
        // A packet too short for its status byte or number reports nothing.
        const int stato = p.byteDopoTipo(1);
        const int numero = p.byteDopoTipo(2);
        if (stato < 0 || numero < 0)
            break;
        if (stato & kStatoCritico) {
            m_traccia.Log(QStringLiteral("Critical Error ") + QString::number(numero));
            errore(QStringLiteral("Errore critico registratore n. ") + QString::number(numero));
        } else if (stato & kStatoErrore) {
            m_traccia.Log(QStringLiteral("Error ") + QString::number(numero));
            errore(QStringLiteral("Errore registratore n. ") + QString::number(numero));
        }
        break;
    }
    case 'E': {
        // The register refused the command: the member answers it as a
        // refusal and the user is told.
        const int codice = p.byteDopoTipo(1);
        const QString testo = QString::fromUtf8(testoMessaggioE(codice));
        if (m_ricezione.tracciaEstesa)
            m_traccia.Log(QStringLiteral("ricevuto messaggio E: ") + testo);
        m_esito = StatoEcr::FrameRifiutato;
        errore(testo.isEmpty() ? QString::fromUtf8(kTestoRifiuto)
                               : QString::fromUtf8(kTestoRifiuto) + QStringLiteral(": ") + testo);
        if (codice == 3 && m_ricezione.avvisoTastiera)
            MsgBoxW(QString::fromUtf8(kTestoEmulazione), MsgBoxStyle::kOk, QString());
        break;
    }
    case 'T':
        Matricola = FromAnsi(p.testoDopoTipo(10));
        break;
    default:
        m_traccia.Log(QStringLiteral("Status non supportato"));
        m_traccia.Hex(dati);
        break;
    }
}
