// The run-time error a call raises, for tests that check only its number.
#pragma once

#include "platform/AppError.h"

#include <functional>

// The number of the AppError `f` throws (a serial port's error included);
// 0 when it throws none.
inline long errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.number();
    }
    return 0;
}
