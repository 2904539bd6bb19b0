// The Dataprocess printer through the facade, as the set-up window and the
// issuing use it: the model set on a port, the connection test, a receipt
// with a discount and two payments, the void and the return the printer
// lacks, and the day's closing, byte for byte on the fake printer.
#include "FakeDataprocess.h"
#include "fiscal/drivers/dataprocess/DATAPROCESS.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using fintodp::FakeDataprocess;
using fintodp::Mossa;

namespace {
constexpr int kPorta = 6;
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03');

// Works out the sum apart from the driver's own code, so an error there can't hide in the expected
// frames. STX and ETX stay outside the sum.
QByteArray frame(const QByteArray &corpo)
{
    unsigned s = 0;
    for (char c : corpo)
        s += static_cast<unsigned char>(c);
    return kStx + corpo + QByteArray::number(s % 100).rightJustified(2, '0') + kEtx;
}
} // namespace

TEST(DataprocessFacciataTest, AReceiptAndTheDayThroughTheFacade)
{
    FakeDataprocess printer(kPorta);
    ASSERT_TRUE(printer.valido());
    PeerClock orologio;
    orologio.addPeer(&printer.peer());
    setAppClock(&orologio);
    {
        // The section name is the model number, 5, and not the port, 6. The inner block closes the
        // file, so its content is on disk before the model is set.
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[5]\r\nSETTING=19200,N,8,1\r\nMAXTEXTLEN=12\r\n");
    }
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    // Setting the model builds the driver, opens the port and runs the connection test, so the
    // Comm object and the port number must be in place first.
    reg.setModelloRegistratore(5);
    ASSERT_NE(dynamic_cast<DATAPROCESS *>(reg.driver()), nullptr);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.RThreshold(), 0);
    EXPECT_EQ(printer.peer().baudRate(), 19200);
    EXPECT_EQ(reg.Stato().MaxTextLen, 12);
    ASSERT_EQ(printer.comandi.size(), 1u);
    EXPECT_EQ(printer.comandi[0].frame, kStx + "01V10560184" + kEtx);

    EXPECT_EQ(reg.InviaAperturaScontrino(7, QStringLiteral("ABCD1234")), 0);
    // 2 x 1,25 less 10 % is 2,25, and the oil brings the total to 5,25. Paying 2,00 and then 3,25
    // takes it to zero. The description is cut at the twelve characters of MAXTEXTLEN.
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromRaw(12500), 1, QStringLiteral("Penne rigate n.73 kg"), Currency(), 10), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromRaw(30000), 22, QStringLiteral("Olio"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(20000), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromRaw(32500), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(7), 0);
    const QByteArray vuoto(40, ' ');
    // The counter starts at 02 because the connection test used 01; opening the receipt sends
    // nothing.
    const QList<QByteArray> attesi = {
        frame("02V1004" "01" + vuoto + "PENNE RIGATE" "    " "0002000" "1" "000000125" "01"),
        frame("03V1023" "01" "1000"),
        frame("04V1004" "01" + vuoto + "OLIO            " "0001000" "1" "000000300" "22"),
        frame("05V1045" "01" "01"),
        frame("06V1036" "01" "000000325"),
        frame("07V1056" "01"),
    };
    ASSERT_EQ(printer.comandi.size(), 7u);
    // Index 0 is the connection test, hence the shift by one.
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(printer.comandi[size_t(i) + 1].frame, attesi[i]) << i;
    EXPECT_EQ(printer.frameErrati, 0);
    EXPECT_EQ(static_cast<DATAPROCESS *>(reg.driver())->TotaleScontrino, Currency());

    // The printer has no void nor return: nothing goes out.
    const QDateTime data(QDate(2024, 3, 3), QTime(0, 0));
    reg.Stato().ModoRT = true;
    EXPECT_EQ(reg.AnnullaDocumento(data, 7, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(data, 7, 1, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = false;
    EXPECT_EQ(printer.comandi.size(), 7u);

    printer.accoda(Mossa::SoloAck());
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    // Counter 08 follows 07 directly: the two refused calls used up no number.
    EXPECT_EQ(printer.comandi.back().frame, frame("08V3002" "01"));
    // The clock is local to this test, so the application must drop it before it goes out of
    // scope.
    setAppClock(nullptr);
}
