// The save frame: table locks and the transaction of one save.
#include "data/Transazione.h"

#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modLocks.h"
#include "platform/Database.h"

namespace {

// One name serves every nesting level: a rollback to it or its release
// reaches the innermost savepoint of that name, which is this guard's own as
// long as the guards end in the reverse order they began, as scopes do.
const QString kSavepoint = QStringLiteral("salvataggio");

} // namespace

LockSalvataggio::~LockSalvataggio()
{
    if (m_preso)
        RilasciaLocks(m_ctx, m_ctx.Conn);
}

bool LockSalvataggio::prendi(const QString &tabelle, QWidget *owner)
{
    m_preso = LockTables(m_ctx, m_ctx.Conn, tabelle, owner);
    return m_preso;
}

void LockSalvataggio::rilasciaConLaTransazione() { RilasciaLocks(m_ctx, m_ctx.Conn); }

Transazione::Transazione(AppContext &ctx, DbConnection *conn) : m_ctx(ctx), m_conn(conn ? *conn : ctx.Conn) {}

Transazione::~Transazione()
{
    if (!m_attiva)
        return;
    if (m_annidata) {
        m_conn.execute(QStringLiteral("ROLLBACK TO ") + kSavepoint);
        m_conn.execute(QStringLiteral("RELEASE ") + kSavepoint);
    } else {
        m_conn.rollback();
    }
}

bool Transazione::inizia()
{
    if (m_attiva)
        return true;
    m_annidata = m_conn.inTransaction();
    if (m_annidata) {
        m_attiva = EseguiComando(m_ctx, QStringLiteral("SAVEPOINT ") + kSavepoint, {}, false, &m_conn);
    } else {
        m_ctx.AdoSilenzioso = false;
        m_attiva = EseguiConRegola(m_ctx, m_conn, QStringLiteral("BEGIN IMMEDIATE"), [this] { return m_conn.begin(); });
    }
    return m_attiva;
}

bool Transazione::conferma()
{
    if (!m_attiva)
        return false;
    bool fatto;
    if (m_annidata) {
        fatto = EseguiComando(m_ctx, QStringLiteral("RELEASE ") + kSavepoint, {}, false, &m_conn);
    } else {
        // A reader elsewhere can delay the commit: it is waited for as a lock is.
        m_ctx.AdoSilenzioso = false;
        fatto = EseguiConRegola(m_ctx, m_conn, QStringLiteral("COMMIT"), [this] { return m_conn.commit(); });
    }
    if (fatto)
        m_attiva = false;
    return fatto;
}
