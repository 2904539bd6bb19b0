// What the RCH PRINTF tests share: the settings file, a facade bound to a
// fake printer on a pseudo-terminal or on loopback TCP, and the manual clock
// that serves the fake.
#pragma once

#include "FakePrintf.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

inline void ScriviIniRch(const QByteArray &testo)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// A facade on model `modello` with its printer behind the fake. The settings
// keep the windows short: two seconds (two hundred turns of the clock).
class RchProva : public ::testing::Test
{
protected:
    static constexpr int kPorta = 6;

    void TearDown() override
    {
        reg.reset();
        setAppClock(nullptr);
    }

    // The settings file, then the facade, as the set-up window makes them;
    // the frames of the connection test are taken from the fake.
    void Avvia(long modello, const QByteArray &impostazioni = QByteArray())
    {
        const QByteArray sezione = "[" + QByteArray::number(qlonglong(modello)) + "]\r\n";
        ScriviIniRch(sezione + "TIME_OUT=2\r\n" + impostazioni);
        if (modello == 41) {
            auto tcp = std::make_unique<FakePrintfTcp>();
            stato().EcrIP = QStringLiteral("127.0.0.1");
            stato().EcrPorta = tcp->porta();
            stampante = std::move(tcp);
        } else {
            stampante = std::make_unique<FakePrintfSeriale>(kPorta, modello == 22);
        }
        orologio.aggiungi(stampante.get());
        setAppClock(&orologio);
        ImpostaStampante();
        stato().EcrConnesso = true;
        stato().Comm1 = &porta;
        reg->setComPort(kPorta);
        reg->setModelloRegistratore(modello);
        ASSERT_NE(reg->driver(), nullptr);
        iniziali = stampante->prendi();
    }
    // Called before the facade makes the driver (moves for its first exchanges).
    virtual void ImpostaStampante() {}

    EcrState &stato() { return reg->Stato(); }
    FiscalDriver &drv() { return *reg->driver(); }
    QStringList prendi() { return stampante->prendi(); }

    OrologioPrintf orologio;
    std::unique_ptr<FakePrintf> stampante;
    Comm porta;
    std::unique_ptr<Fiskora> reg = std::make_unique<Fiskora>();
    QStringList iniziali;
};
