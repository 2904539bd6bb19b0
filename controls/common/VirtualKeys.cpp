// Qt key codes to virtual-key codes.
#include "controls/common/VirtualKeys.h"

namespace VirtualKeys {

int FromQtKey(int key)
{
    // Qt names a letter key by its capital whatever case is typed, so "a" and "A" both give 65.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return key;   // same codes in both tables
    // The function keys run in sequence in both tables, so an offset is enough: F5 gives 112 + 4 =
    // 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return kF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return kBack;
    // Qt reports Shift+Tab as Backtab, so both must map to the one Tab code; Shift itself is
    // reported through ShiftMask.
    case Qt::Key_Tab: case Qt::Key_Backtab: return kTab;
    case Qt::Key_Return: case Qt::Key_Enter: return kReturn;
    case Qt::Key_Shift: return kShift;
    case Qt::Key_Control: return kControl;
    case Qt::Key_Alt: return kMenu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_PageUp: return kPrior;
    case Qt::Key_PageDown: return kNext;
    case Qt::Key_End: return kEnd;
    case Qt::Key_Home: return kHome;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Down: return kDown;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return kInsert;
    case Qt::Key_Delete: return kDelete;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    // Callers must be ready for 0, which any key not listed above gives.
    default: return 0;
    }
}

int ShiftMask(Qt::KeyboardModifiers modifiers)
{
    // Bits add up, so Shift with Ctrl gives 3. Other modifiers, such as Meta or the keypad flag,
    // are dropped.
    int m = 0;
    if (modifiers & Qt::ShiftModifier)
        m |= 1;
    if (modifiers & Qt::ControlModifier)
        m |= 2;
    if (modifiers & Qt::AltModifier)
        m |= 4;
    return m;
}

int ButtonMask(Qt::MouseButtons buttons)
{
    // Left and middle held together give 1 + 4 = 5; extra buttons such as Back and Forward leave
    // no bit.
    int m = 0;
    if (buttons & Qt::LeftButton)
        m |= 1;
    if (buttons & Qt::RightButton)
        m |= 2;
    if (buttons & Qt::MiddleButton)
        m |= 4;
    return m;
}

} // namespace VirtualKeys
