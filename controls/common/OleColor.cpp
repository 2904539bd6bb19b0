// System colour indexes mapped onto palette roles.
#include "controls/common/OleColor.h"

#include <QPalette>

namespace OleColor {

namespace {

// Roles read without a group come from the palette's current group, so the answer can change with
// the palette passed in. An index with no case, such as 25, gives black.
QColor systemColour(int index, const QPalette &p)
{
    switch (index) {
    case 0: return p.color(QPalette::Button);                           // scroll bar
    case 1: return p.color(QPalette::Window);                           // desktop
    case 2: case 27: return p.color(QPalette::Active, QPalette::Highlight);     // active caption
    case 3: case 28: return p.color(QPalette::Inactive, QPalette::Highlight);   // inactive caption
    case 4: case 30: return p.color(QPalette::Window);                  // menu, menu bar
    case 5: return p.color(QPalette::Base);                             // window background
    case 6: return p.color(QPalette::Shadow);                           // window frame
    case 7: return p.color(QPalette::WindowText);                       // menu text
    case 8: return p.color(QPalette::Text);                             // window text
    case 9: return p.color(QPalette::HighlightedText);                  // caption text
    case 10: case 11: return p.color(QPalette::Window);                 // borders
    case 12: return p.color(QPalette::Dark);                            // application workspace
    case 13: case 29: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);
    case 16: return p.color(QPalette::Dark);
    // The Disabled group is named outright, so this grey comes out the same even when the
    // palette's current group is Active.
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return p.color(QPalette::Light);
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Link);
    default: return QColor(Qt::black);
    }
}

} // namespace

// Takes the bare index, such as 15; a flagged value such as 0x8000000F matches no case and would
// come out black. Alpha is lost in the conversion.
int SysColor(int index, const QPalette &palette) { return FromQColor(systemColour(index, palette)); }

QColor ToQColor(int colour, const QPalette &palette)
{
    // The flag has to be tested first, as the low byte means an index in one form and red in the
    // other: 0x8000000F reads index 15, the Button role, while 0x0000000F is a very dark red.
    if (IsSystem(colour))
        return systemColour(colour & 0xFF, palette);
    return QColor(Red(colour), Green(colour), Blue(colour));
}

// Red goes in the lowest byte, the reverse of QRgb: red 1, green 2, blue 3 gives 0x030201. The
// result stays below 0x01000000, so it can't be mistaken for a system colour.
int FromQColor(const QColor &c) { return Rgb(c.red(), c.green(), c.blue()); }

} // namespace OleColor
