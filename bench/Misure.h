// The timings a benchmark collects: the thread's own processor time, and a
// figure made of many rounds with its median, percentiles and extremes.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

inline double cpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Figura
{
    std::vector<double> us;
    double mediana() const { return percentile(0.5); }
    double percentile(double p) const
    {
        std::vector<double> v = us;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
    }
    double minimo() const { return *std::min_element(us.begin(), us.end()); }
    double massimo() const { return *std::max_element(us.begin(), us.end()); }
};
