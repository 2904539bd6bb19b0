// The drawing primitives on every image format a control may hand them: the
// same pixels as one setPixel per point, ends left out, edges clipped.
#include "controls/common/GdiSurface.h"

#include <QImage>
#include <QPoint>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

void Punti(QImage &img, const std::vector<QPoint> &punti, QRgb c)
{
    for (const QPoint &p : punti)
        if (p.x() >= 0 && p.y() >= 0 && p.x() < img.width() && p.y() < img.height())
            img.setPixel(p, c);
}

// From `da` towards `a` along a row or a column, `a` left out.
std::vector<QPoint> Tratto(QPoint da, QPoint a)
{
    std::vector<QPoint> v;
    const QPoint passo((a.x() > da.x()) - (a.x() < da.x()), (a.y() > da.y()) - (a.y() < da.y()));
    for (QPoint p = da; p != a; p += passo)
        v.push_back(p);
    return v;
}

class GdiSurfaceFormats : public ::testing::TestWithParam<QImage::Format>
{
};

TEST_P(GdiSurfaceFormats, LinesFillsAndPixelsMatchOnePixelAtATime)
{
    // A colour with alpha shows a premultiplied store; one without, the rest.
    for (const QRgb c : {qRgb(200, 30, 90), qRgba(120, 60, 240, 128)}) {
        QImage nostra(20, 12, GetParam()), attesa(20, 12, GetParam());
        nostra.fill(Qt::white);
        attesa.fill(Qt::white);
        GdiSurface s(nostra);
        // Level and upright both ways, past the edges, a point, all outside.
        const std::vector<std::pair<QPoint, QPoint>> dritte = {
            {{2, 3}, {17, 3}}, {{17, 5}, {2, 5}}, {{4, 0}, {4, 11}}, {{6, 11}, {6, 0}},
            {{-5, 7}, {25, 7}}, {{8, -4}, {8, 30}}, {{3, 9}, {3, 9}}, {{-3, -3}, {-3, 5}}};
        for (const auto &[da, a] : dritte) {
            s.Line(da.x(), da.y(), a.x(), a.y(), c);
            Punti(attesa, Tratto(da, a), c);
        }
        // Slanted, both ways: the window system's steps, the end left out.
        s.Line(10, 0, 14, 2, c);
        Punti(attesa, {{10, 0}, {11, 1}, {12, 1}, {13, 2}}, c);
        s.Line(14, 8, 10, 6, c);
        Punti(attesa, {{14, 8}, {13, 7}, {12, 7}, {11, 6}}, c);
        s.Fill(-2, 8, 6, 10, c);
        for (int y = 8; y < 12; ++y)
            Punti(attesa, Tratto({0, y}, {4, y}), c);
        s.Fill(15, 1, 0, 4, qRgb(1, 2, 3));   // empty: nothing
        s.Pixel(19, 11, qRgb(9, 9, 9));
        s.Pixel(20, 0, qRgb(9, 9, 9));
        Punti(attesa, {{19, 11}}, qRgb(9, 9, 9));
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
