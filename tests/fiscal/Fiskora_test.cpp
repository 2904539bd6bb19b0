// The facade: the model table's port set-up and lengths against a recording
// port, its two Errore events, the forwarding rules of each member against a
// driver whose members can be missing or fail, and a real port it sets up.
#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "platform/Comm.h"
#include "shell/clsLogFile.h"
#include "support/FakeComm.h"
#include "support/PtyPeer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

// What the fake drivers of one test do and what was done to them.
struct Comportamento
{
    // Answer of PrendeCodiceLotteria for every member alike; tests flip it between calls on the
    // same driver.
    bool prendeLotteria = false;
    QSet<QString> manca;    // members the driver lacks
    QSet<QString> guasto;   // members that fail with a device error
    // What a member returns when it is in neither manca nor guasto.
    long stato = 0;
    // A negative value leaves the state's length alone. Zero or more is written into the state by
    // the driver's constructor, standing for a driver that chooses its own line length.
    int maxTextLenAllaCreazione = -1;
    // One entry per call in the form Member(args), entered before any throw, so calls that fail
    // are counted too.
    QStringList chiamate;
    // Compared with distrutti, this tells whether a replaced or rejected driver was really
    // released.
    int creati = 0;
    int distrutti = 0;
    // The value of fNoTest seen inside each connection test. It has to be sampled there because
    // the facade sets the flag on the driver only afterwards.
    QList<bool> fNoTestAlTest;
};

// A driver that talks to no device: each overridden command goes through esegui, which logs it and
// picks its outcome from the shared Comportamento. Drivers built one after another write to the
// same object by reference, so it must outlive them all.
class FakeDriver : public FiscalDriver
{
public:
    FakeDriver(EcrState &s, Comportamento &c) : FiscalDriver(s), m_c(c)
    {
        ++m_c.creati;
        // Written during construction, so a length the facade sets later in the same model setting
        // replaces it, and one it does not set stays.
        if (m_c.maxTextLenAllaCreazione >= 0)
            Stato().MaxTextLen = m_c.maxTextLenAllaCreazione;
    }
    ~FakeDriver() override { ++m_c.distrutti; }

    bool PrendeCodiceLotteria(MembroLotteria) const override { return m_c.prendeLotteria; }

    // Only the receipt number and the lottery code are logged, as in AnnullaDocumento(5,ABCD1234).
    // An empty code leaves the comma in place: AnnullaDocumento(5,).
    long AnnullaDocumento(const QDateTime &, int NumSco, int, Currency, const QString &, const QString &lot) override
    {
        return esegui("AnnullaDocumento", QStringLiteral("%1,%2").arg(NumSco).arg(lot));
    }
    // The special variants log Valore alone; the code passed as the last argument is not recorded.
    long AnnullaDocumentoSpeciale(const QDateTime &, const QString &Valore, const QString &) override
    {
        return esegui("AnnullaDocumentoSpeciale", Valore);
    }
    long InviaAperturaScontrino(long n, const QString &lot) override
    {
        return esegui("InviaAperturaScontrino", QStringLiteral("%1,%2").arg(n).arg(lot));
    }
    long InviaAperturaPraticaReso(const QDateTime &, int NumSco, int, const QString &, const QString &lot) override
    {
        return esegui("InviaAperturaPraticaReso", QStringLiteral("%1,%2").arg(NumSco).arg(lot));
    }
    long InviaAperturaPraticaResoSpeciale(const QDateTime &, const QString &Valore, const QString &) override
    {
        return esegui("InviaAperturaPraticaResoSpeciale", Valore);
    }
    long InviaRigaOmaggio() override { return esegui("InviaRigaOmaggio", QString()); }
    long ScontoPagare(Currency) override { return esegui("ScontoPagare", QString()); }
    long StornoAcconto(Currency) override { return esegui("StornoAcconto", QString()); }
    long BuonoMonouso(Currency) override { return esegui("BuonoMonouso", QString()); }
    long InviaBarcode(const QString &b) override { return esegui("InviaBarcode", b); }
    long InviaRiga(float, Currency, int, const QString &d, Currency, float) override { return esegui("InviaRiga", d); }
    long PaperEndResume() override { return esegui("PaperEndResume", QString()); }
    long VerificaRegistratoreConnesso() override
    {
        // Taken before esegui, so the sample exists even when the test is made to throw.
        m_c.fNoTestAlTest << fNoTest;
        return esegui("VerificaRegistratoreConnesso", QString());
    }

private:
    // Logs first, then decides. A member named in both manca and guasto counts as missing, because
    // that check comes first; with neither, stato is returned. For example, with guasto =
    // {InviaRiga}, a call with PANE logs InviaRiga(PANE) and throws error 40.
    long esegui(const char *membro, const QString &args)
    {
        const QString nome = QString::fromLatin1(membro);
        m_c.chiamate << nome + QLatin1Char('(') + args + QLatin1Char(')');
        if (m_c.manca.contains(nome))
            throw MembroNonSupportato(membro);
        // A plain AppError stands for the device's own failure, as opposed to MembroNonSupportato
        // for a command the driver does not have. The facade answers the two differently, so they
        // must stay distinct.
        if (m_c.guasto.contains(nome))
            throw AppError(40, QStringLiteral("stampante guasta"));
        return m_c.stato;
    }

    Comportamento &m_c;
};

struct Evento
{
    long numero;
    QString testo;
};

// Gives each test a facade with a recording port and with fake drivers in place of the registered
// ones. A test usually writes the INI file, calls imposta, then compares the port calls, the
// driver calls, the events and the message boxes.
class FiskoraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this flag setting a model does nothing at all, so the tests need it on before
        // imposta.
        reg.Stato().EcrConnesso = true;
        reg.Stato().Comm1 = &comm;
        // RegistraDriver hands back the factory it replaces, which is kept by model number for
        // TearDown. Every model of the table gets the fake, so no test here reaches a real driver
        // by accident.
        for (const ModelloEcr &m : ModelliEcr())
            salvati[m.numero] = RegistraDriver(m.numero, [this](EcrState &s) { return std::make_unique<FakeDriver>(s, c); });
        connect();
    }
    void TearDown() override
    {
        // The registrations are not tied to the fixture, and the fake factories capture this; left
        // in place they would point at a destroyed test object.
        for (auto &[n, f] : salvati)
            RegistraDriver(n, f);
    }
    void connect()
    {
        QObject::connect(&reg, &Fiskora::Errore,
                         [this](long n, const QString &t) { eventi.push_back({n, t}); });
    }
    // Opening with WriteOnly truncates, so each call replaces the whole file and sections written
    // earlier in the same test are gone.
    void writeIni(const QByteArray &text)
    {
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The port goes first because setting the model is what builds the driver and sets up the
    // port. The reverse order is an error of its own, provoked elsewhere by passing port 0.
    void imposta(long modello, int porta = 3)
    {
        reg.setComPort(porta);
        reg.setModelloRegistratore(modello);
    }

    // Declaration order matters: members are destroyed in reverse, so reg goes before c and comm.
    // The driver it still owns can then count its own destruction in c.
    Comportamento c;
    FakeComm comm;
    Fiskora reg;
    std::vector<Evento> eventi;
    std::map<long, DriverFactory> salvati;
};

} // namespace

TEST_F(FiskoraTest, PortSetUpOfEachKindOfModel)
{
    // Sections are named by model number. Models with no section here, such as 34 and 22, run on
    // the default setting 9600,N,8,1, while 40 takes its own 19200,E,7,1.
    writeIni("[14]\r\nDTR=1\r\n[21]\r\nHANDSHACKING=XONXOFF\r\n[40]\r\nDTR=1\r\nSETTING=19200,E,7,1\r\n");
    const QString s = QStringLiteral("Settings=9600,N,8,1");
    struct Caso
    {
        long modello;
        QStringList chiamate;   // after a port that was open
    };
    // The order within each list is part of the check: for 14 and 21 the DTR or handshaking line
    // comes before PortOpen=1, while model 8 sets its handshaking after it. The empty lists belong
    // to models that must not touch the port, even one already open.
    const Caso casi[] = {
        {34, {"PortOpen=0", "CommPort=3", s, "PortOpen=1", "RThreshold=1"}},
        {22, {"PortOpen=0", "CommPort=3", s, "PortOpen=1", "RThreshold=0"}},
        {5, {"PortOpen=0", "RThreshold=0", "CommPort=3", s, "PortOpen=1", "RThreshold=0"}},
        {8, {"PortOpen=0", "CommPort=3", s, "PortOpen=1", "RThreshold=1", "Handshaking=0", "InputMode=0"}},
        {14, {"PortOpen=0", "CommPort=3", s, "DTREnable=1", "PortOpen=1", "RThreshold=1"}},
        {21, {"PortOpen=0", "CommPort=3", s, "Handshaking=1", "PortOpen=1", "RThreshold=1"}},
        {25, {"PortOpen=0", "CommPort=3", s, "Handshaking=2", "PortOpen=1", "RThreshold=0"}},
        {26, {"PortOpen=0", "CommPort=3", s, "Handshaking=0", "PortOpen=1", "RThreshold=0"}},
        {40, {"PortOpen=0", "CommPort=3", "Settings=19200,E,7,1", "RThreshold=1", "DTREnable=1", "PortOpen=1",
              "RTSEnable=1"}},
        {0, {}},
        {999, {}},
        {27, {}},
        {41, {}},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.modello);
        comm.calls.clear();
        // Simulates a port left open by an earlier setting, which is why the lists start with
        // PortOpen=0. The preset itself does not show up in calls, as the empty lists require.
        comm.presetOpen(true);
        imposta(k.modello);
        EXPECT_EQ(comm.calls, k.chiamate);
        EXPECT_EQ(reg.ModelloRegistratore(), k.modello);
        ASSERT_NE(reg.driver(), nullptr);
        // Models 27 and 41 hand their driver no Comm object. Models 0 and 999 make no port calls
        // either, yet their driver still carries the state's Comm.
        const bool rete = k.modello == 27 || k.modello == 41;
        EXPECT_EQ(reg.driver()->CommObj(), rete ? nullptr : static_cast<Comm *>(&comm));
    }
    // Checked once after the loop, so an event or a box from any of the models fails the test.
    EXPECT_TRUE(eventi.empty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
}

TEST_F(FiskoraTest, Model34OnAClosedPortRunsTheTestThenHandsOverFNoTest)
{
    reg.fNoTest = true;
    imposta(34);
    // No PortOpen=0 here, unlike the lists for a port that was open: a closed port is not closed
    // again.
    EXPECT_EQ(comm.calls, QStringList({"CommPort=3", "Settings=9600,N,8,1", "PortOpen=1", "RThreshold=1"}));
    EXPECT_EQ(reg.Stato().MaxTextLen, 40);
    EXPECT_EQ(c.chiamate, QStringList({"VerificaRegistratoreConnesso()"}));
    EXPECT_EQ(c.fNoTestAlTest, QList<bool>({false})) << "the test runs whatever fNoTest says";
    // The facade's flag reaches the driver only after the test, which itself saw false.
    EXPECT_TRUE(reg.driver()->fNoTest);
    EXPECT_FALSE(reg.driver()->f_silent);
}

TEST_F(FiskoraTest, MaxTextLenFromTheSectionOrTheModelsDefault)
{
    struct Caso
    {
        const char *ini;
        long modello;
        int preset;          // MaxTextLen before, or set by the driver
        int atteso;
    };
    // The preset 7 differs from each expected result in its rows, so a row passes only if the
    // facade really wrote the length. A negative or too large value falls back to the default (-5
    // and 99999 both give 40), zero is accepted as it stands, and text after the number is ignored
    // (" 36 chars" gives 36). Models 0 and 40 get no length from the facade, so 17 survives.
    const Caso casi[] = {
        {"", 34, 7, 40},
        {"[34]\r\nMAXTEXTLEN=-5\r\n", 34, 7, 40},
        {"[34]\r\nMAXTEXTLEN=0\r\n", 34, 7, 0},
        {"[34]\r\nMAXTEXTLEN=99999\r\n", 34, 7, 40},
        {"[34]\r\nMAXTEXTLEN= 36 chars\r\n", 34, 7, 36},
        {"[1]\r\nMAXTEXTLEN=24\r\n", 1, 7, 24},
        {"", 2, 7, 20},
        {"", 7, 7, 15},
        {"", 41, 7, 40},
        {"[22]\r\nMAXTEXTLEN=33\r\n", 22, 20, 20},   // the facade leaves the driver's own length
        {"", 0, 17, 17},
        {"", 40, 17, 17},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(std::to_string(k.modello) + " " + k.ini);
        writeIni(k.ini);
        // Takes effect when imposta builds the driver, before the facade looks at the section.
        c.maxTextLenAllaCreazione = k.preset;
        imposta(k.modello);
        EXPECT_EQ(reg.Stato().MaxTextLen, k.atteso);
    }
}

TEST_F(FiskoraTest, HandshakingNamesAreExactAndTracedForModel21)
{
    // The trace goes into the program's log the state points at.
    clsLogFile logFile;
    logFile.setFileName(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.LOG")));
    logFile.setActive(true);
    logFile.setSilent(true);
    QFile::remove(logFile.FileName());
    // Each log line ends with CRLF, so the split yields an empty last element, which is dropped. A
    // log that does not exist reads as no lines, which the last check of this test relies on.
    const auto righeLog = [&] {
        QFile f(logFile.FileName());
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList righe = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        righe.removeLast();
        return righe;
    };
    reg.Stato().LogFile = &logFile;
    reg.Stato().DebugAttivo = true;

    writeIni("[21]\r\nHANDSHACKING=xonxoff\r\nSETTING=4800,N,8,1\r\n");
    imposta(21, 2);
    // The comparison is case-sensitive: lower-case xonxoff matches no name, so no Handshaking call
    // is made and the trace shows -1.
    EXPECT_FALSE(comm.calls.contains(QStringLiteral("Handshaking=1")));
    // The trace shows the port, the setting read from the section, the handshaking result, then
    // the values in force (threshold 1, handshaking 0) and a rule of 36 dashes.
    EXPECT_EQ(righeLog(), QStringList({"        mvarCOMPort:2", "            setting:4800,N,8,1", "        handshaking:-1",
                                "(com:2:4800,N,8,1; th:1; hs:0)", QString(36, QLatin1Char('-'))}));

    for (const auto &[nome, valore] : {std::pair<const char *, int>{"NONE", 0}, {"XONXOFF", 1}, {"RTS", 2}}) {
        SCOPED_TRACE(nome);
        writeIni(QByteArray("[21]\r\nHANDSHACKING=") + nome + "\r\n");
        comm.calls.clear();
        imposta(21);
        EXPECT_TRUE(comm.calls.contains(QStringLiteral("Handshaking=%1").arg(valore))) << comm.calls.join(' ').toStdString();
    }

    // Other models neither read the key nor trace.
    QFile::remove(logFile.FileName());
    writeIni("[34]\r\nHANDSHACKING=RTS\r\n");
    comm.calls.clear();
    imposta(34);
    EXPECT_FALSE(comm.calls.join(' ').contains(QStringLiteral("Handshaking")));
    EXPECT_TRUE(righeLog().isEmpty());
}

TEST_F(FiskoraTest, DtrFlagOfModel40)
{
    imposta(40);
    // With no DTR key the line is still set, explicitly to 0, rather than left as it was.
    EXPECT_TRUE(comm.calls.contains(QStringLiteral("DTREnable=0")));
    writeIni("[40]\r\nDTR=2\r\n");
    comm.calls.clear();
    imposta(40);
    // Any value other than zero should count as on: 2 gives DTREnable=1, not 2.
    EXPECT_TRUE(comm.calls.contains(QStringLiteral("DTREnable=1")));
}

TEST_F(FiskoraTest, NothingHappensWhileNoPrinterIsConnected)
{
    // Undoes what SetUp switched on. The model number is then not even stored, unlike an
    // unsupported model, whose number is kept.
    reg.Stato().EcrConnesso = false;
    imposta(34);
    EXPECT_EQ(reg.ModelloRegistratore(), 0);
    EXPECT_EQ(reg.driver(), nullptr);
    EXPECT_TRUE(comm.calls.isEmpty());
    EXPECT_EQ(c.creati, 0);
    // Without a driver the two kinds of member differ: a plain forward throws, while opening a
    // receipt reports failure through its return value.
    EXPECT_THROW(reg.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("x"), Currency(), 0), AppError);
    EXPECT_NE(reg.InviaAperturaScontrino(0, QString()), 0) << "no receipt was opened";
}

TEST_F(FiskoraTest, UnsupportedModelsRaiseErroreAndLeaveNoDriver)
{
    imposta(34);
    ASSERT_NE(reg.driver(), nullptr);
    // A model outside the table, and a model of the table whose driver is not in this build.
    RegistraDriver(1, {});
    // Model 1 is in the table but has just lost its factory; the others have no table entry. Both
    // cases must end in the same event.
    for (long modello : {6L, 1L, 30L, 1000L, -1L}) {
        SCOPED_TRACE(modello);
        eventi.clear();
        imposta(modello);
        ASSERT_EQ(eventi.size(), 1u);
        EXPECT_EQ(eventi[0].numero, -2147221503);
        EXPECT_EQ(eventi[0].testo, QStringLiteral("Registratore non supportato"));
        EXPECT_EQ(reg.driver(), nullptr);
        // The number stays as set although no driver exists, so ModelloRegistratore alone does not
        // tell whether a printer can be used.
        EXPECT_EQ(reg.ModelloRegistratore(), modello);
    }
    // The driver built for model 34 was released when the first unsupported model was set, and
    // none was built since.
    EXPECT_EQ(c.distrutti, c.creati);
    EXPECT_THROW(reg.InviaRiga(1, Currency::fromUnits(1), 1, QStringLiteral("x"), Currency(), 0), AppError);
    EXPECT_EQ(reg.InviaAperturaScontrino(0, QStringLiteral("LOTTERIA1")), StatoEcr::NonSupportato);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(FiskoraTest, ModelBeforePortRaisesTheSequenceErrorThenThePortError)
{
    // Port 0 means not set. The sequence error only raises the event and the set-up goes on, so
    // the invalid port number then fails as error 8002 in a message box.
    imposta(1, 0);
    ASSERT_EQ(eventi.size(), 1u);
    EXPECT_EQ(eventi[0].numero, -2147221502);
    EXPECT_EQ(eventi[0].testo,
              QStringLiteral("Sequenza errata: Prima di impostare il modello deve essere impostata la porta."));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 8002: Numero di porta non valido -  in Ostrevan2.Fiskora.ModelloRegistratore"));
    ASSERT_NE(reg.driver(), nullptr) << "the driver already built stays current";
    EXPECT_TRUE(c.chiamate.isEmpty()) << "no connection test after a failed set-up";

    // No sequence error for the models without a port, nor for 30, 31, 32, 36, 42 (no driver).
    for (long modello : {0L, 27L, 41L, 999L, 30L, 42L}) {
        SCOPED_TRACE(modello);
        eventi.clear();
        // Models 30 and 42 still raise the unsupported-model event, so the check is for the
        // absence of this one number and not for an empty list.
        imposta(modello, 0);
        for (const Evento &e : eventi)
            EXPECT_NE(e.numero, -2147221502);
    }
}

TEST_F(FiskoraTest, PortThatCannotOpenIsShownAndStopsTheSetting)
{
    comm.failOpen = true;
    reg.fNoTest = true;
    imposta(34);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore 8002: ")));
    ASSERT_NE(reg.driver(), nullptr);
    // Handing over the flag is one of the last steps, so a port failure leaves the driver with its
    // default, although the facade's flag is true.
    EXPECT_FALSE(reg.driver()->fNoTest);
    EXPECT_NE(reg.Stato().MaxTextLen, 40) << "the length comes after the port";
    EXPECT_TRUE(c.chiamate.isEmpty());
}

TEST_F(FiskoraTest, EverySettingBuildsAFreshDriver)
{
    imposta(34);
    imposta(34);
    EXPECT_EQ(c.creati, 2);
    // The second driver is still current, hence one destruction for two creations.
    EXPECT_EQ(c.distrutti, 1);
    EXPECT_EQ(c.chiamate.count(QStringLiteral("VerificaRegistratoreConnesso()")), 2);
}

TEST_F(FiskoraTest, LotteryMembersSendTheCodeOnlyToDriversThatTakeItAndNeverTwice)
{
    // Outside RT mode the void and return members answer 300 without reaching the driver.
    reg.Stato().ModoRT = true;
    imposta(0);
    // Setting the model may already have run commands on the driver; only the calls made by the
    // members under test should remain.
    c.chiamate.clear();
    struct Membro
    {
        const char *nome;
        std::function<long(const QString &)> call;
    };
    const QDateTime d(QDate(2026, 1, 10), QTime(10, 0));
    const Membro membri[] = {
        {"InviaAperturaScontrino", [&](const QString &l) { return reg.InviaAperturaScontrino(0, l); }},
        {"AnnullaDocumento",
         [&](const QString &l) { return reg.AnnullaDocumento(d, 5, 2, Currency::fromUnits(10), "M1", l); }},
        {"InviaAperturaPraticaReso", [&](const QString &l) { return reg.InviaAperturaPraticaReso(d, 5, 2, "M1", l); }},
    };
    for (const Membro &m : membri) {
        SCOPED_TRACE(m.nome);
        const QString nome = QString::fromLatin1(m.nome);
        // The first logged argument: 0 is the number passed when opening a receipt, 5 the receipt
        // number passed to the other two.
        const QString num = nome == QLatin1String("InviaAperturaScontrino") ? QStringLiteral("0") : QStringLiteral("5");

        c.prendeLotteria = true;
        c.stato = 0;
        c.chiamate.clear();
        EXPECT_EQ(m.call(QStringLiteral("ABCD1234")), 0);
        EXPECT_EQ(c.chiamate, QStringList({nome + "(" + num + ",ABCD1234)"}));

        // A driver that takes no code gets none, in one call, and its own answer comes back.
        c.prendeLotteria = false;
        // A non-zero status that is not an exception must pass through unchanged, so 30 is
        // expected back rather than Fallito.
        c.stato = 30;
        c.chiamate.clear();
        EXPECT_EQ(m.call(QStringLiteral("ABCD1234")), 30);
        EXPECT_EQ(c.chiamate, QStringList({nome + "(" + num + ",)"}));

        // A device error is a failure, and the command is not sent again.
        c.prendeLotteria = true;
        c.guasto = {nome};
        c.chiamate.clear();
        EXPECT_EQ(m.call(QStringLiteral("ABCD1234")), StatoEcr::Fallito);
        // A second send could print or void a document twice, so one entry is the point of this
        // check.
        EXPECT_EQ(c.chiamate.size(), 1);
        // The caller gets only Fallito; the driver's text is kept in the state.
        EXPECT_EQ(reg.Stato().MessaggioEcr, QStringLiteral("stampante guasta"));
        c.guasto.clear();

        // A driver lacking the member: not supported, not done.
        c.manca = {nome};
        EXPECT_EQ(m.call(QString()), StatoEcr::NonSupportato);
        c.manca.clear();
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(FiskoraTest, RtOnlyMembersAnswer300OutsideRtMode)
{
    imposta(999);
    c.chiamate.clear();
    const QDateTime d(QDate(2026, 1, 10), QTime(10, 0));
    // ModoRT was never switched on here, so the answer comes from the facade alone, as the empty
    // call list below confirms.
    EXPECT_EQ(reg.AnnullaDocumento(d, 1, 1, Currency(), "M", "L"), 300);
    EXPECT_EQ(reg.AnnullaDocumentoSpeciale(d, "V", "L"), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaReso(d, 1, 1, "M", "L"), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaResoSpeciale(d, "V", "L"), 300);
    EXPECT_TRUE(c.chiamate.isEmpty());

    // The special members answer 300 for any failure, and the driver's value otherwise.
    reg.Stato().ModoRT = true;
    c.stato = 1000;
    EXPECT_EQ(reg.AnnullaDocumentoSpeciale(d, "V", "L"), 1000);
    c.manca = {"AnnullaDocumentoSpeciale", "InviaAperturaPraticaResoSpeciale"};
    EXPECT_EQ(reg.AnnullaDocumentoSpeciale(d, "V", "L"), 300);
    EXPECT_EQ(reg.InviaAperturaPraticaResoSpeciale(d, "V", "L"), 300);
}

TEST_F(FiskoraTest, MissingGiftRowAndPaymentExtrasSayNotSupported)
{
    imposta(1);
    struct Caso
    {
        const char *membro;
        const char *testo;
        std::function<long()> call;
    };
    const Caso casi[] = {
        {"InviaRigaOmaggio", "Riga omaggio: funzione non supportata", [&] { return reg.InviaRigaOmaggio(); }},
        {"ScontoPagare", "Sconto a pagare: funzione non supportata!",
         [&] { return reg.ScontoPagare(Currency::fromUnits(1)); }},
        {"StornoAcconto", "Storno acconto: funzione non supportata!",
         [&] { return reg.StornoAcconto(Currency::fromUnits(1)); }},
        {"BuonoMonouso", "Buono Monouso: funzione non supportata!",
         [&] { return reg.BuonoMonouso(Currency::fromUnits(1)); }},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.membro);
        MsgBoxRecorder::instance().clear();
        // Only the member of this row is missing, so the box must come from that member's own
        // forward.
        c.manca = {QString::fromLatin1(k.membro)};
        EXPECT_EQ(k.call(), StatoEcr::NonSupportato) << "the caller must not take it as done";
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, QString::fromUtf8(k.testo));
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, 0);

        // A driver that has the member answers for itself, without a box.
        MsgBoxRecorder::instance().clear();
        c.manca.clear();
        c.stato = 0;
        EXPECT_EQ(k.call(), 0);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
}

TEST_F(FiskoraTest, PlainForwardsLetFailuresReachTheCaller)
{
    imposta(25);
    // Neither error is turned into a status or a box here, so callers of plain forwards must be
    // ready to catch.
    c.manca = {"PaperEndResume"};
    EXPECT_THROW(reg.PaperEndResume(), MembroNonSupportato);
    c.guasto = {"InviaRiga"};
    try {
        // A try block is used because the number is checked as well: 40 shows it is the driver's
        // own error and not a replacement.
        reg.InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("PANE"), Currency(), 0);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 40);
    }
    // A member nobody overrides is missing, not a device error.
    EXPECT_THROW(reg.InviaGiornaleIVA(), MembroNonSupportato);
}

TEST_F(FiskoraTest, BarcodesReachOnlyModel27)
{
    imposta(41);
    c.chiamate.clear();
    // For model 41 the facade answers 0 itself, so success here does not mean that a barcode was
    // printed.
    EXPECT_EQ(reg.InviaBarcode(QStringLiteral("8001234567890")), 0);
    EXPECT_TRUE(c.chiamate.isEmpty());
    imposta(27);
    c.chiamate.clear();
    c.stato = 10;
    EXPECT_EQ(reg.InviaBarcode(QStringLiteral("8001234567890")), 10);
    EXPECT_EQ(c.chiamate, QStringList({"InviaBarcode(8001234567890)"}));
}

// The facades the program builds work on the context's state: what a driver
// of one leaves there (its line length, its last error) is what the next
// facade finds, as the set-up window replaces the main window's facade. A
// facade made on its own keeps a state of its own.
TEST_F(FiskoraTest, TheProgramsFacadesShareOneStateThatOutlivesEach)
{
    AppContext ctx;
    StatoFiscale(ctx).EcrConnesso = true;
    StatoFiscale(ctx).Comm1 = &comm;
    // Model 22 keeps the length its driver chose, so 33 can be found again only if the state
    // itself was carried over.
    c.maxTextLenAllaCreazione = 33;
    // Makes the opening fail so that an error text is left in the state.
    c.guasto = {QStringLiteral("InviaAperturaScontrino")};
    {
        // The inner scope destroys this facade and its driver before the second one is built;
        // whatever the second finds must come from the context.
        Fiskora prima(ctx);
        prima.setComPort(3);
        prima.setModelloRegistratore(22);
        ASSERT_NE(prima.driver(), nullptr);
        EXPECT_EQ(prima.driver()->CommObj(), static_cast<Comm *>(&comm));
        EXPECT_EQ(prima.InviaAperturaScontrino(1, QString()), StatoEcr::Fallito);
    }
    Fiskora seconda(ctx);
    EXPECT_EQ(&seconda.Stato(), &StatoFiscale(ctx));
    EXPECT_EQ(seconda.Stato().MaxTextLen, 33);
    EXPECT_EQ(seconda.Stato().MessaggioEcr, QStringLiteral("stampante guasta"));
    // Port, length and error of the context must not leak into a facade constructed without one.
    EXPECT_NE(&reg.Stato(), &StatoFiscale(ctx));
    EXPECT_EQ(reg.Stato().MaxTextLen, 0);
    EXPECT_TRUE(reg.Stato().MessaggioEcr.isEmpty());
}

TEST_F(FiskoraTest, DriversReportDeviceErrorsThroughTheMainWindowsFacade)
{
    // RaiseRegError receives only the state, so this pointer is how it finds the facade that emits
    // Errore.
    reg.Stato().reg = &reg;
    bool inHandler = false;
    QObject::connect(&reg, &Fiskora::Errore, [&](long, const QString &) { inHandler = true; });
    RaiseRegError(reg.Stato(), 54, QStringLiteral("Carta esaurita"));
    ASSERT_EQ(eventi.size(), 1u);
    EXPECT_EQ(eventi[0].numero, 54);
    EXPECT_EQ(eventi[0].testo, QStringLiteral("Carta esaurita"));
    EXPECT_TRUE(inHandler) << "the handler runs before RaiseRegError returns";
}

TEST_F(FiskoraTest, TheModelTableIsComplete)
{
    // Compared element by element with the table, so its order counts too. Gaps such as 6, 20 and
    // 30 are deliberate: those numbers are expected to have no entry.
    const long conDriver[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                              21, 22, 23, 24, 25, 26, 27, 34, 40, 41, 999};
    std::vector<long> numeri;
    for (const ModelloEcr &m : ModelliEcr())
        numeri.push_back(m.numero);
    EXPECT_EQ(numeri, std::vector<long>(std::begin(conDriver), std::end(conDriver)));
    for (long n : {0L, 27L, 41L, 999L})
        EXPECT_FALSE(ModelloUsaPortaSeriale(n));
    for (long n : {1L, 34L, 40L})
        EXPECT_TRUE(ModelloUsaPortaSeriale(n));
    // An entry may exist without a list text, so code that shows the list must allow for null
    // here, as well as for a null entry such as the one for 6.
    EXPECT_EQ(TrovaModelloEcr(4)->testoLista, nullptr);
    EXPECT_EQ(TrovaModelloEcr(18)->testoLista, nullptr);
    EXPECT_STREQ(TrovaModelloEcr(7)->testoLista, "WINCOR-NIXDORF (SID)");
    EXPECT_STREQ(TrovaModelloEcr(999)->testoLista, "Stampante");
    EXPECT_EQ(TrovaModelloEcr(6), nullptr);
}

// The harness the driver tests build on: the facade sets up a real port on
// the pseudo-terminal, and a fake printer answers a driver that waits on the
// manual clock without letting events run.
namespace {
constexpr int kPorta = 4;

// Sends one enquiry byte and polls the port until a reply ending in \x03 arrives or ten seconds
// pass on the application clock.
class EchoDriver : public FiscalDriver
{
public:
    using FiscalDriver::FiscalDriver;
    long VerificaRegistratoreConnesso() override
    {
        CommObj()->OutputBytes(QByteArray("\x05"));   // ENQ
        const double start = SecondiDaMezzanotte();
        QByteArray answer;
        while (!TimedOut(start, 10)) {
            // A reply may come in pieces, so bytes are gathered until the closing \x03. A complete
            // reply with other content is reported at once as RispostaErrata, without waiting for
            // the time-out.
            answer += CommObj()->InputBytes();
            if (answer.endsWith('\x03'))
                return answer == QByteArray("\x02OK\x03") ? StatoEcr::Fatto : StatoEcr::RispostaErrata;
            // The test runs on a manual clock, so this wait is what makes time pass and lets the
            // peer answer; without it the loop would see neither a reply nor the time-out.
            DelayCs(1, true);
        }
        return StatoEcr::TimeOut;
    }
};
} // namespace

TEST(FiskoraPorta, FacadeSetsUpAPortAFakePrinterAnswersOn)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.isValid());
    peer.bindToPort(kPorta);
    Comm comm;
    comm.setCommPort(kPorta);

    PeerClock clock(QDateTime(QDate(2026, 2, 2), QTime(9, 0)));
    // Ties the printer's side to the clock, so that the peer is served while the driver waits.
    clock.addPeer(&peer);
    setAppClock(&clock);
    // Replaces the factory of model 34 for the whole process; the old one is put back at the end,
    // as is the default clock, since both the clock and the responder are locals.
    const DriverFactory old = RegistraDriver(34, [](EcrState &s) { return std::make_unique<EchoDriver>(s); });

    long stato = -1;
    int enq = 0;
    // Replies only when the enquiry byte is present and counts each time, which shows how many
    // connection tests were run.
    peer.setResponder([&](const QByteArray &got) {
        if (got.contains('\x05')) {
            ++enq;
            peer.write(QByteArray("\x02OK\x03"));
        }
    });
    Fiskora reg;
    reg.Stato().EcrConnesso = true;
    reg.Stato().Comm1 = &comm;
    reg.setComPort(kPorta);
    reg.setModelloRegistratore(34);
    ASSERT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.RThreshold(), 1);
    // Setting the model ran the connection test by itself, exactly once, before any explicit call.
    EXPECT_EQ(enq, 1);
    stato = reg.VerificaRegistratoreConnesso();
    EXPECT_EQ(stato, StatoEcr::Fatto);

    // A printer that never answers: the ten-second time-out passes on the clock.
    peer.setResponder([](const QByteArray &) {});
    // Measured on the manual clock, so the ten seconds are simulated and the test does not really
    // wait that long.
    const QDateTime before = clock.now();
    EXPECT_EQ(reg.VerificaRegistratoreConnesso(), StatoEcr::TimeOut);
    EXPECT_GE(before.msecsTo(clock.now()), 10000);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    RegistraDriver(34, old);
    setAppClock(nullptr);
}
