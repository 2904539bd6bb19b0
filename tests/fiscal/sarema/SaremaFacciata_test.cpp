// Both key-sequence models through the facade, as the set-up window and the
// document issuing use them: the model set on the facade makes the driver
// and opens the lent port; a receipt, a void, a return and the day's closing
// reach the fake printer as key lines.
#include "ProvaSarema.h"
#include "fiscal/Fiskora.h"

namespace {

class SaremaFacciataTest : public ProvaSarema, public ::testing::WithParamInterface<long>
{
protected:
    void SetUp() override
    {
        ProvaSarema::SetUp();
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &porta;
        reg.setComPort(kPorta);
        reg.setModelloRegistratore(GetParam());
    }
    bool kube() const { return GetParam() == clsKube::kModello; }
    QList<QByteArray> righe()
    {
        assesta();
        const QList<QByteArray> r = fake.righe;
        fake.righe.clear();
        return r;
    }
    Fiskora reg;
};

} // namespace

TEST_P(SaremaFacciataTest, ASaleAVoidAReturnAndTheClosingThroughTheFacade)
{
    if (kube())
        ASSERT_NE(dynamic_cast<clsKube *>(reg.driver()), nullptr);
    else
        ASSERT_NE(dynamic_cast<SAREMA *>(reg.driver()), nullptr);
    EXPECT_TRUE(porta.PortOpen());
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(reg.Stato().MaxTextLen, 50);
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), 0);
    EXPECT_TRUE(righe().isEmpty());

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(15000), 1, QStringLiteral("Pane integrale"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(3), 2, QStringLiteral("Latte"), Currency::fromRaw(5000), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(22500), QStringLiteral("B"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    EXPECT_EQ(righe(), QList<QByteArray>({"K", kube() ? "\"PANE INTEGRALE\"2*150H1R" : "\"PANE INTEG\"2*150H1R",
                                          "\"LATTE\"1*300H2R50H3M", "=10*2M", "200H1T", "225H5T"}));

    // Voids and returns need the RT mode these printers lack: nothing goes out.
    const QDateTime data(QDate(2026, 3, 3), QTime(10, 0));
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 34, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 34, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_TRUE(righe().isEmpty());

    // A returned article is keyed as a row of negative quantity.
    EXPECT_EQ(reg.InviaAperturaScontrino(8, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(-1, Currency::fromUnits(2), 1, QStringLiteral("Reso"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(righe(), QList<QByteArray>({"K", "9M\"RESO\"1*200H1R", "1T"}));

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_EQ(righe(), QList<QByteArray>({"z1Fc", "a"}));
}

INSTANTIATE_TEST_SUITE_P(Modelli, SaremaFacciataTest, ::testing::Values(3L, 19L),
                         [](const ::testing::TestParamInfo<long> &i) { return "Modello" + std::to_string(i.param); });
