// State and drawing of vkMultiButton (not part of its interface).
#pragma once

#include "controls/button/vkMultiButton.h"
#include "controls/common/GdiSurface.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <optional>

class QTimer;

#if defined(VKB_LIBRARY_BUILD)
namespace vkpButton {
#endif

// Draw states; every other value draws the disabled look.
constexpr quint8 kStateNormal = 0;
constexpr quint8 kStateDisabled = 1;
constexpr quint8 kStatePressed = 2;
constexpr quint8 kStateResizeDisabled = 4;

constexpr int kClickTimerMs = 200;

// The inside picture: drawn above the face as it is, enabled or not (a
// disabled button does not grey its picture), stretched to its box or at its
// own size.
class InsidePictureBox : public QWidget
{
public:
    explicit InsidePictureBox(QWidget *parent) : QWidget(parent) {}
    void setPicture(const QPixmap &picture, bool stretch);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_picture;
    bool m_stretch = false;
};

class vkMultiButtonPrivate
{
public:
    explicit vkMultiButtonPrivate(vkMultiButton *q);

    // Plain and proportional colour shift (only the blue channel is scaled in
    // the proportional form).
    static int ShiftColor(int colour, int delta, bool proportional);

    // Drawing (vkMultiButtonDraw.cpp).
    void DrawButton(quint8 state, bool forced);
    void ApplyColorScheme();
    void BuildButtonRegion();
    void DrawCaptionAndPicture(const GdiRect &r, const QString &text);

    // Behaviour (vkMultiButton.cpp).
    void ResizeHandling();
    void SetAccessKey();
    void MouseDownStep(int button, int shift, float x, float y);
    void MouseUpStep(int button, int shift, float x, float y);
    void ClickNotice();
    void TimerTick();
    void Notice(const char *name);
    void ApplyShape();
    // The system colours as the window system gives them, whatever the
    // enabled state of the button or of its window: the disabled look is the
    // button's own drawing, never the palette's disabled greys.
    QPalette SystemPalette() const;
    // Whether the button takes input: its own Enabled and that of every
    // window it sits in. The face shows the disabled look otherwise.
    bool ShownEnabled() const;
    // The state a full redraw starts from.
    quint8 RestingState() const { return ShownEnabled() ? kStateNormal : kStateDisabled; }

    vkMultiButton *q;

    // Instance state.
    int ButtonType = 0;
    int ColorScheme = 0;
    int ButtonHeight = 0, ButtonWidth = 0;
    int BackColor = 0, ForeColor = 0;
    QString Caption;
    GdiRect UpRect, DownRect, FocusRect;
    QRegion ButtonRegion;
    quint8 LastKeyCode = 0;
    bool Enabled = false;
    bool HasFocus = false;
    bool ShowFocusRect = false;
    int FaceColor = 0, LightColor = 0, HighlightColor = 0, ShadowColor = 0, DarkShadowColor = 0, TextColor = 0;
    quint8 DrawState = 0;
    QString LastCaption;
    bool ClickSeen = false;
    int StoredBackColor = 0;
    bool PictureResize = false;
    int PictureAlign = 0;
    // No value: no picture object at all; a null pixmap: a picture holding no image.
    std::optional<QPixmap> InsidePicture, ButtonUpImage, ButtonDownImage, ButtonDisabledImage;

    // The persistent back buffer the window shows on every repaint.
    QImage buffer;
    QTimer *Timer = nullptr;       // program build only
    QPixmap Image1;                // the image last shown by "Custom Image"
    InsidePictureBox *imgPic = nullptr;   // the inside picture, above the face
    double il = 0, it = 0, iw = 0, ih = 0;

    // Host side.
    bool displayAsDefault = false;
    int shortcutId = 0;
    QString accessKey;

    // Drawing context of one DrawButton.
    bool focused = false;
    QFont drawFont;
    int textColour = 0;
    bool transparentLook = false;

    // Mouse bookkeeping for the click notice.
    bool afterDoubleClick = false;
    bool pressOnPicture = false;
};

#if defined(VKB_LIBRARY_BUILD)
} // namespace vkpButton
#endif
