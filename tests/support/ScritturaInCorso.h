// How far another program's write of the shop database has got before its
// commit, for the tests that kill it half way. On the file its rollback
// journal grows; on a server nothing it wrote is seen before the commit,
// but the counters it takes are, and a row the test holds stops it where it
// would write that row.
#pragma once

#include "support/ShopDb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <gtest/gtest.h>

namespace ScritturaInCorso {

// The file's rollback journal holds more than `pagine` pages.
inline bool GiornaleOltre(ShopDb &db, int pagine)
{
    return QFileInfo(db.path() + QStringLiteral("-journal")).size() > db.giornale(pagine);
}

// On a server: the last value handed out by the counter of `tabella`'s
// column `colonna`, taken or not by a transaction that committed (0 while
// none was).
inline qint64 Contatore(ShopDb &db, const QString &tabella, const QString &colonna)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass), 0)"),
                     {tabella.toLower(), colonna.toLower()})
        .toLongLong();
}

// On a server: the sessions open on the test's database, the test's own
// included.
inline int Sessioni(ShopDb &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt();
}

// On a server: waits until no more than `quante` sessions are open on the
// test's database, so that the session of a program killed has ended, its
// transaction rolled back and its locks free; false after `maxMs`.
inline bool AttendiSessioni(ShopDb &db, int quante, int maxMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (Sessioni(db) > quante) {
        if (t.elapsed() > maxMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace ScritturaInCorso

// On a server, a row of the shop database held by a transaction of the
// test's own (SELECT ... FOR UPDATE): another program's transaction that
// writes it waits there, with what it wrote before still uncommitted.
class RigaTrattenuta
{
public:
    RigaTrattenuta(const QString &path, const QString &tabella, const QString &condizione,
                   const QVariantList &params = {})
    {
        // The waits are looked at from outside the transaction, which sees
        // the server's activity as it stood when it first looked.
        for (DbConnection *c : {&m_conn, &m_vista})
            EXPECT_TRUE(ShopDb::apri(*c, path)) << c->lastErrorText().toStdString();
        Recordset pid;
        EXPECT_TRUE(pid.open(m_conn, QStringLiteral("SELECT pg_backend_pid()")) && !pid.Eof());
        m_pid = pid.Long(0);
        pid.close();
        // A bare BEGIN: the connection's own begin() would take the write
        // lock the other program needs for its transaction.
        EXPECT_TRUE(m_conn.execute(QStringLiteral("BEGIN"))) << m_conn.lastErrorText().toStdString();
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE").arg(tabella, condizione);
        EXPECT_TRUE(m_conn.execute(sql, params)) << sql.toStdString() << ": " << m_conn.lastErrorText().toStdString();
    }
    ~RigaTrattenuta() { rilascia(); }
    RigaTrattenuta(const RigaTrattenuta &) = delete;
    RigaTrattenuta &operator=(const RigaTrattenuta &) = delete;

    // Another transaction waits for the row. (Counted, not listed: a plain
    // select of the server's view would be taken for an updatable one.)
    bool attesa()
    {
        Recordset rs;
        if (!rs.open(m_vista, QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity "
                                             "WHERE ? = ANY(pg_blocking_pids(pid))"),
                     {m_pid}))
            return false;
        m_attesa = rs.Eof() ? 0 : rs.Long(0);
        return m_attesa != 0;
    }

    // Lets the row go, and waits until the server has ended the session
    // that waited for it (its program killed, it rolls back on its own
    // once it runs again and finds the program gone).
    void rilascia()
    {
        if (!m_conn.isOpen())
            return;
        m_conn.execute(QStringLiteral("ROLLBACK"));
        m_conn.close();
        QElapsedTimer t;
        t.start();
        while (m_attesa && t.elapsed() < 10000) {
            Recordset rs;
            if (!rs.open(m_vista, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {m_attesa})
                || rs.Eof() || rs.Long(0) == 0)
                break;
            rs.close();
            QThread::msleep(5);
        }
        m_vista.close();
    }

private:
    DbConnection m_conn, m_vista;
    qint64 m_pid = 0, m_attesa = 0;
};
