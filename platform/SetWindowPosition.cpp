// Top-most windows through the window-stays-on-top hint.
#include "platform/SetWindowPosition.h"

#include <QRect>
#include <QWidget>

void SetTopMost(QWidget *window, bool topMost)
{
    if (!window)
        return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) {
        // Asked again while already on top: another top-most window may have
        // come over it meanwhile.
        if (topMost && window->isVisible())
            window->raise();
        return;
    }
    // Changing a window flag hides a shown window: show it again where it
    // was, without taking the focus from the window the user works in.
    const bool visible = window->isVisible();
    const QRect where = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (visible) {
        const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->setGeometry(where);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}
