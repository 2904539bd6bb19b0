// A fresh shop database at the current schema, on the context's connection,
// for the document routines that read the stored tables.
#pragma once

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class DocumentiDb : public ::testing::Test
{
protected:
    ShopDb db;
    AppContext ctx;

    void SetUp() override
    {
        ASSERT_TRUE(ApriAlloSchemaCorrente(ctx, db.path()));
        MsgBoxRecorder::instance().clear();
    }
    // The country and province lists the e-invoice checks look up in the data
    // folder, as a new shop receives them.
    static void elenchiNellaCartellaDati()
    {
        for (const char *nome : {"paesi.csv", "province.csv"}) {
            const QString n = QString::fromLatin1(nome);
            ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(n),
                                    QDir(TestEnv::dataFolder()).filePath(n)));
        }
    }
};
