// Real and manual clocks.
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
Clock g_realClock;
// Points at the real clock from start-up and after setAppClock(nullptr), so appClock can
// dereference it unchecked.
Clock *g_clock = &g_realClock;
}

Clock &appClock() { return *g_clock; }
void setAppClock(Clock *c) { g_clock = c ? c : &g_realClock; }

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

double Clock::secondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void Clock::wait(int ms, bool processEvents)
{
    // Cast to unsigned below, a negative wait would become an extremely long sleep.
    if (ms < 0)
        ms = 0;
    // Without an application object there is no event loop to run, so the thread sleeps even when
    // events were wanted.
    if (!processEvents || !QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Clock::processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

double ManualClock::secondsSinceMidnight() const
{
    return m_now.time().msecsSinceStartOfDay() / 1000.0;
}

void ManualClock::wait(int ms, bool processEvents)
{
    if (ms < 0)
        ms = 0;
    // Pending events run before the time moves, so their handlers still see the time at which the
    // wait began.
    if (processEvents)
        processPending();
    m_now = m_now.addMSecs(ms);
    m_waited += ms;
}

void LeggiFusoOrarioUnaVolta()
{
    // A TZ that is set but empty counts as missing.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
