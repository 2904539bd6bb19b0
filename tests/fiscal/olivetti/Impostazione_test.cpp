// The printer set-up window with the Olivetti models: each is listed under
// its name, and its connection test reaches the fake printer on the chosen
// port and tells the user what came back.
#include "FakeEla.h"
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "fiscal/support/FinestraConfigura.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

constexpr int kPorta = 7;

// One row of the test: the model number, the name the window must show for it, and the frame its
// connection test must send.
struct Modello
{
    long numero;
    const char *testo;
    // The whole frame, sum included. For model 9 it reads STX, '$' (32 + 4, the length of the
    // code), 1300, 00E8, ETX: the bytes 0x24 + 0x31 + 0x33 + 0x30 + 0x30 add up to 0xE8.
    QByteArray prova;
};

class ImpostazioneTest : public ::testing::TestWithParam<Modello>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        fake.ackPrima = GetParam().numero != 9;
        orologio.aggiungi(&fake);
        // From here each wait of the driver gives the fake a turn; without that nobody would read
        // the command or answer it.
        setAppClock(&orologio);
        frmConfiguraRDC::SetElencoPorte([] { return QStringList{Comm::DevicePath(kPorta)}; });
        m_ctx.Azienda.PrezziIvati = true;
        EcrState &e = StatoFiscale(m_ctx);
        e.EcrConnesso = true;
        e.EcrModello = int(GetParam().numero);
        e.EcrPortaCom = kPorta;
        e.EcrNoTest = false;
        e.Comm1 = &porta;
    }
    // The port list and the clock are set outside the fixture, and Comm1 points at one of its
    // members, so all three are taken back before the members are destroyed.
    void TearDown() override
    {
        frmConfiguraRDC::SetElencoPorte({});
        StatoFiscale(m_ctx).Comm1 = nullptr;
        setAppClock(nullptr);
    }

    OrologioEla orologio;
    // Declared before porta and so destroyed after it: the pseudo-terminal stays open until the
    // Comm is gone.
    FakeElaSeriale fake{kPorta};
    Comm porta;
    AppContext m_ctx;
    Titolare m_titolare{m_ctx};
};

} // namespace

TEST_P(ImpostazioneTest, TheConnectionTestReachesThePrinter)
{
    frmConfiguraRDC w(m_ctx, m_titolare);
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->currentText(), QString::fromLatin1(GetParam().testo));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstCom")->currentText(), QStringLiteral("COM%1").arg(kPorta));
    MsgBoxRecorder::instance().clear();
    w.cmdCtest_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("verifica connessione ok"));
    // This one stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(fake.comandi.empty());
    EXPECT_EQ(fake.comandi.back().frame, GetParam().prova);

    // A printer that does not answer.
    fake.risposta = [](const ComandoEla &) { return MossaEla::Silenzio(); };
    w.cmdCtest_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("errore di connessione"));
}

INSTANTIATE_TEST_SUITE_P(
    Olivetti, ImpostazioneTest,
    ::testing::Values(Modello{9, "OLIVETTI ELA 1.6", QByteArray::fromHex("0224313330303030453803")},
                      Modello{16, "OLIVETTI ELA GEST 1.0", QByteArray::fromHex("0224313033333030454203")},
                      Modello{15, "OLIVETTI ELA 2.0", QByteArray::fromHex("0224313330303030453803")}),
    [](const ::testing::TestParamInfo<Modello> &i) { return "Modello" + std::to_string(i.param.numero); });
