// Drawing onto a control's back buffer with the rules of the window system's
// drawing calls: rectangles exclude their right and bottom edge, a line does
// not paint its end point, the focus rectangle inverts every other pixel, and
// text goes into a rectangle with the same format flags.
#pragma once

#include <QRgb>
#include <QString>

class QFont;
class QImage;
class QPainter;

// A rectangle as left, top, right, bottom; right and bottom lie just outside.
struct GdiRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const GdiRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Text format flags, with the window system's values.
namespace DrawTextFlag {
constexpr unsigned kLeft = 0x0, kCenter = 0x1, kRight = 0x2, kVCenter = 0x4, kBottom = 0x8;
constexpr unsigned kWordBreak = 0x10, kSingleLine = 0x20, kNoClip = 0x100, kCalcRect = 0x400, kNoPrefix = 0x800;
}

class GdiSurface
{
public:
    explicit GdiSurface(QImage &image) : m_image(image) {}

    // Fills left x, top y, right x + w, bottom y + h (nothing when w or h < 1).
    void Fill(int x, int y, int w, int h, QRgb c);
    // The one-pixel border just inside that rectangle.
    void Frame(int x, int y, int w, int h, QRgb c);
    // From (x1, y1) towards (x2, y2), without the end point.
    void Line(int x1, int y1, int x2, int y2, QRgb c);
    void Pixel(int x, int y, QRgb c);
    // The dotted focus rectangle: inverts every other pixel of its border.
    void InvertFocusRect(const GdiRect &r);

private:
    QImage &m_image;
};

// Text into a rectangle, as the window system's text call does it: "&" marks
// the next character as the access key (underlined; "&&" shows one "&") unless
// kNoPrefix; line feeds (and carriage returns) break lines; kWordBreak breaks
// lines at word boundaries within the rectangle's width; kCenter / kRight
// align each line; the text is top-aligned (kVCenter only acts with
// kSingleLine). With kCalcRect nothing is drawn and the rectangle's right and
// bottom are set to the text's extent. Returns the height of the text.
// `painter` may be null with kCalcRect.
int GdiDrawText(QPainter *painter, const QFont &font, const QString &text, GdiRect &r, unsigned flags);

// The text's size in a font, as a text-width / text-height call measures it
// (the widest line; the line height times the lines).
int GdiTextWidth(const QFont &font, const QString &text);
int GdiTextHeight(const QFont &font, const QString &text);

// Nearest integer, halves to the even neighbour.
int RoundHalfEven(double v);
