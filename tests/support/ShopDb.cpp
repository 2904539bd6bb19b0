// Fresh shop database from the template: the file, or in a run with a test
// server a database of its own there, made from a copy of the template
// built once per run.
#include "support/ShopDb.h"

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "support/ServerDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Gives a test its shop database and remembers where it stands. The constructor copies the
// template file in either case; with a test server it also makes a database there and enters it in
// a static registry under the file's path. apri, suServer and perPeer look that path up, so
// callers pass the same path whichever database is behind it. exec, scalar, count and istantanea
// work on the connection the constructor opened and report a failing statement as a test failure.
QHash<QString, DbServerParams> &registro()
{
    static QHash<QString, DbServerParams> m;
    return m;
}

// The template on the server, built by the first test of the run that needs
// it while the others wait on the server's lock.
QString modelloServer()
{
    static QString nome;
    // An empty name means not found or built yet, so after a failure the next call in this process
    // tries again.
    if (!nome.isEmpty())
        return nome;
    const QString candidato = QStringLiteral("quindaro_modello");
    DbConnection admin;
    if (!admin.openServer(ServerDb::parametri(QStringLiteral("postgres")))) {
        ADD_FAILURE() << admin.lastErrorText().toStdString();
        return QString();
    }
    // Held over both the look-up and the build: without it two test processes could each find no
    // template and both try to create it.
    admin.execute(QStringLiteral("SELECT pg_advisory_lock(5181, 2)"));
    Recordset rs;
    const bool esiste = rs.open(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {candidato}) && !rs.Eof();
    rs.close();
    bool ok = esiste;
    if (!esiste) {
        ok = admin.executeScript(QStringLiteral("CREATE DATABASE quindaro_costruzione"));
        if (ok) {
            AppContext ctx;
            ok = ctx.Conn.openServer(ServerDb::parametri(QStringLiteral("quindaro_costruzione")))
                && PreparaDatabaseServer(ctx, ctx.Conn);
            ctx.Conn.close();
        }
        // Named once it is whole, so no test ever copies half a template.
        ok = ok && admin.executeScript(QStringLiteral("ALTER DATABASE quindaro_costruzione RENAME TO ") + candidato);
        if (!ok) {
            ADD_FAILURE() << "the template database on the server could not be built: " << admin.lastErrorText().toStdString();
            // Clears the half-built database away while the lock is still held, so that the next
            // process to try can create it again under the same name.
            admin.executeScript(QStringLiteral("DROP DATABASE IF EXISTS quindaro_costruzione"));
        }
    }
    admin.execute(QStringLiteral("SELECT pg_advisory_unlock(5181, 2)"));
    if (ok)
        nome = candidato;
    return nome;
}

} // namespace

QString ShopDb::templatePath()
{
    return QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("template/quindaro"));
}

ShopDb::ShopDb()
{
    m_path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro"));
    // QFile::copy does not overwrite, so a file left at this path would make the copy below fail.
    QFile::remove(m_path);
    EXPECT_TRUE(QFile::copy(templatePath(), m_path)) << templatePath().toStdString();
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be written.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    if (ServerDb::disponibile()) {
        const DbServerParams p = ServerDb::nuovo(modelloServer());
        registro().insert(m_path, p);
        EXPECT_TRUE(m_conn.openServer(p)) << m_conn.lastErrorText().toStdString();
        return;
    }
    EXPECT_TRUE(m_conn.open(m_path)) << m_conn.lastErrorText().toStdString();
}

ShopDb::~ShopDb()
{
    // Only the path's entry goes here; the database on the server stays until
    // ServerDb::eliminaDelTest drops it.
    registro().remove(m_path);
}

bool ShopDb::apri(DbConnection &conn, const QString &path)
{
    auto it = registro().find(path);
    if (it != registro().end())
        return conn.openServer(*it);
    return conn.open(path);
}

bool ShopDb::suServer(const QString &path) { return registro().contains(path); }

QString ShopDb::perPeer(const QString &path)
{
    auto it = registro().find(path);
    if (it == registro().end())
        return path;
    // The order host, port, database, user is the one ApriNegozio splits at '|', for example
    // "postgresql:localhost|5432|q4321_1|tester".
    return QStringLiteral("postgresql:%1|%2|%3|%4").arg(it->host).arg(it->port).arg(it->database, it->user);
}

void ShopDb::exec(const QString &sql, const QVariantList &params)
{
    EXPECT_TRUE(m_conn.execute(sql, params)) << sql.toStdString() << ": " << m_conn.lastErrorText().toStdString();
}

QVariant ShopDb::scalar(const QString &sql, const QVariantList &params)
{
    Recordset rs;
    if (!rs.open(m_conn, sql, params)) {
        ADD_FAILURE() << sql.toStdString() << ": " << m_conn.lastErrorText().toStdString();
        return QVariant();
    }
    // An empty result gives an invalid QVariant without failing the test, so count and other
    // numeric callers read it as 0.
    return rs.Eof() ? QVariant() : rs.Value(0);
}

QString ShopDb::istantanea(std::initializer_list<std::pair<const char *, const char *>> tabelle)
{
    QString out;
    for (const auto &[tabella, chiave] : tabelle) {
        Recordset rs;
        EXPECT_TRUE(rs.open(m_conn, QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                        .arg(QLatin1String(tabella), QLatin1String(chiave))));
        out += QLatin1String(tabella) + QLatin1Char('\n');
        for (; !rs.Eof(); rs.MoveNext()) {
            // Each value is followed by '|', so "ab" next to an empty field and "a" next to "b"
            // give different texts. NULL and an empty string look the same here.
            for (int i = 0; i < rs.fieldCount(); ++i)
                out += rs.Value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    if (!m_conn.isServer()) {
        Recordset rs;
        EXPECT_TRUE(rs.open(m_conn, QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name")));
        for (; !rs.Eof(); rs.MoveNext())
            out += rs.Value(0).toString() + rs.Value(1).toString() + QLatin1Char(',');
    }
    return out;
}

qint64 ShopDb::count(const QString &table, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql, params).toLongLong();
}
