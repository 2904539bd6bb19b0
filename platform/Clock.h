// The one clock of the program: the time of day, and waits that keep the
// event loop turning. Tests replace it so long time-outs pass in milliseconds.
#pragma once

#include <QDateTime>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    // Seconds since local midnight, with fractions, like the original Timer.
    virtual double secondsSinceMidnight() const;
    // Waits about `ms` milliseconds while the event loop runs (user input
    // included, as the design's waits allow). With processEvents false the
    // wait does not yield (a blocking device wait).
    virtual void wait(int ms, bool processEvents = true);
    // Lets pending events run once without waiting.
    virtual void processPending();
};

// Reads the computer's time zone once, before the application object: with
// no TZ in the environment the C library looks at /etc/localtime again for
// every local time it converts. A TZ already set is kept.
void LeggiFusoOrarioUnaVolta();

// The clock in use; never null.
Clock &appClock();
// Installs another clock (tests); nullptr restores the real one. Not owned.
void setAppClock(Clock *c);

// A clock that stands still until a wait moves it forward: a wait of ten
// seconds returns at once with the time ten seconds later.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    QDateTime now() const override { return m_now; }
    double secondsSinceMidnight() const override;
    void wait(int ms, bool processEvents = true) override;
    void advance(int ms) { m_now = m_now.addMSecs(ms); }
    void set(const QDateTime &t) { m_now = t; }
    qint64 waitedMs() const { return m_waited; }

private:
    QDateTime m_now;
    qint64 m_waited = 0;
};
