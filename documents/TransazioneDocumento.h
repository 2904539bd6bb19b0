// The frame every save of a stored document runs in: the cooperative table
// locks first, then one database transaction, committed before the locks go.
// Both guards undo themselves on destruction, so an early return or an
// exception rolls the writes back and gives the locks back; declare the lock
// guard before the transaction guard, so that the transaction ends first.
#pragma once

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modLocks.h"

#include <QString>

class QWidget;

// Holds this workstation's table locks for one save and releases them when
// it goes out of scope, however the save ends.
class LockDocumenti
{
public:
    explicit LockDocumenti(AppContext &ctx) : m_ctx(ctx) {}
    ~LockDocumenti()
    {
        if (m_preso)
            RilasciaLocks(m_ctx, m_ctx.Conn);
    }
    LockDocumenti(const LockDocumenti &) = delete;
    LockDocumenti &operator=(const LockDocumenti &) = delete;

    // Waits behind the lock window for every table of `tabelle`
    // ("TESDOC|CLIENTI"); false when the user gave up.
    bool prendi(const QString &tabelle, QWidget *owner)
    {
        m_preso = LockTables(m_ctx, m_ctx.Conn, tabelle, owner);
        return m_preso;
    }

    // Gives the locks back inside the open transaction, so that its commit
    // writes the data and frees the tables at once: one commit less, and
    // still nobody sees the tables free before the data is stored. Call
    // rilasciati() once the commit went through; after a rollback the lock
    // rows are back and the destructor gives them back as usual.
    void rilasciaConLaTransazione() { RilasciaLocks(m_ctx, m_ctx.Conn); }
    void rilasciati() { m_preso = false; }

private:
    AppContext &m_ctx;
    bool m_preso = false;
};

// The save's transaction: rolled back on destruction unless committed.
// Begin and commit go through the locked-record rule, so a save of another
// workstation holding the database is waited for, or the user gives up (the
// layer has then told him).
class TransazioneDocumento
{
public:
    explicit TransazioneDocumento(AppContext &ctx) : m_ctx(ctx) {}
    ~TransazioneDocumento()
    {
        if (m_attiva)
            m_ctx.Conn.rollback();
    }
    TransazioneDocumento(const TransazioneDocumento &) = delete;
    TransazioneDocumento &operator=(const TransazioneDocumento &) = delete;

    bool inizia()
    {
        m_attiva = EseguiComando(m_ctx, QStringLiteral("BEGIN IMMEDIATE"));
        return m_attiva;
    }
    bool conferma()
    {
        if (!EseguiComando(m_ctx, QStringLiteral("COMMIT")))
            return false;
        m_attiva = false;
        return true;
    }

private:
    AppContext &m_ctx;
    bool m_attiva = false;
};
