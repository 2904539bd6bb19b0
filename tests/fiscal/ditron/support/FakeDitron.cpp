// The fake Ditron register.
#include "fiscal/ditron/support/FakeDitron.h"

#include "support/PtyPeer.h"

namespace {
// Bytes from the driver gather in m_in, and esamina cuts them into ACKs, stray bytes and frames. A
// well-formed frame picks one Mossa, whose pieces join m_uscita, and turno writes one queued piece
// per call. Reading also happens inside turno, through the responder given to the peer, so the
// fake stands still unless someone keeps calling turno. A queued move goes before the risposta
// callback, and that goes before the built-in answers.
constexpr char DLE = 0x10, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;

// The check byte is the XOR of the sequence, the undoubled data and 3, the value of ETX. The three
// zero bytes would not change an XOR. Sequence 1 with data "T" (0x54) gives 0x55, then 0x56.
unsigned char controllo(int sequenza, const QByteArray &corpo)
{
    unsigned char a = static_cast<unsigned char>(sequenza);
    for (char c : corpo)
        a ^= static_cast<unsigned char>(c);
    return a ^ 3;
}
}

QByteArray Dati(std::initializer_list<int> byte)
{
    QByteArray d;
    for (int b : byte)
        d.append(char(b));
    return d;
}

QByteArray FakeDitron::Pacchetto(int sequenza, const QByteArray &corpo, bool conControllo)
{
    QByteArray p;
    p.append(DLE).append(STX);
    // Sequence 16 has the value of DLE, so it is doubled here; esamina demands the same of the
    // driver's frames.
    if (sequenza == DLE)
        p.append(DLE);
    p.append(char(sequenza)).append(3, '\0');
    for (char c : corpo) {
        p.append(c);
        if (c == DLE)
            p.append(c);
    }
    p.append(DLE).append(ETX);
    if (conControllo)
        p.append(char(controllo(sequenza, corpo)));
    return p;
}

Mossa Mossa::Stato(int stato, int errore, int sequenza)
{
    // ACK and packet are two pieces, so they leave on two separate turns.
    return {{QByteArray(1, ACK), FakeDitron::Pacchetto(sequenza, Dati({'S', stato, errore}))}};
}

Mossa Mossa::Rifiuto(int codice, int sequenza)
{
    return {{QByteArray(1, ACK), FakeDitron::Pacchetto(sequenza, Dati({'E', codice}))}};
}

Mossa Mossa::Matricola(const QByteArray &matricola, int sequenza)
{
    return {{QByteArray(1, ACK), FakeDitron::Pacchetto(sequenza, "T" + matricola)}};
}

FakeDitron::FakeDitron(int porta) : m_peer(std::make_unique<PtyPeer>())
{
    m_peer->bindToPort(porta);
    m_peer->setResponder([this](const QByteArray &b) { ricevuti(b); });
}

// Defined here because the header only forward-declares PtyPeer, and destroying the unique_ptr
// needs the complete type.
FakeDitron::~FakeDitron() = default;

bool FakeDitron::valido() const { return m_peer->isValid(); }

std::vector<QByteArray> FakeDitron::prendiDati()
{
    std::vector<QByteArray> d;
    for (const FrameDitron &f : frame)
        d.push_back(f.dati);
    frame.clear();
    return d;
}

void FakeDitron::scriviSubito(const QByteArray &bytes) { m_peer->write(bytes); }

void FakeDitron::turno()
{
    // Reading comes first, so with an empty queue the ACK to a frame read now can leave in this
    // same turn.
    m_peer->poll();
    if (!m_uscita.empty()) {
        m_peer->write(m_uscita.front());
        m_uscita.pop_front();
    }
}

void FakeDitron::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    esamina();
}

void FakeDitron::esamina()
{
    // One read may hold several items, hence the loop. A return on an incomplete frame leaves m_in
    // as it was, and parsing restarts from its DLE STX when more bytes come.
    while (!m_in.isEmpty()) {
        if (m_in.at(0) == ACK) {
            ++ackRicevuti;
            m_in.remove(0, 1);
            continue;
        }
        if (!m_in.startsWith(QByteArray::fromRawData("\x10\x02", 2))) {
            scarti.append(m_in.at(0));
            m_in.remove(0, 1);
            continue;
        }
        FrameDitron f;
        qsizetype i = 2;
        if (i < m_in.size() && m_in.at(i) == DLE) {
            f.sequenzaEscape = true;
            ++i;
        }
        if (i + 4 > m_in.size())
            return;   // not whole yet
        f.sequenza = static_cast<unsigned char>(m_in.at(i));
        // A wrong header only clears buono; parsing goes on to the frame's end, so the whole frame
        // is removed and gets a single NAK.
        bool buono = m_in.mid(i + 1, 3) == QByteArray(3, '\0') && f.sequenzaEscape == (f.sequenza == DLE);
        i += 4;
        bool fine = false;
        while (i < m_in.size()) {
            const char c = m_in.at(i);
            if (c != DLE) {
                f.dati.append(c);
                ++i;
                continue;
            }
            if (i + 1 >= m_in.size())
                return;
            const char d = m_in.at(i + 1);
            if (d == DLE) {
                f.dati.append(DLE);
                i += 2;
            } else if (d == ETX) {
                i += 2;
                fine = true;
                break;
            } else {
                buono = false;
                f.dati.append(d);
                i += 2;
            }
        }
        if (!fine || i >= m_in.size())
            return;   // the end or the check byte is still to come
        // The check byte follows DLE ETX and is not doubled, even when its value is 16.
        buono = buono && static_cast<unsigned char>(m_in.at(i)) == controllo(f.sequenza, f.dati);
        f.grezzo = m_in.left(i + 1);
        m_in.remove(0, i + 1);
        if (!buono) {
            ++frameErrati;
            m_uscita.push_back(QByteArray(1, NAK));
            continue;
        }
        frame.push_back(f);
        Mossa m;
        if (!m_mosse.empty()) {
            m = std::move(m_mosse.front());
            m_mosse.pop_front();
        } else if (risposta) {
            m = risposta(f);
        } else if (f.dati == "T") {
            m = Mossa::Matricola(matricola);
        } else {
            m = Mossa::Stato(0, 0);
        }
        for (QByteArray &p : m.pezzi)
            m_uscita.push_back(std::move(p));
    }
}

void OrologioDitron::wait(int ms, bool processEvents)
{
    // The fakes act before the base wait, so what they write is already on the line while the
    // driver waits.
    for (FakeDitron *f : m_fake)
        f->turno();
    ManualClock::wait(ms, processEvents);
}
