// The RCH PRINTF serial driver (model 34) against the fake printer on a
// pseudo-terminal, through the facade: frames, the exchange's endings, the
// receipt, payments, closings, voids and programming.
#include "RchProva.h"
#include "fiscal/drivers/rch/PrintfFrame.h"
#include "fiscal/drivers/rch/RCH_PRINTF.h"

#include <QTemporaryDir>

namespace {

// Checks the frame helpers on their own, then talks to the fake printer through a driver that
// SetUp creates anew for each test. Moves queued on stampante script its next answers; with none
// queued it answers normally. prendi hands over the commands recorded so far and empties the list,
// so an expectation covers just the calls made since the previous one. Facade, driver and tests
// share stato(), where a flag such as ModoRT changes what is sent.
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03'), kAck(1, '\x06');
const QDateTime kData(QDate(2026, 12, 1), QTime(9, 30));

class PrintfSeriale : public RchProva
{
protected:
    void SetUp() override { Avvia(RCH_PRINTF::kModello); }
    RCH_PRINTF &rch() { return dynamic_cast<RCH_PRINTF &>(drv()); }
    void coda(std::initializer_list<MossaPrintf> mosse)
    {
        for (const MossaPrintf &m : mosse)
            stampante->accoda(m);
    }
};

} // namespace

TEST(PrintfFrameTest, FramesAndAnswers)
{
    using rchprintf::FormaFrame;
    struct Caso { FormaFrame forma; char comando; QByteArray dati; int seq; QByteArray atteso; };
    // In the Printf form 003 counts the command and its data (=C1); the sequence digit and a check
    // of two hex digits follow. The expected checks equal the XOR of the bytes from STX through
    // the sequence digit: 00 for C1 with 1, and 0A for C2 with 8, where the leading zero must
    // stay. The third case expects the frame of sequence 10, because only the last digit counts.
    const Caso casi[] = {
        {FormaFrame::Printf, '=', "C1", 1, kStx + "01003N=C1100" + kEtx},
        {FormaFrame::Printf, '=', "C2", 8, kStx + "01003N=C280A" + kEtx},   // a check below 16
        {FormaFrame::Printf, '<', "</?m", 0, rchprintf::Frame(FormaFrame::Printf, '<', "</?m", 10)},
        {FormaFrame::Onda, '=', "C1", 1, QByteArray::fromHex("0230313030344E3D43312031323703")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE((c.dati + " " + QByteArray::number(c.seq)).toStdString());
        EXPECT_EQ(rchprintf::Frame(c.forma, c.comando, c.dati, c.seq), c.atteso);
    }

    // The answer's data by its length digits, never past its ETX or its end.
    struct Risposta { QByteArray buffer; bool ok; QByteArray dati; };
    // An STX is enough for success, even after stray bytes or with the header cut short, as in the
    // fifth case, which gives true and no data. Without an STX the result is false. A length of
    // 020 with AB before the ETX yields AB, and 009 with the buffer ending after ABC yields ABC.
    const Risposta risposte[] = {
        {kStx + "01009NO000000001A" + kEtx, true, "O00000000"},
        {"xx" + kStx + "01003N001" + kEtx, true, "001"},
        {kStx + "01020NAB" + kEtx, true, "AB"},
        {kStx + "01009NABC", true, "ABC"},
        {kStx + "01", true, ""},
        {"O00000000" + kEtx, false, ""},
    };
    for (const Risposta &r : risposte) {
        SCOPED_TRACE(r.buffer.toHex().toStdString());
        QByteArray dati;
        EXPECT_EQ(rchprintf::DatiRisposta(r.buffer, dati), r.ok);
        EXPECT_EQ(dati, r.dati);
    }
}

TEST_F(PrintfSeriale, ConnectionTestSerialNumberAndSequenceDigits)
{
    EXPECT_EQ(iniziali, QStringList({"=K", "<</?m"}));
    EXPECT_EQ(rch().GetSerialNo(), QStringLiteral("127ME3456"));
    // GetSerialNo took digit 3, so nine confirmations run from 4 to 9 and wrap to 0, 1 and 2. With
    // the two commands sent at creation that makes the 12 answers whose ACKs are counted below.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rch().InviaConferma(), 0);
    orologio.wait(10);   // the last ACK crosses the line
    std::vector<int> seq;
    for (const ComandoPrintf &c : stampante->comandi)
        seq.push_back(c.sequenza);
    // K and the serial number took 1 and 2.
    EXPECT_EQ(seq, std::vector<int>({3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
    EXPECT_EQ(stampante->ackRicevuti, 12) << "one ACK per answer frame";
    EXPECT_EQ(stampante->frameErrati, 0);
    prendi();
    EXPECT_EQ(rch().Query(QStringLiteral("LASTSCO")),
              QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(rch().Query(QStringLiteral("XYZ")), QStringLiteral("XYZ: ERR NOT_SUPPORTED"));
    EXPECT_TRUE(prendi().isEmpty());
    EXPECT_EQ(rch().Query(QStringLiteral("MAT")), QStringLiteral("127ME3456"));
    EXPECT_TRUE(rch().IsRT());
    EXPECT_FALSE(stato().ModoRT) << "the serial driver only reads the RT mode";
}

// Every ending of an exchange leaves the link idle: the next command goes
// out at once with the next sequence digit.
TEST_F(PrintfSeriale, EveryEndingOfAnExchangeLetsTheNextCommandOut)
{
    using M = MossaPrintf;
    struct Caso { const char *nome; std::vector<MossaPrintf> mosse; long esito; int invii; int ack; };
    // Only a NAK makes the command go out again, and five of them use up the attempts. Silence or
    // a lone ACK gives 60 after a single send. An answer ending in 1, whether O00000001 or the
    // short O1, announces another frame: both frames are acknowledged, hence 2 ACKs, and if the
    // second never comes the result is 60 with 1 ACK.
    const Caso casi[] = {
        {"answered", {M::Risposta(FakePrintf::kOk)}, 0, 1, 1},
        {"NAK, then answered", {M::Nak(), M::Risposta(FakePrintf::kOk)}, 0, 2, 1},
        {"five NAKs", {M::Nak(), M::Nak(), M::Nak(), M::Nak(), M::Nak()}, 1, 5, 0},
        {"no reply", {M::Silenzio()}, 60, 1, 0},
        {"ACK and no answer", {M::SoloAck()}, 60, 1, 0},
        {"answer without ACK", {M::SenzaAck(FakePrintf::kOk)}, 0, 1, 1},
        {"stray bytes", {M::Grezzo({"xyz"})}, 1, 1, 0},
        {"printer error N", {M::Risposta("EN")}, 1, 1, 1},
        {"printer error G", {M::Risposta("EG")}, 1, 1, 1},
        {"printer error S", {M::Risposta("ES")}, 1, 1, 1},
        {"printer error, other", {M::Risposta("EX")}, 1, 1, 1},
        {"two frames", {M::Risposte({"O00000001", "O00000000"})}, 0, 1, 2},
        {"a short frame is continued", {M::Risposte({"O1", "O00000000"})}, 0, 1, 2},
        {"continuation never comes", {M::Risposte({"O00000001"})}, 60, 1, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (const MossaPrintf &m : c.mosse)
            stampante->accoda(m);
        // The previous command's ACK may still be on the line; without this wait it could arrive
        // after the reset and be counted here.
        orologio.wait(10);
        stampante->ackRicevuti = 0;
        EXPECT_EQ(rch().InviaConferma(), c.esito);
        EXPECT_EQ(rch().StatoScambio(), 0);
        // Let a late ACK of the fake's cross before counting.
        orologio.wait(10);
        EXPECT_EQ(stampante->ackRicevuti, c.ack);
        const int seq = stampante->comandi.back().sequenza;
        EXPECT_EQ(rch().ClearDisplay(), 0);
        EXPECT_EQ(stampante->comandi.back().sequenza, (seq + 1) % 10);
        QStringList attesi;
        for (int i = 0; i < c.invii; ++i)
            attesi << QStringLiteral("=T1");
        EXPECT_EQ(prendi(), attesi << QStringLiteral("=K"));
    }
}

TEST_F(PrintfSeriale, PaperEndAsksAndWaitsForThePrinter)
{
    MsgBoxRecorder &box = MsgBoxRecorder::instance();
    // Retry: the printer's next frame ends the command, which is not sent again.
    stampante->accoda(MossaPrintf::Risposte({"EP", FakePrintf::kOk}));
    // Queued before the command, because the box opens while InviaConferma is still running.
    box.queue(MsgBoxAnswer::kRetry);
    EXPECT_EQ(rch().InviaConferma(), 0);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.last().text, QStringLiteral("Controllare carta!"));
    EXPECT_EQ(box.last().style, 53);
    EXPECT_EQ(prendi(), QStringList({"=T1"}));

    stampante->accoda(MossaPrintf::Risposta("EP"));
    box.queue(MsgBoxAnswer::kCancel);
    EXPECT_EQ(rch().InviaConferma(), StatoEcr::NonPronta);
    EXPECT_EQ(box.count(), 2);

    drv().f_silent = true;
    stampante->accoda(MossaPrintf::Risposta("EP"));
    EXPECT_EQ(rch().InviaConferma(), StatoEcr::NonPronta);
    EXPECT_EQ(box.count(), 2) << "no box when silent";
}

TEST_F(PrintfSeriale, AReceiptThroughTheFacade)
{
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg->InviaRiga(2, Currency::fromDouble(1.5), 2, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(3), 1, QStringLiteral("Latte(bio)"), Currency(), 10), 0);
    EXPECT_EQ(reg->InviaRiga(0.5f, Currency::fromDouble(0.8), 3, QStringLiteral("Gomma"), Currency::fromDouble(0.1), 0), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromDouble(0.8), 3, QStringLiteral("Gomma"), Currency::fromDouble(0.1), 0), 0);
    // The gift takes the place of the row given last, its discount with it.
    EXPECT_EQ(reg->InviaRigaOmaggio(), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromDouble(1.4), QStringLiteral("B"), 0), 0);
    EXPECT_EQ(reg->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "=R2/$150/*2/(PANE)", "=R1/$300/(LATTE BIO)", "=%/*10.00",
                                     "=R3/$80/*.5/(GOMMA)", "=V/*10", "=R3/$80/&1/(GOMMA)", "=S", "=T1/$500",
                                     "=T4/$140", "=c"}));

    // A return of a receipt of this printer: the next payment carries no amount.
    stato().ModoRT = true;
    // The third argument goes after [ and the second after ], giving [345/]7. A bare =r is sent
    // again before the returned row, which keeps its negative quantity.
    EXPECT_EQ(reg->InviaAperturaPraticaReso(kData, 7, 345, QString(), QString()), 0);
    EXPECT_EQ(reg->InviaRiga(-1, Currency::fromUnits(2), 1, QString(), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(prendi(), QStringList({"=r/&011226/[345/]7", "=r", "=R1/$200/*-1", "=S", "=T1", "=T1/$100"}));

    // With an empty serial number, or this printer's own, the short =k form is sent and the result
    // is AnnulloStessaStampante. Another printer's number gives 0 and adds !0 and the number to
    // the command; the return opened after it carries the number but no !0.
    EXPECT_EQ(reg->AnnullaDocumento(kData, 12, 345, Currency(), QString(), QString()), StatoEcr::AnnulloStessaStampante);
    EXPECT_EQ(reg->AnnullaDocumento(kData, 12, 345, Currency(), QStringLiteral("127ME3456"), QString()),
              StatoEcr::AnnulloStessaStampante);
    EXPECT_EQ(reg->AnnullaDocumento(kData, 12, 345, Currency(), QStringLiteral("99XY000111"), QString()), 0);
    EXPECT_EQ(reg->InviaAperturaPraticaReso(kData, 7, 345, QStringLiteral("99XY000111"), QString()), 0);
    EXPECT_EQ(prendi(), QStringList({"=k/&011226/[345/]12", "=k/&011226/[345/]12",
                                     "=k/&011226/!0/[345/]12/(99XY000111)", "=r/&011226/[345/]7/(99XY000111)"}));

    EXPECT_EQ(reg->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(prendi(), QStringList({"=C3", "=C10", "=C1", "<</?7"}));
    QFile record(QDir(TestEnv::programFolder()).filePath(QStringLiteral("LASTCHIUSURA0.TXT")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), QByteArray("1234\r\n"));
    EXPECT_EQ(reg->InviaAperturaCassetto(), 0);
    EXPECT_EQ(prendi(), QStringList({"=C86"}));
}

TEST_F(PrintfSeriale, EveryPaymentKindOfTheDefaultMap)
{
    struct Caso { const char *tipo; double importo; int num; const char *dati; };
    // The type picks the digit after T, but X takes it from the count, capped at 9: 7 gives T7 and
    // 12 gives T9. A zero or negative amount is left out, so N with 0 is =T2 and C with -1 is =T1.
    // TR adds /&2 for two tickets and nothing for a count of 0.
    const Caso casi[] = {
        {"C", 10, 0, "=T1/$1000"}, {"N", 0, 0, "=T2"},      {"B", 1, 0, "=T4/$100"}, {"A", 2, 0, "=T3/$200"},
        {"R", 3, 0, "=T4/$300"},   {"CM", 1, 0, "=T2/$100"}, {"CS", 1, 0, "=T6/$100"}, {"CF", 1, 0, "=T7/$100"},
        {"SN", 1, 0, "=T8/$100"},  {"SP", 1, 0, "=T9/$100"},
        // The meal tickets of the default map ("TR:5"), with their count.
        {"TR", 7, 2, "=T5/$700/&2"}, {"TR", 7, 0, "=T5/$700"},
        {"X", 1, 1, "=T1/$100"},   {"X", 1, 7, "=T7/$100"}, {"X", 1, 12, "=T9/$100"}, {"C", -1, 0, "=T1"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.num));
        EXPECT_EQ(reg->InviaTotale(Currency::fromDouble(c.importo), QString::fromLatin1(c.tipo), c.num), 0);
        EXPECT_EQ(prendi(), QStringList({c.dati}));
    }
    EXPECT_EQ(rch().GetOrdineTotali().size(), 19);
    EXPECT_EQ(rch().GetOrdineTotali().at(9), QStringLiteral("TR"));
}

// A row is held until the next call; it must reach its own receipt, and
// nothing may be paid on a receipt the printer holds short.
TEST_F(PrintfSeriale, APendingRowGoesOutWithItsOwnReceipt)
{
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(4), 1, QStringLiteral("Ultima"), Currency(), 5), 0);
    EXPECT_EQ(reg->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "=R1/$400/(ULTIMA)", "=%/*5.00", "=c"}));

    // A receipt left open: its row does not reach the next customer.
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(9), 1, QStringLiteral("Vecchia"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaAperturaScontrino(2, QString()), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(1), 2, QStringLiteral("Nuova"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "=R2/$100/(NUOVA)", "=S", "=T1/$100"}));

    // A returned row after a sold one: the return key goes out right before
    // the returned row, never before the sold row still held.
    EXPECT_EQ(reg->InviaAperturaScontrino(3, QString()), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(5), 1, QStringLiteral("Venduta"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaRiga(-1, Currency::fromUnits(2), 1, QStringLiteral("Resa"), Currency(), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(3), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "=R1/$500/(VENDUTA)", "=r", "=R1/$200/*-1/(RESA)", "=S", "=T1/$300"}));

    // The printer refuses the held row: the payment is not sent and the failure shows.
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(2), 2, QStringLiteral("Rifiutata"), Currency(), 0), 0);
    // The refusal is queued after InviaRiga has returned 0, because the row is sent only when
    // InviaTotale runs. The payment call then reports the row's failure, and neither =S nor =T1
    // goes out.
    stampante->accoda(MossaPrintf::Risposta("EN"));
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 1);
    EXPECT_EQ(prendi(), QStringList({"=R2/$200/(RIFIUTATA)"}));
}

// A close whose answer was lost is not sent again: the printer may have
// closed the receipt.
TEST_F(PrintfSeriale, ALostCloseIsNeverSentAgain)
{
    stampante->accoda(MossaPrintf::Silenzio());
    EXPECT_EQ(reg->InviaChiusuraScontrino(1), StatoEcr::TimeOut);
    EXPECT_EQ(rch().InviaConferma(), 0);
    EXPECT_EQ(prendi(), QStringList({"=c", "=T1"}));
}

TEST_F(PrintfSeriale, HeaderCourtesyAndPrintedLines)
{
    const QStringList sei = {"Riga 1", "Riga 2", "Riga 3", "Riga 4", "Riga 5", "Riga 6"};
    // Header lines go out between =C4 and =C1, numbered from $1. A shorter header sends just its
    // own lines, whereas a single courtesy line is followed by an empty second one.
    EXPECT_EQ(reg->InviaIntestazione(sei), 0);
    EXPECT_EQ(prendi(), QStringList({"=C4", ">>/?H/$1/(RIGA 1)", ">>/?H/$2/(RIGA 2)", ">>/?H/$3/(RIGA 3)",
                                     ">>/?H/$4/(RIGA 4)", ">>/?H/$5/(RIGA 5)", ">>/?H/$6/(RIGA 6)", "=C1"}));
    EXPECT_EQ(reg->InviaIntestazione({QStringLiteral("Sola")}), 0);
    EXPECT_EQ(prendi(), QStringList({"=C4", ">>/?H/$1/(SOLA)", "=C1"}));
    EXPECT_EQ(reg->InviaCourtesy({QStringLiteral("Grazie")}), 0);
    EXPECT_EQ(prendi(), QStringList({"=C4", ">>/?t/$1/(GRAZIE)", ">>/?t/$2/()", "=C1"}));

    // Text from outside never closes a field early nor carries a control byte.
    EXPECT_EQ(reg->InviaTesto(QStringLiteral("Nota(a)\x01" "b")), 0);
    EXPECT_EQ(reg->InviaTesto(QStringLiteral(" ( ) ")), 0);
    EXPECT_EQ(reg->InviaCodiceFiscale(QStringLiteral("rssmra(80)a01\x03h501u")), 0);
    const QStringList t = prendi();
    // Three calls give two commands: a text of just spaces and brackets has nothing left to print,
    // so it returns 0 and sends nothing.
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t.at(0).startsWith(QStringLiteral("=\"/(NOTA A")));
    EXPECT_EQ(t.at(0).count(QLatin1Char('(')), 1);
    EXPECT_EQ(t.at(0).count(QLatin1Char(')')), 1);
    EXPECT_FALSE(t.at(0).contains(QChar(1)));
    EXPECT_EQ(t.at(1), QStringLiteral("=\"/?C/(RSSMRA80A01H501U)"));

    // Barcodes wait for the close; the lottery code goes out in RT mode.
    stato().ModoRT = true;
    // The code loses its bracket, is put in capitals and is padded to 8 characters: ab)c becomes
    // ABC and five spaces.
    EXPECT_EQ(reg->InviaAperturaScontrino(3, QStringLiteral("ab)c")), 0);
    EXPECT_EQ(drv().InviaBarcodeEx(QStringLiteral("CODE39"), 10, true, QStringLiteral("12(3)")), 0);
    // An unknown kind returns 0 but prints nothing: the list below holds just CODE39 as $4 and the
    // plain barcode as $2, in the order given.
    EXPECT_EQ(drv().InviaBarcodeEx(QStringLiteral("ALTRO"), 10, true, QStringLiteral("9")), 0);
    EXPECT_EQ(drv().InviaBarcode(QStringLiteral("8001234567890")), 0);
    EXPECT_EQ(reg->InviaChiusuraScontrino(3), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "=\"/?L/$1/(ABC     )", "=\"/$4/(123)", "=\"/$2/(8001234567890)", "=c"}));
}

TEST_F(PrintfSeriale, VoucherAndAdvanceCarryTheirAmount)
{
    // This row is still held when the voucher comes, so it must go out first. Voucher and advance
    // are rows of their own, told apart by &3 and &2.
    EXPECT_EQ(reg->InviaRiga(2, Currency::fromDouble(1.5), 2, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg->BuonoMonouso(Currency::fromUnits(5)), 0);
    EXPECT_EQ(reg->StornoAcconto(Currency::fromDouble(2.5)), 0);
    EXPECT_EQ(reg->ScontoPagare(Currency::fromUnits(1)), 0);
    EXPECT_EQ(prendi(), QStringList({"=R2/$150/*2/(PANE)", "=R2/$500&3/(USO BUONO)", "=R2/$250&2/(ACCONTO)", "=S",
                                     "=T9/$100"}));
}

TEST_F(PrintfSeriale, VoidAndReturnByReferenceKind)
{
    EXPECT_EQ(drv().AnnullaDocumentoSpeciale(kData, QStringLiteral("pos"), QString()), StatoEcr::NonSupportato)
        << "only in RT mode";
    stato().ModoRT = true;
    // The kind may be in lower case and becomes the digit after the exclamation mark: POS is 1, VR
    // is 2 and ND is 3. Success raises AnnulloResoAperto.
    EXPECT_EQ(drv().AnnullaDocumentoSpeciale(kData, QStringLiteral("pos"), QString()), 0);
    EXPECT_TRUE(stato().AnnulloResoAperto);
    stato().AnnulloResoAperto = false;
    EXPECT_EQ(drv().InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("ND"), QString()), 0);
    // Here the printer's EN comes back as DocumentoNonTrovato, not as the plain 1 it gives for a
    // confirmation.
    stampante->accoda(MossaPrintf::Risposta("EN"));
    EXPECT_EQ(drv().InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("VR"), QString()),
              StatoEcr::DocumentoNonTrovato);
    EXPECT_EQ(prendi(), QStringList({"=k/&011226/!1", "=r/&011226/!3", "=r/&011226/!2"}));

    // An unknown kind opened nothing: it is refused and the flag stays down.
    stato().AnnulloResoAperto = false;
    EXPECT_NE(drv().AnnullaDocumentoSpeciale(kData, QStringLiteral("XX"), QString()), 0);
    EXPECT_NE(drv().InviaAperturaPraticaResoSpeciale(kData, QStringLiteral("XX"), QString()), 0);
    EXPECT_FALSE(stato().AnnulloResoAperto);
    EXPECT_TRUE(prendi().isEmpty());
}

TEST_F(PrintfSeriale, TheClosingRecordIsWrittenOnlyAfterAClosing)
{
    stato().ModoRT = true;
    const QString record = QDir(TestEnv::programFolder()).filePath(QStringLiteral("LASTCHIUSURA0.TXT"));
    // The first move accepts =C3 and the second refuses =C10. The closing returns 1, yet =C1 is
    // still sent to turn the key back; the <</?7 query and the record file are left out.
    stampante->accoda(MossaPrintf::Risposta(FakePrintf::kOk));
    stampante->accoda(MossaPrintf::Risposta("EN"));
    EXPECT_EQ(reg->InviaChiusuraFiscale(), 1);
    EXPECT_EQ(prendi(), QStringList({"=C3", "=C10", "=C1"}));
    EXPECT_FALSE(QFile::exists(record));

    // A relative name is taken in the program folder, whatever the current folder.
    QTemporaryDir altrove;
    const QString prima = QDir::currentPath();
    QDir::setCurrent(altrove.path());
    stato().EcrImpostato = true;
    // This prefix goes before LASTCHIUSURA; the number after it is 0 in the default state and -1
    // here, with EcrImpostato set.
    stato().EcrUltimaChiusura = QStringLiteral("cassa1_");
    EXPECT_EQ(reg->InviaChiusuraFiscale(), 0);
    // Put back before the ASSERT, which may leave the test early, and before altrove deletes the
    // folder that is current until now.
    QDir::setCurrent(prima);
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("cassa1_LASTCHIUSURA-1.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1234\r\n"));
    EXPECT_TRUE(QDir(altrove.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintfSeriale, ProgrammingAndReportsTurnTheKeyBack)
{
    // VAT rates go out before the departments, in hundredths of a percent: 4 becomes *400 and 22
    // becomes *2200. Names are made exactly 12 characters long, so CONTANTI gets four spaces, and
    // BUONI PASTO DEL GIORNO further down is cut to BUONI PASTO and one space.
    EXPECT_EQ(reg->ImpostaReparti({"T1=CONTANTI", "R1=PANE,4,1", "R2=VARIE,22,2"}), 0);
    EXPECT_EQ(prendi(), QStringList({"=C4", ">T1/?A/$1/&1/[0/(CONTANTI    )", ">>/?V/$1/*400", ">>/?V/$2/*2200",
                                     ">R1/?A/*1/(PANE        )/&9999999/[0/]0",
                                     ">R2/?A/*2/(VARIE       )/&9999999/[0/]0", "=C1"}));
    EXPECT_EQ(reg->ImpostaReparti({"T2=BUONI PASTO DEL GIORNO,C"}), 0);
    EXPECT_EQ(prendi(), QStringList({"=C4", ">T2/?A/$0/&0/[1/(BUONI PASTO )", "=C1"}));

    struct Caso { QStringList voci; long esito; };
    // Each entry is refused before it programs anything, but the key has been turned by then, so
    // =C4 and =C1 are sent all the same. The result is 300 for a letter other than T or R, 5 for a
    // department without its last field, and 1 for the rest.
    const Caso casi[] = {
        {{"R11=VARIE,22,2"}, 1}, {{"T4=ALTRO"}, 1}, {{"R1=PANE,4"}, 5}, {{"X1=NIENTE"}, 300},
        {{"SENZA UGUALE"}, 1},    {{"R1=PANE,4,9"}, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.voci.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(reg->ImpostaReparti(c.voci), c.esito);
        EXPECT_EQ(prendi(), QStringList({"=C4", "=C1"}));
    }

    EXPECT_EQ(reg->InviaGiornaleIVA(), 0);
    EXPECT_EQ(reg->InviaRapportoTotali(), 0);
    EXPECT_EQ(prendi(), QStringList({"=C2", "=C10", "=C1", "=C2", "=C10", "=C1"}));
    EXPECT_EQ(drv().StampaDGFE(0, QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 31), QTime()), 0, 0), 0);
    EXPECT_EQ(drv().RistampaScontrino(kData, 3), 0);
    EXPECT_EQ(prendi(), QStringList({"=C3", "=C451/$1/&011226/[311226", "=C1", "=C3", "=C453/$1", "=C1"}));
}

TEST_F(PrintfSeriale, AnEmptySerialNumberAnswerIsNoSerialNumber)
{
    stampante->accoda(MossaPrintf::Risposta(""));
    EXPECT_EQ(rch().GetSerialNo(), QString());
    stampante->accoda(MossaPrintf::Risposta(""));
    EXPECT_EQ(rch().Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    // The answer is rearranged, not passed through: f and g come to the front, and b and E do not
    // appear in the result.
    stampante->accoda(MossaPrintf::Risposta("abCDEfgHIJK"));
    EXPECT_EQ(rch().GetSerialNo(), QStringLiteral("fgACDHIJK"));
}
