/*
 * Bytes from the host reach ricevuti() through the peer's responder, gather in m_in and are cut by
 * esamina() into ENQs, answer frames and stray bytes. Polls are written at once by sonda(), which
 * also records their numbers in m_attesi so that a later answer can be matched to one; queued raw
 * pieces leave one per turno(). The clock's wait() drives both directions.
 */
#include "fiscal/polled/support/FakeSondaggi.h"

#include "platform/Ansi.h"

#include <algorithm>

namespace {
constexpr char kEnq = 0x05;
constexpr char kEot = 0x04;
constexpr char kInizio = 0x03;
}

FakeSondaggi::FakeSondaggi(int porta)
{
    if (!m_peer.isValid())
        return;
    m_peer.bindToPort(porta);
    m_peer.setResponder([this](const QByteArray &b) { ricevuti(b); });
}

QByteArray FakeSondaggi::Sondaggio(unsigned char numero, char lettera)
{
    QByteArray f;
    f.append(char(0x01));
    f.append(char(0x30));
    f.append(char(numero));
    f.append(lettera);
    f.append(kEot);
    return f;
}

void FakeSondaggi::sonda()
{
    char lettera = letteraPredefinita;
    if (!lettere.empty()) {
        lettera = lettere.front();
        lettere.pop_front();
    }
    m_attesi.push_back(numero);
    m_peer.write(riempitivo + Sondaggio(numero, lettera));
    // Numbers run up to 0x7E and then start again at 0x41.
    numero = numero >= 0x7E ? 0x41 : numero + 1;
}

void FakeSondaggi::accoda(std::vector<QByteArray> pezzi)
{
    for (QByteArray &p : pezzi)
        m_uscita.push_back(std::move(p));
}

void FakeSondaggi::turno()
{
    m_peer.poll();
    if (ogniTurni > 0 && ++m_turni % ogniTurni == 0)
        sonda();
    if (!m_uscita.empty()) {
        m_peer.write(m_uscita.front());
        m_uscita.pop_front();
    }
}

void FakeSondaggi::raccogli()
{
    m_peer.pollWaiting(5);
    m_peer.poll();
}

QStringList FakeSondaggi::testi()
{
    raccogli();
    QStringList out;
    for (const QByteArray &c : comandi)
        out << FromAnsi(c);
    return out;
}

void FakeSondaggi::ricevuti(const QByteArray &bytes)
{
    m_in += bytes;
    esamina();
}

void FakeSondaggi::esamina()
{
    while (!m_in.isEmpty()) {
        const char c = m_in.at(0);
        if (c == kEnq) {
            m_in.remove(0, 1);
            ++enq;
            if (!muto)
                sonda();
            continue;
        }
        if (c != kInizio) {
            scarti.append(c);
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < 2)
            return;
        const int n = static_cast<unsigned char>(m_in.at(1)) - 38;
        if (n < 0) {
            ++frameErrati;
            // Only the start byte is dropped, so the search resumes at the byte after it.
            m_in.remove(0, 1);
            continue;
        }
        // A count byte of 41 means n = 3 and a frame of nine bytes; until all nine are in, m_in is
        // left as it is for the next call.
        if (m_in.size() < n + 6)
            return;
        const QByteArray f = m_in.left(n + 6);
        m_in.remove(0, n + 6);
        // The sum covers all that precedes the check characters: an empty answer to poll 0x41
        // gives 3 + 38 + 65 = 106, hence the characters 33 and 74.
        unsigned s = 0;
        for (int i = 0; i < n + 3; ++i)
            s += static_cast<unsigned char>(f.at(i));
        s %= 4096;
        // The answer is for one of the polls written: those before it went
        // unanswered (two polls the host read as one).
        bool numeroGiusto = true;
        // With no poll outstanding the number is not checked.
        if (!m_attesi.empty()) {
            auto it = std::find(m_attesi.begin(), m_attesi.end(), static_cast<unsigned char>(f.at(2)));
            numeroGiusto = it != m_attesi.end();
            if (numeroGiusto)
                m_attesi.erase(m_attesi.begin(), it + 1);
        }
        if (f.at(n + 3) != char(32 + s / 64) || f.at(n + 4) != char(32 + s % 64) || f.at(n + 5) != kEot ||
            !numeroGiusto) {
            ++frameErrati;
            continue;
        }
        frame.push_back(f);
        const QByteArray comando = f.mid(3, n);
        if (comando.isEmpty())
            ++vuoti;
        else
            comandi.push_back(comando);
    }
}

void OrologioSondaggi::wait(int ms, bool processEvents)
{
    // The fakes take their turn before the manual time moves on.
    for (FakeSondaggi *f : m_fake) {
        f->peer().pollWaiting(ms > 0 ? 1 : 0);
        f->turno();
    }
    ManualClock::wait(ms, processEvents);
}
