// The owner-drawn label of the program's windows (shared library Label_Bexa,
// class "Bexa.Label_Bexa"): one Unicode text with an optional border, glyph
// shadow or outline, a plain or gradient background, an optional see-through
// background, and sizing to its text. With TiengViet on, the stored text is
// taken as VNI-typed Vietnamese and shown converted.
//
// A host creates the label (it paints at once with its creation values) and
// may load its design-time values with ReadProperties(). Every property write
// and every resize repaints and raises Change. Colours are 0x00BBGGRR values,
// or 0x80000000 + a system colour index (0x8000000F button face).
#pragma once

#include "platform/PropertyBag.h"

#include <QFont>
#include <QWidget>
#include <memory>

#if defined(LABEL_BEXA_MAKING_LIBRARY)
#  define LABEL_BEXA_EXPORT Q_DECL_EXPORT
#else
#  define LABEL_BEXA_EXPORT Q_DECL_IMPORT
#endif

class Label_BexaPrivate;

class LABEL_BEXA_EXPORT Label_Bexa : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Bexa.Label_Bexa")
    Q_CLASSINFO("CLSID", "{21946548-1872-4D5D-9911-7CBA142D2913}")
    Q_CLASSINFO("DISPID 0x68030019", "Text")
    Q_CLASSINFO("DISPID 0x68030018", "AutoSize")
    Q_CLASSINFO("DISPID 0x68030017", "BackColor")
    Q_CLASSINFO("DISPID 0x68030016", "ForeColor")
    Q_CLASSINFO("DISPID 0x68030015", "BorderColor")
    Q_CLASSINFO("DISPID 0x68030014", "BorderSize")
    Q_CLASSINFO("DISPID 0x68030013", "Font")
    Q_CLASSINFO("DISPID 0x68030012", "WordWrap")
    Q_CLASSINFO("DISPID 0x68030011", "TiengViet")
    Q_CLASSINFO("DISPID 0x68030010", "BorderStyle")
    Q_CLASSINFO("DISPID 0x6803000F", "Transparent")
    Q_CLASSINFO("DISPID 0x6803000E", "EdgeSpace")
    Q_CLASSINFO("DISPID 0x6803000D", "OutlineColor")
    Q_CLASSINFO("DISPID 0x6803000C", "Shadow")
    Q_CLASSINFO("DISPID 0x6803000B", "ShadowDepth")
    Q_CLASSINFO("DISPID 0x6803000A", "ShadowStyle")
    Q_CLASSINFO("DISPID 0x68030009", "ShadowColorStart")
    Q_CLASSINFO("DISPID 0x68030008", "ShadowColorEnd")
    Q_CLASSINFO("DISPID 0x68030007", "Alignment")
    Q_CLASSINFO("DISPID 0x68030006", "BackColorStyle")
    Q_CLASSINFO("DISPID 0x68030005", "GradientBackColorStyle")
    Q_CLASSINFO("DISPID 0x68030004", "GradientBackColorStart")
    Q_CLASSINFO("DISPID 0x68030003", "GradientBackColorEnd")
    Q_CLASSINFO("DISPID 0x68030002", "hwnd")
    Q_CLASSINFO("DISPID 0x68030001", "hdc")
    Q_CLASSINFO("DISPID 0x68030000", "LineCount")
    Q_CLASSINFO("DISPID 0x60030023", "VNIToUnicode")
    Q_CLASSINFO("EVENT 1", "Change")
    Q_CLASSINFO("EVENT 2", "Click")
    Q_CLASSINFO("EVENT 3", "DblClick")
    Q_CLASSINFO("EVENT 4", "MouseDown")
    Q_CLASSINFO("EVENT 5", "MouseMove")
    Q_CLASSINFO("EVENT 6", "MouseUp")
    Q_CLASSINFO("EVENT 7", "MouseLeave")
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(int BorderSize READ BorderSize WRITE setBorderSize)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(bool TiengViet READ TiengViet WRITE setTiengViet)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(int EdgeSpace READ EdgeSpace WRITE setEdgeSpace)
    Q_PROPERTY(int OutlineColor READ OutlineColor WRITE setOutlineColor)
    Q_PROPERTY(bool Shadow READ Shadow WRITE setShadow)
    Q_PROPERTY(int ShadowDepth READ ShadowDepth WRITE setShadowDepth)
    Q_PROPERTY(int ShadowStyle READ ShadowStyle WRITE setShadowStyle)
    Q_PROPERTY(int ShadowColorStart READ ShadowColorStart WRITE setShadowColorStart)
    Q_PROPERTY(int ShadowColorEnd READ ShadowColorEnd WRITE setShadowColorEnd)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int BackColorStyle READ BackColorStyle WRITE setBackColorStyle)
    Q_PROPERTY(int GradientBackColorStyle READ GradientBackColorStyle WRITE setGradientBackColorStyle)
    Q_PROPERTY(int GradientBackColorStart READ GradientBackColorStart WRITE setGradientBackColorStart)
    Q_PROPERTY(int GradientBackColorEnd READ GradientBackColorEnd WRITE setGradientBackColorEnd)
    Q_PROPERTY(int hwnd READ hwnd)
    Q_PROPERTY(int hdc READ hdc)
    Q_PROPERTY(int LineCount READ LineCount)

public:
    // E_BorderStyle (ThreeD is the member "3D").
    enum class E_BorderStyle { None = 0, Flat = 1, Outline = 2, ThreeD = 3, Frame1 = 4, Frame2 = 5 };
    enum class E_ShadowStyle { sLeftTop = 0, sRightTop = 1, sLeftBottom = 2, sRightBottom = 3 };
    enum class E_Alignment { aLeft = 0, aRight = 1, aCenter = 2 };
    enum class E_BackColorStyle { aSingleColor = 0, aGradientColor = 1 };
    enum class E_GradientBackColorStyle {
        aLeftToRight = 0, aRightToLeft = 1, aTopToBottom = 2, aBottomToTop = 3,
        aLeftTopToRightBottom = 4, aLeftBottomToRightTop = 5, aCenterToLeftRight = 6,
        aCenterToTopBottom = 7, aCenterToLeftTopNRightBottom = 8, aCenterToLeftBottomNRightTop = 9
    };

    explicit Label_Bexa(QWidget *parent = nullptr);
    ~Label_Bexa() override;

    // The text as stored (not converted).
    QString Text() const;
    void setText(const QString &text);
    bool AutoSize() const;
    void setAutoSize(bool on);
    int BackColor() const;
    void setBackColor(int colour);
    int ForeColor() const;
    void setForeColor(int colour);
    int BorderColor() const;
    void setBorderColor(int colour);
    int BorderSize() const;
    // Refuses a negative width (keeping the old one), and still repaints.
    void setBorderSize(int size);
    QFont Font() const;
    void setFont(const QFont &font);
    bool WordWrap() const;
    void setWordWrap(bool on);
    bool TiengViet() const;
    void setTiengViet(bool on);
    int BorderStyle() const;
    void setBorderStyle(int style);
    bool Transparent() const;
    void setTransparent(bool on);
    int EdgeSpace() const;
    void setEdgeSpace(int space);
    int OutlineColor() const;
    // A system colour (negative as a 32-bit value) is refused.
    void setOutlineColor(int colour);
    bool Shadow() const;
    void setShadow(bool on);
    int ShadowDepth() const;
    void setShadowDepth(int depth);
    int ShadowStyle() const;
    void setShadowStyle(int style);
    int ShadowColorStart() const;
    void setShadowColorStart(int colour);
    int ShadowColorEnd() const;
    void setShadowColorEnd(int colour);
    int Alignment() const;
    void setAlignment(int alignment);
    int BackColorStyle() const;
    void setBackColorStyle(int style);
    int GradientBackColorStyle() const;
    void setGradientBackColorStyle(int style);
    int GradientBackColorStart() const;
    void setGradientBackColorStart(int colour);
    int GradientBackColorEnd() const;
    void setGradientBackColorEnd(int colour);
    int hwnd() const;
    // There is no device context here: always 0.
    int hdc() const;
    // Lines of text found by the last paint.
    int LineCount() const;

    // The Unicode form of a VNI-typed text; changes nothing in the label.
    Q_INVOKABLE QString VNIToUnicode(const QString &s) const;

    // Host side (also reachable by name on an object made through the class
    // registry): loads the saved keys, defaults for the missing ones, and
    // saves them, leaving out values equal to their default.
    Q_INVOKABLE void ReadProperties(const PropertyBag &bag);
    Q_INVOKABLE void WriteProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void Change();
    void Click();
    void DblClick();
    // Arguments by reference; what a handler writes into them is not used.
    void MouseDown(int &Button, int &Shift, float &x, float &y);
    void MouseMove(int &Button, int &Shift, float &x, float &y);
    void MouseUp(int &Button, int &Shift, float &x, float &y);
    void MouseLeave(int &Button, int &Shift, float &x, float &y);
    // A saved property changed (the host saves it again).
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class Label_BexaPrivate;
    std::unique_ptr<Label_BexaPrivate> d;
};
