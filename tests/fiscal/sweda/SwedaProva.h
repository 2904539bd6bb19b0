// What the Sweda tests share: the fake printer on a pseudo-terminal bound to
// a port, the real serial port opened on it, the clock on whose waits the
// fake answers, the fiscal state and a driver made with the settings of a
// test.
#pragma once

#include "FakeSweda.h"
#include "fiscal/FiscalDriver.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Righe = std::vector<std::string>;

// Writes FISKORA2.INI with `chiavi` ("KEY=value" lines) in the section of `modello`.
inline void ScriviIniSweda(long modello, const QByteArray &chiavi)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[" + QByteArray::number(qlonglong(modello)) + "]\r\n" + chiavi + "\r\n");
}

class SwedaProva : public ::testing::Test
{
protected:
    static constexpr int kPorta = 9;

    void SetUp() override
    {
        ASSERT_TRUE(stampante.valido());
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        porta.setCommPort(kPorta);
        porta.setPortOpen(true);
        stato.MaxTextLen = 20;
    }
    void TearDown() override
    {
        driver.reset();
        setAppClock(nullptr);
    }

    template <class D>
    D &crea(const QByteArray &chiavi = QByteArray())
    {
        ScriviIniSweda(D::kModello, chiavi);
        // A driver closes the port when it goes, as the facade's drivers do.
        driver.reset();
        if (!porta.PortOpen())
            porta.setPortOpen(true);
        auto d = std::make_unique<D>(stato);
        D &ref = *d;
        ref.SetCommObj(&porta);
        driver = std::move(d);
        return ref;
    }

    // The lines the printer got since the last call, without their CR.
    Righe righe()
    {
        // A line sent after the last wait (the drawer's) is read here.
        stampante.turno(orologio.now());
        Righe r;
        for (const QByteArray &b : stampante.prendi())
            r.push_back(b.toStdString());
        return r;
    }
    // Milliseconds of clock time a call takes.
    template <class F>
    qint64 durata(F &&f)
    {
        const QDateTime t = orologio.now();
        f();
        return t.msecsTo(orologio.now());
    }

    OrologioSweda orologio;
    FakeSweda stampante{kPorta};
    Comm porta;
    EcrState stato;
    std::unique_ptr<FiscalDriver> driver;
};
