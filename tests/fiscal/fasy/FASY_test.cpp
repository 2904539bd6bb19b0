// The Fasy driver against the fake register on a pseudo-terminal: the frame
// byte for byte (length, sequence character, check byte), the answers (ACK,
// NAK, CAN, busy signals, messages in pieces, silence), the keyboard
// sequences of every member, the settings of its section, its own log, and
// the faults of the old driver (the day's closing answered 0 whatever
// happened, the unpaid kinds went out with an empty key, a frame with no
// clear answer went out again, text went out with its delimiters, the log
// lay in the program folder with the customer's code in it).
#include "FakeFasy.h"
#include "fiscal/drivers/fasy/FASY.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "shell/clsLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toHex(' ').toStdString() << '"'; }

using fintofasy::FakeFasy;
using fintofasy::Mossa;
using fintofasy::OrologioFasy;

namespace {

constexpr int kPorta = 12;

Currency euro(double v) { return Currency::fromDouble(v); }

void scriviIni(const QByteArray &righe)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FASY]\r\n" + righe + "\r\n");
}

class FasyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printer.valido());
        setAppClock(&orologio);
        comm.setCommPort(kPorta);
        comm.setRThreshold(1);
        comm.setPortOpen(true);
        stato.MaxTextLen = 30;
    }
    void TearDown() override
    {
        d.reset();
        setAppClock(nullptr);
    }
    FASY &driver(const QByteArray &righe = "DEBUG=0")
    {
        scriviIni(righe);
        d = std::make_unique<FASY>(stato);
        d->SetCommObj(&comm);
        return *d;
    }
    // The commands the register took since the last call.
    QStringList inviati()
    {
        const QStringList out = printer.testi();
        printer.comandi.clear();
        return out;
    }

    FakeFasy printer{kPorta};
    OrologioFasy orologio{printer};
    Comm comm;
    EcrState stato;
    std::unique_ptr<FASY> d;
};

} // namespace

TEST(FasyFrameTest, FrameDumpAndNumbers)
{
    const QByteArray atteso = QByteArray::fromHex("04322021255321028A03");
    EXPECT_EQ(fasy::BuildFrame("%S!", 32), atteso);
    EXPECT_EQ(fasy::RigheDump(QStringLiteral("inviato"), atteso),
              QStringList({"  inviato dump seriale dec(hex)",
                           "      004[ 4]  050[32]  032[20]  033[21]  037[25]  083[53]  033[21]  002[ 2]  ",
                           "      138[8A]  003[ 3]  "}));
    EXPECT_EQ(fasy::RigheDump(QStringLiteral("x"), QByteArray()).size(), 1);

    EXPECT_EQ(fasy::FormatNumber(2.0, 3), "2,000");
    EXPECT_EQ(fasy::FormatNumber(0.5, 3), "0,500");
    EXPECT_EQ(fasy::FormatNumber(10.0, 2), "10,00");
    EXPECT_EQ(fasy::FormatNumber(7.0, 0), "7");
    EXPECT_EQ(fasy::FormatNumber(1.0, 1), "");
    EXPECT_EQ(fasy::FormatNumber(euro(1.5), 2), "1,50");
    EXPECT_EQ(fasy::FormatNumber(euro(0.005), 2), "0,01");
}

TEST_F(FasyTest, SequenceCharacterRollsOverAfter127)
{
    FASY &f = driver();
    EXPECT_EQ(f.InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);
    f.SeqNo = 127;
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);
    ASSERT_EQ(printer.comandi.size(), 4u);
    EXPECT_EQ(printer.comandi[0].frame, QByteArray::fromHex("04322021255321028A03"));
    std::vector<int> sequenze;
    for (const auto &c : printer.comandi)
        sequenze.push_back(c.sequenza);
    EXPECT_EQ(sequenze, (std::vector<int>{32, 33, 127, 32}));
    EXPECT_EQ(printer.frameErrati, 0);
}

// Only a NAK sends the frame again, with the same sequence character; an
// answer that never became clear (busy signals, a message cut short) ends
// the command, so a line or payment the register may have taken is never
// printed twice.
TEST_F(FasyTest, AnswersAttemptsAndTimeOuts)
{
    struct Caso
    {
        const char *nome;
        std::vector<Mossa> mosse;
        long stato;
        size_t scritture;
        int ack;
    };
    const Caso casi[] = {
        {"ACK", {Mossa::Ack()}, 0, 1, 0},
        {"NAK then ACK", {Mossa::Nak(), Mossa::Ack()}, 0, 2, 0},
        {"five NAK", {Mossa::Nak(), Mossa::Nak(), Mossa::Nak(), Mossa::Nak(), Mossa::Nak()}, 10, 5, 0},
        {"CAN", {Mossa::Can()}, 10, 1, 0},
        {"a byte outside a message", {Mossa::Pezzi({"x"})}, 10, 1, 0},
        {"silence", {Mossa::Silenzio()}, 60, 1, 0},
        {"busy, then nothing", {Mossa::Pezzi({"\x16"})}, 60, 1, 0},
        {"a message never closed", {Mossa::Pezzi({"\x04" "ab"})}, 60, 1, 0},
        {"a message in two reads", {Mossa::Pezzi({"\x04" "T:1", "250:\x03"})}, 0, 1, 1},
        {"a message in one read", {Mossa::Messaggio("OK")}, 0, 1, 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FASY &f = driver();
        printer.comandi.clear();
        printer.ackRicevuti = 0;
        for (const Mossa &m : c.mosse)
            printer.accoda(m);
        const QDateTime inizio = appClock().now();
        EXPECT_EQ(f.InviaAperturaCassetto(), c.stato);
        ASSERT_EQ(printer.comandi.size(), c.scritture);
        for (const auto &fr : printer.comandi)
            EXPECT_EQ(fr.frame, printer.comandi.front().frame);
        orologio.wait(10);   // the register reads the driver's ACK
        EXPECT_EQ(printer.ackRicevuti, c.ack);
        if (c.stato == 60) {
            EXPECT_LE(inizio.secsTo(appClock().now()), 7);
        }
        // What is left of a late answer must not meet the next case.
        orologio.wait(6000);
        comm.InputBytes();
    }
    // A message cut short does not hold back the commands after it.
    FASY &g = driver();
    printer.comandi.clear();
    printer.accoda(Mossa::Pezzi({"\x04" "ab"}));
    EXPECT_EQ(g.InviaAperturaCassetto(), 60);
    EXPECT_FALSE(g.MsgOpen);
    EXPECT_EQ(g.InviaAperturaCassetto(), 0);
    EXPECT_EQ(printer.comandi.size(), 2u);

    FASY &f = driver();
    printer.accoda(Mossa::Pezzi({"\x04" "T:1", "250:\x03"}));
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);
    EXPECT_EQ(f.MsgText, QByteArray("\x04" "T:1250:\x03"));
}

TEST_F(FasyTest, AClosedPortIsAHardwareError)
{
    FASY &f = driver();
    comm.setPortOpen(false);
    EXPECT_EQ(f.InviaAperturaCassetto(), StatoEcr::FrameRifiutato);
    EXPECT_FALSE(f.LastErrorText.isEmpty());
    EXPECT_EQ(f.SeqNo, 33);
}

// The day's closing is tried once and waits for the register to print it;
// its failure is answered, not hidden behind a 0.
TEST_F(FasyTest, TheDaysClosingIsSentOnceAndAnswersItsFailure)
{
    struct Caso { Mossa mossa; long stato; };
    const Caso casi[] = {{Mossa::Ack(), 0}, {Mossa::Nak(), 10}, {Mossa::Silenzio(), 60}};
    for (const Caso &c : casi) {
        FASY &f = driver();
        printer.comandi.clear();
        printer.accoda(c.mossa);
        const QDateTime inizio = appClock().now();
        EXPECT_EQ(f.InviaChiusuraFiscale(), c.stato);
        EXPECT_EQ(inviati(), QStringList{"*2;+3;#S102;+1;*3"});
        EXPECT_GE(inizio.secsTo(appClock().now()), 100);
        EXPECT_FALSE(f.FiscalClosing);
    }
    // After the closing a NAK is tried again as usual.
    printer.accoda(Mossa::Nak());
    EXPECT_EQ(d->InviaAperturaCassetto(), 0);
    EXPECT_EQ(inviati().size(), 2);
}

TEST_F(FasyTest, SaleLines)
{
    struct Caso
    {
        float qta;
        double prezzo;
        int reparto;
        QString descrizione;
        double scontoValore;
        float sconto;
        const char *atteso;   // "" = nothing sent
    };
    const Caso casi[] = {
        {2, 1.5, 1, "PANE", 0, 0, "%S2,000X1,50@$PANE$1R"},
        {1, 1.5, 3, "", 0, 0, "%S1,50@3R"},
        {0.5f, 2, 1, "", 0, 0, "%S0,500X2,00@1R"},
        {-1, 2, 1, "", 0, 0, "%SB1,000X2,00@1R"},
        {0, 2, 1, "PANE", 0, 0, ""},
        {1, 1.5, 1, "PANE", 5, 10, "%S1,50@$PANE$1R10,00@1M"},
        {1, 1.5, 1, "", 0, -5, "%S1,50@1R5,00@2M"},
        {1, 1.5, 1, "", 0.5, 0, "%S1,50@1R0,50@3M"},
        {1, 1.5, 1, "", -0.5, 0, "%S1,50@1R0,50@4M"},
        // The register's text delimiter and control bytes never reach it.
        {1, 1, 1, "PA$NE\x03\t\x04 X", 0, 0, "%S1,00@$PANE X$1R"},
        {1, 1, 1, "Olio extravergine di oliva 1 litro", 0, 0, "%S1,00@$Olio extravergine di oliva 1 l$1R"},
    };
    FASY &f = driver();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.atteso);
        EXPECT_EQ(f.InviaRiga(c.qta, euro(c.prezzo), c.reparto, c.descrizione, euro(c.scontoValore), c.sconto), 0);
        const QStringList fatti = inviati();
        EXPECT_EQ(fatti, *c.atteso ? QStringList{c.atteso} : QStringList());
    }
    stato.MaxTextLen = 0;
    EXPECT_EQ(f.InviaRiga(1, euro(1), 1, QStringLiteral("PANE"), Currency(), 0), 0);
    EXPECT_EQ(f.InviaTesto(QStringLiteral("ciao")), 0);
    EXPECT_EQ(inviati(), QStringList{"%S1,00@1R"});
    stato.MaxTextLen = 4;
    EXPECT_EQ(f.InviaTesto(QStringLiteral("Gr$azie\n")), 0);
    EXPECT_EQ(f.InviaTesto(QString()), 0);
    EXPECT_EQ(inviati(), QStringList{"%S$Graz$a"});
    printer.accoda(Mossa::Can());
    EXPECT_EQ(f.InviaRiga(1, euro(1), 1, QString(), Currency(), 0), 10);
}

// Every payment kind lands on a key: the unpaid kinds on the credit key, a
// meal-ticket payment with no count on cash; never an empty key.
TEST_F(FasyTest, PaymentKinds)
{
    struct Caso { const char *tipo; int numero; double importo; const char *atteso; };
    const Caso casi[] = {
        {"C", 0, 5, "%S5,00@1C"},   {"A", 0, 5, "%S5,00@2C"},   {"N", 0, 5, "%S5,00@3C"},
        {"R", 0, 5, "%S5,00@4C"},   {"B", 0, 5, "%S5,00@40C"},  {"CM", 0, 5, "%S5,00@3C"},
        {"CS", 0, 5, "%S5,00@3C"},  {"CF", 0, 5, "%S5,00@3C"},  {"SN", 0, 5, "%S5,00@3C"},
        {"TR", 0, 5, "%S5,00@1C"},  {"TR", 5, 5, "%S5,00@5C"},  {"", 40, 5, "%S5,00@1C"},
        {"", 39, 5, "%S5,00@39C"},  {"", 0, 5, "%S5,00@1C"},    {"TICKET", 2, 5, "%S5,00@1C"},
        {"C", 0, 0, "%S1C"},        {"R", 0, 12.3, "%S12,30@4C"},
    };
    FASY &f = driver();
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.numero));
        EXPECT_EQ(f.InviaTotale(euro(c.importo), QString::fromLatin1(c.tipo), c.numero), 0);
        EXPECT_EQ(inviati(), QStringList{c.atteso});
    }
}

TEST_F(FasyTest, Subtotals)
{
    FASY &f = driver();
    EXPECT_EQ(f.InviaSubtotale(Currency(), -5), StatoEcr::RispostaErrata);
    EXPECT_EQ(f.InviaSubtotale(euro(-1), 0), StatoEcr::RispostaErrata);
    EXPECT_TRUE(inviati().isEmpty());
    EXPECT_EQ(f.InviaSubtotale(Currency(), 0), 0);
    EXPECT_EQ(f.InviaSubtotale(euro(2), 10), 0);
    EXPECT_EQ(f.InviaSubtotale(euro(2), 0), 0);
    EXPECT_EQ(inviati(), QStringList({"%SQ", "%S10,00@5M", "%S2,00@6M"}));
}

TEST_F(FasyTest, ConnectionTestDisplayAndReceiptClosing)
{
    FASY &f = driver();
    EXPECT_EQ(f.VerificaRegistratoreConnesso(), 0);
    EXPECT_EQ(inviati(), QStringList({"*2;+1;", "%S#"}));
    printer.accoda(Mossa::Can());
    EXPECT_EQ(f.ClearDisplay(), 10);
    EXPECT_EQ(inviati(), QStringList{"*2;+1;"});
    f.fNoTest = true;
    EXPECT_EQ(f.VerificaRegistratoreConnesso(), 0);
    const QDateTime inizio = appClock().now();
    EXPECT_EQ(f.InviaChiusuraScontrino(1), 0);
    EXPECT_GE(inizio.msecsTo(appClock().now()), 1000);
    EXPECT_TRUE(inviati().isEmpty());

    FASY &g = driver("LASTDISPLAY= y\r\nDEBUG=0");
    EXPECT_TRUE(g.LastDisplay);
    EXPECT_EQ(g.VerificaRegistratoreConnesso(), 0);
    EXPECT_TRUE(inviati().isEmpty());
    printer.accoda(Mossa::Messaggio("ST:1250:00"));
    EXPECT_EQ(g.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(inviati(), QStringList({"%S%", "*2;(12" + QString(QLocale().decimalPoint()) + "5;*3;"}));
    EXPECT_TRUE(g.MsgText.isEmpty());
    printer.accoda(Mossa::Messaggio("ST:ab:00"));
    EXPECT_EQ(g.InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(inviati(), QStringList{"%S%"});

    EXPECT_EQ(g.InviaAperturaScontrinoNF(1), 0);
    EXPECT_EQ(g.InviaChiusuraScontrinoNF(1), 0);
    EXPECT_EQ(g.InviaGiornaleIVA(), 0);
    EXPECT_EQ(g.InviaRapportoTotali(), 0);
    EXPECT_EQ(inviati(), QStringList({"%S(", "%S(", "*2;+2;#S53:48:101;+1;*3;", "*2;+2;#S50:48:101;+1;*3;"}));
    EXPECT_EQ(g.Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
    EXPECT_EQ(g.Query(QStringLiteral("X")), QStringLiteral("X: ERR NOT_SUPPORTED"));
    EXPECT_EQ(g.GetOrdineTotali().mid(3, 2), QStringList({"N", "C"}));
}

TEST_F(FasyTest, SettingsOfItsSection)
{
    struct Caso { QByteArray righe; bool log; int pausa; };
    const Caso casi[] = {
        {"", false, 1}, {"DEBUG=Y", true, 0}, {"DEBUG= y ", true, 0}, {"DEBUG=7", false, 7}, {"DEBUG=2.6", false, 3},
    };
    for (const Caso &c : casi) {
        FASY &f = driver(c.righe);
        EXPECT_EQ(f.LogOn, c.log) << c.righe.constData();
        EXPECT_EQ(f.PauseCs, c.pausa) << c.righe.constData();
        EXPECT_EQ(f.SeqNo, 32);
    }
    // The pause follows every command.
    FASY &f = driver("DEBUG=50");
    const QDateTime inizio = appClock().now();
    f.InviaAperturaCassetto();
    EXPECT_GE(inizio.msecsTo(appClock().now()), 500);
}

// The log holds what customers bought: it lives in the user's own state
// folder, nobody else may read it, and a customer's code is masked in its
// lines and in its dumps.
TEST_F(FasyTest, TheLogIsPrivateAndMasksTaxCodes)
{
    FASY &f = driver("DEBUG=Y");
    const QString file = QDir(TestEnv::stateFolder()).filePath(QStringLiteral("QUINDARO/FASY.LOG"));
    ASSERT_TRUE(f.FasyLog);
    EXPECT_EQ(f.FasyLog->FileName(), file);
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FASY.LOG"))));
    const auto estranei = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & estranei, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(file).path()).permissions() & estranei, 0);

    EXPECT_EQ(f.InviaCodiceFiscale(QStringLiteral(" RSSMRA80A01H501U$")), 0);
    EXPECT_EQ(inviati(), QStringList{"%S$RSSMRA80A01H501U$I"});
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);
    QFile f2(file);
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f2.readAll());
    EXPECT_TRUE(testo.contains(QString(79, QLatin1Char('-'))));
    EXPECT_TRUE(testo.contains(QStringLiteral("Inizio: creazione classe")));
    EXPECT_TRUE(testo.contains(QStringLiteral("C.Fisc./P.IVA ")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Apertura cassetto")));
    EXPECT_TRUE(testo.contains(QStringLiteral("  inviato dump seriale dec(hex)")));
    EXPECT_TRUE(testo.contains(QStringLiteral("  ricevuto OK dump seriale dec(hex)")));
    EXPECT_FALSE(testo.contains(QStringLiteral("RSSMRA"))) << qPrintable(testo);
    // R S S as the dump writes them.
    EXPECT_FALSE(testo.contains(QStringLiteral("082[52]  083[53]  083[53]"))) << qPrintable(testo);
}
