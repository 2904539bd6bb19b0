// Country lists and codes from the two files beside the program: paesi.csv
// (one country a line: a filler character, the name, a comma and the
// two-letter code) for the country boxes, and stati.txt (a text, a comma and
// a code) for the codes that may stand in front of a VAT number. Both are
// Windows-1252 text, read afresh at every call.
#pragma once

#include "data/AppContext.h"

#include <QString>

class QComboBox;

// Refills a country box with the entries "NAME (CODE)" that begin with the
// box's text (letter case ignored; every entry for an empty text), opens the
// list when `apriLista` is set, and puts the text back with the caret at its
// end. Called on every change of the box's text; a call inside a running one
// returns at once. The open list leaves the typing to the box (see
// DigitazioneNellaCasella).
//
// False when the country list could not be read: that is reported, the box
// keeps its text and loses only its entries, which no longer matched it.
bool FillNazioni(AppContext &ctx, QComboBox *box, bool apriLista);

// For an editable box whose list is opened as a type-ahead list: while the
// list is open, the keys that edit text (characters, Backspace, Delete and
// the caret keys) go on into the box's text instead of searching the list,
// so nothing typed is lost; the list keeps its arrows and page keys. Enter
// takes the highlighted entry, or the first one when none is highlighted,
// exactly as a click on it in the list (the box's text becomes the entry,
// its index changes and it tells `activated`); Escape keeps the typed text.
// Both close the list and do nothing else, whether the key reaches the list
// or the box's text. Installing it again on the same box changes nothing.
void DigitazioneNellaCasella(QComboBox *box);

// The code of a country entry as FillNazioni shows it (letter case, blanks at
// the ends and non-breaking spaces ignored); "" when no line matches. The
// caller's text is cleaned the same way.
QString SiglaNazione(QString &text);

// Loads ctx.ElencoSigleNazioni from stati.txt; at least one element (the
// empty text when the file gave no code).
void SigleNazioni(AppContext &ctx);

// True when `text` is exactly (letter case counts) one of the loaded codes.
bool IsSiglaNazione(const AppContext &ctx, const QString &text);

inline constexpr const char *kFilePaesi = "paesi.csv";
inline constexpr const char *kFileStati = "stati.txt";
