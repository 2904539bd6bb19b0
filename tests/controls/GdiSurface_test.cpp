// The drawing primitives on every image format a control may hand them: the
// same pixels as one setPixel per point, ends left out, edges clipped.
#include "controls/common/GdiSurface.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// One pixel at a time, as the window system's calls are defined.
void PuntoPerPunto(QImage &img, int x, int y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, c);
}

void LineaDiRiferimento(QImage &img, int x1, int y1, int x2, int y2, QRgb c)
{
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        PuntoPerPunto(img, x, y, c);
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

class GdiSurfaceFormats : public ::testing::TestWithParam<QImage::Format>
{
};

TEST_P(GdiSurfaceFormats, LinesFillsAndPixelsMatchOnePixelAtATime)
{
    // A colour with alpha shows a premultiplied store; one without, the rest.
    const QRgb colori[] = {qRgb(200, 30, 90), qRgba(120, 60, 240, 128)};
    struct Linea { int x1, y1, x2, y2; };
    const Linea linee[] = {
        {2, 3, 17, 3},  {17, 5, 2, 5},   {4, 0, 4, 11},  {6, 11, 6, 0},   // level and upright, both ways
        {-5, 7, 25, 7}, {8, -4, 8, 30},  {0, 0, 19, 11}, {19, 0, 0, 11},  // past the edges, slanted
        {3, 9, 3, 9},   {-3, -3, -3, 5},                                  // a point, all outside
    };
    for (const QRgb c : colori) {
        QImage nostra(20, 12, GetParam()), attesa(20, 12, GetParam());
        nostra.fill(Qt::white);
        attesa.fill(Qt::white);
        GdiSurface s(nostra);
        for (const Linea &l : linee) {
            s.Line(l.x1, l.y1, l.x2, l.y2, c);
            LineaDiRiferimento(attesa, l.x1, l.y1, l.x2, l.y2, c);
        }
        s.Fill(-2, 8, 6, 10, c);
        s.Fill(15, 1, 0, 4, qRgb(1, 2, 3));   // empty: nothing
        for (int y = 8; y < 12; ++y)
            for (int x = 0; x < 4; ++x)
                PuntoPerPunto(attesa, x, y, c);
        s.Pixel(19, 11, qRgb(9, 9, 9));
        s.Pixel(20, 0, qRgb(9, 9, 9));
        PuntoPerPunto(attesa, 19, 11, qRgb(9, 9, 9));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(nostra.pixel(x, y), attesa.pixel(x, y)) << "format " << GetParam() << " at " << x << ","
                                                                  << y << " colour " << std::hex << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Formati, GdiSurfaceFormats,
                         ::testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32,
                                           QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16));

} // namespace
