// Keys as the keyboard delivers them: to the open drop-down list when one is
// down, otherwise to the control that has the focus; either one at a time,
// or queued all at once as the windowing system queues the keys of a quick
// typist while the program is busy.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline QWidget *DestinatarioTasti()
{
    if (QWidget *lista = QApplication::activePopupWidget())
        return lista->focusWidget() ? lista->focusWidget() : lista;
    return QApplication::focusWidget();
}

// Posts the presses and releases of `testo` (letters, digits and blanks) to
// where the keyboard sends them now, then lets the program take them.
inline void AccodaTasti(const QString &testo)
{
    QWidget *d = DestinatarioTasti();
    if (!d)
        return;
    for (QChar c : testo) {
        const QChar u = c.toUpper();
        const int tasto = (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) ? Qt::Key_A + (u.unicode() - 'A') : c.unicode();
        QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, tasto, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyRelease, tasto, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::processEvents();
}
