// The two polled drivers through the facade, as the set-up window and the
// document issuing use them: the model set by number, the connection test,
// a receipt with a discount and two payments, a void and a return the
// printers cannot make, the day's closing.
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "fiscal/polled/support/FakeSondaggi.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class PolledFacciataTest : public ::testing::TestWithParam<long>
{
protected:
    static constexpr int kPorta = 6;
    void SetUp() override
    {
        ASSERT_TRUE(stampante.valido());
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[14]\r\nDTR=1\r\nMAXTEXTLEN=20\r\n");
        f.close();
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &porta;
        reg.Stato().reg = &reg;
        reg.setComPort(kPorta);
        // Model 7's connection test waits for the printer's own poll.
        stampante.accoda({QByteArray(), FakeSondaggi::Sondaggio(0x30, 'A')});
        reg.setModelloRegistratore(GetParam());
    }
    void TearDown() override
    {
        reg.setModelloRegistratore(0);
        setAppClock(nullptr);
    }

    OrologioSondaggi orologio;
    FakeSondaggi stampante{kPorta};
    Comm porta;
    Fiskora reg;
};

} // namespace

TEST_P(PolledFacciataTest, ASaleAVoidAReturnAndTheClosing)
{
    const long modello = GetParam();
    ASSERT_NE(reg.driver(), nullptr);
    EXPECT_EQ(porta.CommPort(), kPorta);
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(porta.DTREnable(), modello == 14);
    EXPECT_EQ(reg.Stato().MaxTextLen, modello == 14 ? 20 : 15);
    stampante.raccogli();
    EXPECT_EQ(stampante.vuoti, 1);   // the connection test took one poll
    EXPECT_EQ(stampante.enq, modello == 14 ? 1 : 0);

    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(10), 2, QStringLiteral("Vino rosso della casa"),
                            Currency::fromUnits(1), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(7), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    const QStringList scontrino = {
        modello == 14 ? "*SKn" : "*SZi",
        "*SC$PANE$C2,000A1,50@1B",
        "*SC$VINO ROSSO DELL$C1,000A10,00@2B1,00J",
        "*S5,00K",
        "*S7,00N",
    };
    EXPECT_EQ(stampante.testi(), scontrino);
    stampante.comandi.clear();

    // Without RT mode the facade answers the void and the return itself.
    EXPECT_EQ(reg.AnnullaDocumento(QDateTime(), 1, 1, Currency::fromUnits(12), QStringLiteral("X")), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(QDateTime(), 1, 1, QStringLiteral("X")), 300);
    EXPECT_TRUE(stampante.testi().isEmpty());

    stampante.lettere = {'A', 'A', 'R'};
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(stampante.testi(), (QStringList{"*SZk", "*SK", "*SZi"}));
    EXPECT_EQ(stampante.frameErrati, 0);
}

INSTANTIATE_TEST_SUITE_P(Modelli, PolledFacciataTest, ::testing::Values(7L, 14L));
