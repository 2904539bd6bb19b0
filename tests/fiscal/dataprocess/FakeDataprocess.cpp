// The fake Dataprocess printer.
#include "FakeDataprocess.h"

#include <QStringList>

namespace fintodp {

namespace {
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06';

QByteArray somma(const QByteArray &corpo)
{
    unsigned s = 0;
    // The cast keeps bytes above 127 positive where char is signed; otherwise they would lower the
    // sum.
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s % 100).rightJustified(2, '0');
}

bool cifre(const QByteArray &b)
{
    // An empty array is not a number, so a missing field fails the frame check.
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return !b.isEmpty();
}

QByteArray chiudi(const QByteArray &corpo) { return STX + corpo + somma(corpo) + ETX; }
} // namespace

FakeDataprocess::FakeDataprocess(int porta)
{
    m_peer.bindToPort(porta);
    // The responder captures this, so the fake must stay at the same address while the peer lives.
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QByteArray FakeDataprocess::FrameEco(int sequenza, const QByteArray &codice)
{
    return chiudi(QByteArray::number(sequenza).rightJustified(2, '0') + "V" + codice + "01");
}

QByteArray FakeDataprocess::FrameErrore(int sequenza, int numero)
{
    return chiudi(QByteArray::number(sequenza).rightJustified(2, '0') + "VERR01"
                  + QByteArray::number(numero).rightJustified(2, '0'));
}

QByteArray FakeDataprocess::EcoDi(const QByteArray &codice)
{
    if (codice == "1036")
        return "1171";
    if (codice == "1044")
        return "1175";
    return codice;
}

QStringList FakeDataprocess::codici() const
{
    QStringList out;
    for (const FrameRicevuto &f : comandi)
        out << QString::fromLatin1(f.codice);
    return out;
}

void FakeDataprocess::ricevuti(const QByteArray &bytes)
{
    // Bytes may arrive in any split, so they gather here until a frame is whole.
    m_in += bytes;
    while (!m_in.isEmpty()) {
        if (m_in.at(0) == ACK) {
            ++ackRicevuti;
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.at(0) != STX) {
            scarti += m_in.at(0);
            m_in.remove(0, 1);
            continue;
        }
        // Without an ETX the partial frame stays in m_in for the next call.
        const qsizetype fine = m_in.indexOf(ETX);
        if (fine < 0)
            return;
        const QByteArray frame = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        // STX, counter (2), "V", group (1), number (3), "01", data, sum (2), ETX.
        const QByteArray corpo = frame.mid(1, frame.size() - 4);
        // 13 bytes is a frame with empty data. The size is tested first because the at() calls
        // need a long enough body.
        const bool buono = frame.size() >= 13 && cifre(corpo.left(2)) && corpo.at(2) == 'V'
                           && corpo.at(3) >= '1' && corpo.at(3) <= '3' && cifre(corpo.mid(4, 3))
                           && corpo.mid(7, 2) == "01" && somma(corpo) == frame.mid(frame.size() - 3, 2);
        if (!buono) {
            // A malformed frame gets no answer and uses up no queued move, so the driver sees
            // silence.
            ++frameErrati;
            continue;
        }
        FrameRicevuto f{corpo.left(2).toInt(), corpo.mid(3, 4), corpo.mid(9), frame};
        // The frame is stored before the answer, so it is on record even when the move is silence.
        comandi.push_back(f);
        rispondi(f);
    }
}

void FakeDataprocess::rispondi(const FrameRicevuto &f)
{
    // With no move queued, the default Mossa is an echo with an empty code, which EcoDi then fills
    // in.
    Mossa m;
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    }
    switch (m.tipo) {
    case Mossa::Tipo::Eco:
        m_peer.write(QByteArray(1, ACK));
        // The answer repeats the counter of the received frame.
        m_peer.write(FrameEco(f.sequenza, m.eco.isEmpty() ? EcoDi(f.codice) : m.eco));
        break;
    case Mossa::Tipo::Errore:
        m_peer.write(QByteArray(1, ACK));
        m_peer.write(FrameErrore(f.sequenza, m.errore));
        break;
    case Mossa::Tipo::SoloAck:
        m_peer.write(QByteArray(1, ACK));
        break;
    case Mossa::Tipo::Silenzio:
        break;
    case Mossa::Tipo::Grezzo:
        // Raw pieces go out exactly as given, with no ACK added.
        for (const QByteArray &p : m.pezzi)
            m_peer.write(p);
        break;
    }
}

} // namespace fintodp
