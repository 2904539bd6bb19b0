// Fake RCH PRINTF printers on a pseudo-terminal and on loopback TCP.
#include "FakePrintf.h"

#include "support/PtyPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06', NAK = '\x15';
// Without a floor, a caller polling with waits of zero would never see the clock reach its time
// limit.
constexpr int kPassoMinimoMs = 10;

// The check is the exclusive-or of all the bytes given, written as two capital hexadecimal digits,
// high half first. The caller chooses the range: from STX up to and including the sequence digit.
QByteArray xorHex(const QByteArray &b)
{
    unsigned x = 0;
    for (char c : b)
        x ^= static_cast<unsigned char>(c);
    static const char cifre[] = "0123456789ABCDEF";
    return QByteArray(1, cifre[(x >> 4) & 0xF]) + cifre[x & 0xF];
}
} // namespace

FakePrintf::~FakePrintf() = default;

// The length counts the data alone, unlike the driver's frames, where it also counts the command
// character. With kOk and sequence 0 the length is 009, the check comes out as 0B and the frame is
// 20 bytes long.
QByteArray FakePrintf::FrameRisposta(const QByteArray &dati, int sequenza)
{
    // The length field has room for three digits, so the data must stay under 1000 bytes. Only the
    // last decimal digit of the sequence is sent.
    QByteArray f = QByteArray(1, STX) + "01" + QByteArray::number(dati.size()).rightJustified(3, '0') + "N" + dati
                   + char('0' + sequenza % 10);
    return f + xorHex(f) + ETX;
}

QByteArray FakePrintf::DatiPredefiniti(const ComandoPrintf &c) const
{
    if (c.comando == '<' && c.dati == "</?m")
        return kMatricola;
    // The flag is read at each question, so a test can change it between two receipts.
    if (c.comando == '<' && c.dati == "</?i/*3")
        return rt ? "001" : "000";
    if (c.comando == '<' && c.dati == "</?7")
        return "0012345";
    return kOk;
}

QStringList FakePrintf::testi() const
{
    QStringList out;
    for (const ComandoPrintf &c : comandi)
        out << QString::fromLatin1(c.testo());
    return out;
}

QStringList FakePrintf::prendi()
{
    // The texts are copied before the list is cleared; anything that needs the whole frame or the
    // sequence digit must read comandi first.
    const QStringList t = testi();
    comandi.clear();
    return t;
}

// STX "01" ddd "N" command data [blank] digit check check ETX.
bool FakePrintf::leggiFrame(const QByteArray &f, ComandoPrintf &c) const
{
    // Twelve bytes is the shortest serial frame, one with a command character and no data: 1 for
    // STX, 2 for 01, 3 for the length, then N, command, digit, two of check and ETX. The size is
    // tested first because at() needs a valid index.
    if (f.size() < 12 || f.at(0) != STX || f.mid(1, 2) != "01" || f.at(6) != 'N' || f.back() != ETX)
        return false;
    bool ok = false;
    const int lunghezza = f.mid(3, 3).toInt(&ok);
    // The length the driver sends counts the command character, and on the Onda also the blank
    // after the data.
    const int extra = m_onda ? 2 : 1;
    if (!ok || lunghezza < extra)
        return false;
    const int n = lunghezza - extra;   // data bytes after the command character
    // For =C1 the serial form has length 003, two data bytes, the digit at index 10 and 14 bytes
    // in all; the Onda has length 004, the digit at 11 and 15 bytes.
    const qsizetype posSeq = 8 + n + (m_onda ? 1 : 0);
    if (f.size() != posSeq + 4)
        return false;
    if (m_onda && f.at(8 + n) != ' ')
        return false;
    const char seq = f.at(posSeq);
    if (seq < '0' || seq > '9' || xorHex(f.left(posSeq + 1)) != f.mid(posSeq + 1, 2))
        return false;
    // The command is filled in only here, after every check has passed, so a refused frame leaves
    // it untouched.
    c.comando = f.at(7);
    c.dati = f.mid(8, n);
    c.sequenza = seq - '0';
    c.frame = f;
    return true;
}

void FakePrintf::ricevuti(const QByteArray &bytes)
{
    // Bytes may come in pieces of any size, so they are gathered here and whatever is incomplete
    // waits for the next call.
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c == ACK) {
            ++ackRicevuti;
            m_in.remove(0, 1);
            continue;
        }
        if (c != STX) {
            // A stray byte is kept for the tests and dropped alone, so reading picks up again at
            // the next STX or ACK.
            scarti += c;
            m_in.remove(0, 1);
            continue;
        }
        // The first ETX ends the frame whatever the length says; an ETX inside the data would
        // therefore cut it short and have it refused.
        const qsizetype fine = m_in.indexOf(ETX);
        if (fine < 0)
            return;
        const QByteArray frame = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        ComandoPrintf cmd;
        if (!leggiFrame(frame, cmd)) {
            ++frameErrati;
            // A wrong frame gets its NAK without using up a queued move, so the moves count right
            // frames only.
            m_uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        // The command is recorded before its answer is chosen, so one met with silence or a NAK is
        // in the list as well.
        comandi.push_back(cmd);
        esegui(cmd);
    }
}

void FakePrintf::esegui(const ComandoPrintf &c)
{
    MossaPrintf m;
    // A queued move comes first, then the test's own callback, then the default answer; the
    // callback is not even asked while moves remain.
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    } else if (risposta) {
        m = risposta(c);
    } else {
        m = MossaPrintf::Risposta(DatiPredefiniti(c));
    }
    switch (m.tipo) {
    case MossaPrintf::Tipo::Risposta:
        // Each piece pushed is one write on one turn, which is what separates the ACK from the
        // answer. The answer repeats the sequence digit of the command.
        m_uscita.push_back(QByteArray(1, ACK));
        for (const QByteArray &d : m.pezzi)
            m_uscita.push_back(FrameRisposta(d, c.sequenza));
        break;
    case MossaPrintf::Tipo::SenzaAck:
        for (const QByteArray &d : m.pezzi)
            m_uscita.push_back(FrameRisposta(d, c.sequenza));
        break;
    case MossaPrintf::Tipo::Nak:
        m_uscita.push_back(QByteArray(1, NAK));
        break;
    case MossaPrintf::Tipo::SoloAck:
        m_uscita.push_back(QByteArray(1, ACK));
        break;
    // Nothing is queued, so the driver is left to its own time limit.
    case MossaPrintf::Tipo::Silenzio:
        break;
    case MossaPrintf::Tipo::Grezzo:
        // The bytes go out as they stand, with no frame or check added, which lets a test send
        // broken or split answers.
        for (const QByteArray &p : m.pezzi)
            m_uscita.push_back(p);
        break;
    }
}

void FakePrintf::scriviPezzo()
{
    if (m_uscita.empty())
        return;
    const QByteArray p = m_uscita.front();
    m_uscita.pop_front();
    scrivi(p);
}

// --- On a pseudo-terminal ---------------------------------------------------------

FakePrintfSeriale::FakePrintfSeriale(int porta, bool onda) : FakePrintf(onda), m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    // The responder holds a bare pointer to this object, which owns the peer.
    m_peer->setResponder([this](const QByteArray &b) { ricevuti(b); });
}

// Defined here because the header only declares PtyPeer, and destroying the pointer needs the full
// type.
FakePrintfSeriale::~FakePrintfSeriale() = default;

bool FakePrintfSeriale::valido() const { return m_peer->isValid(); }

void FakePrintfSeriale::turno()
{
    // Input is polled before the write, so what has just arrived can be answered from the next
    // piece onward.
    m_peer->pollWaiting(1);
    scriviPezzo();
}

void FakePrintfSeriale::scrivi(const QByteArray &bytes) { m_peer->write(bytes); }

// --- Behind a loopback server -----------------------------------------------------

FakePrintfTcp::FakePrintfTcp() : FakePrintf(false)
{
    // The socket does not block, so a turn with no caller waiting returns at once. The address is
    // left with port 0, the system picks a free port, and getsockname reads it back for porta().
    m_server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(m_server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_server, 4) != 0
        || ::getsockname(m_server, reinterpret_cast<sockaddr *>(&a), &n) != 0) {
        ::close(m_server);
        // After a failure the server stays at -1 and the port at 0, and turno then accepts
        // nothing.
        m_server = -1;
        return;
    }
    m_porta = ntohs(a.sin_port);
}

FakePrintfTcp::~FakePrintfTcp()
{
    chiudiConnessione();
    if (m_server >= 0)
        ::close(m_server);
}

void FakePrintfTcp::chiudiConnessione()
{
    if (m_client >= 0)
        ::close(m_client);
    // The -1 makes a second call harmless. The listening socket stays open, so the driver can
    // connect again.
    m_client = -1;
}

void FakePrintfTcp::turno()
{
    // All waiting connections are taken in one turn and the newest one is kept; each replaces the
    // one before and is counted.
    for (int c; m_server >= 0 && (c = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
        // What the driver sent on the connection it left still counts.
        leggiCliente();
        chiudiConnessione();
        // An ACK and the answer after it go out at once, as the printer sends them.
        const int uno = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
        m_client = c;
        ++connessioni;
    }
    if (m_client < 0)
        return;
    leggiCliente();
    scriviPezzo();
}

void FakePrintfTcp::leggiCliente()
{
    if (m_client < 0)
        return;
    char buf[4096];
    QByteArray b;
    // The loop ends when no more bytes wait or the other side has closed; in both cases the socket
    // is kept until it is replaced or closed explicitly.
    for (ssize_t n; (n = ::recv(m_client, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
        b.append(buf, int(n));
    if (!b.isEmpty())
        ricevuti(b);
}

void FakePrintfTcp::scrivi(const QByteArray &bytes)
{
    if (m_client >= 0)
        ::send(m_client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

// --- The clock -------------------------------------------------------------------

void OrologioPrintf::wait(int ms, bool processEvents)
{
    // The fakes act before the time moves on, so an answer due in this turn is written before the
    // waiting side looks at the clock again.
    for (FakePrintf *f : m_fake)
        f->turno();
    ManualClock::wait(std::max(ms, kPassoMinimoMs), processEvents);
}
