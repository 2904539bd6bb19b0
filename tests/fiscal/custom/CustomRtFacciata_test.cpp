// The Custom RT drivers through the facade: built from their model number on
// a scripted printer, the facade's rules for the lottery code, the RT mode
// and the barcode reach the printer as the drivers' frames.
#include "fiscal/Fiskora.h"
#include "fiscal/drivers/custom/CUSTOM_IP.h"
#include "fiscal/drivers/custom/CUSTOM_RT_RS232.h"
#include "fiscal/modFiskora.h"
#include "StampanteCopione.h"
#include "support/ClockConAttese.h"
#include "support/FakeComm.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Runs the tests for models 40 and 27, with the real driver class on a scripted exchange. SetUp
// swaps the model's factory for one whose exchange records into p; choosing the model through reg
// then builds the driver. The tests call reg, and frame() hands over what p recorded and empties
// the record, so each comparison covers only the commands sent since the previous one. reg is
// declared last and so destroyed first, while the printer and the port lent to it still exist.
class CustomRtFacciataTest : public ::testing::TestWithParam<long>
{
protected:
    void SetUp() override
    {
        setAppClock(&orologio);
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &comm;
        prima = RegistraDriver(GetParam(), [this](EcrState &s) -> std::unique_ptr<FiscalDriver> {
            if (GetParam() == CUSTOM_IP::kModello)
                return std::make_unique<CUSTOM_IP>(s, [this](CustomRtLink &) { return std::make_unique<ScambioCopione>(p); });
            return std::make_unique<CUSTOM_RT_RS232>(s, std::make_unique<ScambioCopione>(p));
        });
        p.conEtx = GetParam() == CUSTOM_IP::kModello;
        // Queued before the model is chosen, because the link's IsRT asks 1-008 for the serial
        // number. The void test passes these same ten characters as the document's printer.
        p.risponde("1008", {0, "25IAT12345"});
        reg.setComPort(1);
        reg.setModelloRegistratore(GetParam());
        p.invii.clear();
    }
    void TearDown() override
    {
        // The test's factory captures this fixture, so the earlier one, kept in prima, must be
        // back before the fixture is destroyed.
        RegistraDriver(GetParam(), prima);
        setAppClock(nullptr);
    }
    QStringList frame()
    {
        const QStringList f = p.frame();
        p.invii.clear();
        return f;
    }

    ClockConAttese orologio;
    FakeComm comm;
    StampanteCopione p;
    DriverFactory prima;
    Fiskora reg;
};

} // namespace

TEST_P(CustomRtFacciataTest, ASaleThroughTheFacade)
{
    ASSERT_NE(dynamic_cast<CustomRtComandi *>(reg.driver()), nullptr);
    ASSERT_TRUE(reg.Stato().ModoRT);
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(2), 3, QStringLiteral("Caffè"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRigaOmaggio(), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    // Both forms carry 2.00 as 000000200, but only model 27 names the payment, with the length 08
    // in front of CONTANTE.
    const QString contante = GetParam() == 40 ? "3-007 01000100000000200" : "3-007 010008CONTANTE000000200";
    // The lottery code follows its length, 08. In the item line the è loses its accent and the
    // text is padded to 22 characters.
    EXPECT_EQ(frame(), QStringList({"1-011", "3-019 08ABCD1234", "3-001 10322Caffe                 000000200",
                                    "3-001 G00000000000", contante, "3-011", "3-015"}));
}

TEST_P(CustomRtFacciataTest, VoidReturnAndBarcodeThroughTheFacade)
{
    const QDateTime data(QDate(2024, 3, 3), QTime(0, 0));
    p.rispondeSempre("7101", {0, "1"}, 2);
    // The lottery code of a void never reaches these printers.
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 345, Currency(), QStringLiteral("25IAT12345"), QStringLiteral("ABCD1234")),
              StatoEcr::AnnulloStessaStampante);
    // Each 7-101 carries 345 as 0345, 12 as 0012, 3 March 2024 as 030324, a digit that is 8 and
    // then 1, and the serial number after its length, 10. The two answers queued above serve one
    // 7-101 each.
    EXPECT_EQ(frame(), QStringList({"1-011", "7-101 A034500120303248" "1025IAT12345", "1-011",
                                    "7-101 A034500120303241" "1025IAT12345"}));
    EXPECT_TRUE(reg.Stato().AnnulloResoAperto);

    p.risponde("7101", {0, "0"});
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 345, QString(), QString()), StatoEcr::DocumentoNonTrovato);
    frame();

    // Only the network printer gets the facade's barcodes.
    EXPECT_EQ(reg.InviaBarcode(QStringLiteral("123")), 0);
    EXPECT_EQ(frame(), GetParam() == 27 ? QStringList({"3-021 100003123"}) : QStringList());

    // The facade's special members: the serial printer lacks them.
    const long speciale = reg.AnnullaDocumentoSpeciale(data, QStringLiteral("AB123"), QString());
    EXPECT_EQ(speciale, GetParam() == 27 ? 0 : long(StatoEcr::NonSupportato));

    reg.Stato().ModoRT = false;
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 345, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    frame();

    // A busy printer and a refused value are the facade's answers too.
    p.risponde("1011", {0, "01"});
    // The exchange itself succeeds here: the refusal comes from the link, which finds 01 where it
    // expects 00.
    EXPECT_EQ(reg.InviaAperturaScontrino(2, QString()), StatoEcr::Occupato);
    p.risponde("3001", {StatoEcr::FuoriIntervallo, ""});
    // Cleared so that the count below holds only the message raised by the refused line.
    MsgBoxRecorder::instance().clear();
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1) << "the printer may be blocked";
}

INSTANTIATE_TEST_SUITE_P(Modelli, CustomRtFacciataTest, ::testing::Values(40L, 27L),
                         [](const ::testing::TestParamInfo<long> &i) { return "Modello" + std::to_string(i.param); });
