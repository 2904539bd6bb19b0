// A shop for the company-settings tests: the template database brought to
// the current schema, the shipped language, country and province files in
// their folders, the e-invoice code tables built, and no printer connected.
#pragma once

#include "data/AppContext.h"
#include "data/modLingua.h"
#include "data/modUpgrade.h"
#include "einvoice/FEGlobal.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "support/ClockConAttese.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

// Gives each test its own shop: SetUp installs the clock, puts the program and data files in
// place, builds the e-invoice tables, and only then opens the database into ctx. Derived fixtures
// call this SetUp first and then change ctx, before any window is built from it.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        const QString built = TestEnv::builtProgramFolder();
        // QFile::copy does not overwrite, so this fails if a language file is already there.
        ASSERT_TRUE(QFile::copy(QDir(built).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        TestEnv::installProgramFile(QStringLiteral("paesi.csv"));
        ASSERT_TRUE(QFile::copy(QDir(built).filePath(QStringLiteral("province.csv")),
                                QDir(TestEnv::dataFolder()).filePath(QStringLiteral("province.csv"))));
        InitFEGlobal(TestEnv::dataFolder());

        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        // Drops messages raised while opening, so tests count from zero.
        MsgBoxRecorder::instance().clear();

        ctx.Proposte.DefaultAspetto = QStringLiteral("A VISTA");
        ctx.Proposte.DefaultPagamento = QStringLiteral("RIMESSA DIRETTA");
        ctx.Proposte.DefaultTrasporto = QStringLiteral("MEZZO DESTINATARIO");
    }
    void TearDown() override
    {
        // The clock is a member and dies with the fixture, so the global pointer must not outlive
        // it.
        setAppClock(nullptr);
    }

    static QString impostazione(const char *key, const QString &def = QStringLiteral("<assente>"))
    {
        return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QLatin1String(key), def);
    }
    static QString testo(const char *key) { return Traduci(QLatin1String(key)); }

    ClockConAttese clock;
    ShopDb db;
    // Declared after db and therefore destroyed before it.
    AppContext ctx;
};
