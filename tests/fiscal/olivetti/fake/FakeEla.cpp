// The fake Olivetti ELA printer.
#include "FakeEla.h"

#include "platform/Comm.h"
#include "tests/support/CoppiaPty.h"

#include <QString>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06', NAK = '\x15';

// Adds the bytes as unsigned values, keeps the low 16 bits and writes them as four upper-case
// hexadecimal digits. The cast matters where char is signed: a byte above 0x7F would be
// subtracted.
QByteArray somma(const QByteArray &corpo)
{
    long s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(qlonglong(s & 0xFFFF), 16).toUpper().rightJustified(4, '0');
}

// The length character is 32 plus the size, so "1302" becomes "$1302" and an empty field is a lone
// space. One byte holds it up to 223 characters (32 + 223 = 255).
QByteArray conLunghezza(const QByteArray &t) { return char(32 + t.size()) + t; }
} // namespace

FakeEla::~FakeEla() = default;

// The sum covers the length characters but not STX. Code 1333 with the field 0 gives the body
// $1333!0, whose bytes add up to 0x13F, so 013F stands before ETX.
QByteArray FakeEla::FrameRisposta(const QByteArray &codice, const std::vector<QByteArray> &campi)
{
    QByteArray corpo = conLunghezza(codice);
    for (const QByteArray &c : campi)
        corpo += conLunghezza(c);
    return STX + corpo + somma(corpo) + ETX;
}

bool FakeEla::Leggi(const QByteArray &frame, ComandoEla &out)
{
    // Seven bytes are the least a frame can have: STX, one length character, four digits of the
    // sum and ETX.
    if (frame.size() < 7 || frame.at(0) != STX || !frame.endsWith(ETX))
        return false;
    const QByteArray corpo = frame.mid(1, frame.size() - 6);
    if (somma(corpo) != frame.mid(frame.size() - 5, 4))
        return false;
    std::vector<QByteArray> parti;
    // Each round takes a length character and the n bytes behind it. A character below 32 or a
    // length running past the body refuses the frame; n = 0 gives an empty field and still moves
    // on by one.
    for (qsizetype pos = 0; pos < corpo.size();) {
        const int n = static_cast<unsigned char>(corpo.at(pos)) - 32;
        if (n < 0 || pos + 1 + n > corpo.size())
            return false;
        parti.push_back(corpo.mid(pos + 1, n));
        pos += 1 + n;
    }
    if (parti.empty())
        return false;
    // Written only after the checks, so a refused frame leaves out as it was.
    out.codice = parti.front();
    out.campi.assign(parti.begin() + 1, parti.end());
    out.frame = frame;
    return true;
}

std::vector<QByteArray> FakeEla::CampiPredefiniti(const ComandoEla &c)
{
    if (c.codice == "1302" && !c.campi.empty() && c.campi[0] == "1")
        return {"0", "", "99MEY012345"};
    if (c.codice == "1302")
        return {"0", "", "", "12.50"};
    return {"0"};
}

std::vector<QByteArray> FakeEla::codici() const
{
    std::vector<QByteArray> out;
    for (const ComandoEla &c : comandi)
        out.push_back(c.codice);
    return out;
}

// Bytes may come in any portions: a frame without its ETX stays in m_in until a later call
// completes it.
void FakeEla::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c != STX) {
            if (c == ACK)
                ++ackRicevuti;
            else
                scarti += c;
            m_in.remove(0, 1);
            continue;
        }
        const qsizetype fine = m_in.indexOf(ETX);
        if (fine < 0)
            return;
        const QByteArray frame = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        ComandoEla cmd;
        if (!Leggi(frame, cmd)) {
            ++frameErrati;
            if (ackPrima)
                m_uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        comandi.push_back(cmd);
        esegui(cmd);
    }
}

void FakeEla::esegui(const ComandoEla &c)
{
    MossaEla m;
    // A queued move goes first and is used up by this command, even when it is a silence; risposta
    // is asked only with the queue empty.
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    } else if (risposta) {
        m = risposta(c);
    } else {
        m = MossaEla::Risposta(CampiPredefiniti(c));
    }
    switch (m.tipo) {
    case MossaEla::Tipo::Risposta:
        // ACK is a piece of its own, so turno writes it in an earlier turn than the answer frame.
        if (ackPrima)
            m_uscita.push_back(QByteArray(1, ACK));
        m_uscita.push_back(FrameRisposta(m.eco.isEmpty() ? c.codice : m.eco, m.campi));
        break;
    case MossaEla::Tipo::Nak:
        m_uscita.push_back(QByteArray(1, NAK));
        break;
    case MossaEla::Tipo::Silenzio:
        break;
    case MossaEla::Tipo::Grezzo:
        // An empty piece is queued too: it uses up a turn without writing, which delays what
        // follows.
        for (const QByteArray &p : m.pezzi)
            m_uscita.push_back(p);
        break;
    }
}

QByteArray FakeEla::prossimoPezzo()
{
    if (m_uscita.empty())
        return QByteArray();
    QByteArray p = m_uscita.front();
    m_uscita.pop_front();
    return p;
}

// --- On a pseudo-terminal ---------------------------------------------------------

FakeElaSeriale::FakeElaSeriale(int porta)
{
    const CoppiaPty pty = ApriCoppiaPty();
    m_master = pty.master;
    m_slave = pty.slave;
    if (m_master < 0)
        return;
    Comm::SetDevicePath(porta, pty.percorso);
}

FakeElaSeriale::~FakeElaSeriale()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void FakeElaSeriale::turno()
{
    if (m_master < 0)
        return;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        char buf[4096];
        QByteArray b;
        for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;)
            b.append(buf, int(n));
        if (!b.isEmpty())
            ricevuti(b);
    }
    // Comes after the reading, so the first piece of an answer can leave in the same turn as its
    // command.
    if (haUscita())
        scriviSubito(prossimoPezzo());
}

void FakeElaSeriale::scriviSubito(const QByteArray &bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    if (::write(m_master, bytes.constData(), size_t(bytes.size())) < 0)
        return;
    // The answer reaches the device side before the driver looks again.
    ::usleep(300);
}

// --- The clock -------------------------------------------------------------------

void OrologioEla::wait(int ms, bool processEvents)
{
    // A wait that yields gives the fakes their turn in processPending.
    if (!processEvents) {
        for (FakeElaSeriale *f : m_fake)
            f->turno();
    }
    ManualClock::wait(ms, processEvents);
}

void OrologioEla::processPending()
{
    for (FakeElaSeriale *f : m_fake)
        f->turno();
    ManualClock::processPending();
}
