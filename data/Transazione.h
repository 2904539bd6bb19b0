// The frame every save runs in: the cooperative table locks of the tables it
// writes first (LockSalvataggio), then one database transaction
// (Transazione), committed before the locks go. Both guards undo themselves
// on destruction, so an early return or an exception rolls the writes back
// and gives the locks back; declare the lock guard before the transaction
// guard, so that the transaction ends first.
#pragma once

#include <QString>

struct AppContext;
class DbConnection;
class QWidget;

// Holds this program's table locks for one save and releases them when it
// goes out of scope, however the save ends.
class LockSalvataggio
{
public:
    explicit LockSalvataggio(AppContext &ctx) : m_ctx(ctx) {}
    ~LockSalvataggio();
    LockSalvataggio(const LockSalvataggio &) = delete;
    LockSalvataggio &operator=(const LockSalvataggio &) = delete;

    // Waits behind the lock window for every table of `tabelle`
    // ("TESDOC|CLIENTI") on the context's connection; false when the user
    // gave up or a lock statement could not run (no table lock is then held).
    bool prendi(const QString &tabelle, QWidget *owner = nullptr);

    // Gives the locks back inside the open transaction, so that its commit
    // writes the data and frees the tables at once: one commit less, and
    // still nobody sees the tables free before the data is stored. Call
    // rilasciati() once the commit went through; after a rollback the lock
    // rows are back and the destructor gives them back as usual.
    void rilasciaConLaTransazione();
    void rilasciati() { m_preso = false; }

private:
    AppContext &m_ctx;
    bool m_preso = false;
};

// One save's writes as a unit, on the context's connection or on `conn`:
// rolled back on destruction unless conferma() was reached. Outside a
// transaction it begins one of its own (BEGIN IMMEDIATE, so the write lock
// is ours from the start and what the save reads nobody can change before it
// writes); inside the caller's transaction it is a savepoint, so a failure
// takes back this unit's writes alone and the caller's commit decides on the
// rest.
//
// Begin and commit go through the locked-record rule: another workstation
// holding the database for writing is waited for, or the user gives up. A
// false answer of inizia() or conferma() means the user has been told.
class Transazione
{
public:
    explicit Transazione(AppContext &ctx, DbConnection *conn = nullptr);
    ~Transazione();
    Transazione(const Transazione &) = delete;
    Transazione &operator=(const Transazione &) = delete;

    bool inizia();
    bool conferma();
    bool attiva() const { return m_attiva; }
    // True when the unit is a savepoint inside the caller's transaction.
    bool annidata() const { return m_annidata; }

private:
    AppContext &m_ctx;
    DbConnection &m_conn;
    bool m_attiva = false;
    bool m_annidata = false;
};
