// The data folder's choice of shop database: the file without an entry, a
// server with its entries, and a password only from a file no other system
// user can read.
#include "shell/ConnessioneDati.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Writes a small ini file for each table row, gives it that row's permissions and compares what
// LeggiConnessioneDati reads back with the expected fields. The rows share one path, so each pass
// has to replace both the content and the mode left by the one before.
TEST(ConnessioneDati, TheSettingsFileNamesAServerAndAPasswordOnlyFromAPrivateFile)
{
    struct Caso
    {
        const char *nome;
        QByteArray ini;
        QFileDevice::Permissions permessi;
        bool server;
        QString host, password;
        int porta;
        bool rifiutata;
    };
    const auto privato = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto leggibile = privato | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QByteArray server = "[DATABASE]\r\nTIPO=1\r\nSERVER=db.negozio\r\nPORTA=5433\r\nNOME=negozio\r\nUTENTE=cassa\r\n";
    // TIPO decides: the second row names a server but has TIPO=0, so its host stays empty and its
    // port 0. The last two rows hold the same bytes and differ only in mode; the readable one
    // loses the password and sets the refusal flag, yet keeps host and port.
    const Caso casi[] = {
        {"no entry", "[CONFIG]\r\nLOGLENGTH=5\r\n", leggibile, false, QString(), QString(), 0, false},
        {"the file kind", "[DATABASE]\r\nTIPO=0\r\nSERVER=db\r\n", leggibile, false, QString(), QString(), 0, false},
        {"a server, libpq's password file", server, leggibile, true, QStringLiteral("db.negozio"), QString(), 5433, false},
        {"password in a private file", server + "PASSWORD=s3greta\r\n", privato, true, QStringLiteral("db.negozio"),
         QStringLiteral("s3greta"), 5433, false},
        {"password others can read", server + "PASSWORD=s3greta\r\n", leggibile, true, QStringLiteral("db.negozio"),
         QString(), 5433, true},
    };
    const QString file = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        // Set on every pass because truncating an existing file keeps its old mode; without this
        // the last row would still be private.
        ASSERT_TRUE(QFile::setPermissions(file, c.permessi));
        const ConnessioneDati d = LeggiConnessioneDati(file);
        EXPECT_EQ(d.server, c.server);
        EXPECT_EQ(d.host, c.host);
        EXPECT_EQ(d.porta, c.porta);
        EXPECT_EQ(d.password, c.password);
        EXPECT_EQ(d.passwordRifiutata, c.rifiutata);
        if (c.server) {
            EXPECT_EQ(d.nome, QStringLiteral("negozio"));
            EXPECT_EQ(d.utente, QStringLiteral("cassa"));
            EXPECT_EQ(d.serverConPorta(), QStringLiteral("db.negozio:5433"));
        }
    }
    EXPECT_TRUE(TestoPasswordDatabaseEsposta(file).contains(QStringLiteral("permessi 600")));
}
