// The text of a window or control, read and set as Unicode: window titles,
// the captions of buttons, check boxes and option buttons, frame titles, and
// the default text of any other control (a label's caption, a text box's
// text).
#pragma once

#include <QString>

class QObject;

// "" for no object, or for an object that carries no text.
QString GetCaptionW(const QObject *object);
// Does nothing for no object, or for an object that carries no text.
void SetCaptionW(QObject *object, const QString &text);
