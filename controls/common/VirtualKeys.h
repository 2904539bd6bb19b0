// Keys, modifier and mouse-button codes as the control events report them:
// virtual-key codes (Space 32, Left 37 ...), the Shift mask (1 Shift, 2 Ctrl,
// 4 Alt) and the Button mask (1 left, 2 right, 4 middle).
#pragma once

#include <Qt>

namespace VirtualKeys {

constexpr int kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kMenu = 18, kEscape = 27;
constexpr int kSpace = 32, kPrior = 33, kNext = 34, kEnd = 35, kHome = 36;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46;
constexpr int kF1 = 112;

// The virtual-key code of a Qt key (0 when it has none).
int FromQtKey(int key);
int ShiftMask(Qt::KeyboardModifiers modifiers);
int ButtonMask(Qt::MouseButtons buttons);

} // namespace VirtualKeys
