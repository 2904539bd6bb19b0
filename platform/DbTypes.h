// The column types of the original database engine and the SQLite column
// each becomes. Every CREATE TABLE and ALTER TABLE of the program builds its
// columns here, so the mapping lives in one place:
//   TEXT(n), MEMO      -> TEXT COLLATE NOCASE (text compares without case)
//   BYTE, INTEGER, LONG -> INTEGER
//   SINGLE, DOUBLE     -> REAL
//   CURRENCY           -> REAL, rounded to four decimals when written and read
//   DATETIME           -> TEXT "yyyy-mm-dd hh:mm:ss", local time
//   YESNO              -> INTEGER NOT NULL DEFAULT 0, -1 for yes
//   COUNTER            -> INTEGER PRIMARY KEY AUTOINCREMENT
// The declared type names keep the original type in front, so a reader of the
// file can still tell a currency column from a double.
#pragma once

#include <QString>

enum class JetType { Text, Memo, Byte, Integer, Long, Single, Double, Currency, DateTime, YesNo, Counter, Binary };

namespace DbTypes {

// The column definition after the column's name, e.g. "TEXT(50) COLLATE NOCASE".
QString columnSql(JetType type, int size = 0);
// The same on a PostgreSQL server: text without regard to case (citext,
// in the byte order of its lower-case form whatever the database's own
// collation, as the file's NOCASE orders and compares),
// 64-bit integers, doubles (a currency rounded to four decimals as on the
// file), dates in the same text form, a counter as an identity key.
QString serverColumnSql(JetType type, int size = 0);
// A CREATE TABLE or ALTER TABLE written with the file's column definitions
// (columnSql) in the server's (serverColumnSql); `counter` gets the name of
// a counter column it declares, "" when none.
QString serverDdl(const QString &sql, QString *counter = nullptr);

// Parses an original type name as the schema scripts spell it ("TEXT(20)",
// "CURRENCY", "YESNO", "COUNTER", "LONG" ...). Returns false when unknown.
bool parseJetType(const QString &spelled, JetType &type, int &size);

// Text of a date-time as stored.
QString dateTimeText(const class QDateTime &dt);
constexpr const char *kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace DbTypes
