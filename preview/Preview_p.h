// The preview window and the private state of a Preview: the toolbar strip
// drawn on the preview area, the view with its scroll bars, the page box
// that shows the page image at the zoom, and the two labels.
#pragma once

#include "preview/Preview.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

class QMenu;
class QScrollBar;

namespace Pagora {

struct ToolbarItem
{
    int ImageIndex = -1;
    int Left = 0, Right = 0;
    bool Enabled = false;
    QString Caption, ToolTip, Key;
    bool Separator = false;
};

// A label that reports a double-click.
class DoubleClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { emit doubleClicked(); }
};

// The preview area: the toolbar strip on its top 24 pixels, keys.
class PreviewArea : public QWidget
{
    Q_OBJECT
public:
    PreviewArea(PreviewPrivate &p, QWidget *parent);
    void bind(PreviewPrivate *p) { m_p = p; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *) override;

private:
    PreviewPrivate *m_p;
};

// The page box: the page image at the zoom, dragged to pan.
class PageBox : public QWidget
{
    Q_OBJECT
public:
    PageBox(PreviewPrivate &p, QWidget *parent);
    void bind(PreviewPrivate *p) { m_p = p; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    PreviewPrivate *m_p;
};

class frmPreview : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreview(PreviewPrivate &p);
    // The object the window works for; none while it waits, hidden, for the
    // next one.
    PreviewPrivate *owner() const { return m_p; }
    void bind(PreviewPrivate *p);

protected:
    void closeEvent(QCloseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    PreviewPrivate *m_p;
};

class PreviewPrivate
{
public:
    explicit PreviewPrivate(Preview &q);
    // Makes the window and its controls, connected through the window to
    // whichever object it works for.
    void buildWindow();
    // Takes the window a released preview left, back as at its design.
    void adoptWindow(frmPreview *spare);
    // Releases the window: kept hidden for the next preview, or deleted.
    void releaseWindow();

    void BuildToolbar();
    void prvAddToolbarItem(const QString &key, const QString &caption, int image, const QString &tip, bool enabled,
                           bool separator);
    void prvDrawToolbarItem(QPainter &painter, int index, bool pressed);
    int prvHitTest(int x) const;
    void prvUpdateToolbar();
    void updateStrip();
    void prvDisableNavigation();
    void prvRunCommand(int code);
    void prvNavigate(int code);
    void prvApplyZoom(int code);
    void prvRenderPage();
    void layoutArea();
    void fitToContainer();
    void DoScroll(int value, bool vertical);
    void endPan(const QPoint &globalPos);
    void popup(QMenu *menu, int item);
    void chooseRange();
    void runExport(ARDestination format);
    void guarded(const std::function<void()> &body);

    Preview &q;
    Pagora::Pages pages;
    frmPreview *form = nullptr;
    PreviewArea *picPreview = nullptr;
    QWidget *picViewPort = nullptr;
    PageBox *picPage = nullptr;
    QScrollBar *VScroll1 = nullptr, *HScroll1 = nullptr;
    DoubleClickLabel *lblPageIndex = nullptr, *lblRange = nullptr;
    QMenu *mnuZoom = nullptr, *mnuExport = nullptr, *mnuTools = nullptr;
    QPointer<QWidget> container;
    QImage surface;                 // the active page at 100 %
    std::vector<ToolbarItem> items; // 1-based: items[0] unused
    int hot = 0, pressed = 0, runningX = 0;
    qint32 displayWidth = 0, displayHeight = 0;
    qint32 zoom = 5;
    qint32 current = 0;
    bool lockRedraw = false;
    bool dragging = false;
    QPoint dragStart;
    bool inScrollSetup = false;
};

} // namespace Pagora
