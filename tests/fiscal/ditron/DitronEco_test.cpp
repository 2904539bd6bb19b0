// The DITRON_ECO driver (model 10): the description frame ahead of a line,
// the cleaned texts, its closing levels, its pause and its receive handler.
#include "fiscal/drivers/ditron/DITRON_ECO.h"
#include "fiscal/ditron/support/ProvaDitron.h"

namespace {
// Builds the driver from a [10] section and reads back what it keyed, the receipt total it keeps
// and how long it waited on the simulated clock. Several tests create a new driver partway through
// to change a setting, while the fake register and the collected errors stay the same.
class DitronEcoTest : public ProvaDitron
{
};
}

TEST_F(DitronEcoTest, DescriptionAheadOfTheLine)
{
    DITRON_ECO &d = crea<DITRON_ECO>("[10]\r\nCLEAN_CHARS_LEVEL=3\r\nTO_UPPER=1\r\n");
    // No REDMODE is given, so this shows that the mode is on by default.
    ASSERT_TRUE(d.ModoRed);
    // The leading blanks go, the control byte becomes a blank, the accent is dropped and the rest
    // is raised to capitals: seven characters, which is the length byte expected below.
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("  pane\x01 è"), Currency(), 100), 0);
    // A negative discount is a surcharge. It is keyed as a whole percentage, 1 5 10 with key 32,
    // where the discount above has decimals and key 31. An empty description still sends its
    // frame, with length 0.
    EXPECT_EQ(d.InviaRiga(2, Currency::fromUnits(2), 1, QString(), Currency(), -150), 0);
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 1, 35, 19, 7, 'P', 'A', 'N', 'E', ' ', ' ', 'E', 145}),
                                                         Dati({'A', 2, 13, 10, 10, 75, 1, 10, 10, 13, 10, 10, 31}),
                                                         Dati({'A', 1, 35, 19, 0, 145}),
                                                         Dati({'A', 2, 27, 2, 13, 10, 10, 75, 1, 5, 10, 32})}));
    // The first line is 2 less 100%, so 0. The second is 2 x 2 = 4 plus 150% of it, 6.
    EXPECT_EQ(d.TotaleScontrino, Currency::fromUnits(4 + 6));

    // No answer to the description: no line.
    reg.accoda(Mossa::Silenzio());
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("x"), Currency(), 0), StatoEcr::TimeOut);
    EXPECT_EQ(reg.frame.size(), 1u);
    reg.frame.clear();
    // A department out of range is refused before the description goes out.
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 182, QStringLiteral("x"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(reg.frame.empty());
}

TEST_F(DitronEcoTest, LineThenTextWithoutRedMode)
{
    // Values other than a plain yes also turn the mode off, among them 2 and text that is no
    // number.
    for (const char *red : {"0", "2", "no"}) {
        SCOPED_TRACE(red);
        DITRON_ECO &d = crea<DITRON_ECO>(QByteArray("[10]\r\nREDMODE=") + red + "\r\nTO_UPPER=1\r\n");
        EXPECT_FALSE(d.ModoRed);
        // Without the mode the line goes first, its quantity of 1 is keyed, and the description
        // follows as a text. A blank description trims to nothing and sends no text frame.
        EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral(" pane "), Currency(), 100), 0);
        EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("   "), Currency(), -100), 0);
        // Level 0 only trims: no upper case.
        EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 1, 27, 2, 13, 10, 10, 75}),
                                                             Dati({'A', 19, 6, 3, 0, 'p', 'a', 'n', 'e', 56}),
                                                             Dati({'A', 1, 27, 2, 13, 10, 10, 75})}));
        // The percentages are neither keyed nor counted in this mode: 2 + 2 = 4.
        EXPECT_EQ(d.TotaleScontrino, Currency::fromUnits(4));
    }
    DITRON_ECO &d = crea<DITRON_ECO>();
    EXPECT_EQ(d.InviaTesto(QStringLiteral("   ")), 0);
    // Unlike a blank description, a blank text is still sent, as an empty one with length byte 2.
    EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{Dati({'A', 19, 2, 3, 0, 56})});
}

TEST_F(DitronEcoTest, ARefusalIsReportedAndAnswered)
{
    DITRON_ECO &d = crea<DITRON_ECO>();
    MsgBoxRecorder::instance().clear();
    reg.accoda(Mossa::Rifiuto(3));
    EXPECT_EQ(d.InviaAperturaCassetto(), StatoEcr::FrameRifiutato);
    EXPECT_EQ(errori, QStringList{"10 Il registratore ha rifiutato il comando: em. tastiera disabilitata"});
    // Reason 3 is reported through the error event alone; no message box opens for it.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // Single bytes: a NAK raises once, an ACK is answered with one ACK.
    errori.clear();
    // Three separate reads. The NAK is reported but does not end the wait, so the status packet
    // behind it still gives 0.
    reg.accoda(Mossa::Grezzo({QByteArray(1, 21), QByteArray(1, 6), FakeDitron::Pacchetto(1, Dati({'S', 0, 0}))}));
    // Lets the acknowledgements of the earlier command arrive before the counter is cleared;
    // otherwise they would be counted below.
    reg.turno();
    reg.ackRicevuti = 0;
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    reg.turno();
    EXPECT_EQ(errori, QStringList{"10 Il registratore ha ritornato NAK"});
    // One answer for the ACK and one for the status packet; the NAK gets none.
    EXPECT_EQ(reg.ackRicevuti, 2);
}

TEST_F(DitronEcoTest, ClosingLevelsAndThePauseAfterEachAnswer)
{
    struct Caso { const char *livello; QByteArray chiusura; };
    // Level 5 is not a known one and keys the same as level 0.
    const Caso casi[] = {{"0", Dati({'A', 17, 69, 69, 49})}, {"1", Dati({'A', 17, 49, 49})}, {"2", Dati({'A', 17, 49})},
                         {"3", Dati({'A', 17, 69, 69, 49, 49})}, {"5", Dati({'A', 17, 69, 69, 49})}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.livello);
        // The delay is in hundredths of a second: 50 is 500 ms, and a closing of three frames
        // waits 1500.
        DITRON_ECO &d = crea<DITRON_ECO>(QByteArray("[10]\r\nINTER_MSG_DELAY=50\r\nZREPORTLEVEL=") + c.livello + "\r\n");
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
        EXPECT_GE(orologio.waitedMs() - prima, 1500) << "half a second after each of three answers";
        EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{c.chiusura, Dati({'A', 49}), Dati({'A', 15})}));
    }
    // A negative delay means no pause, and DEBUG in section [1] must not reach this driver, which
    // reads section [10].
    DITRON_ECO &d = crea<DITRON_ECO>("[10]\r\nINTER_MSG_DELAY=-5\r\n[1]\r\nDEBUG=1\r\n");
    EXPECT_FALSE(stato().DebugAttivo);
    const qint64 prima = orologio.waitedMs();
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_LT(orologio.waitedMs() - prima, 200);
    EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{QByteArray(1, 5)});
    // A refused closing is not followed by the payment.
    reg.accoda(Mossa::Rifiuto(1));
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::FrameRifiutato);
    EXPECT_EQ(reg.frame.size(), 1u);
}
