// A command started from a window message while an Olivetti driver waits for
// its printer (a second click) is refused with 200: nothing is sent into the
// middle of the running exchange and the open receipt's totals stay as they are.
#include "BancoEla.h"
#include "fiscal/drivers/olivetti/ElaGesComandi.h"
#include "fiscal/drivers/olivetti/OLIVETTIELA16.h"

#include <QTimer>

namespace {

class RientroTest : public BancoEla, public ::testing::WithParamInterface<long>
{
};

} // namespace

TEST_P(RientroTest, ASecondCommandDuringAWaitIsRefused)
{
    fake.ackPrima = GetParam() != OLIVETTIELA16::kModello;
    avvia(GetParam());
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(500), 1, QStringLiteral("Prima"), Currency(), 0), 0);
    comandi();
    // The answer comes a few turns late, so the driver is waiting when the
    // window messages run.
    const QByteArray codice = GetParam() == OLIVETTIELA16::kModello ? "1333" : GetParam() == 16 ? "1080" : "1333";
    std::vector<QByteArray> pezzi(5, QByteArray());
    if (fake.ackPrima)
        pezzi.push_back("\x06");
    pezzi.push_back(FakeEla::FrameRisposta(codice, {"0"}));
    fake.accoda(MossaEla::Grezzo(pezzi));
    std::vector<long> annidati;
    QTimer::singleShot(0, [&] {
        annidati.push_back(reg.InviaAperturaScontrino(2, QString()));
        annidati.push_back(reg.InviaRiga(1, euro(100), 1, QStringLiteral("Seconda"), Currency(), 0));
        annidati.push_back(reg.InviaTesto(QStringLiteral("testo")));
    });
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    EXPECT_EQ(annidati, std::vector<long>({200, 200, 200}));
    EXPECT_EQ(comandi().size(), 1);
    if (auto *ges = dynamic_cast<ElaGesComandi *>(reg.driver()))
        EXPECT_EQ(ges->TotaleScontrino, euro(500));
    else
        EXPECT_EQ(dynamic_cast<OLIVETTIELA16 *>(reg.driver())->TotaleScontrino, euro(500));
}

INSTANTIATE_TEST_SUITE_P(Modelli, RientroTest, ::testing::Values(9L, 16L, 15L),
                         [](const ::testing::TestParamInfo<long> &i) { return "Modello" + std::to_string(i.param); });
