// A test clock whose waits pass at once and first let the test act: another
// workstation frees a lock, the user answers the waiting window.
#pragma once

#include "platform/Clock.h"

#include <functional>

class ClockConAttese : public ManualClock
{
public:
    std::function<void()> onWait;
    int attese = 0;    // waits so far
    void wait(int ms, bool processEvents) override
    {
        ++attese;
        if (onWait)
            onWait();
        ManualClock::wait(ms, processEvents);
    }
};
