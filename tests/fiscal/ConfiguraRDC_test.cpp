// The fiscal-printer set-up window driven through its slots: what it loads,
// the price rule, the tests and the confirmation against the main window's
// facade, and the start-up retry that must let the program go on.
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/AppContext.h"
#include "fiscal/DEMO.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "platform/UserSettings.h"
#include "support/FakeComm.h"
#include "support/TestEnv.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace {

// The main window's side: owns the facade it keeps in the context.
class Titolare : public TitolareFacciata
{
public:
    // Keeps a reference to the context, not a copy, so the context must outlive this object.
    explicit Titolare(AppContext &ctx) : m_ctx(ctx) {}
    // The body runs before m_facciata is destroyed, so the context has dropped its raw pointer by
    // the time the facade goes.
    ~Titolare() override { m_ctx.reg = nullptr; }
    void SostituisciFacciata(std::unique_ptr<Fiskora> nuova) override
    {
        ++sostituzioni;
        // The assignment destroys the facade held before, so from here until the next line
        // m_ctx.reg still holds the old address. Nothing that reads the context may come between
        // the two.
        m_facciata = std::move(nuova);
        m_ctx.reg = m_facciata.get();
    }
    // Lets a test tell a facade that was replaced from one that was kept and merely given another
    // driver.
    int sostituzioni = 0;

private:
    AppContext &m_ctx;
    // The owning pointer; m_ctx.reg is just a view of it.
    std::unique_ptr<Fiskora> m_facciata;
};

// A network printer that answers the connection test with `stato`.
struct ReteFinta : FiscalDriver
{
    using FiscalDriver::FiscalDriver;
    // Static because the driver is made by the factory handed to RegistraDriver, where a test has
    // no hold on the instance. It keeps its value from one test to the next, so set it before the
    // call that reads it.
    static inline long stato = 0;
    long VerificaRegistratoreConnesso() override { return stato; }
};

// Reads one saved printer setting. The marker default tells a key that was not written from one
// saved as empty, which is how the tests prove that nothing was saved.
QString ecr(const char *chiave)
{
    return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QString::fromLatin1(chiave),
                      QStringLiteral("<mancante>"));
}

// Gives each test a context with a connected printer, model 34 on port 3, and a fake serial port.
// Members are destroyed in reverse order, so the holder goes before the context it refers to.
class ConfiguraRDCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::writeLanguageFile({
            {QStringLiteral("REGISTRATORECONNESSO"), QStringLiteral("Registratore connesso")},
            {QStringLiteral("MODELLOREGISTRATORE"), QStringLiteral("Modello registratore di cassa")},
            {QStringLiteral("PORTACOLLEGAMENTO"), QStringLiteral("Porta di collegamento")},
            {QStringLiteral("ANNULLA"), QStringLiteral("Annulla")},
            {QStringLiteral("CONFERMA"), QStringLiteral("Conferma")},
            {QStringLiteral("IVAESCLUSANONSTAMPASCONTRINI"),
             QStringLiteral("Con i prezzi IVA esclusa non si possono stampare scontrini")},
        });
        // The list is deliberately unsorted and holds one name that gets no COM entry: ttyS0
        // becomes COM1, ttyS2 becomes COM3, and ttyACM7 is left out, which gives the two entries
        // CaricaLeImpostazioni expects.
        frmConfiguraRDC::SetElencoPorte(
            [] { return QStringList{QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyACM7")}; });
        // With VAT-inclusive prices the window opens without its warning;
        // PrezziIvaEsclusaNonAmmettonoIlRegistratore turns this off.
        m_ctx.Azienda.PrezziIvati = true;
        // A reference into the context, so the windows built by the tests see these values.
        EcrState &e = StatoFiscale(m_ctx);
        e.EcrConnesso = true;
        e.EcrModello = 34;
        e.EcrPortaCom = 3;
        e.EcrIP = QStringLiteral("10.0.0.9");
        e.EcrPorta = 9100;
        e.EcrNoTest = true;
        // This and the next two values are the opposite of what a successful printer test leaves
        // behind, so a change made by the window can be seen.
        e.EcrLog = false;
        e.EcrImpostato = false;
        e.EcrUltimaChiusura = QStringLiteral("X");
        // Borrowed pointer to a member of this fixture; TearDown takes it back.
        e.Comm1 = &m_porta;
    }
    void TearDown() override
    {
        // The port source belongs to the window class, not to one window, so it would otherwise
        // stay in place for later tests.
        frmConfiguraRDC::SetElencoPorte({});
        StatoFiscale(m_ctx).Rotolo.Chiudi();
        // m_porta is destroyed before m_ctx, so the state must let go of it first.
        StatoFiscale(m_ctx).Comm1 = nullptr;
    }
    // Picks a list entry as the user does (the click handler runs).
    static void scegli(QComboBox *lista, const QString &testo, frmConfiguraRDC &w, void (frmConfiguraRDC::*click)())
    {
        const int i = lista->findText(testo);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the old
        // selection. findText gives -1 when the text is absent.
        ASSERT_GE(i, 0) << testo.toStdString();
        // Setting the index from code does not emit Qt's activated signal, which is kept for
        // choices made by the user, so the slot is called by hand afterwards.
        lista->setCurrentIndex(i);
        (w.*click)();
    }

    AppContext m_ctx;
    Titolare m_titolare{m_ctx};
    FakeComm m_porta;
};

TEST_F(ConfiguraRDCTest, CaricaLeImpostazioni)
{
    frmConfiguraRDC w(m_ctx, m_titolare);
    EXPECT_EQ(Controllo<Label_Bexa>(w, "UniLabel1")->Text(), QStringLiteral("Registratore connesso"));
    EXPECT_EQ(Controllo<vkMultiButton>(w, "cmdConferma")->Caption(), QStringLiteral("Conferma"));
    // An ASSERT, since the checks below index into the list.
    ASSERT_EQ(Controllo<QComboBox>(w, "lstCom")->count(), 2);
    EXPECT_EQ(Controllo<QComboBox>(w, "lstCom")->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstCom")->currentText(), QStringLiteral("COM3"));
    // The entry carries the port number as its data, so the number need not be parsed out of the
    // caption.
    EXPECT_EQ(Controllo<QComboBox>(w, "lstCom")->currentData().toInt(), 3);
    // Nothing is opened to find the ports.
    EXPECT_TRUE(m_porta.calls.isEmpty());

    // With 28 entries the last index is 27, which is read below.
    ASSERT_EQ(Controllo<QComboBox>(w, "lstModelli")->count(), 28);
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->itemText(0), QStringLiteral("Video (test)"));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->itemText(1), QStringLiteral("Stampante"));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->itemData(1).toLongLong(), 999);
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->itemText(27), QStringLiteral("Micrelec Edipos 2.0"));
    EXPECT_EQ(Controllo<QComboBox>(w, "lstModelli")->currentText(), QStringLiteral("RCH-PRINTF RS232"));
    EXPECT_TRUE(Controllo<QCheckBox>(w, "ckConnesso")->isChecked());
    EXPECT_TRUE(Controllo<QGroupBox>(w, "Frame1")->isEnabled());
    // Loading the settings does not count as a change, so there is nothing to confirm yet.
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConferma")->Enabled());
    // The window has not been shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the panel would appear if the window did.
    EXPECT_FALSE(Controllo<QWidget>(w, "picIP")->isVisibleTo(&w));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txIP")->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txPorta")->text(), QStringLiteral("9100"));

    // A configured port that is not there is not preselected; a model the
    // list does not offer selects nothing.
    StatoFiscale(m_ctx).EcrPortaCom = 2;
    StatoFiscale(m_ctx).EcrModello = 18;
    StatoFiscale(m_ctx).EcrConnesso = false;
    // A second window is needed because the changed state is read while the window is being built.
    frmConfiguraRDC w2(m_ctx, m_titolare);
    EXPECT_EQ(Controllo<QComboBox>(w2, "lstCom")->currentIndex(), -1);
    EXPECT_EQ(Controllo<QComboBox>(w2, "lstModelli")->currentIndex(), -1);
    EXPECT_FALSE(Controllo<QCheckBox>(w2, "ckConnesso")->isChecked());
    EXPECT_FALSE(Controllo<QGroupBox>(w2, "Frame1")->isEnabled());
    // The check box stays usable while the frame is disabled, otherwise a printer could not be
    // switched on again.
    EXPECT_TRUE(Controllo<QCheckBox>(w2, "ckConnesso")->isEnabled());
}

// An ordinary file plays the attached device: a mapped port is listed when its path exists and
// left out when it does not.
TEST_F(ConfiguraRDCTest, UnaPortaAssociataAUnDispositivoPresenteSiPuoScegliere)
{
    QTemporaryDir cartella;
    const QString presente = QDir(cartella.path()).filePath(QStringLiteral("adattatore"));
    QFile f(presente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The mapping is held by the Comm class and must be in place before the window builds its
    // list. The ASSERT above comes earlier, so an early exit leaves no mapping behind.
    Comm::SetDevicePath(5, presente);
    Comm::SetDevicePath(6, QDir(cartella.path()).filePath(QStringLiteral("staccato")));
    frmConfiguraRDC w(m_ctx, m_titolare);
    QComboBox *lista = Controllo<QComboBox>(w, "lstCom");
    EXPECT_GE(lista->findText(QStringLiteral("COM5")), 0);
    EXPECT_LT(lista->findText(QStringLiteral("COM6")), 0);
    // Empty paths remove both mappings, which would otherwise reach the tests that count the
    // ports.
    Comm::SetDevicePath(5, QString());
    Comm::SetDevicePath(6, QString());
}

// The state says a printer is connected, but prices without VAT rule that out. The window must say
// so on opening and again each time the user ticks the box.
TEST_F(ConfiguraRDCTest, PrezziIvaEsclusaNonAmmettonoIlRegistratore)
{
    m_ctx.Azienda.PrezziIvati = false;
    frmConfiguraRDC w(m_ctx, m_titolare);
    // The message comes from building the window, before any slot is called.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Con i prezzi IVA esclusa non si possono stampare scontrini"));
    EXPECT_FALSE(Controllo<QCheckBox>(w, "ckConnesso")->isChecked());
    EXPECT_FALSE(Controllo<QGroupBox>(w, "Frame1")->isEnabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdConferma")->Enabled());

    Controllo<QCheckBox>(w, "ckConnesso")->setChecked(true);
    w.ckConnesso_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_FALSE(Controllo<QCheckBox>(w, "ckConnesso")->isChecked());
    EXPECT_FALSE(Controllo<QGroupBox>(w, "Frame1")->isEnabled());
    // The click counts as a change even though the tick was taken back, so the user can now save
    // the setting without a printer. Straight after loading the button was still disabled.
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConferma")->Enabled());
}

// Both printer tests run on the simulator with no port chosen, then the window is cancelled. The
// facade they installed stays in the context, while the user's settings store is left as it was.
TEST_F(ConfiguraRDCTest, ProveSulSimulatoERestaLaFacciataProvata)
{
    frmConfiguraRDC w(m_ctx, m_titolare);
    scegli(Controllo<QComboBox>(w, "lstModelli"), QStringLiteral("Video (test)"), w,
           &frmConfiguraRDC::lstModelli_Click);
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdConferma")->Enabled());
    // The simulated model needs no port; the empty selection is what later gives EcrPortaCom the
    // value 0.
    Controllo<QComboBox>(w, "lstCom")->setCurrentIndex(-1);
    MsgBoxRecorder::instance().clear();
    w.cmdCtest_Click();
    ASSERT_NE(m_ctx.reg, nullptr);
    EXPECT_NE(dynamic_cast<DEMO *>(m_ctx.reg->driver()), nullptr);
    // The tested facade works on the program's state: the simulated printer
    // set its RT mode there.
    EXPECT_EQ(&m_ctx.reg->Stato(), &StatoFiscale(m_ctx));
    EXPECT_TRUE(StatoFiscale(m_ctx).ModoRT);
    EXPECT_TRUE(m_ctx.reg->fNoTest);
    // Takes the last message because creating the simulator brings up a message of its own first.
    EXPECT_EQ(MsgBoxRecorder::instance().texts().last(), QStringLiteral("verifica connessione ok"));
    w.cmdAperturaCassetto_Click();
    // One replacement from the connection test and one from the drawer test make 2.
    EXPECT_EQ(m_titolare.sostituzioni, 2);
    const QStringList testi = MsgBoxRecorder::instance().texts();
    EXPECT_EQ(testi.mid(testi.size() - 2), (QStringList{QStringLiteral("Cassetto aperto"), QStringLiteral("invio riuscito")}));

    const EcrState &e = StatoFiscale(m_ctx);
    EXPECT_EQ(e.EcrModello, 0);
    EXPECT_EQ(e.EcrPortaCom, 0);
    EXPECT_TRUE(e.EcrImpostato);
    // SetUp left "X" here, so an empty text proves it was cleared.
    EXPECT_TRUE(e.EcrUltimaChiusura.isEmpty());
    EXPECT_TRUE(e.EcrLog);

    // Cancel keeps the tested facade and saves nothing.
    Fiskora *provata = m_ctx.reg;
    w.cmdAnnulla_Click();
    EXPECT_EQ(w.tag(), QString());
    EXPECT_EQ(m_ctx.reg, provata);
    EXPECT_EQ(ecr("MODEL"), QStringLiteral("<mancante>"));
}

TEST_F(ConfiguraRDCTest, ModelliDiReteEPorteMancanti)
{
    // Replaces the driver of model 41 for the whole program until the last line of this test. No
    // ASSERT stands directly in this body, so that line is reached.
    RegistraDriver(41, [](EcrState &s) { return std::unique_ptr<FiscalDriver>(new ReteFinta(s)); });
    frmConfiguraRDC w(m_ctx, m_titolare);
    scegli(Controllo<QComboBox>(w, "lstModelli"), QStringLiteral("RCH-PRINTF ETHERNET"), w,
           &frmConfiguraRDC::lstModelli_Click);
    EXPECT_TRUE(Controllo<QWidget>(w, "picIP")->isVisibleTo(&w));
    // The address panel takes the place of the port list, so their rectangles must overlap.
    EXPECT_TRUE(Controllo<QWidget>(w, "picIP")->geometry().intersects(Controllo<QComboBox>(w, "lstCom")->geometry()));
    Controllo<QComboBox>(w, "lstCom")->setCurrentIndex(-1);
    // A result other than 0 stands for a failed connection; here the window must answer with its
    // error message.
    ReteFinta::stato = 2;
    MsgBoxRecorder::instance().clear();
    w.cmdCtest_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("errore di connessione")});
    EXPECT_EQ(StatoFiscale(m_ctx).EcrPortaCom, 0);

    // A serial model without a port: the tests say nothing, confirming asks for everything.
    scegli(Controllo<QComboBox>(w, "lstModelli"), QStringLiteral("DITRON"), w, &frmConfiguraRDC::lstModelli_Click);
    EXPECT_FALSE(Controllo<QWidget>(w, "picIP")->isVisibleTo(&w));
    MsgBoxRecorder::instance().clear();
    // Remembers the count, since the network test above has already replaced the facade.
    const int prima = m_titolare.sostituzioni;
    w.cmdCtest_Click();
    w.cmdAperturaCassetto_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(m_titolare.sostituzioni, prima);
    w.cmdConferma_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Tutti i campi sono obbligatori")});
    EXPECT_EQ(w.tag(), QString());
    EXPECT_EQ(ecr("MODEL"), QStringLiteral("<mancante>"));
    RegistraDriver(41, {});
}

TEST_F(ConfiguraRDCTest, ConfermaSalvaEApplica)
{
    frmConfiguraRDC w(m_ctx, m_titolare);
    // Shown so that the later isVisible check can tell that confirming closed it.
    w.show();
    scegli(Controllo<QComboBox>(w, "lstModelli"), QStringLiteral("CUSTOM Ethernet"), w,
           &frmConfiguraRDC::lstModelli_Click);
    Controllo<QComboBox>(w, "lstCom")->setCurrentIndex(-1);
    Controllo<QLineEdit>(w, "txIP")->setText(QStringLiteral("  192.168.1.50 "));

    // Ports beyond the 16-bit signed range are ports too; beyond 65535 they are refused.
    Controllo<QLineEdit>(w, "txPorta")->setText(QStringLiteral("70000"));
    MsgBoxRecorder::instance().clear();
    w.cmdConferma_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(w.tag(), QString());
    EXPECT_EQ(ecr("PORT"), QStringLiteral("<mancante>"));

    // Blanks around the number and letters after it are dropped, which leaves 50000. That is above
    // 32767, so a signed 16-bit variable could not hold it.
    Controllo<QLineEdit>(w, "txPorta")->setText(QStringLiteral(" 50000abc"));
    StatoFiscale(m_ctx).EcrConnesso = true;
    w.cmdConferma_Click();
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ecr("MODEL"), QStringLiteral("27"));
    EXPECT_EQ(ecr("COMPORT"), QStringLiteral("0"));
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("Y"));
    // SetUp started with the log off, so confirming is what turned it on.
    EXPECT_EQ(ecr("LOG"), QStringLiteral("Y"));
    EXPECT_EQ(ecr("IP"), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(ecr("PORT"), QStringLiteral("50000"));
    EXPECT_EQ(StatoFiscale(m_ctx).EcrPorta, 50000);
    // With no facade in the main window the confirmation puts one there.
    EXPECT_EQ(m_titolare.sostituzioni, 1);
    ASSERT_NE(m_ctx.reg, nullptr);
    EXPECT_EQ(m_ctx.reg->ModelloRegistratore(), 27);

    // A facade already there is kept and set up again.
    Fiskora *esistente = m_ctx.reg;
    frmConfiguraRDC w2(m_ctx, m_titolare);
    scegli(Controllo<QComboBox>(w2, "lstModelli"), QStringLiteral("Video (test)"), w2,
           &frmConfiguraRDC::lstModelli_Click);
    w2.cmdConferma_Click();
    EXPECT_EQ(w2.tag(), QStringLiteral("OK"));
    EXPECT_EQ(m_ctx.reg, esistente);
    EXPECT_NE(dynamic_cast<DEMO *>(esistente->driver()), nullptr);
    EXPECT_EQ(m_titolare.sostituzioni, 1);
}

// Mended: with the printer's port gone, the window could not be left by
// confirming (every field was mandatory even with no printer connected) and
// start-up showed it again after every cancel.
TEST_F(ConfiguraRDCTest, SenzaRegistratoreSiPuoConfermareSenzaPorta)
{
    StatoFiscale(m_ctx).EcrPortaCom = 5;   // no longer listed
    frmConfiguraRDC w(m_ctx, m_titolare);
    Controllo<QCheckBox>(w, "ckConnesso")->setChecked(false);
    w.ckConnesso_Click();
    MsgBoxRecorder::instance().clear();
    w.cmdConferma_Click();
    // The missing port is not complained about because no printer is connected.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("N"));
    // Port 5 was not in the list, so nothing was preselected and 0 is saved, while the model keeps
    // its 34.
    EXPECT_EQ(ecr("COMPORT"), QStringLiteral("0"));
    EXPECT_EQ(ecr("MODEL"), QStringLiteral("34"));
}

// ApriPortaAllAvvio blocks while its window is up, so the answers are given from timers that run
// inside the window's event loop.
TEST_F(ConfiguraRDCTest, AvvioConPortaChiusaProsegue)
{
    // The port opens: no window.
    EXPECT_TRUE(frmConfiguraRDC::ApriPortaAllAvvio(m_ctx, m_titolare, m_porta));
    // The port number must be set before the port is opened.
    EXPECT_EQ(m_porta.calls, (QStringList{QStringLiteral("CommPort=3"), QStringLiteral("PortOpen=1")}));

    // It does not: the window comes up; cancelling goes on without a printer.
    FakeComm guasta;
    guasta.failOpen = true;
    int finestre = 0;
    // Declared apart from the lambdas so that they can capture it by reference and schedule
    // themselves again.
    std::function<void()> rispondi;
    auto annulla = [&] {
        // Until the window is up there is no active modal widget, and the else branch tries again
        // after 10 ms.
        if (auto *w = qobject_cast<frmConfiguraRDC *>(QApplication::activeModalWidget())) {
            ++finestre;
            w->cmdAnnulla_Click();
        } else {
            QTimer::singleShot(10, rispondi);
        }
    };
    rispondi = annulla;
    // Queued before the blocking call; it runs once an event loop starts.
    QTimer::singleShot(0, rispondi);
    EXPECT_FALSE(frmConfiguraRDC::ApriPortaAllAvvio(m_ctx, m_titolare, guasta));
    // One window, not a series: cancelling must not bring it back although the port still fails.
    EXPECT_EQ(finestre, 1);
    EXPECT_FALSE(StatoFiscale(m_ctx).EcrConnesso);
    // Cancelling turns the printer off for this run but saves nothing, unlike the confirmation
    // below, which writes "N".
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("<mancante>"));

    // Confirming "no printer" ends the retries as well.
    StatoFiscale(m_ctx).EcrConnesso = true;
    finestre = 0;
    rispondi = [&] {
        if (auto *w = qobject_cast<frmConfiguraRDC *>(QApplication::activeModalWidget())) {
            ++finestre;
            Controllo<QCheckBox>(*w, "ckConnesso")->setChecked(false);
            w->ckConnesso_Click();
            w->cmdConferma_Click();
        } else {
            QTimer::singleShot(10, rispondi);
        }
    };
    QTimer::singleShot(0, rispondi);
    EXPECT_FALSE(frmConfiguraRDC::ApriPortaAllAvvio(m_ctx, m_titolare, guasta));
    EXPECT_EQ(finestre, 1);
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("N"));

    // Nothing is tried for a model without a serial port.
    StatoFiscale(m_ctx).EcrConnesso = true;
    StatoFiscale(m_ctx).EcrModello = 999;
    // A valid port is set on purpose, to show that the model alone rules out the attempt.
    StatoFiscale(m_ctx).EcrPortaCom = 3;
    guasta.calls.clear();
    EXPECT_FALSE(frmConfiguraRDC::ApriPortaAllAvvio(m_ctx, m_titolare, guasta));
    EXPECT_TRUE(guasta.calls.isEmpty());
}

} // namespace
