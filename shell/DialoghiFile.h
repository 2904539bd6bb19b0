// The program's file dialogs: filters written as the design writes them,
// turned into Qt's, and Qt's own dialog with its column headers whole.
#pragma once

#include <QString>

// The filter of a file dialog in the design's syntax, descriptions and
// patterns in pairs between vertical bars ("Testo (*.csv)|*.csv|Tutti|*.*",
// patterns separated by ";"), as Qt's dialog takes it: "Testo (*.csv);;Tutti
// (*.*)". A description that names its patterns itself ends with them in
// brackets; Qt shows the patterns it matches there, so the description's
// own list gives way to them rather than standing beside them. Text without
// a bar is taken as Qt's already ("*.*" when empty).
QString FiltroDialogo(const QString &filtro);

// From now on every file dialog of Qt's own widens the columns of its
// detail view to their headers, whose Italian texts are longer than the
// widths Qt gives them. Call once the application object exists.
void AdattaDialoghiFile();
