// The small windows of the shell (login, users, mail) share one look: an
// 8-point font, transparent labels, the XP-look button in bold.
#pragma once

#include <QFont>
#include <QRect>

class Label_Bexa;
class QLineEdit;
class QWidget;
class vkMultiButton;

namespace FormControls {

constexpr qreal kPuntiCaratteri = 8;

QFont Carattere(bool grassetto = false, qreal punti = kPuntiCaratteri);
Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo);
// `mascherata` shows "*" for every character; `caratteri` > 0 limits the length.
QLineEdit *Casella(QWidget *parent, const char *nome, const QRect &geo, bool mascherata = false, int caratteri = 0);
vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo);

} // namespace FormControls
