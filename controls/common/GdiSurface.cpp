// Pixel-exact drawing primitives and the text-into-rectangle call.
#include "controls/common/GdiSurface.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// What setPixel would store for `c` in a 32-bit image, written straight into
// its rows: a button repaints thousands of pixels, and setPixel checks the
// format and the sharing of the image for each one.
bool trentaDueBit(const QImage &image, QRgb c, QRgb &valore)
{
    // RGB32 has no alpha, so its top byte is forced to 0xff. Other formats return false with
    // valore unset, and the callers fall back to setPixel.
    switch (image.format()) {
    case QImage::Format_RGB32: valore = 0xff000000u | c; return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: valore = c; return true;   // as given, premultiplied or not
    default: return false;
    }
}

} // namespace

void GdiSurface::Pixel(int x, int y, QRgb c)
{
    // The direct row write below has no bounds check of its own, so this test is what keeps it
    // inside the image.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    QRgb valore = 0;
    if (trentaDueBit(m_image, c, valore))
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = valore;
    else
        m_image.setPixel(x, y, c);
}

void GdiSurface::Fill(int x, int y, int w, int h, QRgb c)
{
    if (w < 1 || h < 1)
        return;
    // Clips to the image before any row is touched: x = -3 with w = 10 gives x0 = 0 and x1 = 7, so
    // seven columns are painted.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_image.width()), y1 = std::min(y + h, m_image.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    QRgb valore = 0;
    if (trentaDueBit(m_image, c, valore)) {
        for (int yy = y0; yy < y1; ++yy) {
            QRgb *riga = reinterpret_cast<QRgb *>(m_image.scanLine(yy));
            std::fill(riga + x0, riga + x1, valore);
        }
        return;
    }
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            m_image.setPixel(xx, yy, c);
}

void GdiSurface::Frame(int x, int y, int w, int h, QRgb c)
{
    if (w < 1 || h < 1)
        return;
    // The corners are painted twice, which does no harm with a plain overwrite. A height or width
    // of 1 makes opposite sides coincide.
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    Fill(x, y, 1, h, c);
    Fill(x + w - 1, y, 1, h, c);
}

void GdiSurface::Line(int x1, int y1, int x2, int y2, QRgb c)
{
    // A level or upright line is a one-pixel rectangle, its end left out.
    if (y1 == y2) {
        // Going left, the span starts one past the end point: from 5 to 2 it fills 3, 4 and 5,
        // while from 2 to 5 it fills 2, 3 and 4. Equal points give width 0 and paint nothing.
        Fill(x1 < x2 ? x1 : x2 + 1, y1, std::abs(x2 - x1), 1, c);
        return;
    }
    if (x1 == x2) {
        Fill(x1, y1 < y2 ? y1 : y2 + 1, 1, std::abs(y2 - y1), c);
        return;
    }
    // Bresenham, stopping one step short of the end point.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // dy is held negative, so one error term serves both axes. From (0, 0) to (3, 1), err starts
    // at 2 and the pixels painted are (0, 0), (1, 0) and (2, 1).
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        Pixel(x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Which pixels flip depends on x + y in image coordinates, not on the rectangle's corner. Drawing
// the same rectangle again restores the colours, since 255 - (255 - v) is v.
void GdiSurface::InvertFocusRect(const GdiRect &r)
{
    auto invert = [this](int x, int y) {
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height() || ((x + y) & 1))
            return;
        const QRgb p = m_image.pixel(x, y);
        m_image.setPixel(x, y, qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
    };
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    for (int x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        // A rectangle one pixel high has the same row at top and bottom; inverting it twice would
        // erase the dots.
        if (r.bottom - 1 > r.top)
            invert(x, r.bottom - 1);
    }
    // Starts below the top row and stops above the bottom one, because the corners were already
    // inverted by the first loop.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left)
            invert(r.right - 1, y);
    }
}

namespace {

QString normaliseBreaks(const QString &text)
{
    QString t = text;
    // Pairs go first; replacing lone carriage returns before them would turn one "\r\n" into two
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

int qtFlags(unsigned flags)
{
    int f = Qt::AlignTop;
    if (!(flags & DrawTextFlag::kNoPrefix))
        f |= Qt::TextShowMnemonic;
    // Single line takes precedence over word break, and further down centre takes precedence over
    // right, when both flags are set.
    if (flags & DrawTextFlag::kSingleLine)
        f |= Qt::TextSingleLine;
    else if (flags & DrawTextFlag::kWordBreak)
        f |= Qt::TextWordWrap;
    if (flags & DrawTextFlag::kNoClip)
        f |= Qt::TextDontClip;
    if (flags & DrawTextFlag::kCenter)
        f |= Qt::AlignHCenter;
    else if (flags & DrawTextFlag::kRight)
        f |= Qt::AlignRight;
    else
        f |= Qt::AlignLeft;
    return f;
}

constexpr int kUnbounded = 1 << 20;

} // namespace

int GdiDrawText(QPainter *painter, const QFont &font, const QString &text, GdiRect &r, unsigned flags)
{
    const QString t = normaliseBreaks(text);
    const int qf = qtFlags(flags);
    if (flags & DrawTextFlag::kCalcRect) {
        const bool wrap = (flags & DrawTextFlag::kWordBreak) && !(flags & DrawTextFlag::kSingleLine);
        // Without wrapping, the layout width is made so large that only explicit line feeds break
        // the text. A negative rectangle width counts as 0.
        const int width = wrap ? std::max(r.width(), 0) : kUnbounded;
        const QFontMetrics fm(font);
        const QRect box = fm.boundingRect(QRect(0, 0, width, kUnbounded),
                                          (qf & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft, t);
        // Empty text collapses the rectangle onto its left and top edges and returns 0, rather
        // than the height of one blank line.
        const int h = t.isEmpty() ? 0 : box.height();
        r.right = r.left + (t.isEmpty() ? 0 : box.width());
        r.bottom = r.top + h;
        return h;
    }
    if (t.isEmpty() || !painter)
        return 0;
    QRect bounding;
    // The font stays set on the painter after the call. The returned height is that of the
    // laid-out text, which can exceed the rectangle's.
    painter->setFont(font);
    painter->drawText(QRect(r.left, r.top, std::max(r.width(), 0), std::max(r.height(), 0)), qf, t, &bounding);
    return bounding.height();
}

// An "&" is measured like any other character here, unlike in GdiDrawText without kNoPrefix.
int GdiTextWidth(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    int w = 0;
    for (const QString &line : normaliseBreaks(text).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

int GdiTextHeight(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    // Counts breaks plus one, so "a\r\nb" is two lines and empty text still has the height of one
    // line.
    return fm.height() * int(normaliseBreaks(text).count(QLatin1Char('\n')) + 1);
}

// nearbyint follows the current rounding mode, which by default sends halves to even: 2.5 gives 2
// and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }
