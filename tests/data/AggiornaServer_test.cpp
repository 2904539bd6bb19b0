// The schema on a database server: an empty server database brought to the
// current schema holds the tables, columns and rows a new shop file holds,
// and a second start finds it current. Needs the run's test server.
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Every row of a table as "a|b|c" in a fixed order, numbers in one form.
QStringList contenuto(DbConnection &conn, const QString &tabella)
{
    QStringList out;
    Recordset rs;
    if (!rs.open(conn, QStringLiteral("SELECT * FROM ") + tabella)) {
        ADD_FAILURE() << tabella.toStdString() << ": " << conn.lastErrorText().toStdString();
        return out;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList campi;
        for (int i = 0; i < rs.fieldCount(); ++i)
            campi << (rs.Value(i).isNull() ? QStringLiteral("NULL") : rs.Str(i));
        out << campi.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

bool aggiorna(AppContext &ctx)
{
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    const bool ok = AggiornaDB(ctx);
    SetPasswordInizialeAdmin(nullptr);
    return ok;
}

} // namespace

TEST(AggiornaServer, AnEmptyServerDatabaseGetsTheSchemaAndRowsOfANewShopFile)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    AppContext file;
    ShopDb db;
    ASSERT_TRUE(file.Conn.open(db.path()));
    ASSERT_TRUE(aggiorna(file));

    AppContext server;
    ASSERT_TRUE(server.Conn.openServer(ServerDb::nuovo())) << server.Conn.lastErrorText().toStdString();
    ASSERT_TRUE(aggiorna(server)) << MsgBoxRecorder::instance().texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(server.Conn.tables().join(QLatin1Char(',')).toStdString(),
              file.Conn.tables().join(QLatin1Char(',')).toStdString());
    for (const QString &t : file.Conn.tables()) {
        SCOPED_TRACE(t.toStdString());
        // A server names columns without their letter case (AZ_Nome).
        EXPECT_EQ(server.Conn.columns(t).join(QLatin1Char(',')).toStdString(),
                  file.Conn.columns(t).join(QLatin1Char(',')).toUpper().toStdString());
        // The administrator's password hash is salted: its row differs.
        if (t != QLatin1String("UTENTI") && t != QLatin1String("VERSIONE"))
            EXPECT_EQ(contenuto(server.Conn, t).join(QLatin1Char('\n')).toStdString(),
                      contenuto(file.Conn, t).join(QLatin1Char('\n')).toStdString());
    }

    // A counter goes on after the rows the seeds wrote with their own numbers.
    ASSERT_TRUE(server.Conn.execute(QStringLiteral("INSERT INTO IVA (IV_CODICE) VALUES ('ZZ')")));
    Recordset rs;
    ASSERT_TRUE(rs.open(server.Conn, QStringLiteral("SELECT max(IV_ID) FROM IVA WHERE IV_CODICE <> 'ZZ'")));
    EXPECT_EQ(server.Conn.lastInsertId(), rs.Long(0) + 1);
    rs.close();

    // The next start finds it current.
    ASSERT_TRUE(aggiorna(server));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}
