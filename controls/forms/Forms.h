// The kit every window is built with: geometry in twips as the windows are
// designed, the default font, and the label, box, list, check, option,
// frame and owner-drawn button each window places. A window keeps only its
// own positions, names and texts.
#pragma once

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "platform/PropertyBag.h"

#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class iGrid;

// Windows are laid out in twips; the screen has 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int Pixel(int twips) { return twips / kTwipsPerPixel; }
constexpr QRect Twips(int left, int top, int width, int height)
{
    return QRect(Pixel(left), Pixel(top), Pixel(width), Pixel(height));
}

// The windows' default font: the system face at 8 points.
constexpr qreal kPuntiFinestra = 8;
QFont Carattere(bool grassetto = false, qreal punti = kPuntiFinestra);
// A face the design names ("MS Sans Serif", "Arial" …), which the program's
// font aliases resolve to its metric-compatible stand-in.
QFont Carattere(const char *famiglia, qreal punti, bool grassetto = false);
// The face most windows were drawn in, "MS Sans Serif" at 8.25 points: the
// grids' font and the buttons' of the search and register windows.
QFont CarattereDesign(bool grassetto = false);

// Every builder creates the control with its parent, gives it its design
// name (tests find it by that name) and places it.

// A transparent label in the default font.
Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString(),
                      Label_Bexa::E_Alignment allineamento = Label_Bexa::E_Alignment::aLeft);

// A label loaded from its design properties, as the design's form file
// holds them (what the bag leaves out takes the label's loaded defaults).
Label_Bexa *Etichetta(QWidget *parent, const char *nome, const QRect &geo, const PropertyBag &proprieta);

// A plain label drawn by the system, for the windows whose labels are not
// the owner-drawn kind.
QLabel *Scritta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString(),
                Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter);

// A value shown as a label in a white box with a single border.
QLabel *Valore(QWidget *parent, const char *nome, const QRect &geo, const QFont &font,
               const QString &testo = QString(), Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter);

// A text box; `caratteri` > 0 limits its length (a column's width, say),
// `mascherata` shows "*" for every character.
QLineEdit *Casella(QWidget *parent, const char *nome, const QRect &geo, int caratteri = 0, bool mascherata = false);

// A drop-down list; an editable one leaves the type-ahead to the window,
// since Qt's own completer would fight it.
QComboBox *Lista(QWidget *parent, const char *nome, const QRect &geo, bool modificabile);

// A date box shown as dd/mm/yyyy with the month calendar dropping down; its
// date is Qt's first one until the window sets it.
QDateEdit *CasellaData(QWidget *parent, const char *nome, const QRect &geo);

QCheckBox *Spunta(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString());
QRadioButton *Opzione(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString());
QGroupBox *Cornice(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString());

// A picture box holding other controls, with the sunken border or none.
QFrame *Pannello(QWidget *parent, const char *nome, const QRect &geo, bool bordo);

// A grid with no columns yet.
iGrid *Griglia(QWidget *parent, const char *nome, const QRect &geo);

// The owner-drawn button in the look the window asks for (most windows use
// the XP look, in the default font, bold).
using AspettoPulsante = vkMultiButton::ButtonTypes;
vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const QString &testo = QString(),
                        AspettoPulsante aspetto = AspettoPulsante::WindowsXP, const QFont &font = Carattere(true));
// The same with the caption as UTF-8 text, as the windows write it.
vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const char *testo,
                        AspettoPulsante aspetto = AspettoPulsante::WindowsXP, const QFont &font = Carattere(true));

// A button loaded from its design properties ("BTYPE", "TX" …).
vkMultiButton *Pulsante(QWidget *parent, const char *nome, const QRect &geo, const PropertyBag &proprieta);

// Puts a window in the middle of the screen it stands on (the primary one
// before it is shown), its frame included.
void CentraSulloSchermo(QWidget &finestra);
