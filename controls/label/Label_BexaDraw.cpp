// Label_Bexa's paint pipeline: sizing to the text, then background, gradient,
// shadow, text, outline and border composed in the off-screen buffer and
// published in one step, opaque or see-through (only what was drawn shows).
#include "controls/label/Label_Bexa_p.h"

#include "controls/common/OleColor.h"
#include "controls/label/mColor.h"
#include "controls/label/mUnicode.h"

#include <QBitmap>
#include <QPainter>

namespace {

using OleColor::Rgb;

// Colours of the 3D and frame borders.
constexpr int kGrey = Rgb(167, 166, 170);
constexpr int kWhite = Rgb(255, 255, 255);
constexpr int kDark = Rgb(133, 135, 140);
constexpr int kLight = Rgb(220, 223, 228);

constexpr int kMeasureBottom = 100;

// VB-style Trim: blanks only.
bool isBlank(const QString &s)
{
    for (QChar c : s) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// The pixels a see-through label shows: every one something was drawn on,
// even faintly (a smoothed glyph edge), except those drawn solid in the
// button-face colour, which stays the see-through colour it always was.
QRegion drawnRegion(const QImage &picture, QRgb face)
{
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    const QRgb solidFace = face | 0xFF000000u;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(shown.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(from[x]) != 0 && from[x] != solidFace)
                to[x] = 0xFF000000u;
        }
    }
    return QRegion(QBitmap::fromImage(shown.createAlphaMask(Qt::ThresholdAlphaDither)));
}

} // namespace

QString Label_BexaPrivate::DisplayText() const { return TiengViet ? mUnicode::ConvertVni(Text) : Text; }

void Label_BexaPrivate::UpdateLabel()
{
    const QString D = DisplayText();
    if (AutoSize) {
        const int shadow = Shadow ? ShadowDepth : 0;
        const QFont f = q->font();
        const QString first = Text.left(1);
        const int t = GdiTextHeight(f, first);
        int lines = 1;
        if (WordWrap) {
            // The width stays; only the height follows the wrapped text.
            GdiRect r{BorderSize + EdgeSpace, BorderSize + EdgeSpace,
                      q->width() - BorderSize - EdgeSpace - shadow, kMeasureBottom};
            unsigned flags = DrawTextFlag::kCalcRect | DrawTextFlag::kNoClip | DrawTextFlag::kWordBreak;
            const int h = GdiDrawText(nullptr, f, D, r, flags);
            const int lineHeight = GdiTextHeight(f, first);
            lines = lineHeight > 0 ? RoundHalfEven(double(h) / lineHeight) : 0;
            q->resize(q->width(), std::max(t * lines + 2 * BorderSize + 2 * EdgeSpace + shadow, 0));
        } else {
            const int w = GdiTextWidth(f, TiengViet ? mUnicode::StripVietMarks(D) : Text);
            q->resize(std::max(w + 2 * BorderSize + 2 * EdgeSpace + shadow, 0),
                      std::max(t * lines + 2 * BorderSize + 2 * EdgeSpace + shadow, 0));
        }
    }
    DrawLabel(D);
    Q_EMIT q->Change();
}

int Label_BexaPrivate::DrawLabelText(QPainter &p, const QString &text, const GdiRect &r, bool wrap)
{
    unsigned flags = DrawTextFlag::kNoClip;
    if (wrap)
        flags |= DrawTextFlag::kWordBreak;
    if (Alignment == int(Label_Bexa::E_Alignment::aLeft))
        flags |= DrawTextFlag::kLeft;
    else if (Alignment == int(Label_Bexa::E_Alignment::aRight))
        flags |= DrawTextFlag::kRight;
    else
        flags |= DrawTextFlag::kCenter;
    GdiRect rect = r;
    return GdiDrawText(&p, p.font(), text, rect, flags);
}

void Label_BexaPrivate::DrawTextOutline(QPainter &p, const QString &text, const GdiRect &r, bool wrap, int size)
{
    for (int y = r.top - size; y <= r.top + size; ++y) {
        for (int x = r.left - size; x <= r.left + size; ++x) {
            const GdiRect moved{x, y, x + r.width(), y + r.height()};
            DrawLabelText(p, text, moved, wrap);
        }
    }
}

void Label_BexaPrivate::DrawTextShadow(QPainter &p, const QString &text, const GdiRect &r, bool wrap)
{
    const int depth = ShadowDepth;
    // A negative depth from a saved set has no copies to draw (and no ramp).
    if (depth < 1)
        return;
    const std::vector<int> ramp = mColor::BuildColorRamp(ShadowColorEnd, ShadowColorStart, depth + 1);
    int dx = 0, dy = 0;
    switch (ShadowStyle) {
    case int(Label_Bexa::E_ShadowStyle::sLeftTop): dx = -1; dy = -1; break;
    case int(Label_Bexa::E_ShadowStyle::sRightTop): dx = 1; dy = -1; break;
    case int(Label_Bexa::E_ShadowStyle::sLeftBottom): dx = -1; dy = 1; break;
    case int(Label_Bexa::E_ShadowStyle::sRightBottom): dx = 1; dy = 1; break;
    default: break;
    }
    // The farthest copy first, in the end colour; nearer copies over it.
    for (int dist = depth; dist >= 1; --dist) {
        p.setPen(OleColor::ToQColor(ramp[size_t(depth - dist)], q->palette()));
        const GdiRect moved{r.left + dist * dx, r.top + dist * dy, r.right + dist * dx, r.bottom + dist * dy};
        DrawLabelText(p, text, moved, wrap);
    }
}

void Label_BexaPrivate::DrawGradient(int style)
{
    const int W = tPic.width(), H = tPic.height();
    // Nothing to shade on an empty surface (and no steps to divide the ramp into).
    if (W < 1 || H < 1)
        return;
    int n = W;
    switch (style) {
    case 2: case 3: n = H; break;
    case 4: case 5: n = 2 * W - 1; break;
    case 6: n = (W + 1) / 2; break;
    case 7: n = (H + 1) / 2; break;
    default: n = W; break;
    }
    const std::vector<int> ramp = mColor::BuildColorRamp(GradientBackColorStart, GradientBackColorEnd, n);
    auto colour = [&ramp](int i) {
        const int c = ramp[size_t(std::clamp(i, 0, int(ramp.size()) - 1))];
        return OleColor::ToRgb(c);
    };
    GdiSurface s(tPic);
    switch (style) {
    case 0:
        for (int i = 0; i <= W - 1; ++i)
            s.Line(i, 0, i, H, colour(i));
        break;
    case 1:
        for (int i = 0; i <= W - 1; ++i)
            s.Line(i, 0, i, H, colour(W - i - 1));
        break;
    case 2:
        for (int i = 0; i <= H - 1; ++i)
            s.Line(0, i, W, i, colour(i));
        break;
    case 3:
        for (int i = 0; i <= H - 1; ++i)
            s.Line(0, i, W, i, colour(H - i - 1));
        break;
    case 4:
        s.Pixel(0, 0, colour(0));
        s.Pixel(W - 1, H - 1, colour(2 * W - 2));
        for (int i = 1; i <= 2 * W - 3; ++i)
            s.Line(i - W + 1, H - 1, i + 1, -1, colour(i));
        break;
    case 5:
        s.Pixel(0, H - 1, colour(0));
        s.Pixel(W - 1, 0, colour(2 * W - 2));
        for (int i = 1; i <= 2 * W - 3; ++i)
            s.Line(i - W + 1, -1, i + 1, H - 1, colour(i));
        break;
    case 6: {
        const int m = W / 2 + W % 2 - 1;
        for (int i = 0; i <= m; ++i) {
            s.Line(i, 0, i, H, colour(m - i));
            s.Line(W / 2 + i, 0, W / 2 + i, H, colour(i));
        }
        break;
    }
    case 7: {
        const int m = H / 2 + H % 2 - 1;
        for (int i = 0; i <= m; ++i) {
            s.Line(0, i, W, i, colour(m - i));
            s.Line(0, H / 2 + i, W, H / 2 + i, colour(i));
        }
        break;
    }
    case 8:
        for (int k = 0; k <= W; ++k) {
            s.Line(k - W + 1, H - 1, k + 1, -1, colour(W - k));
            s.Line(k, H - 1, k + W, -1, colour(k));
        }
        break;
    case 9:
        for (int k = 0; k <= W; ++k) {
            s.Line(k - W + 1, 0, k + 1, H, colour(W - k));
            s.Line(k, 0, k + W, H, colour(k));
        }
        break;
    default:
        break;
    }
}

void Label_BexaPrivate::DrawLabel(const QString &D)
{
    // A blank text still paints the background and border, so the text it
    // replaces does not stay on screen.
    const bool blank = isBlank(D);
    const int W = q->width(), H = q->height();
    const QPalette &pal = q->palette();
    const QColor face = OleColor::ToQColor(OleColor::kButtonFace, pal);

    if (W < 1 || H < 1) {
        tPic = QImage();
        picture = QImage();
        q->update();
        return;
    }
    // A see-through label draws on a clear buffer, so smoothed glyph edges
    // blend with whatever lies behind the label rather than with a fill
    // colour; an opaque one draws on its background colour.
    tPic = QImage(W, H, Transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The buffer's resolution is the widget's, so a font in points comes out
    // at the size the window's other texts have.
    tPic.setDotsPerMeterX(qRound(q->logicalDpiX() / 0.0254));
    tPic.setDotsPerMeterY(qRound(q->logicalDpiY() / 0.0254));
    if (Transparent)
        tPic.fill(Qt::transparent);
    else
        tPic.fill(OleColor::ToQColor(BackColor, pal));

    const int shadow = Shadow ? ShadowDepth : 0;
    const bool shadowLeft = Shadow && (ShadowStyle == int(Label_Bexa::E_ShadowStyle::sLeftTop)
                                       || ShadowStyle == int(Label_Bexa::E_ShadowStyle::sLeftBottom));
    const bool shadowTop = Shadow && (ShadowStyle == int(Label_Bexa::E_ShadowStyle::sLeftTop)
                                      || ShadowStyle == int(Label_Bexa::E_ShadowStyle::sRightTop));
    const GdiRect textRect{BorderSize + EdgeSpace + (shadowLeft ? shadow : 0),
                           BorderSize + EdgeSpace + (shadowTop ? shadow : 0), W - BorderSize - EdgeSpace,
                           H - BorderSize - EdgeSpace};

    if (BackColorStyle == int(Label_Bexa::E_BackColorStyle::aGradientColor) && !Transparent)
        DrawGradient(GradientBackColorStyle);

    {
        QPainter p(&tPic);
        p.setFont(q->font());
        if (!blank) {
            if (Shadow)
                DrawTextShadow(p, D, textRect, WordWrap);
            p.setPen(OleColor::ToQColor(ForeColor, pal));
            const int h = DrawLabelText(p, D, textRect, WordWrap);
            const int th = GdiTextHeight(p.font(), D.left(1));
            LineCount = th > 0 ? RoundHalfEven(double(h) / th) : 0;
        }

        GdiSurface s(tPic);
        switch (BorderStyle) {
        case int(Label_Bexa::E_BorderStyle::Flat): {
            const QRgb c = OleColor::ToQColor(BorderColor, pal).rgb();
            const int rings = qint16(BorderSize);
            for (int i = 1; i <= rings; ++i)
                s.Frame(i - 1, i - 1, (W - i + 1) - (i - 1), (H - i + 1) - (i - 1), c);
            break;
        }
        case int(Label_Bexa::E_BorderStyle::Outline):
            if (!blank) {
                p.setPen(OleColor::ToQColor(OutlineColor, pal));
                DrawTextOutline(p, D, textRect, WordWrap, qint16(BorderSize));
                p.setPen(OleColor::ToQColor(ForeColor, pal));
                DrawLabelText(p, D, textRect, WordWrap);
            }
            break;
        case int(Label_Bexa::E_BorderStyle::ThreeD):
        case int(Label_Bexa::E_BorderStyle::Frame1): {
            // The frame has its own width; the text rectangle of this paint
            // was laid out with the previous one.
            BorderSize = 2;
            Changed("BorderSize");
            const bool threeD = BorderStyle == int(Label_Bexa::E_BorderStyle::ThreeD);
            auto c = [](int rgb) { return OleColor::ToRgb(rgb); };
            s.Line(0, 0, W - 1, 0, c(kGrey));
            s.Line(0, 0, 0, H - 1, c(kGrey));
            s.Line(W - 1, 0, W - 1, H, c(kWhite));
            s.Line(0, H - 1, W, H - 1, c(kWhite));
            s.Line(1, 1, W - 2, 1, c(threeD ? kDark : kWhite));
            s.Line(1, 1, 1, H - 2, c(threeD ? kDark : kWhite));
            s.Line(W - 2, 1, W - 2, H - 1, c(threeD ? kLight : kGrey));
            s.Line(1, H - 2, W - 1, H - 2, c(threeD ? kLight : kGrey));
            break;
        }
        case int(Label_Bexa::E_BorderStyle::Frame2):
            BorderSize = 3;
            Changed("BorderSize");
            s.Frame(0, 0, W, H, OleColor::ToRgb(kWhite));
            s.Frame(2, 2, W - 4, H - 4, OleColor::ToRgb(kWhite));
            s.Frame(1, 1, W - 2, H - 2, OleColor::ToRgb(kGrey));
            break;
        default:
            break;
        }
    }

    // Publish.
    picture = tPic;
    if (Transparent) {
        const QRegion shown = drawnRegion(picture, face.rgb());
        // An empty mask would show the whole label: keep it fully see-through.
        q->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
    } else {
        q->clearMask();
    }
    q->update();
}
