// What the shop database's two engines spell differently in the program's
// own SQL: the file (SQLite) and a PostgreSQL server. Windows and logic ask
// here instead of writing one engine's words.
#pragma once

#include <QString>

class DbConnection;

namespace Dialetto {

// The condition that `expr` matches a file-engine GLOB pattern ("*", "?",
// "[A-Z]", "[^0-9]"), with regard to case.
QString Glob(const DbConnection &conn, const QString &expr, const QString &pattern);
// The operator between a text and a LIKE pattern that compares without
// regard to case, as the file engine's LIKE does: " LIKE " or " ILIKE ".
// The server's own LIKE minds case on every text that is not a column of
// the shop's tables (a join of two columns, a function's result).
QString Like(const DbConnection &conn);
// The whole number a text starts with, as the file engine reads a text as a
// number: blanks before it skipped, then a sign and digits; 0 for Null, an
// empty text or one that does not start with a number. For the references
// the articles keep as text (their categories).
QString NumeroIniziale(const DbConnection &conn, const QString &expr);
// An ORDER BY list of ascending terms ("A, substr(B,1,4)") that puts Null
// first, as the file does; a server puts it last unless told.
QString Crescente(const DbConnection &conn, const QString &termini);
// A number for each row of a table that grows as rows are added (the order
// in which rows were written), for the select list of a one-table query.
QString NumeroRiga(const DbConnection &conn);
// The column that names a row's place in its table, for a lookup that
// writes the row it found by it: the row id on the file, the row's place
// on a server (it stays until the row is written again).
QString PostoRiga(const DbConnection &conn);
// A table or column name of the shop database, quoted as the engine knows
// it (a server folds the program's upper-case names to lower case).
QString Nome(const DbConnection &conn, const QString &nome);

// A query of one value, the table's name: the columns of the table, one row
// each in their order, with its name, declared type and whether it refuses
// Null (1/0), as fields "name", "type" and "notnull".
QString ColonneTabella(const DbConnection &conn);
// A query of one value, the table's name: the names of the columns that an
// index of the table holds (field 0), each once.
QString ColonneIndicizzate(const DbConnection &conn);
// A query of two values, the table's and a column's names: a row when a
// unique index of the table holds that column alone.
QString ChiaveUnica(const DbConnection &conn);

// The declared type of a table's column in the file's spelling ("CURRENCY
// REAL", "TEXT(30)", "YESNO INTEGER" ...), which tells the original type, from
// what the engine declares (`dichiarato`): on the file that itself, on a
// server (whose types do not tell money from a double) the schema's type
// of the column, or the nearest file type of the server's.
QString TipoDichiarato(const DbConnection &conn, const QString &tabella, const QString &colonna,
                       const QString &dichiarato);

} // namespace Dialetto
