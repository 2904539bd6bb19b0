// The readers of supplier files: an .xls or .xlsx workbook, a delimited text
// file or an Access database is loaded into the in-memory database that
// ApriConnessione hands over, so the import's SQL runs on it unchanged.
//
// Tables, in the order of the source:
// - a workbook sheet "Foglio1" becomes the table "Foglio1$" (a sheet named
//   "Listino prezzi" the table "Listino prezzi$"), so "SELECT * FROM
//   [Foglio1$]" reads it;
// - a delimited text file is one table named after the file ("listino.csv"
//   for .../listino.csv); the name holds a dot, so a query quotes it:
//   SELECT * FROM [listino.csv];
// - an Access database gives one table per user table, under its own name.
//
// Columns are named by the header row when there is one (a "." in a heading
// becomes "#" as the spreadsheet drivers have it, "Cod.art." is "Cod#art#";
// an empty or repeated heading becomes F and its position from 1), else
// F1, F2 ... A workbook's columns and rows are those of its used range, from
// the first to the last cell holding something, so an empty column or row
// inside the range is kept (its cells Null) and column positions stay the
// ones the user sees. A cell or row reference past a sheet's limits (row
// 1,048,576, column XFD) names no real cell: the file is refused, as is a
// delimited text whose quote is never closed (it would swallow every record
// after it).
//
// Values keep their kind: workbook numbers are numbers (whole numbers as
// integers), texts are texts, booleans -1/0, dates and times the workbook's
// serial number (days since 30/12/1899); an empty cell is Null. In a text
// file a column whose every non-empty value is a plain number (digits, an
// optional sign and one decimal separator, "." or ",", and no leading zero
// that a number would lose) holds numbers; any other column stays text, so
// codes such as "00123" keep their zeros.
#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// Registers the readers with the data layer: kinds Excel97, Excel2007,
// TestoDelimitato, and the Access reader that a kind-0 connection on an
// .mdb/.accdb file goes through. Called once at start-up.
void RegistraLettoriOrigine();

// The tables of a loaded source, in the order of the source (sheets in the
// workbook's order).
QStringList TabelleOrigine(DbConnection &conn);

// A table or column name as an SQL identifier: in double quotes, any double
// quote inside doubled.
QString IdentificatoreSql(const QString &name);

// The readers themselves, on an open (in-memory) connection. False with the
// reason in `error` when the file cannot be read.
// An .xls workbook is read by the program quindaro-xls beside the
// executable, in a process of its own (its format library is not safe on
// crafted files); the sheets come back over a pipe.
bool LeggiXls(DbConnection &conn, const QString &path, bool header, QString &error);
// The reader program LeggiXls starts; another one for tests ("" for the one
// beside the executable).
QString LettoreXls();
void ImpostaLettoreXls(const QString &programma);
bool LeggiXlsx(DbConnection &conn, const QString &path, bool header, QString &error);
// separator: its first character; "" is ",", "TAB" (any case) or "\t" a tab.
// The text is UTF-8 with its byte-order mark, or UTF-8 that reads as such
// throughout, else Windows-1252.
bool LeggiTestoDelimitato(DbConnection &conn, const QString &path, bool header, const QString &separator,
                          QString &error);
bool LeggiAccess(DbConnection &conn, const QString &path, QString &error);
