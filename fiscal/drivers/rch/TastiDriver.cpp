// The key-code exchange and the receipt members of the RCH key-code registers.
// Every wait lets window messages run (the answers come in through the port's
// receive event); the exchange state refuses a member called meanwhile.
#include "fiscal/drivers/rch/TastiDriver.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Attese.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/Comm.h"

#include <cmath>

using namespace tasti;

namespace {

// One reply window: between one and two seconds, counted in whole seconds.
constexpr int kFinestraSecondi = 2;
// Counted before each send, so the command frame goes out at most three times. The status poll
// starts again from zero, and verifica also gives the closing EOT this many reply windows.
constexpr int kMaxTentativi = 3;
// Restarts on a busy register ("C") before the exchange gives up: seven starts.
constexpr int kMaxRiavvii = 5;
// A register that answers every poll with NAK would keep the exchange
// polling for ever; after this many NAKs in a row it is given up as silent.
constexpr int kMaxNakSondaggio = 10;
// The sale record: "r", description, price in cents, blank, department.
constexpr int kLarghezzaDescrizione = 20;
// Eight digits, the width of the price field in the sale record: 999999.99 is the highest price
// that fits.
constexpr qint64 kMaxCentesimiRecord = 99999999;
// The cut comes before EncodeText drops characters it has no keys for, so a text with such
// characters yields fewer than 16.
constexpr int kMaxCaratteriTesto = 16;
// The register's state letter, the seventh byte of the status answer; scambio decides on it
// whether to go on, refuse or start again.
constexpr char kStatoPronto = 'A', kStatoInCassa = 'H', kStatoOccupato = 'C';

} // namespace

namespace tasti {

// Callers pass the bytes from STX to ETX, both included; the leading EOT or SOH and the address
// digits stay outside the check byte.
char Xor(const QByteArray &b)
{
    char x = 0;
    for (char c : b)
        x ^= c;
    return x;
}

// For "100" the body is STX, "p100", ETX and the check byte is 0x02^0x70^0x31^0x30^0x30^0x03 =
// 0x40.
QByteArray FrameComando(const QByteArray &comando)
{
    const QByteArray corpo = STX + QByteArray("p") + comando + ETX;
    return EOT + QByteArray("01") + corpo + Xor(corpo);
}

// EM closes the data before ETX and is covered by the check byte. Data holding a control byte of
// its own could end the frame early, which is why InviaRiga cleans the description first.
QByteArray FrameParametri(const QByteArray &dati)
{
    const QByteArray corpo = STX + dati + EM + ETX;
    return SOH + QByteArray("0100") + corpo + Xor(corpo);
}

// A poll has no body and therefore no check byte.
QByteArray FrameSondaggio() { return EOT + QByteArray("01") + ENQ; }

// Compares as many bytes as have arrived, up to ten, so a correct beginning passes and so does an
// empty buffer. A caller that needs a whole status must check the length first. A 0 in the pattern
// stands for any byte.
bool SembraStato(const QByteArray &r)
{
    // SOH "0" "1" any "0" STX any EM ETX any
    static const char modello[] = {SOH, '0', '1', 0, '0', STX, 0, EM, ETX, 0};
    for (int i = 0; i < r.size() && i < 10; ++i) {
        if (modello[i] != 0 && r.at(i) != modello[i])
            return false;
    }
    return true;
}

} // namespace tasti

// The ini switches are read for a complete profile; with the others they keep their initial
// values. DEBUG goes into the shared state, while the other three belong to this driver.
TastiDriver::TastiDriver(EcrState &stato, const ProfiloTasti &profilo)
    : FiscalDriver(stato), m_profilo(profilo), m_traccia(stato)
{
    if (m_profilo.completo) {
        const QString sezione = SezioneModello(m_profilo.modello);
        const auto acceso = [&](const char *chiave) {
            return ReadFiskoraIni(QString::fromLatin1(chiave), QStringLiteral("0"), sezione) == QLatin1String("1");
        };
        AUTODECIMAL = acceso("AUTODECIMAL");
        TEST_ECR_BUSY = acceso("TEST_ECR_BUSY");
        LOCK_ECR_KBD = acceso("LOCK_ECR_KBD");
        Stato().DebugAttivo = acceso("DEBUG");
    }
    WarnNoRtMode(Stato());
}

// The receive handler captures this driver, so it must be cut off before the members it writes to
// are gone.
TastiDriver::~TastiDriver() { QObject::disconnect(m_connessione); }

// The old port is disconnected first, or its receive events would go on reaching this driver after
// the change. A null port leaves no handler connected.
void TastiDriver::SetCommObj(Comm *port)
{
    QObject::disconnect(m_connessione);
    FiscalDriver::SetCommObj(port);
    m_porta.Imposta(port);
    if (port)
        m_connessione = QObject::connect(port, &Comm::OnComm, [this] { onComm(); });
}

Comm *TastiDriver::CommObj() const { return m_porta.Porta(); }

void TastiDriver::log(const QString &t) const
{
    if (m_profilo.completo)
        m_traccia.Log(t);
}

void TastiDriver::hex(const QByteArray &b) const
{
    if (m_profilo.completo)
        m_traccia.Hex(b);
}

// Moves what the port has received into m_buffer, where the test run by finestra finds it at its
// next turn. It decides nothing about the protocol. The number of reads is bounded, so a line that
// keeps sending cannot hold the handler.
void TastiDriver::onComm()
{
    Comm *port = m_porta.Porta();
    if (!port || port->CommEvent() != CommEventCode::kReceive)
        return;
    try {
        protocollo::BufferLimitato buffer(m_buffer, protocollo::kCapRisposta);
        for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
            const QByteArray pezzo = m_porta.Ricevi();
            if (pezzo.isEmpty())
                break;
            buffer.Aggiungi(pezzo);
            // The size is checked before the append, so the copy may pass the cap by one piece.
            if (m_profilo.completo && m_copiaTraccia.size() < protocollo::kCapRisposta)
                m_copiaTraccia += pezzo;
        }
    } catch (const CommError &) {
        return;   // the port went away under the event; the exchange times out
    }
    // The raw bytes must be written first: StripParity changes the copy in place, and after it the
    // received form is lost.
    if (m_profilo.completo) {
        log(QStringLiteral("Ricevuto:"));
        hex(m_copiaTraccia);
        log(QStringLiteral("Pulito:"));
        hex(StripParity(m_copiaTraccia));
        m_copiaTraccia.clear();
    }
}

// Changes the caller's buffer as well as returning it. Clearing the top bit turns 0x86 into 0x06,
// the ACK the exchange compares with. A second pass changes nothing, so finestra can run it over
// the whole buffer at each turn.
QByteArray TastiDriver::StripParity(QByteArray &Buffer)
{
    for (char &c : Buffer)
        c = char(static_cast<unsigned char>(c) & 0x7F);
    return Buffer;
}

// Empties the port itself; what onComm has already moved to m_buffer is cleared separately by the
// callers.
void TastiDriver::svuotaLinea()
{
    for (int i = 0; i < protocollo::kMaxLettureSvuotamento; ++i) {
        if (m_porta.Ricevi().isEmpty())
            break;
    }
}

void TastiDriver::invia(const QByteArray &b) { m_porta.Invia(b); }

// The way out of an exchange: puts the state back to idle, writes the trace unless it is null and
// hands back the result unchanged.
long TastiDriver::esci(long esito, const char *traccia)
{
    m_stato = 0;
    if (traccia)
        log(QString::fromLatin1(traccia));
    return esito;
}

template <typename F>
bool TastiDriver::finestra(F esamina)
{
    // False means either that the time ran out or that the exchange was interrupted, so callers
    // test m_interrotto before they treat it as silence. Interruption is looked at before the test
    // runs, because some tests send an ACK themselves.
    const protocollo::Finestra f(kFinestraSecondi);
    while (!f.RaggiuntaInValoreAssoluto()) {
        protocollo::PassoCedendo();
        if (m_interrotto)
            return false;
        StripParity(m_buffer);
        if (esamina() == Turno::Fine)
            return true;
    }
    return false;
}

namespace {
// Marks the link busy for one exchange and leaves it idle on every way out.
struct Impegno
{
    // The interruption mark is cleared on entry, or one left by an earlier exchange would end this
    // one at its first wait. The destructor leaves that mark alone.
    Impegno(bool &inCorso, bool &interrotto, long &stato) : m_inCorso(inCorso), m_stato(stato)
    {
        m_inCorso = true;
        interrotto = false;
    }
    ~Impegno()
    {
        m_inCorso = false;
        m_stato = 0;
    }
    bool &m_inCorso;
    long &m_stato;
};
} // namespace

// One whole exchange: the command, the register's status, then the data if there is any. A port
// error becomes Fallito with its text in MessaggioEcr, so callers have a result code to check and
// not an exception.
long TastiDriver::SendCom(const QByteArray &Command, const QByteArray &Params)
{
    if (m_inCorso || m_stato != 0) {
        // Entered again from a wait of the running exchange: refused, and
        // the running one ends at its next turn.
        m_stato = 0;
        m_interrotto = true;
        log(QStringLiteral("SendCom-Errore stato: 0"));
        return StatoEcr::Fallito;
    }
    // Must stay below the refusal above: built earlier, its destructor would mark the link idle
    // while the outer exchange is still running.
    Impegno impegno(m_inCorso, m_interrotto, m_stato);
    try {
        return scambio(Command, Params);
    } catch (const AppError &e) {   // the port closed or missing
        Stato().MessaggioEcr = e.description();
        return StatoEcr::Fallito;
    }
}

// Each turn of the outer loop sends the command until ACK, polls for a status, waits for its EOT
// and reads the state letter. Ready leaves the loop, busy starts it again, and the data goes out
// after the loop. After each wait m_interrotto is tested before anything more is decided.
long TastiDriver::scambio(const QByteArray &Command, const QByteArray &Params)
{
    const QByteArray ack(1, ACK), nak(1, NAK), eot(1, EOT);
    // Set outside the loop so that restarts add up over the whole exchange.
    m_occupato = 0;
    const QByteArray comando = FrameComando(Command);
    log(QStringLiteral("SendCom-comando: "));
    hex(comando);
    QByteArray parametri;
    if (!Params.isEmpty()) {
        parametri = FrameParametri(Params);
        log(QStringLiteral("SendCom-params: "));
        hex(parametri);
    }

    for (;;) {
        m_stato = 2;
        m_buffer.clear();
        m_stato = 3;
        m_tentativi = 0;
        log(QStringLiteral("SendCom-cleanser "));
        // Late bytes of an earlier answer would otherwise be taken for the reply to this command.
        svuotaLinea();

        // The command frame, until it is acknowledged.
        for (;;) {
            m_buffer.clear();
            ++m_tentativi;
            log(QStringLiteral("SendCom-out "));
            invia(comando);
            bool altro = false;
            // The buffer is compared as a whole: an ACK followed by another byte is no longer an
            // ACK and ends the exchange with Fallito. A NAK and silence both lead to another send
            // while attempts remain.
            finestra([&] {
                if (m_buffer.isEmpty())
                    return Turno::Continua;
                if (m_buffer == ack)
                    m_stato = 4;
                else if (m_buffer != nak)
                    altro = true;
                return Turno::Fine;
            });
            if (m_interrotto)
                return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
            if (altro)
                return esci(StatoEcr::Fallito, "SendCom-ErrGeneric ");
            if (m_stato == 4)
                break;
            if (m_tentativi >= kMaxTentativi)
                return esci(StatoEcr::TimeOut, "SendCom-ErrTimeOut ");
            protocollo::Pausa(1);
            if (m_interrotto)
                return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
        }
        // The poll gets its own attempts and does not inherit those spent on the command.
        m_tentativi = 0;
        m_stato = 5;
        protocollo::Pausa(1);
        if (m_interrotto)
            return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");

        // Poll for the status.
        for (int nak = 0;;) {
            // Polls answered by NAK are counted here too, although they skip the limit at the end
            // of the loop. After three NAKs a single silent poll finds the count at 4 and ends the
            // exchange.
            ++m_tentativi;
            log(QStringLiteral("SendCom-SendEnq "));
            m_buffer.clear();
            invia(FrameSondaggio());
            enum { Niente, Stato, Rifiuto, Troppo } esito = Niente;
            finestra([&] {
                // Ten bytes make a status, and up to thirty are accepted with the first ten kept.
                // From 31 on the answer is given up and reported as TimeOut.
                if (m_buffer.size() >= 10) {
                    if (m_buffer.size() > 30) {
                        esito = Troppo;
                        return Turno::Fine;
                    }
                    protocollo::Pausa(1);
                    m_ultimoStato = m_buffer.left(10);
                    // Cleared before the ACK goes out, so that the next window finds the
                    // register's EOT alone and not behind leftovers of the status.
                    m_buffer.clear();
                    m_stato = 7;
                    invia(ack);
                    esito = Stato;
                    return Turno::Fine;
                }
                // In this loop the name nak is the counter and hides the one-byte array above,
                // hence the comparison with the constant.
                if (!m_buffer.isEmpty() && m_buffer.at(0) == NAK) {
                    esito = Rifiuto;
                    return Turno::Fine;
                }
                return Turno::Continua;
            });
            if (m_interrotto)
                return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
            if (esito == Troppo)
                return esci(StatoEcr::TimeOut, "SendCom-ErrTimeOut ");
            if (esito == Stato)
                break;
            if (esito == Rifiuto) {
                // The tenth NAK ends the exchange; each one before it waits and polls again
                // without passing the attempt limit below.
                if (++nak >= kMaxNakSondaggio)
                    return esci(StatoEcr::TimeOut, "SendCom-ErrTimeOut ");
                protocollo::Pausa(50);
                if (m_interrotto)
                    return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
                continue;
            }
            if (m_tentativi >= kMaxTentativi)
                return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
        }

        // The EOT that ends the status.
        bool fine = false, altro = false;
        // One window and no repeat: silence gives TimeOut, anything but a lone EOT gives
        // RispostaErrata.
        finestra([&] {
            if (m_buffer.isEmpty())
                return Turno::Continua;
            (m_buffer == eot ? fine : altro) = true;
            return Turno::Fine;
        });
        if (m_interrotto || altro)
            return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
        if (!fine)
            return esci(StatoEcr::TimeOut, "SendCom-ErrTimeOut ");
        m_stato = 8;

        log(QStringLiteral("SendCom-StatoECR "));
        hex(m_ultimoStato);
        // Positions count from 1. In SOH "01" x "0" STX "A" EM ETX x, the first three bytes are
        // the header checked here and the seventh is the state letter "A".
        if (protocollo::Campo(m_ultimoStato, 1, 3) != SOH + QByteArray("01"))
            return esci(StatoEcr::Fallito, "SendCom-ErrGeneric");
        const QByteArray stato = protocollo::Campo(m_ultimoStato, 7, 1);
        const char s = stato.isEmpty() ? '\0' : stato.at(0);
        if (s == kStatoPronto)
            break;
        if (s == kStatoInCassa) {
            // This state is refused only with TEST_ECR_BUSY on, no receipt open and a profile
            // without simple numbers. InviaAperturaScontrino relies on it by marking the receipt
            // closed before its test; once the receipt is open, its rows pass.
            if (m_profilo.numeriSemplici || m_scontrinoAperto || !TEST_ECR_BUSY)
                break;
            return esci(StatoEcr::Occupato, "SendCom-ECRBusy");
        }
        if (s != kStatoOccupato)
            return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol");
        // m_occupato is 0 at the first busy answer and 6 at the seventh, which is the first value
        // above 5. So six restarts happen, and the seventh busy status ends the exchange.
        if (m_occupato > kMaxRiavvii)
            return esci(m_profilo.numeriSemplici ? StatoEcr::TimeOut : StatoEcr::Occupato, "SendCom-ECRBusy2");
        // Busy: the command goes again from the start (its data has not).
        ++m_occupato;
        m_stato = 12;
        protocollo::Pausa(50);
        if (m_interrotto)
            return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
    }

    // Commands without data, such as the keyboard lock "001" and unlock "002", are complete once
    // the status has been accepted.
    if (parametri.isEmpty())
        return esci(StatoEcr::Fatto, "SendCom-Exit");

    // The data, once: a frame whose ACK was lost may have been taken, so it
    // is never sent a second time.
    protocollo::Pausa(1, true);
    m_stato = 9;
    log(QStringLiteral("SendPar-StartSend"));
    m_buffer.clear();
    invia(parametri);
    bool preso = false, altro = false;
    // A NAK counts as a wrong answer here and gives Fallito; unlike the command, the data gets no
    // further attempt.
    finestra([&] {
        if (m_buffer.isEmpty())
            return Turno::Continua;
        (m_buffer == ack ? preso : altro) = true;
        return Turno::Fine;
    });
    if (m_interrotto)
        return esci(StatoEcr::RispostaErrata, "SendCom-ErrProtocol ");
    if (altro)
        return esci(StatoEcr::Fallito, "SendCom-ErrGeneric");
    if (!preso)
        return esci(StatoEcr::TimeOut, "SendCom-ErrTimeOut");
    m_stato = 11;

    m_buffer.clear();
    log(QStringLiteral("SendCom-SendEot"));
    // The closing EOT has no answer to wait for. The pause after it comes before the exchange is
    // marked idle, so a call arriving meanwhile is still refused.
    invia(eot);
    protocollo::Pausa(50);
    return esci(StatoEcr::Fatto, "SendCom-Exit");
}

// With fNoTest set the register is reported as connected and nothing is sent. Otherwise refusal
// and port errors follow the same rules as in SendCom.
long TastiDriver::VerificaRegistratoreConnesso()
{
    if (fNoTest) {
        m_stato = 0;
        return StatoEcr::Fatto;
    }
    if (m_inCorso || m_stato != 0) {
        m_stato = 0;
        m_interrotto = true;
        return StatoEcr::Fallito;
    }
    Impegno impegno(m_inCorso, m_interrotto, m_stato);
    try {
        return verifica();
    } catch (const AppError &e) {
        Stato().MessaggioEcr = e.description();
        return StatoEcr::Fallito;
    }
}

// Unlike scambio it sends no poll: the request "000" is answered by the status itself, which is
// acknowledged and then closed by an EOT. The state letter is not looked at, so a busy register
// still counts as connected.
long TastiDriver::verifica()
{
    const QByteArray eot(1, EOT);
    m_occupato = 0;
    m_stato = 2;
    m_tentativi = 0;
    svuotaLinea();
    m_copiaTraccia.clear();
    m_buffer.clear();
    const QByteArray richiesta = FrameComando("000");
    for (;;) {
        ++m_tentativi;
        invia(richiesta);
        bool diverso = false;
        finestra([&] {
            // With fewer than ten bytes a mismatch is merely traced and the window goes on; the
            // verdict waits for the full length.
            if (m_buffer.size() >= 10) {
                if (!SembraStato(m_buffer.left(10))) {
                    diverso = true;
                    return Turno::Fine;
                }
                // Bytes that trail the status are dropped before the ACK goes out, or the wait for
                // EOT would read them as a wrong answer.
                protocollo::Pausa(1);
                m_buffer.clear();
                protocollo::Pausa(1);
                m_buffer.clear();
                invia(QByteArray(1, ACK));
                m_stato = 17;
                return Turno::Fine;
            }
            if (!m_buffer.isEmpty() && !SembraStato(m_buffer)) {
                log(QStringLiteral("VRC1"));
                hex(m_buffer);
            }
            return Turno::Continua;
        });
        if (m_interrotto)
            return esci(StatoEcr::RispostaErrata, "VRC4-status0");
        // Ten bytes of another form end the check at once, without using the remaining attempts.
        // The buffer has been left as it was so that it can be traced.
        if (diverso) {
            m_stato = 0;
            log(QStringLiteral("VRC2"));
            hex(m_buffer);
            return StatoEcr::Fallito;
        }
        if (m_stato == 17)
            break;
        if (m_tentativi >= kMaxTentativi)
            return esci(StatoEcr::TimeOut, "VRC3-to");
        protocollo::Pausa(1);
    }
    m_tentativi = 0;
    // Only the waiting is repeated; neither the request nor the ACK goes out again.
    for (int i = 0; i < kMaxTentativi; ++i) {
        bool fine = false, altro = false;
        finestra([&] {
            if (m_buffer.isEmpty())
                return Turno::Continua;
            (m_buffer == eot ? fine : altro) = true;
            return Turno::Fine;
        });
        if (m_interrotto)
            return esci(StatoEcr::RispostaErrata, "VRC4-status0");
        if (fine)
            return esci(StatoEcr::Fatto, nullptr);
        if (altro) {
            m_stato = 0;
            log(QStringLiteral("VRC5"));
            hex(m_buffer);
            return StatoEcr::RispostaErrata;
        }
    }
    return esci(StatoEcr::TimeOut, "VRC6-to");
}

// Answered without an exchange. An unknown command is echoed before the error, so "ABC" gives
// "ABC: ERR NOT_SUPPORTED".
QString TastiDriver::Query(const QString &Comando)
{
    if (Comando == QLatin1String("MAT"))
        return QStringLiteral("MAT: ERR ERR NOT_SUPPORTED");
    if (Comando == QLatin1String("LASTSCO"))
        return QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED");
    return Comando + QStringLiteral(": ERR NOT_SUPPORTED");
}

// --- Encoders ------------------------------------------------------------------

QByteArray TastiDriver::EncodeDigits(const QString &Text) const
{
    QByteArray out;
    // Each digit becomes a four-figure key code: "12.5" gives 1201, 1202, the profile's decimal
    // key, 1205. Other characters are dropped without an error, among them the minus sign and the
    // leading blank testoNumero may write.
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            out += QByteArray::number(1200 + (u - u'0'));
        else if (u == u'.' || (u == u',' && !m_profilo.numeriSemplici))
            out += m_profilo.puntoDecimale;
    }
    return out;
}

QByteArray TastiDriver::EncodeAmount(Currency Amount) const
{
    // Without a decimal key the amount goes as whole cents: 12.34 becomes 1234 and then 1201 1202
    // 1203 1204. Otherwise it is written with two decimals and the separator has its own key.
    if (m_profilo.numeriSemplici || AUTODECIMAL) {
        const Currency centesimi = RoundCurrency(Currency::fromRaw(Amount.raw() * 100), 0);
        return EncodeDigits(QString::number(centesimi.raw() / Currency::kScale));
    }
    return EncodeDigits(Amount.formatPlain(2));
}

QByteArray TastiDriver::EncodeText(const QString &Text) const
{
    QByteArray out = m_profilo.inizioTesto;
    for (QChar c : Text.left(kMaxCaratteriTesto)) {
        const char16_t u = c.toUpper().unicode();
        // The key grid covers codes 32 to 95. Upper-casing brings plain lower-case letters into
        // it; accented letters stay above it and are left out.
        if (u < 32 || u > 95 || u == u'\\')
            continue;
        // A character takes two keys, row and column, in rows of eleven. "A" is 65-32 = 33, row 3
        // column 0, so 1203 1200. "*" is 10, row 0 column 10, and that last column has a code of
        // its own in the profile.
        const int riga = (u - 32) / 11, colonna = (u - 32) % 11;
        out += QByteArray::number(1200 + riga);
        out += colonna == 10 ? QByteArray(m_profilo.colonna10) : QByteArray::number(1200 + colonna);
    }
    return out + m_profilo.fineTesto;
}

// Model 18 writes a fraction with a fixed number of decimals; model 4 as the
// plain conversion does: a blank before a non-negative number, "." as separator.
QByteArray TastiDriver::testoNumero(double valore, const char *formato) const
{
    if (m_profilo.numeriSemplici) {
        const QString t = QString::number(valore, 'g', 7);
        return (valore >= 0 ? " " + t : t).toLatin1();
    }
    return QByteArray(QString::asprintf(formato, valore).toLatin1());
}

// Outside the simple form a whole quantity carries no decimals: 3 gives "3" and 2.5 gives "2.500".
QByteArray TastiDriver::testoQuantita(float qta) const
{
    if (!m_profilo.numeriSemplici && std::floor(qta) == qta)
        return QByteArray::number(qlonglong(qta));
    return testoNumero(double(qta), "%.3f");
}

// A percentage wins over an amount when both are given. The sign picks the discount or the
// surcharge key, since EncodeDigits drops the minus. With both at zero the result is empty, which
// callers take as no keys to send.
QByteArray TastiDriver::tastiSconto(Currency ScontoValore, float Sconto) const
{
    if (Sconto > 0)
        return EncodeDigits(QString::fromLatin1(testoNumero(double(Sconto), "%.2f"))) + m_profilo.scontoPercento;
    if (Sconto < 0)
        return EncodeDigits(QString::fromLatin1(testoNumero(double(Sconto), "%.2f"))) + m_profilo.maggiorazionePercento;
    if (ScontoValore > Currency())
        return EncodeAmount(ScontoValore) + m_profilo.scontoValore;
    if (ScontoValore < Currency())
        return EncodeAmount(-ScontoValore) + m_profilo.maggiorazioneValore;
    return QByteArray();
}

// --- Members -----------------------------------------------------------------------

void TastiDriver::traceEsito(const char *testo, long esito) const
{
    log(QString::fromLatin1(testo) + QString::number(esito));
}

// Command "100" carries key codes, and the sequences passed to it start with "u"; the sale record
// travels under "110".
long TastiDriver::inviaSequenza(const QByteArray &tasti) { return SendCom("100", tasti); }

long TastiDriver::InviaAperturaScontrino(long, const QString &)
{
    // A code left over from a receipt that never reached its total must not be printed on this
    // one.
    m_codiceFiscale.clear();
    if (!m_profilo.completo)
        return StatoEcr::Fatto;
    log(QStringLiteral("Com-startsco"));
    m_scontrinoAperto = false;
    if (TEST_ECR_BUSY) {
        // Sent without data, so the exchange ends at the status: this asks whether the register is
        // free and sells nothing. It comes before the lock, so a busy register is not locked.
        const long r = SendCom("110", QByteArray());
        if (r != 0) {
            traceEsito("Com-result1 ", r);
            return r;
        }
    }
    if (LOCK_ECR_KBD) {
        log(QStringLiteral("Com-lockkbd"));
        const long r = SendCom("001", QByteArray());
        if (r != 0) {
            traceEsito("Com-result2 ", r);
            return r;
        }
    }
    // Reached after both steps have succeeded. InviaChiusuraScontrino unlocks the keyboard on the
    // strength of this mark.
    m_scontrinoAperto = true;
    return StatoEcr::Fatto;
}

long TastiDriver::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                            Currency ScontoValore, float Sconto)
{
    // Tells InviaTotale that a subtotal is due before the payment; it is set even when the row is
    // then refused.
    m_subtotaleInSospeso = true;
    log(QStringLiteral("Com-sendrow"));
    // A department or price that does not fit its digits would shift every
    // key or field after it.
    const qint64 centesimi = Prezzo.rounded(2).raw() / 100;
    // The price limit applies to rows that use the fixed-width record. A negative quantity sends
    // its price as keys, which have no such width, so only its department is checked.
    if (Reparto < 0 || Reparto > 99 || (Qta >= 0 && (centesimi < 0 || centesimi > kMaxCentesimiRecord))) {
        Stato().MessaggioEcr = QStringLiteral("Valore fuori intervallo");
        return StatoEcr::FuoriIntervallo;
    }
    const QByteArray reparto = QByteArray::number(Reparto).rightJustified(2, '0');
    long r = 0;
    QByteArray sequenza("u");
    if (Qta >= 0) {
        // A quantity of 0 or 1 sends no quantity keys. Any other goes first in an exchange of its
        // own, and if that fails the record is not sent.
        if (Qta > 0 && Qta != 1.0f) {
            r = inviaSequenza("u" + EncodeDigits(QString::fromLatin1(testoQuantita(Qta))) + m_profilo.quantita);
            if (r != 0) {
                traceEsito("Com-result1", r);
                return r;
            }
        }
        // The description can never carry a byte that ends the frame early.
        const QByteArray descrizione =
            protocollo::TestoSicuro(Descrizione, 0, kLarghezzaDescrizione, QByteArray())
                .leftJustified(kLarghezzaDescrizione, ' ');
        // The record is 32 bytes: 1 for "r", 20 of description, 8 of price, a blank and 2 of
        // department. At 12.34 in department 5 it ends with "00001234 05".
        const QByteArray record =
            "r" + descrizione + QByteArray::number(centesimi).rightJustified(8, '0') + " " + reparto;
        r = SendCom("110", record);
        if (r != 0) {
            // Its discount keys would fall on the row before: the row ends here.
            traceEsito("Com-result2", r);
            return r;
        }
    } else {
        if (!Descrizione.isEmpty() && Stato().MaxTextLen > 0)
            sequenza += EncodeText(Descrizione.left(Stato().MaxTextLen));
        // The quantity's minus sign is lost in EncodeDigits, so the key before the department has
        // to mark this row as different. Department 5 gives the key "1105".
        sequenza += EncodeDigits(QString::fromLatin1(testoQuantita(Qta))) + m_profilo.quantita + EncodeAmount(Prezzo)
            + m_profilo.primaDelReparto + "11" + reparto;
    }
    sequenza += tastiSconto(ScontoValore, Sconto);
    // A lone "u" means there is nothing to press: the record was enough and r still holds its
    // success. A negative row sends its own keys and its discount together here.
    if (sequenza.size() > 1)
        r = inviaSequenza(sequenza);
    traceEsito("Com-result3", r);
    return r;
}

long TastiDriver::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    m_subtotaleInSospeso = false;
    log(QStringLiteral("Com-SubTotal"));
    QByteArray sequenza = "u" + QByteArray(m_profilo.subtotale);
    const QByteArray sconto = tastiSconto(ScontoValore, Sconto);
    if (!sconto.isEmpty()) {
        sequenza += sconto;
        // The discount has changed the amount, so InviaTotale must ask for a fresh subtotal before
        // the payment.
        m_subtotaleInSospeso = true;
    }
    const long r = inviaSequenza(sequenza);
    traceEsito("Com-result", r);
    return r;
}

// The order is the pending subtotal, the customer's code, then the payment key. A failure at one
// step skips the rest and its result is returned.
long TastiDriver::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    log(QStringLiteral("Com-Total"));
    long r = 0;
    if (m_subtotaleInSospeso) {
        r = InviaSubtotale(Currency(), 0);
        m_subtotaleInSospeso = false;
    }
    if (!m_codiceFiscale.isEmpty()) {
        const QString codice = m_codiceFiscale;
        // Taken out before the printing starts, so a failure halfway does not print the code again
        // at the next total.
        m_codiceFiscale.clear();
        const QString stelle(16, QLatin1Char('*'));
        // An Italian VAT number has 11 digits and a personal fiscal code 16 characters, so the
        // length picks the title. Both titles are 16 characters wide, the limit of EncodeText.
        const QString titolo = codice.size() < 15 ? QStringLiteral("* Partita IVA  *") : QStringLiteral("* Cod. fiscale *");
        // The customer's code does not reach the trace.
        const QByteArray chiaro = EncodeText(codice);
        const qsizetype inizio = qstrlen(m_profilo.inizioTesto), fine = qstrlen(m_profilo.fineTesto);
        // The mask is the encoded form, because the frames carry key codes and not the code's
        // letters. The start and end marks are cut off since other texts share them.
        m_traccia.Maschera(chiaro.mid(inizio, chiaro.size() - inizio - fine));
        for (const QString &riga : {stelle, titolo, codice, stelle}) {
            if (r != 0)
                break;
            r = InviaTesto(riga);
        }
        m_traccia.TogliMaschere();
    }
    if (r == 0) {
        QByteArray sequenza("u");
        // At zero the payment key goes alone, without amount digits.
        if (!Importo.isZero())
            sequenza += EncodeAmount(Importo);
        // The five letters have fixed keys, whatever TotNum says. Other types go by TotNum: "CM"
        // with 6 gives 1006. Outside 1 to 9 the default 1001 stays.
        QByteArray tasto = "1001";
        if (TotType == QLatin1String("C"))
            tasto = "1001";
        else if (TotType == QLatin1String("N"))
            tasto = "1002";
        else if (TotType == QLatin1String("R"))
            tasto = "1003";
        else if (TotType == QLatin1String("B"))
            tasto = "1004";
        else if (TotType == QLatin1String("A"))
            tasto = "1005";
        else if (TotNum >= 1 && TotNum <= 9)
            tasto = "100" + QByteArray::number(TotNum);
        r = inviaSequenza(sequenza + tasto);
    }
    traceEsito("Com-result", r);
    return r;
}

long TastiDriver::InviaChiusuraScontrino(long)
{
    if (!m_profilo.completo)
        return StatoEcr::Fatto;
    log(QStringLiteral("Com-closesco"));
    long r = 0;
    // Unlocks only after a successful opening with the lock switched on. The receipt is marked
    // closed below even if the unlock fails, and the failure is returned.
    if (LOCK_ECR_KBD && m_scontrinoAperto) {
        log(QStringLiteral("Com-unlockkbd"));
        r = SendCom("002", QByteArray());
    }
    traceEsito("Com-result", r);
    m_scontrinoAperto = false;
    return r;
}

// Nothing is sent yet: InviaTotale prints the code. The call belongs between opening and total,
// because the opening clears it.
long TastiDriver::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    m_codiceFiscale = CodiceFiscale;
    return StatoEcr::Fatto;
}

long TastiDriver::InviaTesto(const QString &Testo)
{
    log(QStringLiteral("Com-sendtext"));
    return inviaSequenza("u" + EncodeText(Testo));
}

long TastiDriver::InviaAperturaCassetto()
{
    log(QStringLiteral("Com-opencash"));
    return inviaSequenza("u" + QByteArray(m_profilo.cassetto));
}

QByteArray TastiDriver::tastiRapporto(const QByteArray &cifre) const
{
    // The report's digit keys, each report sequence between two report keys.
    const QByteArray r = m_profilo.rapporti;
    // Four figures make one key, so the first key is split from the rest: "1203120110011201"
    // becomes "u", 1203, r, 1201 1001 1201, r.
    return "u" + cifre.left(4) + r + cifre.mid(4) + r;
}

long TastiDriver::InviaChiusuraFiscale()
{
    log(QStringLiteral("Com-FiscClose"));
    // Differs from InviaRapportoTotali only in its first key, 1203 against 1202. The literals join
    // into one string and are split to show the single keys.
    return inviaSequenza(tastiRapporto("1203" "1201" "1001" "1201"));
}

long TastiDriver::InviaGiornaleIVA()
{
    log(QStringLiteral("Com-AliIva"));
    return inviaSequenza(tastiRapporto("1202" "1201" "1200" "1001" "1201"));
}

long TastiDriver::InviaRapportoTotali()
{
    log(QStringLiteral("Com-tottot"));
    return inviaSequenza(tastiRapporto("1202" "1201" "1001" "1201"));
}

QStringList TastiDriver::GetOrdineTotali()
{
    // Only the first five types have fixed keys in InviaTotale. The others, the digits included,
    // are told apart there by TotNum and not by this text.
    return {QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("R"), QStringLiteral("N"),
            QStringLiteral("C"),  QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9")};
}

long TastiDriver::PaperEndResume()
{
    // Reports success without an exchange, as ClearDisplay does, so a caller's sequence is not
    // stopped by a step this driver has no command for.
    log(QStringLiteral("Com-PaperEndResume"));
    return StatoEcr::Fatto;
}

long TastiDriver::ClearDisplay()
{
    log(QStringLiteral("Com-Cls"));
    return StatoEcr::Fatto;
}

long TastiDriver::InviaAperturaScontrinoNF(long)
{
    // Refused before anything reaches the line, so no non-fiscal document is left half open.
    log(QStringLiteral("Com-openScoNF: err"));
    return StatoEcr::NonSupportato;
}

long TastiDriver::InviaChiusuraScontrinoNF(long)
{
    log(QStringLiteral("Com-closescoNF: err"));
    return StatoEcr::NonSupportato;
}

long TastiDriver::AnnullaDocumento(const QDateTime &, int, int, Currency, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

long TastiDriver::InviaAperturaPraticaReso(const QDateTime &, int, int, const QString &, const QString &)
{
    return StatoEcr::NonSupportato;
}

// Neither is supported here, so nothing goes out and the register's key is
// never moved from where the cashier left it.
long TastiDriver::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }

long TastiDriver::StampaDGFE(long, const QDateTime &, const QDateTime &, long, long)
{
    return StatoEcr::NonSupportato;
}

long TastiDriver::InviaBarcodeEx(const QString &, int, bool, const QString &) { return StatoEcr::NonSupportato; }

long TastiDriver::RistampaScontrino(const QDateTime &, int) { return StatoEcr::NonSupportato; }
