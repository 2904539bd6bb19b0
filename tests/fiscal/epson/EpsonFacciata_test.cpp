// The Epson FP printer through the facade, as the set-up window and the
// issuing use it: the model set on a port, the connection test, a receipt
// with a discount and two payments, the void and the return the printer
// lacks, and the day's closing, byte for byte on the fake printer.
#include "FakeEpsonFp.h"
#include "fiscal/drivers/epson/clsEpsonFP.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Runs one printer session through the facade on a fake printer and compares the frames with ones
// built here by an independent copy of the checksum rule. The settings file comes first, then the
// port, then the model, which creates the driver and sends a first connection test. Sequence
// numbers run on through the whole test, so an extra or missing command shifts the later frames.
constexpr int kPorta = 6;
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03');

// The sum covers the sequence, "E" and the command, without STX and ETX, modulo 100. For sequence
// 1 and "107401" the characters of "01E107401" add up to 467, so the frame carries "67".
QByteArray frame(int sequenza, const QByteArray &comando)
{
    const QByteArray corpo = QByteArray::number(sequenza).rightJustified(2, '0') + "E" + comando;
    unsigned s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return kStx + corpo + QByteArray::number(s % 100).rightJustified(2, '0') + kEtx;
}
} // namespace

TEST(EpsonFacciataTest, AReceiptAndTheDayThroughTheFacade)
{
    fintoepson::FakeEpsonFp printer(kPorta);
    ASSERT_TRUE(printer.valido());
    fintoepson::OrologioEpson orologio;
    orologio.aggiungi(&printer);
    setAppClock(&orologio);
    {
        // Written before model 25 is set, because the 19200 baud and the text length of 40 checked
        // below come from this section.
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[25]\r\nSETTING=19200,N,8,1\r\nMAXTEXTLEN=40\r\nMODEL=FP90\r\n");
    }
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(25);
    ASSERT_NE(dynamic_cast<clsEpsonFP *>(reg.driver()), nullptr);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.RThreshold(), 0);
    EXPECT_EQ(comm.Handshaking(), CommHandshaking::kRts);
    EXPECT_EQ(printer.peer().baudRate(), 19200);
    EXPECT_EQ(reg.Stato().MaxTextLen, 40) << "the facade's own reading of the key comes last";
    ASSERT_EQ(printer.comandi.size(), 1u);
    EXPECT_EQ(printer.comandi[0].frame, frame(1, "107401"));

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    // Raw amounts are in ten-thousandths: 12500 is 1.25, sent as 125 cents, and quantity 2 is sent
    // as 2000 thousandths. Ten per cent of 2.50 gives the discount of 25 cents.
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(12500), 1, QStringLiteral("Penne rigate"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromRaw(30000), 22, QStringLiteral("Olio"), Currency(), 0), 0);
    // The two payments, 2.00 and 3.25, make up the 5.25 due: 2.25 for the discounted row and 3.00
    // for the second.
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(20000), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(32500), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    const QList<QByteArray> attesi = {
        frame(2, "108501"),
        frame(3, "108001" + QByteArray("Penne rigate").leftJustified(32, ' ') + "0002000" "000000125" "01" "1"),
        frame(4, "108301" + QByteArray("Sconto  10%").leftJustified(32, ' ') + "000000025" "0011"),
        frame(5, "108001" + QByteArray("Olio").leftJustified(32, ' ') + "0001000" "000000300" "22" "1"),
        frame(6, "10450102000000200"),
        frame(7, "103601000000325"),
        frame(8, "108701"),
    };
    ASSERT_EQ(printer.comandi.size(), 8u);
    // Command 0 is the connection test made when the model was set, so the receipt starts at index
    // 1 with sequence 2.
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(printer.comandi[size_t(i) + 1].frame, attesi[i]) << i;
    EXPECT_EQ(printer.frameErrati, 0);

    // The printer has no void nor return: nothing goes out.
    const QDateTime data(QDate(2024, 3, 3), QTime(0, 0));
    // ModoRT is on just for these two calls. Being refused, they use up no sequence number, and
    // the closing below is still number 9.
    reg.Stato().ModoRT = true;
    EXPECT_EQ(reg.AnnullaDocumento(data, 7, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 7, 1, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = false;
    EXPECT_EQ(printer.comandi.size(), 8u);

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(printer.comandi.back().frame, frame(9, "300201"));
    setAppClock(nullptr);
}
