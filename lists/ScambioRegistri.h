// The register exchange with Excel 97-2003 workbooks: a register or a day of
// sales written to a workbook (one table "DATI"), a register updated from
// one, matching rows by their key.
#pragma once

#include "lists/ScrittoreXls.h"

#include <QString>
#include <QVariantList>
#include <QVector>

struct AppContext;
class DbConnection;
class Recordset;

// The workbook type of each field of `sql` on `conn`, from the columns'
// declared types (an expression is text).
QVector<TipoColonna> TipiCampi(DbConnection &conn, const QString &sql, const QVariantList &params = {});

// Writes the records of `rs`, from its current one to its end, into a new
// workbook at `path` (replacing the old one once complete) as table "DATI".
// False, after the error report, when the workbook could not be written.
bool ExportRecordset(AppContext &ctx, Recordset &rs, const QVector<TipoColonna> &tipi, const QString &path);

// Updates `table` on `conn` from the workbook at `path`, matching rows by
// `key` and adding those not found, key included. Every workbook column must
// be a column of the table. False when the file is missing, cannot be read,
// lacks the key column or a row could not be written (the user has been
// told); `righe` counts the rows written.
bool ImportExcelFile(AppContext &ctx, DbConnection &conn, const QString &table, const QString &key,
                     const QString &path, int &righe);
