// The DITRON driver (model 1) on the fake register: frames byte for byte,
// the answers of the receive event, the key sequences of its members.
#include "fiscal/drivers/ditron/DITRON.h"
#include "fiscal/ditron/support/ProvaDitron.h"
#include "platform/Ansi.h"

namespace {

// Drives one driver at a time against the fake register: an answer is queued, a member is called,
// and its result is compared with the frames, errors and acknowledgements recorded. The register
// outlives the drivers, so tests clear its records when they create another one, and prendiDati
// both returns the data and empties them.
class DitronTest : public ProvaDitron
{
};

const QByteArray kRifiutoComando = "10 Il registratore ha rifiutato il comando: comando non eseguibile";

} // namespace

TEST_F(DitronTest, FramesAndTheNestedAcks)
{
    // The second field is how many ACKs the driver returns for each frame: one for the register's
    // ACK and one for its packet, or the packet's alone when the nested one is disabled.
    struct Caso { const char *ini; int ackPerFrame; };
    for (const Caso &c : {Caso{"", 2}, Caso{"[1]\r\nDISABLENESTEDACK=1\r\n", 1}}) {
        SCOPED_TRACE(c.ini);
        reg.ackRicevuti = 0;
        reg.frame.clear();
        DITRON &d = crea<DITRON>(c.ini);
        EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
        EXPECT_EQ(d.InviaRiga(2, Currency::fromDouble(1.5), 1, QString(), Currency(), 0), 0);
        ASSERT_EQ(reg.frame.size(), 2u);
        EXPECT_EQ(reg.frame[0].grezzo, Dati({16, 2, 1, 0, 0, 0, 5, 16, 3, 1 ^ 5 ^ 3}));
        // The sequence advances with each command: the first frame carries 1, this one 2.
        EXPECT_EQ(reg.frame[1].sequenza, 2);
        EXPECT_EQ(reg.frame[1].dati, Dati({'A', 2, 27, 1, 13, 5, 10, 75}));
        // The register's ACK is answered unless switched off; every packet is.
        reg.turno();
        // Two frames were answered, so 4 acknowledgements by default and 2 with the setting.
        EXPECT_EQ(reg.ackRicevuti, 2 * c.ackPerFrame);
    }
    // An ACK and the packet in one read: both handled in the same event.
    reg.accoda(Mossa::Grezzo({QByteArray(1, 6) + FakeDitron::Pacchetto(3, Dati({'S', 0, 0}))}));
    reg.ackRicevuti = 0;
    // Created again without settings, because the driver left by the loop has the nested ACK
    // disabled.
    DITRON &d = crea<DITRON>();
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    reg.turno();
    EXPECT_EQ(reg.ackRicevuti, 2);
    EXPECT_TRUE(errori.isEmpty());
}

TEST_F(DitronTest, SingleByteAnswersAndSilence)
{
    struct Caso { const char *nome; Mossa mossa; const char *ini; QString errore; };
    // None of these answers is a packet, so none ends the wait. NAK, BEL and ESC raise an error on
    // the way, and IGNOREERR silences the one for BEL without changing the result.
    const Caso casi[] = {
        {"lone ACK", Mossa::SoloAck(), "", QString()},
        {"silence", Mossa::Silenzio(), "", QString()},
        {"NAK", Mossa::Nak(), "", QStringLiteral("10 Il registratore ha ritornato NAK")},
        {"BEL", Mossa::Bel(), "",
         QStringLiteral("10 Il registratore ha restituito un errore di ricezione dati. Questo potrebbe essere causato "
                        "da errori nei dati o da problemi di collegamento")},
        {"BEL ignored", Mossa::Bel(), "[1]\r\nIGNOREERR=1\r\n", QString()},
        {"ESC", Mossa::Esc(), "",
         QStringLiteral("10 Il registratore ha restituito una segnalazione di SKIP. Questo significa che è occupato o "
                        "ha problemi di collegamento")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        errori.clear();
        reg.frame.clear();
        DITRON &d = crea<DITRON>(c.ini);
        reg.accoda(c.mossa);
        const qint64 prima = orologio.waitedMs();
        // The payment gives up only after more than ten simulated seconds, even when a NAK or a
        // BEL came at once.
        EXPECT_EQ(d.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), StatoEcr::TimeOut);
        EXPECT_GT(orologio.waitedMs() - prima, 10000);
        // Nothing is ever sent again: a payment whose answer was lost is not keyed twice.
        EXPECT_EQ(reg.frame.size(), 1u);
        EXPECT_EQ(errori, c.errore.isEmpty() ? QStringList() : QStringList{c.errore});
        // A lenient member goes on.
        reg.accoda(c.mossa);
        // The same answer to a text is tolerated: the call returns 0 where the payment failed.
        EXPECT_EQ(d.InviaTesto(QStringLiteral("X")), 0);
    }
}

TEST_F(DitronTest, ARefusedCommandIsAFailure)
{
    DITRON &d = crea<DITRON>();
    reg.accoda(Mossa::Rifiuto(1));
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("Pane"), Currency(), 0), StatoEcr::FrameRifiutato);
    EXPECT_EQ(reg.frame.size(), 1u) << "no description after a refused line";
    EXPECT_EQ(errori, QStringList{QString::fromUtf8(kRifiutoComando)});
    reg.turno();
    // One for the ACK that comes ahead of the packet and one for the packet that carries the
    // refusal.
    EXPECT_EQ(reg.ackRicevuti, 2) << "the refusal is acknowledged";

    MsgBoxRecorder::instance().clear();
    reg.accoda(Mossa::Rifiuto(3));
    EXPECT_EQ(d.InviaAperturaCassetto(), StatoEcr::FrameRifiutato);
    // Reason 3 also opens a message box on this model; the operator has to act on the register.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Verificare ECR: emulazione tastier disattivata"});
    // The next command is answered on its own.
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
}

TEST_F(DitronTest, TheRegistersEscapedSequenceByteAndItsCheckByte)
{
    DITRON &d = crea<DITRON>();
    // The register's packet with sequence 16: its status byte still reads.
    reg.accoda(Mossa::Grezzo({QByteArray(1, 6), FakeDitron::Pacchetto(16, Dati({'S', 8, 5}))}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    // Status bit 8 raises an error with the number from the next byte, yet the command still
    // counts as done and returns 0.
    EXPECT_EQ(errori, QStringList{"10 Errore registratore n. 5"});
    errori.clear();

    // A check byte that comes in a read of its own (here the value of NAK)
    // is no answer of the register.
    const QByteArray corpo = Dati({'S', 0, 0});
    // Solved backwards from the check byte wanted: 21 ^ 83 ^ 3 = 69, and the two zeros of the body
    // change nothing.
    const int seq = 21 ^ 'S' ^ 3;
    // Makes sure of the premise: if the check byte were not 21, the test below would pass without
    // proving anything.
    ASSERT_EQ(FakeDitron::Pacchetto(seq, corpo).right(1), QByteArray(1, 21));
    // The check byte arrives alone in the third read. Taken as an answer it would raise the NAK
    // error, during this command or the next.
    reg.accoda(Mossa::Grezzo({QByteArray(1, 6), FakeDitron::Pacchetto(seq, corpo, false), QByteArray(1, 21)}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_TRUE(errori.isEmpty()) << errori.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DitronTest, ClosingJournalAndReportAnswerTheirWait)
{
    struct Caso { const char *livello; QByteArray chiusura; };
    // Level 0 keys 69 69 49, level 1 keys 49 49 and level 2 a single 49; an unknown level such as
    // 5 falls back to the keys of 0.
    const Caso casi[] = {{"0", Dati({'A', 17, 69, 69, 49})}, {"1", Dati({'A', 17, 49, 49})},
                         {"2", Dati({'A', 17, 49})}, {"5", Dati({'A', 17, 69, 69, 49})}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.livello);
        DITRON &d = crea<DITRON>(QByteArray("[1]\r\nZREPORTLEVEL=") + c.livello + "\r\n");
        reg.frame.clear();
        EXPECT_EQ(d.InviaChiusuraFiscale(), 0);
        EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{c.chiusura, Dati({'A', 49}), Dati({'A', 15})}));
    }
    DITRON &d = crea<DITRON>();
    reg.frame.clear();
    // A closing the register did not answer is not followed by the payment key.
    reg.accoda(Mossa::Silenzio());
    // The closing stops at its first failure: neither the payment key 49 nor code 15 goes out.
    EXPECT_EQ(d.InviaChiusuraFiscale(), StatoEcr::TimeOut);
    EXPECT_EQ(reg.frame.size(), 1u);
    reg.frame.clear();
    reg.accoda(Mossa::Rifiuto(2));
    EXPECT_EQ(d.InviaGiornaleIVA(), StatoEcr::FrameRifiutato);
    // The journal differs from the closing: code 15 follows even after a refusal, and the result
    // is still that of the first frame. The report below does the same after a silence.
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 16, 69, 69, 49}), Dati({'A', 15})}));
    reg.accoda(Mossa::Silenzio());
    EXPECT_EQ(d.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 16, 69, 69, 69, 49}), Dati({'A', 15})}));
}

TEST_F(DitronTest, OutOfRangeValuesAreRefusedBeforeAnythingGoesOut)
{
    DITRON &d = crea<DITRON>();
    // The department key is 74 plus the department and has to fit in a byte: 181 gives 255, 182
    // would give 256.
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(3), 182, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    // A line that was refused leaves the receipt total untouched.
    EXPECT_EQ(d.TotaleScontrino, Currency());
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(3), 181, QString(), Currency(), 0), 0);
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 1, 27, 3, 13, 10, 10, 255})}));

    // Raised so that the texts below are not cut to the usual length before the range check sees
    // them.
    stato().MaxTextLen = 300;
    // The length byte of a text holds its length plus two: 254 would need 256, while 253 just fits
    // with 255.
    const QString lungo(254, QLatin1Char('x'));
    EXPECT_EQ(d.InviaTesto(lungo), StatoEcr::FuoriIntervallo);
    // The description is checked before the line is sent; otherwise the line would be keyed and
    // only its text would fail.
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(3), 1, lungo, Currency(), 0), StatoEcr::FuoriIntervallo);
    // The length byte of this frame is the bare length, so the first value that does not fit is
    // 256.
    EXPECT_EQ(d.InviaCodiceFiscale(QString(256, QLatin1Char('A'))), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(reg.frame.empty());
    EXPECT_EQ(d.InviaTesto(lungo.left(253)), 0);
    ASSERT_EQ(reg.frame.size(), 1u);
    // The third data byte is the length, 253 + 2. The cast matches the element type of the array,
    // where 255 may be negative.
    EXPECT_EQ(reg.frame[0].dati.at(2), char(255));
}

TEST_F(DitronTest, TextsGoOutAsTypedWithoutControlBytes)
{
    DITRON &d = crea<DITRON>();
    // Control bytes go before the cut to 30 characters: the blank and "Caffè" take 6, which leaves
    // room for 24 of the 40 z. The leading blank stays, and the length byte is 30 + 2 = 32.
    EXPECT_EQ(d.InviaTesto(QStringLiteral(" Caff\x01è\r\n") + QString(40, QLatin1Char('z'))), 0);
    // The literal is split so that the digits after \x10 are not read as part of the escape.
    // Blanks and control bytes are removed and the letters raised, which leaves 11 characters.
    EXPECT_EQ(d.InviaCodiceFiscale(QStringLiteral("rss mra\x10" "80a01")), 0);
    const std::vector<QByteArray> dati = reg.prendiDati();
    // The accented letter is a single byte in the ANSI code page, so characters and bytes count
    // the same here.
    const QByteArray testo = QByteArray(" ") + ToAnsi(QStringLiteral("Caffè")) + QByteArray(24, 'z');
    ASSERT_EQ(dati.size(), 2u);
    EXPECT_EQ(dati[0], Dati({'A', 19, 32, 3, 0}) + testo + Dati({56}));
    EXPECT_EQ(dati[1], Dati({'A', 2, 35, 19, 11}) + "RSSMRA80A01" + Dati({145}));

    // An empty text sends nothing.
    EXPECT_EQ(d.InviaTesto(QString()), 0);
    EXPECT_TRUE(reg.frame.empty());
}

TEST_F(DitronTest, ShortPacketsSerialNumberAndQuery)
{
    DITRON &d = crea<DITRON>();
    // Packets that end before their status byte or their number.
    reg.accoda(Mossa::Grezzo({QByteArray(1, 6), FakeDitron::Pacchetto(1, "S")}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    reg.accoda(Mossa::Grezzo({QByteArray(1, 6), FakeDitron::Pacchetto(1, Dati({'S', 8}))}));
    EXPECT_EQ(d.InviaAperturaCassetto(), 0);
    EXPECT_TRUE(errori.isEmpty()) << "no error number is made up";

    EXPECT_EQ(d.GetSerialNo(), QStringLiteral("DT12345678"));
    // Only the last frame is looked at, since the two drawer commands above are still in the
    // record.
    EXPECT_EQ(reg.prendiDati().back(), QByteArray("T"));
    reg.accoda(Mossa::Matricola("AB1"));
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("AB1"));
    reg.accoda(Mossa::Silenzio());
    // A request that fails gives two ERR marks, a key that is not known gives one. Keys are
    // matched with their case, so "mat" below is unknown and is echoed as it was written.
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(d.Query(QStringLiteral("mat")), QStringLiteral("mat: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    // Without a port the request fails inside and gives nothing.
    DITRON senzaPorta(stato());
    EXPECT_EQ(senzaPorta.GetSerialNo(), QString());
}

TEST_F(DitronTest, TheSequenceByteEscapesAtSixteenAndWraps)
{
    DITRON &d = crea<DITRON>();
    // The field holds the last sequence used and is advanced before sending, so 14 makes the next
    // two frames 15 and 16.
    d.Sequenza = 14;
    for (int i = 0; i < 2; ++i)
        d.InviaAperturaCassetto();
    // 255 is followed by 0 and then 1; the counter wraps as a byte does.
    d.Sequenza = 254;
    for (int i = 0; i < 3; ++i)
        d.InviaAperturaCassetto();
    ASSERT_EQ(reg.frame.size(), 5u);
    EXPECT_EQ(reg.frame[0].grezzo, Dati({16, 2, 15, 0, 0, 0, 'A', 37, 16, 3, 15 ^ 'A' ^ 37 ^ 3}));
    // The sequence 16 is sent twice, but the check byte counts it once.
    EXPECT_EQ(reg.frame[1].grezzo, Dati({16, 2, 16, 16, 0, 0, 0, 'A', 37, 16, 3, 16 ^ 'A' ^ 37 ^ 3}));
    EXPECT_EQ(reg.frame[2].sequenza, 255);
    EXPECT_EQ(reg.frame[3].sequenza, 0);
    EXPECT_EQ(reg.frame[4].sequenza, 1);
    // The fake register could read all five frames, the escaped one included.
    EXPECT_EQ(reg.frameErrati, 0);
}

TEST_F(DitronTest, SaleLinesDiscountsAndPayments)
{
    DITRON &d = crea<DITRON>();
    // Sends nothing, as the first row finds only its own frame; the total starts from zero.
    d.InviaAperturaScontrino(1, QString());
    struct Riga { float qta; double prezzo; int reparto; double sv; float sconto; QByteArray dati; double totale; };
    // The totals run on from row to row, so the order matters. A return has 28 ahead of its
    // quantity and takes 3 off; quantity 0 presses the department key alone and adds nothing. In
    // the third row 1,00 less 100% adds 0. In the fourth 0,4% rounds to no digits, leaving key 32
    // alone, yet the total grows by 10,04. The last two take off 1,50 with key 33 and add 0,50
    // with key 34.
    const Riga righe[] = {
        {-1, 3, 2, 0, 0, Dati({'A', 28, 1, 27, 3, 13, 10, 10, 76}), -3},
        {0, 3, 2, 0, 0, Dati({'A', 76}), -3},
        {0.5f, 2, 1, 0, 100, Dati({'A', 10, 13, 5, 10, 10, 27, 2, 13, 10, 10, 75, 1, 10, 10, 13, 10, 10, 31}), -3},
        {1, 10, 1, 0, -0.4f, Dati({'A', 1, 27, 1, 10, 13, 10, 10, 75, 32}), 7.04},
        {1, 10, 3, 1.5, 0, Dati({'A', 1, 27, 1, 10, 13, 10, 10, 77, 1, 13, 5, 10, 33}), 15.54},
        {1, 10, 3, -0.5, 0, Dati({'A', 1, 27, 1, 10, 13, 10, 10, 77, 10, 13, 5, 10, 34}), 26.04},
    };
    for (const Riga &r : righe) {
        SCOPED_TRACE(r.totale);
        EXPECT_EQ(d.InviaRiga(r.qta, Currency::fromDouble(r.prezzo), r.reparto, QString(), Currency::fromDouble(r.sv),
                              r.sconto), 0);
        EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{r.dati});
        EXPECT_EQ(d.TotaleScontrino, Currency::fromDouble(r.totale));
    }
    // The percentage comes first, as whole digits 1 10 with key 31, then the amount with key 33.
    EXPECT_EQ(d.InviaSubtotale(Currency::fromUnits(1), 10), 0);
    // A discount of 100% is not applied to a subtotal: only key 69 goes out and the total stays.
    EXPECT_EQ(d.InviaSubtotale(Currency(), 100), 0);
    EXPECT_EQ(reg.prendiDati(), (std::vector<QByteArray>{Dati({'A', 69, 1, 10, 31, 1, 13, 10, 10, 33}), Dati({'A', 69})}));
    // 10% of 26,04 is rounded to 2,60, and with the amount of 1 the total becomes 22,44.
    EXPECT_EQ(d.TotaleScontrino, Currency::fromDouble(26.04 - 2.60 - 1));

    struct Pagamento { QString tipo; int num; double importo; QByteArray dati; };
    // With amount 0, "C" presses its key alone, while "A" keys the receipt total, 22,44. A payment
    // number of 3 or 4 picks key 51 or 52 in place of the type's own; 7 is out of range and falls
    // back to 49, even for type "A".
    const Pagamento pagamenti[] = {
        {"C", 0, 0, Dati({'A', 49})},
        {"A", 0, 0, Dati({'A', 2, 2, 13, 4, 4, 51})},
        {"N", 0, 1, Dati({'A', 1, 13, 10, 10, 50})},
        {"R", 0, 1, Dati({'A', 1, 13, 10, 10, 54})},
        {"B", 0, 1, Dati({'A', 1, 13, 10, 10, 54})},
        {"CM", 0, 1, Dati({'A', 1, 13, 10, 10, 49})},
        {"C", 3, 1, Dati({'A', 1, 13, 10, 10, 51})},
        {"A", 7, 1, Dati({'A', 1, 13, 10, 10, 49})},
        {"C", 4, 1, Dati({'A', 1, 13, 10, 10, 52})},
    };
    for (const Pagamento &p : pagamenti) {
        SCOPED_TRACE(p.tipo.toStdString() + std::to_string(p.num));
        EXPECT_EQ(d.InviaTotale(Currency::fromDouble(p.importo), p.tipo, p.num), 0);
        EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{p.dati});
    }
    // A total below zero cannot be keyed as an amount, so "A" presses its key alone.
    d.TotaleScontrino = Currency::fromUnits(-1);
    EXPECT_EQ(d.InviaTotale(Currency(), QStringLiteral("A"), 0), 0);
    EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{Dati({'A', 51})});
}

TEST_F(DitronTest, SettingsOfItsSection)
{
    // USEENQ=2 makes the connection test send the status request "S" in place of the single byte
    // 5. A negative delay counts as none.
    DITRON &d = crea<DITRON>("[1]\r\nUSEENQ=2\r\nCOMMANDDELAY=-5\r\n");
    qint64 prima = orologio.waitedMs();
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(reg.prendiDati(), std::vector<QByteArray>{"S"});
    EXPECT_LT(orologio.waitedMs() - prima, 200);

    // DEBUG counts here because it stands in this driver's own section. The delay is in hundredths
    // of a second, so 50 is the 500 ms checked below.
    DITRON &e = crea<DITRON>("[1]\r\nCOMMANDDELAY=50\r\nDEBUG=1\r\n");
    EXPECT_TRUE(stato().DebugAttivo);
    prima = orologio.waitedMs();
    EXPECT_EQ(e.InviaTesto(QString()), 0);
    EXPECT_GE(orologio.waitedMs() - prima, 500) << "an empty text only pauses";
    EXPECT_TRUE(reg.frame.empty());
    // With this flag the connection test reports success without asking the register.
    e.fNoTest = true;
    EXPECT_EQ(e.VerificaRegistratoreConnesso(), 0);
    EXPECT_TRUE(reg.frame.empty());
}
