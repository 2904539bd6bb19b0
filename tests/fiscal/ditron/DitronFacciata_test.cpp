// The three Ditron drivers through the facade, as the set-up window and the
// document issuing use them: the model set by number, the connection test,
// a receipt with a discount and two payments, a void and a return the
// registers cannot make, the day's closing.
#include "fiscal/Fiskora.h"
#include "fiscal/drivers/ditron/DITRON.h"
#include "fiscal/drivers/ditron/DITRON_CASIO.h"
#include "fiscal/drivers/ditron/DITRON_ECO.h"
#include "fiscal/ditron/support/FakeDitron.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the same receipt through the facade for each model number. The order in SetUp matters:
// setting the model reads the INI file and sends the connection test at once, so the file, the
// state, the port and the clock must be in place before it.
class DitronFacciataTest : public ::testing::TestWithParam<long>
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
        // Only model 10 gets a shorter text length; the other two keep 30, which shows that each
        // model reads its own section.
        f.write("[10]\r\nMAXTEXTLEN=12\r\n");
        f.close();
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &porta;
        reg.Stato().reg = &reg;
        reg.setComPort(kPorta);
        reg.setModelloRegistratore(GetParam());
    }
    void TearDown() override
    {
        // The model is set back to 0 while the port, the fake register and the clock still exist.
        reg.setModelloRegistratore(0);
        setAppClock(nullptr);
    }

    // The facade is declared last and so destroyed first, before the port its state points to.
    OrologioDitron orologio;
    FakeDitron stampante{kPorta};
    Comm porta;
    Fiskora reg;
};

} // namespace

TEST_P(DitronFacciataTest, ASaleAVoidAReturnAndTheClosing)
{
    const long modello = GetParam();
    ASSERT_NE(reg.driver(), nullptr);
    EXPECT_EQ(porta.CommPort(), kPorta);
    // The receive threshold of one byte lets single-byte answers such as ACK or NAK be noticed on
    // their own.
    EXPECT_EQ(porta.RThreshold(), 1);
    EXPECT_EQ(reg.Stato().MaxTextLen, modello == 10 ? 12 : 30);
    // The connection test went out when the model was set.
    EXPECT_EQ(stampante.prendiDati(), std::vector<QByteArray>{modello == 17 ? QByteArray("S") : QByteArray(1, 5)});

    // Opening and closing the receipt send nothing on these models: the expected frames below
    // begin with the first line and end with the second payment.
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(10), 2, QStringLiteral("Vino rosso della casa"),
                            Currency::fromUnits(1), 0), 0);
    // The payments add up to the receipt: 2 x 1,50 is 3, the second line is 10 less 1, and 12 is
    // paid as 5 and 7.
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(7), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);

    const QByteArray riga1 = Dati({'A', 2, 27, 1, 13, 5, 10, 75});
    // Quantity 1, price 10,00 on department 2 (key 76), then the discount of 1,00 with key 33. Ten
    // is the zero key and 13 the comma.
    const QByteArray riga2 = Dati({'A', 1, 27, 1, 10, 13, 10, 10, 76, 1, 13, 10, 10, 33});
    const QByteArray pane = Dati({'A', 19, 6, 3, 0}) + "Pane" + Dati({56});
    const QByteArray pagamenti[] = {Dati({'A', 5, 13, 10, 10, 49}), Dati({'A', 7, 13, 10, 10, 54})};
    std::vector<QByteArray> attesi;
    if (modello == 10) {
        // Descriptions first, cut to the model's line; a quantity of 1 is not keyed.
        attesi = {Dati({'A', 1, 35, 19, 4}) + "Pane" + Dati({145}), riga1,
                  Dati({'A', 1, 35, 19, 12}) + "Vino rosso d" + Dati({145}),
                  Dati({'A', 1, 10, 13, 10, 10, 76, 1, 13, 10, 10, 33}), pagamenti[0], pagamenti[1]};
    } else {
        // Here each text follows its line, uncut: 21 characters give the length byte 23, text plus
        // two. In the description frames of model 10 the byte is the bare length.
        attesi = {riga1, pane, riga2, Dati({'A', 19, 23, 3, 0}) + "Vino rosso della casa" + Dati({56}), pagamenti[0],
                  pagamenti[1]};
    }
    // Taking the frames also empties the record, which the check after the void and the return
    // relies on.
    EXPECT_EQ(stampante.prendiDati(), attesi);

    const QDateTime data(QDate(2026, 3, 3), QTime(0, 0));
    // Both requests are turned down by the driver itself, without a byte on the line.
    EXPECT_EQ(reg.AnnullaDocumento(data, 12, 345, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 12, 345, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_TRUE(stampante.frame.empty());

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    // Every model's default closing level keys the same sequence.
    EXPECT_EQ(stampante.prendiDati(), (std::vector<QByteArray>{Dati({'A', 17, 69, 69, 49}), Dati({'A', 49}), Dati({'A', 15})}));
    EXPECT_EQ(reg.GetSerialNo(), modello == 17 ? QString() : QStringLiteral("DT12345678"));
}

TEST_P(DitronFacciataTest, ASilentRegisterFailsTheConnectionTestAndTheSale)
{
    // Installed after SetUp, so the test sent when the model was set was still answered; every
    // frame from here on meets silence.
    stampante.risposta = [](const FrameDitron &) { return Mossa::Silenzio(); };
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), StatoEcr::TimeOut);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("X"), Currency(), 0), StatoEcr::TimeOut);
}

// The long suffixes match the parameter type, and the names carry the model number.
INSTANTIATE_TEST_SUITE_P(Modelli, DitronFacciataTest, ::testing::Values(1L, 17L, 10L),
                         [](const ::testing::TestParamInfo<long> &i) { return "Modello" + std::to_string(i.param); });
