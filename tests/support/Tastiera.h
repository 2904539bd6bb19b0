// Keys as the keyboard delivers them: to the open drop-down list when one is
// down, otherwise to the control that has the focus; either one at a time,
// or queued all at once as the windowing system queues the keys of a quick
// typist while the program is busy.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

inline QWidget *DestinatarioTasti()
{
    if (QWidget *lista = QApplication::activePopupWidget())
        return lista->focusWidget() ? lista->focusWidget() : lista;
    return QApplication::focusWidget();
}

// One key, to where the keyboard sends it.
inline void PremiTasto(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget *d = DestinatarioTasti();
    if (!d) {
        ADD_FAILURE() << "no control has the focus";
        return;
    }
    QTest::keyClick(d, tasto, modificatori);
}

// Typed one character at a time (`attesa` ms before each), each to where the
// keyboard sends it then: a list that drops down on the way takes the rest.
inline void DigitaTasti(const QString &testo, int attesa = -1)
{
    for (QChar c : testo) {
        QWidget *d = DestinatarioTasti();
        if (!d) {
            ADD_FAILURE() << "no control has the focus";
            return;
        }
        QTest::keyClicks(d, QString(c), Qt::NoModifier, attesa);
    }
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
