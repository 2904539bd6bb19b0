// Waits on the program's clock.
#include "fiscal/protocol/Attese.h"

#include "platform/Clock.h"

namespace protocollo {

namespace {
constexpr int kPassoSenzaCedereMs = 10;
constexpr int kPassoCedendoMs = 10;
constexpr int kPassoBreveMs = 1;

qint64 secondiInteri() { return appClock().now().toSecsSinceEpoch(); }
}

void Pausa(int centesimi, bool senzaCedere)
{
    // This must come first, because a zero or negative pause asks the clock for nothing and runs
    // no window messages.
    if (centesimi <= 0)
        return;
    appClock().wait(centesimi * 10, !senzaCedere);
}

void PassoSenzaCedere() { appClock().wait(kPassoSenzaCedereMs, false); }

void PassoCedendo() { appClock().wait(kPassoCedendoMs, true); }

void PassoBreve(bool cedendo) { appClock().wait(kPassoBreveMs, cedendo); }

Finestra::Finestra(int secondi) : m_inizio(secondiInteri()), m_secondi(secondi) {}

// Opened at 10:00:00.9 with 5 seconds, the window is passed at 10:00:06.0, 5.1 seconds later,
// since both readings drop their fraction.
bool Finestra::Superata() const { return secondiInteri() - m_inizio > m_secondi; }

// The same window is reached at 10:00:05.0, after 4.1 seconds.
bool Finestra::Raggiunta() const { return secondiInteri() >= m_inizio + m_secondi; }

bool Finestra::RaggiuntaInValoreAssoluto() const
{
    // Negative once the clock is set back behind the start.
    const qint64 d = secondiInteri() - m_inizio;
    return (d < 0 ? -d : d) >= m_secondi;
}

} // namespace protocollo
