// The colour ramp shared by the label's gradients and shadows.
#pragma once

#include <vector>

namespace mColor {

// n + 1 colours from a (index 0) to b (index n), channel by channel; the
// colours' three low bytes are taken as they are (no system colour lookup).
// n below 1 gives the one colour a.
std::vector<int> BuildColorRamp(int a, int b, int n);

} // namespace mColor
