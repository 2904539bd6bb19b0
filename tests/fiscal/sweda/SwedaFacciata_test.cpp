// The four Sweda models through the facade, as the set-up window and the
// program use them: the model set by number on the main window's port (its
// connection test), a receipt of several rows with a discount and two
// payments, a void and a return (which these printers lack), the drawer and
// the daily closing, checked line by line on the fake printer.
#include "SwedaProva.h"
#include "fiscal/Fiskora.h"
#include "fiscal/drivers/sweda/SWEDA.h"
#include "fiscal/drivers/sweda/SWEDA5000.h"
#include "fiscal/drivers/sweda/SWEDA_MASTER.h"
#include "fiscal/drivers/sweda/Sweda204.h"

namespace {

struct Modello
{
    long numero;
    Righe test, scontrino, chiusura;
};

const Modello kModelli[] = {
    {2,
     {"KRCL"},
     {"KRCL", "KR2* ", "KR150R1Pane", "KR300R2Latte", "KR- ", "KR0. ", "KR5GE", "KX200T1", "KX350T3"},
     {"KXAC", "K0021T1"}},
    {24,
     {"KXCL"},
     {"KXCL", "KX2* ", "KX150R1Pane", "KX300R2Latte", "KX- ", "KX0. ", "KX5GE", "KX200T1", "KX350T3"},
     {"KXAC", "K0021T1"}},
    {21,
     {"KXCL"},
     {"KX80ST", "KX2* ", "KX150R1Pane", "KX300R2Latte", "KX- ", "KX0. ", "KX5GE", "KX200T1", "KX350T3"},
     {"KXAC", "KX83ST", "KZ0T1", "KX80ST"}},
    {11,
     {"KRCL"},
     {"KRCL", "KX2* ", "KX150R1 Pane", "KX300R2 Latte", "KX- ", "KX050GE", "KX200T1", "KX350T3"},
     {"KXAC", "KZ021T1"}},
};

class SwedaFacciataTest : public SwedaProva, public ::testing::WithParamInterface<Modello>
{
};

} // namespace

TEST_P(SwedaFacciataTest, AReceiptVoidReturnAndClosingThroughTheFacade)
{
    const Modello &m = GetParam();
    ScriviIniSweda(m.numero, "SETTING=9600,N,8,1");
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &porta;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(m.numero);
    ASSERT_NE(reg.driver(), nullptr);
    EXPECT_TRUE(porta.PortOpen());
    EXPECT_EQ(porta.CommPort(), kPorta);
    EXPECT_EQ(reg.Stato().MaxTextLen, 20);
    EXPECT_EQ(righe(), m.test);

    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(3), 2, QStringLiteral("Latte"), Currency::fromDouble(0.5), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(3.5), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(righe(), m.scontrino);

    // Neither a void nor a return reaches these printers, RT mode or not.
    const QDateTime data(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 3, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 3, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = true;
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 3, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 3, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = false;
    EXPECT_EQ(righe(), Righe());

    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(righe(), m.chiusura);
}

INSTANTIATE_TEST_SUITE_P(Modelli, SwedaFacciataTest, ::testing::ValuesIn(kModelli),
                         [](const ::testing::TestParamInfo<Modello> &i) { return "Modello" + std::to_string(i.param.numero); });
