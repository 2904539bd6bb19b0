// Databases of the test server, one set per test.
#include "support/ServerDb.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Keeps the names of the databases made for the running test in one static list: nuovo appends to
// it, eliminaDelTest drops what it names and empties it. Both send their SQL through amministra,
// which opens its own connection to the postgres database.
QStringList &delTest()
{
    static QStringList nomi;
    return nomi;
}
} // namespace

namespace ServerDb {

bool disponibile() { return !qEnvironmentVariableIsEmpty("QUINDARO_PG_HOST"); }

DbServerParams parametri(const QString &database)
{
    DbServerParams p;
    p.host = qEnvironmentVariable("QUINDARO_PG_HOST");
    p.port = qEnvironmentVariableIntValue("QUINDARO_PG_PORT");
    p.user = qEnvironmentVariable("QUINDARO_PG_USER");
    p.database = database;
    return p;
}

bool amministra(const QString &sql, QString *errore)
{
    DbConnection c;
    if (!c.openServer(parametri(QStringLiteral("postgres")))) {
        if (errore)
            *errore = c.lastErrorText();
        return false;
    }
    const bool ok = c.executeScript(sql);
    if (!ok && errore)
        *errore = c.lastErrorText();
    return ok;
}

DbServerParams nuovo(const QString &modello)
{
    static int n = 0;
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one: process 4321 makes q4321_1, then q4321_2.
    const QString nome = QStringLiteral("q%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
    QString sql = QStringLiteral("CREATE DATABASE ") + nome;
    if (!modello.isEmpty())
        sql += QStringLiteral(" TEMPLATE ") + modello;
    QString errore;
    EXPECT_TRUE(amministra(sql, &errore)) << errore.toStdString();
    delTest() << nome;
    return parametri(nome);
}

void eliminaDelTest()
{
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    for (const QString &nome : delTest())
        amministra(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
    delTest().clear();
}

} // namespace ServerDb
