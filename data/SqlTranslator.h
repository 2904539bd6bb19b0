// Queries that must run on more than one kind of database are written once
// with @-macros for what each engine spells differently (Boolean constants,
// date comparisons, date-only conversion, null tests, character codes);
// ParseSQL rewrites them for the kind DetectDbType found last.
//
// Macros: @TRUE, @FALSE, @DATE(field op date), @DATEINT(field op date),
// @DATEVAL(date), @INTDATE(expr), @ISNULL(expr), @ASC(expr). Dates are read
// the Italian way (dd/mm/yyyy, optional hh:mm[:ss]).
#pragma once

#include "data/AppContext.h"

#include <QString>

class DbConnection;

// Kinds of database, as AppContext::TipoDbSql holds them.
enum class TipoDb : int {
    Altro = 0,
    Jet = 1,
    SqlServer = 2,
    Oracle = 3,
    MySql = 4,
    // Our own shop database: dates are "yyyy-mm-dd hh:mm:ss" text, Booleans -1/0.
    SQLite = 5,
    // The shop database on a PostgreSQL server, with the same stored forms.
    PostgreSql = 6,
};

// Finds the kind from a provider (or driver) name by its marker words,
// ignoring case: "SQLOLEDB", "ORACLE", "JET", "MYSQL", "SQLITE", then
// "QPSQL" or "POSTGRES"; none gives Altro. Stores it in ctx.TipoDbSql and
// returns it.
int DetectDbType(AppContext &ctx, const QString &provider);
// The same for an open connection of ours (SQLite or a server); a closed one gives Altro.
int DetectDbType(AppContext &ctx, DbConnection &conn);

// The query with every macro rewritten for ctx.TipoDbSql; kinds without a
// dialect here keep their macros. A malformed macro is shown to the user and
// gives "".
QString ParseSQL(AppContext &ctx, QString query);

// An Italian number text made SQL's: "." dropped, "," turned into ".".
QString NumToSql(const QString &text);
