// What the connection needs to speak to a PostgreSQL server through libpq:
// the "?" placeholders as "$n", values as the text libpq sends and the
// server's text back as the values the recordset has always delivered, and
// the server's error states as the failures the layer reports.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

enum class DbFailure;

namespace DbServer {

// The statement with each "?" outside quotes and comments turned into
// "$1", "$2" ... ("?3" into "$3"); `count` gets the number of values.
QString placeholders(const QString &sql, int *count = nullptr);

// A bound value as the server reads it: `isNull`, or `text` in the text
// format (`binary` for bytes, which go in the binary format).
struct Parametro
{
    bool isNull = true;
    bool binary = false;
    QByteArray text;
};
Parametro parametro(const QVariant &stored);

// The server's text of a field of type `oid` as the recordset delivers it:
// integers as 64-bit, numbers with decimals as double, a truth value as
// 1/0 (as the file engine gives a comparison), bytes as bytes, the rest as text.
QVariant valore(const char *text, int length, unsigned oid);

// The failure and the file engine's result code that stand for a server
// error state (SQLSTATE), so that the layer above tells a lock from a
// statement that does not compile as it always has.
struct Esito
{
    DbFailure failure;
    int code;        // the file engine's result code of the same failure
    long number;     // the error table's number
};
Esito esitoDi(const QByteArray &sqlState, bool connessionePersa);

// An identifier as the server names it: the program writes table and column
// names in upper case and unquoted, which the server folds to lower case.
QString nomeServer(const QString &name);

} // namespace DbServer
