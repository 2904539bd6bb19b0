// Colours as the control interfaces carry them: 0x00BBGGRR for a plain colour,
// or 0x80000000 plus a system colour index, which here is read from the
// widget's palette.
#pragma once

#include <QColor>
#include <QRgb>

class QPalette;

namespace OleColor {

constexpr int kSystemFlag = int(0x80000000u);

// System colour indexes the controls use.
constexpr int kColorWindowText = 8;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnText = 18;
constexpr int kColorBtnHighlight = 20;
constexpr int kColor3DDkShadow = 21;
constexpr int kColor3DLight = 22;

constexpr int kButtonFace = int(0x8000000Fu);
constexpr int kWindowText = int(0x80000008u);

constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int Red(int c) { return c & 255; }
constexpr int Green(int c) { return (c >> 8) & 255; }
constexpr int Blue(int c) { return (c >> 16) & 255; }

inline bool IsSystem(int c) { return (c & kSystemFlag) != 0; }

// The plain colour of a system colour index in a palette (what the system
// answers for that index), as 0x00BBGGRR.
int SysColor(int index, const QPalette &palette);
// A colour value made drawable: system colours through the palette. The high
// byte of a plain value is ignored, as the drawing calls ignore it.
QColor ToQColor(int colour, const QPalette &palette);
int FromQColor(const QColor &c);
inline QRgb ToRgb(int plain) { return qRgb(Red(plain), Green(plain), Blue(plain)); }

} // namespace OleColor
