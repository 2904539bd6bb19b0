// Model 17: the synchronous exchange of one frame and the key sequences of
// section "17".
#include "fiscal/drivers/ditron/DITRON_CASIO.h"

#include "fiscal/drivers/ditron/DitronFrame.h"
#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Clock.h"

using namespace ditron;

// Exchanges each frame synchronously, polling the port until an outcome is known. Invia builds the
// frame and refuses nested calls, ExchangeFrame writes it and sorts the signals that come back,
// and pacchetto acknowledges and judges a whole packet. RxBuffer and the flag for a check byte
// still due carry the state from one read to the next, so both belong to a single exchange at a
// time.
QUINDARO_REGISTRA_DRIVER(17, DITRON_CASIO)

namespace {
constexpr int kPassoAttesaMs = 1;
}

DITRON_CASIO::DITRON_CASIO(EcrState &stato) : DitronTasti(stato)
{
    const QString sezione = SezioneModello(kModello);
    LivelloX = NumeroIni(sezione, "XREPORTLEVEL", "3");
    LivelloZ = NumeroIni(sezione, "ZREPORTLEVEL", "3");
    WarnNoRtMode(Stato());
}

// The answers are polled by the members: the port's events are not used.
void DITRON_CASIO::SetCommObj(Comm *port)
{
    m_porta.Imposta(port);
    FiscalDriver::SetCommObj(port);
}

Comm *DITRON_CASIO::CommObj() const { return m_porta.Porta(); }

QString DITRON_CASIO::GetSerialNo() { return QString(); }

// Level -1 gives an empty sequence. Values other than -1, 1 and 2 fall to the longest one, so 0 or
// 7 acts like 3.
QByteArray DITRON_CASIO::SequenzaGiornale() const
{
    switch (LivelloX) {
    case -1: return QByteArray();
    case 1: return DatiTasti({Tasto::Rapporto, Tasto::Contanti});
    case 2: return DatiTasti({Tasto::Rapporto, Tasto::Subtotale, Tasto::Contanti});
    default: return DatiTasti({Tasto::Rapporto, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti});
    }
}

QByteArray DITRON_CASIO::SequenzaChiusura() const
{
    switch (LivelloZ) {
    case 1: return DatiTasti({Tasto::Chiusura, Tasto::Contanti});
    case 2: return DatiTasti({Tasto::Chiusura, Tasto::Subtotale, Tasto::Contanti});
    default: return DatiTasti({Tasto::Chiusura, Tasto::Subtotale, Tasto::Subtotale, Tasto::Contanti});
    }
}

// With no text length configured the text is skipped and reported as success. A cleaned text still
// above kMaxTestoLibero is refused, not shortened.
long DITRON_CASIO::InviaTesto(const QString &Testo)
{
    if (Stato().MaxTextLen <= 0)
        return 0;
    const QByteArray testo = protocollo::SenzaControlli(Testo, Stato().MaxTextLen);
    if (testo.size() > kMaxTestoLibero)
        return StatoEcr::FuoriIntervallo;
    return Invia(DatiTesto(testo), Invio::Severo);
}

long DITRON_CASIO::Invia(const QByteArray &dati, Invio)
{
    // Pending events run during an exchange, so another member can be called before this one ends.
    // It is turned away before UltimoFrame or RxBuffer is touched.
    if (m_inInvio)
        return StatoEcr::Occupato;
    m_inInvio = true;
    UltimoFrame = BuildFrame(dati, false);
    long r = 0;
    try {
        r = ExchangeFrame(UltimoFrame);
    } catch (...) {
        // Without this reset an exception would leave the driver answering Occupato to every later
        // frame.
        m_inInvio = false;
        throw;
    }
    m_inInvio = false;
    return r;
}

void DITRON_CASIO::aggiungi(QByteArray dati)
{
    if (dati.isEmpty())
        return;
    // The check byte of the packet already handled can arrive with the next read; it is dropped
    // here so that it is not taken for a signal.
    if (m_controlloDovuto) {
        dati.remove(0, 1);
        m_controlloDovuto = false;
    }
    protocollo::BufferLimitato buffer(RxBuffer, protocollo::kCapRisposta);
    // When the new bytes do not fit, what was buffered is given up and the newest bytes are kept,
    // up to the cap.
    if (!buffer.Aggiungi(dati))
        RxBuffer = dati.right(protocollo::kCapRisposta);
}

void DITRON_CASIO::svuota()
{
    // The count is bounded, so a device that keeps sending cannot hold the call here.
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
        appClock().processPending();
        if (m_porta.Ricevi().isEmpty())
            break;
        // The check byte of an earlier packet, if it was still due, went too.
        m_controlloDovuto = false;
    }
}

// A whole packet at the head of the buffer: acknowledged and answered. With
// `finito` false the packet is not whole yet.
long DITRON_CASIO::pacchetto(long risultato, bool &finito)
{
    finito = false;
    const PosizionePacchetto p = TrovaPacchetto(RxBuffer);
    if (!p.completo()) {
        // Only the bytes ahead of the packet start go; the partial packet stays for the next read
        // to complete.
        if (p.inizio >= 0)
            RxBuffer.remove(0, p.inizio);
        return risultato;
    }
    finito = true;
    const Pacchetto pk(RxBuffer.mid(p.inizio, p.fine - p.inizio));
    // Must be worked out before the buffer is cleared: on an empty buffer the test would always be
    // true.
    m_controlloDovuto = RxBuffer.size() <= p.fine + 2;
    RxBuffer.clear();
    protocollo::Pausa(kPausaAck);
    m_porta.Invia(QByteArray(1, ACK));
    switch (pk.tipo()) {
    case 'S': {
        const int stato = pk.byteDopoTipo(1);
        const int numero = pk.byteDopoTipo(2);
        // A status packet too short to hold both bytes leaves the result of the earlier signals
        // standing.
        if (stato < 0 || numero < 0)
            return risultato;
        // Tested before the plain error bit, so a status with both set is reported as critical.
        if (stato & kStatoCritico) {
            RaiseRegError(Stato(), 10, QStringLiteral("Errore critico registratore n. ") + QString::number(numero));
            return StatoEcr::Fallito;
        }
        if (stato & kStatoErrore) {
            RaiseRegError(Stato(), 10, QStringLiteral("Errore registratore n. ") + QString::number(numero));
            return StatoEcr::Fallito;
        }
        return risultato;
    }
    case 'E':
        return StatoEcr::FrameRifiutato;
    default:
        return StatoEcr::RispostaErrata;
    }
}

// A refused frame (a lone NAK) is written again with the same sequence byte;
// once the printer has acknowledged a frame it is never written again, so a
// payment the printer took cannot be keyed a second time.
long DITRON_CASIO::ExchangeFrame(const QByteArray &frame)
{
    bool preso = false;
    for (int tentativo = 0; tentativo < kTentativi; ++tentativo) {
        // Late bytes from an earlier exchange are drained before the write, otherwise they could
        // pass for the answer to this frame.
        svuota();
        RxBuffer.clear();
        long risultato = 0;
        m_porta.Invia(frame);
        const protocollo::Finestra finestra(kAttesaRisposta);
        bool ripeti = false;
        while (!ripeti) {
            appClock().wait(kPassoAttesaMs, true);
            aggiungi(m_porta.Ricevi());
            if (!RxBuffer.isEmpty()) {
                // A signal is removed only when more bytes follow it. A lone ACK therefore stays
                // at the head and the wait goes on: ACK alone does not end the exchange, a whole
                // packet after it does.
                const bool altri = RxBuffer.size() > 1;
                switch (RxBuffer.at(0)) {
                case ACK:
                    risultato = 0;
                    preso = true;
                    if (altri)
                        RxBuffer.remove(0, 1);
                    break;
                case NAK:
                    risultato = StatoEcr::RispostaErrata;
                    if (altri) {
                        RxBuffer.remove(0, 1);
                    } else if (preso) {
                        return risultato;
                    } else {
                        protocollo::Pausa(kPausaNak);
                        ripeti = true;
                        // Skips the window check below, so a refusal arriving at the very end of
                        // the wait still gets its repeat.
                        continue;
                    }
                    break;
                case BEL:
                    // Alone it ends the exchange as refused; with bytes behind it, this result is
                    // carried on and returned if the packet that follows reports no error.
                    risultato = StatoEcr::FrameRifiutato;
                    if (!altri)
                        return risultato;
                    RxBuffer.remove(0, 1);
                    break;
                case ESC:
                    // A lone ESC stays in the buffer, so each pass pauses again: at 1.5 seconds a
                    // pass, about seven passes fill the 10-second window.
                    risultato = StatoEcr::TimeOut;
                    if (altri)
                        RxBuffer.remove(0, 1);
                    else
                        protocollo::Pausa(kPausaEsc);
                    break;
                default: {
                    bool finito = false;
                    const long r = pacchetto(risultato, finito);
                    if (finito)
                        return r;
                    break;
                }
                }
            }
            // Silence ends the call without another write; only a lone NAK before any ACK leads to
            // a repeat.
            if (finestra.Superata())
                return StatoEcr::TimeOut;
        }
    }
    // Reached only when all four writes were refused.
    return StatoEcr::RispostaErrata;
}
