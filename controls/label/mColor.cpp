// Colour ramp: red and green steps in double precision, blue in single, each
// channel rounded halves to even, as the gradients were always drawn.
#include "controls/label/mColor.h"

#include <cmath>
#include <cstdlib>

namespace mColor {

std::vector<int> BuildColorRamp(int a, int b, int n)
{
    // With no steps there is nothing to divide into: a ramp of one colour.
    if (n < 1)
        return {a};
    const int rA = a & 255, gA = (unsigned(a) >> 8) & 255, bA = (unsigned(a) >> 16) & 255;
    const int rB = b & 255, gB = (unsigned(b) >> 8) & 255, bB = (unsigned(b) >> 16) & 255;
    double stepR = std::abs(rB - rA) / double(n);
    double stepG = std::abs(gB - gA) / double(n);
    float stepB = float(std::abs(bB - bA) / double(n));
    if (rB < rA)
        stepR = -stepR;
    if (gB < gA)
        stepG = -stepG;
    if (bB < bA)
        stepB = -stepB;
    std::vector<int> ramp(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const int r = int(std::nearbyint(rA + i * stepR));
        const int g = int(std::nearbyint(gA + i * stepG));
        const int bl = int(std::nearbyint(double(float(bA) + float(i) * stepB)));
        ramp[size_t(i)] = r + 256 * g + 65536 * bl;
    }
    return ramp;
}

} // namespace mColor
