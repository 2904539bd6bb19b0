// The fake Epson FP printer.
#include "FakeEpsonFp.h"

namespace fintoepson {

namespace {
// Input is split into single ACK and NAK bytes and whole STX to ETX frames; a good frame is
// recorded and then answered by esegui, a bad one gets a NAK. Answers wait in m_uscita and leave
// one piece per turno, which is also where input is read. OrologioEpson calls turno before each of
// its waits, so the driver's own waiting is what moves the fake along.
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06', NAK = '\x15';

// Decimal sum modulo 100, padded to two digits: 461 becomes "61" and 505 becomes "05".
QByteArray somma(const QByteArray &corpo)
{
    unsigned s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s % 100).rightJustified(2, '0');
}
} // namespace

FakeEpsonFp::FakeEpsonFp(int porta)
{
    m_peer.bindToPort(porta);
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QByteArray FakeEpsonFp::FrameRisposta(int sequenza, const QByteArray &contenuto)
{
    const QByteArray corpo = QByteArray::number(sequenza).rightJustified(2, '0') + "E" + contenuto;
    return STX + corpo + somma(corpo) + ETX;
}

QStringList FakeEpsonFp::testi() const
{
    QStringList out;
    for (const FrameRicevuto &f : comandi)
        out << QString::fromLatin1(f.comando);
    return out;
}

QStringList FakeEpsonFp::prendi()
{
    QStringList out;
    // m_presi remembers how far earlier calls read, so comandi keeps the full history for testi
    // and for index checks.
    for (size_t i = m_presi; i < comandi.size(); ++i)
        out << QString::fromLatin1(comandi[i].comando);
    m_presi = comandi.size();
    return out;
}

void FakeEpsonFp::turno()
{
    m_peer.pollWaiting(1);
    // One piece per turn lets a script spread an answer over several reads of the driver.
    if (m_uscita.empty())
        return;
    const QByteArray p = m_uscita.front();
    m_uscita.pop_front();
    m_peer.write(p);
}

void FakeEpsonFp::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c == ACK || c == NAK) {
            ++(c == ACK ? ackRicevuti : nakRicevuti);
            m_in.remove(0, 1);
            continue;
        }
        // Bytes outside a frame are dropped without a NAK and without being counted.
        if (c != STX) {
            m_in.remove(0, 1);
            continue;
        }
        // Without an ETX the partial frame stays in m_in until more bytes arrive.
        const qsizetype fine = m_in.indexOf(ETX);
        if (fine < 0)
            return;
        const QByteArray frame = m_in.left(fine + 1);
        m_in.remove(0, fine + 1);
        // STX, sequence (2), "E", command, sum (2), ETX.
        const QByteArray corpo = frame.mid(1, frame.size() - 4);
        // The length test comes first and keeps at(2) in range. Seven bytes are framing, so 11
        // means a command of at least four characters.
        if (frame.size() < 11 || corpo.at(2) != 'E' || somma(corpo) != frame.mid(frame.size() - 3, 2)) {
            ++frameErrati;
            m_uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        const FrameRicevuto f{corpo.left(2).toInt(), corpo.mid(3), frame};
        comandi.push_back(f);
        esegui(f);
    }
}

void FakeEpsonFp::esegui(const FrameRicevuto &f)
{
    Mossa m;
    // With no move queued, the default Mossa stands: ACK, then the echo.
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    }
    // The echo: type and code ("1050" of "105001"), then "01".
    const QByteArray eco = (f.comando.startsWith("049") ? f.comando.left(3) : f.comando.left(4)) + "01";
    switch (m.tipo) {
    case Mossa::Tipo::Risposta:
        m_uscita.push_back(QByteArray(1, ACK));
        // The answer repeats the sequence of the frame it answers. Empty data selects the echo, so
        // "105001" is answered with "105001".
        m_uscita.push_back(FrameRisposta(f.sequenza, m.dati.isEmpty() ? eco : m.dati));
        break;
    case Mossa::Tipo::RispostaSenzaAck:
        m_uscita.push_back(FrameRisposta(f.sequenza, m.dati.isEmpty() ? eco : m.dati));
        break;
    case Mossa::Tipo::Errore:
        m_uscita.push_back(QByteArray(1, ACK));
        // The data follows "ERR" directly, so "11" is sent as "ERR11".
        m_uscita.push_back(FrameRisposta(f.sequenza, "ERR" + m.dati));
        break;
    case Mossa::Tipo::SoloAck:
        m_uscita.push_back(QByteArray(1, ACK));
        break;
    case Mossa::Tipo::Nak:
        m_uscita.push_back(QByteArray(1, NAK));
        break;
    case Mossa::Tipo::Silenzio:
        break;
    case Mossa::Tipo::Grezzo:
        for (const QByteArray &p : m.pezzi)
            m_uscita.push_back(p);
        break;
    }
}

void OrologioEpson::wait(int ms, bool processEvents)
{
    for (FakeEpsonFp *f : m_fake)
        f->turno();
    ManualClock::wait(ms, processEvents);
}

} // namespace fintoepson
