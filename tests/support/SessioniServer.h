// What a test that kills a second program in the middle of a write sees of
// it on the test server: how far its open transaction has gone (the pages
// of the tables it writes, which its rows fill before it commits and keep,
// dead, after a rollback), and when the server has ended its session, which
// rolls the transaction back and frees its locks some moments after the
// program died.
#pragma once

#include "support/ShopDb.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

namespace SessioniServer {

// The pages the server holds for `tabelle`.
inline qint64 pagine(ShopDb &db, const QStringList &tabelle)
{
    qint64 byte = 0;
    for (const QString &t : tabelle)
        byte += db.scalar(QStringLiteral("SELECT pg_relation_size(to_regclass(lower(?)))"), {t}).toLongLong();
    return byte / db.scalar(QStringLiteral("SELECT current_setting('block_size')::bigint")).toLongLong();
}

// The sessions open on the test's database, this test's own included.
inline int sessioni(ShopDb &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()")).toInt();
}

// Waits until no more than `quante` sessions are open on the test's
// database; false after `maxMs`.
inline bool attendi(ShopDb &db, int quante, int maxMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (sessioni(db) > quante) {
        if (t.elapsed() > maxMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace SessioniServer
