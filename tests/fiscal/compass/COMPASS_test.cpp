// The Compass driver against the fake register on a pseudo-terminal: the
// frame and its check, the reply checks (heading, echo, result code), the
// receipt's header, lines and closing with its payment totals, the reports,
// the presence check, and the faults of the old driver (the drawer answered
// 0 whatever happened, the unpaid kinds and meal tickets counted in no
// total, descriptions went out with the field separators and control bytes).
#include "FakeCompass.h"
#include "fiscal/drivers/compass/COMPASS.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// Test failures show byte arrays in hex, since the frames are full of control bytes. The function
// must stand in the global namespace, where QByteArray lives, for googletest to find it.
void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toHex(' ').toStdString() << '"'; }

using fintocompass::FakeCompass;
using fintocompass::Mossa;

namespace {

constexpr int kPorta = 15;
// Separators are kept as one-byte arrays and joined with +: inside a literal, a digit after \xFE
// would be read as part of the escape.
const QByteArray T(1, '\t'), LF(1, '\n'), FE(1, char(0xFE)), ESC(1, '\x1B');

Currency euro(double v) { return Currency::fromDouble(v); }

class CompassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake register and the port object below use the same port number, which is how they
        // meet.
        ASSERT_TRUE(printer.valido());
        orologio.addPeer(&printer.peer());
        setAppClock(&orologio);
        comm.setCommPort(kPorta);
        comm.setRThreshold(1);
        comm.setPortOpen(true);
        d = std::make_unique<COMPASS>(stato);
        d->SetCommObj(&comm);
    }
    void TearDown() override
    {
        // The driver goes first, while the test clock is still installed.
        d.reset();
        setAppClock(nullptr);
    }
    // Hands over the commands received since the last call and empties the list, so each check
    // sees only its own traffic. A call whose result is dropped just discards them.
    std::vector<QByteArray> inviati() { return std::exchange(printer.comandi, {}); }

    FakeCompass printer{kPorta};
    PeerClock orologio;
    Comm comm;
    EcrState stato;
    // Declared last, the driver is destroyed before the state and the port it works with.
    std::unique_ptr<COMPASS> d;
};

using Comandi = std::vector<QByteArray>;

} // namespace

TEST(CompassFrameTest, FramesAndCleanText)
{
    // The check is the complement of the XOR of the command's bytes, as two hex digits: 2A xor 77
    // is 5D, its complement A2, sent as the characters 41 32. It stands between the command and
    // the closing ESC \.
    EXPECT_EQ(compass::BuildFrame("*w"), QByteArray::fromHex("1B502A7741321B5C"));
    EXPECT_EQ(compass::BuildFrame(QByteArray(1, '\x05')), QByteArray::fromHex("1B500546411B5C"));
    EXPECT_EQ(compass::BuildFrame(QByteArray(1, char(0xF0))), QByteArray::fromHex("1B50F030461B5C"));   // "0F"
    // A text shorter than the field is ended by a line feed, while one that fills all 16
    // characters is cut there and has none.
    EXPECT_EQ(compass::CleanText(QStringLiteral("PANE"), 16), "PANE\n");
    EXPECT_EQ(compass::CleanText(QStringLiteral("ABCDEFGHIJKLMNO"), 16), "ABCDEFGHIJKLMNO\n");
    EXPECT_EQ(compass::CleanText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 16), "ABCDEFGHIJKLMNOP");
    // The field separators and the frame's ESC never reach the register.
    EXPECT_EQ(compass::CleanText(QString::fromLatin1("PA\tN\nE\x1B\\\xFE" "X"), 16), "PANE\\X\n");
}

// Every reply is checked: its heading, the command it answers, its result.
TEST_F(CompassTest, RepliesAndTheirFailures)
{
    struct Caso
    {
        const char *nome;
        Mossa mossa;
        long stato;
        const char *messaggio;
    };
    // A refusal by the register gives 1, a reply that does not fit the command gives 10, and no
    // complete reply gives 60. In the last case extra bytes follow the reply's end in the same
    // read, and it counts as no reply.
    const Caso casi[] = {
        {"done", Mossa::Esito('0'), 0, ""},
        {"error code", Mossa::Esito('3'), 1, "Ricevuto da ECR codice di errore 3"},
        {"another command's reply", Mossa::Eco("*t"), 10, "Ricevuto risposta a comando fuori sequenza"},
        {"no heading", Mossa::Grezzo({"xxxx*w0\x1B\\"}), 10, "Ricevuta stringa non corretta da ECR"},
        {"cut short", Mossa::Grezzo({ESC + "P#Z*\x1B\\"}), 10, "Ricevuto risposta a comando fuori sequenza"},
        {"silence", Mossa::Silenzio(), 60, ""},
        {"the end inside a read", Mossa::Grezzo({FakeCompass::Risposta("*w", '0') + "zz"}), 60, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Cleared for each case, because a timeout is expected to leave no message and an older
        // one would be mistaken for its own.
        stato.MessaggioEcr.clear();
        printer.accoda(c.mossa);
        const QDateTime inizio = appClock().now();
        EXPECT_EQ(d->InviaAperturaCassetto(), c.stato);
        // The command goes out once, whatever comes back: there is no second attempt.
        EXPECT_EQ(inviati(), Comandi{"*w"});
        EXPECT_EQ(stato.MessaggioEcr, QString::fromLatin1(c.messaggio));
        if (c.stato == 60) {
            // The wait is measured on the application clock, which is the test's own.
            EXPECT_GE(inizio.secsTo(appClock().now()), 14);
        }
    }
}

TEST_F(CompassTest, SaleLinesAndTheReceiptHeader)
{
    // The opening sends "*i1111"; the "*t" header waits for the first sale line, and the second
    // line goes out without it.
    EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(d->InviaRiga(2, euro(1.5), 1, QStringLiteral("PANE"), Currency(), 0), 0);
    EXPECT_EQ(d->InviaRiga(1, euro(1.5), 1, QStringLiteral("PANE"), Currency(), 0), 0);
    // Prices are sent in cents and quantities in thousandths: 1,50 becomes 150 and 2 becomes 2000.
    // A quantity of 1 is left out.
    EXPECT_EQ(inviati(), Comandi({"*i1111\n", "*t", "*l0" + FE + "1" + FE + "1" + T + "PANE\n150" + T + "2000" + T,
                                  "*l0" + FE + "1" + FE + "1" + T + "PANE\n150" + T}));

    struct Caso
    {
        float qta;
        double scontoValore;
        float sconto;
        QString descrizione;
        QByteArray coda;   // after the department and TAB
    };
    // An amount takes precedence over a percentage: with 1 and 10% given, only 101 and 100 cents
    // are sent. Percentages go in hundredths, so 10% is 1000. Negative values are surcharges and
    // use 103 and 104 in place of 101 and 102.
    const Caso casi[] = {
        {0.5f, 0, 0, "A", "A\n100" + T + "500" + T},
        {-2, 0, 0, "A", "A\n100" + T + "2000" + T},
        {1, 1, 10, "A", "A\n100" + T + "101" + FE + "100" + T},
        {1, -1, 0, "A", "A\n100" + T + "103" + FE + "100" + T},
        {1, 0, 10, "A", "A\n100" + T + "102" + FE + "1000" + T},
        {1, 0, -5, "A", "A\n100" + T + "104" + FE + "500" + T},
        {1, 0, 0, "Olio extravergine d'oliva", "Olio extravergin100" + T},
        {1, 0, 0, QString::fromLatin1("A\tB\xFE" "C\nD"), "ABCD\n100" + T},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(d->InviaRiga(c.qta, euro(1), 7, c.descrizione, euro(c.scontoValore), c.sconto), 0);
        // A negative quantity is shown by the 2 in the first field, while the quantity itself is
        // sent without its sign.
        const QByteArray segno = c.qta < 0 ? "2" : "0";
        EXPECT_EQ(inviati(), Comandi{"*l" + segno + FE + "1" + FE + "7" + T + c.coda}) << c.coda.toStdString();
    }

    // A failed line is cancelled; a failed header stops the line.
    printer.accoda(Mossa::Esito('5'));
    EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QStringLiteral("A"), Currency(), 0), 1);
    EXPECT_EQ(inviati().back(), "*x");
    EXPECT_EQ(d->InviaAperturaScontrino(2, QString()), 0);
    // The tax code is sent in capitals, inside the "*t" header of the next line.
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("rssmra80a01h501u")), 0);
    inviati();
    // The commands so far were discarded, so this refusal meets the header. The sale is then not
    // sent, and no cancel either.
    printer.accoda(Mossa::Esito('2'));
    EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QStringLiteral("A"), Currency(), 0), 1);
    EXPECT_EQ(inviati(), Comandi({"*tRSSMRA80A01H501U\n"}));
    EXPECT_FALSE(d->HeaderSent);
    EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QStringLiteral("A"), Currency(), 0), 0);
    // The header is still marked as unsent, so the next line sends it again before the sale.
    EXPECT_EQ(inviati().size(), 2u);
}

// The payments are kept per total and sent with the closing. The unpaid
// kinds are the credit total; a payment that picks no total (meal tickets,
// a count of 0) is cash.
TEST_F(CompassTest, PaymentKindsAndTheClosing)
{
    struct Caso { const char *tipo; int numero; std::array<int, 5> centesimi; };
    const Caso casi[] = {
        {"C", 0, {500, 0, 0, 0, 0}},   {"A", 0, {0, 500, 0, 0, 0}},   {"R", 0, {0, 0, 500, 0, 0}},
        {"B", 0, {0, 0, 0, 500, 0}},   {"N", 0, {0, 0, 0, 0, 500}},   {"CM", 0, {0, 0, 0, 0, 500}},
        {"CS", 0, {0, 0, 0, 0, 500}},  {"CF", 0, {0, 0, 0, 0, 500}},  {"SN", 0, {0, 0, 0, 0, 500}},
        {"TR", 0, {500, 0, 0, 0, 0}},  {"TR", 3, {0, 0, 500, 0, 0}},  {"", 2, {0, 500, 0, 0, 0}},
        {"", -3, {500, 0, 0, 0, 0}},   {"TICKET", 0, {500, 0, 0, 0, 0}}, {"C", 1, {1000, 0, 0, 0, 0}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        // Opening a receipt clears the payment totals, so no case sees the amounts of the one
        // before.
        EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
        EXPECT_EQ(d->InviaTotale(euro(5), QString::fromLatin1(c.tipo), c.numero), 0);
        // Currency counts in ten-thousandths, so cents are multiplied by 100: 500 cents are raw
        // 50000, or 5,0000.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(d->PayTotals[i], Currency::fromRaw(c.centesimi[i] * 100LL)) << i;
    }
    inviati();
    EXPECT_EQ(d->InviaAperturaScontrino(1, QString()), 0);
    d->InviaTotale(euro(5), QStringLiteral("C"), 0);
    d->InviaTotale(euro(5), QStringLiteral("C"), 0);
    d->InviaTotale(euro(2.5), QStringLiteral("A"), 0);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);
    // Payments of one kind add up: twice 5,00 in cash goes out as 1000 cents, and the 2,50 of the
    // second total as 250.
    EXPECT_EQ(inviati(), Comandi({"*i1111\n", "*e1000" + T + "0" + FE + "0" + T + "250" + T + "0" + T + "0" + T + "0" + T,
                                  "*q"}));
    printer.accoda(Mossa::Esito('4'));
    // When the register refuses the closing, the receipt is cancelled with "*x", and "*q" is still
    // sent. The result stays 1, even though the later commands succeed.
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 1);
    const Comandi dopo = inviati();
    ASSERT_EQ(dopo.size(), 3u);
    EXPECT_EQ(dopo[1], "*x");
    EXPECT_EQ(dopo[2], "*q");
}

TEST_F(CompassTest, ReportsAndSubtotal)
{
    EXPECT_EQ(d->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(inviati(), Comandi({"*i0000\n", "#z0" + FE, "*q"}));
    EXPECT_EQ(d->InviaGiornaleIVA(), 0);
    EXPECT_EQ(inviati(), Comandi({"*i0000\n", "#z2" + FE, "*q"}));
    // The first queued reply answers "*i0000" and the second the report itself, so it is the
    // report that fails here.
    printer.accoda(Mossa::Esito('0'));
    printer.accoda(Mossa::Esito('9'));
    EXPECT_EQ(d->InviaRapportoTotali(), 1);
    EXPECT_EQ(inviati(), Comandi({"*i0000\n", "#a1" + FE + "1" + FE, "*q"}));
    printer.accoda(Mossa::Esito('9'));
    EXPECT_EQ(d->InviaChiusuraFiscale(), 1);
    // If "*i0000" is refused the report is skipped, but "*q" goes out all the same.
    EXPECT_EQ(inviati(), Comandi({"*i0000\n", "*q"}));

    // The subtotal's reply is only waited for, not judged.
    printer.accoda(Mossa::Grezzo({"zz\\"}));
    EXPECT_EQ(d->InviaSubtotale(Currency(), 0), 0);
    // With an amount the driver still sends "*u", but reports the call as failed.
    EXPECT_EQ(d->InviaSubtotale(euro(1), 0), StatoEcr::RispostaErrata);
    EXPECT_EQ(inviati(), Comandi({"*u", "*u"}));
    // Free text is accepted without sending anything, whereas a non-fiscal opening is refused.
    EXPECT_EQ(d->InviaTesto(QStringLiteral("x")), 0);
    EXPECT_EQ(d->InviaAperturaScontrinoNF(1), StatoEcr::NonSupportato);
    EXPECT_TRUE(inviati().empty());
    EXPECT_EQ(d->GetOrdineTotali().mid(3, 2), QStringList({"C", "N"}));
}

TEST_F(CompassTest, PresenceCheck)
{
    // Whatever the register answers proves it is there; the content is not checked.
    printer.accoda(Mossa::Grezzo({"?"}));
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    printer.accoda(Mossa::Silenzio());
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 60);
    EXPECT_EQ(inviati(), Comandi({QByteArray(1, '\x05'), QByteArray(1, '\x05')}));

    // With fNoTest, checks in the first ten seconds send DLE; the first one
    // later sends it once more, and no check after it sends anything.
    d = std::make_unique<COMPASS>(stato);
    d->SetCommObj(&comm);
    d->fNoTest = true;
    for (int i = 0; i < 2; ++i) {
        printer.accoda(Mossa::Grezzo({"?"}));
        EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    }
    orologio.advance(11000);
    printer.accoda(Mossa::Grezzo({"?"}));
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    // No reply is queued for this check: it returns 0 without asking the register, so the total
    // stays at 2 + 1 = 3 DLE bytes.
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(inviati(), Comandi(3, QByteArray(1, '\x10')));
}
