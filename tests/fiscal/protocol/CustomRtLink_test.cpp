// The Custom RT link against fake printers on a pseudo-terminal and on
// loopback TCP, on a manual clock.
#include "fiscal/drivers/custom/CustomRtFrame.h"
#include "fiscal/drivers/custom/CustomRtLink.h"
#include "fiscal/modFiskora.h"
#include "fiscal/support/FakeCustomRt.h"
#include "platform/Comm.h"
#include "shell/clsLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kPorta = 7;
const QByteArray kStx(1, '\x02'), kEtx(1, '\x03'), kAck(1, '\x06'), kNak(1, '\x15');

// Republishes inherited members of the link as public, so that the tests can call them directly.
class LinkProva : public CustomRtLink
{
public:
    using CustomRtLink::CustomRtLink;
    using CustomRtLink::Campo;
    using CustomRtLink::Collegato;
    using CustomRtLink::InviaComando;
    using CustomRtLink::InviaComandoRiservato;
    using CustomRtLink::InviaComandoVerifica;
    using CustomRtLink::TestoStampante;
};

// As the network driver is made: its exchange is made with it.
class LinkProvaTcp : public LinkProva
{
public:
    // Model 27 has to match the section Tcp::crea writes, or the driver would not find the
    // settings of the test.
    explicit LinkProvaTcp(EcrState &s) : LinkProva(s, 27, CreaScambioCustomTcp(*this)) {}
};

// Opening with WriteOnly empties the file, so each call replaces all earlier settings. A failed
// ASSERT here only leaves this helper; the calling test goes on.
void scriviIni(long modello, const QByteArray &righe)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[" + QByteArray::number(qlonglong(modello)) + "]\r\n" + righe);
}

// The program's log on a file of the test's own, read back line by line.
class LogDiProva
{
public:
    LogDiProva()
    {
        m_file.setFileName(QDir(m_dir.path()).filePath(QStringLiteral("FISKORA2.LOG")));
        m_file.setActive(true);
        m_file.setSilent(true);
    }
    clsLogFile *file() { return &m_file; }
    // The file is opened afresh on each call, so lines logged since the last look are included. A
    // file that cannot be opened, as after clear(), counts as an empty log.
    QStringList righe() const
    {
        QFile f(m_file.FileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    void clear() { QFile::remove(m_file.FileName()); }
    // Matches a whole line exactly, whereas filter() below also finds the text inside a line.
    bool contains(const QString &riga) const { return righe().contains(riga); }
    QString join(QChar sep) const { return righe().join(sep); }
    QStringList filter(const QString &testo) const { return righe().filter(testo); }

private:
    // Declared before m_file so that the folder exists first and is removed last.
    QTemporaryDir m_dir;
    clsLogFile m_file;
};

// Milliseconds of the manual clock, not of real time: the limits checked with it do not depend on
// the speed of the machine.
qint64 trascorsi(const ManualClock &c, const QDateTime &da) { return da.msecsTo(c.now()); }

class Seriale : public ::testing::Test
{
protected:
    // The fake has to be on the clock before the driver first waits, since it reads and answers on
    // the turns the clock gives it. The port is opened here once and shared by all the drivers a
    // test makes.
    void SetUp() override
    {
        ASSERT_TRUE(printer.valido());
        clock.aggiungi(&printer);
        setAppClock(&clock);
        stato.LogFile = log.file();
        comm.setCommPort(kPorta);
        comm.setPortOpen(true);
    }
    // The driver goes while its clock is still installed, and the clock is uninstalled before the
    // fixture's members, among them the clock itself, are destroyed.
    void TearDown() override
    {
        driver.reset();
        setAppClock(nullptr);
    }
    // Settings are written before the driver is made because they take effect at construction; a
    // test that wants other settings calls this again. The model number 40 is both the section
    // name and the constructor argument.
    void crea(const QByteArray &ini = QByteArray())
    {
        scriviIni(40, ini);
        driver = std::make_unique<LinkProva>(stato, 40, CreaScambioCustomSeriale());
        driver->SetCommObj(&comm);
    }

    OrologioFinto clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    FakeCustomRtSeriale printer{kPorta};
    Comm comm;
    EcrState stato;
    LogDiProva log;
    std::unique_ptr<LinkProva> driver;
};

TEST(CustomRtFrame, TheWorkedFrameAndTheSumKeptInSixteenBits)
{
    // The two check digits are the byte sum modulo 100: "0001011" adds up to 339, which gives
    // "39".
    EXPECT_EQ(customrt::Messaggio("1", "011", ""), kStx + "0001011" + "39" + kEtx);
    EXPECT_EQ(customrt::Checksum("0007007AB"), "81");   // 48*3+55+48+48+55+65+66 = 481
    // 300 times 122 is 36600, above the 32767 a signed sixteen-bit sum can hold, so the frame is
    // refused with an exception instead of wrapping round.
    EXPECT_THROW(customrt::Messaggio("1", "011", QByteArray(300, 'z')), AppError);
    const QByteArray buona = FakeCustomRt::FrameRisposta("101100");
    // The check takes the answer without its closing ETX, hence the byte cut off here and below.
    EXPECT_TRUE(customrt::RispostaValida(buona.left(buona.size() - 1)));
    QByteArray storta = buona.left(buona.size() - 1);
    // Changes the last check digit to one that is certainly different, whatever the right one was.
    storta[storta.size() - 1] = storta.at(storta.size() - 1) == '0' ? '1' : '0';
    EXPECT_FALSE(customrt::RispostaValida(storta));
    EXPECT_FALSE(customrt::RispostaValida(kStx + "0001"));
}

TEST_F(Seriale, ACommandIsFramedAcknowledgedAndItsAnswerKeptAndBoundsChecked)
{
    crea();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    ASSERT_EQ(printer.comandi.size(), 1u);
    EXPECT_EQ(printer.comandi[0].frame, kStx + "0001011" + "39" + kEtx);
    // The answer from its STX up to the checksum, and acknowledged.
    const QByteArray attesa = FakeCustomRt::FrameRisposta("101100");
    EXPECT_EQ(driver->UltimaRisposta, attesa.left(attesa.size() - 1));
    EXPECT_EQ(driver->StatoInvio, 6);
    // InviaComando returns right after writing its last ACK, so the fake needs one more turn to
    // read it before the count is checked.
    printer.turno();
    EXPECT_EQ(printer.ackRicevuti, 1);
    // Positions count from 1, so 9 and 10 are the last two characters of the data "101100", and
    // position 0 is outside the answer.
    EXPECT_EQ(driver->Campo(9, 2), "00");
    EXPECT_EQ(driver->Campo(10, 5), "");   // past the end: nothing, not a partial field
    EXPECT_EQ(driver->Campo(0, 1), "");

    // A command without an answer: the printer's ACK is answered with an ACK.
    printer.accoda(Mossa::SoloAck());
    EXPECT_EQ(driver->InviaComando("3", "015", "", false), StatoEcr::Fatto);
    printer.turno();
    EXPECT_EQ(printer.ackRicevuti, 2);
}

TEST_F(Seriale, NaksAreAnsweredAndTheMessageResentUpToTheLimitOrTheWindow)
{
    crea();
    for (int i = 0; i < 4; ++i)
        printer.accoda(Mossa::Nak());
    // The first send and three resends use up the default limit. The result is Fallito with a
    // message, unlike the time-out further down, which leaves the message empty.
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fallito);
    EXPECT_EQ(printer.comandi.size(), 4u);
    printer.turno();
    // Each NAK of the printer is itself answered with an ACK, the last one included.
    EXPECT_EQ(printer.ackRicevuti, 4);
    EXPECT_EQ(stato.MessaggioEcr, "Superato il massimo numero di tentativi");

    // Slow NAKs: the ACK window of two seconds covers every resend.
    crea("TIMOUT=2\r\nDELAYRS232=150\r\n");
    printer.comandi.clear();
    stato.MessaggioEcr.clear();
    for (int i = 0; i < 4; ++i)
        printer.accoda(Mossa::Nak());
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::TimeOut);
    // Fewer than four sends show that the window closed before the retry limit was reached; with a
    // window opened anew at each resend the result would be Fallito.
    EXPECT_LT(printer.comandi.size(), 4u);
    EXPECT_EQ(stato.MessaggioEcr, "");
}

TEST_F(Seriale, ErrorAnswersGiveTheirCodes)
{
    struct Caso { const char *codice; long stato; const char *messaggio; };
    // Code 54 has a status of its own and sets no message; code 12 falls to the general status 1
    // with the number in the text. The status for 03 differs from the one the network link gives
    // in Tcp.ErrorAnswers.
    const Caso casi[] = {{"03", 10, "Valore non valido"}, {"12", 1, "Errore 12"}, {"54", 70, ""}};
    crea();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        stato.MessaggioEcr.clear();
        printer.accoda(Mossa::Errore(c.codice));
        EXPECT_EQ(driver->InviaComando("3", "001", "X"), c.stato);
        EXPECT_EQ(stato.MessaggioEcr, QString::fromLatin1(c.messaggio));
    }
    printer.turno();
    EXPECT_EQ(printer.ackRicevuti, 3);   // error answers are acknowledged too
    // One command per case: an error answer is final and does not cause a resend.
    EXPECT_EQ(printer.comandi.size(), 3u);
}

TEST_F(Seriale, ErrorFiftySevenSetsTheClockAndTheResettingIsBounded)
{
    crea();
    // Moves are used in order: the first answers the command itself, the next two answer the clock
    // commands the link sends because of it.
    printer.accoda(Mossa::Errore("57"));
    printer.accoda(Mossa::Risposta("1"));   // "20011": again
    printer.accoda(Mossa::Risposta("0"));   // "20010": taken
    EXPECT_EQ(driver->InviaComando("3", "001", "X"), StatoEcr::Fatto);
    // The original command and two clock commands; the refused command is not sent again, although
    // the result is Fatto.
    ASSERT_EQ(printer.comandi.size(), 3u);
    EXPECT_EQ(printer.comandi[1].codice, "2001");
    // Day, month, two-digit year, hour and minute of the fixture's clock: 10 03 26 09 00.
    EXPECT_EQ(printer.comandi[1].dati, "1003260900");
    EXPECT_EQ(printer.comandi[2].dati, "1003260900");
    EXPECT_EQ(driver->Campo(5, 5), "ERR57");   // the caller still sees the refusal

    // A printer that always asks again, or answers the clock with error 57.
    for (const Mossa &sempre : {Mossa::Risposta("2"), Mossa::Errore("57")}) {
        printer.comandi.clear();
        // Used once the queued moves have run out, so the error 57 queued below still answers the
        // first command. The lambda holds a reference to the loop variable and is replaced at the
        // next pass.
        printer.risposta = [&](const ComandoRicevuto &) { return sempre; };
        printer.accoda(Mossa::Errore("57"));
        EXPECT_EQ(driver->InviaComando("3", "001", "X"), StatoEcr::Fallito);
        // The command itself and sixty attempts at setting the clock, after which the link gives
        // up.
        EXPECT_EQ(printer.comandi.size(), 61u);
        EXPECT_EQ(stato.MessaggioEcr, "Impossibile impostare data e ora del registratore di cassa");
    }
}

TEST_F(Seriale, SilenceEndsEachWindowOnTheClockAndALostAnswerIsNeverResent)
{
    crea();
    printer.accoda(Mossa::Silenzio());
    QDateTime da = clock.now();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::TimeOut);
    // Whole seconds: past five, before seven.
    EXPECT_GT(trascorsi(clock, da), 5000);
    EXPECT_LE(trascorsi(clock, da), 7000);
    EXPECT_EQ(printer.comandi.size(), 1u);
    {
        // The poll that does not yield still moves a plain manual clock on.
        printer.accoda(Mossa::Silenzio());
        // This clock has no fake on it, so nothing answers and no turn is taken. The call can only
        // end if the link's own polling moves the time forward.
        ManualClock fermo(clock.now());
        setAppClock(&fermo);
        EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::TimeOut);
        // The local clock is about to go out of scope and must not stay installed.
        setAppClock(&clock);
        // Lets the fake read the command that has been waiting on the line and use up the queued
        // silence; otherwise both would spill into the next step.
        printer.turno();
        printer.comandi.clear();
    }

    // ACK, then no answer: the command may have been carried out, so it
    // does not go again; the caller hears of the time-out.
    printer.comandi.clear();
    printer.accoda(Mossa::SoloAck());
    da = clock.now();
    // The same result as complete silence, but reached in the second window: the ACK has closed
    // the first one.
    EXPECT_EQ(driver->InviaComando("3", "011", ""), StatoEcr::TimeOut);
    EXPECT_EQ(printer.comandi.size(), 1u);
    EXPECT_GT(trascorsi(clock, da), 5000);
    EXPECT_LE(trascorsi(clock, da), 7000);
}

TEST_F(Seriale, AnswersInPiecesWithStrayBytesOrAWrongChecksum)
{
    const QByteArray r = FakeCustomRt::FrameRisposta("101100");
    const QByteArray senzaEtx = r.left(r.size() - 1);
    // The last two members are the status expected and the number of NAKs the link sends to have a
    // bad answer repeated.
    struct Caso { const char *nome; Mossa mossa; long stato; int nak; };
    const Caso casi[] = {
        {"in pieces", Mossa::Grezzo({kAck, r.left(3), r.mid(3, 4), r.mid(7)}), 0, 0},
        {"with the ACK", Mossa::Grezzo({kAck + r}), 0, 0},
        {"stray bytes first", Mossa::Grezzo({"x?", "y" + kAck, r}), 0, 0},
        {"wrong checksum, then repeated", Mossa::ChecksumErrato("00"), 0, 1},
        {"too short to hold a field", Mossa::Grezzo({kAck, kStx + "1" + kEtx}), 60, 1},
    };
    crea();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        printer.comandi.clear();
        printer.nakRicevuti = 0;
        // Bytes left from an earlier exchange are dropped before the send.
        printer.scriviSubito(kStx + "0001011" + kEtx + "zz");
        printer.accoda(c.mossa);
        EXPECT_EQ(driver->InviaComando("1", "011"), c.stato);
        printer.turno();
        EXPECT_EQ(printer.nakRicevuti, c.nak);
        // A bad answer is asked for again with a NAK; the command itself goes out once in each
        // case.
        EXPECT_EQ(printer.comandi.size(), 1u);
        if (c.stato == 0)
            EXPECT_EQ(driver->UltimaRisposta, senzaEtx);
    }
    // The message is not cleared between cases, so this is the text of the last one, the answer
    // too short to hold a field. A case added after it could change what is found here.
    EXPECT_EQ(stato.MessaggioEcr, "Ricevuti da ECR caratteri anomali");
}

TEST_F(Seriale, AClosedPortOrAnOverflowingSumIsAnInternalErrorLoggedAlways)
{
    crea();
    // The exception thrown while the frame is built does not reach the caller: it becomes a
    // status, a message and a log line.
    EXPECT_EQ(driver->InviaComando("1", "011", QByteArray(300, 'z')), StatoEcr::Fallito);
    EXPECT_EQ(stato.MessaggioEcr, "Errore interno: Overflow. Contattare assistenza");
    EXPECT_TRUE(log.contains("InviaComando ERRORE: Overflow"));
    comm.setPortOpen(false);
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fallito);
    EXPECT_TRUE(stato.MessaggioEcr.startsWith("Errore interno: "));
    // Covers both failures: neither the overflowing command nor the one on the closed port reached
    // the printer.
    EXPECT_TRUE(printer.comandi.empty());
}

TEST_F(Seriale, LinkMembers)
{
    crea();
    EXPECT_TRUE(driver->IsRT());
    EXPECT_TRUE(stato.ModoRT);
    EXPECT_EQ(driver->GetSerialNo(), "CU12345678");
    // IsRT and GetSerialNo together cost three commands, starting with 1510 and 1008.
    ASSERT_EQ(printer.comandi.size(), 3u);
    EXPECT_EQ(printer.comandi[0].codice, "1510");
    EXPECT_EQ(printer.comandi[1].codice, "1008");
    printer.comandi.clear();
    EXPECT_TRUE(driver->IsRT());   // known: no command
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), StatoEcr::Fatto);
    // An answer of "01" instead of the default "00" at the checked position turns Fatto into
    // NonPronta.
    printer.accoda(Mossa::Risposta("01"));
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), StatoEcr::NonPronta);
    printer.accoda(Mossa::Risposta("01"));
    // The caller names the value expected and the status to return when it differs: "01" is not
    // "00", hence 200.
    EXPECT_EQ(driver->InviaComandoVerifica("1", "011", "", "00", 200), 200);
    EXPECT_EQ(driver->Query("XYZ"), "XYZ: ERR NOT_SUPPORTED");
    // Two connection checks and one InviaComandoVerifica; the known IsRT and the unsupported query
    // send nothing.
    EXPECT_EQ(printer.comandi.size(), 3u);
    driver->fNoTest = true;
    printer.comandi.clear();
    EXPECT_EQ(driver->VerificaRegistratoreConnesso(), StatoEcr::Fatto);
    EXPECT_TRUE(printer.comandi.empty());

    // The driver is not made again: NO_RT is read at the call and outweighs the answer already
    // known.
    scriviIni(40, "NO_RT=1\r\n");
    EXPECT_FALSE(driver->IsRT());
    EXPECT_FALSE(stato.ModoRT);

    // The last receipt: its number, its lines, the total line.
    printer.risposta = [](const ComandoRicevuto &c) {
        if (c.codice == "1004")
            return Mossa::Risposta("0042");
        if (c.codice == "8006")
            return Mossa::Risposta("000000010000000013");
        if (c.codice == "8004" && c.dati == "000000011")
            return Mossa::Risposta("TOTALE" + QByteArray(16, ' ') + "  1.234,50");
        return Mossa::Risposta("ARTICOLO");
    };
    printer.comandi.clear();
    // "0042" loses its leading zeros, and the amount loses its thousands dot and has its comma
    // turned into a point, while its padding to the left stays.
    EXPECT_EQ(driver->Query("LASTSCO"), "NUM: 42\r\nTOT:   1234.50");
    ASSERT_EQ(printer.comandi.size(), 4u);
    // Receipt 0042 stands in the data twice, after four zeros.
    EXPECT_EQ(printer.comandi[1].dati, "000000420042");
    EXPECT_EQ(printer.comandi[3].dati, "000000011");
}

TEST_F(Seriale, TextFromOutsideIsCleanedAndCodesAreMaskedInTheTrace)
{
    // The two cleaning levels may treat the accented letter differently, so only what must hold
    // for both is checked: the width, no control bytes and the untouched start.
    for (const char *livello : {"3", "0"}) {
        SCOPED_TRACE(livello);
        crea("DEBUG=1\r\nCLEAN_CHARS_LEVEL=" + QByteArray(livello) + "\r\n");
        const QByteArray t = driver->TestoStampante(QString::fromUtf8("Caff\u00e8\x02\x03\x06\x15 con\r\nlatte e zucchero"), 22);
        EXPECT_LE(t.size(), 22);
        for (char c : t)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20u);
        EXPECT_TRUE(t.startsWith("Caff"));
    }
    const QByteArray codice = "RSSMRA80A01H501U";
    log.clear();
    // The last argument is the text to mask. The driver is the one made last in the loop, so
    // DEBUG=1 still applies.
    EXPECT_EQ(driver->InviaComandoRiservato("1", "020", codice, codice), StatoEcr::Fatto);
    // The dump: codes in hex by blocks of eight, control bytes spelled out.
    const QString tutto = log.join('\n');
    // The first eight characters of the code in hex, one full block of the dump; masked, the block
    // shows eight asterisks, 2A.
    EXPECT_FALSE(tutto.contains("52 53 53 4D 52 41 38 30"));
    EXPECT_TRUE(tutto.contains("2A 2A 2A 2A 2A 2A 2A 2A"));
    EXPECT_TRUE(tutto.contains("STX "));
    // The mask ends with its command.
    log.clear();
    // The same data sent the ordinary way appears in clear, which shows that the mask did not stay
    // on.
    driver->InviaComando("1", "020", codice);
    EXPECT_TRUE(log.join('\n').contains("52 53 53 4D 52 41 38 30"));
}

TEST_F(Seriale, SettingsTakeTheirBoundsAndPresets)
{
    // A pointer to member lets one loop check a different setting in each row.
    struct Caso { const char *ini; int ImpostazioniCustomRt::*campo; int atteso; };
    const Caso casi[] = {
        {"TIMOUT=0", &ImpostazioniCustomRt::TIMOUT, 1},
        {"TIMOUT=abc", &ImpostazioniCustomRt::TIMOUT, 1},
        {"TIMOUT=99999", &ImpostazioniCustomRt::TIMOUT, 1},
        {"", &ImpostazioniCustomRt::TIMOUT, 5},
        {"MAXRETRY=-2", &ImpostazioniCustomRt::MAXRETRY, 1},
        {"DELAYRS232=0", &ImpostazioniCustomRt::DELAYRS232, 1},
        {"INTERMSGDELAY=99999", &ImpostazioniCustomRt::INTERMSGDELAY, 10},
        {"GENERAZIONE=7", &ImpostazioniCustomRt::GENERAZIONE, 2},
        {"RESO_ANNULLO_MODE=5", &ImpostazioniCustomRt::RESO_ANNULLO_MODE, 1},
        {"DELAY_FISCLOSE=3", &ImpostazioniCustomRt::DELAY_FISCLOSE, 300},
    };
    // A value out of bounds does not go to the nearest limit: TIMOUT=99999 gives 1, as do 0 and
    // text, while a missing TIMOUT gives 5.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.ini);
        crea(QByteArray(c.ini) + "\r\n");
        EXPECT_EQ(driver->Imp().*c.campo, c.atteso);
    }
    crea("PAYMENTS_ON_REFUND=2\r\nDEBUG=1\r\n");
    // A 2 counts as off for this model; Tcp.SettingsOfTheNetworkModel expects the same line to
    // count as on.
    EXPECT_FALSE(driver->Imp().PAYMENTS_ON_REFUND);
    EXPECT_TRUE(stato.DebugAttivo);
}

// --- TCP ------------------------------------------------------------------------------

class Tcp : public ::testing::Test
{
protected:
    // Address and port have to be in place before crea(), because the driver connects as it is
    // made.
    void SetUp() override
    {
        clock.aggiungi(&printer);
        setAppClock(&clock);
        stato.LogFile = log.file();
        stato.EcrIP = QStringLiteral("127.0.0.1");
        stato.EcrPorta = printer.porta();
    }
    void TearDown() override
    {
        driver.reset();
        setAppClock(nullptr);
    }
    void crea(const QByteArray &ini = QByteArray())
    {
        scriviIni(27, ini);
        // The old driver and its connection go before the new one connects; plain assignment would
        // keep both alive for a moment.
        driver.reset();
        driver = std::make_unique<LinkProvaTcp>(stato);
    }

    OrologioFinto clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    FakeCustomRtTcp printer;
    EcrState stato;
    LogDiProva log;
    std::unique_ptr<LinkProva> driver;
};

TEST_F(Tcp, ACommandTravelsOnTheConnectionMadeAtCreation)
{
    crea();
    EXPECT_TRUE(driver->Collegato());
    EXPECT_EQ(printer.connessioni, 1);
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    // Unlike the serial link, which keeps the answer without its ETX.
    EXPECT_EQ(driver->UltimaRisposta, FakeCustomRt::FrameRisposta("101100"));   // ETX kept
    EXPECT_EQ(driver->Campo(9, 2), "00");
    printer.turno();
    EXPECT_EQ(printer.ackRicevuti, 1);   // the ACK answered, the answer not
    EXPECT_EQ(printer.comandi.size(), 1u);
    EXPECT_EQ(printer.connessioni, 1);
    EXPECT_EQ(driver->CommObj(), nullptr);
}

TEST_F(Tcp, ARefusedConnectionGivesTwoAndADroppedOneIsMadeAgain)
{
    {
        // Listening on port 0 obtains a free port; leaving the block closes it, so that the
        // connection that follows is refused.
        QTcpServer chiuso;
        chiuso.listen(QHostAddress::LocalHost, 0);
        stato.EcrPorta = chiuso.serverPort();
    }
    crea();
    EXPECT_FALSE(driver->Collegato());
    // No connection is not a wrong answer: the link's own status comes back, not the 200 given for
    // a mismatch.
    EXPECT_EQ(driver->InviaComandoVerifica("1", "011", "", "00", 200), StatoEcr::NessunaRisposta);
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::NessunaRisposta);
    stato.EcrIP.clear();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::NessunaRisposta);
    // A printer that cannot be reached is an ordinary result and is not logged as an internal
    // error.
    EXPECT_TRUE(log.filter("InviaComando ERRORE").isEmpty());

    stato.EcrIP = QStringLiteral("127.0.0.1");
    stato.EcrPorta = printer.porta();
    // The address is read again at the command, so the same driver recovers without being made
    // anew.
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    EXPECT_TRUE(driver->Collegato());
    printer.chiudiConnessione();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    // The first successful connection and the one made after the drop; the refused attempts never
    // reached this fake.
    EXPECT_EQ(printer.connessioni, 2);

    crea("RESYNC=1\r\n");
    // Read after crea(), so that the connection made at creation is left out and only one per
    // command is counted.
    const int prima = printer.connessioni;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    EXPECT_EQ(printer.connessioni, prima + 3);
}

TEST_F(Tcp, SilenceAndNaksResendOnlyAtEachAttemptsDeadline)
{
    crea();
    printer.risposta = [](const ComandoRicevuto &) { return Mossa::Silenzio(); };
    QDateTime da = clock.now();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::TimeOut);
    EXPECT_EQ(printer.comandi.size(), 4u);
    // Four attempts, each lasting between 4000 and 5300 ms of manual time, put the whole between
    // 16000 and 21200.
    EXPECT_GE(trascorsi(clock, da), 4 * 4000);
    EXPECT_LE(trascorsi(clock, da), 4 * 5300);

    printer.comandi.clear();
    printer.accoda(Mossa::Nak());
    da = clock.now();
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::TimeOut);
    // The NAK answers the first send and silence the other three. Had the NAK caused a resend of
    // its own, the elapsed attempts would not account for the four sends.
    EXPECT_EQ(printer.comandi.size(), 4u);   // no resend at the NAK itself

    // A wrong checksum is not read; the attempt's resend brings a right answer.
    printer.risposta = nullptr;
    printer.comandi.clear();
    printer.accoda(Mossa::ChecksumErrato("00"));
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    EXPECT_EQ(printer.comandi.size(), 2u);
    EXPECT_EQ(driver->Campo(9, 2), "00");
}

TEST_F(Tcp, ASecondCommandDuringAWaitIsRefused)
{
    crea();
    // A value that is neither status expected below, so a second call that never ran would show.
    long secondo = -1;
    // The first wait of the exchange lets a second member in, as a click would.
    struct Rientro : OrologioFinto
    {
        using OrologioFinto::OrologioFinto;
        std::function<void()> una;
        void wait(int ms, bool pe) override
        {
            // The function is taken out before it is called, so a wait inside the nested command
            // cannot start it again.
            if (auto f = std::exchange(una, nullptr))
                f();
            OrologioFinto::wait(ms, pe);
        }
    } orologio(clock.now());
    orologio.aggiungi(&printer);
    setAppClock(&orologio);
    orologio.una = [&] { secondo = driver->InviaComando("3", "001", "X"); };
    EXPECT_EQ(driver->InviaComando("1", "011"), StatoEcr::Fatto);
    EXPECT_EQ(secondo, StatoEcr::Occupato);
    // The refused command was not queued for later either.
    EXPECT_EQ(printer.comandi.size(), 1u);
    // The local clock ends with this test body, before TearDown runs.
    setAppClock(&clock);
}

TEST_F(Tcp, ErrorAnswers)
{
    struct Caso { const char *codice; long stato; const char *messaggio; };
    // Code 03 gives 310 here and 10 on the serial link; the other two rows are the same for both.
    const Caso casi[] = {{"03", 310, "Valore non valido"}, {"12", 1, "Errore 12"}, {"54", 70, ""}};
    crea();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        stato.MessaggioEcr.clear();
        printer.accoda(Mossa::Errore(c.codice));
        EXPECT_EQ(driver->InviaComando("3", "001", "X"), c.stato);
        EXPECT_EQ(stato.MessaggioEcr, QString::fromLatin1(c.messaggio));
    }
    printer.comandi.clear();
    printer.accoda(Mossa::Errore("57"));
    EXPECT_EQ(driver->InviaComando("3", "001", "X"), StatoEcr::Fallito);
    // On the serial link the same error leads to clock commands; here the command fails at once
    // and the user gets a message box.
    EXPECT_EQ(printer.comandi.size(), 1u);   // no clock command, no resend
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QString::fromUtf8("Il registratore di cassa richiede l'immissione di data ed ora. Impossibile "
                                "proseguire. Fiskora si chiuderà."));
}

TEST_F(Tcp, SettingsOfTheNetworkModel)
{
    crea("PAYMENTS_ON_REFUND=2\r\nMAXREADIDLEMS=abc\r\nTIMOUT=-1\r\nINTERMSGDELAY=0\r\nDESCR_TOTALI=2\r\n");
    EXPECT_TRUE(driver->Imp().PAYMENTS_ON_REFUND);
    // Text that is not a number gives 0 for this setting, while a missing line gives the preset of
    // 5000 checked below.
    EXPECT_EQ(driver->Imp().MAXREADIDLEMS, 0);
    EXPECT_EQ(driver->Imp().TIMOUT, 1);
    EXPECT_EQ(driver->Imp().INTERMSGDELAY, 1);
    EXPECT_FALSE(driver->Imp().DESCR_TOTALI);
    crea();
    EXPECT_EQ(driver->Imp().MAXREADIDLEMS, 5000);
    EXPECT_TRUE(driver->Imp().DESCR_TOTALI);
}

} // namespace
