// The Epson FP driver against the fake printer on a pseudo-terminal: the
// frame byte for byte (sequence 99 followed by 01, the decimal sum), the
// exchange (ACK, NAK both ways, an answer in one read, in pieces, with
// noise around it, stale bytes, silence), the error codes, the settings,
// every member's commands on the three variants, the non-fiscal document,
// and the faults of the old driver (unpaid kinds and meal tickets counted 0
// without a payment, the non-fiscal total kept off the printer, a failed
// drawer told as done, texts framed raw, answers read past their end).
#include "FakeEpsonFp.h"
#include "fiscal/drivers/epson/EpsonFpFrame.h"
#include "fiscal/drivers/epson/clsEpsonFP.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

// Frames read as text in a failure.
void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }
// GoogleTest finds these overloads by argument-dependent lookup, so they stand in the global
// namespace beside the Qt types and not in the unnamed one below.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using fintoepson::FakeEpsonFp;
using fintoepson::Mossa;

namespace {

constexpr int kPorta = 5;
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03'), kAck(1, '\x06'), kNak(1, '\x15');

// Currency counts ten-thousandths, so cents are multiplied by 100: euro(150) is raw 15000, that is
// 1.50.
Currency euro(qint64 cents) { return Currency::fromRaw(cents * 100); }
// The last argument makes leftJustified cut as well as fill, so the result has exactly `n`
// characters.
QString pad(const QString &s, int n) { return s.leftJustified(n, QLatin1Char(' '), true); }
// `a`, blanks and `b` in `n` characters.
QString allinea(const QString &a, const QString &b, int n) { return a + QString(n - a.size() - b.size(), QLatin1Char(' ')) + b; }

// Keys are given in one string separated by blanks, and each blank becomes a line end; a value
// therefore cannot contain one. Opening with WriteOnly empties the file, so nothing is left of the
// settings of an earlier call.
void scriviIni(const QByteArray &chiavi)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray righe = chiavi;
    righe.replace(' ', "\r\n");
    f.write("[25]\r\n" + righe + "\r\n");
}

// Each test gets a manual clock, a fake printer on port 5 and an open port; the driver is made
// later by driver(), since its settings differ from test to test. The tests script the fake with
// accoda, call a member of the driver and compare inviati() with the expected commands. Time
// passes through the clock's waits, which also give the fake its turns.
class EpsonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&orologio);
        comm.setCommPort(kPorta);
        nuovaStampante();
    }
    void TearDown() override
    {
        // The driver goes first, while the port, the state and the clock it works with still
        // exist.
        d.reset();
        setAppClock(nullptr);
    }
    // A printer with nothing left of an earlier script.
    void nuovaStampante()
    {
        // The port is closed before the old fake is destroyed and opened again once the new one is
        // bound to the same number.
        if (comm.PortOpen())
            comm.setPortOpen(false);
        p = std::make_unique<FakeEpsonFp>(kPorta);
        ASSERT_TRUE(p->valido());
        // The clock still holds the address of the fake just destroyed, so it is replaced before
        // anything can wait.
        orologio.sostituisci(p.get());
        comm.setPortOpen(true);
    }
    // The settings are written before the constructor runs, because that is where they are read.
    // The short time-out and the absent pause hold unless a test says otherwise. The reference is
    // good until the next call, which replaces the driver.
    clsEpsonFP &driver(const QByteArray &chiavi = QByteArray())
    {
        scriviIni("TIMOUT=2 INTERMSGDELAY=0 " + chiavi);
        d = std::make_unique<clsEpsonFP>(stato);
        d->SetCommObj(&comm);
        return *d;
    }
    // Reading also moves the mark: a second call returns just what was sent in between. Some tests
    // call it for this effect alone, to forget earlier commands.
    QStringList inviati() { return p->prendi(); }

    fintoepson::OrologioEpson orologio;
    std::unique_ptr<FakeEpsonFp> p;
    Comm comm;
    EcrState stato;
    std::unique_ptr<clsEpsonFP> d;
};

} // namespace

TEST_F(EpsonTest, TheFrameAndItsSequence)
{
    clsEpsonFP &dr = driver();
    EXPECT_EQ(dr.InviaAperturaCassetto(), 0);
    ASSERT_EQ(p->comandi.size(), 1u);
    // The bytes are STX, "01E105001", "61" and ETX; the nine characters add up to 461, and 461
    // modulo 100 is 61.
    EXPECT_EQ(p->comandi[0].frame, QByteArray::fromHex("02303145313035303031363103"));
    // The driver acknowledges after it has the answer, when no further turn of the clock is due,
    // so the fake has to be polled once more to see that ACK.
    p->peer().pollWaiting(5);
    EXPECT_EQ(p->ackRicevuti, 1) << "the answer is acknowledged";
    // One command has gone out already, so this brings the count to 100: index 98 holds the 99th
    // frame and index 99 the one after the wrap.
    for (int i = 2; i <= 100; ++i)
        ASSERT_EQ(dr.InviaAperturaCassetto(), 0);
    EXPECT_EQ(p->comandi[98].sequenza, 99);
    EXPECT_EQ(p->comandi[99].sequenza, 1) << "99 is followed by 01, never 00";
    EXPECT_EQ(p->frameErrati, 0);
    // The non-fiscal heading has no type.
    EXPECT_EQ(epsonfp::Frame(5, "", "049", "01"), kStx + "05E04901" + epsonfp::Checksum("05E04901") + kEtx);
}

TEST_F(EpsonTest, TheExchangeAndItsOutcomes)
{
    // Built for sequence 1, which fits each case below because each makes a new driver whose first
    // frame is number 1.
    const QByteArray eco = FakeEpsonFp::FrameRisposta(1, "105001");
    struct Caso
    {
        const char *nome;
        std::vector<Mossa> mosse;
        long risultato;
        // Counts frames that reach the printer, repeats included.
        int invii;
    };
    // The cases separate three outcomes. A NAK to the frame brings the same frame again, silence
    // or a lone ACK ends in a time-out with no repeat, and a wrong byte in place of the answer
    // fails at once. With MAXRETRY=3, a printer that refuses everything sees four frames: the
    // first and three repeats.
    const std::vector<Caso> casi = {
        {"ACK, then the answer", {Mossa::Risposta()}, 0, 1},
        {"ACK and answer in one read", {Mossa::Grezzo({kAck + eco})}, 0, 1},
        {"the answer without ACK", {Mossa::RispostaSenzaAck()}, 0, 1},
        {"the answer in pieces", {Mossa::Grezzo({kAck, eco.left(5), eco.mid(5)})}, 0, 1},
        {"noise around the answer", {Mossa::Grezzo({kAck, "zz" + eco + "yy"})}, 0, 1},
        {"a NAK, then the same frame taken", {Mossa::Nak(), Mossa::Risposta()}, 0, 2},
        {"a NAK while the answer is awaited", {Mossa::Grezzo({kAck, kNak, eco})}, 0, 1},
        {"every frame refused", {Mossa::Nak(), Mossa::Nak(), Mossa::Nak(), Mossa::Nak()}, StatoEcr::Fallito, 4},
        {"silence", {Mossa::Silenzio()}, StatoEcr::TimeOut, 1},
        {"ACK, then silence", {Mossa::SoloAck()}, StatoEcr::TimeOut, 1},
        {"a second ACK for an answer", {Mossa::Grezzo({kAck, kAck})}, StatoEcr::Fallito, 1},
        {"an end without a start", {Mossa::Grezzo({kAck, "01E105001" + kEtx})}, StatoEcr::RispostaErrata, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new fake for each case, so that moves or bytes left over from one script cannot reach
        // the next.
        nuovaStampante();
        clsEpsonFP &dr = driver("MAXRETRY=3");
        for (const Mossa &m : c.mosse)
            p->accoda(m);
        // The clock runs on over all the cases, so a duration is measured as a difference.
        const qint64 prima = orologio.waitedMs();
        EXPECT_EQ(dr.InviaAperturaCassetto(), c.risultato);
        ASSERT_EQ(p->comandi.size(), size_t(c.invii)) << "nothing is sent again but after a NAK";
        for (const auto &f : p->comandi)
            EXPECT_EQ(f.frame, p->comandi.front().frame) << "the same frame, the same sequence";
        if (c.risultato == StatoEcr::Fatto) {
            // chopped(1) takes the last byte, the ETX, off the expected frame, so the buffer is
            // compared up to the sum.
            EXPECT_EQ(dr.BufferRicezione, eco.chopped(1)) << "the answer, from its STX to its ETX";
        }
        // TIMOUT is 2 here. The bound of 3100 ms leaves room for one such wait and would catch a
        // driver that waited again for each of its retries.
        if (c.risultato == StatoEcr::TimeOut) {
            EXPECT_LE(orologio.waitedMs() - prima, 3100);
        }
    }
    // stato is shared by the drivers of the loop, so this is the message standing after the last
    // case, the answer without an STX.
    EXPECT_EQ(stato.MessaggioEcr, QStringLiteral("Errore su stato interno [01]: contattare assistenza."));
}

TEST_F(EpsonTest, StaleBytesAreNeverTakenForTheAnswer)
{
    clsEpsonFP &dr = driver();
    // An ACK and an error answer lie on the line before the command is sent. A driver that did not
    // drop them would read ERR11 as its own answer and return no serial number.
    p->peer().write(kAck + FakeEpsonFp::FrameRisposta(9, "ERR11"));
    p->accoda(Mossa::Risposta("321701ABC123"));
    EXPECT_EQ(dr.GetSerialNo(), QStringLiteral("ABC123"));
}

TEST_F(EpsonTest, ASecondCommandDuringAnExchangeIsRefused)
{
    clsEpsonFP &dr = driver();
    // The silence keeps the outer call waiting, and the clock lets events run during that wait, so
    // the timer below fires in the middle of the exchange.
    p->accoda(Mossa::Silenzio());
    // Starts at -1, so the test also fails if the timer never fires.
    long dentro = -1;
    QTimer::singleShot(0, &comm, [&] { dentro = dr.InviaAperturaCassetto(); });
    EXPECT_EQ(dr.InviaChiusuraFiscale(), StatoEcr::TimeOut);
    EXPECT_EQ(dentro, StatoEcr::Occupato);
    // The inner call returns Occupato without sending, so the printer sees the outer command
    // alone.
    EXPECT_EQ(inviati(), QStringList({"300201"}));
}

TEST_F(EpsonTest, ErrorAnswers)
{
    struct Caso
    {
        // What follows "ERR" in the answer: a two-digit code, then possibly more text. For a code
        // the driver has no message for, that extra text is shown, so "77AB" gives "Errore AB".
        QByteArray codice;
        long risultato;
        const char *messaggio;
    };
    // Codes 01 and 02 are warnings: the call still returns 0, yet the message is set. Several
    // codes share one outcome, as 13 and 19 both give 310.
    const Caso casi[] = {
        {"01", 0, "Verificare carta"},
        {"02", 0, "Verificare carta"},
        {"03", 1, "Stampante Off-line"},
        {"09", 1, "Data non valida"},
        {"10", 1, "Data non valida"},
        {"11", 20, "Errore di sequenza"},
        {"13", 310, "Valore errato"},
        {"14", 300, "Macchina non ancora immatricolata"},
        {"19", 310, "Scritte non valide"},
        {"77AB", 1, "Errore AB"},
    };
    clsEpsonFP &dr = driver();
    for (const Caso &c : casi) {
        p->accoda(Mossa::Errore(c.codice));
        EXPECT_EQ(dr.InviaAperturaCassetto(), c.risultato) << c.codice.toStdString();
        EXPECT_EQ(stato.MessaggioEcr, QString::fromUtf8(c.messaggio)) << c.codice.toStdString();
    }
    // An error answer too short for its code is read no further than its end.
    p->accoda(Mossa::Grezzo({kAck, kStx + "03EERR7" + kEtx}));
    // With one digit after "ERR" there is no whole code, so the call fails and the message ends
    // after "Errore " with nothing added.
    EXPECT_EQ(dr.InviaAperturaCassetto(), StatoEcr::Fallito);
    EXPECT_EQ(stato.MessaggioEcr, QStringLiteral("Errore "));
}

TEST_F(EpsonTest, SettingsOfTheSection)
{
    struct Caso
    {
        QByteArray chiavi;
        int timout, maxretry, intermsgdelay, maxtextlen;
    };
    // A missing key and a bad one are treated differently. With no TIMOUT the value is 10, but 0,
    // "abc" and 99999 all give 1. A pause of 0 is accepted, while -5 becomes 1 and 99999 becomes
    // 10. A text length of 40 falls back to 25, whereas 10 and 32 are kept.
    const Caso casi[] = {
        {"", 10, 3, 10, 25},
        {"TIMOUT=0 MAXRETRY=0 INTERMSGDELAY=-5 MAXTEXTLEN=40", 1, 1, 1, 25},
        {"TIMOUT=abc MAXRETRY=-2 INTERMSGDELAY=0 MAXTEXTLEN=10", 1, 1, 0, 10},
        {"TIMOUT=99999 MAXRETRY=99999 INTERMSGDELAY=99999 MAXTEXTLEN=32", 1, 1, 10, 32},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiavi.toStdString());
        scriviIni(c.chiavi);
        // Set to 0 so that the value read afterwards can only come from the constructor of this
        // case.
        stato.MaxTextLen = 0;
        clsEpsonFP dr(stato);
        EXPECT_EQ(dr.Imp().TIMOUT, c.timout);
        EXPECT_EQ(dr.Imp().MAXRETRY, c.maxretry);
        EXPECT_EQ(dr.Imp().INTERMSGDELAY, c.intermsgdelay);
        EXPECT_EQ(stato.MaxTextLen, c.maxtextlen);
        EXPECT_EQ(dr.Imp().MODEL, QStringLiteral("FP90"));
    }

    // The pause before every frame, and a silent printer waited for once.
    scriviIni("INTERMSGDELAY=30 TIMOUT=0");
    clsEpsonFP dr(stato);
    dr.SetCommObj(&comm);
    p->accoda(Mossa::Silenzio());
    const qint64 prima = orologio.waitedMs();
    EXPECT_EQ(dr.InviaAperturaCassetto(), StatoEcr::TimeOut);
    // The pause counts in units of 10 ms, so 30 is 300 ms, and TIMOUT=0 is taken as 1, a second.
    // The call must therefore last between 1300 and 2400 ms of clock time.
    EXPECT_GE(orologio.waitedMs() - prima, 300 + 1000);
    EXPECT_LE(orologio.waitedMs() - prima, 300 + 2100);
    // The default of three retries applies here, and still the frame goes out once: silence does
    // not trigger a repeat.
    EXPECT_EQ(inviati(), QStringList({"105001"}));

    // With ModoRT set, constructing the driver shows one message box, hence the recorder is
    // emptied just before.
    stato.ModoRT = true;
    MsgBoxRecorder::instance().clear();
    clsEpsonFP rt(stato);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(EpsonTest, AReceiptOnEachVariant)
{
    // A sold row: the text in the width of the variant, the quantity in thousandths, the price in
    // cents, the department in two digits and a closing "1". Two at 1.50 in department 3 end in
    // "0002000", "000000150", "03", "1".
    const auto pane = [](int larghezza) {
        return QStringLiteral("108001") + pad(QStringLiteral("PANE"), larghezza) + QStringLiteral("0002000" "000000150" "03" "1");
    };
    struct Caso
    {
        const char *modello;
        QStringList comandi;
    };
    // The same five calls give different commands. FP90 has an opening and a closing command, FP9X
    // the opening alone, and FP260 neither, with 105101 as its subtotal. The text is 32 characters
    // wide on FP90 and 25 on the other two. APRI_CASSETTO=1 adds the drawer command at the end.
    const Caso casi[] = {
        {"FP90", {"108501", pane(32), "108601000", "103601000000300", "108701", "105001"}},
        {"FP9X", {"108501", pane(25), "108601000", "103601000000300", "105001"}},
        {"FP260", {pane(25), "105101", "103601000000300", "105001"}},
        {"FP80", {"105101", "103601000000300", "105001"}},   // a variant the driver does not know sells no row
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.modello);
        clsEpsonFP &dr = driver(QByteArray("APRI_CASSETTO=1 MODEL=") + c.modello);
        // Drops what earlier cases or the making of the driver may have sent, since the fake is
        // the same for the whole loop.
        inviati();
        EXPECT_EQ(dr.InviaAperturaScontrino(1, QString()), 0);
        EXPECT_EQ(dr.InviaRiga(2, euro(150), 3, QStringLiteral("PANE"), Currency(), 0), 0);
        EXPECT_EQ(dr.InviaSubtotale(Currency(), 0), 0);
        EXPECT_EQ(dr.InviaTotale(euro(300), QStringLiteral("C"), 0), 0);
        EXPECT_EQ(dr.InviaChiusuraScontrino(1), 0);
        EXPECT_EQ(inviati(), c.comandi);
    }
}

TEST_F(EpsonTest, RowsAndTheirDiscounts)
{
    // `codice` is 080 for a sale and 081 for a negative row; quantity and price are given as the
    // digits expected on the line.
    const auto riga = [](const char *codice, const char *qta, const char *prezzo) {
        return QStringLiteral("1") + QLatin1String(codice) + QStringLiteral("01") + pad(QStringLiteral("OLIO"), 32)
               + QLatin1String(qta) + QLatin1String(prezzo) + QStringLiteral("01" "1");
    };
    // Discounts and surcharges share command 1083 and differ in their text and in the last four
    // digits, 0011 against 5011.
    const auto sconto = [](const QString &testo, const char *importo, const char *tipo) {
        return QStringLiteral("1083" "01") + pad(testo, 32) + QLatin1String(importo) + QLatin1String(tipo);
    };
    struct Caso
    {
        float qta;
        qint64 prezzo, scontoValore;
        float sconto;
        QStringList comandi;
    };
    // A percentage is turned into an amount on the whole row: 10% of 2 x 1.50 is 0.30, and -12.5%
    // of 10.00 is a surcharge of 1.25. When both a value and a percentage are given, the
    // percentage counts, so 5.00 and 10% on 3.00 give 0.30. Quantity -1 goes out as 1 under code
    // 081, and quantity 0 uses that code too.
    const Caso casi[] = {
        {2, 150, 0, 10, {riga("080", "0002000", "000000150"), sconto("Sconto  10%", "000000030", "0011")}},
        {1, 1000, 0, -12.5f, {riga("080", "0001000", "000001000"), sconto("Magg.  12.5%", "000000125", "5011")}},
        {1, 300, 50, 0, {riga("080", "0001000", "000000300"), sconto("Sconto .5", "000000050", "0011")}},
        {1, 300, -50, 0, {riga("080", "0001000", "000000300"), sconto("Magg. .5", "000000050", "5011")}},
        {1, 300, 500, 10, {riga("080", "0001000", "000000300"), sconto("Sconto  10%", "000000030", "0011")}},
        {-1, 300, 0, 0, {riga("081", "0001000", "000000300")}},
        {0, 300, 0, 0, {riga("081", "0000000", "000000300")}},
    };
    clsEpsonFP &dr = driver();
    for (const Caso &c : casi) {
        EXPECT_EQ(dr.InviaRiga(c.qta, euro(c.prezzo), 1, QStringLiteral("OLIO"), euro(c.scontoValore), c.sconto), 0);
        EXPECT_EQ(inviati(), c.comandi);
    }
    // A failed sale sends no discount; a department two digits cannot carry is refused.
    p->accoda(Mossa::Errore("11"));
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 1, QStringLiteral("OLIO"), Currency(), 10), StatoEcr::SequenzaErrata);
    // The single command is the refused row itself; its 10% discount is not sent after it.
    EXPECT_EQ(inviati().size(), 1);
    EXPECT_EQ(dr.InviaRiga(1, euro(100), 100, QStringLiteral("OLIO"), Currency(), 0), StatoEcr::FuoriIntervallo);
    EXPECT_TRUE(inviati().isEmpty());
}

TEST_F(EpsonTest, EveryPaymentKind)
{
    struct Caso
    {
        qint64 importo;
        const char *tipo;
        // A count above 0 decides the command whatever the letter says; at 0 the letter decides.
        int num;
        QStringList comandi;
    };
    // "A" with count 1 therefore goes out as 1036, like cash, and with count 0 as 1044. For "TR",
    // counts 2 and 3 choose 1044 and 104502, while 5 and 7 have no command of their own and become
    // cash. An amount of 0 asks for the subtotal first and then pays zero.
    const Caso casi[] = {
        {500, "C", 0, {"103601000000500"}},
        {500, "B", 0, {"103601000000500"}},
        {500, "A", 1, {"103601000000500"}},   // the count 1 comes first
        {500, "A", 0, {"104401000000500"}},
        {500, "R", 0, {"10450102000000500"}},
        {500, "N", 0, {"10450101000000500"}},
        // The unpaid kinds are the printer's credit payment.
        {500, "CM", 0, {"10450101000000500"}},
        {500, "CS", 0, {"10450101000000500"}},
        {500, "CF", 0, {"10450101000000500"}},
        {500, "SN", 0, {"10450101000000500"}},
        // Meal tickets counted 0 are paid in cash.
        {500, "TR", 0, {"103601000000500"}},
        {500, "X", 0, {"103601000000500"}},
        {500, "TR", 2, {"104401000000500"}},
        {500, "TR", 3, {"10450102000000500"}},
        {500, "X", 4, {"10450101000000500"}},
        {500, "TR", 5, {"103601000000500"}},   // never left unpaid
        {500, "TR", 7, {"103601000000500"}},
        {0, "C", 0, {"105101", "103601000000000"}},
    };
    clsEpsonFP &dr = driver();
    for (const Caso &c : casi) {
        EXPECT_EQ(dr.InviaTotale(euro(c.importo), QString::fromLatin1(c.tipo), c.num), 0) << c.tipo << c.num;
        EXPECT_EQ(inviati(), c.comandi) << c.tipo << c.num;
    }
}

TEST_F(EpsonTest, SubtotalsOnEachVariant)
{
    // The text of a discount on the subtotal is 25 characters wide even on FP90, whose rows use
    // 32. The last digits, 1011 and 6011, also differ from those of a row.
    const QString sconto = QStringLiteral("1083" "01") + pad(QStringLiteral("Sconto 2,00"), 25) + "000000200" "1011";
    const QString magg = QStringLiteral("1083" "01") + pad(QStringLiteral("Magg. 2,00"), 25) + "000000200" "6011";
    struct Caso
    {
        const char *modello;
        qint64 valore;
        float sconto;
        long risultato;
        QStringList comandi;
    };
    // Percentages are sent in hundredths: 10 becomes "1000" after 102601, and -5 becomes "0500"
    // after 102501. A percentage of 100 either way is refused with 310, but the subtotal has gone
    // out by then. On FP90 and FP9X an amount is sent without the subtotal command, while FP260
    // sends 105101 first. FP80 has no command for an amount and answers 300.
    const Caso casi[] = {
        {"FP90", 0, 10, 0, {"108601000", "1026011000"}},
        {"FP90", 0, -5, 0, {"108601000", "1025010500"}},
        {"FP90", 200, 0, 0, {sconto}},
        {"FP9X", -200, 0, 0, {magg}},
        {"FP90", 0, 100, 310, {"108601000"}},
        {"FP90", 0, 0, 0, {"108601000"}},
        {"FP260", 0, 10, 0, {"105101", "1026011000"}},
        {"FP260", 0, -100, 310, {"105101"}},
        {"FP260", 200, 0, 0, {"105101", "102401000000200"}},
        {"FP260", -200, 0, 0, {"105101", "107301000000200"}},
        {"FP80", -200, 0, 300, {"105101"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.modello) + " " + std::to_string(c.valore) + " " + std::to_string(c.sconto));
        clsEpsonFP &dr = driver(QByteArray("MODEL=") + c.modello);
        inviati();
        EXPECT_EQ(dr.InviaSubtotale(euro(c.valore), c.sconto), c.risultato);
        EXPECT_EQ(inviati(), c.comandi);
    }
}

TEST_F(EpsonTest, TheNonFiscalDocumentPrintsItsTotal)
{
    clsEpsonFP &dr = driver();
    // From here rows and payments are printed as plain text lines, and the driver does the sums
    // itself. Two at 1.50 less 10% make 2.70, 10.00 less 2.00 makes 8.00, together 10.70. The
    // payments of 5.00 and 10.00 exceed that by 4.30, printed as change.
    EXPECT_EQ(dr.InviaAperturaScontrinoNF(1), 0);
    EXPECT_EQ(dr.InviaRiga(2, euro(150), 1, QStringLiteral("Pane"), Currency(), 10), 0);
    EXPECT_EQ(dr.InviaRiga(1, euro(1000), 1, QStringLiteral("Vino"), euro(200), 0), 0);
    EXPECT_EQ(dr.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(dr.InviaTotale(euro(500), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(dr.InviaTotale(euro(1000), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(dr.InviaChiusuraScontrinoNF(1), 0);
    // Sent after the document has been closed, to show which text command is then in use.
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("dopo")), 0);
    const auto nf = [](const QString &t) { return QStringLiteral("1064011") + t; };
    EXPECT_EQ(inviati(), QStringList({"106301", "04901",
                                      nf("n. 2 X 1,50"), nf(allinea("Sconto 10%", "-0,30", 21)),
                                      nf(allinea("Pane", "2,70", 32)),
                                      nf("n. 1 X 10,00"), nf(allinea("Sconto", "-2,00", 21)),
                                      nf(allinea("Vino", "8,00", 32)),
                                      nf(allinea("Subtotale", "10,70", 20)),
                                      nf(allinea("TOTALE", "10,70", 32)),
                                      nf(allinea("CARTE.CRED.", "5,00", 32)),
                                      nf(allinea("CONTANTE", "10,00", 32)),
                                      nf(allinea("RESTO", "4,30", 32)),
                                      "106501", nf("dopo")}));
    // The flag outlives the closing, which is why the text above still went out as 1064. Opening a
    // fiscal receipt changes that, and the same text then goes out as 1066.
    EXPECT_TRUE(dr.NFAperto);
    EXPECT_EQ(dr.InviaAperturaScontrino(2, QString()), 0);
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("dopo")), 0);
    EXPECT_EQ(inviati(), QStringList({"108501", "106601dopo"}));
}

TEST_F(EpsonTest, TheDrawerAnswersItsOutcome)
{
    clsEpsonFP &dr = driver("APRI_CASSETTO=2");
    // With APRI_CASSETTO=2 the drawer opens along with the receipt. This first move answers the
    // opening and the next one fails the drawer, which must not change the result of the opening.
    p->accoda(Mossa::Risposta());
    p->accoda(Mossa::Errore("03"));
    EXPECT_EQ(dr.InviaAperturaScontrino(1, QString()), 0) << "the opening's own outcome";
    EXPECT_EQ(inviati(), QStringList({"108501", "105001"}));
    p->accoda(Mossa::Errore("03"));
    EXPECT_EQ(dr.InviaAperturaCassetto(), StatoEcr::Fallito);
    // Now the opening itself fails. Its error is returned and the drawer command is left out, but
    // the closing can still be sent.
    p->accoda(Mossa::Errore("11"));
    EXPECT_EQ(dr.InviaAperturaScontrino(1, QString()), StatoEcr::SequenzaErrata);
    EXPECT_EQ(dr.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(inviati(), QStringList({"105001", "108501", "108701"})) << "no drawer after a failed opening";
}

TEST_F(EpsonTest, TextsAndCodesFromOutsideAreCleaned)
{
    clsEpsonFP &dr = driver("DISPLAYON=1 MODEL=FP260");
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("   ")), 0);
    EXPECT_TRUE(inviati().isEmpty()) << "a blank text sends nothing, not even to the display";
    // Control bytes would break the frame, so in this text each becomes a blank, which explains
    // the two blanks after "Buon" in the expected line. With DISPLAYON=1 the text goes to the
    // display first and then to the paper.
    EXPECT_EQ(dr.InviaTesto(QStringLiteral("Buon\x03 appetito\x02!")), 0);
    EXPECT_EQ(dr.InviaVarCourtesy(QStringLiteral("Grazie\x15 e arrivederci")), 0);
    EXPECT_EQ(dr.Display(QStringLiteral("Totale\x06"), QStringLiteral("5,00"), 3), 0);
    // The code is trimmed, stripped of the control byte and put in capitals. Sixteen characters go
    // out with command 1061, the eleven digits of the next call with 1060.
    EXPECT_EQ(dr.InviaCodiceFiscale(QStringLiteral(" rss\x03mra80a01h501u ")), 0);
    EXPECT_EQ(dr.InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    // The literal is split after \x03 because a hex escape would otherwise swallow the digits that
    // follow it.
    EXPECT_EQ(dr.InviaBarcodeEx(QStringLiteral("EAN13"), 50, true, QStringLiteral("800123\x03" "4567890")), 0);
    EXPECT_EQ(dr.InviaBarcodeEx(QStringLiteral("QR"), 50, true, QStringLiteral("x")), StatoEcr::NonSupportato);
    const QString display = QStringLiteral("1062012") + pad(QStringLiteral("Buon  appetito !"), 20) + pad(QString(), 20) + "01";
    EXPECT_EQ(inviati(), QStringList({display, "106601Buon  appetito !",
                                      "105801" + pad(QStringLiteral("Grazie e arrivederci"), 40),
                                      "1062012" + pad(QStringLiteral("Totale"), 20) + pad(QStringLiteral("5,00"), 20) + "01",
                                      "106101RSSMRA80A01H501U", "10600101234567890", "107128001234567890"}));
    EXPECT_EQ(p->frameErrati, 0);
}

TEST_F(EpsonTest, SerialNumberQueriesJournalAndReports)
{
    clsEpsonFP &dr = driver();
    // The answer repeats the command "321701", and the serial number is what comes after it.
    p->accoda(Mossa::Risposta("321701" "99IEC1"));
    EXPECT_EQ(dr.Query(QStringLiteral("MAT")), QStringLiteral("99IEC1"));
    p->accoda(Mossa::Risposta("321701" "99I"));   // too short for the number
    EXPECT_EQ(dr.GetSerialNo(), QString());
    p->accoda(Mossa::Errore("03"));
    EXPECT_EQ(dr.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(dr.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(dr.Query(QStringLiteral("XYZ")), QStringLiteral("XYZ: ERR NOT_SUPPORTED"));
    // Forgets the queries, so that the list below starts with the journal.
    inviati();

    const QDateTime da(QDate(2024, 3, 3), QTime(0, 0)), a(QDate(2024, 3, 15), QTime(0, 0));
    // Three refusals before anything is sent: 7 is no known kind, 3 is known but not offered, and
    // 12345 does not fit the four digits of a receipt number.
    EXPECT_EQ(dr.StampaDGFE(7, da, a, 0, 0), StatoEcr::FuoriIntervallo);
    EXPECT_EQ(dr.StampaDGFE(3, da, a, 0, 0), StatoEcr::NonSupportato);
    EXPECT_EQ(dr.StampaDGFE(4, da, a, 12345, 12346), StatoEcr::FuoriIntervallo);
    // Kind 2 sends both dates as day, month and year, 030324 and 150324. Kind 4 sends the first
    // date and then the two receipt numbers, 0012 and 0034.
    EXPECT_EQ(dr.StampaDGFE(2, da, a, 0, 0), 0);
    EXPECT_EQ(dr.StampaDGFE(4, da, a, 12, 34), 0);
    EXPECT_EQ(dr.InviaChiusuraFiscale(), 0);
    EXPECT_EQ(dr.InviaGiornaleIVA(), 0);
    EXPECT_EQ(dr.InviaRapportoTotali(), 0);
    EXPECT_EQ(dr.VerificaRegistratoreConnesso(), 0);
    // With fNoTest set, the check answers 0 without asking the printer, so 107401 appears once in
    // the list although the member is called twice.
    dr.fNoTest = true;
    EXPECT_EQ(dr.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(inviati(), QStringList({"310301000303241503240", "309801030324" "0012" "0034", "300201", "20030100",
                                      "200300", "107401"}));

    // The same journal request on FP260 uses command 3099 and the bare pair of dates.
    clsEpsonFP &altro = driver("MODEL=FP260");
    EXPECT_EQ(altro.StampaDGFE(2, da, a, 0, 0), 0);
    EXPECT_EQ(inviati(), QStringList({"309901030324150324"}));

    const QDateTime t;
    EXPECT_EQ(altro.AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(altro.InviaAperturaPraticaReso(t, 1, 1, QString(), QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(altro.InviaIntestazione({}), StatoEcr::NonSupportato);
    EXPECT_EQ(altro.ImpostaReparti({}), StatoEcr::NonSupportato);
    EXPECT_EQ(altro.RistampaScontrino(t, 1), StatoEcr::NonSupportato);
    // These two answer 0 although they send nothing, unlike the members above, which report
    // NonSupportato; PaperEndResume throws instead. The empty list at the end confirms that none
    // of them reached the printer.
    EXPECT_EQ(altro.InviaCourtesy({}), 0);
    EXPECT_EQ(altro.ClearDisplay(), 0);
    EXPECT_EQ(altro.GetOrdineTotali().mid(0, 4), QStringList({"A", "B", "R", "C"}));
    EXPECT_THROW(altro.PaperEndResume(), MembroNonSupportato);
    EXPECT_TRUE(inviati().isEmpty());
}
