// The DITRON_CASIO driver (model 17): the polled exchange of one frame, its
// repeats after a refusal and the results it turns the answers into.
#include "fiscal/drivers/ditron/DITRON_CASIO.h"
#include "fiscal/ditron/support/ProvaDitron.h"

namespace {
// Each test creates a driver from INI text with crea, scripts the fake register's answers through
// reg, and compares the driver's result with the frames that reg recorded. A queued answer serves
// one frame, while a handler set in reg.risposta answers every frame until it is cleared. Error
// texts collect in errori and waits are read from orologio, so both carry over from one step to
// the next unless they are cleared or measured as a difference.
class DitronCasioTest : public ProvaDitron
{
};
const QByteArray kAck(1, 6), kNak(1, 21);
// Status packet with status byte s and error number n. A sequence of 16 makes the packet carry an
// escaped byte, which moves the fields after it.
QByteArray pacchettoS(int s, int n, int seq = 1) { return FakeDitron::Pacchetto(seq, Dati({'S', s, n})); }
}

TEST_F(DitronCasioTest, AnswersBecomeResults)
{
    struct Caso { const char *nome; Mossa mossa; long risultato; int frame; QString errore; };
    // In the status byte 8 marks an error and 4 a critical one; with both set the critical text
    // wins. The second and third rows put two answers into one read: an ACK ahead of the status
    // leaves the result 0, a NAK ahead of it gives 10 without a repeat.
    const Caso casi[] = {
        {"status without error", Mossa::Stato(0, 0), 0, 1, QString()},
        {"ACK and status in one read", Mossa::Grezzo({kAck + pacchettoS(0, 0)}), 0, 1, QString()},
        {"NAK then status in one read", Mossa::Grezzo({kNak + pacchettoS(0, 0)}), 10, 1, QString()},
        {"error bit", Mossa::Stato(8, 12), 1, 1, QStringLiteral("10 Errore registratore n. 12")},
        {"critical bit", Mossa::Stato(4 | 8, 3), 1, 1, QStringLiteral("10 Errore critico registratore n. 3")},
        {"escaped sequence byte", Mossa::Grezzo({kAck, pacchettoS(8, 9, 16)}), 1, 1,
         QStringLiteral("10 Errore registratore n. 9")},
        {"refusal", Mossa::Rifiuto(1), 40, 1, QString()},
        {"other packet", Mossa::Grezzo({FakeDitron::Pacchetto(1, "X")}), 10, 1, QString()},
        {"lone BEL", Mossa::Bel(), 40, 1, QString()},
        {"lone ESC", Mossa::Esc(), 60, 1, QString()},
        {"lone ACK", Mossa::SoloAck(), 60, 1, QString()},
        {"bytes without a packet", Mossa::Grezzo({QByteArray("xxxxxxxxxx")}), 60, 1, QString()},
        {"four refusals", Mossa::Nak(), 10, 4, QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        errori.clear();
        reg.frame.clear();
        // A new driver for each row restarts the sequence at 1, which the check on the frames
        // below relies on.
        DITRON_CASIO &d = crea<DITRON_CASIO>();
        // A handler rather than a queued answer, because the last row needs every repeat refused:
        // one frame plus three repeats makes the four expected.
        reg.risposta = [&](const FrameDitron &) { return c.mossa; };
        EXPECT_EQ(d.InviaAperturaCassetto(), c.risultato);
        reg.risposta = nullptr;
        ASSERT_EQ(int(reg.frame.size()), c.frame);
        for (const FrameDitron &f : reg.frame)
            EXPECT_EQ(f.sequenza, 1) << "a repeat keeps its sequence byte";
        // An empty text has to become an empty list: a list holding one empty string would not
        // compare equal to it.
        EXPECT_EQ(errori, c.errore.isEmpty() ? QStringList() : QStringList{c.errore});
    }
}

TEST_F(DitronCasioTest, AFrameThePrinterTookIsNeverWrittenAgain)
{
    DITRON_CASIO &d = crea<DITRON_CASIO>();
    // The printer acknowledged the payment, then a refusal came: the payment
    // is not keyed a second time.
    reg.accoda(Mossa::Grezzo({kAck, kNak}));
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(reg.frame.size(), 1u);
    // A refusal before anything was taken is repeated, ten hundredths later.
    reg.frame.clear();
    // Only the first frame is refused. The repeat gets the register's normal answer, so the
    // payment ends with 0 after two frames.
    reg.accoda(Mossa::Nak());
    // The simulated clock keeps the waits of the earlier payment, so the pause is measured as a
    // difference.
    const qint64 prima = orologio.waitedMs();
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.frame.size(), 2u);
    EXPECT_GE(orologio.waitedMs() - prima, 100);
}

TEST_F(DitronCasioTest, ACheckByteThatComesLateIsNoRefusal)
{
    DITRON_CASIO &d = crea<DITRON_CASIO>();
    // The packet's check byte (here the value of NAK) comes only once the
    // next frame is out.
    const QByteArray corpo = Dati({'S', 0, 0});
    // The check byte is the XOR of sequence, data and the closing 3, so this sequence is solved
    // backwards: 21 ^ 83 ^ 3 = 69, and 69 ^ 83 ^ 0 ^ 0 ^ 3 gives 21 again.
    const int seq = 21 ^ 'S' ^ 3;
    // The first read lacks the check byte, and the two empty reads hold it back until the first
    // command has already returned.
    reg.accoda(Mossa::Grezzo({kAck + FakeDitron::Pacchetto(seq, corpo, false), QByteArray(), QByteArray(), kNak}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_EQ(reg.frame.size(), 2u) << "the second frame is not written again";
}

TEST_F(DitronCasioTest, ALineThatNeverSendsAPacketDoesNotGrowTheBuffer)
{
    DITRON_CASIO &d = crea<DITRON_CASIO>();
    // Together the two reads bring 12000 bytes, more than the 8192 the buffer may hold, so the
    // driver has to drop some of them while it waits.
    reg.accoda(Mossa::Grezzo({QByteArray(6000, 'x'), QByteArray(6000, 'y')}));
    EXPECT_EQ(d.InviaAperturaCassetto(), StatoEcr::TimeOut);
    EXPECT_LE(d.RxBuffer.size(), 8192);
}

TEST_F(DitronCasioTest, SequencesOfItsLevels)
{
    struct Caso { const char *ini; QByteArray giornale; QByteArray chiusura; };
    // Code 16 opens the journal and 17 the closing; the level picks the keys after it. Without
    // settings they are 69 69 49, level 1 leaves 49 alone and level 2 gives 69 49.
    const Caso casi[] = {
        {"", Dati({'A', 16, 69, 69, 49}), Dati({'A', 17, 69, 69, 49})},
        {"XREPORTLEVEL=1\r\nZREPORTLEVEL=1\r\n", Dati({'A', 16, 49}), Dati({'A', 17, 49})},
        {"XREPORTLEVEL=2\r\nZREPORTLEVEL=2\r\n", Dati({'A', 16, 69, 49}), Dati({'A', 17, 69, 49})},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ini);
        DITRON_CASIO &d = crea<DITRON_CASIO>(QByteArray("[17]\r\n") + c.ini);
        EXPECT_EQ(d.InviaGiornaleIVA(), 0);
        EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
        // The journal is followed by code 15, the closing by the payment key 49 and then 15, five
        // frames in this order.
        EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{c.giornale, Dati({'A', 15}), c.chiusura, Dati({'A', 49}),
                                                             Dati({'A', 15})}));
    }
    // A level of -1 switches the journal off: the call succeeds and writes nothing.
    DITRON_CASIO &d = crea<DITRON_CASIO>("[17]\r\nXREPORTLEVEL=-1\r\n");
    EXPECT_EQ(d.InviaGiornaleIVA(), 0);
    EXPECT_TRUE(reg.frame.empty());
    // A closing the printer refused ends there.
    reg.accoda(Mossa::Rifiuto(1));
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::FrameRifiutato);
    EXPECT_EQ(reg.frame.size(), 1u);
}

TEST_F(DitronCasioTest, LinesTextsAndTheConnectionTest)
{
    DITRON_CASIO &d = crea<DITRON_CASIO>();
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(d.InviaTesto(QString()), 0);
    // The description follows whatever the line gave.
    reg.accoda(Mossa::Rifiuto(0));
    EXPECT_EQ(d.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Pane"), Currency(), 0),
              StatoEcr::FrameRifiutato);
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{"S", Dati({'A', 19, 2, 3, 0, 56}),
                                                         Dati({'A', 2, 27, 1, 13, 5, 10, 75}),
                                                         Dati({'A', 19, 6, 3, 0, 'P', 'a', 'n', 'e', 56})}));
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(1), 200, QStringLiteral("Pane"), Currency(), 0),
              StatoEcr::FuoriIntervallo);
    EXPECT_EQ(d.GetSerialNo(), QString());
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_TRUE(reg.frame.empty());
    // A text length of 0 turns texts off; the call still succeeds.
    stato().MaxTextLen = 0;
    EXPECT_EQ(d.InviaTesto(QStringLiteral("x")), 0);
    EXPECT_TRUE(reg.frame.empty());
}
