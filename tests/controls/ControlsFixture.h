// Shared helpers of the control tests: a shown host window and pixel reads.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QRgb>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// 0x00BBGGRR colour values of the control interfaces.
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The colour of a control image pixel as 0x00BBGGRR.
inline int PixelAt(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return Rgb(qRed(p), qGreen(p), qBlue(p));
}

inline std::string Hex(int c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c) & 0xFFFFFFu);
    return buf;
}

// A plain top-level window in a known colour, shown offscreen.
inline std::unique_ptr<QWidget> MakeHost(int w = 300, int h = 200, QColor background = QColor(10, 200, 30))
{
    auto host = std::make_unique<QWidget>();
    QPalette p = host->palette();
    p.setColor(QPalette::Window, background);
    host->setPalette(p);
    host->setAutoFillBackground(true);
    host->resize(w, h);
    host->show();
    // Let the window settle (exposed, activated) before controls are added,
    // so that none of them takes the focus on its own.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QApplication::processEvents();
    return host;
}

// The control as the window shows it (masks applied), in its own coordinates.
inline QImage Shown(QWidget *control)
{
    QWidget *top = control->window();
    const QImage all = top->grab().toImage();
    const QPoint at = control->mapTo(top, QPoint(0, 0));
    return all.copy(QRect(at, control->size()));
}
