// What the working windows of the cash folder share as children of the main
// window: finding the one open instance, opening a sibling in the same
// frame, and asking the main window to refresh its title.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <functional>

namespace FinestreFiglie {

// The frame holding `w`, or null when it stands alone.
inline QMdiArea *Cornice(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *area = qobject_cast<QMdiArea *>(p))
            return area;
    return nullptr;
}

// Brings an open window to the front (restoring it from an icon).
inline void Porta(QWidget *finestra)
{
    if (auto *sotto = qobject_cast<QMdiSubWindow *>(finestra->parentWidget())) {
        if (sotto->isMinimized())
            sotto->showNormal();
        if (sotto->mdiArea())
            sotto->mdiArea()->setActiveSubWindow(sotto);
        sotto->raise();
        return;
    }
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

// The open instance of T in `area` (or, with no frame, among the windows of
// the program), null when none is open.
template <typename T>
T *Aperta(QMdiArea *area)
{
    if (area) {
        for (QMdiSubWindow *s : area->subWindowList())
            if (auto *f = qobject_cast<T *>(s->widget()); f && s->isVisible())
                return f;
        return nullptr;
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<T *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Shows `finestra` as a child of `area` maximised (standing alone when there
// is no frame), deleted when it is closed.
inline QMdiSubWindow *Apri(QMdiArea *area, QWidget *finestra)
{
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    if (!area) {
        finestra->showMaximized();
        return nullptr;
    }
    QMdiSubWindow *s = area->addSubWindow(finestra);
    s->setAttribute(Qt::WA_DeleteOnClose);
    s->showMaximized();
    area->setActiveSubWindow(s);
    return s;
}

// The main window's title follows the child's state (maximised or not).
inline void SeguiStato(QMdiSubWindow *s)
{
    if (!s)
        return;
    QObject::connect(s, &QMdiSubWindow::windowStateChanged, s,
                     [s](Qt::WindowStates prima, Qt::WindowStates ora) {
                         if (prima == ora)
                             return;
                         if (QWidget *principale = s->window();
                             principale && principale != s
                             && principale->metaObject()->indexOfMethod("CaptionW(QString)") >= 0)
                             QMetaObject::invokeMethod(principale, "CaptionW", Qt::DirectConnection,
                                                       Q_ARG(QString, QString()));
                     });
}

} // namespace FinestreFiglie
