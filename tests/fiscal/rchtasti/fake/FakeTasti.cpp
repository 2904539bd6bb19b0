// The fake key-code register.
#include "FakeTasti.h"

#include "support/PtyPeer.h"

namespace {
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, EM = 0x19;

// For the status letter 'A' the bytes 0x02, 0x41, 0x19, 0x03 fold to 0x59; an empty array gives 0.
char xorDi(const QByteArray &b)
{
    char x = 0;
    for (char c : b)
        x ^= c;
    return x;
}
} // namespace

FakeTasti::~FakeTasti() = default;

QByteArray FakeTasti::FrameStato(char s)
{
    // The check byte covers STX through ETX only, so SOH and the "0100" address stay out of the
    // XOR.
    const QByteArray corpo = STX + QByteArray(1, s) + EM + ETX;
    return SOH + QByteArray("0100") + corpo + xorDi(corpo);
}

QString FakeTasti::Leggibile(const QByteArray &dati)
{
    if (!dati.startsWith('u'))
        return QString::fromLatin1(dati);
    QString out = QStringLiteral("u");
    // A last group shorter than four characters is kept as it is, since mid() stops at the end of
    // the data.
    for (int i = 1; i < dati.size(); i += 4)
        out += QLatin1Char(' ') + QString::fromLatin1(dati.mid(i, 4));
    return out;
}

QStringList FakeTasti::Sequenze() const
{
    QStringList out;
    for (const QByteArray &p : parametri)
        out << Leggibile(p);
    return out;
}

void FakeTasti::rispondi(std::deque<QByteArray> &coda, const QByteArray &normale)
{
    // A scripted entry is used up even when it is empty, so one silence costs exactly one step of
    // the script.
    QByteArray r = normale;
    if (!coda.empty()) {
        r = coda.front();
        coda.pop_front();
    }
    if (!r.isEmpty())
        m_uscita.push_back(r);
}

bool FakeTasti::prossimo(QByteArray &pezzo)
{
    if (m_uscita.empty())
        return false;
    pezzo = m_uscita.front();
    m_uscita.pop_front();
    return true;
}

// Bytes gather in m_in and an incomplete frame stays there until the next call, so the host's
// frames may arrive split or joined.
void FakeTasti::ricevi(const QByteArray &bytes)
{
    grezzo += bytes;
    m_in += bytes;
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c == ACK) {
            m_in.remove(0, 1);
            ++ackRicevuti;
            passi << QStringLiteral("ACK");
            rispondi(risposteFineStato, QByteArray(1, EOT));
            continue;
        }
        // EOT also opens polls and commands; only m_attesaEot tells the closing one apart, so this
        // test must come before the general EOT branch.
        if (c == EOT && m_attesaEot) {
            // The host's EOT after the data; nothing follows it at once.
            m_in.remove(0, 1);
            m_attesaEot = false;
            ++eotRicevuti;
            passi << QStringLiteral("EOT");
            continue;
        }
        if (c == EOT) {
            // Four bytes are enough to recognise a poll; a command needs ten, from EOT to its
            // check byte.
            if (m_in.size() < 4)
                return;
            if (m_in.mid(1, 2) == "01" && m_in.at(3) == ENQ) {
                m_in.remove(0, 4);
                ++sondaggi;
                passi << QStringLiteral("ENQ");
                char s = 'A';
                // The letter is taken before the reply is chosen, so a poll answered from
                // risposteSondaggio still uses up one entry of stati.
                if (!stati.empty()) {
                    s = stati.front();
                    stati.pop_front();
                }
                rispondi(risposteSondaggio, FrameStato(s));
                continue;
            }
            if (m_in.size() < 10)
                return;
            const QByteArray f = m_in.left(10);
            m_in.remove(0, 10);
            if (f.mid(1, 2) != "01" || f.at(3) != STX || f.at(4) != 'p' || f.at(8) != ETX
                || xorDi(f.mid(3, 6)) != f.at(9)) {
                // This NAK goes straight to the output, leaving the scripted replies for
                // well-formed frames.
                ++frameErrati;
                passi << QStringLiteral("ERR");
                m_uscita.push_back(QByteArray(1, NAK));
                continue;
            }
            const QString cmd = QString::fromLatin1(f.mid(5, 3));
            comandi << cmd;
            passi << QStringLiteral("CMD ") + cmd;
            if (cmd == QLatin1String("000"))
                rispondi(risposteVerifica, FrameStato('A'));
            else
                rispondi(risposteComando, QByteArray(1, ACK));
            continue;
        }
        if (c == SOH) {
            // The data has no fixed length, so EM ETX marks its end and one check byte follows.
            // For "u1059" em is 11 and the frame is 14 bytes.
            const qsizetype em = m_in.indexOf(QByteArray() + EM + ETX);
            if (em < 0 || m_in.size() < em + 3)
                return;
            const QByteArray f = m_in.left(em + 3);
            m_in.remove(0, f.size());
            // Data starts at index 6, so em below 7 means an empty parameter, which is refused.
            if (f.mid(1, 4) != "0100" || f.at(5) != STX || em < 7
                || xorDi(f.mid(5, f.size() - 6)) != f.at(f.size() - 1)) {
                ++frameErrati;
                passi << QStringLiteral("ERR");
                m_uscita.push_back(QByteArray(1, NAK));
                continue;
            }
            const QByteArray dati = f.mid(6, em - 6);
            parametri.push_back(dati);
            passi << QStringLiteral("PAR ") + Leggibile(dati);
            // Set whatever the scripted reply is, so the next EOT counts as the closing one even
            // after a NAK or silence.
            m_attesaEot = true;
            rispondi(risposteParametri, QByteArray(1, ACK));
            continue;
        }
        // Anything else is noise on the line.
        m_in.remove(0, 1);
        ++frameErrati;
    }
}

FakeTastiPty::FakeTastiPty(int porta) : m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    m_peer->setResponder([this](const QByteArray &b) { ricevi(b); });
}

FakeTastiPty::~FakeTastiPty() = default;

bool FakeTastiPty::valido() const { return m_peer->isValid(); }

void FakeTastiPty::turno()
{
    // Reading comes first, so a reply queued by these bytes can leave in the same turn if nothing
    // is waiting ahead of it.
    m_peer->pollWaiting(1);
    QByteArray pezzo;
    if (prossimo(pezzo))
        m_peer->write(pezzo);
}

// Bypasses m_uscita, so these bytes overtake any replies still queued.
void FakeTastiPty::scriviSubito(const QByteArray &b) { m_peer->write(b); }

void OrologioTasti::wait(int ms, bool processEvents)
{
    // The hook runs before the fake's turn and before time moves, so a nested call made there
    // comes ahead of the reply being awaited.
    if (primaDiAttendere)
        primaDiAttendere();
    if (fake)
        fake->turno();
    ManualClock::wait(ms, processEvents);
}
