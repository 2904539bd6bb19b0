// The owner-drawn push button of the program's windows: eight looks, three
// colour schemes, a caption with an access key, an optional picture beside
// the caption and, in the look "Custom Image", three whole-button images.
//
// The same sources make two builds. The program's own copy (class
// vkMultiButton, library quindaro_vkbutton) has the 200 ms click timer and the
// Repaint method. The library build (class vkpButton::vkMultiButton in the
// shared library pvkButton, created through the class registry as
// "vkpButton.vkMultiButton", compiled with VKB_LIBRARY_BUILD) has neither,
// draws its caption through the Windows-1252 code page and makes its caption
// rectangle one pixel narrower.
//
// A host creates the button, then calls either InitProperties() (a button with
// no saved state) or ReadProperties() with its design-time values, and places
// it. Colours are 0x00BBGGRR values (or 0x80000000 + a system colour index).
#pragma once

#include "platform/PropertyBag.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <memory>

#if defined(VKB_LIBRARY_BUILD)
#  if defined(VKB_MAKING_LIBRARY)
#    define VKB_EXPORT Q_DECL_EXPORT
#  else
#    define VKB_EXPORT Q_DECL_IMPORT
#  endif
#else
#  define VKB_EXPORT
#endif

#if defined(VKB_LIBRARY_BUILD)
namespace vkpButton {
#endif

class vkMultiButtonPrivate;

class VKB_EXPORT vkMultiButton : public QWidget
{
    Q_OBJECT
#if defined(VKB_LIBRARY_BUILD)
    Q_CLASSINFO("ProgID", "vkpButton.vkMultiButton")
    Q_CLASSINFO("CLSID", "{F96BDBC9-AA62-49B9-A137-16DEA899F581}")
#else
    Q_CLASSINFO("ProgID", "Quindaro.vkMultiButton")
#endif
    Q_CLASSINFO("DISPID 0x6803000E", "ForeColor")
    Q_CLASSINFO("DISPID 0x6803000D", "ButtonType")
    Q_CLASSINFO("DISPID 0x6803000C", "Caption")
    Q_CLASSINFO("DISPID 0x6803000B", "Enabled")
    Q_CLASSINFO("DISPID 0x6803000A", "Font")
    Q_CLASSINFO("DISPID 0x68030009", "ColorScheme")
    Q_CLASSINFO("DISPID 0x68030008", "ShowFocusRect")
    Q_CLASSINFO("DISPID 0x68030007", "hwnd")
    Q_CLASSINFO("DISPID 0x68030006", "ButtonUpImage")
    Q_CLASSINFO("DISPID 0x68030005", "ButtonDownImage")
    Q_CLASSINFO("DISPID 0x68030004", "ButtonDisabledImage")
    Q_CLASSINFO("DISPID 0x68030003", "BackColor")
    Q_CLASSINFO("DISPID 0x68030002", "PictureAlign")
    Q_CLASSINFO("DISPID 0x68030001", "PictureResize")
    Q_CLASSINFO("DISPID 0x68030000", "InsidePicture")
    Q_CLASSINFO("EVENT 1", "Click")
    Q_CLASSINFO("EVENT 2", "MouseDown")
    Q_CLASSINFO("EVENT 3", "MouseMove")
    Q_CLASSINFO("EVENT 4", "MouseUp")
    Q_CLASSINFO("EVENT 5", "KeyPress")
    Q_CLASSINFO("EVENT 6", "KeyDown")
    Q_CLASSINFO("EVENT 7", "KeyUp")
    Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int ButtonType READ ButtonType WRITE setButtonType)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE setColorScheme)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(int hwnd READ hwnd)
    Q_PROPERTY(QPixmap ButtonUpImage READ ButtonUpImage WRITE setButtonUpImage)
    Q_PROPERTY(QPixmap ButtonDownImage READ ButtonDownImage WRITE setButtonDownImage)
    Q_PROPERTY(QPixmap ButtonDisabledImage READ ButtonDisabledImage WRITE setButtonDisabledImage)
    Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int PictureAlign READ PictureAlign WRITE setPictureAlign)
    Q_PROPERTY(bool PictureResize READ PictureResize WRITE setPictureResize)
    Q_PROPERTY(QPixmap InsidePicture READ InsidePicture WRITE setInsidePicture)

public:
    // ButtonTypes.
    enum class ButtonTypes {
        CustomImage = 0,   // "Custom Image"
        Windows16bit = 1,  // "Windows 16-bit"
        Windows32bit = 2,  // "Windows 32-bit"
        WindowsXP = 3,     // "Windows XP"
        Mac = 4,           // "Mac"
        JavaMetal = 5,     // "Java metal"
        Netscape6 = 6,     // "Netscape 6"
        SimpleFlat = 7     // "Simple Flat"
    };
    // ColorTypes.
    enum class ColorTypes { UseWindows = 1, Custom = 2, ForceStandard = 3 };
    // PictureAlignmentType.
    enum class PictureAlignmentType { pcAlTop = 0, pcAlLeft = 1, pcAlBottom = 2, pcAlRight = 3 };

    explicit vkMultiButton(QWidget *parent = nullptr);
    ~vkMultiButton() override;

    int ForeColor() const;
    void setForeColor(int colour);
    int ButtonType() const;
    void setButtonType(int type);
    QString Caption() const;
    void setCaption(const QString &caption);
    bool Enabled() const;
    // Redraws in the enabled or disabled look and takes or refuses input.
    // Inside a disabled window the button shows the disabled look too, while
    // Enabled() keeps returning its own flag.
    void setEnabled(bool enabled);
    QFont Font() const;
    void setFont(const QFont &font);
    int ColorScheme() const;
    void setColorScheme(int scheme);
    bool ShowFocusRect() const;
    void setShowFocusRect(bool show);
    int hwnd() const;
    QPixmap ButtonUpImage() const;
    void setButtonUpImage(const QPixmap &image);
    QPixmap ButtonDownImage() const;
    void setButtonDownImage(const QPixmap &image);
    QPixmap ButtonDisabledImage() const;
    void setButtonDisabledImage(const QPixmap &image);
    int BackColor() const;
    void setBackColor(int colour);
    int PictureAlign() const;
    void setPictureAlign(int align);
    bool PictureResize() const;
    void setPictureResize(bool resize);
    QPixmap InsidePicture() const;
    void setInsidePicture(const QPixmap &picture);

#if !defined(VKB_LIBRARY_BUILD)
    // Draws the normal (or disabled) look again.
    void Repaint();
#endif

    // Host side (also reachable by name on an object made through the class
    // registry). A button placed new, with no saved state.
    Q_INVOKABLE void InitProperties();
    // Loads the saved keys (defaults for the missing ones) and draws.
    Q_INVOKABLE void ReadProperties(const PropertyBag &bag);
    // Saves every key, in order.
    Q_INVOKABLE void WriteProperties(PropertyBag &bag) const;
    // The host's ambient "display as default" flag: the host shows this
    // button as its default button. Setting it is an ambient change notice.
    void setDisplayAsDefault(bool isDefault);
    bool DisplayAsDefault() const;

Q_SIGNALS:
    void Click();
    // Arguments by reference, so that a handler may change them.
    void MouseDown(int &Button, int &Shift, float &X, float &Y);
    void MouseMove(int &Button, int &Shift, float &X, float &Y);
    void MouseUp(int &Button, int &Shift, float &X, float &Y);
    void KeyPress(int &KeyAscii);
    void KeyDown(int &KeyCode, int &Shift);
    void KeyUp(int &KeyCode, int &Shift);
    // The saved state changed (the host saves it again).
    void PropertyChanged(const QString &name);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class vkMultiButtonPrivate;
    std::unique_ptr<vkMultiButtonPrivate> d;
};

#if defined(VKB_LIBRARY_BUILD)
} // namespace vkpButton
#endif
