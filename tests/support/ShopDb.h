// A fresh shop database for one test: the built template copied into the
// test's data folder as "quindaro" and opened. Add only the rows a case needs.
// In a run with a test server (ServerDb) the database the test works on is
// a new one on the server instead: apri() opens it by the file's path.
#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class ShopDb
{
public:
    ShopDb();
    ~ShopDb();
    QString path() const { return m_path; }
    DbConnection &conn() { return m_conn; }

    // Runs a statement; fails the test when it does not run.
    void exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row (invalid when no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 count(const QString &table, const QString &where = QString(), const QVariantList &params = {});
    // Every row of the tables named with their keys ({"TESDOC", "TD_ID"}), as
    // text to compare before and after, each table in the order of its key.
    // On the file the counters too: a write rolled back gives its ids back
    // there, while a server's sequences never go back and only leave a gap.
    QString istantanea(std::initializer_list<std::pair<const char *, const char *>> tabelle);
    // Bytes of the rollback journal once `pagine` pages are in it: the
    // locks' own little writes never get there, so a journal past it shows a
    // write half done.
    qint64 giornale(int pagine)
    {
        const qint64 pagina = scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        return 512 + pagine * (pagina + 8);
    }

    static QString templatePath();
    // Opens the shop database of `path`: the server's when a ShopDb of this
    // test stands on the server, else the file.
    static bool apri(DbConnection &conn, const QString &path);
    static bool suServer(const QString &path);
    // What a second program of the test is given as its shop database
    // (ApriNegozio): the path, or the server's database standing for it.
    static QString perPeer(const QString &path);

private:
    QString m_path;
    DbConnection m_conn;
};
