// Waits of the printer drivers, all on the program's clock so that a test
// clock runs a five-second time-out in milliseconds: pauses that let window
// messages run, deadlines counted in whole seconds, and the poll step of a
// driver that waits for its printer without yielding.
#pragma once

#include <QDateTime>

namespace protocollo {

// A pause of `centesimi` hundredths of a second; window messages run
// meanwhile unless `senzaCedere`.
void Pausa(int centesimi, bool senzaCedere = false);

// One turn of a wait that does not yield: the clock moves on by a few
// milliseconds (a real clock sleeps them), so a poll loop on a test clock
// reaches its deadline and the processor is not held in a spin.
void PassoSenzaCedere();
// One turn of a wait that yields: a hundredth of a second with window
// messages running.
void PassoCedendo();
// One short turn, a millisecond, yielding or not: for the first moments of a
// wait whose answer is due within milliseconds, so that a quick printer is
// not kept waiting for a whole step.
void PassoBreve(bool cedendo);

// A window of whole seconds started now, counted on full dates and times, so
// that it also ends when midnight falls inside it.
class Finestra
{
public:
    explicit Finestra(int secondi);
    // Whole seconds elapsed since the start exceed the window (the window
    // closes between `secondi` and `secondi` + 1 seconds after it opened).
    bool Superata() const;
    // The time of day reached the start's whole second plus the window (it
    // closes between `secondi` - 1 and `secondi` seconds after it opened).
    bool Raggiunta() const;
    // As Raggiunta, counted either way: a clock set back by the window's
    // length closes it too, so that a wait never outlasts its window.
    bool RaggiuntaInValoreAssoluto() const;

private:
    qint64 m_inizio;   // seconds since the epoch, whole
    int m_secondi;
};

} // namespace protocollo
