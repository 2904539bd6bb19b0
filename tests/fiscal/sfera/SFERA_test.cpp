// The SFERA driver against the fake register on a pseudo-terminal: the
// frames byte for byte (length byte, XOR check, key codes), the typing of
// numbers, the signals of the register (ACK, NAK, ESC, BEL, silence) and the
// attempts they lead to, the serial number, the log, and the faults of the
// old driver (refusals reported as done, the closing typed again when its
// ACK was late, unpaid kinds taken as cash, raw user text, a sale typed
// again after its answer was lost, a log anyone could read).
#include "FakeSfera.h"
#include "fiscal/drivers/sfera/SFERA.h"
#include "fiscal/drivers/sfera/SferaFrame.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Frames read as hex in a failure, printable texts as they stand.
void PrintTo(const QByteArray &b, std::ostream *os)
{
    bool testo = true;
    for (char c : b)
        testo = testo && c >= 0x20 && c < 0x7F;
    *os << '"' << (testo ? b : b.toHex(' ')).toStdString() << '"';
}

using fintosfera::FakeSfera;
using fintosfera::Mossa;

namespace {

constexpr int kPorta = 8;
const QByteArray kTail("0000000000000001A");

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
Currency euro(double v) { return Currency::fromDouble(v); }

int modo(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class SferaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printer.valido());
        orologio.addPeer(&printer.peer());
        setAppClock(&orologio);
        comm.setCommPort(kPorta);
        comm.setRThreshold(1);
        comm.setPortOpen(true);
        stato.MaxTextLen = 30;
        d = std::make_unique<SFERA>(stato);
        d->SetCommObj(&comm);
        d->Evento = [this](int n, const QString &t) { eventi << QString::number(n) + QLatin1Char(' ') + t; };
    }
    void TearDown() override
    {
        d.reset();
        setAppClock(nullptr);
    }
    // Command and data of every frame since the last call.
    std::vector<QByteArray> inviati()
    {
        std::vector<QByteArray> out;
        for (const auto &f : printer.frame)
            out.push_back(f.comando + ':' + f.dati.toHex(' '));
        printer.frame.clear();
        return out;
    }
    QByteArray datiK(const char *h) { return "K:" + hex(h).toHex(' '); }
    QString log() const
    {
        QFile f(SFERA::PercorsoLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    PeerClock orologio;
    FakeSfera printer{kPorta};
    Comm comm;
    EcrState stato;
    std::unique_ptr<SFERA> d;
    QStringList eventi;
};

} // namespace

TEST(SferaFrameTest, FramesDigitsAndDump)
{
    using namespace sfera;
    EXPECT_EQ(BuildFrame("K", hex("25")), hex("02254B25034A"));
    EXPECT_EQ(BuildFrame("|", QByteArray()), hex("02247C0359"));
    EXPECT_EQ(BuildFrame("K", hex("1D")), hex("02254B1D0372"));
    EXPECT_EQ(BuildFrame("K", QByteArray(219, 'x')).size(), 224);
    EXPECT_TRUE(BuildFrame("K", QByteArray(220, 'x')).isEmpty());   // no length byte holds it

    struct Caso { Currency v; QByteArray testo; };
    const Caso casi[] = {{euro(10), "10"}, {euro(12.5), "12.5"}, {euro(0.5), ".5"}, {euro(0), "0"},
                         {euro(1.2345), "1.2345"}, {euro(-1.5), "-1.5"}, {euro(100.05), "100.05"}};
    for (const Caso &c : casi)
        EXPECT_EQ(Numero(c.v), c.testo) << c.testo.constData();
    EXPECT_EQ(Numero(12.5f), "12.5");
    EXPECT_EQ(Numero(10.1f), "10.1");
    EXPECT_EQ(Numero(0.25f), ".25");
    EXPECT_EQ(NumeroLog(euro(2)), " 2");
    EXPECT_EQ(NumeroLog(-1.0f), "-1");
    EXPECT_EQ(EncodeDigits("1,5.0-x9"), hex("010C050C0009"));

    EXPECT_EQ(DumpFrame(hex("02254B25034A")),
              QStringList{QStringLiteral("   2  25  4B  25   3  4A --> STX   %   K   % ETX   J")});
    const QStringList due = DumpFrame(hex("1B07150610011E7F0041FF"));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0], QStringLiteral("  1B   7  15   6  10   1  1E  7F   0  41 --> SKIP ERR NAK ACK DLE SOH RST   .   .   A"));
    EXPECT_EQ(due[1], QStringLiteral("  FF -->   ."));
    EXPECT_TRUE(DumpFrame(QByteArray()).isEmpty());
}

TEST_F(SferaTest, SaleLinesDiscountsAndTexts)
{
    d->InviaAperturaScontrino(1, QString());
    EXPECT_EQ(d->InviaRiga(2, euro(1.5), 1, QString(), Currency(), 0), 0);
    ASSERT_EQ(printer.frame.size(), 1u);
    EXPECT_EQ(printer.frame[0].frame, hex("022A4B020D010C054B032C"));
    printer.frame.clear();

    // Quantity in thousandths, department key, description on a line of its own.
    EXPECT_EQ(d->InviaRiga(1.5f, euro(10), 3, QStringLiteral("Pane"), Currency(), 10), 0);
    const QByteArray pane = "!P:" + (QByteArray("Pane") + QByteArray(26, '\0') + kTail).toHex(' ');
    EXPECT_EQ(inviati(), (std::vector<QByteArray>{datiK("010C050D01004D"), datiK("010021"), pane}));

    struct Caso { float sconto; double valore; std::vector<QByteArray> discount; long esito; bool testo; };
    const Caso casi[] = {
        {12.345f, 0, {datiK("01020C030521")}, 0, true},     // percentage, to two decimals
        {-5, 0, {datiK("0522")}, 0, true},                  // surcharge
        {100, 0, {}, 0, true},                              // a whole discount is none
        {100, 2, {datiK("0223")}, 0, true},                 // then the value discount
        {0, -1, {}, 10, false},                             // value surcharge refused, no text
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sconto);
        EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QStringLiteral("X"), euro(c.valore), c.sconto), c.esito);
        std::vector<QByteArray> attesi{datiK("010D014B")};
        attesi.insert(attesi.end(), c.discount.begin(), c.discount.end());
        if (c.testo)
            attesi.push_back("!P:" + (QByteArray("X") + QByteArray(29, '\0') + kTail).toHex(' '));
        EXPECT_EQ(inviati(), attesi);
    }

    // A return as the first line begins with an amount of 0 on department 1.
    d->InviaAperturaScontrino(2, QString());
    EXPECT_EQ(d->InviaRiga(-1, euro(2.5), 2, QString(), Currency(), 0), 0);
    EXPECT_EQ(d->InviaRiga(-1, euro(2.5), 2, QString(), Currency(), 0), 0);
    EXPECT_EQ(inviati(), (std::vector<QByteArray>{datiK("004B"), datiK("1F010D020C054C"), datiK("1F010D020C054C")}));

    // A department beyond the one-byte key is refused before anything goes out.
    EXPECT_EQ(d->InviaRiga(1, euro(1), -48, QString(), Currency(), 0), 310);   // the cash key
    EXPECT_EQ(d->InviaRiga(1, euro(1), 182, QString(), Currency(), 0), 310);
    EXPECT_TRUE(inviati().empty());

    // Subtotal: the key, then its discount as given (not rounded).
    EXPECT_EQ(d->InviaSubtotale(Currency(), 12.5f), 0);
    EXPECT_EQ(d->InviaSubtotale(euro(3), 0), 0);
    EXPECT_EQ(d->InviaSubtotale(euro(-1), 0), 10);
    EXPECT_EQ(d->InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(inviati(), (std::vector<QByteArray>{datiK("1D"), datiK("01020C0521"), datiK("1D"), datiK("0323"),
                                                  datiK("1D"), datiK("1D")}));
}

TEST_F(SferaTest, TextLinesCarryNoControlBytes)
{
    EXPECT_EQ(d->InviaTesto(QString()), 0);
    const QString quaranta = QStringLiteral("0123456789").repeated(4);
    EXPECT_EQ(d->InviaTesto(quaranta), 0);
    // STX, ETX and the like would end the frame or type keys.
    EXPECT_EQ(d->InviaTesto(QStringLiteral("Pasta\x02\x03\x06 fresca\t\x7f")), 0);
    EXPECT_EQ(d->InviaTesto(QStringLiteral("\x02\x03")), 0);
    EXPECT_EQ(inviati(), (std::vector<QByteArray>{
                             "!P:" + (quaranta.left(29).toLatin1() + QByteArray(1, '\0') + kTail).toHex(' '),
                             "!P:" + (QByteArray("Pasta fresca") + QByteArray(18, '\0') + kTail).toHex(' ')}));

    stato.MaxTextLen = 0;
    EXPECT_EQ(d->InviaTesto(QStringLiteral("x")), 0);
    // A width whose line the length byte cannot carry is refused, not cut short.
    stato.MaxTextLen = 250;
    EXPECT_EQ(d->InviaTesto(QStringLiteral("x")), 310);
    EXPECT_TRUE(inviati().empty());
}

TEST_F(SferaTest, EveryPaymentKindHasItsKey)
{
    struct Caso { double importo; const char *tipo; int numero; const char *dati; };
    const Caso casi[] = {
        {10, "C", 0, "01001A"},   {0.5, "C", 0, "0C051A"}, {0, "C", 0, "1A"},
        {10, "A", 0, "010033"},   {10, "R", 0, "010036"},  {10, "B", 0, "01007D"},
        {10, "N", 0, "010018"},
        // Unpaid kinds go on the credit key, never as cash.
        {10, "CM", 0, "010018"},  {10, "CS", 0, "010018"}, {10, "CF", 0, "010018"},
        {10, "SN", 0, "010018"},
        // Meal tickets by their count; a count of 0 is cash.
        {10, "TR", 7, "01007F"},  {10, "TR", 0, "01001A"}, {10, "TR", 2, "010033"},
        {10, "3", 6, "01007E"},   {10, "9", 8, "010080"},  {10, "X", 9, "010081"},
        {10, "X", 12, "01001A"},  {1.2345, "C", 0, "010C020304051A"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        EXPECT_EQ(d->InviaTotale(euro(c.importo), QString::fromLatin1(c.tipo), c.numero), 0);
        EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK(c.dati)});
    }
    EXPECT_EQ(d->InviaTotale(euro(10), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(printer.frame.at(0).frame, hex("02274B01001A0376"));
}

TEST_F(SferaTest, RefusalsAreAnsweredAsFailures)
{
    const QByteArray ack(1, '\x06');
    struct Caso { std::vector<Mossa> mosse; long esito; size_t invii; int ackDelDriver; const char *evento; };
    const Caso casi[] = {
        {{Mossa::Nak(), Mossa::Nak()}, 10, 2, 0, "0 Ricevuto da ECR NAK"},
        {{Mossa::Nak(), Mossa::Normale()}, 0, 2, 0, "0 Ricevuto da ECR NAK"},
        {{Mossa::Esc(), Mossa::Esc()}, 200, 2, 0, nullptr},
        {{Mossa::Bel(), Mossa::Bel(), Mossa::Bel()}, 40, 3, 3, "0 Ricevuto da ECR ERRORE"},
        {{Mossa::Bel(), Mossa::Normale()}, 0, 2, 1, "0 Ricevuto da ECR ERRORE"},
        // A signal that is not the last byte of a read does not end the wait.
        {{Mossa::Grezzo(QByteArray("\x15\x06", 2))}, 0, 1, 0, nullptr},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.esito);
        for (const Mossa &m : c.mosse)
            printer.accoda(m);
        printer.ackRicevuti = 0;
        eventi.clear();
        stato.MessaggioEcr.clear();
        EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QString(), Currency(), 0), c.esito);
        EXPECT_EQ(inviati().size(), c.invii);
        printer.peer().pollWaiting(20);
        EXPECT_EQ(printer.ackRicevuti, c.ackDelDriver);
        if (c.evento) {
            EXPECT_TRUE(eventi.contains(QString::fromLatin1(c.evento))) << eventi.join('|').toStdString();
        }
        if (c.esito != 0) {
            EXPECT_FALSE(stato.MessaggioEcr.isEmpty());
        }
    }
    // A sale line that failed keeps the receipt's first line open.
    d->InviaAperturaScontrino(1, QString());
    printer.accoda(Mossa::Nak(), 2);
    EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QString(), Currency(), 0), 10);
    EXPECT_TRUE(d->FirstLine);

    // A member called while a frame waits for its answer (the waits let
    // window messages run) sends nothing and says the register is busy.
    long dentro = -1;
    d->Evento = [&](int, const QString &) { dentro = d->InviaAperturaCassetto(); };
    printer.accoda(Mossa::Nak());
    inviati();
    EXPECT_EQ(d->InviaRiga(1, euro(1), 1, QString(), Currency(), 0), 0);
    EXPECT_EQ(dentro, 200);
    EXPECT_EQ(inviati(), (std::vector<QByteArray>(2, datiK("010D014B"))));
    d->Evento = [this](int n, const QString &t) { eventi << QString::number(n) + QLatin1Char(' ') + t; };

    // A port that cannot be written: each attempt fails, the event says so.
    inviati();
    eventi.clear();
    comm.setPortOpen(false);
    EXPECT_EQ(d->InviaAperturaCassetto(), 2);
    EXPECT_EQ(eventi.count(QStringLiteral("2 Errore nella trasmissione del comando")), 3);
}

TEST_F(SferaTest, ALostAnswerIsNeverTypedAgain)
{
    printer.accoda(Mossa::Silenzio());
    EXPECT_EQ(d->InviaRiga(1, euro(5), 1, QStringLiteral("Olio"), Currency(), 0), 2);
    // The sale went out once; its description did not follow.
    EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK("010D054B")});
    EXPECT_TRUE(eventi.contains(QStringLiteral("1 Timeout attendendo risposta")));
    EXPECT_TRUE(stato.MessaggioEcr.startsWith(QStringLiteral("Nessuna risposta del registratore")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, stato.MessaggioEcr);

    printer.accoda(Mossa::Silenzio());
    EXPECT_EQ(d->InviaTotale(euro(5), QStringLiteral("C"), 0), 2);
    EXPECT_EQ(inviati().size(), 1u);

    // What changes nothing goes again: the drawer, the serial number.
    printer.accoda(Mossa::Silenzio(), 2);
    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    EXPECT_EQ(inviati().size(), 3u);
    printer.accoda(Mossa::Silenzio(), 3);
    EXPECT_EQ(d->GetSerialNo(), QString());
    EXPECT_EQ(inviati().size(), 3u);
}

TEST_F(SferaTest, ClosingAndReportsAreTypedOnce)
{
    // A slow register answers after the pause: the closing is not typed again.
    printer.accoda(Mossa::Silenzio());
    EXPECT_EQ(d->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK("030E1D1A1A010E")});
    printer.peer().write(QByteArray(1, '\x06'));
    orologio.wait(50);
    EXPECT_TRUE(inviati().empty());

    printer.accoda(Mossa::Silenzio());
    const qint64 prima = orologio.waitedMs();
    EXPECT_EQ(d->InviaRapportoTotali(), 0);
    EXPECT_GE(orologio.waitedMs() - prima, 2000);
    EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK("020E1D1D1A010E")});

    // The register asked for it again: that is the one case it goes twice.
    printer.accoda(Mossa::Nak());
    printer.accoda(Mossa::Nak());
    EXPECT_EQ(d->InviaChiusuraFiscale(), 10);
    EXPECT_EQ(inviati().size(), 2u);
    printer.accoda(Mossa::Bel());
    EXPECT_EQ(d->InviaChiusuraFiscale(), 40);
    EXPECT_EQ(inviati().size(), 1u);

    EXPECT_EQ(d->InviaGiornaleIVA(), 0);
    EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK("020E1D1D1D1D1D1A010E")});
    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    EXPECT_EQ(inviati(), std::vector<QByteArray>{datiK("25")});
}

TEST_F(SferaTest, SerialNumberAndQueries)
{
    EXPECT_EQ(d->Query(QStringLiteral("MAT")), QStringLiteral("SF00012345"));
    ASSERT_EQ(printer.frame.size(), 1u);
    EXPECT_EQ(printer.frame[0].frame, hex("02247C0359"));
    printer.peer().pollWaiting(20);
    EXPECT_EQ(printer.ackRicevuti, 1);   // the answer frame is acknowledged

    // An ACK without its answer frame gives no number, and no stale one.
    printer.accoda(Mossa::Grezzo(QByteArray(1, '\x06')));
    EXPECT_EQ(d->GetSerialNo(), QString());
    printer.frame.clear();
    printer.matricola = "AB12";
    printer.accoda(Mossa::Grezzo(QByteArray(1, '\x06') + FakeSfera::Frame("|", "AB12")));
    EXPECT_EQ(d->GetSerialNo(), QStringLiteral("AB12"));

    printer.accoda(Mossa::Silenzio(), 3);
    EXPECT_EQ(d->Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(d->Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: ERR NOT_SUPPORTED\r\nTOT: ERR NOT_SUPPORTED"));
    EXPECT_EQ(d->Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));

    EXPECT_EQ(d->GetOrdineTotali().size(), 19);
    EXPECT_EQ(d->GetOrdineTotali().mid(0, 5), (QStringList{"A", "B", "R", "N", "C"}));
    const QDateTime t;
    EXPECT_EQ(d->AnnullaDocumento(t, 1, 1, Currency(), QString(), QString()), 300);
    EXPECT_EQ(d->InviaAperturaScontrinoNF(1), 300);
    EXPECT_EQ(d->StampaDGFE(1, t, t, 1, 1), 300);
    EXPECT_EQ(d->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(d->VerificaRegistratoreConnesso(), 0);
}

TEST_F(SferaTest, CustomerCodeBoxAndAPrivateLog)
{
    const QString percorso = SFERA::PercorsoLog();
    EXPECT_EQ(QFileInfo(percorso).path(), QDir(TestEnv::stateFolder()).filePath(QStringLiteral("QUINDARO")));
    EXPECT_EQ(modo(percorso), 0600);
    EXPECT_EQ(modo(QFileInfo(percorso).path()), 0700);
    const QStringList inizio = log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(inizio.size(), 2);
    EXPECT_EQ(inizio[0], QString(79, QLatin1Char('-')));
    EXPECT_TRUE(inizio[1].endsWith(QStringLiteral(" - ATTIVAZIONE FISKORA"))) << inizio[1].toStdString();

    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    QString testo = log();
    EXPECT_TRUE(testo.contains(QStringLiteral(" - invio riga NumRetry =  3\r\n")));
    EXPECT_TRUE(testo.contains(QStringLiteral(" -    2  25  4B  25   3  4A --> STX   %   K   % ETX   J\r\n")));
    EXPECT_TRUE(testo.contains(QStringLiteral(" - Ricevuto:\r\n")));
    EXPECT_TRUE(testo.contains(QStringLiteral(" - Scontrino inviato\r\n")));
    inviati();

    const QByteArray coda = QByteArray(8, '\0') + kTail;
    const auto linea = [&](const QByteArray &l) { return "!P:" + (l + coda).toHex(' '); };
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("RSSMRA80A01H501U")), 0);
    EXPECT_EQ(d->InviaCodiceFiscale(QStringLiteral("01234567890")), 0);
    const QByteArray stelle(22, '*');
    EXPECT_EQ(inviati(), (std::vector<QByteArray>{
                             linea(stelle), linea("*   C.Fisc. Cliente  *"), linea("*  RSSMRA80A01H501U  *"),
                             linea(stelle), linea(stelle), linea("*   P. IVA cliente   *"),
                             linea("*    01234567890     *"), linea(stelle)}));
    d.reset();
    testo = log();
    EXPECT_TRUE(testo.endsWith(QStringLiteral(" - CHIUSURA FISKORA\r\n")));
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::programFolder()).filePath(QStringLiteral("SFERA.LOG"))));
    // The customer's codes never reach the log, in either column of a dump.
    EXPECT_TRUE(testo.contains(QStringLiteral("   *   *   *   *   *")));
    EXPECT_FALSE(testo.contains(QStringLiteral("RSSMRA")));
    EXPECT_FALSE(testo.contains(QStringLiteral("   R   S   S")));
    EXPECT_FALSE(testo.contains(QStringLiteral("  52  53  53")));
    EXPECT_FALSE(testo.contains(QStringLiteral("   0   1   2   3   4")));
    EXPECT_FALSE(testo.contains(QStringLiteral("  30  31  32  33")));
    EXPECT_LE(QFileInfo(percorso).size(), 10000 + 200);
}
