// The proportional auto-layout control (shared library Vestilo, class
// "Vestilo.autoStyle"): placed on a window, it watches the window's size and,
// on every resize, moves and sizes each control of the window in proportion
// to the window's size at design time, scales the fonts by the smaller of the
// two ratios, and then raises AfterResised with the ratios.
//
// A window creates it with itself as parent and loads its design-time values
// (the design client size in twips, and the enable flag) with ReadProperties;
// from then on the window's resizes are acted on. Each control's design
// geometry is kept in a property of the control's own (never in anything the
// window uses), captured at the first pass.
//
// The controls are the widgets placed on the window, at any depth inside
// plain containers (QWidget, QFrame, QGroupBox, tab and stacked pages, or any
// widget with the dynamic property "autoStyleContainer" set): a control's own
// inner widgets, widgets a layout places, windows and Qt's internal
// "qt_"-named parts are left alone. A widget with the properties X1, Y1, X2,
// Y2 is a line and has its end points scaled instead.
#pragma once

#include "platform/PropertyBag.h"

#include <QObject>
#include <QVariant>
#include <memory>

#if defined(VESTILO_MAKING_LIBRARY)
#  define VESTILO_EXPORT Q_DECL_EXPORT
#else
#  define VESTILO_EXPORT Q_DECL_IMPORT
#endif

class QWidget;
class autoStylePrivate;

class VESTILO_EXPORT autoStyle : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Vestilo.autoStyle")
    Q_CLASSINFO("CLSID", "{C125BFEA-12BB-4E2F-A540-EFC80451BB5F}")
    Q_CLASSINFO("DISPID 0x68030002", "ResizeEnabled")
    Q_CLASSINFO("DISPID 0x68030001", "getParentWidth")
    Q_CLASSINFO("DISPID 0x68030000", "getParentHeight")
    Q_CLASSINFO("EVENT 1", "AfterResised")
    Q_PROPERTY(bool ResizeEnabled READ ResizeEnabled WRITE setResizeEnabled)
    Q_PROPERTY(QVariant getParentWidth READ getParentWidth WRITE setGetParentWidth DESIGNABLE false)
    Q_PROPERTY(QVariant getParentHeight READ getParentHeight WRITE setGetParentHeight DESIGNABLE false)

public:
    // The property that keeps a control's design geometry.
    static constexpr const char *kDesignProperty = "autoStyle.design";

    explicit autoStyle(QWidget *parent = nullptr);
    ~autoStyle() override;

    bool ResizeEnabled() const;
    void setResizeEnabled(bool on);
    // The design client size in twips; writing it is accepted and ignored.
    QVariant getParentWidth() const;
    void setGetParentWidth(const QVariant &ignored);
    QVariant getParentHeight() const;
    void setGetParentHeight(const QVariant &ignored);

    // Host side. In run mode (the default) loading starts watching the parent
    // window; in design mode saving first takes the parent's current client
    // size as the design size.
    Q_INVOKABLE void ReadProperties(const PropertyBag &bag);
    Q_INVOKABLE void WriteProperties(PropertyBag &bag);
    void setUserMode(bool runMode);
    bool UserMode() const;

Q_SIGNALS:
    // Raised at the end of every scaling pass; values written into the
    // arguments are not used.
    void AfterResised(double &ScaleX, double &ScaleY);
    void PropertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class autoStylePrivate;
    std::unique_ptr<autoStylePrivate> d;
};
