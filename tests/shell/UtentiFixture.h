// A shop for the login and users tests: the template database brought to
// the current schema (ADMIN seeded without a password), the shipped language
// file active, and cheap password hashes so that a test may log in often.
#pragma once

#include "data/AppContext.h"
#include "data/Dialetto.h"
#include "data/modUpgrade.h"
#include "platform/AppPaths.h"
#include "platform/ProfileFile.h"
#include "shell/modUtenti.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

class UtentiTest : public ::testing::Test
{
protected:
    static constexpr int kIterazioniTest = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        ASSERT_TRUE(AggiornaDB(ctx));
        SetIterazioniPassword(kIterazioniTest);
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override { SetIterazioniPassword(0); }

    // A user as the users window stores him.
    void utente(const QString &name, const QString &password, bool admin = false, const QStringList &rights = {})
    {
        db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD, UT_ADMIN) VALUES (?, ?, ?)"),
                {name, HashPassword(password), admin ? -1 : 0});
        for (const QString &r : rights)
            db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES (?, ?)"), {name, r});
    }
    QString passwordSalvata(const QString &name)
    {
        return db.scalar(QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE=?"), {name}).toString();
    }
    QStringList permessi(const QString &name)
    {
        QStringList l;
        Recordset rs;
        EXPECT_TRUE(rs.open(db.conn(),
                            QStringLiteral("SELECT PE_NOME FROM PERMESSI WHERE PE_UTENTE=? ORDER BY ")
                                + Dialetto::NumeroRiga(db.conn()),
                            {name}));
        for (; !rs.Eof(); rs.MoveNext())
            l << rs.Str(QStringLiteral("PE_NOME"));
        return l;
    }
    // The program folder's Quindaro.ini with the given lines and permissions.
    static QString scriviIni(const QByteArray &text,
                             QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = QDir(TestEnv::programFolder()).filePath(QStringLiteral("Quindaro.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QFile::setPermissions(path, perms);
        return path;
    }

    ShopDb db;
    AppContext ctx;
};
