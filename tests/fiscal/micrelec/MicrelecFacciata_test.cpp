// Model 26 through the facade, as the set-up window and document issuing use
// it: the driver is made from its model number on the fake printer, loads
// its VAT table, sells, voids, takes back and closes the day.
#include "ProvaMicrelec.h"
#include "fiscal/Fiskora.h"

using namespace prova_micrelec;

namespace {

class MicrelecFacciata : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.valido());
        setAppClock(&clock);
        scriviIni("SETTING=9600,N,8,1\r\nABBINATOTNOMINALI=C1R5\r\n");
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &comm;
        reg.setComPort(kPorta);
        // Must come last: choosing the model makes the driver and runs its connection test at
        // once, so the clock, the ini text and the port have to be in place.
        reg.setModelloRegistratore(26);
    }
    // The clock is a member of the fixture, so the application must let go of it before it is
    // destroyed.
    void TearDown() override { setAppClock(nullptr); }
    // Hands over the packets since the last call and empties the list, leaving out "a/", which
    // would otherwise appear among the commands.
    QStringList pacchetti()
    {
        QStringList out;
        for (const QByteArray &p : fake.pacchetti)
            if (p != "a/")
                out << QString::fromLatin1(p);
        fake.pacchetti.clear();
        return out;
    }

    // The order matters: the clock takes the address of the fake, and reg, declared last, is
    // destroyed first, while the port it points to still exists.
    FakeMicrelec fake{kPorta};
    OrologioMicrelec clock{&fake};
    Comm comm;
    Fiskora reg;
};

} // namespace

TEST_F(MicrelecFacciata, ASaleAVoidAReturnAndTheClosingOnTheFake)
{
    ASSERT_NE(dynamic_cast<clsMicrelec_Edipos_2_0 *>(reg.driver()), nullptr);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.Handshaking(), 0);
    EXPECT_EQ(reg.Stato().MaxTextLen, 25);
    // No call comes before this list: its packets were sent by the choice of the model in SetUp.
    QStringList connessione = {"?/", "e/"};
    for (int d = 10; d >= 1; --d)
        connessione << QStringLiteral("d/%1/").arg(d);
    EXPECT_EQ(pacchetti(), connessione);

    const QDateTime oggi(QDate(2026, 3, 10), QTime(9, 0));
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_TRUE(reg.Stato().ModoRT);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Quaderno A4"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromDouble(3.2), 2, QStringLiteral("Penne blu"), Currency::fromDouble(0.2), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromDouble(10), 3, QStringLiteral("Libro"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(10), QStringLiteral("C"), 0), 0);
    // "C1R5" in the ini text of SetUp sends "C" to totaliser 1 and this "R" to 5.
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(4.5), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(pacchetti(), QStringList({",/10", "I/ABCD1234/0/", "3/S/Quaderno A4//2.000/1.50/1/22/",
                                        "3/S/Penne blu//1.000/3.20/2/10/", "4/0.20/Sconto 0,20//0/0/1/",
                                        "3/S/Libro//1.000/10.00/3/4/", "4/10.00/Sconto //0/1/0/", "5/1/10//1.000000//",
                                        "5/5/4.5//1.000000//"}));

    // The serial number makes this a void of the printer's own receipt: date, 12 and 1 are sent,
    // but not the amount.
    EXPECT_EQ(reg.AnnullaDocumento(oggi, 1, 12, Currency::fromDouble(14.5), QStringLiteral("12MAB345678"), QString()), 0);
    EXPECT_EQ(pacchetti(), QStringList({"+/1/10032026/12/1/"}));

    EXPECT_EQ(reg.InviaAperturaPraticaReso(oggi, 1, 12, QString(), QString()), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromDouble(10), 3, QStringLiteral("Libro"), Currency(), 0), 0);
    // Inside a return the payment succeeds without a packet; it is the close that sends
    // "5/1/0////".
    EXPECT_EQ(reg.InviaTotale(Currency::fromDouble(10), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(2), 0);
    EXPECT_EQ(pacchetti(), QStringList({"-/10032026/12/1/", "3/N/Libro//1.000/10.00/3/4/", "5/1/0////"}));

    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_EQ(pacchetti(), QStringList({"x/7/0/0/", "q/1/"}));
    // The count runs over the whole test, so it covers the connection packets too.
    EXPECT_EQ(fake.frameErrati, 0);
}

TEST_F(MicrelecFacciata, TheFacadesAnswersForTheMembersOutsideRtMode)
{
    reg.Stato().ModoRT = false;
    const QDateTime oggi(QDate(2026, 3, 10), QTime(9, 0));
    // Drops the connection packets, which would make the check for an empty list fail.
    pacchetti();
    EXPECT_EQ(reg.AnnullaDocumento(oggi, 1, 12, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg.InviaAperturaPraticaResoSpeciale(oggi, QStringLiteral("X"), QString()), StatoEcr::NonSupportato);
    EXPECT_TRUE(pacchetti().isEmpty());
    // The members the facade offers with a message are this printer's own.
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromDouble(2), 1, QStringLiteral("X"), Currency(), 0), 0);
    // The gift repeats the last line's value, 1 x 2.00, with its department 1 and rate 22; the
    // voucher keeps these two but takes its own amount, 1.00.
    EXPECT_EQ(reg.InviaRigaOmaggio(), 0);
    EXPECT_EQ(reg.BuonoMonouso(Currency::fromDouble(1)), 0);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(pacchetti(), QStringList({"3/S/X//1.000/2.00/1/22/", "3/G/OMAGGIO//1.000/2.00/1/22/",
                                        "3/M/BUONO MONOUSO//1.000/1.00/1/22/"}));
}
