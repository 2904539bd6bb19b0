// The move of a shop from its file to a database on a server: every table
// and row of the file copied, in one transaction, into an empty server
// database that gets the current schema from the program's own upgrade, and
// every table's rows counted again on both sides before the commit.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// The rows of one table on each side.
struct RigheTabella
{
    QString tabella;
    qint64 file = 0;
    qint64 server = 0;
};

struct EsitoTrasferimento
{
    bool riuscito = false;
    // Why nothing was written (Italian, for the person running the move).
    QString errore;
    // The tables copied, in their order, with their counts.
    std::vector<RigheTabella> tabelle;
};

// Copies the shop file `fileNegozio` into the database `server` has open.
// The file is only read: a snapshot of it is taken and, when it is older
// than this program, upgraded as a start of the program would (a failing
// upgrade is refused, the shop told to open it with the program first). A
// server database holding any table is refused and left untouched. On the
// empty one, in one transaction, the schema upgrade creates the current
// schema with the server's own column types; its seed rows are then replaced
// by the file's rows, values as the file holds them (a text the server
// cannot hold exactly, such as one with a zero character or bytes that are
// not UTF-8, is refused rather than changed); each counter goes on after the
// highest number the file used; and each table's count on the server must
// equal the file's. Any failure rolls the transaction back, so the server
// database is left as it was. `avanzamento` hears each step, in Italian.
EsitoTrasferimento TrasferisciSuServer(const QString &fileNegozio, DbConnection &server,
                                       const std::function<void(const QString &)> &avanzamento = {});
