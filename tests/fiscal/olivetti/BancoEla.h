// The bench the Olivetti driver tests share: a fake printer on a
// pseudo-terminal, the real serial port, the facade that builds the driver
// from its model number as the set-up window does, the device errors it
// reports and the settings file of the model.
#pragma once

#include "FakeEla.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Lists of commands printed one a line when a comparison fails.
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << "\n  " << l.join(QStringLiteral("\n  ")).toStdString(); }

inline Currency euro(qint64 cents) { return Currency::fromRaw(cents * 100); }

class BancoEla : public ::testing::Test
{
protected:
    static constexpr int kPorta = 6;

    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        orologio.aggiungi(&fake);
        setAppClock(&orologio);
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &porta;
        reg.Stato().reg = &reg;
        QObject::connect(&reg, &Fiskora::Errore, [this](long n, const QString &t) { errori.emplace_back(n, t); });
        reg.setComPort(kPorta);
    }
    void TearDown() override
    {
        reg.Stato().reg = nullptr;
        setAppClock(nullptr);
    }

    // Writes the model's section ("KEY=value" lines) and sets the model.
    void avvia(long modello, const QStringList &chiavi = {})
    {
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[%1]\r\n%2\r\n").arg(modello).arg(chiavi.join(QStringLiteral("\r\n"))).toLatin1());
        f.close();
        reg.setModelloRegistratore(modello);
        ASSERT_NE(reg.driver(), nullptr);
    }

    // The commands received since the last call, each as code and fields
    // joined by "|".
    QStringList comandi()
    {
        QStringList out;
        for (size_t i = m_letti; i < fake.comandi.size(); ++i) {
            QStringList parti{QString::fromLatin1(fake.comandi[i].codice)};
            for (const QByteArray &c : fake.comandi[i].campi)
                parti << QString::fromLatin1(c);
            out << parti.join(QLatin1Char('|'));
        }
        m_letti = fake.comandi.size();
        return out;
    }
    QByteArray ultimoFrame() const { return fake.comandi.empty() ? QByteArray() : fake.comandi.back().frame; }

    OrologioEla orologio;
    FakeElaSeriale fake{kPorta};
    Comm porta;
    Fiskora reg;
    std::vector<std::pair<long, QString>> errori;

private:
    size_t m_letti = 0;
};
