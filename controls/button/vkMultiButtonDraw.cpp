// vkMultiButton's painting: the colours of the scheme, the window shape of
// each look, the face of each look in each state, and the caption with the
// inside picture. Everything goes into the back buffer.
#include "controls/button/vkMultiButton_p.h"

#include "controls/common/OleColor.h"
#include "platform/Ansi.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#if defined(VKB_LIBRARY_BUILD)
namespace vkpButton {
#endif

namespace {

using OleColor::Rgb;

// Fixed colours of "Windows XP" (border, corner pixels, focus frame) and the
// focus frame of "Java metal".
constexpr int kXpBorder = Rgb(0, 60, 115);
constexpr int kXpCorner = Rgb(16, 77, 123);
// DrawButton paints these over one another in number order: the frame, the bottom row, the top
// row, the second row and last the two inner columns. They are fixed, so the focus frame does not
// follow the colour scheme.
constexpr int kXpFocus1 = Rgb(140, 174, 231);
constexpr int kXpFocus2 = Rgb(107, 130, 239);
constexpr int kXpFocus3 = Rgb(206, 231, 255);
constexpr int kXpFocus4 = Rgb(189, 215, 247);
constexpr int kXpFocus5 = Rgb(181, 209, 240);
constexpr int kJavaFocus = Rgb(153, 153, 204);

int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Shift of the "Windows XP" face rows: the integer nearest -(s / H) * i, the
// ratio in single precision.
int xpShift(int s, int H, int i)
{
    // H must not be zero; DrawButton returns before it gets here with an empty height. Halves go
    // to the even number: s = 25, H = 50, i = 25 gives -12.5 and so -12.
    const float ratio = float(s) / float(H);
    return RoundHalfEven(double(-ratio * float(i)));
}

float toSingle(double v) { return float(v); }

} // namespace

// Adds delta to the channels and clamps to 0..255. With proportional set, blue moves by a share of
// its own value instead: grey 240 shifted by -24 gives red and green 216 but blue 240 - 30 = 210.
// Clamping loses information, so shifts do not undo one another: 240 + 48 stops at 255, and -48
// then leads to 207.
int vkMultiButtonPrivate::ShiftColor(int colour, int delta, bool proportional)
{
    // Integer division truncating toward zero and a remainder with the sign
    // of the dividend: a system colour (top bit set) gives 0 for green and blue.
    const int r = (colour & 255) + delta;
    const int g = ((colour / 256) % 256) + delta;
    const int b0 = (colour / 65536) % 256;
    const int b = proportional ? b0 + (b0 * delta) / 192 : b0 + delta;
    return Rgb(clamp255(r), clamp255(g), clamp255(b));
}

// Fills the six working colours that DrawButton reads, so it has to run before a drawing that
// should show a new scheme, BackColor or ForeColor. It draws nothing itself.
void vkMultiButtonPrivate::ApplyColorScheme()
{
    switch (ColorScheme) {
    case int(vkMultiButton::ColorTypes::Custom):
        // The face and the text colour are copied as they are, and DrawButton turns them into real
        // colours through the palette. The four shades are computed here: a BackColor of grey 192
        // gives shadow 128, light 223, highlight 239 and dark shadow 0.
        FaceColor = BackColor;
        ShadowColor = ShiftColor(BackColor, -64, false);
        LightColor = ShiftColor(BackColor, 31, false);
        HighlightColor = ShiftColor(BackColor, 47, false);
        DarkShadowColor = ShiftColor(BackColor, -192, false);
        TextColor = ForeColor;
        break;
    case int(vkMultiButton::ColorTypes::ForceStandard):
        FaceColor = Rgb(192, 192, 192);
        ShadowColor = Rgb(128, 128, 128);
        LightColor = Rgb(223, 223, 223);
        HighlightColor = Rgb(255, 255, 255);
        DarkShadowColor = Rgb(0, 0, 0);
        TextColor = Rgb(0, 0, 0);
        break;
    // UseWindows ends here, and so does a number outside ColorTypes.
    default: {
        // The system colours, read afresh at every call.
        const QPalette p = SystemPalette();
        FaceColor = OleColor::SysColor(OleColor::kColorBtnFace, p);
        ShadowColor = OleColor::SysColor(OleColor::kColorBtnShadow, p);
        LightColor = OleColor::SysColor(OleColor::kColor3DLight, p);
        HighlightColor = OleColor::SysColor(OleColor::kColorBtnHighlight, p);
        DarkShadowColor = OleColor::SysColor(OleColor::kColor3DDkShadow, p);
        TextColor = OleColor::SysColor(OleColor::kColorBtnText, p);
        break;
    }
    }
}

// Starts from the full rectangle and takes single corner pixels out of it. The result depends on
// the size and on ButtonType, so it must be built again when one of them changes. It is stored in
// ButtonRegion and not applied to the window here.
void vkMultiButtonPrivate::BuildButtonRegion()
{
    const int W = ButtonWidth, H = ButtonHeight;
    QRegion region(0, 0, W, H);
    // Taking away a pixel that is outside the region or already gone changes nothing, so very
    // small sizes need no test of their own.
    auto remove = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    switch (ButtonType) {
    case int(vkMultiButton::ButtonTypes::Windows16bit):
        remove(0, 0); remove(W - 1, 0); remove(0, H - 1); remove(W - 1, H - 1);
        break;
    case int(vkMultiButton::ButtonTypes::WindowsXP):
    case int(vkMultiButton::ButtonTypes::Mac):
        // Three pixels go at each corner. The border lines of these two looks therefore start two
        // pixels in, and a single pixel at (1, 1) and its three counterparts closes the rounded
        // corner.
        remove(0, 0); remove(1, 0); remove(0, 1);
        remove(W - 2, 0); remove(W - 1, 0); remove(W - 1, 1);
        remove(0, H - 1); remove(1, H - 1); remove(0, H - 2);
        remove(W - 2, H - 1); remove(W - 1, H - 1); remove(W - 1, H - 2);
        break;
    case int(vkMultiButton::ButtonTypes::JavaMetal):
        // These are the two corners that the offset light and dark frames of this look do not
        // reach.
        remove(0, H - 1); remove(W - 1, 0);
        break;
    default:
        break;
    }
    ButtonRegion = region;
}

// Redraws the whole button into the buffer for the given state. The face is laid down first, then
// the caption and the lines of the look. Drawing needs the colours from ApplyColorScheme and
// current values in UpRect, DownRect and FocusRect; the window itself is repainted later, through
// update().
void vkMultiButtonPrivate::DrawButton(quint8 state, bool forced)
{
    const int W = ButtonWidth, H = ButtonHeight;
    if (H == 0)
        return;
    // Only the caption and the state are compared. A change of colour, font, size, focus or
    // picture passes unnoticed here, so a caller that made one must set forced.
    if (!forced && Caption == LastCaption && state == DrawState)
        return;
    // Must be stored before the caption is drawn, because DrawCaptionAndPicture reads DrawState to
    // move the picture of a pressed button.
    DrawState = state;
    LastCaption = Caption;
    // Taken once per drawing, so that Focus(), the "Windows XP" frame and the frame around the
    // "Java metal" caption agree with one another.
    focused = HasFocus && ShowFocusRect;
    // Set afresh at each drawing; the "Java metal" look switches this member to bold and back
    // while it draws.
    drawFont = q->font();

    // The image is kept while the size stays the same and is cleared further down. At least one
    // pixel each way is asked for, as a QImage with a zero side is null and cannot be painted on.
    if (buffer.size() != QSize(W, H))
        buffer = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);

    const QPalette pal = SystemPalette();
    auto rgb = [&pal](int c) { return OleColor::ToQColor(c, pal).rgb(); };
    // Has to come after the buffer may have been replaced, since it draws into that image. Below,
    // lines that span a full side are given W or H as their end, one past the last pixel.
    GdiSurface s(buffer);
    auto Fill = [&](int x, int y, int w, int h, int c) { s.Fill(x, y, w, h, rgb(c)); };
    auto Frame = [&](int x, int y, int w, int h, int c) { s.Frame(x, y, w, h, rgb(c)); };
    auto Line = [&](int x1, int y1, int x2, int y2, int c) { s.Line(x1, y1, x2, y2, rgb(c)); };
    auto Pixel = [&](int x, int y, int c) { s.Pixel(x, y, rgb(c)); };
    // The colour travels to DrawCaptionAndPicture in the member textColour, not as an argument, so
    // it must be set before the call.
    auto Caption_ = [&](const GdiRect &r, int c) {
        textColour = c;
        DrawCaptionAndPicture(r, Caption);
    };
    // Does nothing without the focus or with ShowFocusRect off, so the looks can call it without a
    // test.
    auto Focus = [&]() {
        if (focused) {
            textColour = TextColor;
            s.InvertFocusRect(FocusRect);
        }
    };
    const GdiRect Up = UpRect, Down = DownRect;
    const int F = FaceColor, L = LightColor, Hi = HighlightColor, S = ShadowColor, D = DarkShadowColor,
              T = TextColor;
    // The raised face of the Windows looks: two frames, the outer one `a`
    // pixels in, then their right and bottom sides again in the two shade
    // colours. The same lines with light and shade swapped draw it pressed.
    auto Bevel = [&](int a, int outerLight, int innerLight, int outerShade, int innerShade) {
        // With W = 75, H = 25 and a = 0, the frames are 74 x 24 at (0, 0) and 73 x 23 at (1, 1).
        // The shade lines then take columns 74 and 73 and rows 24 and 23. They come last because
        // they paint over the right and bottom sides of the inner frame.
        Frame(a, a, W - 1 - a, H - 1 - a, outerLight);
        Frame(a + 1, a + 1, W - 2 - 2 * a, H - 2 - 2 * a, innerLight);
        Line(W - 1 - a, a, W - 1 - a, H - a, outerShade);
        Line(W - 2 - a, a + 1, W - 2 - a, H - 1, innerShade);
        Line(a, H - 1 - a, W - 1, H - 1 - a, outerShade);
        Line(a + 1, H - 2 - a, W - 2, H - 2 - a, innerShade);
    };
    // The four dark outer lines of "Windows 16-bit" and "Mac".
    auto O = [&](int a) {
        // The lines stay clear of the corners by a pixels: 1 for "Windows 16-bit" and 2 for "Mac",
        // the same pixels that BuildButtonRegion cuts away along the edges.
        Line(a, 0, W - a, 0, D);
        Line(a, H - 1, W - a, H - 1, D);
        Line(0, a, 0, H - a, D);
        Line(W - 1, a, W - 1, H - a, D);
    };

    if (ButtonType == int(vkMultiButton::ButtonTypes::CustomImage)) {
        // Transparent window shaped by the image shown (see ApplyShape); the
        // image is the background, so each drawing starts from it.
        transparentLook = true;
        // Points at the stored picture, so that choosing one copies nothing. A disabled button
        // without a picture of its own falls back to the up image.
        const std::optional<QPixmap> *shown = nullptr;
        if (state == kStateNormal)
            shown = &ButtonUpImage;
        else if (state == kStatePressed)
            shown = &ButtonDownImage;
        else
            shown = ButtonDisabledImage ? &ButtonDisabledImage : &ButtonUpImage;
        // Set before ApplyShape runs, as the window shape follows this picture. Without a picture
        // it is null, and the buffer then holds just the caption on a transparent ground.
        Image1 = (shown && *shown) ? **shown : QPixmap();
        // Clearing is needed because the new image may have transparent parts, where the previous
        // state would otherwise show through.
        buffer.fill(Qt::transparent);
        if (!Image1.isNull()) {
            QPainter p(&buffer);
            p.drawPixmap(0, 0, Image1);
        }
        textColour = T;
        if (state == kStateNormal) {
            Caption_(Up, T);
            Focus();
        } else if (state == kStatePressed) {
            Caption_(Down, T);
        } else {
            // The engraved disabled caption: the highlight copy goes down first, at the pressed
            // position, and the shadow copy over it at the normal one. In the other order the
            // highlight would cover the text.
            Caption_(Down, Hi);
            Caption_(Up, S);
        }
        ApplyShape();
        q->update();
        return;
    }

    // Reset before ApplyShape, because the previous drawing may have been a "Custom Image" one.
    transparentLook = false;
    buffer.fill(Qt::transparent);
    // The opaque face wipes out the previous drawing, so the looks below need not erase old
    // captions or lines.
    Fill(0, 0, W, H, F);
    ApplyShape();

    // Overrides the requested state when the button or its window is disabled. Just the local copy
    // changes: DrawState keeps what was asked for, so the test at the top goes on comparing
    // request with request.
    const bool enabled = ShownEnabled();
    if (!enabled)
        state = kStateDisabled;
    else
        textColour = T;

    switch (ButtonType) {
    case int(vkMultiButton::ButtonTypes::Windows16bit):
        if (state == kStateNormal) {
            // The first pass is partly covered if a long caption reaches the frame, and the second
            // pass puts the text back on top of the lines and the focus rectangle. The disabled
            // branch draws its caption before the frame and not again, so there the frame wins.
            Caption_(Up, T);
            O(1);
            Bevel(1, Hi, Hi, S, S);
            Focus();
            Caption_(Up, T);
        } else if (state == kStatePressed) {
            Caption_(Down, T);
            O(1);
            Bevel(1, S, S, Hi, Hi);
            Focus();
            Caption_(Down, T);
        } else if (!enabled) {
            Caption_(Down, Hi);
            Caption_(Up, S);
            O(1);
            Bevel(1, Hi, Hi, S, S);
        }
        break;

    case int(vkMultiButton::ButtonTypes::Windows32bit):
        if (state == kStateNormal) {
            // A default button has its bevel moved one pixel in, which frees the outermost ring
            // for the dark frame. The test asks for the default flag and not for the focus;
            // Focus() checks that for itself.
            if (ShowFocusRect && displayAsDefault) {
                Caption_(Up, T);
                Bevel(1, Hi, L, D, S);
                Focus();
                Frame(0, 0, W, H, D);
                Caption_(Up, T);
            } else {
                Caption_(Up, T);
                Bevel(0, Hi, L, D, S);
                Caption_(Up, T);
            }
        } else if (state == kStatePressed) {
            // With ShowFocusRect on, pressing gives two flat frames instead of a reversed bevel,
            // whether or not the button is the default one.
            if (ShowFocusRect) {
                Caption_(Down, T);
                Frame(0, 0, W, H, D);
                Frame(1, 1, W - 2, H - 2, S);
                Focus();
                Caption_(Down, T);
            } else {
                Caption_(Down, T);
                Bevel(0, D, S, Hi, L);
                Caption_(Down, T);
            }
        } else if (!enabled) {
            Caption_(Down, Hi);
            Caption_(Up, S);
            Bevel(0, Hi, L, D, S);
        }
        break;

    case int(vkMultiButton::ButtonTypes::WindowsXP): {
        // Shared by the three states. Normal and pressed use the fixed colours, while the disabled
        // look passes shades of the face.
        auto border = [&](int lineColour, int pixelColour) {
            Line(2, 0, W - 2, 0, lineColour);
            Line(2, H - 1, W - 2, H - 1, lineColour);
            Line(0, 2, 0, H - 2, lineColour);
            Line(W - 1, 2, W - 1, H - 2, lineColour);
            Pixel(1, 1, pixelColour);
            Pixel(1, H - 2, pixelColour);
            Pixel(W - 2, 1, pixelColour);
            Pixel(W - 2, H - 2, pixelColour);
        };
        // The base tone from which the shades of this look derive, except for the fixed border and
        // focus colours: a face of grey 192 gives grey 240.
        const int N0 = ShiftColor(F, 48, true);
        if (state == kStateNormal) {
            // The face darkens downwards. With H = 25 and N0 grey 240, row 1 is shifted by -1 to
            // 239 and row 24 by -24 to red and green 216, blue 210. Row 0 is left out, as the
            // border line covers it.
            for (int i = 1; i <= H; ++i)
                Line(0, i, W, i, ShiftColor(N0, xpShift(25, H, i), true));
            Caption_(Up, T);
            border(kXpBorder, kXpCorner);
            // Either being the default button or having the focus brings the coloured frame, which
            // replaces the grey relief of the else branch.
            if ((ShowFocusRect && displayAsDefault) || focused) {
                // This frame runs from row 2 to row H - 3. Its top side is painted over by the
                // kXpFocus4 line, so it has to be drawn before the lines.
                Frame(1, 2, W - 2, H - 4, kXpFocus1);
                Line(2, H - 2, W - 2, H - 2, kXpFocus2);
                Line(2, 1, W - 2, 1, kXpFocus3);
                Line(1, 2, W - 1, 2, kXpFocus4);
                Line(2, 3, 2, H - 3, kXpFocus5);
                Line(W - 3, 3, W - 3, H - 3, kXpFocus5);
            } else {
                // A relief two pixels deep: darker at the bottom and right, lighter in the two top
                // rows. The shades are counted from N0 and not from the row beneath, so they are
                // the same at every height.
                Line(2, H - 2, W - 2, H - 2, ShiftColor(N0, -48, true));
                Line(1, H - 3, W - 2, H - 3, ShiftColor(N0, -32, true));
                Line(W - 2, 2, W - 2, H - 2, ShiftColor(N0, -36, true));
                Line(W - 3, 3, W - 3, H - 3, ShiftColor(N0, -24, true));
                Line(2, 1, W - 2, 1, ShiftColor(N0, 16, true));
                Line(1, 2, W - 2, 2, ShiftColor(N0, 10, true));
                Line(1, 2, 1, H - 2, ShiftColor(N0, -5, true));
                Line(2, 3, 2, H - 3, ShiftColor(N0, -10, true));
            }
            Caption_(Up, T);
        } else if (state == kStatePressed) {
            // Grey 240 becomes red and green 208 and blue 200. The rows are then counted from the
            // bottom, so the shift grows upwards to -15 in row 0 and the pressed face is darkest
            // at the top.
            const int P0 = ShiftColor(N0, -32, true);
            for (int i = 1; i <= H; ++i)
                Line(0, H - i, W, H - i, ShiftColor(P0, xpShift(15, H, i), true));
            Caption_(Down, T);
            border(kXpBorder, kXpCorner);
            // The relief is turned round against the normal look: light at the bottom and right,
            // dark at the top and left.
            Line(2, H - 2, W - 2, H - 2, ShiftColor(P0, 16, true));
            Line(1, H - 3, W - 2, H - 3, ShiftColor(P0, 10, true));
            Line(W - 2, 2, W - 2, H - 2, ShiftColor(P0, 5, true));
            Line(W - 3, 3, W - 3, H - 3, P0);
            Line(2, 1, W - 2, 1, ShiftColor(P0, -32, true));
            Line(1, 2, W - 2, 2, ShiftColor(P0, -24, true));
            Line(1, 2, 1, H - 2, ShiftColor(P0, -32, true));
            Line(2, 2, 2, H - 2, ShiftColor(P0, -22, true));
            Caption_(Down, T);
        } else if (!enabled) {
            // Flat, without the row shading. The caption is drawn once in a darker tone of the
            // face instead of the engraved pair used by the other Windows looks.
            Fill(0, 0, W, H, ShiftColor(N0, -24, true));
            Caption_(Up, ShiftColor(N0, -104, true));
            border(ShiftColor(N0, -84, true), ShiftColor(N0, -72, true));
        }
        break;
    }

    case int(vkMultiButton::ButtonTypes::Mac): {
        // Shared by the normal and the disabled state. It is called after the caption, so its
        // lines cover text that reaches the edge. The order inside matters, because several single
        // pixels correct the ends of lines drawn before them.
        auto bevel = [&]() {
            O(2);
            Pixel(1, 1, D);
            Pixel(1, H - 2, D);
            Pixel(W - 2, 1, D);
            Pixel(W - 2, H - 2, D);
            Pixel(1, 2, F);
            Pixel(2, 1, F);
            Line(3, 2, W - 3, 2, Hi);
            Line(2, 2, 2, H - 3, Hi);
            Pixel(3, 3, Hi);
            Line(W - 3, 1, W - 3, H - 3, F);
            Line(1, H - 3, W - 3, H - 3, F);
            Pixel(W - 4, H - 4, F);
            Line(W - 2, 3, W - 2, H - 2, S);
            Line(3, H - 2, W - 2, H - 2, S);
            Pixel(W - 3, H - 3, S);
            Pixel(2, H - 2, F);
            // The line along row H - 3 has just painted this pixel in the face colour, so the
            // lighter tone has to come afterwards. The same holds for (W - 3, 2) and the line down
            // column W - 3.
            Pixel(2, H - 3, L);
            Pixel(W - 2, 2, F);
            Pixel(W - 3, 2, L);
        };
        if (state == kStateNormal) {
            // The inside takes the light colour and not the face colour; the outer ring keeps the
            // face until the dark lines cover it.
            Fill(1, 1, W - 2, H - 2, L);
            Caption_(Up, T);
            bevel();
        } else if (state == kStatePressed) {
            // The pressed face is built from the shadow colour: a shadow of 128 gives 112, 96 and
            // 64. On so dark a ground the caption is drawn in the light colour instead of
            // TextColor.
            const int S16 = ShiftColor(S, -16, false), S32 = ShiftColor(S, -32, false),
                      S64 = ShiftColor(S, -64, false);
            Fill(1, 1, W - 2, H - 2, S16);
            Caption_(Down, L);
            O(2);
            Frame(1, 1, W - 2, H - 2, S64);
            Frame(2, 2, W - 4, H - 4, S32);
            Pixel(2, 2, S64);
            Pixel(3, 3, S32);
            Pixel(1, 1, D);
            Pixel(1, H - 2, D);
            Pixel(W - 2, 1, D);
            Pixel(W - 2, H - 2, D);
            // These lines go over the right and bottom sides of the two frames above and lighten
            // them, so they cannot be moved before the frames.
            Line(W - 3, 1, W - 3, H - 3, S);
            Line(1, H - 3, W - 2, H - 3, S);
            Pixel(W - 4, H - 4, S);
            Line(W - 2, 3, W - 2, H - 2, S16);
            Line(3, H - 2, W - 2, H - 2, S16);
            Pixel(W - 2, H - 3, S32);
            Pixel(W - 3, H - 2, S32);
            Pixel(2, H - 2, S32);
            Pixel(2, H - 3, S16);
            Pixel(1, H - 3, S16);
            Pixel(W - 2, 2, S32);
            Pixel(W - 3, 2, S16);
            Pixel(W - 3, 1, S16);
            Caption_(Down, L);
        } else if (!enabled) {
            Fill(1, 1, W - 2, H - 2, L);
            Caption_(Down, Hi);
            Caption_(Up, S);
            bevel();
        }
        break;
    }

    case int(vkMultiButton::ButtonTypes::JavaMetal): {
        // A copy, so the widget's own font is untouched. DrawCaptionAndPicture measures and draws
        // with drawFont, so the weight must be chosen before each caption call, and the plain font
        // is put back before the branch ends.
        QFont bold = q->font();
        bold.setBold(true);
        const QFont plain = q->font();
        if (state == kStateNormal) {
            drawFont = bold;
            Fill(1, 1, W - 1, H - 1, ShiftColor(F, 12, false));
            Caption_(Up, T);
            // The light frame sits one pixel right of and below the dark one. They cross at (1, H
            // - 2) and (W - 2, 1), where the two pixels below set a middle tone: with a shadow of
            // 128 the dark frame is 102 and the crossings are 154.
            Frame(1, 1, W - 1, H - 1, Hi);
            Frame(0, 0, W - 1, H - 1, ShiftColor(S, -26, false));
            Pixel(1, H - 2, ShiftColor(S, 26, false));
            Pixel(W - 2, 1, ShiftColor(S, 26, false));
            drawFont = plain;
            Caption_(Up, T);
        } else if (state == kStatePressed) {
            drawFont = bold;
            Fill(1, 1, W - 2, H - 2, ShiftColor(S, 16, false));
            Frame(0, 0, W - 1, H - 1, ShiftColor(S, -26, false));
            Line(W - 1, 1, W - 1, H, Hi);
            Line(1, H - 1, W - 1, H - 1, Hi);
            Caption_(Down, T);
            drawFont = plain;
            Caption_(Down, T);
        } else if (!enabled) {
            drawFont = bold;
            Caption_(Up, S);
            Frame(0, 0, W, H, S);
            drawFont = plain;
        }
        break;
    }

    case int(vkMultiButton::ButtonTypes::Netscape6): {
        const int N8 = ShiftColor(L, 8, false);
        // Its frames take the whole face, the bottom lines one pixel longer.
        auto relief = [&](int light, int shade) {
            Frame(0, 0, W, H, light);
            Frame(1, 1, W - 2, H - 2, light);
            Line(W - 1, 0, W - 1, H, shade);
            Line(W - 2, 1, W - 2, H - 1, shade);
            Line(0, H - 1, W, H - 1, shade);
            Line(1, H - 2, W - 1, H - 2, shade);
        };
        if (state == kStateNormal) {
            Caption_(Up, T);
            relief(N8, S);
            Focus();
            Caption_(Up, T);
        } else if (state == kStatePressed) {
            Caption_(Down, T);
            relief(S, N8);
            Focus();
            Caption_(Down, T);
        } else if (!enabled) {
            Caption_(Up, S);
            relief(N8, S);
        }
        break;
    }

    case int(vkMultiButton::ButtonTypes::SimpleFlat):
        if (state == kStateNormal) {
            Caption_(Up, T);
            Frame(0, 0, W, H, Hi);
            Line(W - 1, 0, W - 1, H, S);
            Line(0, H - 1, W, H - 1, S);
            Focus();
            Caption_(Up, T);
        } else if (state == kStatePressed) {
            Caption_(Down, T);
            Frame(0, 0, W, H, S);
            Line(W - 1, 0, W - 1, H, Hi);
            // Ends one pixel earlier than in the normal state, with no visible difference: the
            // right-hand line has already painted the corner in the same colour.
            Line(0, H - 1, W - 1, H - 1, Hi);
            Focus();
            Caption_(Down, T);
        } else if (!enabled) {
            Caption_(Down, Hi);
            Caption_(Up, S);
            Frame(0, 0, W, H, Hi);
            Line(W - 1, 0, W - 1, H, S);
            Line(0, H - 1, W - 1, H - 1, S);
        }
        break;

    default:
        // A look outside the list: the plain face only.
        break;
    }
    q->update();
}

// Places the inside picture, works out the strip left for the text, measures the wrapped text in
// it and draws it centred. Besides its arguments it depends on textColour, drawFont, DrawState and
// focused, which DrawButton sets first. The picture goes to the separate imgPic widget and not
// into the buffer, so a second call in the same drawing merely places it again.
void vkMultiButtonPrivate::DrawCaptionAndPicture(const GdiRect &r, const QString &text)
{
#if defined(VKB_LIBRARY_BUILD)
    // The library build draws through the 8-bit code page: what it lacks shows as "?".
    const QString shown = FromAnsi(ToAnsi(text));
    constexpr int kRightExtra = 0;
#else
    const QString &shown = text;
    constexpr int kRightExtra = 1;
#endif
    using namespace DrawTextFlag;
    const int W = ButtonWidth, H = ButtonHeight;
    // Kept as doubles so that the ratios and halves below are not cut to whole numbers.
    const double P = r.right - r.left, Q = r.bottom - r.top;
    const double th = QFontMetrics(drawFont).height();
    GdiRect R;
    float xo = 0, yo = 0;
    // Draws nothing: the call has no painter and just changes rect to the size of the wrapped
    // text. Edges needed afterwards must therefore be saved before it.
    auto measure = [&](GdiRect &rect) { GdiDrawText(nullptr, drawFont, shown, rect, kCalcRect | kWordBreak); };

    const bool hasPicture = InsidePicture && !InsidePicture->isNull();
    if (!hasPicture) {
        // A picture taken away no longer shows beside the caption.
        if (imgPic->isVisible())
            imgPic->hide();
        // Six pixels narrower, so that a long caption wraps before it reaches the sides. Since
        // R.bottom includes r.top, an offset of the rectangle moves the text by half: with H = 25
        // and a text 13 high, r.top = 0 puts it at row 7 and r.top = 2 at row 8.
        R = GdiRect{r.left, r.top, r.right - 6, r.bottom};
        measure(R);
        yo = toSingle((H - R.bottom) / 2.0 + 1);
        xo = toSingle((W - R.right) / 2.0 + 1);
    } else {
        R = r;
        const double pw = InsidePicture->width(), ph = InsidePicture->height();
        // A zero picture size makes the ratio steps fail: they are skipped.
        const bool ratioOk = pw > 0 && ph > 0;
        bool stretch = false;
        switch (PictureAlign) {
        case int(vkMultiButton::PictureAlignmentType::pcAlTop):
            it = r.top + 4;
            if (PictureResize) {
                stretch = true;
                if (ratioOk) {
                    // Decides whether width or height limits the picture, with about one text line
                    // kept free. With P = 100, Q = 60 and th = 15, a 200 x 40 picture fills the
                    // width as 100 x 20, while a 32 x 32 one is limited by the height and becomes
                    // 40.5 square.
                    if ((Q - 1.2 * th) / ph >= P / pw) {
                        iw = P;
                        ih = ph / pw * iw;
                    } else {
                        ih = Q - 1.3 * th;
                        iw = pw / ph * ih;
                    }
                }
                R.top = RoundHalfEven(R.top + R.bottom - 4 - 1.2 * th);
            } else {
                iw = pw;
                ih = ph;
                // If a text line still fits below the picture, the caption strip begins right
                // under it. Otherwise it gets the last line height of the rectangle, even where
                // the picture reaches into it.
                if ((R.bottom - 4) - 1.2 * th > it + ih)
                    R.top = RoundHalfEven(it + R.top + ih - 2);
                else
                    R.top = RoundHalfEven(R.top + R.bottom - th);
            }
            il = P / 2 - iw / 2;
            break;
        case int(vkMultiButton::PictureAlignmentType::pcAlLeft):
            il = r.left + 4;
            if (PictureResize) {
                stretch = true;
                if (ratioOk) {
                    // Beside the caption, a picture limited by its width gets half the rectangle:
                    // with P = 100 and Q = 60, a 200 x 40 picture becomes 50 x 10.
                    if ((Q / 2) / ph >= P / pw) {
                        iw = P / 2;
                        ih = ph / pw * iw;
                    } else {
                        ih = Q - 1.3 * th;
                        iw = pw / ph * ih;
                    }
                }
                R.left = RoundHalfEven(iw + 2);
            } else {
                iw = pw;
                ih = ph;
                // The caption starts after the picture as long as that ends in the left half, and
                // at the middle otherwise. With P = 100 and r.left = 0, a picture 16 wide starts
                // the strip at 22, one 60 wide at 50.
                if ((R.right - R.left) / 2.0 > il + iw)
                    R.left = RoundHalfEven(il + R.left + iw + 2);
                else
                    R.left = RoundHalfEven((R.right - R.left) / 2.0);
            }
            // Computed from the height alone, so it would not follow the pressed rectangle; the 4
            // pixels supply the movement.
            it = Q / 2 - ih / 2 + (DrawState == kStatePressed ? 4 : 0);
            break;
        case int(vkMultiButton::PictureAlignmentType::pcAlBottom):
            if (PictureResize) {
                stretch = true;
                if (ratioOk) {
                    if ((Q - 1.2 * th) / ph >= P / pw) {
                        iw = P;
                        ih = ph / pw * iw;
                    } else {
                        ih = Q - 1.2 * th;
                        iw = pw / ph * ih;
                    }
                }
                R.top = R.top + 2;
                R.bottom = RoundHalfEven(r.bottom - 4 - ih);
            } else {
                iw = pw;
                ih = ph;
                // Without room for a line above the picture, the strip is one text line at the top
                // and may overlap the picture: r.bottom = 40, ih = 32 and th = 15 give rows 2 to
                // 17.
                if (1.1 * th + 4 >= (r.bottom - 2) - ih) {
                    R.top = R.top + 2;
                    R.bottom = RoundHalfEven(th + R.top);
                } else {
                    R.bottom = RoundHalfEven((r.bottom - 2) - ih);
                }
            }
            // Shifted in the disabled state as well as the pressed one, unlike the left and right
            // positions, which move for pressed alone.
            it = (r.bottom - 4) - ih + (DrawState != kStateNormal ? 2 : 0);
            il = P / 2 - iw / 2 + (DrawState != kStateNormal ? 2 : 0);
            break;
        case int(vkMultiButton::PictureAlignmentType::pcAlRight):
            if (PictureResize) {
                stretch = true;
                if (ratioOk) {
                    if ((Q / 2) / ph >= P / pw) {
                        iw = P / 2;
                        ih = ph / pw * iw;
                    } else {
                        ih = Q - 1.3 * th;
                        iw = pw / ph * ih;
                    }
                }
                R.right = RoundHalfEven(R.right - iw + 4);
            } else {
                iw = pw;
                ih = ph;
                if ((R.right - R.left) / 2.0 > iw + 4)
                    R.right = RoundHalfEven(R.right - iw + 4);
                else
                    R.right = RoundHalfEven((R.right - R.left) / 2.0);
            }
            il = (r.right - 4) - iw;
            it = Q / 2 - ih / 2 + (DrawState == kStatePressed ? 4 : 0);
            break;
        default:
            break;
        }
        imgPic->setPicture(*InsidePicture, stretch);
        // On a low button the height can come out negative, for example 15 - 1.3 * 15 = -4.5, so
        // both sizes are held at zero or more.
        imgPic->setGeometry(RoundHalfEven(il), RoundHalfEven(it), std::max(RoundHalfEven(iw), 0),
                            std::max(RoundHalfEven(ih), 0));
        imgPic->setVisible(true);

        switch (PictureAlign) {
        case int(vkMultiButton::PictureAlignmentType::pcAlLeft): {
            // The right edge of the strip is saved because measuring replaces it with the edge of
            // the text. A strip from 22 to 100 with a text 40 wide gives xo = 19, and the text
            // runs from 41 to 81, in the middle of the strip.
            const int e = R.right;
            measure(R);
            yo = toSingle((H - R.bottom) / 2.0);
            xo = toSingle((e - R.right) / 2.0);
            break;
        }
        case int(vkMultiButton::PictureAlignmentType::pcAlBottom): {
            const int t = R.top, b = R.bottom;
            // With the top at zero, the measured bottom is the plain text height; the saved top is
            // added back in yo.
            R.top = 0;
            measure(R);
            yo = toSingle(t + (b - R.bottom) / 2.0);
            xo = toSingle((W - R.right) / 2.0);
            break;
        }
        case int(vkMultiButton::PictureAlignmentType::pcAlRight): {
            const int e = R.right;
            measure(R);
            yo = toSingle((H - R.bottom) / 2.0);
            xo = toSingle(R.left + (e - R.right) / 2.0);
            break;
        }
        default: {
            // For a strip from row 38 to 60 and a text 15 high, the measured bottom is 53 and yo
            // is 3.5, half of the space left over.
            const int b = R.bottom;
            R.bottom = 0;
            measure(R);
            yo = toSingle((b - R.bottom) / 2.0);
            xo = toSingle((W - R.right) / 2.0);
            break;
        }
        }
    }

    // Moves the measured rectangle into place. Each edge is rounded by itself with halves going to
    // even, so its size can change by a pixel: 41.5 and 56.5 become 42 and 56.
    R = GdiRect{RoundHalfEven(double(xo) + R.left), RoundHalfEven(double(yo) + R.top),
                RoundHalfEven(double(xo) + R.right + kRightExtra), RoundHalfEven(double(yo) + R.bottom)};
    {
        // The painter lives in a block of its own so that it has finished with the buffer before
        // the focus frame is drawn into the same image.
        QPainter p(&buffer);
        p.setPen(OleColor::ToQColor(textColour, SystemPalette()));
        GdiDrawText(&p, drawFont, shown, R, kWordBreak | kVCenter | kCenter);
    }
    // This look marks the focus around the text instead of using FocusRect, so the frame has to be
    // drawn here, where the final rectangle is known. It lies two pixels outside: a text from 41
    // to 81 gets a frame 44 wide starting at 39.
    if (ButtonType == int(vkMultiButton::ButtonTypes::JavaMetal) && focused) {
        GdiSurface s(buffer);
        s.Frame(R.left - 2, R.top - 2, R.right - R.left + 4, R.bottom - R.top + 4,
                OleColor::ToRgb(kJavaFocus));
    }
    q->update();
}

#if defined(VKB_LIBRARY_BUILD)
} // namespace vkpButton
#endif
