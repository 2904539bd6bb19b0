// The fake Fasy register.
#include "FakeFasy.h"

namespace fintofasy {

namespace {
// Takes the driver's bytes through the peer's responder, gathers them in m_in and cuts them into
// frames, so a frame may arrive over several reads. A frame that passes its checks is stored in
// comandi first and then answered with the next queued move, or with an ACK when none is queued.
// Later pieces of an answer wait in m_dovuti until Passo writes them, one per call.
constexpr char EOT = 0x04, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, CAN = 0x18;

// XOR of the bytes up to and including STX, cut to seven bits and raised by 40, so it lies between
// 40 and 167. For "*2;+1;" with sequence 0x20 the XOR is 0x30 and the result 88.
unsigned char controllo(const QByteArray &fino)
{
    unsigned char x = 0;
    for (char c : fino)
        x ^= static_cast<unsigned char>(c);
    return static_cast<unsigned char>((x & 0x7F) + 40);
}
} // namespace

FakeFasy::FakeFasy(int porta)
{
    m_peer.bindToPort(porta);
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QStringList FakeFasy::testi() const
{
    QStringList out;
    for (const FrameRicevuto &f : comandi)
        out << QString::fromLatin1(f.comando);
    return out;
}

void FakeFasy::Passo()
{
    if (m_dovuti.empty())
        return;
    const QByteArray p = m_dovuti.front();
    m_dovuti.pop_front();
    m_peer.write(p);
}

void FakeFasy::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    while (!m_in.isEmpty()) {
        if (m_in.at(0) == ACK) {
            ++ackRicevuti;
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.at(0) != EOT) {
            scarti += m_in.at(0);
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < 2)
            return;
        // The length byte is the command's length plus 47: 0x35 is 53, so 6 bytes of command in a
        // frame of 13.
        const int n = static_cast<unsigned char>(m_in.at(1)) - 47;
        if (n < 0) {
            ++frameErrati;
            // Drops only the EOT, so the bytes behind it are scanned again.
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < n + 7)
            return;
        const QByteArray frame = m_in.left(n + 7);
        m_in.remove(0, n + 7);
        const bool buono = frame.at(3) == '!' && frame.at(4 + n) == STX && frame.at(6 + n) == ETX
                           && static_cast<unsigned char>(frame.at(5 + n)) == controllo(frame.left(5 + n));
        if (!buono) {
            // The frame has already left m_in; a bad one gets no answer and uses up no move.
            ++frameErrati;
            continue;
        }
        comandi.push_back({static_cast<unsigned char>(frame.at(2)), frame.mid(4, n), frame});
        rispondi();
    }
}

void FakeFasy::rispondi()
{
    Mossa m;
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    }
    switch (m.tipo) {
    case Mossa::Tipo::Ack:
        m_peer.write(QByteArray(1, ACK));
        break;
    case Mossa::Tipo::Nak:
        m_peer.write(QByteArray(1, NAK));
        break;
    case Mossa::Tipo::Can:
        m_peer.write(QByteArray(1, CAN));
        break;
    case Mossa::Tipo::Silenzio:
        break;
    case Mossa::Tipo::Pezzi:
        if (!m.pezzi.empty()) {
            m_peer.write(m.pezzi.front());
            m_dovuti.insert(m_dovuti.end(), m.pezzi.begin() + 1, m.pezzi.end());
        }
        break;
    }
}

} // namespace fintofasy
