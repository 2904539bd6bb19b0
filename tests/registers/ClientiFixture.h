// A shop for the customer-register tests: the template database brought to
// the current schema, the shipped language, country and province files in
// their folders and the code tables built from them. Rows are added by the
// cases with `cliente`.
#pragma once

#include "data/AppContext.h"
#include "data/modPaesi.h"
#include "data/modUpgrade.h"
#include "einvoice/FEGlobal.h"
#include "platform/MsgBox.h"
#include "shell/ModIni.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class ClientiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString built = TestEnv::builtProgramFolder();
        ASSERT_TRUE(QFile::copy(QDir(built).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        TestEnv::installProgramFile(QStringLiteral("paesi.csv"));
        TestEnv::installProgramFile(QStringLiteral("stati.txt"));
        for (const char *f : {"paesi.csv", "province.csv"})
            ASSERT_TRUE(QFile::copy(QDir(built).filePath(QLatin1String(f)),
                                    QDir(TestEnv::dataFolder()).filePath(QLatin1String(f))));
        InitFEGlobal(TestEnv::dataFolder());
        SetPercorsoIniDati(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));

        ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
        ctx.UtenteCorrente = QStringLiteral("ADMIN");
        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        SigleNazioni(ctx);
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override { SetPercorsoIniDati(QString()); }

    // Adds a customer row with the given columns; answers its CLI_ID.
    qint64 cliente(const QString &colonne, const QVariantList &valori)
    {
        QStringList segni;
        for (int i = 0; i < valori.size(); ++i)
            segni << QStringLiteral("?");
        db.exec(QStringLiteral("INSERT INTO CLIENTI (%1) VALUES (%2)").arg(colonne, segni.join(QLatin1Char(','))), valori);
        return db.scalar(QStringLiteral("SELECT max(CLI_ID) FROM CLIENTI")).toLongLong();
    }

    QString campo(qint64 id, const char *colonna)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CLIENTI WHERE CLI_ID = ?").arg(QLatin1String(colonna)), {id})
            .toString();
    }

    ShopDb db;
    AppContext ctx;
};
