// The fake Compass register.
#include "FakeCompass.h"

namespace fintocompass {

namespace {
constexpr char ESC = 0x1B;
const QByteArray kFine = QByteArray(1, ESC) + "\\";
} // namespace

FakeCompass::FakeCompass(int porta)
{
    m_peer.bindToPort(porta);
    // The responder captures this, so the object must stay at the address where it was built.
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QByteArray FakeCompass::Risposta(const QByteArray &eco, char esito)
{
    return QByteArray(1, ESC) + "P#Z" + eco + esito + "00" + kFine;
}

void FakeCompass::ricevuti(const QByteArray &bytes)
{
    // A read may bring part of a frame or several at once. The bytes are gathered here, and the
    // loop takes out whole frames until none is left.
    m_in += bytes;
    for (;;) {
        const qsizetype inizio = m_in.indexOf(QByteArray(1, ESC) + "P");
        if (inizio < 0)
            return;
        const qsizetype fine = m_in.indexOf(kFine, inizio + 2);
        if (fine < 0)
            return;
        const QByteArray f = m_in.mid(inizio, fine + 2 - inizio);
        // Removing from position 0 also drops stray bytes before the frame, without counting them
        // as an error.
        m_in.remove(0, fine + 2);
        const QByteArray corpo = f.mid(2, f.size() - 4);
        if (corpo.size() < 3) {
            ++frameErrati;
            continue;
        }
        const QByteArray comando = corpo.left(corpo.size() - 2);
        // The check starts from FF and takes in each command byte: for *w, FF xor 2A xor 77 = A2.
        // A small result is padded, so 0A stays two digits.
        unsigned char x = 0xFF;
        for (char c : comando)
            x ^= static_cast<unsigned char>(c);
        if (corpo.right(2) != QByteArray::number(x, 16).toUpper().rightJustified(2, '0')) {
            ++frameErrati;
            continue;
        }
        comandi.push_back(comando);
        frame.push_back(f);
        rispondi(comando);
    }
}

void FakeCompass::rispondi(const QByteArray &comando)
{
    // With no move queued, the default one answers with result '0'.
    Mossa m;
    if (!m_mosse.empty()) {
        m = m_mosse.front();
        m_mosse.pop_front();
    }
    switch (m.tipo) {
    case Mossa::Tipo::Risposta:
        m_peer.write(Risposta(m.eco.isEmpty() ? comando.left(2) : m.eco, m.esito));
        break;
    case Mossa::Tipo::Silenzio:
        break;
    case Mossa::Tipo::Grezzo:
        for (const QByteArray &p : m.pezzi)
            m_peer.write(p);
        break;
    }
}

} // namespace fintocompass
