// The fixture of the Ditron driver tests: a fake register on a
// pseudo-terminal, the program's port open on it, the settings file of the
// test's program folder, the facade's error events collected.
#pragma once

#include "fiscal/Fiskora.h"
#include "fiscal/ditron/support/FakeDitron.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class ProvaDitron : public ::testing::Test
{
protected:
    static constexpr int kPorta = 5;

    void SetUp() override
    {
        ASSERT_TRUE(reg.valido());
        orologio.aggiungi(&reg);
        setAppClock(&orologio);
        fiskora.Stato().reg = &fiskora;
        fiskora.Stato().MaxTextLen = 30;
        QObject::connect(&fiskora, &Fiskora::Errore, [this](long n, const QString &t) {
            errori << QString::number(n) + QStringLiteral(" ") + t;
        });
        porta.setCommPort(kPorta);
        porta.setSettings(QStringLiteral("9600,N,8,1"));
        porta.setPortOpen(true);
        porta.setRThreshold(1);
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

    // The driver of class D, made on the facade's state after `ini` was
    // written, on the open port.
    template <class D> D &crea(const QByteArray &ini = QByteArray())
    {
        scriviIni(ini);
        auto d = std::make_unique<D>(fiskora.Stato());
        D &r = *d;
        r.SetCommObj(&porta);
        driver = std::move(d);
        return r;
    }

    EcrState &stato() { return fiskora.Stato(); }

    OrologioDitron orologio;
    FakeDitron reg{kPorta};
    Comm porta;
    Fiskora fiskora;
    std::unique_ptr<FiscalDriver> driver;
    QStringList errori;
};
