/*
 * Turns the bytes a driver writes into checked frames and plays back the printer's answers. The
 * peer's responder passes bytes to ricevuti(), which gathers them in m_in, keeps good frames in
 * frame and queues the answer's pieces in m_uscita. turno() reads and then writes at most one
 * piece, and the clock's wait() calls it for each added printer, so answers move on only while
 * turns are taken. raccogli() reads without writing queued pieces.
 */
#include "fiscal/macchi/support/FakeMacchi.h"

#include "platform/Ansi.h"

namespace {
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

bool cifre(const QByteArray &b)
{
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return true;
}
}

FakeMacchi::FakeMacchi(int porta)
{
    if (!m_peer.isValid())
        return;
    m_peer.bindToPort(porta);
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QByteArray FakeMacchi::Risposta(const QByteArray &testo)
{
    return QByteArray(1, kStx) + testo + "0" + "00" + QByteArray(1, kEtx);
}

void FakeMacchi::turno()
{
    m_peer.poll();
    if (!m_uscita.empty()) {
        m_peer.write(m_uscita.front());
        m_uscita.pop_front();
    }
}

void FakeMacchi::raccogli()
{
    m_peer.pollWaiting(5);
    m_peer.poll();
}

QStringList FakeMacchi::comandi()
{
    raccogli();
    QStringList out;
    for (const FrameMacchi &f : frame)
        out << FromAnsi(f.comando);
    return out;
}

void FakeMacchi::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    for (;;) {
        const qsizetype s = m_in.indexOf(kStx);
        if (s < 0) {
            scarti += m_in;
            m_in.clear();
            return;
        }
        scarti += m_in.left(s);
        m_in.remove(0, s);
        const qsizetype e = m_in.indexOf(kEtx);
        if (e < 0)
            return;
        const QByteArray grezzo = m_in.left(e + 1);
        m_in.remove(0, e + 1);
        unsigned char x = 0;
        // The two checksum digits sit just before ETX, at e - 2 and e - 1. For STX "001G" "74"
        // ETX, e is 7: the XOR covers indexes 0 to 4 and gives 0x74, and the body is the four
        // bytes from index 1.
        for (qsizetype i = 0; i < e - 2; ++i)
            x ^= static_cast<unsigned char>(grezzo.at(i));
        const QByteArray atteso = QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
        const QByteArray corpo = grezzo.mid(1, e - 3);
        FrameMacchi f;
        f.grezzo = grezzo;
        if (corpo == "F") {
            f.comando = corpo;
        } else if (corpo.size() > 3 && cifre(corpo.left(3))) {
            f.sequenza = corpo.left(3).toInt();
            f.comando = corpo.mid(3);
        } else {
            ++frameErrati;
            continue;
        }
        // A frame refused here or above gets no answer and uses up no scripted move.
        if (grezzo.mid(e - 2, 2) != atteso) {
            ++frameErrati;
            continue;
        }
        frame.push_back(f);
        Mossa m;
        if (!m_mosse.empty()) {
            m = m_mosse.front();
            m_mosse.pop_front();
        } else if (f.comando == "G") {
            m = {QByteArray(1, 0x06), Risposta("G00000" + serie + "XY")};
        } else {
            m = Ack();
        }
        for (const QByteArray &p : m)
            m_uscita.push_back(p);
    }
}

void OrologioMacchi::wait(int ms, bool processEvents)
{
    for (FakeMacchi *f : m_fake) {
        f->peer().pollWaiting(ms > 0 ? 1 : 0);
        f->turno();
    }
    ManualClock::wait(ms, processEvents);
}
