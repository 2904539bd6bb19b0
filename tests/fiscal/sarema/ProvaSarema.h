// The fixture of the key-sequence tests: the fake printer on a
// pseudo-terminal bound to a port of the program's own, opened as the facade
// opens it, and a manual clock on whose turns of the event loop the fake
// takes its turns.
#pragma once

#include "FakeSarema.h"
#include "fiscal/drivers/sarema/SAREMA.h"
#include "fiscal/drivers/sarema/clsKube.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

inline constexpr int kPorta = 11;

// FISKORA2.INI with the given text (sections and keys).
inline void scriviIni(const QByteArray &testo)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

class ProvaSarema : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        scriviIni("[3]\r\nINTERPKT_DELAY=0\r\nDELAY_CHIUSURE=0\r\n");
        orologio.fake = &fake;
        setAppClock(&orologio);
        porta.setCommPort(kPorta);
        porta.setPortOpen(true);
        porta.setRThreshold(1);
        stato.MaxTextLen = 50;
    }
    void TearDown() override { setAppClock(nullptr); }
    template <typename D>
    std::unique_ptr<D> crea()
    {
        auto d = std::make_unique<D>(stato);
        d->SetCommObj(&porta);
        return d;
    }
    // Turns until the driver has seen the fake's busy byte.
    void attendiOccupato(const SaremaTasti &d)
    {
        for (int i = 0; i < 200 && !d.Occupato(); ++i)
            orologio.processPending();
        ASSERT_TRUE(d.Occupato());
    }
    // Lets whatever is still on the line arrive.
    void assesta() { fake.raccogli(); }

    FakeSaremaPty fake{kPorta};
    OrologioSarema orologio;
    Comm porta;
    EcrState stato;
};
