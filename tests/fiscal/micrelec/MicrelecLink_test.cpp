// The Micrelec link: frames and checksums, the CAN/ENQ handshake, answers
// in pieces or with junk, retries, busy, error and paper statuses, lost
// answers, failures of the port and a second command during an exchange.
#include "ProvaMicrelec.h"
#include "fiscal/drivers/micrelec/MicrelecFrame.h"
#include "platform/AppError.h"

using namespace prova_micrelec;
using Tipo = MossaMicrelec::Tipo;

class MicrelecLink : public Micrelec
{
};

TEST(MicrelecFrame, WorkedFramesAndAnswersReadByPosition)
{
    // 'a' is 97 and '/' is 47: the sum 144 modulo 100 gives the digits "44" (34 34).
    EXPECT_EQ(micrelec::Frame("a/"), QByteArray::fromHex("02612f343403"));
    // Here the sum is exactly 256, which wraps to 0 and must still be sent as two digits, "00".
    EXPECT_EQ(micrelec::Frame("q/1/"), QByteArray::fromHex("02712f312f303003"));
    // The sum is 459; modulo 256 it is 203 and modulo 100 it is 3, padded to "03". Skipping the
    // first modulo would give "59".
    EXPECT_EQ(micrelec::Checksum("x/7/0/0/"), "03");
    // The sum is taken on the bytes as sent: "è" is one byte, 0xE8.
    EXPECT_EQ(micrelec::Checksum(QByteArray("\xe8", 1)), QByteArray::number(0xE8 % 100));

    // Thirteen bytes is the shortest whole answer: STX, nine bytes of "00/00/00/", two checksum
    // digits and ETX. It has no data part, so campi stays unset rather than empty.
    const QByteArray tredici = NucleoMicrelec::FrameRisposta("00", "00", "00", {});
    ASSERT_EQ(tredici.size(), 13);
    EXPECT_FALSE(micrelec::Decodifica(tredici).campi.has_value());
    // One more "/" gives an empty data part: an empty list.
    const QByteArray quattordici = kStx + "00/00/00//" + "00" + kEtx;
    ASSERT_EQ(quattordici.size(), 14);
    ASSERT_TRUE(micrelec::Decodifica(quattordici).campi.has_value());
    EXPECT_TRUE(micrelec::Decodifica(quattordici).campi->isEmpty());

    // The error code is hexadecimal: "1F" reads as 31. The empty field between A and B must
    // survive, since callers pick fields by position.
    const micrelec::Risposta r = micrelec::Decodifica(NucleoMicrelec::FrameRisposta("1F", "05", "04", {"A", "", "B"}));
    EXPECT_EQ(r.errore, 31);
    EXPECT_EQ(r.device, 5);
    EXPECT_EQ(r.fiscale, 4);
    EXPECT_EQ(*r.campi, QStringList({"A", "", "B"}));
    EXPECT_TRUE(micrelec::Decodifica(NucleoMicrelec::FrameRisposta("1A", "00", "00", {})).occupato);
    EXPECT_TRUE(micrelec::Decodifica(NucleoMicrelec::FrameRisposta("0E", "00", "00", {})).occupato);
    EXPECT_THROW(micrelec::Decodifica(NucleoMicrelec::FrameRisposta("00", "-1", "00", {})), AppError);

    // The frame is found inside junk; a cut one is no answer.
    EXPECT_EQ(micrelec::EstraiRisposta(kAck + "zz" + tredici + "yy"), tredici);
    // STX and ETX are both there, but only nine bytes in all, fewer than the thirteen an answer
    // needs.
    EXPECT_EQ(micrelec::EstraiRisposta(kAck + tredici.left(8) + kEtx), QByteArray());
    EXPECT_EQ(micrelec::EstraiRisposta(kAck), QByteArray());
}

TEST_F(MicrelecLink, AnExchangeOnTheLineByteForByte)
{
    // Opening the drawer first polls the status with "a/", then sends "q/1/". Each exchange has
    // its own CAN, ENQ, frame and closing ACK.
    crea();
    EXPECT_EQ(driver->InviaAperturaCassetto(), 0);
    fake.turno();   // the driver's last ACK
    EXPECT_EQ(fake.linea, kCan + kEnq + micrelec::Frame("a/") + kAck + kCan + kEnq + QByteArray::fromHex("02712f312f303003")
                              + kAck);
    EXPECT_EQ(fake.frameErrati, 0);
}

// Each case: what the printer does, then whether the reprint (a packet that
// prints) ends done, how many frames went out and how many ENQs.
struct CasoStretta
{
    // nome becomes the suffix of the generated test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char *nome;
    std::vector<QByteArray> enq;
    std::vector<MossaMicrelec> mosse;
    long stato;
    size_t frame;
    int enqInviati;
};

void PrintTo(const CasoStretta &c, std::ostream *os) { *os << c.nome; }

class MicrelecStretta : public Micrelec, public ::testing::WithParamInterface<CasoStretta>
{
};

// The reprint suits these cases because it sends a single packet with no status poll before it, so
// the frame and ENQ counts belong to one exchange.
TEST_P(MicrelecStretta, HandshakeAndAnswerShapes)
{
    const CasoStretta &c = GetParam();
    crea();
    fake.enq.assign(c.enq.begin(), c.enq.end());
    fake.mosse.assign(c.mosse.begin(), c.mosse.end());
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), c.stato);
    EXPECT_EQ(fake.frame.size(), c.frame);
    EXPECT_EQ(fake.enqRicevuti, c.enqInviati);
    for (const QByteArray &f : fake.frame)
        EXPECT_EQ(f, micrelec::Frame("@/1/1//5/5///1/"));
}

namespace {
MossaMicrelec insieme()
{
    MossaMicrelec m = MossaMicrelec::Risposta();
    m.insieme = true;
    return m;
}
const QByteArray kOk = NucleoMicrelec::FrameRisposta("00", "00", "00", {});
} // namespace

// A refused or silent ENQ costs another ENQ but no frame, while a NAK to the frame restarts from
// ENQ, hence two of each. A NAK that comes after the ACK is skipped and the answer still awaited.
// An unexpected character in place of the ACK ends the command with 1 and no second frame. With
// MAXRETRY at its default of 3, four silent ENQs use up the attempts before a frame is sent.
INSTANTIATE_TEST_SUITE_P(
    Casi, MicrelecStretta,
    ::testing::Values(
        CasoStretta{"Ordinario", {}, {}, 0, 1, 1},
        CasoStretta{"NakAllEnq", {kNak}, {}, 0, 1, 2},
        CasoStretta{"AltroAllEnq", {"X"}, {}, 0, 1, 2},
        CasoStretta{"SilenzioAllEnq", {QByteArray()}, {}, 0, 1, 2},
        CasoStretta{"AckERispostaInsieme", {}, {insieme()}, 0, 1, 1},
        CasoStretta{"RispostaAPezzi", {}, {MossaMicrelec::Grezzo({kAck, kStx + "00/0", "0/00/", "00" + kEtx})}, 0, 1, 1},
        CasoStretta{"SporcoIntorno", {}, {MossaMicrelec::Grezzo({kAck + "\x11\x13" + kOk + "zz"})}, 0, 1, 1},
        CasoStretta{"NakAlFrame", {}, {MossaMicrelec::Semplice(Tipo::Nak)}, 0, 2, 2},
        CasoStretta{"NakInAttesaDellaRisposta", {}, {MossaMicrelec::Grezzo({kAck, kNak, kOk})}, 0, 1, 1},
        CasoStretta{"CarattereNonPrevisto", {}, {MossaMicrelec::Grezzo({"?"})}, 1, 1, 1},
        CasoStretta{"TuttiGliEnqSenzaRisposta", {{}, {}, {}, {}}, {}, 60, 0, 4}),
    [](const ::testing::TestParamInfo<CasoStretta> &i) { return std::string(i.param.nome); });

TEST_F(MicrelecLink, AttemptsFollowMaxRetryAndEachWaitsTenSeconds)
{
    // The attempts are MAXRETRY plus one, but at least two: 0 and 1 both give 2, and the default 3
    // gives 4.
    for (const auto &[ini, tentativi] : {std::pair<QByteArray, int>{"MAXRETRY=0\r\n", 2}, {"", 4}, {"MAXRETRY=1\r\n", 2}}) {
        crea(ini);
        // One silence more than the attempts expected, so that a surplus ENQ would be met with
        // silence too and show up in the count.
        fake.enq.assign(size_t(tentativi + 1), QByteArray());
        fake.enqRicevuti = 0;
        const QDateTime inizio = clock.now();
        EXPECT_EQ(driver->GetSerialNo(), QString());
        EXPECT_EQ(fake.enqRicevuti, tentativi) << ini.constData();
        EXPECT_GE(trascorsi(inizio), tentativi * 10000);
        EXPECT_LT(trascorsi(inizio), tentativi * 11000);
        fake.enq.clear();
    }
}

TEST_F(MicrelecLink, BusyAnswersRepeatTheFrameWithoutUsingAnAttemptUpToACap)
{
    // MAXRETRY=0 allows two attempts. Three busy answers followed by a good one take four frames,
    // which can succeed only if busy answers are not counted as attempts.
    crea("MAXRETRY=0\r\n");
    fake.mosse = {MossaMicrelec::Errore("1A"), MossaMicrelec::Errore("0E"), MossaMicrelec::Errore("1A")};
    const QDateTime inizio = clock.now();
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), 0);
    EXPECT_EQ(fake.frame.size(), 4u);
    EXPECT_GE(trascorsi(inizio), 3000) << "one second after each busy answer";

    // A printer that stays busy is given up with 200.
    pacchetti();
    // A rule instead of a queue: once a queue ran out, the default answer would let the command
    // succeed before the cap is reached.
    fake.risposta = [](const QByteArray &) { return MossaMicrelec::Errore("1A"); };
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), StatoEcr::Occupato);
    // The first frame plus kMaxRisposteOccupato repeats.
    EXPECT_EQ(fake.frame.size(), size_t(clsMicrelec_Edipos_2_0::kMaxRisposteOccupato + 1));
}

TEST_F(MicrelecLink, ErrorAnswersUseTheAttemptsAndEndInTimeOut)
{
    // MAXRETRY is left at 3, so four frames are expected; with DELAY_ON_BUSY=50 each error answer
    // costs at least 500 ms.
    crea("DEBUG=1\r\nDELAY_ON_BUSY=50\r\n");
    fake.risposta = [](const QByteArray &) { return MossaMicrelec::Errore("05"); };
    const QDateTime inizio = clock.now();
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), StatoEcr::TimeOut);
    EXPECT_EQ(fake.frame.size(), 4u);
    EXPECT_GE(trascorsi(inizio), 4 * 500);
    EXPECT_TRUE(log.testo().contains(QStringLiteral("Error: 5")));
    EXPECT_TRUE(log.testo().contains(QStringLiteral("In ERROR")));
    // The serial number is not read from an error answer.
    fake.risposta = [](const QByteArray &) {
        // The fields are complete and would make a valid serial number, so the empty result can
        // only come from the error code.
        MossaMicrelec m = MossaMicrelec::Errore("05");
        m.campi = {"12345678", "0", "AB"};
        return m;
    };
    EXPECT_EQ(driver->GetSerialNo(), QString());
}

TEST_F(MicrelecLink, PaperFaultShowsTheBoxOrAnswers30WhenSilent)
{
    crea("MAXRETRY=1\r\n");
    // With the box allowed, the paper fault is shown to the user and the command counts as done:
    // it returns 0 and the frame is not repeated.
    fake.mosse = {MossaMicrelec::Stato("04")};
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), 0);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList({"Verificare carta"}));
    EXPECT_EQ(fake.frame.size(), 1u);

    MsgBoxRecorder::instance().clear();
    pacchetti();
    driver->f_silent = true;
    // In silent mode the paper status leads to a second attempt. MAXRETRY=1 allows just two, so
    // after the NAK the command ends with the paper result instead of a timeout.
    fake.mosse = {MossaMicrelec::Stato("04"), MossaMicrelec::Semplice(Tipo::Nak)};
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), StatoEcr::NonPronta);
    EXPECT_EQ(fake.frame.size(), 2u);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // The device's busy bit alone: a one-second pause, then done.
    pacchetti();
    fake.mosse = {MossaMicrelec::Stato("01")};
    const QDateTime inizio = clock.now();
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), 0);
    EXPECT_GE(trascorsi(inizio), 1000);
}

TEST_F(MicrelecLink, AFrameWhoseAnswerIsLostIsNeverSentAgain)
{
    // Four attempts are allowed here, yet the reprint must go out once: after the frame has left,
    // the printer may have printed it, and a repeat could print it twice.
    crea();
    const MossaMicrelec perse[] = {
        MossaMicrelec::Semplice(Tipo::Silenzio),                 // nothing after the frame
        MossaMicrelec::Semplice(Tipo::SoloAck),                  // the ACK, then nothing
        MossaMicrelec::Grezzo({kAck + kStx + "00/00" + kEtx}),   // a cut answer
    };
    for (const MossaMicrelec &m : perse) {
        MsgBoxRecorder::instance().clear();
        pacchetti();
        fake.mosse = {m};
        const long r = driver->RistampaScontrino(QDateTime(), 5);
        EXPECT_TRUE(r == StatoEcr::TimeOut || r == StatoEcr::RispostaErrata) << r;
        EXPECT_EQ(fake.frame.size(), 1u) << "the reprint went out once";
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_FALSE(stato.MessaggioEcr.isEmpty());
    }
    // A reading packet is asked again.
    pacchetti();
    // Reading the serial number prints nothing, so a repeat is harmless. The queue holds one move,
    // and the second frame gets the default answer.
    fake.mosse = {MossaMicrelec::Semplice(Tipo::SoloAck)};
    EXPECT_EQ(driver->GetSerialNo(), QStringLiteral("12MAB345678"));
    EXPECT_EQ(fake.frame.size(), 2u);
}

TEST_F(MicrelecLink, StaleBytesBeforeACommandAreNotTakenForItsAnswer)
{
    crea();
    // The stale bytes are a well-formed answer with another serial number, so only clearing the
    // input before the command keeps them out.
    fake.scriviSubito(kAck + NucleoMicrelec::FrameRisposta("00", "00", "00", {"99999999", "0", "ZZ"}));
    EXPECT_EQ(driver->GetSerialNo(), QStringLiteral("12MAB345678"));
}

TEST_F(MicrelecLink, AFailureOfThePortIsAFailureNotASuccess)
{
    crea();
    driver->SetCommObj(nullptr);
    // With no port object the command must return Fallito and show its message, not fall through
    // to 0.
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), StatoEcr::Fallito);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList({"errore in SendComando"}));
    driver->SetCommObj(&comm);
    comm.setPortOpen(false);
    EXPECT_EQ(driver->InviaChiusuraFiscale(), StatoEcr::Fallito);
    EXPECT_TRUE(fake.pacchetti.empty());

    // A status that is no byte fails after CAN: the status then held.
    comm.setPortOpen(true);
    MsgBoxRecorder::instance().clear();
    // "-1" makes Decodifica throw. The frame was already taken by the printer, so it must not go
    // out again.
    fake.mosse = {MossaMicrelec::Stato("-1")};
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), StatoEcr::TimeOut);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(fake.frame.size(), 1u);
}

TEST_F(MicrelecLink, ASecondCommandDuringAnExchangeIsRefused)
{
    crea();
    long dentro = -1;
    // The hook runs while the reprint is waiting, so the drawer command enters the driver in the
    // middle of an exchange. The test on -1 stops later waits from sending it again.
    clock.allaAttesa = [&] {
        if (dentro == -1)
            dentro = driver->InviaAperturaCassetto();
    };
    EXPECT_EQ(driver->RistampaScontrino(QDateTime(), 5), 0);
    // The hook refers to the local variable dentro, while the clock belongs to the fixture and
    // outlives it.
    clock.allaAttesa = nullptr;
    EXPECT_EQ(dentro, StatoEcr::Occupato);
    // Status polls are included here, to show that the refused command did not even send its "a/".
    EXPECT_EQ(pacchetti(true), QStringList({"@/1/1//5/5///1/"}));
}

TEST_F(MicrelecLink, RtStateAndSerialNumber)
{
    crea();
    // Matricola() sends nothing: it returns dashes until IsRT() has found "1" and read the serial
    // number with "a/". From "12345678" and "AB" comes "12MAB345678": two digits, M, the letters,
    // the other six digits.
    EXPECT_EQ(driver->Matricola(), QStringLiteral("-----------"));
    EXPECT_TRUE(driver->IsRT());
    EXPECT_EQ(driver->Matricola(), QStringLiteral("12MAB345678"));
    EXPECT_EQ(pacchetti(true), QStringList({",/10", "a/"}));
    for (const QByteArray &campo : {QByteArray("01"), QByteArray("0")}) {
        fake.mosse = {MossaMicrelec::Risposta({campo})};
        EXPECT_FALSE(driver->IsRT()) << campo.constData();
    }
    // No RT field, or a serial number without its fields: nothing is made up.
    crea();
    // The first move answers the first IsRT(), which then reads no serial number. The second makes
    // IsRT() true, and the third answers the "a/" that follows with one field, too few to build
    // the number.
    fake.mosse = {MossaMicrelec::Risposta(), MossaMicrelec::Risposta({"1"}), MossaMicrelec::Risposta({"12345678"})};
    EXPECT_FALSE(driver->IsRT());
    EXPECT_EQ(driver->Matricola(), QStringLiteral("-----------"));
    EXPECT_TRUE(driver->IsRT());
    EXPECT_EQ(driver->Matricola(), QStringLiteral("-----------"));
    EXPECT_EQ(driver->Query(QStringLiteral("MAT")), QStringLiteral("12MAB345678"));
    fake.mosse = {MossaMicrelec::Risposta()};
    EXPECT_EQ(driver->Query(QStringLiteral("MAT")), QStringLiteral("MAT: ERR ERR NOT_SUPPORTED"));
}

TEST_F(MicrelecLink, SettingsAreReadAtCreation)
{
    // 4.6 is rounded to 5, not cut to 4. MAXRETRY is absent and takes its default of 3.
    crea("MAXTEXTLEN=33\r\nDEBUG=1\r\nCLEAN_CHARS_LEVEL=4.6\r\nABBINATOTNOMINALI=C1R5\r\n");
    EXPECT_EQ(stato.MaxTextLen, 33);
    EXPECT_TRUE(stato.DebugAttivo);
    EXPECT_EQ(driver->Impostazioni().CLEAN_CHARS_LEVEL, 5);
    EXPECT_EQ(driver->Impostazioni().MAXRETRY, 3);
    EXPECT_EQ(driver->Impostazioni().ABBINATOTNOMINALI, QStringLiteral("C1R5"));
    // The file is written without crea() because the constructor itself must refuse this value.
    scriviIni("DELAY_ON_BUSY=40000\r\n");
    EXPECT_THROW(clsMicrelec_Edipos_2_0 d(stato), AppError);

    // The trace of an exchange.
    crea("DEBUG=1\r\n");
    driver->RistampaScontrino(QDateTime(), 5);
    const QString t = log.testo();
    for (const char *riga : {"Inizio invio comando", "Pacchetto di comando:@/1/1//5/5///1/", "Pulizia ser. ECR",
                             "Invio ENQ", "Ricevuto ACK", "Invio pacchetto", "Invia ACK", "DeviceStatus: 0"})
        EXPECT_TRUE(t.contains(QLatin1String(riga))) << riga;
}

TEST_F(MicrelecLink, TheStatusWaitOnAPrinterThatNeverAnswers)
{
    crea();
    // Eight silences cover four attempts for the status poll and four for the closing, ten seconds
    // each. A ninth ENQ would get the default ACK and let a packet through.
    fake.enq.assign(8, QByteArray());
    const QDateTime inizio = clock.now();
    EXPECT_EQ(driver->InviaChiusuraFiscale(), StatoEcr::TimeOut);
    EXPECT_EQ(fake.enqRicevuti, 8) << "one status exchange, then the closing's own";
    EXPECT_GE(trascorsi(inizio), 80000);
    EXPECT_TRUE(fake.pacchetti.empty());
}
