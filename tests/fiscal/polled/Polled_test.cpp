// The two polled "*S" drivers (models 7 and 14) on the fake printer: the
// answer frames byte for byte, the receive event, the command texts of a
// receipt, the payment keys, the closing and report sequences, time-outs.
#include "fiscal/drivers/polled/ER400SMART.h"
#include "fiscal/drivers/polled/FASY_EKO.h"
#include "fiscal/polled/support/ProvaSondaggi.h"
#include "platform/Ansi.h"

#include <QTimer>
#include <functional>

namespace {

class PolledTest : public ProvaSondaggi
{
protected:
    // Makes a new driver for the model number, with the given INI text as its settings. Any number
    // other than model 7's gives model 14, so callers must pass one of the two.
    PolledDriver &modello(long m, const QByteArray &ini = QByteArray())
    {
        if (m == ER400SMART::kModello)
            return crea<ER400SMART>(ini);
        return crea<FASY_EKO>(ini);
    }
};

// Builds the bytes one by one, so that a zero or a control byte can stand anywhere in the expected
// frame without ending it as it would in a string literal.
QByteArray Byte(std::initializer_list<int> b)
{
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

const long kModelli[] = {ER400SMART::kModello, FASY_EKO::kModello};

} // namespace

TEST_F(PolledTest, AnswerFramesByteForByte)
{
    // The second byte is 32 plus the size of the whole frame: 0x26 for 6 bytes, 0x29 for 9. The
    // two bytes before the final 0x04 agree with the sum of all bytes before them, split by 64
    // with 32 added to each part: 3 + 38 + 65 = 106 = 1 * 64 + 42 gives 0x21 0x4A, and 309 = 4 *
    // 64 + 53 gives 0x24 0x55.
    EXPECT_EQ(polled::BuildFrame(0x41, ""), Byte({0x03, 0x26, 0x41, 0x21, 0x4A, 0x04}));
    EXPECT_EQ(polled::BuildFrame(0x41, "*SK"), Byte({0x03, 0x29, 0x41, 0x2A, 0x53, 0x4B, 0x24, 0x55, 0x04}));
    // The same on the wire: ENQ, then the answer to the printer's poll 0x41.
    for (long m : kModelli) {
        SCOPED_TRACE(m);
        // Both models share one fake printer, so its frames, poll number and ENQ count are set
        // back before each driver is made.
        stampante.frame.clear();
        stampante.numero = 0x41;
        stampante.enq = 0;
        PolledDriver &d = modello(m);
        // A zero amount is left out of the command, which leaves just "*SK", the text of the frame
        // above.
        EXPECT_EQ(d.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
        stampante.raccogli();
        ASSERT_EQ(stampante.frame.size(), 1u);
        EXPECT_EQ(stampante.frame[0], Byte({0x03, 0x29, 0x41, 0x2A, 0x53, 0x4B, 0x24, 0x55, 0x04}));
        EXPECT_EQ(stampante.enq, 1);
        EXPECT_EQ(stampante.frameErrati, 0);
    }
}

TEST_F(PolledTest, TheReceiveEventAnswersEveryPollOnce)
{
    ER400SMART &d = crea<ER400SMART>();
    // A poll in two pieces is answered once, after the second; polls while no
    // member waits get the empty command.
    const QByteArray poll = FakeSondaggi::Sondaggio(0x50, 'A');
    // The cut falls inside the poll, so the driver has to keep the first three bytes until the
    // rest arrives.
    stampante.accoda({poll.left(3), poll.mid(3)});
    giri();
    ASSERT_EQ(stampante.frame.size(), 1u);
    EXPECT_EQ(stampante.frame[0], polled::BuildFrame(0x50, ""));
    // Two polls in one piece: one answer, with the first one's number and letter.
    stampante.accoda({FakeSondaggi::Sondaggio(0x51, 'R') + FakeSondaggi::Sondaggio(0x52, 'B')});
    giri();
    ASSERT_EQ(stampante.frame.size(), 2u);
    // The third byte of an answer repeats the number of the poll it answers: 0x51 here, so the
    // poll 0x52 behind it was not the one taken.
    EXPECT_EQ(stampante.frame[1].at(2), char(0x51));
    EXPECT_EQ(d.Linea().StatusLetter, 'R');
    // A piece too short for a number and a letter is no frame.
    stampante.accoda({Byte({0x01, 0x04})});
    giri();
    EXPECT_EQ(stampante.frame.size(), 2u);
    // Two empty commands in all, for the split poll and for the double one; the short piece added
    // none.
    EXPECT_EQ(stampante.vuoti, 2);
    EXPECT_EQ(stampante.frameErrati, 0);
}

TEST_F(PolledTest, FillersInFrontOfAPollAreDroppedByModel14)
{
    FASY_EKO &d = crea<FASY_EKO>();
    // These bytes go out ahead of the fake's polls. The opening must still find the poll behind
    // them and answer under its number, 0x60.
    stampante.riempitivo = Byte({0x16, 0x07, 0x16});
    stampante.numero = 0x60;
    EXPECT_EQ(d.InviaAperturaScontrino(1, QString()), 0);
    stampante.raccogli();
    ASSERT_EQ(stampante.frame.size(), 1u);
    EXPECT_EQ(stampante.frame[0], polled::BuildFrame(0x60, "*SKn"));
    // Fillers alone end the event without an answer.
    stampante.accoda({Byte({0x16, 0x07})});
    giri();
    EXPECT_EQ(stampante.frame.size(), 1u);
}

TEST_F(PolledTest, CommandTextsOfAReceipt)
{
    // One call and the command text each model must send for it. A null text means that the call
    // returns 0 but sends nothing, as when model 14 keeps the tax code for later.
    struct Caso
    {
        const char *nome;
        std::function<long(PolledDriver &)> chiamata;
        const char *er400;
        const char *fasy;
    };
    const Currency unoCinquanta = Currency::fromDouble(1.5);
    const Caso casi[] = {
        {"sale", [&](PolledDriver &d) { return d.InviaRiga(2, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 0); },
         "*SC$PANE$C2,000A1,50@3B", "*SC$PANE$C2,000A1,50@3B"},
        {"return quantity", [&](PolledDriver &d) { return d.InviaRiga(-2, unoCinquanta, 3, QStringLiteral("x"), Currency(), 0); },
         "*SC$X$CE2,000A1,50@3B", "*SC$X$CE2,000A1,50@3B"},
        {"zero quantity", [&](PolledDriver &d) { return d.InviaRiga(0, unoCinquanta, 1, QString(), Currency(), 0); },
         "*SC$$CE0,000A1,50@1B", "*SC$$CE0,000A1,50@1B"},
        {"percentage wins over value",
         [&](PolledDriver &d) { return d.InviaRiga(1, Currency::fromUnits(10), 12, QStringLiteral("a"), Currency::fromUnits(1), 12.5f); },
         "*SC$A$C1,000A10,00@12B13H", "*SC$A$C1,000A10,00@12B13H"},
        {"surcharge", [&](PolledDriver &d) { return d.InviaRiga(1, Currency::fromUnits(10), 1, QStringLiteral("a"), Currency(), -5); },
         "*SC$A$C1,000A10,00@1B5I", "*SC$A$C1,000A10,00@1B5I"},
        {"value discount", [&](PolledDriver &d) { return d.InviaRiga(1, Currency::fromUnits(10), 1, QStringLiteral("a"), Currency::fromDouble(0.5), 0); },
         "*SC$A$C1,000A10,00@1B0,50J", "*SC$A$C1,000A10,00@1B0,50J"},
        {"long description",
         [&](PolledDriver &d) { return d.InviaRiga(1, unoCinquanta, 1, QStringLiteral("Vino rosso della casa"), Currency(), 0); },
         "*SC$VINO ROSSO DELL$C1,000A1,50@1B", "*SC$VINO ROSSO DELL$C1,000A1,50@1B"},
        {"delimiters and control bytes stripped",
         [&](PolledDriver &d) { return d.InviaRiga(1, unoCinquanta, 1, QStringLiteral("a$C\x04~b\tc"), Currency(), 0); },
         "*SC$ACBC$C1,000A1,50@1B", "*SC$ACBC$C1,000A1,50@1B"},
        {"subtotal with both", [&](PolledDriver &d) { return d.InviaSubtotale(Currency::fromUnits(2), 10); },
         "*SQ2,00J10H", "*SQ2,00J10H"},
        {"subtotal surcharge", [&](PolledDriver &d) { return d.InviaSubtotale(Currency(), -3); }, "*SQ3I", "*SQ3I"},
        {"subtotal plain", [&](PolledDriver &d) { return d.InviaSubtotale(Currency(), 0); }, "*SQ", "*SQ"},
        {"payment", [&](PolledDriver &d) { return d.InviaTotale(Currency::fromDouble(1234.5), QStringLiteral("A"), 0); },
         "*S1234,50L", "*S1234,50L"},
        {"opening", [&](PolledDriver &d) { return d.InviaAperturaScontrino(1, QStringLiteral("LOTTERIA")); }, "*SZi", "*SKn"},
        {"text", [&](PolledDriver &d) { return d.InviaTesto(QStringLiteral("  grazie, a presto! ~$\x01 e arrivederci")); },
         "*T GRAZIE  A PREST~", "*T   GRAZIE, A PRE"},
        {"tax code", [&](PolledDriver &d) { return d.InviaCodiceFiscale(QStringLiteral(" rssmra80a01h501u$\x04")); },
         "*So$RSSMRA80A01H501U$Q", nullptr},
        {"display", [&](PolledDriver &d) { return d.Display(QStringLiteral("Totale\r 12,50 euro"), QStringLiteral("x"), 3); },
         nullptr, "*U Totale 12,50 e"},
    };
    for (long m : kModelli) {
        PolledDriver &d = modello(m);
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.nome) + " model " + std::to_string(m));
            stampante.raccogli();
        // Emptied after raccogli, not before it, so that anything raccogli still brings in counts
        // for the previous case and not for this one.
        stampante.comandi.clear();
            const char *atteso = m == ER400SMART::kModello ? c.er400 : c.fasy;
            EXPECT_EQ(c.chiamata(d), 0);
            EXPECT_EQ(stampante.testi(), atteso ? QStringList{QString::fromLatin1(atteso)} : QStringList());
        }
    }
    EXPECT_EQ(stampante.frameErrati, 0);
}

TEST_F(PolledTest, Model14Options)
{
    // With SCONTI_DECIMALI the percentages keep two decimals: 12.5 becomes 12,50H, where the
    // receipt cases without it expect 13H. The sign is not sent; it chooses the letter, so -2.25
    // becomes 2,25I.
    FASY_EKO &d = crea<FASY_EKO>("[14]\r\nSCONTI_DECIMALI=1\r\nPROTOCOLLO=2\r\n");
    EXPECT_TRUE(d.DecimalDiscounts());
    EXPECT_EQ(d.Protocollo(), 2);
    EXPECT_EQ(d.Linea().FrameMode, 0);   // lending the port resets the framing
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(10), 1, QStringLiteral("a"), Currency(), 12.5f), 0);
    EXPECT_EQ(d.InviaSubtotale(Currency(), -2.25f), 0);
    // Opening and closing a non-fiscal receipt send the same text, which is why "*SKm" is expected
    // twice.
    EXPECT_EQ(d.InviaAperturaScontrinoNF(1), 0);
    EXPECT_EQ(d.InviaChiusuraScontrinoNF(1), 0);
    EXPECT_EQ(stampante.testi(), (QStringList{"*SC$A$C1,000A10,00@1B12,50H", "*SQ2,25I", "*SKm", "*SKm"}));
    // Texts: nothing for an empty one or without a line width.
    stampante.raccogli();
        stampante.comandi.clear();
    EXPECT_EQ(d.InviaTesto(QString()), 0);
    // The text sent next is not empty, so only the missing line width can be what holds it back.
    stato().MaxTextLen = 0;
    EXPECT_EQ(d.InviaTesto(QStringLiteral("x")), 0);
    EXPECT_TRUE(stampante.testi().isEmpty());
}

TEST_F(PolledTest, PaymentKeys)
{
    struct Caso { const char *tipo; int numero; char tasto; };
    // For TR and TICKET the numbers 1 to 6 count up from K: 2 gives L, 4 gives N, 6 gives P. Zero,
    // a negative number or 7 falls back to K. The other types ignore the number, as CM with 3
    // shows.
    const Caso casi[] = {
        {"C", 0, 'K'}, {"A", 0, 'L'}, {"R", 0, 'N'}, {"B", 0, 'N'}, {"N", 0, 'M'},
        // Not paid: the credit key, never a discount key.
        {"CM", 0, 'M'}, {"CS", 0, 'M'}, {"CF", 0, 'M'}, {"SN", 0, 'M'}, {"CM", 3, 'M'},
        // A numbered total; none is cash.
        {"TR", 0, 'K'}, {"TR", 1, 'K'}, {"TR", 2, 'L'}, {"TR", 3, 'M'}, {"TR", 6, 'P'}, {"TR", 7, 'K'},
        {"TR", -1, 'K'}, {"TICKET", 0, 'K'}, {"TICKET", 4, 'N'},
    };
    PolledDriver &d = crea<ER400SMART>();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        EXPECT_EQ(PolledDriver::TastoPagamento(QString::fromLatin1(c.tipo), c.numero), c.tasto);
    }
    // On the wire, with and without an amount.
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(5), QStringLiteral("CM"), 0), 0);
    EXPECT_EQ(d.InviaTotale(Currency(), QStringLiteral("TR"), 0), 0);
    EXPECT_EQ(stampante.testi(), (QStringList{"*S5,00M", "*SK"}));
}

TEST_F(PolledTest, NoPollInTimeWithdrawsTheCommand)
{
    for (long m : kModelli) {
        SCOPED_TRACE(m);
        // What the previous model left on the line is collected and cleared first; otherwise it
        // would be counted in the checks on empty commands below.
        stampante.raccogli();
        stampante.comandi.clear();
        stampante.vuoti = 0;
        PolledDriver &d = modello(m);
        stampante.muto = true;
        // The time is read from the manual clock, so the 15 seconds of waiting are counted and not
        // really spent.
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(3), 1, QStringLiteral("a"), Currency(), 0), 2);
        // The upper limit matters as much as the lower one: a second full wait inside the same
        // call would end at 30 seconds or more.
        EXPECT_GE(orologio.waitedMs() - prima, 15000);
        EXPECT_LE(orologio.waitedMs() - prima, 17000);
        // The printer comes back: its poll gets the empty command, so a line
        // reported as failed is never printed behind the caller's back.
        stampante.muto = false;
        stampante.sonda();
        giri();
        EXPECT_TRUE(stampante.testi().isEmpty());
        EXPECT_EQ(stampante.vuoti, 1);
        // If the line still counted as waiting, the driver would take a later poll for the one the
        // failed member had asked for.
        EXPECT_FALSE(d.Linea().WaitingPoll);
        // The next member goes out as usual.
        EXPECT_EQ(d.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
        EXPECT_EQ(stampante.testi(), QStringList{"*SK"});
    }
    // A failure is answered as one: the display of model 14 too.
    FASY_EKO &f = crea<FASY_EKO>();
    stampante.muto = true;
    EXPECT_EQ(f.Display(QStringLiteral("x"), QString(), 1), 2);
    // A closed port fails the member instead of throwing.
    porta.setPortOpen(false);
    EXPECT_EQ(f.InviaTesto(QStringLiteral("x")), 1);
}

TEST_F(PolledTest, AMemberCalledDuringAWaitIsRefused)
{
    ER400SMART &d = crea<ER400SMART>();
    stampante.muto = true;
    // Starts at a value that is not 200, so a timer that never fired cannot pass for a refusal.
    long interno = -1;
    // The timer is due at once but can run only when events are processed, which happens inside
    // the wait of the InviaRiga below. The mute printer keeps that wait open long enough.
    QTimer::singleShot(0, [&] { interno = d.InviaTotale(Currency(), QStringLiteral("C"), 0); });
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("a"), Currency(), 0), 2);
    EXPECT_EQ(interno, 200);
    // The waiting line keeps its own command, and it is withdrawn with it.
    stampante.muto = false;
    stampante.sonda();
    giri();
    EXPECT_TRUE(stampante.testi().isEmpty());
    // The one ENQ belongs to the outer call: the refused one was turned away before it rang.
    EXPECT_EQ(stampante.enq, 1);
}

TEST_F(PolledTest, TheConnectionTest)
{
    // Model 7 waits for the printer's own poll and rings no ENQ; model 14 rings.
    ER400SMART &e = crea<ER400SMART>();
    // The poll has to be queued before the test, since model 7 does nothing to provoke one. The
    // second test has no poll queued and so ends with 2.
    stampante.accoda({FakeSondaggi::Sondaggio(0x41, 'A')});
    EXPECT_EQ(e.VerificaRegistratoreConnesso(), 0);
    stampante.raccogli();
    EXPECT_EQ(stampante.enq, 0);
    EXPECT_EQ(stampante.vuoti, 1);
    EXPECT_EQ(e.VerificaRegistratoreConnesso(), 2);
    // With fNoTest set the test answers 0 although no poll comes.
    e.fNoTest = true;
    EXPECT_EQ(e.VerificaRegistratoreConnesso(), 0);
    FASY_EKO &f = crea<FASY_EKO>();
    EXPECT_EQ(f.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(stampante.enq, 1);
    stampante.muto = true;
    EXPECT_EQ(f.VerificaRegistratoreConnesso(), 2);
    f.fNoTest = true;
    // Three checks show that fNoTest skips the exchange altogether: the result is 0 with a mute
    // printer, the clock does not move, and the ENQ count stays at 2, one from the test that
    // succeeded and one from the test that timed out.
    const qint64 prima = orologio.waitedMs();
    EXPECT_EQ(f.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(orologio.waitedMs(), prima);
    EXPECT_EQ(stampante.enq, 2);
}

TEST_F(PolledTest, ClosingAndReportSequences)
{
    // A sequence to run and the status letters the fake's polls carry meanwhile, one for each
    // command; comandi is the full list of texts expected, in order.
    struct Caso
    {
        const char *nome;
        long modello;
        std::function<long(PolledDriver &)> chiamata;
        std::deque<char> lettere;
        long esito;
        QStringList comandi;
    };
    const auto chiusura = [](PolledDriver &d) { return d.InviaChiusuraFiscale(); };
    const auto giornale = [](PolledDriver &d) { return d.InviaGiornaleIVA(); };
    const auto totali = [](PolledDriver &d) { return d.InviaRapportoTotali(); };
    // The longest run of "*SZi" a sequence may send while it waits for the letter R, sized by the
    // driver's own limit so that the test follows it.
    QStringList sessanta;
    for (int i = 0; i < PolledDriver::kMaxGiriChiusura; ++i)
        sessanta << QStringLiteral("*SZi");
    // The drivers send their opening commands and then repeat "*SZi" until a poll brings R. With
    // A, A, A, R the closing sends "*SZk", "*SK" and two "*SZi", the last on R. With A, R the
    // letter comes with the second command and no "*SZi" follows. With no letters given R never
    // comes, and after kMaxGiriChiusura rounds the answer is TimeOut.
    const Caso casi[] = {
        {"closing ends at R", 7, chiusura, {'A', 'A', 'A', 'R'}, 0, {"*SZk", "*SK", "*SZi", "*SZi"}},
        {"closing at once", 14, chiusura, {'A', 'R'}, 0, {"*SZk", "*SK"}},
        {"closing capped", 7, chiusura, {}, StatoEcr::TimeOut, QStringList{"*SZk", "*SK"} + sessanta},
        {"VAT journal", 7, giornale, {'A', 'A', 'R'}, 0, {"*SZj", "*S20Q", "*SZi"}},
        {"totals report", 14, totali, {'A', 'R'}, 0, {"*SZj", "*S90Q"}},
        {"report capped", 14, totali, {}, StatoEcr::TimeOut, QStringList{"*SZj", "*S90Q"} + sessanta},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        stampante.raccogli();
        stampante.comandi.clear();
        stampante.lettere = c.lettere;
        PolledDriver &d = modello(c.modello);
        EXPECT_EQ(c.chiamata(d), c.esito);
        EXPECT_EQ(stampante.testi(), c.comandi);
    }
    // Silence in the middle stops the sequence; a first command without a
    // poll stops a report at once.
    for (const auto &chiamata : {std::function<long(PolledDriver &)>(chiusura), std::function<long(PolledDriver &)>(giornale)}) {
        stampante.raccogli();
        stampante.comandi.clear();
        stampante.muto = true;
        PolledDriver &d = crea<ER400SMART>();
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(chiamata(d), 2);
        // One wait for a poll takes 15 to 17 seconds, so staying under 20 proves that the sequence
        // gave up after the first and did not wait again for its next command.
        EXPECT_LT(orologio.waitedMs() - prima, 20000);
        EXPECT_TRUE(stampante.testi().isEmpty());
        stampante.muto = false;
    }
}

TEST_F(PolledTest, Model14PausesInTheClosingAndTheVatJournal)
{
    // pausa is the time in milliseconds that the sequence must spend in pauses. FISC_CLOSE_DELAY
    // counts hundredths of a second, so 150 is 1500 ms, taken twice in the closing and in the VAT
    // journal and not at all in the totals report.
    struct Caso { std::function<long(PolledDriver &)> chiamata; qint64 pausa; };
    const Caso casi[] = {
        {[](PolledDriver &d) { return d.InviaChiusuraFiscale(); }, 2 * 1500},
        {[](PolledDriver &d) { return d.InviaGiornaleIVA(); }, 2 * 1500},
        {[](PolledDriver &d) { return d.InviaRapportoTotali(); }, 0},
    };
    for (const Caso &c : casi) {
        FASY_EKO &d = crea<FASY_EKO>("[14]\r\nFISC_CLOSE_DELAY=150\r\n");
        EXPECT_EQ(d.CloseDelayCs(), 150);
        // R on the second poll ends the sequence without any "*SZi" round, so nearly all the time
        // measured is pause; the 500 ms of slack are for the polls.
        stampante.lettere = {'A', 'R'};
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(c.chiamata(d), 0);
        // Despite its name this is the time that really passed on the manual clock, not the
        // expected one.
        const qint64 atteso = orologio.waitedMs() - prima;
        EXPECT_GE(atteso, c.pausa);
        EXPECT_LT(atteso, c.pausa + 500);
    }
}

TEST_F(PolledTest, KeptTaxCode)
{
    // Model 7 with EMULATE_CF: nothing is sent, the next payment prints the
    // four lines first (cleaned at its level), once.
    ER400SMART &e = crea<ER400SMART>("[7]\r\nEMULATE_CF=1\r\n");
    EXPECT_EQ(e.InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_TRUE(stampante.testi().isEmpty());
    EXPECT_EQ(e.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(e.InviaTotale(Currency(), QStringLiteral("R"), 0), 0);
    // The lines are cut to 15 characters like other text, so the 16-character code loses its last
    // letter, and the slash of the heading becomes a space. The second payment sends only "*SN",
    // which shows that the kept code was used up by the first.
    EXPECT_EQ(stampante.testi(),
              (QStringList{"*T ~", "*T C.F.   P.IVA~", "*T RSSMRA80A01H501~", "*T ~", "*S5,00K", "*SN"}));

    // Model 14 keeps it centred on the line and drops it at an opening.
    FASY_EKO &f = crea<FASY_EKO>();
    // Centred on 15 characters: 11 digits leave 4 blanks, two on each side. The 10 digits of the
    // next call leave 5, two in front and three behind, and replace the code kept before.
    EXPECT_EQ(f.InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    EXPECT_EQ(f.KeptCF(), QByteArray("  01234567890  "));
    EXPECT_EQ(f.InviaCodiceFiscale(QStringLiteral("0123456789")), 0);   // pad 2.5 goes to 2
    EXPECT_EQ(f.KeptCF(), QByteArray("  0123456789   "));
    stampante.raccogli();
        stampante.comandi.clear();
    EXPECT_EQ(f.InviaTotale(Currency(), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(stampante.testi(), (QStringList{"*T ***************", "*T    C.F. / P.IVA", "*T   0123456789   ",
                                             "*T ***************", "*SK"}));
    EXPECT_TRUE(f.KeptCF().isEmpty());
    // A code kept but never printed must not reach the next receipt, so the opening clears it.
    EXPECT_EQ(f.InviaCodiceFiscale(QStringLiteral("ABC")), 0);
    EXPECT_EQ(f.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_TRUE(f.KeptCF().isEmpty());
}

// Three kinds of answer are told apart: 300 for a function the printer lacks, 0 for a step that
// needs no command and lets the caller go on, and an exception for members a caller must not
// reach.
TEST_F(PolledTest, MembersThatSendNothing)
{
    for (long m : kModelli) {
        SCOPED_TRACE(m);
        PolledDriver &d = modello(m);
        const QDateTime t;
        EXPECT_EQ(d.AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()), 300);
        EXPECT_EQ(d.InviaAperturaPraticaReso(t, 1, 1, QString(), QString()), 300);
        EXPECT_EQ(d.ImpostaReparti({}), 300);
        EXPECT_EQ(d.StampaDGFE(1, t, t, 1, 1), 300);
        EXPECT_EQ(d.RistampaScontrino(t, 1), 300);
        EXPECT_EQ(d.InviaBarcodeEx(QString(), 1, true, QString()), 300);
        EXPECT_EQ(d.InviaChiusuraScontrino(1), 0);
        EXPECT_EQ(d.InviaAperturaCassetto(), 0);
        EXPECT_EQ(d.InviaIntestazione({}), 0);
        EXPECT_EQ(d.ClearDisplay(), 0);
        EXPECT_EQ(d.GetSerialNo(), QString());
        EXPECT_EQ(d.GetOrdineTotali().size(), 19);
        EXPECT_EQ(d.GetOrdineTotali().mid(3, 7), (QStringList{"N", "C", "CM", "CS", "CF", "SN", "TR"}));
        EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
        EXPECT_EQ(d.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
        EXPECT_EQ(d.Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));
        EXPECT_THROW(d.InviaRigaOmaggio(), MembroNonSupportato);
        EXPECT_THROW(d.IsRT(), MembroNonSupportato);
    }
    ER400SMART &e = crea<ER400SMART>();
    EXPECT_EQ(e.InviaAperturaScontrinoNF(1), 300);
    EXPECT_EQ(e.Display(QStringLiteral("x"), QString(), 1), 0);
    EXPECT_TRUE(stampante.testi().isEmpty());
    // A command too long for its length byte is refused.
    stato().MaxTextLen = 300;
    EXPECT_EQ(e.InviaTesto(QString(250, QLatin1Char('a'))), 310);
    EXPECT_EQ(stampante.enq, 0);
}
