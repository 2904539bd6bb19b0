// Cooperative table locks between workstations: a row in LOCKS per running
// program, user and table, valid for a lease of 30 seconds. A save first
// takes the locks of the tables it writes (LockTables), then runs in its
// transaction, then releases them (RilasciaLocks); LockSalvataggio
// (data/Transazione.h) does both for a save.
//
// A row belongs to one running program, not to its computer: LK_COMPUTER
// holds the computer name and the program's process number ("CASSA1:4242"),
// so two programs on one computer (two users, a terminal server, a second
// start) exclude each other as two workstations do. Older programs write the
// plain computer name; to this program such a row is another program's, even
// on this computer, and it ends with its lease as theirs always did.
//
// Unlike a plain lease, this program renews the rows it holds while it holds
// them, so a save that runs longer than the lease keeps its tables; a
// workstation that stops (crash, lost network) stops renewing and its rows
// expire. A failed lock statement never counts as a lock taken.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <QStringList>

class QWidget;

// The program lock: a row with the program's own name, written without
// looking at other computers and left in place by RilasciaLocks.
inline const char *kProgramLock = "Quindaro";
constexpr int kLockLeaseSeconds = 30;

// Takes a lock on every table of `elencoTabelle` ("TESDOC|CLIENTI"),
// retrying every 0.8 seconds behind the waiting window until all are taken
// (true) or the user cancels or a lock statement cannot run (false, and no
// lock of this program is left but the program lock). An empty `modulo` is set to the program's name.
// `owner`, when given, is the window that asked: it takes no input while the
// call waits, so its save cannot start a second time inside the wait.
// Leases are renewed for locks taken on ctx.Conn, the connection every save
// uses; locks on another connection are plain 30-second leases.
bool LockTables(AppContext &ctx, DbConnection &conn, const QString &elencoTabelle, QString &modulo,
                QWidget *owner = nullptr);
bool LockTables(AppContext &ctx, DbConnection &conn, const QString &elencoTabelle, QWidget *owner = nullptr);

// Takes the lock on one table (true) or finds it held by another program
// (of another computer or of this one) or cannot tell because a statement
// failed (false).
bool AcquisisciLock(AppContext &ctx, DbConnection &conn, const QString &table);
// After purging expired rows: true when another program holds the table.
// A test that cannot be run answers true: the table is not free as far as
// this program can know.
bool IsLocked(AppContext &ctx, DbConnection &conn, const QString &table);

// Releases. They answer false when the statement failed; callers may ignore
// it, the rows then expire with their lease.
bool RilasciaLock(AppContext &ctx, DbConnection &conn, const QString &table);
bool RilasciaLocks(AppContext &ctx, DbConnection &conn);       // all but the program lock

// Every row of this program, and those of programs of this computer that no
// longer run (they crashed holding locks). The answer is about this
// program's rows; the others expire with their lease if they cannot go now.
bool RilasciaTuttiLocks(AppContext &ctx, DbConnection &conn);

// Stamps the rows this program holds with the current time. A timer does it
// every third of the lease while locks are held; a long save may also call it.
void RinnovaLocks(AppContext &ctx);

// This program's name in LK_COMPUTER: the computer name, upper case, a
// colon and the process number, cut to fit the column.
QString NomeComputer();
// The width of LK_COMPUTER.
constexpr int kLunghezzaComputer = 64;

// Asks the user about a failed lock statement (Errori::kPermessoNegato,
// Errori::kRecordImpegnato or another number): 2 gives up, 4 tries again.
// Another number shows the Italian `description` first, the engine's
// `dettaglio` and the number after it. A write the data folder refuses
// (read-only, disk full) is never asked about: the lock calls say its cause
// once and LockTables gives up at once.
int GestisciErroreLock(long number, const QString &description, const QString &dettaglio = QString());

// Seams for tests and for the second process of the lock tests: another
// computer name, under which this program writes its rows with that name
// alone, as an older program does ("" gives the real name and the process
// number back), and another lease length (0 gives the program's 30 seconds
// back).
void SetLockComputerName(const QString &name);
void SetLockLeaseMs(int ms);
int LockLeaseMs();
