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
// returns at once.
void FillNazioni(AppContext &ctx, QComboBox *box, bool apriLista);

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
