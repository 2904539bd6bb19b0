// The fake Sfera register.
#include "FakeSfera.h"

namespace fintosfera {

namespace {
constexpr char STX = '\x02', ETX = '\x03', ACK = '\x06';
constexpr int kScarto = 35;

// The check starts from zero and takes in STX, length, body and ETX: 02 25 4B 25 03 gives 4A.
char xorDi(const QByteArray &b)
{
    unsigned char x = 0;
    for (char c : b)
        x ^= static_cast<unsigned char>(c);
    return char(x);
}
} // namespace

FakeSfera::FakeSfera(int porta)
{
    m_peer.bindToPort(porta);
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

// Command and data together must not exceed 220 bytes, because 220 + 35 fills the length byte and
// anything longer wraps.
QByteArray FakeSfera::Frame(const QByteArray &comando, const QByteArray &dati)
{
    QByteArray f;
    f.append(STX).append(char(comando.size() + dati.size() + kScarto)).append(comando).append(dati).append(ETX);
    return f + xorDi(f);
}

// Reads may split or join frames, so bytes gather in m_in and an incomplete frame stays there
// until the next call.
void FakeSfera::ricevuti(const QByteArray &bytes)
{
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
        if (m_in.size() < 2)
            return;
        // Without the unsigned cast, lengths from 128 up would turn negative; byte 25 hex is 37,
        // so n is 2.
        const int n = static_cast<unsigned char>(m_in.at(1)) - kScarto;
        if (n < 1) {
            ++frameErrati;
            // Only the STX goes, so scanning resumes at the length byte itself.
            m_in.remove(0, 1);
            continue;
        }
        const qsizetype totale = 2 + n + 2;
        if (m_in.size() < totale)
            return;
        const QByteArray f = m_in.left(totale);
        // Removed before the checks, so a bad frame is consumed whole, counted and left
        // unanswered.
        m_in.remove(0, totale);
        if (f.at(2 + n) != ETX || xorDi(f.left(totale - 1)) != f.at(totale - 1)) {
            ++frameErrati;
            continue;
        }
        const QByteArray corpo = f.mid(2, n);
        FrameRicevuto r;
        if (corpo.startsWith("!P"))
            r.comando = "!P";
        else if (corpo.at(0) == 'K' || corpo.at(0) == '|')
            r.comando = corpo.left(1);
        else {
            ++frameErrati;
            continue;
        }
        r.dati = corpo.mid(r.comando.size());
        r.frame = f;
        if (r.comando == "|" && !r.dati.isEmpty()) {
            ++frameErrati;
            continue;
        }
        frame.push_back(r);
        rispondi(r);
    }
}

void FakeSfera::rispondi(const FrameRicevuto &f)
{
    Mossa m;
    // Only accepted frames use up a queued move; with none queued, m stays Normale.
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    }
    if (m.tipo == Mossa::Tipo::Grezzo) {
        if (!m.byte.isEmpty())
            m_peer.write(m.byte);
        return;
    }
    if (f.comando == "|")
        m_peer.write(QByteArray(1, ACK) + Frame("|", matricola));
    else
        m_peer.write(QByteArray(1, ACK));
}

} // namespace fintosfera
