// A fresh shop database at the current schema, on the context's connection,
// for the document routines that read the stored tables.
#pragma once

#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "support/NegozioAggiornato.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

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
};
