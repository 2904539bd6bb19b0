// The ELA GES driver on a fake printer: the frame rules byte for byte, the
// receipt's commands on both variants, the status table with its boxes and
// with f_silent, the three attempts and what ends them, and the faults of
// the old driver (texts that break frames, a lost answer sent again, an
// unbounded XOFF wait, a paper end that clears itself for ever, the
// customer's code in the trace).
#include "BancoEla.h"
#include "fiscal/drivers/olivetti/ElaFrame.h"
#include "fiscal/drivers/olivetti/OLIVETTIELAGES10.h"
#include "shell/clsLogFile.h"

namespace {

// The tests share one cycle: avvia(16) starts the driver, fake.accoda queues what the printer will
// answer next, a call on reg runs the exchange, and comandi() hands back the commands sent since
// it was last read. Because reading empties that list, a bare comandi() before a step discards
// earlier traffic.
class ElaGesTest : public BancoEla
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, so that nothing it does to fake can undo the flag set
        // after it.
        BancoEla::SetUp();
        fake.ackPrima = true;
    }
    // Call this only after avvia(16): the cast result is dereferenced unchecked, so with no
    // driver, or one of another type, it would go through a null pointer.
    OLIVETTIELAGES10 &driver() { return *dynamic_cast<OLIVETTIELAGES10 *>(reg.driver()); }
};

} // namespace

// The frame is STX, the body, its sum as four hexadecimal digits, then ETX. The sum covers the
// body alone: for $1033 it is 36+49+48+51+51 = 235, sent as 00EB. Each field is preceded by one
// character holding its length plus 32, so "1" travels as !1 and an empty field as a single space.
TEST(ElaFrame, BodiesSumsAndAnswers)
{
    using ela::Corpo;
    // min is the number of leading fields that are sent even when empty; {"1", "", ""} with 3 ends
    // in two spaces, one length character for each empty field.
    struct Caso { QByteArray codice; std::vector<QByteArray> campi; int min; QByteArray frame; };
    const Caso casi[] = {
        {"1033", {}, 0, QByteArray::fromHex("0224313033333030454203")},
        {"1030", {"1", "1"}, 2, QByteArray::fromHex("022431303330213121313031384303")},
        {"1020", {"1", "", ""}, 3, QByteArray::fromHex("022431303230213120203031373903")},
        // A field that is neither sent by MinCampi nor full ends the body.
        {"1020", {"1", "", "X"}, 1, ela::BuildFrame(QByteArray("$1020!1"))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice.toStdString());
        EXPECT_EQ(ela::BuildFrame(Corpo(c.codice, c.campi, c.min)), c.frame);
    }
    // A field past 223 characters and a sum past 32767 cannot be framed.
    EXPECT_THROW(Corpo("112", {QByteArray(224, 'A')}, 1), AppError);
    // 223 is the longest field because 223 + 32 = 255, the largest length character that fits in
    // one byte.
    EXPECT_NO_THROW(Corpo("112", {QByteArray(223, 'A')}, 1));
    // 300 times 'z' (122) sums to 36600, which is past the limit.
    EXPECT_THROW(ela::BuildFrame(QByteArray(300, 'z')), AppError);

    // The answer: code and four fields, each length checked against the frame.
    const ela::Risposta r = ela::LeggiRisposta(FakeEla::FrameRisposta("1302", {"0", "", "99MEY", "12.50", "x"}));
    EXPECT_EQ(r.codice, "1302");
    EXPECT_EQ(r.campi[0], "0");
    EXPECT_EQ(r.campi[2], "99MEY");
    EXPECT_EQ(r.campi[3], "12.50");
    // A field that claims more than the frame holds takes what is there.
    EXPECT_EQ(ela::LeggiRisposta(QByteArray("\x02$1302\x2a" "0000\x03")).campi[0], "");
    // An answer too short to hold a code and a sum throws, and so does the next one, where another
    // character stands in place of the $.
    EXPECT_THROW(ela::LeggiRisposta(QByteArray("\x02$1\x03")), AppError);
    EXPECT_THROW(ela::LeggiRisposta(QByteArray("\x02\x10" "1302!00000\x03")), AppError);
}

// The order of calls matters here, since each line changes the running total that the later
// percentages are taken from. The customer's code is only kept when it is given; it is printed in
// capitals just before the first payment.
TEST_F(ElaGesTest, AReceiptThroughTheFacade)
{
    avvia(16);
    ASSERT_NE(dynamic_cast<OLIVETTIELAGES10 *>(reg.driver()), nullptr);
    EXPECT_EQ(porta.RThreshold(), 0);
    EXPECT_EQ(reg.Stato().MaxTextLen, 20);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("0224313033333030454203"));
    comandi();

    EXPECT_EQ(reg.InviaAperturaScontrino(3, QStringLiteral("LOTTERIA")), 0);
    EXPECT_EQ(ultimoFrame(), QByteArray::fromHex("022431303230213120203031373903"));
    EXPECT_EQ(reg.InviaCodiceFiscale(QStringLiteral("rssmra80a01h501u")), 0);
    // 1.5 x 2.00 = 3.00 goes to the total, while the printer receives the unit price and the
    // quantity as separate fields.
    EXPECT_EQ(reg.InviaRiga(1.5F, euro(200), 3, QStringLiteral("Caffè"), Currency(), 0), 0);
    EXPECT_EQ(driver().TotaleScontrino, euro(300));
    // With quantity 0 the line leaves the quantity field empty and adds nothing to the total, and
    // the text is cut to MaxTextLen, 20 characters. A negative discount is a surcharge, so -2.50
    // goes out as type 4 and adds 2.50.
    EXPECT_EQ(reg.InviaRiga(0, euro(100), 1, QStringLiteral("Descrizione lunga oltre venti"), euro(-250), 0), 0);
    // A negative quantity changes the command to 1023 and is sent as a positive 2. The total falls
    // by 3.00, then by the 0.50 discount.
    EXPECT_EQ(reg.InviaRiga(-2, euro(150), 2, QStringLiteral("Reso"), euro(50), 0), 0);
    // When both an amount and a positive percentage are given, the percentage wins: 5 % of 5.00
    // takes off 0.25 and the 2.00 is not sent.
    EXPECT_EQ(reg.InviaRiga(0.5F, euro(1000), 2, QStringLiteral("Mezzo"), euro(200), 5), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), 10), 0);
    // Here the amount wins, because the percentage is negative: 1.00 is taken off and -100 is left
    // out. The total goes from 6.75 to 6.07 with the 10 %, then to 5.07.
    EXPECT_EQ(reg.InviaSubtotale(euro(100), -100), 0);
    EXPECT_EQ(reg.InviaTotale(euro(500), QStringLiteral("C"), 0), 0);
    // This zero payment and the close after it add a single 1030|1|1 between them, with no amount.
    // Payments do not lower TotaleScontrino on this driver, which is why it still reads 5.07 at
    // the end.
    EXPECT_EQ(reg.InviaTotale(Currency(), QStringLiteral("CM"), 7), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(3), 0);
    EXPECT_EQ(comandi(), QStringList({
        "1020|1||",
        "1021|1||3||1|Caffè|2.00|1.5|||||",
        "1021|1||1||1|Descrizione lunga ol|1.00||||||1", "1025|4|0|MAGG. ASS.|2.5",
        "1023|1||2||1|Reso|1.50|2|||||", "1025|2|0|SCONTO ASS.|.5",
        "1021|1||2||1|Mezzo|10.00|.5|||||", "1025|1|0|SCONTO 5%|5",
        "1028", "1025|1|0|SCONTO 10%|10",
        "1028", "1025|2|0|SCONTO 1|1",
        "112|****************|0|1|3", "112|Codice fiscale|0|1|3", "112|RSSMRA80A01H501U|0|1|3",
        "112|****************|0|1|3", "1030|1|1||5.00",
        "1030|1|1"}));
    // 3.00 + 0 + 2.50 - 3.00 - 0.50 + 5.00 - 0.25, less 10 % (0.68), less 1.00.
    EXPECT_EQ(driver().TotaleScontrino, euro(507));
    // The wait lets an ACK still on its way arrive before the count; each command the fake
    // recorded must be matched by one ACK.
    orologio.wait(10, true);
    EXPECT_EQ(fake.ackRicevuti, int(fake.comandi.size()));

    // The fiscal close is two commands, 1080|10 and then 1081; the other calls here send one each.
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(reg.InviaGiornaleIVA(), 0);
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    EXPECT_EQ(reg.InviaAperturaCassetto(), 0);
    EXPECT_EQ(reg.InviaConferma(), 0);
    EXPECT_EQ(reg.GetSerialNo(), QStringLiteral("99MEY012345"));
    EXPECT_EQ(comandi(), QStringList({"1080|10", "1081", "1080|1", "1080|4", "1029|1", "1030|1|1", "1302|1"}));

    // A return document needs the RT mode.
    const QDateTime d(QDate(2024, 3, 3), QTime(0, 0));
    EXPECT_EQ(reg.Stato().ModoRT, false);
    // The refused call must send nothing: the list read below holds just the 1020|2 of the
    // accepted one.
    EXPECT_EQ(driver().InviaAperturaPraticaReso(d, 1, 2, QString(), QString()), StatoEcr::NonSupportato);
    reg.Stato().ModoRT = true;
    EXPECT_EQ(driver().InviaAperturaPraticaReso(d, 1, 2, QString(), QString()), 0);
    EXPECT_EQ(comandi(), QStringList({"1020|2||"}));
}

// On this variant the adjustments carry no text and put the value, with two decimals, in the last
// field. Percentages are type 1 for a discount of 10 and type 3 for -12.5, which is sent without
// its sign.
TEST_F(ElaGesTest, TheNettunaVariantAndThePaymentCodes)
{
    // The spaces and small letters around the model name are deliberate: the setting has to be
    // recognised all the same.
    avvia(16, {QStringLiteral("MODELLO= nettuna500 "), QStringLiteral("EXTENDED_TOTAL=1"),
               QStringLiteral("OPEN_DRW_ON_FIS_CLOSE=1")});
    EXPECT_EQ(reg.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg.InviaRiga(1, euro(1000), 1, QStringLiteral("X"), euro(-250), 0), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(reg.InviaSubtotale(Currency(), -12.5F), 0);
    // A, N, R and B give 2, 3, 4 and 4 although 7 is passed with all of them; only CM goes out as
    // 7.
    for (const char *tipo : {"A", "N", "R", "B", "CM"})
        EXPECT_EQ(reg.InviaTotale(euro(100), QString::fromLatin1(tipo), 7), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    const QStringList c = comandi();
    // mid(1) skips the command sent at start-up, which was not drained here. The 12.50 on the two
    // displays is the printer's answer to 1302|10|1, not the sum of these lines. The 1029|1 comes
    // ahead of the 1080|10 of the fiscal close.
    EXPECT_EQ(c.mid(1), QStringList({"1020|1||", "1021|1||1||1|X|10.00|1|||||", "1025|4|1||2.50", "1028",
                                     "1025|1|1||10.00", "1028", "1025|3|1||12.50",
                                     "1030|2|1||1.00", "1030|3|1||1.00", "1030|4|1||1.00", "1030|4|1||1.00",
                                     "1030|7|1||1.00",
                                     "1302|10|1", "312|1|Totale 12.50", "312|2|            ",
                                     "212|1|Totale 12.50", "212|2|            ",
                                     "1029|1", "1080|10", "1081"}));
}

// Once the operator has confirmed a box the call returns 0 and the command is not sent again. With
// f_silent the same states return 30 for paper and 1 for the cover, and 998 is not cleared with
// 1099.
TEST_F(ElaGesTest, EveryStatusWithItsBoxOrSilence)
{
    avvia(16);
    const char *carta = "Controllare la carta sul registratore di cassa e premere OK per proseguire";
    const char *coperchio = "Chiudere il coperchio del registratore di cassa e premere OK per proseguire";
    const char *alloggiamento =
        "Controllare il coperchio dell'alloggiamento carta sul registratore di cassa e premere OK per proseguire";
    // dettaglio matters for state 8, where its digits are read by position: 000100 asks for the
    // paper housing, 000120 for the paper and then the housing. All zeros, or fewer digits as in
    // 0001, name no cause and give a plain 1.
    struct Caso { QByteArray stato, dettaglio; bool silent; long esito; QStringList box; QStringList dopo; };
    const std::vector<Caso> casi = {
        {"0", "", false, 0, {}, {}},
        {"", "", false, 0, {}, {}},
        {"12", "", true, 0, {}, {}},
        {"6", "", false, 0, {coperchio}, {}},
        {"6", "", true, 1, {}, {}},
        {"7", "", false, 0, {carta}, {}},
        {"15", "", true, 30, {}, {}},
        {"998", "", false, 0, {carta}, {"1099"}},
        {"998", "", true, 30, {}, {}},
        {"999", "", false, 2, {}, {}},
        {"8", "000100", false, 0, {alloggiamento}, {}},
        {"8", "000120", false, 0, {carta, alloggiamento}, {}},
        {"8", "000002", true, 30, {}, {}},
        {"8", "000000", false, 1, {}, {}},
        {"8", "0001", true, 1, {}, {}},
        {"5", "", false, 1, {}, {}},
        {"07", "", false, 1, {}, {}},   // compared as text
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.stato.toStdString() + "/" + c.dettaglio.toStdString() + (c.silent ? " silent" : ""));
        driver().f_silent = c.silent;
        MsgBoxRecorder::instance().clear();
        comandi();
        // The detail has to be the fourth field of the answer, hence the two empty ones before it.
        fake.accoda(MossaEla::Risposta({c.stato, "", "", c.dettaglio}));
        EXPECT_EQ(reg.InviaRapportoTotali(), c.esito);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), c.box);
        EXPECT_EQ(comandi(), QStringList({"1080|4"}) + c.dopo);
    }
    // The clearing command's own answer is ignored, and a paper end in it
    // does not clear once more.
    driver().f_silent = false;
    // The first 998 answers the report and the second answers the 1099 it triggers; a second 1099
    // in the list would mean that the clearing calls itself.
    fake.accoda(MossaEla::Risposta({"998"}));
    fake.accoda(MossaEla::Risposta({"998"}));
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    EXPECT_EQ(comandi(), QStringList({"1080|4", "1099"}));
}

TEST_F(ElaGesTest, AttemptsAndWhatEndsThem)
{
    avvia(16);
    comandi();
    // A NAK sends the frame again at once; three NAKs end the exchange.
    fake.accoda(MossaEla::Nak());
    QDateTime da = orologio.now();
    // With the queue empty the fake gives its normal answer, so the second writing succeeds.
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    EXPECT_EQ(comandi(), QStringList({"1080|4", "1080|4"}));
    EXPECT_LT(da.secsTo(orologio.now()), 3);
    for (int i = 0; i < 3; ++i)
        fake.accoda(MossaEla::Nak());
    // Three NAKs use up the three attempts, and the result is the same as for silence.
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_EQ(comandi().size(), 3);

    // ACK alone, the answer a second later.
    const QByteArray risposta = FakeEla::FrameRisposta("1080", {"0"});
    // The answer is also cut after four bytes, so the driver has to join pieces from separate
    // reads before it looks at the frame.
    fake.accoda(MossaEla::Grezzo({QByteArray("\x06"), QByteArray(), QByteArray(), risposta.left(4), risposta.mid(4)}));
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    // XON and XOFF are taken out of the answer.
    fake.accoda(MossaEla::Grezzo({QByteArray("\x11\x13\x06") + risposta}));
    EXPECT_EQ(reg.InviaRapportoTotali(), 0);
    // Another code echoed, a stray character, an answer too short: no retry.
    struct Caso { MossaEla mossa; long esito; };
    // These are definite answers, even if wrong ones, so writing the command again could carry it
    // out twice. The last is a frame with nothing after the $, which gives Fallito and not
    // RispostaErrata.
    const Caso casi[] = {{MossaEla::Eco("1081", {"0"}), StatoEcr::RispostaErrata},
                         {MossaEla::Grezzo({QByteArray("?") + risposta}), StatoEcr::RispostaErrata},
                         {MossaEla::Grezzo({QByteArray("\x06\x02\x24\x03")}), StatoEcr::Fallito}};
    for (const Caso &c : casi) {
        comandi();
        fake.accoda(c.mossa);
        EXPECT_EQ(reg.InviaRapportoTotali(), c.esito);
        EXPECT_EQ(comandi().size(), 1);
    }
}

TEST_F(ElaGesTest, TimeoutsAndALostAnswer)
{
    avvia(16, {QStringLiteral("TIMEOUT=5")});
    // A TIMEOUT of 5 is raised to 10, and the time limits below are all built on 10 seconds an
    // attempt.
    EXPECT_EQ(driver().Timeout(), 10);
    comandi();
    // A receipt command whose answer is lost goes out once: the printer may
    // have printed it, and a second copy would be a second line.
    fake.risposta = [](const ComandoEla &) { return MossaEla::Silenzio(); };
    QDateTime da = orologio.now();
    EXPECT_EQ(reg.InviaRiga(1, euro(100), 1, QStringLiteral("X"), Currency(), 0), StatoEcr::TimeOut);
    // Three attempts of 10 s make 30: the driver waits through all of them although it wrote the
    // frame once.
    EXPECT_GE(da.secsTo(orologio.now()), 29);
    EXPECT_LE(da.secsTo(orologio.now()), 33);
    EXPECT_EQ(comandi().size(), 1);
    // The connection test asks again in each attempt.
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), StatoEcr::TimeOut);
    EXPECT_EQ(comandi().size(), 3);
    // An XOFF 8 s into an attempt gives it 10 s more; a flood of XOFF ends all the same.
    std::vector<QByteArray> pezzi(799, QByteArray());
    pezzi.push_back("\x13");
    fake.accoda(MossaEla::Grezzo(pezzi));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    // 8 s, 10 more after the XOFF, then two attempts of 10 make 38; without the restart it would
    // be 30.
    EXPECT_GE(da.secsTo(orologio.now()), 37);
    std::vector<QByteArray> flood;
    // One XOFF a second for 200 s, so a wait that restarted at every one would go far past the 50
    // s allowed.
    for (int i = 0; i < 200; ++i) {
        flood.insert(flood.end(), 99, QByteArray());
        flood.push_back("\x13");
    }
    fake.accoda(MossaEla::Grezzo(flood));
    da = orologio.now();
    EXPECT_EQ(reg.InviaRapportoTotali(), StatoEcr::TimeOut);
    EXPECT_LE(da.secsTo(orologio.now()), 50);
}

TEST_F(ElaGesTest, TextsThatWouldBreakTheFrameAndTheCustomersCodeInTheTrace)
{
    clsLogFile log;
    log.setFileName(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.LOG")));
    log.setActive(true);
    // The log is local to the test and reg outlives it, so the pointer is set back to null below
    // before the log is destroyed.
    reg.Stato().LogFile = &log;
    avvia(16, {QStringLiteral("DEBUG=1"), QStringLiteral("MAXTEXTLEN=40")});
    EXPECT_TRUE(reg.Stato().DebugAttivo);
    comandi();
    // Control characters are dropped, not replaced, so that a 0x03 inside a text cannot end the
    // frame early.
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("a\x02" "b\x03" "c\x15" "d")), 0);
    EXPECT_EQ(reg.Display(QStringLiteral("\x03riga"), QString(), 1), 0);
    // The code loses its space and hyphen as well as the control character. It reaches the
    // printer, and so could reach the trace, only with the payment on the next line.
    EXPECT_EQ(reg.InviaCodiceFiscale(QStringLiteral("RSS MRA-80A01\x03H501U")), 0);
    EXPECT_EQ(reg.InviaTotale(euro(100), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(comandi(), QStringList({"112|abcd|0|1|3", "312|1|riga", "112|****************|0|1|3",
                                      "112|Codice fiscale|0|1|3", "112|RSSMRA80A01H501U|0|1|3",
                                      "112|****************|0|1|3", "1030|1|1||1.00"}));
    EXPECT_EQ(fake.frameErrati, 0);
    reg.Stato().LogFile = nullptr;
    QFile f(log.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray traccia = f.readAll();
    // This shows that the trace was really written; on an empty file the two checks below would
    // pass without proving anything.
    EXPECT_TRUE(traccia.contains("Invio comando"));
    EXPECT_FALSE(traccia.contains("RSSMRA")) << traccia.toStdString();
    // The bytes are the characters MRA8 from the middle of the code, as a hexadecimal dump of the
    // frame would show them.
    EXPECT_FALSE(traccia.contains("4D 52 41 38")) << "nor in hexadecimal";
}

TEST_F(ElaGesTest, DisplaysJournalPrintsAndQueries)
{
    avvia(16, {QStringLiteral("ERROR_ON_DISPLAY=0")});
    comandi();
    fake.accoda(MossaEla::Risposta({"5"}));
    // With ERROR_ON_DISPLAY=0 the failure is hidden from the caller, who gets 0, yet the second
    // line is still not sent.
    EXPECT_EQ(reg.Display(QStringLiteral("uno"), QStringLiteral("due"), 3), 0);
    EXPECT_EQ(comandi(), QStringList({"312|1|uno"})) << "a failed display command stops the call";
    EXPECT_EQ(reg.Display(QStringLiteral("uno"), QStringLiteral("due"), 4), 0);
    EXPECT_TRUE(comandi().isEmpty());

    const QDateTime a(QDate(2024, 3, 1), QTime(0, 0)), b(QDate(2024, 3, 15), QTime(0, 0));
    MsgBoxRecorder::instance().clear();
    // Both refusals come before any box or command: the count stays 0 and the list read below
    // starts with the 1385 of type 0.
    EXPECT_EQ(reg.StampaDGFE(7, a, b, 1, 9), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(reg.StampaDGFE(1, a, b, 1, 9), StatoEcr::NonSupportato);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // Types 2 and 4 share command 1380 and differ in whether the numbers 1 to 9 follow the dates;
    // 5 and 6 share 1335, by number or by date. Dates go out as day, month and year without
    // separators, and each print shows one box.
    for (long tipo : {0, 2, 4, 5, 6})
        EXPECT_EQ(reg.StampaDGFE(tipo, a, b, 1, 9), 0);
    EXPECT_EQ(comandi(), QStringList({"1385", "1380|01032024||15032024||3||", "1380|01032024||15032024||3|1|9",
                                      "1335|1|9|2", "1335|01032024|15032024"}));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 5);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("ATTENDERE IL TERMINE DELLA STAMPA PRIMA DI PROSEGUIRE!!!"));

    EXPECT_EQ(driver().Query(QStringLiteral("MAT")), QStringLiteral("99MEY012345"));
    // A failed query does not return an empty string: the caller gets a text that starts with the
    // name asked for and contains ERR.
    fake.accoda(MossaEla::Risposta({"1"}));
    EXPECT_EQ(driver().Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(reg.InviaAperturaScontrinoNF(1), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrinoNF(1), 0);
    // A width of 0 turns text printing off: the call succeeds, and the list below ends at 1321.
    reg.Stato().MaxTextLen = 0;
    EXPECT_EQ(reg.InviaTesto(QStringLiteral("niente")), 0);
    EXPECT_EQ(comandi(), QStringList({"1302|1", "1302|1", "1320|2", "1321"}));
}
