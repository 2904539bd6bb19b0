// The shop database a test works on, opened on the context's connection and
// brought to the current schema as a start-up brings it, and the program's
// shipped Italian texts as the active language file.
#pragma once

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

inline ::testing::AssertionResult ApriAlloSchemaCorrente(AppContext &ctx, const QString &path)
{
    if (!ShopDb::apri(ctx.Conn, path))
        return ::testing::AssertionFailure() << ctx.Conn.lastErrorText().toStdString();
    // The administrator a new shop is given needs a password.
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    const bool aggiornato = AggiornaDB(ctx);
    SetPasswordInizialeAdmin(nullptr);
    if (!aggiornato)
        return ::testing::AssertionFailure() << "the schema could not be brought up to date";
    return ::testing::AssertionSuccess();
}

// The windows then show what a shop sees.
inline ::testing::AssertionResult InstallaTestiItaliani()
{
    const QString lingua = QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"));
    QFile::remove(lingua);
    if (!QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")), lingua))
        return ::testing::AssertionFailure() << "ITALIANO.dat could not be copied to " << lingua.toStdString();
    return ::testing::AssertionSuccess();
}
