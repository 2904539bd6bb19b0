// The key-code models through the facade, as the set-up window and the
// document issuing use them: the model set on the facade makes the driver,
// opens the lent port and tests the connection; a receipt, a void, a return
// and the day's closing reach the fake register as key sequences.
#include "ProvaTasti.h"
#include "fiscal/Fiskora.h"

namespace {

class TastiFacciataTest : public ProvaTasti, public ::testing::WithParamInterface<long>
{
protected:
    void SetUp() override
    {
        ProvaTasti::SetUp();
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &porta;
        reg.setComPort(kPorta);
        reg.setModelloRegistratore(GetParam());
    }
    bool g2000() const { return GetParam() == RCHG2000::kModello; }
    Fiskora reg;
};

} // namespace

TEST_P(TastiFacciataTest, ASaleAVoidAReturnAndTheClosingThroughTheFacade)
{
    ASSERT_NE(dynamic_cast<TastiDriver *>(reg.driver()), nullptr);
    if (g2000())
        EXPECT_NE(dynamic_cast<RCHG2000 *>(reg.driver()), nullptr);
    else
        EXPECT_NE(dynamic_cast<RCH_MIZAR *>(reg.driver()), nullptr);
    // The facade opened the port as these models take it and ran the test.
    EXPECT_TRUE(porta.PortOpen());
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(fake.comandi, QStringList({"000"}));
    EXPECT_EQ(fake.ackRicevuti, 1);
    fake.comandi.clear();

    // The lottery code never reaches these registers.
    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(15000), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(3), 2, QStringLiteral("Latte"), Currency::fromRaw(5000), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(5000), QStringLiteral("B"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    const QString pane = QStringLiteral("rPane") + QString(16, QLatin1Char(' ')) + QStringLiteral("00000150 01");
    const QString latte = QStringLiteral("rLatte") + QString(15, QLatin1Char(' ')) + QStringLiteral("00000300 02");
    if (g2000()) {
        EXPECT_EQ(fake.Sequenze(), QStringList({"u 1202 1060", pane, latte, "u 1205 1200 1021", "u 1040",
                                                "u 1205 1200 1200 1001", "u 1205 1200 1004"}));
    } else {
        EXPECT_EQ(fake.Sequenze(), QStringList({"u 1202 1053", pane, latte, "u 1200 1046 1205 1200 1018", "u 1035",
                                                "u 1205 1046 1200 1200 1001", "u 1200 1046 1205 1200 1004"}));
    }

    // Voids and returns need the RT mode these registers lack: nothing goes out.
    fake.grezzo.clear();
    const QDateTime data(QDate(2026, 3, 3), QTime(10, 0));
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 34, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 34, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.AnnullaDocumentoSpeciale(data, QStringLiteral("X"), QString()), StatoEcr::NonSupportato);
    Assesta(orologio);
    EXPECT_TRUE(fake.grezzo.isEmpty());

    // A returned article is keyed as a row of negative quantity.
    fake.parametri.clear();
    EXPECT_EQ(reg.InviaRiga(-1, Currency::fromUnits(2), 1, QStringLiteral("Reso"), Currency(), 0), 0);
    EXPECT_EQ(fake.Sequenze(), QStringList({g2000() ? "u 1201 1060 1202 1200 1200 1037 1101"
                                                    : "u 1201 1053 1202 1046 1200 1200 1032 1101"}));

    fake.parametri.clear();
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(fake.Sequenze(), QStringList({g2000() ? "u 1203 1065 1201 1001 1201 1065"
                                                    : "u 1203 1058 1201 1001 1201 1058"}));
}

INSTANTIATE_TEST_SUITE_P(Modelli, TastiFacciataTest, ::testing::Values(18L, 4L),
                         [](const ::testing::TestParamInfo<long> &i) { return "Modello" + std::to_string(i.param); });
