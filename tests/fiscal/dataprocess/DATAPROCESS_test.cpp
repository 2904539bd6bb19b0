// The Dataprocess driver against the fake printer on a pseudo-terminal: the
// frames byte for byte (counter, data widths, decimal sum), the answers
// (echoes, ERR, bare ACK, silence, stray bytes), the settings of its
// section, the non-fiscal receipt, and the faults of the old driver (an
// unknown payment made a malformed command, a foreign echo was taken as the
// answer, an ACK and its frame read together were never looked at, texts
// went out raw).
#include "FakeDataprocess.h"
#include "fiscal/drivers/dataprocess/DATAPROCESS.h"
#include "fiscal/drivers/dataprocess/DataprocessFrame.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

// Frames and data read as text in a failure.
void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

using fintodp::FakeDataprocess;
using fintodp::Mossa;

namespace {

constexpr int kPorta = 5;
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03'), kAck(1, '\x06');

// Currency counts raw ten-thousandths, so one cent is 100 raw: euro(250) is raw 25000, that is
// 2,50.
Currency euro(qint64 cents) { return Currency::fromRaw(cents * 100); }

// The sale-line data as the printer reads it.
QByteArray riga(const QByteArray &descrizione, const QByteArray &quantita, const QByteArray &prezzo,
                const QByteArray &reparto)
{
    // The field is 75 bytes wide: 40 blanks, 16 for the description, 7 for the quantity, a "1", 9
    // for the price and 2 for the department. leftJustified pads but does not cut, so a
    // description over 16 characters would push the later fields along.
    return QByteArray(40, ' ') + descrizione.leftJustified(16, ' ') + quantita + "1" + prezzo + reparto;
}

// Opening for writing truncates the file, so a call replaces the earlier settings. The return type
// is void because ASSERT_TRUE can leave no other kind of function; a failure here ends this
// function but not its caller.
void scriviIni(const QByteArray &chiavi)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray righe = chiavi;
    // A blank separates two keys, "TIMEOUT=2 MODE=1" becoming two lines, so a value must not
    // contain one.
    righe.replace(' ', "\r\n");
    f.write("[5]\r\n" + righe + "\r\n");
}

// Driver and printer share one thread: the clock installed for the application lets the printer
// read and answer whenever the driver waits, so a test can check the frames right after a command
// returns.
class DataprocessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printer.valido());
        orologio.addPeer(&printer.peer());
        setAppClock(&orologio);
        comm.setCommPort(kPorta);
        comm.setPortOpen(true);
        // Wide enough for the commands' own narrower limits to show, 16 characters in a sale line
        // and 37 in a non-fiscal text.
        stato.MaxTextLen = 40;
    }
    void TearDown() override
    {
        // The driver is destroyed while the clock is still installed. The clock is a member of the
        // fixture, so the application has to let go of it before the fixture dies.
        d.reset();
        setAppClock(nullptr);
    }
    // Builds a new driver from the given keys and destroys the previous one, so a reference kept
    // from an earlier call is dead. Frames already in printer.comandi stay there.
    DATAPROCESS &driver(const QByteArray &chiavi = "TIMEOUT=2")
    {
        scriviIni(chiavi);
        d = std::make_unique<DATAPROCESS>(stato);
        d->SetCommObj(&comm);
        return *d;
    }
    // The codes and data the printer got since the last call.
    std::vector<std::pair<QByteArray, QByteArray>> inviati()
    {
        std::vector<std::pair<QByteArray, QByteArray>> out;
        for (const auto &f : printer.comandi)
            out.emplace_back(f.codice, f.dati);
        // Emptying the list lets the next check see just the frames of its own step.
        printer.comandi.clear();
        return out;
    }
    using Inviati = std::vector<std::pair<QByteArray, QByteArray>>;

    // Members are destroyed in reverse order, so d must stay below the comm and stato it was
    // given.
    PeerClock orologio;
    FakeDataprocess printer{kPorta};
    Comm comm;
    EcrState stato;
    std::unique_ptr<DATAPROCESS> d;
};

} // namespace

TEST(DataprocessFrameTest, FramesCountersAndSums)
{
    using namespace dataprocess;
    // The connection test as the first frame: 01V105601 sums to 484.
    EXPECT_EQ(Frame(1, '1', 56, "01"), kStx + "01V10560184" + kEtx);
    // A sum ending in 05 keeps its leading zero (1205).
    const QByteArray corpo = "01V1066ZZZZZZZZa";
    EXPECT_EQ(Checksum(corpo), "05");
    EXPECT_EQ(Cifre(150, 9), "000000150");
    // The width counts digits and the sign comes on top, so a negative number takes three bytes in
    // a two-byte field and would shift what follows it.
    EXPECT_EQ(Cifre(-2, 2), "-02");

    struct Caso { QByteArray frame; bool errore; int numero; QByteArray codice; };
    // The code is the four bytes after "V". In an error answer the number follows "ERR" and "01",
    // so "01VERR0117" gives 17. The "xx" sits where the sum goes and does not affect what is read.
    const Caso casi[] = {
        {kStx + "01V105601xx" + kEtx, false, 0, "1056"},
        {kStx + "01VERR0117xx" + kEtx, true, 17, ""},
        {kStx + "01VERR" + kEtx, true, 0, ""},      // too short for its number
        {kStx + "01V10" + kEtx, false, 0, ""},      // too short for its code
        {kStx + kEtx, false, 0, ""},
    };
    for (const Caso &c : casi) {
        const Risposta r = LeggiRisposta(c.frame);
        EXPECT_EQ(r.errore, c.errore) << c.frame.toStdString();
        EXPECT_EQ(r.numeroErrore, c.numero) << c.frame.toStdString();
        EXPECT_EQ(r.codice, c.codice) << c.frame.toStdString();
    }
    EXPECT_STREQ(TestoErrore(30), "Checksum errato codice fiscale");
    // Numbers without a text of their own, on either side of the table, share the general message.
    EXPECT_STREQ(TestoErrore(0), "Errore sconosciuto inviato da registratore");
    EXPECT_STREQ(TestoErrore(32), "Errore sconosciuto inviato da registratore");
}

TEST_F(DataprocessTest, TheFirstFrameAndTheCounterWrap)
{
    DATAPROCESS &dr = driver();
    // The connection test closes a receipt that was not opened, command 1056 with no data, and
    // counts any accepted answer as a connected printer.
    EXPECT_EQ(dr.VerificaRegistratoreConnesso(), 0);
    ASSERT_EQ(printer.comandi.size(), 1u);
    EXPECT_EQ(printer.comandi[0].frame, kStx + "01V10560184" + kEtx);
    // The driver acknowledges after its last wait, so the fake needs one more poll to read that
    // ACK.
    printer.peer().pollWaiting(5);
    EXPECT_EQ(printer.ackRicevuti, 1) << "every answer frame is acknowledged";
    // With the connection test as frame 1, these hundred drawer commands bring the count to 101,
    // enough to pass the wrap.
    for (int i = 2; i <= 101; ++i)
        ASSERT_EQ(dr.InviaAperturaCassetto(), 0);
    ASSERT_EQ(printer.comandi.size(), 101u);
    // Index 98 holds the 99th frame. The two counter digits go from 99 to 00 and then to 01, so 00
    // appears at the wrap but not at the start.
    EXPECT_EQ(printer.comandi[98].sequenza, 99);
    EXPECT_EQ(printer.comandi[99].sequenza, 0);
    EXPECT_EQ(printer.comandi[100].sequenza, 1);
    EXPECT_EQ(printer.frameErrati, 0);

    // With fNoTest set the check reports success without touching the port.
    dr.fNoTest = true;
    printer.comandi.clear();
    EXPECT_EQ(dr.VerificaRegistratoreConnesso(), 0);
    EXPECT_TRUE(printer.comandi.empty());
}

TEST_F(DataprocessTest, SaleLinesAndTheirDiscounts)
{
    DATAPROCESS &dr = driver();
    EXPECT_EQ(dr.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_TRUE(printer.comandi.empty()) << "the first line opens the receipt";

    struct Caso
    {
        float qta;
        qint64 prezzo;
        float sconto;
        qint64 scontoValore;
        QByteArray codice, quantita, sconto2;   // sconto2: the discount's code and field, "" when none
        qint64 totale;                          // running total after the line
    };
    // The command follows the quantity: 1004 for whole, 1005 for fractional, 1003 for zero, 1010
    // and 1011 for negative whole and fractional. The quantity has three decimals and no sign, so
    // -1.5 goes as 0001500 under 1011, and zero goes as 0001000. Percentages are in hundredths,
    // 12.5 becoming 1250. The total carries over from row to row: after 2225, a 300 line less 50
    // gives 2475.
    const Caso casi[] = {
        {1, 250, 0, 0, "1004", "0001000", "", 250},
        {1.5f, 200, 0, 0, "1005", "0001500", "", 550},
        {0, 999, 0, 0, "1003", "0001000", "", 550},                  // nothing added
        {-2, 100, 0, 0, "1010", "0002000", "", 350},
        {-1.5f, 100, 0, 0, "1011", "0001500", "", 200},
        {2, 500, 10, 0, "1004", "0002000", "1023 1000", 1100},       // 1000 - 100
        {1, 1000, -12.5f, 0, "1004", "0001000", "1022 1250", 2225},  // 1000 + 125
        {1, 300, 0, 50, "1004", "0001000", "1021 000000050", 2475},
        {1, 100, 100, 0, "1004", "0001000", "", 2575},               // 100 % is no percentage
        {1, 100, -100, 20, "1004", "0001000", "1021 000000020", 2655},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice.toStdString() + " " + c.quantita.toStdString());
        // The description also checks the cleaning: letters go out in capitals and the accent is
        // dropped.
        EXPECT_EQ(dr.InviaRiga(c.qta, euro(c.prezzo), 3, QStringLiteral("Caffè macinato"), euro(c.scontoValore),
                               c.sconto),
                  0);
        Inviati atteso = {{c.codice, riga("CAFFE MACINATO", c.quantita, dataprocess::Cifre(c.prezzo, 9), "03")}};
        // The first four characters are the discount's command and the blank is skipped: "1023
        // 1000" is command 1023 with data 1000. It has to follow its sale line as a separate
        // frame.
        if (!c.sconto2.isEmpty())
            atteso.emplace_back(c.sconto2.left(4), c.sconto2.mid(5));
        EXPECT_EQ(inviati(), atteso);
        EXPECT_EQ(dr.TotaleScontrino, euro(c.totale));
    }
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(inviati(), Inviati({{"1056", ""}}));
}

TEST_F(DataprocessTest, TextsFromOutsideAreCleanedAndCut)
{
    stato.MaxTextLen = 10;
    DATAPROCESS &dr = driver("CLEAN_CHARS_LEVEL=1");
    // Level 1 keeps the signs; control bytes and frame delimiters become blanks.
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 1, QStringLiteral("a\x02" "b\x03" "c\x06" "d\te, lunga descrizione"),
                           Currency(), 0),
              0);
    EXPECT_EQ(inviati(), Inviati({{"1004", riga("A B C D E,", "0001000", "000000100", "01")}}));

    // In a customer's code the blanks and control bytes are removed, not replaced. The cleaned
    // form picks the command: sixteen characters with letters go as 1061, eleven digits as 1060.
    EXPECT_EQ(dr.InviaCodiceFiscale(QStringLiteral(" RSS\x03MRA80A01\x02H501U ")), 0);
    EXPECT_EQ(dr.InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    // Courtesy text loses its control bytes but keeps its small letters. The line number in front
    // is 00 because no receipt has been opened.
    EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("Grazie\x03\x02 e arrivederci")), 0);
    EXPECT_EQ(inviati(), Inviati({{"1061", "RSSMRA80A01H501U"}, {"1060", "01234567890"},
                                  {"1082", "00Grazie e arrivederci"}}));
    // An ETX left inside the data would end the frame early and leave a wrong sum, which the fake
    // counts here.
    EXPECT_EQ(printer.frameErrati, 0);
}

TEST_F(DataprocessTest, ADepartmentTwoDigitsCannotCarryIsRefused)
{
    DATAPROCESS &dr = driver();
    // The refusal comes before anything is sent or added to the total: 100 and -1 would take three
    // bytes, "100" and "-01", in a two-byte field.
    for (int reparto : {100, 123, -1})
        EXPECT_EQ(dr.InviaRiga(1, euro(100), reparto, QStringLiteral("X"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(printer.comandi.empty());
    EXPECT_EQ(dr.TotaleScontrino, Currency());
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 99, QStringLiteral("X"), Currency(), 0), 0);
    EXPECT_EQ(inviati().at(0).second.right(2), "99");
}

TEST_F(DataprocessTest, EveryPaymentKind)
{
    struct Caso
    {
        const char *mode;
        const char *tipo;
        int num;
        qint64 importo;   // the payment; the receipt stands at 10,00 before it
        QByteArray codice, dati;
        qint64 resto;     // running total afterwards
    };
    // MODE 2 sends cash as 1028 without an amount. An amount of 0 pays the whole total, so 10,00
    // goes out as 000001000. For "X" the number picks the kind: 3, 4, 6 and 9 give the index num -
    // 2, for example 9 gives 07, while 5 gives 00 as "N" does, 1 and 10 are cash and 2 matches
    // "A".
    const Caso casi[] = {
        {"0", "C", 0, 400, "1036", "000000400", 600},
        {"0", "C", 0, 0, "1036", "000001000", 0},
        {"1", "C", 0, 0, "1036", "000001000", 0},      // the total replaces the 0
        {"2", "C", 0, 400, "1028", "", 600},           // no amount, the total still moves
        {"0", "A", 0, 0, "1044", "000001000", 0},
        {"0", "R", 0, 1000, "1045", "01", 0},
        {"0", "B", 0, 300, "1045", "02", 700},
        {"0", "N", 0, 1000, "1045", "00", 0},
        {"0", "X", 10, 1000, "1036", "000001000", 0},
        {"2", "X", 1, 1000, "1028", "", 0},
        {"0", "X", 2, 1000, "1044", "000001000", 0},
        {"0", "X", 3, 1000, "1045", "01", 0},
        {"0", "X", 4, 1000, "1045", "02", 0},
        {"0", "X", 5, 1000, "1045", "00", 0},
        {"0", "X", 6, 1000, "1045", "04", 0},
        {"0", "X", 9, 1000, "1045", "07", 0},
        // The kinds with no payment index of their own go as cash, never as
        // the malformed index "-02".
        {"0", "CM", 0, 1000, "1036", "000001000", 0},
        {"0", "TR", 0, 1000, "1036", "000001000", 0},
        {"2", "SN", 0, 1000, "1028", "", 0},
        {"0", "CS", -3, 1000, "1036", "000001000", 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string("MODE ") + c.mode + " " + c.tipo + " " + std::to_string(c.num));
        DATAPROCESS &dr = driver(QByteArray("TIMEOUT=2 MODE=") + c.mode);
        dr.InviaAperturaScontrino(1, QString());
        // Setting the total by hand stands for earlier sales, so the payment is the single frame
        // to compare.
        dr.TotaleScontrino = euro(1000);
        EXPECT_EQ(dr.InviaTotale(euro(c.importo), QString::fromLatin1(c.tipo), c.num), 0);
        EXPECT_EQ(inviati(), Inviati({{c.codice, c.dati}}));
        // Index payments carry no amount on the wire, yet the driver still subtracts it: "B" with
        // 3,00 leaves 7,00.
        EXPECT_EQ(dr.TotaleScontrino, euro(c.resto));
    }
}

TEST_F(DataprocessTest, SubtotalDiscounts)
{
    DATAPROCESS &dr = driver();
    dr.TotaleScontrino = euro(1000);
    // The percentage applies to the running total: 10 takes 1,00 off 10,00, then -10 adds 0,90 to
    // 9,00. The sign chooses 1026 or 1025 and the data holds the size alone.
    EXPECT_EQ(dr.InviaSubtotale(Currency(), 10), 0);
    EXPECT_EQ(dr.TotaleScontrino, euro(900));
    EXPECT_EQ(dr.InviaSubtotale(Currency(), -10), 0);
    EXPECT_EQ(dr.TotaleScontrino, euro(990));
    EXPECT_EQ(dr.InviaSubtotale(euro(90), 0), 0);
    EXPECT_EQ(dr.TotaleScontrino, euro(900));
    // The call succeeds without a frame, which is why the list below has three entries for four
    // calls.
    EXPECT_EQ(dr.InviaSubtotale(euro(-50), 0), 0) << "a surcharge by value has no command";
    EXPECT_EQ(inviati(), Inviati({{"1026", "1000"}, {"1025", "1000"}, {"1024", "000000090"}}));
}

TEST_F(DataprocessTest, TheAnswerAndHowTheWaitEnds)
{
    struct Caso
    {
        const char *nome;
        Mossa mossa;
        long risultato;
    };
    // The echo of 1050, the drawer command, with the counter a new driver starts from.
    const QByteArray ok = FakeDataprocess::FrameEco(1, "1050");
    // Only this command's echo or an error answer ends the wait. Noise, an ACK or another
    // command's echo is skipped and the wait goes on, so a row without a usable frame runs into
    // the timeout.
    const Caso casi[] = {
        {"echo", Mossa::Eco(), 0},
        {"ACK and frame in one piece", Mossa::Grezzo({kAck + ok}), 0},
        {"noise before the frame", Mossa::Grezzo({"\x15zz" + kAck, ok}), 0},
        {"noise alone, then the frame", Mossa::Grezzo({"zzz", ok}), 0},
        {"a frame in pieces", Mossa::Grezzo({ok.left(4), ok.mid(4)}), 0},
        {"another command's echo, then this one's", Mossa::Grezzo({FakeDataprocess::FrameEco(9, "1004"), ok}), 0},
        {"another command's echo only", Mossa::Eco("1056"), StatoEcr::TimeOut},
        {"a bare ACK", Mossa::SoloAck(), StatoEcr::TimeOut},
        {"silence", Mossa::Silenzio(), StatoEcr::TimeOut},
        {"an error", Mossa::Errore(2), StatoEcr::Fallito},
        {"an error answer cut short", Mossa::Grezzo({kStx + "01VERR" + kEtx}), StatoEcr::Fallito},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        DATAPROCESS &dr = driver();
        // The move must be queued before the command, because the fake answers during the call.
        printer.accoda(c.mossa);
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(dr.InviaAperturaCassetto(), c.risultato);
        EXPECT_EQ(printer.comandi.size(), 1u) << "nothing is sent again";
        printer.comandi.clear();
        // TIMEOUT=2 is met with a tolerance: the wait may end anywhere from 1000 to 2100 ms on the
        // test clock.
        if (c.risultato == StatoEcr::TimeOut) {
            EXPECT_GE(orologio.waitedMs() - prima, 1000);
            EXPECT_LE(orologio.waitedMs() - prima, 2100);
        }
        // An error answer still counts as an answer received; a timeout alone leaves the flag
        // false.
        EXPECT_EQ(dr.RispostaRicevuta, c.risultato != StatoEcr::TimeOut);
    }
    // The last row's answer was too short for its number, which reads as 0 and so gets the general
    // text.
    EXPECT_EQ(d->UltimoErrore, 0);
    EXPECT_EQ(d->MessaggioErrore, QStringLiteral("Errore sconosciuto inviato da registratore"));
}

TEST_F(DataprocessTest, ErrorAnswersAndEchoesOfThePayments)
{
    DATAPROCESS &dr = driver();
    printer.accoda(Mossa::Errore(2));
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), StatoEcr::Fallito);
    EXPECT_EQ(dr.UltimoErrore, 2);
    EXPECT_EQ(dr.MessaggioErrore, QStringLiteral("Fine carta scontrino"));
    printer.accoda(Mossa::Errore(15));
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), StatoEcr::Fallito);
    EXPECT_EQ(dr.MessaggioErrore, QStringLiteral("Già esistente"));
    // No move is queued here, so the fake gives its default echo.
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(dr.UltimoErrore, 0) << "cleared by each send";

    // A payment with an amount is answered by the code of its outcome, not its own.
    for (const char *eco : {"1171", "1172"}) {
        // 1171 and 1172 answer the cash command 1036, while 1175 and 1176 answer 1044.
        printer.accoda(Mossa::Eco(eco));
        EXPECT_EQ(dr.InviaTotale(euro(100), QStringLiteral("C"), 0), 0) << eco;
    }
    for (const char *eco : {"1175", "1176"}) {
        printer.accoda(Mossa::Eco(eco));
        EXPECT_EQ(dr.InviaTotale(euro(100), QStringLiteral("A"), 0), 0) << eco;
    }
    // The fake would answer 1171 by itself, so the payment's own code has to be forced to show
    // that it is not accepted.
    printer.accoda(Mossa::Eco("1036"));
    EXPECT_EQ(dr.InviaTotale(euro(100), QStringLiteral("C"), 0), StatoEcr::TimeOut);
    EXPECT_FALSE(dr.CodiceAtteso.isEmpty());
}

TEST_F(DataprocessTest, TheFiscalClosingEndsOnTheAckAlone)
{
    DATAPROCESS &dr = driver();
    // The bare ACK serves the closing alone; the two reports after it get the default echo.
    printer.accoda(Mossa::SoloAck());
    EXPECT_EQ(dr.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(dr.InviaRapportoTotali(), 0);
    EXPECT_EQ(dr.InviaGiornaleIVA(), 0);
    EXPECT_EQ(inviati(), Inviati({{"3002", ""}, {"2001", ""}, {"2003", "00"}}));
}

TEST_F(DataprocessTest, ALostReceiptAnswerIsNeverSentAgain)
{
    DATAPROCESS &dr = driver();
    dr.InviaAperturaScontrino(1, QString());
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 1, QStringLiteral("A"), Currency(), 0), 0);
    EXPECT_EQ(dr.InviaTotale(euro(100), QStringLiteral("C"), 0), 0);
    // The printer receives the close but stays mute, so the driver can't know whether the receipt
    // was printed. A second 1056 might close another one, hence the single entry expected below.
    printer.accoda(Mossa::Silenzio());
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), StatoEcr::TimeOut);
    EXPECT_EQ(printer.codici(), QStringList({"1004", "1036", "1056"}));

    // The next receipt: the lost close's answer arriving late is not taken
    // for the answer of the new receipt's first line.
    printer.comandi.clear();
    dr.InviaAperturaScontrino(2, QString());
    // The lost close was the third frame, so its late echo carries counter 03. This move takes the
    // place of the default answer, so the echo of 1004 does not come and the wait times out.
    printer.accoda(Mossa::Grezzo({FakeDataprocess::FrameEco(3, "1056")}));
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 1, QStringLiteral("B"), Currency(), 0), StatoEcr::TimeOut);
    EXPECT_EQ(printer.codici(), QStringList({"1004"}));
}

TEST_F(DataprocessTest, SettingsOfTheSection)
{
    {
        // With TIMEOUT=0 the command gives up at once, without advancing the clock.
        DATAPROCESS &dr = driver("TIMEOUT=0");
        printer.accoda(Mossa::Silenzio());
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(dr.InviaAperturaCassetto(), StatoEcr::TimeOut);
        EXPECT_EQ(orologio.waitedMs(), prima);
        inviati();
    }
    {
        // DISABLEACK replaces the wait for an answer with a fixed pause in milliseconds: the
        // command succeeds despite the silence and the driver still sends its one ACK.
        DATAPROCESS &dr = driver("DISABLEACK=500");
        printer.accoda(Mossa::Silenzio());
        const qint64 prima = orologio.waitedMs();
        const int ack = printer.ackRicevuti;
        EXPECT_EQ(dr.InviaAperturaCassetto(), 0);
        EXPECT_GE(orologio.waitedMs() - prima, 500);
        EXPECT_LT(orologio.waitedMs() - prima, 600);
        printer.peer().pollWaiting(5);
        EXPECT_EQ(printer.ackRicevuti, ack + 1);
        inviati();
    }
    {
        // A negative or unreadable value becomes 0 and a fraction is rounded to the nearest whole,
        // 1.6 and 2.4 both giving 2.
        DATAPROCESS &dr = driver("DISABLEACK=-5 TIMEOUT=abc MODE=1.6 CLEAN_CHARS_LEVEL=2.4");
        EXPECT_EQ(dr.Imp().DISABLEACK, 0);
        EXPECT_EQ(dr.Imp().TIMEOUT, 0);
        EXPECT_EQ(dr.Imp().MODE, 2);
        EXPECT_EQ(dr.Imp().CLEAN_CHARS_LEVEL, 2);
    }
    {
        DATAPROCESS &dr = driver("DISABLETEXT=1");
        EXPECT_EQ(dr.InviaTesto(QStringLiteral("riga")), 0);
        EXPECT_TRUE(printer.comandi.empty());
    }
    {
        DATAPROCESS &dr = driver("TEXT2VARCOURTESY=1");
        dr.InviaAperturaScontrino(1, QString());
        EXPECT_EQ(dr.InviaTesto(QStringLiteral("  grazie!  ")), 0);
        EXPECT_EQ(inviati(), Inviati({{"1082", "01GRAZIE"}}));
    }
    // ModoRT has to be set before the driver is built, since the warning appears while it is being
    // set up.
    stato.ModoRT = true;
    driver();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(DataprocessTest, CourtesyLinesStopAtThirty)
{
    DATAPROCESS &dr = driver();
    dr.InviaAperturaScontrino(1, QString());
    // The 31st call reports success but sends nothing, so a caller can't tell from the result that
    // its line was dropped.
    for (int i = 1; i <= 31; ++i)
        EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("riga")), 0);
    const auto f = inviati();
    ASSERT_EQ(f.size(), 30u);
    EXPECT_EQ(f.front(), std::make_pair(QByteArray("1082"), QByteArray("01riga")));
    EXPECT_EQ(f.back(), std::make_pair(QByteArray("1082"), QByteArray("30riga")));
}

TEST_F(DataprocessTest, TheNonFiscalReceipt)
{
    DATAPROCESS &dr = driver();
    EXPECT_EQ(dr.InviaAperturaScontrinoNF(1), 0);
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("prova")), 0);
    // Non-fiscal text has a fixed width of 37 after the "1": fifty characters are cut and shorter
    // texts padded.
    EXPECT_EQ(dr.InviaTesto(QString(50, QLatin1Char('x'))), 0);
    // Between the opening and the close, sales, payments, subtotals and courtesy lines are refused
    // before a frame is made.
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 1, QStringLiteral("A"), Currency(), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(dr.InviaTotale(euro(100), QStringLiteral("C"), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(dr.InviaSubtotale(euro(1), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("x")), StatoEcr::RispostaErrata);
    EXPECT_EQ(dr.InviaChiusuraScontrinoNF(1), 0);
    // The close leaves the mode on, so "dopo" still goes as 1064. Opening a fiscal receipt is what
    // switches text back to 1066, which is not padded.
    EXPECT_TRUE(dr.ScontrinoNonFiscale);
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("dopo")), 0);
    dr.InviaAperturaScontrino(2, QString());
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("fiscale")), 0);
    EXPECT_EQ(inviati(), Inviati({{"1063", ""},
                                  {"1064", "1" + QByteArray("PROVA").leftJustified(37, ' ')},
                                  {"1064", "1" + QByteArray(37, 'X')},
                                  {"1065", ""},
                                  {"1064", "1" + QByteArray("DOPO").leftJustified(37, ' ')},
                                  {"1066", "FISCALE"}}));
}

TEST_F(DataprocessTest, MembersWithoutACommand)
{
    DATAPROCESS &dr = driver();
    const QDateTime t(QDate(2024, 3, 3), QTime(0, 0));
    EXPECT_EQ(dr.AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(dr.InviaAperturaPraticaReso(t, 1, 1, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(dr.ImpostaReparti({}), StatoEcr::NonSupportato);
    EXPECT_EQ(dr.StampaDGFE(1, t, t, 1, 1), StatoEcr::NonSupportato);
    EXPECT_EQ(dr.RistampaScontrino(t, 1), StatoEcr::NonSupportato);
    // The display calls succeed without doing anything, so a caller needs no special case for this
    // printer.
    EXPECT_EQ(dr.Display(QStringLiteral("a"), QStringLiteral("b"), 3), 0);
    EXPECT_EQ(dr.ClearDisplay(), 0);
    EXPECT_EQ(dr.GetSerialNo(), QString());
    EXPECT_EQ(dr.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(dr.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(dr.Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));
    EXPECT_EQ(dr.GetOrdineTotali().mid(0, 5), QStringList({"A", "C", "B", "R", "N"}));
    EXPECT_EQ(dr.GetOrdineTotali().size(), 19);
    EXPECT_TRUE(printer.comandi.empty());
}

TEST_F(DataprocessTest, AClosedPortIsReportedAndASecondCommandWaits)
{
    Fiskora reg;
    stato.reg = &reg;
    QSignalSpy errori(&reg, &Fiskora::Errore);
    DATAPROCESS &dr = driver("TIMEOUT=1");
    // The port is closed after the driver is built, so the failure comes from the send itself. The
    // caller gets TimeOut and the details travel by the Errore signal.
    comm.setPortOpen(false);
    EXPECT_EQ(dr.InviaAperturaCassetto(), StatoEcr::TimeOut);
    ASSERT_EQ(errori.count(), 1);
    EXPECT_EQ(errori.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(errori.at(0).at(1).toString(), QStringLiteral("Errore nella trasmissione del comando"));
    // reg is local and dies before the fixture does, so stato must not keep pointing at it.
    stato.reg = nullptr;

    // A command asked for while another one waits for its answer.
    comm.setPortOpen(true);
    printer.accoda(Mossa::Silenzio());
    long dentro = -1;
    // The timer fires when the outer command's wait runs the event loop, so this call starts
    // inside the other. It must return Occupato at once; dentro would still be -1 if it had not
    // run.
    QTimer::singleShot(0, &comm, [&] { dentro = dr.InviaAperturaCassetto(); });
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), StatoEcr::TimeOut);
    EXPECT_EQ(dentro, StatoEcr::Occupato);
    EXPECT_EQ(printer.codici(), QStringList({"1056"}));
}
