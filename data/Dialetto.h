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

} // namespace Dialetto
