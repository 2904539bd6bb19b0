// The handlers' guard: what escapes a handler's body is reported once with
// the handler's place text and goes no further; a body that ends normally
// shows nothing.
#include "data/Riporta.h"
#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(Riporta, WhatEscapesIsReportedOnceWithThePlaceText)
{
    int corse = 0;
    Riporta(u"cmdEmetti_Click", u"frmFatturazione", [&] { ++corse; });
    EXPECT_EQ(corse, 1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    EXPECT_NO_THROW(Riporta(u"cmdEmetti_Click", u"frmFatturazione",
                            [] { throw AppError(75, QStringLiteral("Errore di accesso al percorso/file")); }));
    EXPECT_NO_THROW(Riporta(u"Form_Load", u"frmClienti", [] { throw std::runtime_error("guasto"); }));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              (QStringList{"Errore 75: Errore di accesso al percorso/file - Procedura cmdEmetti_Click di Form frmFatturazione",
                           "Errore: guasto - Procedura Form_Load di Form frmClienti"}));
    EXPECT_EQ(LuogoModulo(u"TrovaArticolo", u"modGlobal"), QStringLiteral("Procedura TrovaArticolo di Modulo modGlobal"));
}

// A handler that must not go on after a failed step learns from the guard
// whether the body ran to its end; an early return from the body is an end.
TEST(Riporta, TellsWhetherTheBodyRanToItsEnd)
{
    EXPECT_TRUE(Riporta(u"reject", u"frmConfigura", [] {}));
    EXPECT_TRUE(Riporta(u"reject", u"frmConfigura", [] { return; }));
    EXPECT_FALSE(Riporta(u"cmdConfermaAzienda_Click", u"frmConfigura", [] { throw AppError(75); }));
    EXPECT_FALSE(Riporta(u"cmdConfermaAzienda_Click", u"frmConfigura", [] { throw std::runtime_error("guasto"); }));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
}
