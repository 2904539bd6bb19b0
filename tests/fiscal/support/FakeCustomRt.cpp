// Fake Custom RT printers on a pseudo-terminal and on loopback TCP.
#include "fiscal/support/FakeCustomRt.h"

#include "support/PtyPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06', NAK = '\x15';

// Sums the bytes and keeps the last two decimal digits, zero-padded so the field is always two
// characters. For "0001011" the sum is 339, giving "39".
QByteArray checksum(const QByteArray &corpo)
{
    int s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s % 100).rightJustified(2, '0');
}
} // namespace

FakeCustomRt::~FakeCustomRt() = default;

QByteArray FakeCustomRt::FrameRisposta(const QByteArray &codiceEDati)
{
    const QByteArray corpo = QByteArray("000") + codiceEDati;
    return STX + corpo + checksum(corpo) + ETX;
}

QByteArray FakeCustomRt::DatiPredefiniti(const QByteArray &codice)
{
    if (codice == "1011" || codice == "1009")
        return "00";
    if (codice == "1008")
        return "CU12345678";
    if (codice == "2001")
        return "0";   // echo 2-001 then "0": the clock was taken
    // Any other command gets no data, so its answer is the bare echo of the command.
    return QByteArray();
}

// Accepts chunks cut anywhere: bytes gather in m_in, and the loop takes off one control byte,
// stray byte or whole message at a time until nothing complete is left.
void FakeCustomRt::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c == ACK || c == NAK) {
            m_in.remove(0, 1);
            if (c == ACK) {
                ++ackRicevuti;
            } else {
                ++nakRicevuti;
                // The driver did not take the answer: it is sent again.
                if (!m_ultimaRisposta.isEmpty())
                    m_uscita.push_back(m_ultimaRisposta);
            }
            continue;
        }
        if (c != STX) {
            scarti += c;
            m_in.remove(0, 1);
            continue;
        }
        // Until ETX arrives the partial message stays in m_in, STX first, and the next call
        // resumes from there.
        const qsizetype fine = m_in.indexOf(ETX);
        if (fine < 0)
            return;   // the rest of the message is still on its way
        const QByteArray frame = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        // STX, "000", group, three digits, data, two checksum digits, ETX.
        const QByteArray corpo = frame.mid(1, frame.size() - 4);
        // Eleven bytes is the shortest message: STX, "000", four command digits, two checksum
        // digits and ETX, with no data. The checksum covers what lies between STX and the checksum
        // digits.
        if (frame.size() < 11 || !corpo.startsWith("000") || checksum(corpo) != frame.mid(frame.size() - 3, 2)) {
            ++frameErrati;
            m_uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        ComandoRicevuto cmd{corpo.mid(3, 4), corpo.mid(7), frame};
        // Recorded before the move is chosen, so messages met with silence or a NAK are listed
        // too.
        comandi.push_back(cmd);
        esegui(cmd);
    }
}

void FakeCustomRt::esegui(const ComandoRicevuto &c)
{
    // A queued move comes first and is used up; the callback is asked only when the queue is
    // empty, and the default data serves when neither is set.
    Mossa m;
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    } else if (risposta) {
        m = risposta(c);
    } else {
        m = Mossa::Risposta(DatiPredefiniti(c.codice));
    }
    switch (m.tipo) {
    case Mossa::Tipo::Risposta:
        m_ultimaRisposta = FrameRisposta(c.codice + m.dati);
        // ACK and answer are separate pieces, so they leave on different turns.
        m_uscita.push_back(QByteArray(1, ACK));
        m_uscita.push_back(m_ultimaRisposta);
        break;
    case Mossa::Tipo::Errore:
        m_ultimaRisposta = FrameRisposta("ERR" + m.dati);
        m_uscita.push_back(QByteArray(1, ACK));
        m_uscita.push_back(m_ultimaRisposta);
        break;
    case Mossa::Tipo::ChecksumErrato: {
        m_ultimaRisposta = FrameRisposta(c.codice + m.dati);
        QByteArray sbagliato = m_ultimaRisposta;
        // Changes the last checksum digit to another digit, "35" to "36" or "39" to "30", so the
        // frame stays well formed but never matches. m_ultimaRisposta keeps the right frame for
        // the repeat.
        char &cifra = sbagliato[sbagliato.size() - 2];
        cifra = cifra == '9' ? '0' : char(cifra + 1);
        m_uscita.push_back(QByteArray(1, ACK));
        m_uscita.push_back(sbagliato);
        break;
    }
    case Mossa::Tipo::SoloAck:
        // Cleared so that a later NAK from the driver cannot bring back the answer to an earlier
        // command.
        m_ultimaRisposta.clear();
        m_uscita.push_back(QByteArray(1, ACK));
        break;
    case Mossa::Tipo::Nak:
        m_ultimaRisposta.clear();
        m_uscita.push_back(QByteArray(1, NAK));
        break;
    case Mossa::Tipo::Silenzio:
        m_ultimaRisposta.clear();
        break;
    case Mossa::Tipo::Grezzo:
        m_ultimaRisposta.clear();
        for (const QByteArray &p : m.pezzi)
            m_uscita.push_back(p);
        break;
    }
}

void FakeCustomRt::scriviPezzo()
{
    if (m_uscita.empty())
        return;
    const QByteArray p = m_uscita.front();
    m_uscita.pop_front();
    scrivi(p);
}

// --- On a pseudo-terminal ---------------------------------------------------------

FakeCustomRtSeriale::FakeCustomRtSeriale(int porta) : m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    m_peer->setResponder([this](const QByteArray &b) { ricevuti(b); });
}

// Defined here, where PtyPeer is a complete type, because the unique_ptr must be able to delete
// it.
FakeCustomRtSeriale::~FakeCustomRtSeriale() = default;

bool FakeCustomRtSeriale::valido() const { return m_peer->isValid(); }

void FakeCustomRtSeriale::turno()
{
    // A moment of real time lets the kernel carry the driver's last bytes across.
    m_peer->pollWaiting(1);
    scriviPezzo();
}

void FakeCustomRtSeriale::scrivi(const QByteArray &bytes) { m_peer->write(bytes); }

// --- Behind a loopback server -----------------------------------------------------
// Plain sockets, read and written only in the fake's turns: what the fake
// sees never depends on when the program's event loop runs.

FakeCustomRtTcp::FakeCustomRtTcp()
{
    m_server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The port was left at zero, so the kernel picks a free one and getsockname reads it back. On
    // failure m_server is -1 and m_porta stays 0.
    if (::bind(m_server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_server, 4) != 0
        || ::getsockname(m_server, reinterpret_cast<sockaddr *>(&a), &n) != 0) {
        ::close(m_server);
        m_server = -1;
        return;
    }
    m_porta = ntohs(a.sin_port);
}

FakeCustomRtTcp::~FakeCustomRtTcp()
{
    chiudiConnessione();
    if (m_server >= 0)
        ::close(m_server);
}

void FakeCustomRtTcp::chiudiConnessione()
{
    if (m_client >= 0)
        ::close(m_client);
    // The reset makes a second call harmless and lets turno() see that no driver is connected.
    m_client = -1;
}

// Reads before writing, so a message that arrives in this turn can get its first piece in the same
// turn. With no driver connected, queued pieces stay queued.
void FakeCustomRtTcp::turno()
{
    // Takes every waiting connection and keeps the newest, closing the one before; the
    // non-blocking accept ends the loop when none is left.
    for (int c; m_server >= 0 && (c = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
        chiudiConnessione();
        m_client = c;
        ++connessioni;
    }
    if (m_client < 0)
        return;
    // Loopback hands bytes over at once; a moment lets a late one arrive.
    pollfd p{m_client, POLLIN, 0};
    ::poll(&p, 1, 0);
    char buf[4096];
    QByteArray b;
    // Stops when nothing more is waiting, and also on 0, when the driver has closed its side.
    for (ssize_t n; (n = ::recv(m_client, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
        b.append(buf, int(n));
    if (!b.isEmpty())
        ricevuti(b);
    scriviPezzo();
}

void FakeCustomRtTcp::scrivi(const QByteArray &bytes)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program.
    if (m_client >= 0)
        ::send(m_client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

// --- The clock -------------------------------------------------------------------

void OrologioFinto::wait(int ms, bool processEvents)
{
    // Each fake gets one turn per wait, however long ms is, so an ACK and its answer take two
    // waits. The pointers are not owned: a fake must outlive the last wait.
    for (FakeCustomRt *f : m_fake)
        f->turno();
    ManualClock::wait(ms, processEvents);
}
