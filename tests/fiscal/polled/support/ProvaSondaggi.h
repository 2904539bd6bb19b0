// The fixture of the polled-printer tests: a fake printer on a
// pseudo-terminal, the program's port open on it, the settings file of the
// test's program folder.
#pragma once

#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "fiscal/polled/support/FakeSondaggi.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class ProvaSondaggi : public ::testing::Test
{
protected:
    static constexpr int kPorta = 5;

    void SetUp() override
    {
        ASSERT_TRUE(stampante.valido());
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        fiskora.Stato().MaxTextLen = 15;
        porta.setCommPort(kPorta);
        porta.setSettings(QStringLiteral("9600,N,8,1"));
        porta.setPortOpen(true);
    }
    void TearDown() override
    {
        driver.reset();
        setAppClock(nullptr);
    }

    static void scriviIni(const QByteArray &testo)
    {
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }

    template <class D> D &crea(const QByteArray &ini = QByteArray())
    {
        scriviIni(ini);
        driver.reset();
        auto d = std::make_unique<D>(fiskora.Stato());
        D &r = *d;
        r.SetCommObj(&porta);
        driver = std::move(d);
        return r;
    }

    // Lets the line settle: what is on its way is read and answered.
    void giri(int n = 20)
    {
        for (int i = 0; i < n; ++i)
            orologio.wait(1);
    }

    EcrState &stato() { return fiskora.Stato(); }

    OrologioSondaggi orologio;
    FakeSondaggi stampante{kPorta};
    Comm porta;
    Fiskora fiskora;
    std::unique_ptr<FiscalDriver> driver;
};
