// The fixture of the key-code tests: the fake register on a pseudo-terminal
// bound to a port of the program's own, opened as the facade opens it, and a
// manual clock on whose waits the fake answers.
#pragma once

#include "FakeTasti.h"
#include "fiscal/drivers/rch/RCHG2000.h"
#include "fiscal/drivers/rch/RCH_MIZAR.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>


inline constexpr int kPorta = 9;
inline const QByteArray kAck(1, '\x06'), kNak(1, '\x15'), kEot(1, '\x04');

inline void scriviIni(const QByteArray &righe)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[18]\r\n" + righe);
}

class ProvaTasti : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        orologio.fake = &fake;
        setAppClock(&orologio);
        porta.setCommPort(kPorta);
        porta.setPortOpen(true);
        porta.setRThreshold(1);
    }
    void TearDown() override { setAppClock(nullptr); }
    template <typename D>
    std::unique_ptr<D> crea()
    {
        auto d = std::make_unique<D>(stato);
        d->SetCommObj(&porta);
        return d;
    }

    FakeTastiPty fake{kPorta};
    OrologioTasti orologio;
    Comm porta;
    EcrState stato;
};


// Waits until whatever is still on the line has come and gone.
inline void Assesta(OrologioTasti &orologio)
{
    for (int i = 0; i < 300; ++i)
        orologio.wait(10);
}
