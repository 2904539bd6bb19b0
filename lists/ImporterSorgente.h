// Opening a supplier's file by a preset, for the import's preview and run:
// the workbook, delimited text or Access source is loaded through the data
// layer's connection kinds, its table is found among the tables the reader
// really made (a name from the preset or from the file is never spliced into
// SQL unchecked), and its records are opened in source order.
#pragma once

#include "lists/ImporterPreset.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>

struct AppContext;

// The connection kind the preset and the path call for: 3 for a workbook
// whose path ends in XLSX, 2 for any other workbook, 4 for a delimited text
// (TXT, CSV), 0 for an Access database (MDB); -1 for a FILETYPE the import
// does not know (compared exactly, as the presets spell them).
int TipoSorgente(const ImporterPreset &preset, const QString &percorso);

// The tables of an open source in the order the reader made them.
QStringList TabelleSorgente(DbConnection &conn);

// The table of `conn` that `richiesta` names: the same name (without regard
// to case), then the name with "$" added or taken away, apostrophes and
// brackets around it ignored. "" when no table matches.
QString RisolviTabella(DbConnection &conn, QString richiesta);

// A table name as an SQL identifier (double quotes, inner quotes doubled).
QString Identificatore(const QString &nome);

// Opens the source of `percorso` by the preset into `conn` and its records
// into `rs` (forward-only). With FILETABLE "*" the first workbook table whose
// name ends in "$" is taken and becomes the preset's table. False when
// anything could not be opened; the user has been told (the helpers'
// messages, or "Impossibile aprire la tabella (o il foglio)" and the name).
bool ApriSorgente(AppContext &ctx, ImporterPreset &preset, const QString &percorso, DbConnection &conn,
                  Recordset &rs, QString *tabella = nullptr);

// The records of a table of a source ApriSorgente opened, again from the
// first (forward-only). False when they cannot be read; the user has been
// told, as by ApriSorgente.
bool RiapriSorgente(AppContext &ctx, DbConnection &conn, const QString &tabella, Recordset &rs);

// Records of the opened table (for the progress bar); 0 on failure.
int ContaRecord(DbConnection &conn, const QString &tabella);
