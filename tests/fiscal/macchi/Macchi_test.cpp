// The Italiana Macchi driver (model 23) on the fake printer: frames byte for
// byte with their sequence numbers and checks, the answers of the printer,
// the initialisation, the commands of its members.
#include "fiscal/Fiskora.h"
#include "fiscal/drivers/macchi/MACCHI_S750.h"
#include "fiscal/macchi/support/FakeMacchi.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sets up the driver on a fake printer and a simulated clock, and checks what it sends, what it
// returns and how long it waits. SetUp installs the clock and opens the port; a test then calls
// crea for a driver with the settings it needs, queues the printer's answers with accoda, calls
// the driver and reads the frames with comandi, which also empties the list. With no answer queued
// the printer accepts the command. The members are shared by the whole test, so a test that closes
// the port or queues an unused answer affects its later steps.
class MacchiTest : public ::testing::Test
{
protected:
    static constexpr int kPorta = 5;

    void SetUp() override
    {
        ASSERT_TRUE(stampante.valido());
        orologio.aggiungi(&stampante);
        setAppClock(&orologio);
        porta.setCommPort(kPorta);
        porta.setSettings(QStringLiteral("9600,N,8,1"));
        porta.setPortOpen(true);
    }
    void TearDown() override
    {
        // The driver goes while the clock is still installed and the port it was given still
        // exists.
        driver.reset();
        // The clock is a member of the fixture and is destroyed after TearDown, so the application
        // must not keep a pointer to it.
        setAppClock(nullptr);
    }

    // Replaces the driver, so a reference from an earlier call is no longer valid. The settings
    // file is rewritten each time, even when ini is empty, so that one case's settings don't reach
    // the next; it is closed before the driver is built.
    MACCHI_S750 &crea(const QByteArray &ini = QByteArray(), bool inizializzato = true)
    {
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        driver = std::make_unique<MACCHI_S750>(stato);
        driver->SetCommObj(&porta);
        // Set by hand: by default the driver counts as initialised, and a test sees only the
        // frames of its own commands, without a leading "F".
        driver->InitPending = !inizializzato;
        return *driver;
    }

    // Returns the commands since the last call and forgets them, so a second call straight after
    // would find none.
    QStringList comandi()
    {
        const QStringList c = stampante.comandi();
        stampante.frame.clear();
        return c;
    }

    // The order of the members matters: the printer is built before the port that connects to it,
    // and the driver, which is given stato and porta, comes last and is destroyed first.
    OrologioMacchi orologio;
    FakeMacchi stampante{kPorta};
    Comm porta;
    EcrState stato;
    std::unique_ptr<MACCHI_S750> driver;
};

// Takes ints so that control bytes and characters can stand in one list, as in {0x02, 'a', 'b',
// 0x03}, and a zero would not end the array.
QByteArray Byte(std::initializer_list<int> b)
{
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

} // namespace

TEST_F(MacchiTest, FramesSequenceNumbersAndTheInitialisation)
{
    // The two characters before ETX are the XOR of what precedes them, in hexadecimal: 0x02 and
    // 0x46 give "44". The 7 leaves no trace in the frame, since "F" carries no number.
    EXPECT_EQ(macchi::Frame(7, "F"), Byte({0x02, 0x46, 0x34, 0x34, 0x03}));
    // Here the number is covered by the check too: 0x02, "001" and "G" give 0x74.
    EXPECT_EQ(macchi::Frame(1, "G"), Byte({0x02, 0x30, 0x30, 0x31, 0x47, 0x37, 0x34, 0x03}));
    EXPECT_EQ(macchi::Frame(5, "s01"), Byte({0x02, 0x30, 0x30, 0x35, 0x73, 0x30, 0x31, 0x34, 0x35, 0x03}));

    // "F" goes first, without a number but counted; "G" then carries 001
    // and its reply gives the serial number.
    MACCHI_S750 &d = crea(QByteArray(), false);
    EXPECT_EQ(d.VerificaRegistratoreConnesso(), 0);
    stampante.raccogli();
    ASSERT_EQ(stampante.frame.size(), 2u);
    EXPECT_EQ(stampante.frame[0].grezzo, Byte({0x02, 0x46, 0x34, 0x34, 0x03}));
    EXPECT_EQ(stampante.frame[1].grezzo, Byte({0x02, 0x30, 0x30, 0x31, 0x47, 0x37, 0x34, 0x03}));
    // The driver takes the serial number from the reply to "G"; the query for "MAT" then gives the
    // same value.
    EXPECT_EQ(d.SerialNo, QByteArray("ABC123"));
    EXPECT_FALSE(d.InitPending);
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("ABC123"));
    EXPECT_EQ(stampante.frameErrati, 0);
    stampante.frame.clear();

    // After 999 comes 000.
    d.FrameSeq = 999;
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0), 0);
    stampante.raccogli();
    ASSERT_EQ(stampante.frame.size(), 2u);
    EXPECT_EQ(stampante.frame[0].sequenza, 999);
    EXPECT_EQ(stampante.frame[1].sequenza, 0);
}

// The single NAK meets the first "F", so the opening returns the NAK's 40 and InitPending stays
// set. Later frames are accepted. The second "F" in the expected list therefore stands after the
// payment and before the first text.
TEST_F(MacchiTest, AFailedInitialisationIsSentAgainBeforeTheNextCommand)
{
    MACCHI_S750 &d = crea(QByteArray(), false);
    stampante.accoda(FakeMacchi::Nak());
    EXPECT_EQ(d.InviaAperturaScontrino(1, QString()), 40);
    EXPECT_TRUE(d.InitPending);
    // The payment does not ask for it; the text does, and then never again.
    EXPECT_EQ(d.InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("ciao")), 0);
    EXPECT_EQ(d.InviaTesto(QStringLiteral("ciao")), 0);
    // The text is padded to 24 characters: the 4 of "ciao" and 20 blanks, between "p00" and a
    // final "0".
    const QString testo = QStringLiteral("p00ciao") + QString(20, QLatin1Char(' ')) + QStringLiteral("0");
    EXPECT_EQ(comandi(), (QStringList{"F", "T0000000200", "F", testo, testo}));
}

TEST_F(MacchiTest, AnswersOfThePrinter)
{
    struct Caso
    {
        const char *nome;
        std::vector<FakeMacchi::Mossa> mosse;
        long esito;
        // Bounds in milliseconds of simulated time, so the long waits cost the test nothing. The
        // range leaves room for the driver's own short waits.
        qint64 attesaMinima;
        qint64 attesaMassima;
    };
    const QByteArray ack(1, 0x06);
    // The outcomes tell the answers apart: 40 for a NAK, 200 for a CR, 60 when time runs out, 10
    // when something follows an LF. The first byte decides: an ACK behind a stray "?" is not
    // looked for, and the driver waits its full 10 seconds. After a complete reply a NAK still
    // counts, and turns the 0 into 40.
    const Caso casi[] = {
        {"ACK", {FakeMacchi::Ack()}, 0, 0, 1000},
        {"NAK", {FakeMacchi::Nak()}, 40, 0, 1000},
        {"CR", {FakeMacchi::Cr()}, 200, 0, 1000},
        {"LF then silence", {FakeMacchi::Lf()}, 60, 30000, 32000},
        {"LF then anything", {{QByteArray(1, 0x0A), QByteArray("x")}}, 10, 0, 1000},
        {"silence", {FakeMacchi::Silenzio()}, 60, 10000, 12000},
        {"a stray byte in front", {{QByteArray("?") + ack}}, 60, 10000, 12000},
        {"a reply too short", {{Byte({0x02, 'a', 'b', 0x03})}}, 1, 0, 1000},
        {"a reply", {{FakeMacchi::Risposta("OK")}}, 0, 0, 1000},
        {"a reply and then NAK", {{FakeMacchi::Risposta("OK") + Byte({0x15})}}, 40, 0, 1000},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        MACCHI_S750 &d = crea("[23]\r\nSBLOCCO_DELAY=10\r\n");
        // The 10 of the settings is raised to 30, which is also the 30 seconds waited after an LF;
        // the 45 further down is kept as it is.
        EXPECT_EQ(d.UnblockDelay, 30);
        for (const auto &m : c.mosse)
            stampante.accoda(m);
        // The clock runs on from case to case, so only the difference belongs to this command.
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(d.InviaTotale(Currency::fromUnits(3), QStringLiteral("C"), 0), c.esito);
        const qint64 attesa = orologio.waitedMs() - prima;
        EXPECT_GE(attesa, c.attesaMinima);
        EXPECT_LE(attesa, c.attesaMassima);
        // Nothing is sent again: a payment whose answer was lost is not paid twice.
        EXPECT_EQ(comandi(), QStringList{"T0000000300"});
    }
    // The serial number waits past the ACK for the reply.
    MACCHI_S750 &d = crea("[23]\r\nSBLOCCO_DELAY=45\r\nEOT_DELAY=0\r\n");
    EXPECT_EQ(d.UnblockDelay, 45);
    // Zero is raised to 1.
    EXPECT_EQ(d.EotDelay, 1);
    stampante.serie = "XYZ789";
    EXPECT_EQ(d.GetSerialNo(), QStringLiteral("XYZ789"));
    // The ACK is fine but the reply holds five characters, where the accepted "XYZ789" has six;
    // the result is an empty string, not a part of the number.
    stampante.accoda({QByteArray(1, 0x06) + FakeMacchi::Risposta("short")});
    EXPECT_EQ(d.GetSerialNo(), QString());
    porta.setPortOpen(false);
    // A closed port gives 1, not the 60 of a printer that stays silent.
    EXPECT_EQ(d.InviaTesto(QStringLiteral("x")), 1);
}

TEST_F(MacchiTest, ALateAnswerIsNotTakenForTheNextCommand)
{
    MACCHI_S750 &d = crea("[23]\r\nTIPO_CHIUSURA=2\r\n");
    stampante.accoda(FakeMacchi::Silenzio());
    // Silence is no failure for this command, unlike for a payment, which would return 60.
    EXPECT_EQ(d.InviaChiusuraFiscale(), 0);   // the printer answers when it is done
    // The closing's ACK comes late; the next command is refused.
    stampante.peer().write(QByteArray(1, 0x06));
    // Lets the late ACK reach the driver's side before the next command starts.
    orologio.wait(1);
    stampante.accoda(FakeMacchi::Nak());
    // Had the old ACK been taken as the answer, the result would be 0; 40 shows that the driver
    // read the NAK meant for this command.
    EXPECT_EQ(d.InviaTesto(QStringLiteral("x")), 40);
    // The 2 of TIPO_CHIUSURA follows the "C"; without the setting the closing is "C000000".
    EXPECT_EQ(comandi().first(), QStringLiteral("C200000"));
}

TEST_F(MacchiTest, ACommandFromAWindowEventDuringAnExchangeIsRefused)
{
    MACCHI_S750 &d = crea();
    stampante.accoda(FakeMacchi::Silenzio());
    // A value the driver does not return here, so that a timer that never fired is noticed.
    long interno = -1;
    // Fires when the driver lets events run while it waits for the silent printer, that is, inside
    // the InviaRiga call below.
    QTimer::singleShot(0, [&] { interno = d.InviaTotale(Currency::fromUnits(1), QStringLiteral("C"), 0); });
    EXPECT_EQ(d.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("a"), Currency(), 0), 60);
    // The inner call is turned away with 200 and sends no frame, while the outer one goes on to
    // its own timeout, 60.
    EXPECT_EQ(interno, 200);
    EXPECT_EQ(comandi(), QStringList{"R01a              00000200"});
}

TEST_F(MacchiTest, CommandsOfTheMembers)
{
    struct Caso
    {
        const char *nome;
        // Gets the driver as an argument because each case runs on a new one; amounts and blanks
        // come from the test's own variables.
        std::function<long(MACCHI_S750 &)> chiamata;
        long esito;
        QStringList comandi;
    };
    // Amounts travel as eight digits of cents: two at 1,50 are 3,00, sent as 00000300.
    const Currency unoCinquanta = Currency::fromDouble(1.5);
    const Currency dieci = Currency::fromUnits(10);
    const QString blank24(24, QLatin1Char(' '));
    // Descriptions are cut to 12 characters and padded to 15. In an "I" command the first digit is
    // 1 for a surcharge, the second 1 for the subtotal, and the percentage follows. A fraction
    // does not go that way: 12,5% of 10,00 becomes a text line and a value discount of 1,25. A
    // return drops its discount. A bad percentage is refused before anything is sent, but a
    // negative value discount only after its line has gone out. 1000000,00 would need nine digits.
    const Caso casi[] = {
        {"sale", [&](MACCHI_S750 &d) { return d.InviaRiga(2, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 0); },
         0, {"R03Pane           00000300"}},
        {"long description, delimiters stripped",
         [&](MACCHI_S750 &d) { return d.InviaRiga(1, unoCinquanta, 12, QStringLiteral("Vino\x02\x03 rosso della casa"), Currency(), 0); },
         0, {"R12Vino rosso d   00000150"}},
        {"value discount wins", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency::fromUnits(1), 10); },
         0, {"R01a              00001000", "S00000100"}},
        {"whole percentage", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency(), 10); },
         0, {"R01a              00001000", "I0010"}},
        {"surcharge", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency(), -5); },
         0, {"R01a              00001000", "I10-05"}},
        {"fractional percentage", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency(), 12.5f); },
         0, {"R01a              00001000", "p00Sconto 12,5%" + QString(12, QLatin1Char(' ')) + "0", "S00000125"}},
        {"negative value discount", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency::fromUnits(-1), 0); },
         310, {"R01a              00001000"}},
        {"percentage of 100", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency(), 100); }, 310, {}},
        {"return", [&](MACCHI_S750 &d) { return d.InviaRiga(-2, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 10); },
         0, {"r0300000300"}},
        {"subtotal", [&](MACCHI_S750 &d) { return d.InviaSubtotale(Currency(), 0); }, 0, {"s01"}},
        {"subtotal value discount", [&](MACCHI_S750 &d) { return d.InviaSubtotale(Currency::fromDouble(2.5), 10); },
         0, {"S00000250"}},
        {"subtotal percentage", [&](MACCHI_S750 &d) { return d.InviaSubtotale(Currency(), 10); }, 0, {"I0110"}},
        {"subtotal surcharge", [&](MACCHI_S750 &d) { return d.InviaSubtotale(Currency(), -5); }, 0, {"I11-05"}},
        {"subtotal value discount only", [&](MACCHI_S750 &d) { return d.InviaSubtotale(Currency::fromUnits(1), 0); },
         0, {"s01", "S00000100"}},
        {"tax code", [&](MACCHI_S750 &d) { return d.InviaCodiceFiscale(QStringLiteral("rssmra80a01h501u\x03X")); },
         0, {"fRSSMRA80A01H501U"}},
        {"non-fiscal document", [&](MACCHI_S750 &d) {
             // The results are added up, so the expected 0 covers all four calls. The same text
             // goes out as "p02" while the document is open and as "p00" after its closing, so the
             // driver has to remember that state.
             long r = d.InviaAperturaScontrinoNF(1);
             r += d.InviaTesto(QStringLiteral("riga"));
             r += d.InviaChiusuraScontrinoNF(1);
             return r + d.InviaTesto(QStringLiteral("riga"));
         },
         0, {"p01" + blank24 + "0", "p02riga" + QString(20, QLatin1Char(' ')) + "0", "p03" + blank24 + "0",
             "p00riga" + QString(20, QLatin1Char(' ')) + "0"}},
        {"closing", [&](MACCHI_S750 &d) { return d.InviaChiusuraFiscale(); }, 0, {"C000000"}},
        {"department beyond two digits", [&](MACCHI_S750 &d) { return d.InviaRiga(1, dieci, 100, QStringLiteral("a"), Currency(), 0); },
         310, {}},
        {"negative price", [&](MACCHI_S750 &d) { return d.InviaRiga(1, Currency::fromUnits(-1), 1, QStringLiteral("a"), Currency(), 0); },
         310, {}},
        {"amount beyond eight digits", [&](MACCHI_S750 &d) { return d.InviaTotale(Currency::fromUnits(1000000), QStringLiteral("C"), 0); },
         310, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new driver for each case, so that an open document or other state does not carry over.
        MACCHI_S750 &d = crea();
        EXPECT_EQ(c.chiamata(d), c.esito);
        EXPECT_EQ(comandi(), c.comandi);
    }
    // A refused tax code is a plain failure; a refused line sends no discount.
    MACCHI_S750 &d = crea();
    stampante.accoda(FakeMacchi::Nak());
    // The same NAK gives 40 for other commands.
    EXPECT_EQ(d.InviaCodiceFiscale(QStringLiteral("X")), 1);
    stampante.accoda(FakeMacchi::Cr());
    EXPECT_EQ(d.InviaRiga(1, dieci, 1, QStringLiteral("a"), Currency::fromUnits(1), 0), 200);
    // The tax code and the line; a discount sent after the refused line would be a third.
    EXPECT_EQ(comandi().size(), 2);
}

// With the setting on, a quantity other than 1 gets a text line in front of its price line, so two
// pieces give "2 x 1,5" and then 3,00. A single piece gets none. A return also names the article
// there, as its own command has no room for a description.
TEST_F(MacchiTest, DetailLines)
{
    MACCHI_S750 &d = crea("[23]\r\nPRINT_DETTAGLIO=1\r\n");
    ASSERT_TRUE(d.PrintDetail);
    const Currency unoCinquanta = Currency::fromDouble(1.5);
    EXPECT_EQ(d.InviaRiga(1, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaRiga(2, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(d.InviaRiga(-2, unoCinquanta, 3, QStringLiteral("Pane"), Currency(), 0), 0);
    // Pads to 24 characters but does not cut; the longest text here has 23.
    auto testo = [](const QString &t) { return "p00" + t.leftJustified(24, QLatin1Char(' ')) + "0"; };
    EXPECT_EQ(comandi(), (QStringList{"R03Pane           00000150", testo("2 x 1,5"), "R03Pane           00000300",
                                      testo("Reso Pane      -2 x 1,5"), "r0300000300"}));
}

TEST_F(MacchiTest, PaymentKinds)
{
    struct Caso { const char *tipo; int numero; long esito; const char *comando; };
    // With number 0 the letters decide between "T00" and "T01". A number can override them: "C"
    // goes to "T00" with 0 but to "T01" with 2, and "TR" takes "T00" with 1 and "T01" with 2. A
    // "TR" with 3 and a negative number are refused with 310, and the null command stands for
    // nothing sent.
    const Caso casi[] = {
        {"C", 0, 0, "T00"}, {"A", 0, 0, "T00"}, {"R", 0, 0, "T00"}, {"B", 0, 0, "T00"},
        {"C", 2, 0, "T01"}, {"N", 0, 0, "T01"},
        // Not paid: the credit total, never cash.
        {"CM", 0, 0, "T01"}, {"CS", 0, 0, "T01"}, {"CF", 0, 0, "T01"}, {"SN", 0, 0, "T01"},
        {"TR", 0, 0, "T00"}, {"TR", 1, 0, "T00"}, {"TR", 2, 0, "T01"}, {"TR", 3, 310, nullptr}, {"C", -1, 310, nullptr},
    };
    MACCHI_S750 &d = crea();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        EXPECT_EQ(d.InviaTotale(Currency::fromDouble(12.34), QString::fromLatin1(c.tipo), c.numero), c.esito);
        // 12,34 is 1234 cents, filled up to eight digits.
        EXPECT_EQ(comandi(), c.comando ? QStringList{QString::fromLatin1(c.comando) + "00001234"} : QStringList());
    }
}

TEST_F(MacchiTest, MembersThatSendNothing)
{
    MACCHI_S750 &d = crea();
    const QDateTime t;
    // These calls report 300, so the caller learns that the printer lacks them; the group after
    // them returns 0 and does nothing, so a caller that uses them in its normal course is not
    // stopped.
    for (long r : {d.AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()),
                   d.InviaAperturaPraticaReso(t, 1, 1, QString(), QString()), d.InviaVarCourtesy(QString()),
                   d.InviaCourtesy({}), d.InviaIntestazione({}), d.InviaGiornaleIVA(), d.InviaRapportoTotali(),
                   d.ImpostaReparti({}), d.StampaDGFE(1, t, t, 1, 1), d.RistampaScontrino(t, 1),
                   d.InviaBarcodeEx(QString(), 1, true, QString())})
        EXPECT_EQ(r, 300);
    for (long r : {d.Display(QString(), QString(), 1), d.InviaConferma(), d.PaperEndResume(), d.InviaChiusuraScontrino(1),
                   d.InviaAperturaCassetto(), d.ClearDisplay()})
        EXPECT_EQ(r, 0);
    EXPECT_EQ(d.GetOrdineTotali().mid(3, 7), (QStringList{"C", "N", "CM", "CS", "CF", "SN", "TR"}));
    EXPECT_EQ(d.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d.Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));
    // The one member here that refuses with an exception and not with a return value.
    EXPECT_THROW(d.ScontoPagare(Currency()), MembroNonSupportato);
    // Checked before the last query, which does depend on the printer's answer.
    EXPECT_TRUE(comandi().isEmpty());
    stampante.accoda(FakeMacchi::Silenzio());
    EXPECT_EQ(d.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
}

TEST_F(MacchiTest, ThroughTheFacade)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[23]\r\nSETTING=19200,N,8,1\r\n");
    f.close();
    Comm comm;
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.Stato().reg = &reg;
    // SetUp opened the fixture's own port on the same number; it is closed so that the facade's
    // comm can take over.
    porta.setPortOpen(false);
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(23);
    ASSERT_NE(dynamic_cast<MACCHI_S750 *>(reg.driver()), nullptr);
    EXPECT_EQ(comm.RThreshold(), 0);
    // The speed comes from section 23 of the file, not from the 9600 that SetUp gives the
    // fixture's port.
    EXPECT_EQ(comm.Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(reg.Stato().MaxTextLen, 30);
    // Reading the list also empties it, so the receipt below is compared alone.
    EXPECT_EQ(comandi(), (QStringList{"F", "G"}));   // the connection test

    EXPECT_EQ(reg.InviaAperturaScontrino(1, QStringLiteral("ABCD1234")), 0);
    EXPECT_EQ(reg.InviaRiga(2, Currency::fromDouble(1.5), 1, QStringLiteral("Pane"), Currency(), 0), 0);
    EXPECT_EQ(reg.InviaRiga(1, Currency::fromUnits(10), 2, QStringLiteral("Vino"), Currency::fromUnits(1), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(5), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg.InviaTotale(Currency::fromUnits(7), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg.InviaChiusuraScontrino(1), 0);
    // Neither the void nor the return leaves a command in the list below.
    EXPECT_EQ(reg.AnnullaDocumento(QDateTime(), 1, 1, Currency::fromUnits(12), QStringLiteral("X")), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(QDateTime(), 1, 1, QStringLiteral("X")), 300);
    EXPECT_EQ(reg.InviaChiusuraFiscale(), 0);
    // Opening and closing the receipt send nothing: it starts with its first line and ends with
    // the payments, 5,00 and 7,00 for 3,00 plus 10,00 less 1,00. The last command is the day's
    // closing.
    EXPECT_EQ(comandi(), (QStringList{"R01Pane           00000300", "R02Vino           00001000", "S00000100",
                                      "T0000000500", "T0000000700", "C000000"}));
    EXPECT_EQ(stampante.frameErrati, 0);
    reg.setModelloRegistratore(0);
}
