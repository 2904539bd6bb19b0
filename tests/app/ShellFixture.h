// A shop as the start-up leaves it, for the tests of the start-up, the main
// window and the shutdown: the program folder with the shipped files and
// Italian active, the template database brought to the current schema and
// open, a clock that lets the splash's four seconds pass at once, and the
// program's end at once recorded instead of done.
#pragma once
#include "support/Modale.h"

#include "app/frmMenu.h"
#include "app/modStartup.h"
#include "data/AppContext.h"
#include "data/modAdoCommon.h"
#include "data/modUpgrade.h"
#include "fiscal/modFiskora.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/LockFile.h"
#include "shell/clsLogFile.h"
#include "shell/frmSplash.h"
#include "shell/modUtenti.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ShellTest {

inline QString programFile(const QString &name) { return QDir(TestEnv::programFolder()).filePath(name); }
inline QString dataFile(const QString &name) { return QDir(TestEnv::dataFolder()).filePath(name); }

inline void scriviFile(const QString &path, const QByteArray &bytes,
                       QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    QFile::setPermissions(path, perms);
}

inline QByteArray leggiFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The program folder as installed: the shipped files, Italian active.
inline void installaProgramma()
{
    for (const char *f : {"ITALIANO.dat", "FISKORA2.INI", "stati.txt", "paesi.csv"})
        TestEnv::installProgramFile(QLatin1String(f));
    QFile::remove(programFile(QStringLiteral("language.dat")));
    ASSERT_TRUE(QFile::copy(programFile(QStringLiteral("ITALIANO.dat")), programFile(QStringLiteral("language.dat"))));
}


// How many splash windows are up.
inline int splashAperti()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash *>(w))
            ++n;
    return n;
}

} // namespace ShellTest

class NegozioTest : public ::testing::Test
{
protected:
    static constexpr int kIterazioniTest = 1000;

    void SetUp() override
    {
        ShellTest::installaProgramma();
        setAppClock(&clock);
        SetFineImmediata([this](int codice) { fine.push_back(codice); });
        SetIterazioniPassword(kIterazioniTest);
        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
        ASSERT_TRUE(AggiornaDB(ctx));
        log.setFileName(ShellTest::programFile(QStringLiteral("FISKORA2.LOG")));
        log.setSilent(true);
        log.setPrintTimeStamp(true);
        log.setActive(true);
        ctx.LogFile = &log;
        ctx.UtenteCorrente = QStringLiteral("ADMIN");
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override
    {
        // The windows wired by a case hold its context: none outlives it.
        frmMenu::DimenticaFinestre();
        ctx.Conn.close();
        SetFineImmediata({});
        SetIterazioniPassword(0);
        setAppClock(nullptr);
    }

    void azienda(const QString &nome = QStringLiteral("Bottega Rossi"), const QString &piva = QStringLiteral("01234567890"))
    {
        db.exec(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_PARTIVA, AZ_CITTA) VALUES (?, ?, ?)"),
                {nome, piva, QStringLiteral("Bergamo")});
    }
    void utente(const QString &name, const QString &password, bool admin = false, const QStringList &rights = {})
    {
        db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD, UT_ADMIN) VALUES (?, ?, ?)"),
                {name, HashPassword(password), admin ? -1 : 0});
        for (const QString &r : rights)
            db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES (?, ?)"), {name, r});
    }
    // The program folder's Quindaro.ini: automatic login of a user.
    static void autoLogin(const QString &user, const QString &password)
    {
        ShellTest::scriviFile(ShellTest::programFile(QStringLiteral("Quindaro.ini")),
                              "[CONFIG]\r\nAUTOUSERNAME=" + user.toUtf8() + "\r\nAUTOPASSWORD=" + password.toUtf8()
                                  + "\r\n");
    }

    ShopDb db;
    AppContext ctx;
    ManualClock clock;
    clsLogFile log;
    std::vector<int> fine;
};

// A start of the whole sequence on the test's data folder: a fresh program
// folder, the fiscal state and the clock the test's own, the quick exit
// recorded instead of ending the process.
class AvvioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::installaProgramma();
        setAppClock(&clock);
        SetFineImmediata([this](int codice) { fine.push_back(codice); });
        SetIterazioniPassword(1000);
    }
    void TearDown() override
    {
        menu.reset();
        ctx.Conn.close();
        SetFineImmediata({});
        SetIterazioniPassword(0);
        setAppClock(nullptr);
    }
    // A new shop: the template database with the company record.
    static void negozio(const QString &nome)
    {
        const QString db = ShellTest::dataFile(QStringLiteral("quindaro"));
        ASSERT_TRUE(QFile::copy(ShopDb::templatePath(), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        DbConnection c;
        ASSERT_TRUE(c.open(db));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_PARTIVA) VALUES (?, '01234567890')"),
                              {nome}));
    }

    AppContext ctx;
    ManualClock clock;
    std::vector<int> fine;
    std::unique_ptr<frmMenu> menu;
};
