// Reads the rows of a list query straight into the grid's own row form, for
// lists of a year of movements: the statement is stepped once and each text
// that repeats down a column (a type, a description, a customer, a day) is
// shared between its cells instead of being copied for every row.
#pragma once

#include "platform/iGridModel.h"

class DbConnection;

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace RigheGriglia {

// The rows of `sql` with `params` bound, one cell per entry of `chiavi`
// (the grid's column keys, matched to the query's column names without
// regard to case; a key the query lacks leaves its cells empty). Cells hold
// what the recordset would give: whole numbers, reals, text, a null text for
// Null. False, with the rows untouched, when the statement cannot be
// prepared, bound or read to its end: the caller then goes the way that
// reports the failure. On a server the rows come through the connection's
// recordset, cell for cell the same.
bool Leggi(DbConnection &conn, const QString &sql, const QVariantList &params, const QStringList &chiavi,
           std::vector<iGridRow> &righe);

} // namespace RigheGriglia
