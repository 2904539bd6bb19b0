// The main window: its preparation (language list, company record, settings
// values, facade, splash, caption), the language change, the rights in front
// of every toolbar command, the printer-error handler, resizing, the Unicode
// title and the change of user.
#include "ShellFixture.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"
#include "settings/frmConfigura.h"
#include "shell/frmLogin.h"
#include "app/frmMenu.h"
#include "shell/frmSplash.h"
#include "data/modLingua.h"
#include "support/Controlli.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace ShellTest;

namespace {

// A working window that follows the language, as every window with texts does.
class ConTesti : public QWidget
{
    Q_OBJECT
public:
    // Counts the calls of SetLingua, so a test can tell a window relabelled once from one passed
    // over or relabelled twice.
    int volte = 0;
public slots:
    // The main window cannot know this class, so the call has to come through Qt's meta-object.
    // That is why the class carries Q_OBJECT and SetLingua is a slot; without either the count
    // would stay at 0.
    void SetLingua() { ++volte; }
};

// A small English language file, one KEY=text per CRLF line, with just some of the keys. The tests
// write it with toLatin1() and later compare language.dat with the same bytes, so the texts must
// stay within Latin-1.
QString inglese()
{
    return QStringLiteral("NUOVODOCUMENTO=New document\r\nAPRIDOCUMENTO=Open document\r\nCLIENTI=Customers\r\n"
                          "ARTICOLI=Items\r\nMAGAZZINO=Stock\r\nINCASSI=Takings\r\nSTATISTICHE=Statistics\r\n"
                          "CONFIGURA=Settings\r\nFINELAVORO=Quit\r\nCAMBIOUTENTE=Change user\r\nLINGUA=Language\r\n"
                          "MANCAPERMESSO=Permission denied\r\n");
}

QStringList voci(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

QString lingua()
{
    return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("CONFIG"), QStringLiteral("LINGUA"), QStringLiteral("<none>"));
}

} // namespace

// Adds the main window to the shop fixture. The window is built by each case rather than in SetUp,
// because files, records and registered windows must be in place before it is prepared.
class MenuTest : public NegozioTest
{
protected:
    // The window holds a reference to ctx, so it goes first, while the connection, the test's
    // clock and the recorder of the program's end are still in place. The base class then takes
    // those away.
    void TearDown() override
    {
        menu.reset();
        NegozioTest::TearDown();
    }
    // Builds a window and runs its preparation at once. The assignment creates the new window
    // before it destroys the one held, so a case that prepares a second time calls menu.reset()
    // first; otherwise two windows would share ctx for a moment. The returned reference ends with
    // that reset.
    frmMenu &prepara(frmSplash *splash = nullptr)
    {
        menu = std::make_unique<frmMenu>(ctx, splash);
        menu->MDIForm_Load();
        return *menu;
    }
    std::unique_ptr<frmMenu> menu;
};

TEST_F(MenuTest, PreparationFinishesTheStart)
{
    azienda(QStringLiteral("Ferramenta Bianchi"), QStringLiteral("09876543210"));
    scriviFile(programFile(QStringLiteral("ENGLISH.dat")), inglese().toLatin1());
    // The .dat files of an uninstaller lie in the same folder as the languages. One name is in
    // capitals and one in small letters, and neither may turn up in the list, nor may language.dat
    // itself.
    scriviFile(programFile(QStringLiteral("UNINS000.DAT")), "x=y\r\n");
    scriviFile(programFile(QStringLiteral("unins001.dat")), "x=y\r\n");
    // Sets one format and leaves the others out: the quantity format must come from here, while
    // FormatoImponibili must keep its default of four decimals.
    scriviFile(dataFile(QStringLiteral("Quindaro.ini")), "[CONFIG]\r\nFORMATOQUANTITA=#,##0.00\r\n");
    // language.dat still holds another language: the chosen one is copied anew.
    scriviFile(programFile(QStringLiteral("language.dat")), inglese().toLatin1());

    // The window disposes of the splash. The QPointer becomes null when that happens, so the case
    // can check it without owning the splash or touching a deleted one.
    QPointer<frmSplash> splash = new frmSplash;
    frmMenu &m = prepara(splash);

    EXPECT_TRUE(fine.empty());
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quindaro - ver. 3.1.9"));
    EXPECT_EQ(m.tag(), QStringLiteral("Quindaro - ver. 3.1.9"));
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(m.isMaximized());
    // The splash stood four seconds in front of the window, then went.
    EXPECT_TRUE(splash.isNull());
    // The waiting is counted by the test's clock, not by real time. The upper bound leaves 200 ms
    // for the size of the waiting steps but would catch a second wait.
    EXPECT_GE(clock.waitedMs(), 4000);
    EXPECT_LT(clock.waitedMs(), 4200);

    // Sorted before the comparison, since the order of the entries is not part of what is checked.
    QStringList lingue = voci(Controllo<QComboBox>(m, "cbLingua"));
    lingue.sort();
    EXPECT_EQ(lingue, (QStringList{QStringLiteral("ENGLISH"), QStringLiteral("ITALIANO")}));
    EXPECT_EQ(Controllo<QComboBox>(m, "cbLingua")->currentText(), QStringLiteral("ITALIANO"));
    EXPECT_EQ(leggiFile(programFile(QStringLiteral("language.dat"))), leggiFile(programFile(QStringLiteral("ITALIANO.dat"))));
    EXPECT_EQ(lingua(), QStringLiteral("ITALIANO"));
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdNuovoDocumento")->Caption(), Traduci(QStringLiteral("NUOVODOCUMENTO")));
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdEsci")->Caption(), Traduci(QStringLiteral("FINELAVORO")));
    EXPECT_EQ(Controllo<Label_Bexa>(m, "Label_Bexa")->Text(), Traduci(QStringLiteral("LINGUA")));

    EXPECT_EQ(ctx.Azienda.Nome, QStringLiteral("Ferramenta Bianchi"));
    EXPECT_EQ(ctx.Azienda.PartitaIva, QStringLiteral("09876543210"));
    EXPECT_EQ(ctx.Azienda.Citta, QStringLiteral("Bergamo"));
    EXPECT_EQ(ctx.Formati.FormatoQuantita, QStringLiteral("#,##0.00"));
    EXPECT_EQ(ctx.Formati.FormatoImponibili, QStringLiteral("#,##0.0000"));
    EXPECT_EQ(ctx.Proposte.DefaultMezzo, 1);
    EXPECT_EQ(ctx.Proposte.DefaultDescMezzo, QStringLiteral("contante"));
    EXPECT_TRUE(ctx.Proposte.DefaultPagato);

    ASSERT_NE(m.reg(), nullptr);
    // The context and the window must name the same facade, and the state's Comm1 points at a
    // member of the window. Both pointers are therefore good only as long as this window lives.
    EXPECT_EQ(ctx.reg, m.reg());
    EXPECT_EQ(StatoFiscale(ctx).Comm1, &m.Comm1);
    // Compares addresses, not values: the facade must work on the context's own fiscal state,
    // because a copy would drift apart from what the rest of the program sees.
    EXPECT_EQ(&m.reg()->Stato(), &StatoFiscale(ctx));
    // The windows of the commands are not part of the program yet.
    EXPECT_FALSE(Controllo<vkMultiButton>(m, "cmdNuovoDocumento")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(m, "cmdStatistiche")->Enabled());
    EXPECT_TRUE(Controllo<vkMultiButton>(m, "cmdConfigura")->Enabled());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MenuTest, PaymentDefaultsFromBothSettingsFiles)
{
    // One row of settings and the result expected from it. A nullptr leaves the key out
    // altogether, which is not the same as an empty or zero value: with no DEFAULTMEZZO the result
    // is 1, with the unreadable "x" it is 0.
    struct Caso { const char *documento, *pagato, *mezzo; bool attesoPagato; int attesoMezzo; };
    // Without DEFAULTPAGATO the default document decides: none set gives paid, "F" gives not paid.
    // Once DEFAULTPAGATO is there it wins, so "F" with "2" is paid and "abc", read as 0, is not.
    // Payment means are rounded to a whole number: "2.5" becomes 2 and "3.6" becomes 4.
    const Caso casi[] = {
        {nullptr, nullptr, nullptr, true, 1},   // nothing set
        {"F", nullptr, "2", false, 2},          // another default document: not paid
        {"F", "2", "2.5", true, 2},             // DEFAULTPAGATO decides; halves to even
        {"S", "0", "3.6", false, 4},
        {"S", "abc", "x", false, 0},            // no number: 0
    };
    azienda();
    for (const Caso &c : casi) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(QLatin1String(c.documento), QLatin1String(c.pagato),
                                                    QLatin1String(c.mezzo)).toStdString());
        // Both files go before each row, or a key left by the previous row would pass for one that
        // this row leaves out.
        QFile::remove(programFile(QStringLiteral("Quindaro.ini")));
        QFile::remove(dataFile(QStringLiteral("quindaro.ini")));
        if (c.documento)
            scriviFile(programFile(QStringLiteral("Quindaro.ini")), QByteArray("[CONFIG]\r\nDOCUMENTODEFAULT=") + c.documento + "\r\n");
        QByteArray dati = "[CONFIG]\r\n";
        if (c.pagato)
            dati += QByteArray("DEFAULTPAGATO=") + c.pagato + "\r\n";
        if (c.mezzo)
            dati += QByteArray("DEFAULTMEZZO=") + c.mezzo + "\r\n";
        // The two keys for payment go into the data folder's file and DOCUMENTODEFAULT into the
        // program folder's, so each row also checks that each key is looked for in its own place.
        scriviFile(dataFile(QStringLiteral("quindaro.ini")), dati);
        prepara();
        EXPECT_EQ(ctx.Proposte.DefaultPagato, c.attesoPagato);
        EXPECT_EQ(ctx.Proposte.DefaultMezzo, c.attesoMezzo);
        menu.reset();
    }
}

TEST_F(MenuTest, LanguageChangeRelabelsEveryWindowAndIsRemembered)
{
    azienda();
    scriviFile(programFile(QStringLiteral("ENGLISH.dat")), inglese().toLatin1());
    frmMenu &m = prepara();
    // Three kinds of window are open to the change: a child in the frame, a top-level window that
    // is never shown, and a plain widget without the slot, which must be passed over with no
    // message.
    auto *figlio = new ConTesti;
    m.AggiungiFinestra(figlio)->show();
    ConTesti dialogo;   // a window outside the frame
    QWidget senza;      // a window without texts of its own

    // The choice is made in two steps, the entry and then the handler. The counts of 1 further
    // down cover both, so a relabelling at each step would fail the case.
    Controllo<QComboBox>(m, "cbLingua")
        ->setCurrentIndex(Controllo<QComboBox>(m, "cbLingua")->findText(QStringLiteral("ENGLISH")));
    m.cbLingua_Click();
    EXPECT_EQ(leggiFile(programFile(QStringLiteral("language.dat"))), inglese().toLatin1());
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdNuovoDocumento")->Caption(), QStringLiteral("New document"));
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdCambioUtente")->Caption(), QStringLiteral("Change user"));
    EXPECT_EQ(Controllo<Label_Bexa>(m, "Label_Bexa")->Text(), QStringLiteral("Language"));
    EXPECT_EQ(figlio->volte, 1);
    EXPECT_EQ(dialogo.volte, 1);
    EXPECT_EQ(lingua(), QStringLiteral("ENGLISH"));

    // The next start comes up in English.
    menu.reset();
    // Puts Italian back into language.dat, so the English of the next window can come only from
    // the remembered setting.
    scriviFile(programFile(QStringLiteral("language.dat")), leggiFile(programFile(QStringLiteral("ITALIANO.dat"))));
    frmMenu &m2 = prepara();
    EXPECT_EQ(Controllo<QComboBox>(m2, "cbLingua")->currentText(), QStringLiteral("ENGLISH"));
    EXPECT_EQ(Controllo<vkMultiButton>(m2, "cmdEsci")->Caption(), QStringLiteral("Quit"));

    // A language file that has gone leaves the language in use as it was.
    QFile::remove(programFile(QStringLiteral("ITALIANO.dat")));
    // The list was filled while ITALIANO.dat was still there, so the entry can be chosen although
    // its file is gone. After the failure the box, language.dat and the setting must all agree on
    // ENGLISH again, with a single message naming the procedure.
    Controllo<QComboBox>(m2, "cbLingua")
        ->setCurrentIndex(Controllo<QComboBox>(m2, "cbLingua")->findText(QStringLiteral("ITALIANO")));
    m2.cbLingua_Click();
    EXPECT_EQ(leggiFile(programFile(QStringLiteral("language.dat"))), inglese().toLatin1());
    EXPECT_EQ(Controllo<QComboBox>(m2, "cbLingua")->currentText(), QStringLiteral("ENGLISH"));
    EXPECT_EQ(lingua(), QStringLiteral("ENGLISH"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("cbLingua_Click")));
}

TEST_F(MenuTest, AStoredLanguageInLowerCaseSelectsNothing)
{
    azienda();
    // The list holds ITALIANO, and the match respects case, so nothing is selected and the stored
    // value is left as it is. The application name is another matter: written here as Quindaro, it
    // is read back by lingua() as QUINDARO.
    SaveSetting(QStringLiteral("Quindaro"), QStringLiteral("CONFIG"), QStringLiteral("LINGUA"), QStringLiteral("italiano"));
    frmMenu &m = prepara();
    EXPECT_EQ(Controllo<QComboBox>(m, "cbLingua")->currentIndex(), -1);
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdNuovoDocumento")->Caption(), QStringLiteral("nuovo documento"));
    EXPECT_EQ(Controllo<Label_Bexa>(m, "Label_Bexa")->Text(), QStringLiteral("lng"));
    EXPECT_EQ(lingua(), QStringLiteral("italiano"));
}

TEST_F(MenuTest, EveryToolbarCommandAsksForItsRightFirst)
{
    azienda();
    utente(QStringLiteral("MARIO"), QStringLiteral("x"), false, {QStringLiteral("CLIENTI")});
    int clienti = 0, documenti = 0;
    // Registered before the preparation, so the buttons of these two commands come up enabled,
    // while Articoli, with no window behind it, stays disabled.
    frmMenu::RegistraFinestra(frmMenu::Finestra::Clienti, [&](frmMenu &) { ++clienti; });
    frmMenu::RegistraFinestra(frmMenu::Finestra::NuovoDocumento, [&](frmMenu &) { ++documenti; });
    frmMenu &m = prepara();
    EXPECT_TRUE(Controllo<vkMultiButton>(m, "cmdClienti")->Enabled());
    EXPECT_TRUE(Controllo<vkMultiButton>(m, "cmdNuovoDocumento")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(m, "cmdArticoli")->Enabled());
    // The window was prepared for ADMIN and the user changes only now. The refusals below show
    // that the right is looked up at each command for the user of that moment, not remembered from
    // the preparation.
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    MsgBoxRecorder::instance().clear();

    // Commands called directly, past the enabled state of their buttons. Several have no window
    // registered and still must answer with the refusal, which shows that the right is asked for
    // before the window is looked for.
    const std::vector<void (frmMenu::*)()> senzaPermesso = {
        &frmMenu::cmdNuovoDocumento_Click, &frmMenu::cmdApriDocumento_Click, &frmMenu::cmdArticoli_Click,
        &frmMenu::cmdMagazzino_Click,      &frmMenu::cmdIncassi_Click,       &frmMenu::cmdStatistiche_Click,
        &frmMenu::cmdConfigura_Click,
    };
    for (auto comando : senzaPermesso)
        (m.*comando)();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), int(senzaPermesso.size()));
    for (const MsgBoxRequest &r : MsgBoxRecorder::instance().shown()) {
        EXPECT_EQ(r.text, Traduci(QStringLiteral("MANCAPERMESSO")));
        EXPECT_EQ(r.style, MsgBoxStyle::kOk);
        EXPECT_EQ(r.title, QStringLiteral("Quindaro"));
    }
    EXPECT_EQ(documenti, 0);
    EXPECT_TRUE(fine.empty());

    MsgBoxRecorder::instance().clear();
    m.cmdClienti_Click();
    m.cmdClienti_Click();
    EXPECT_EQ(clienti, 2);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // The button itself goes the same way.
    QTest::mouseClick(Controllo<vkMultiButton>(m, "cmdNuovoDocumento"), Qt::LeftButton);
    // Keeps the event loop running for a while, so that a click the button passes on late, or
    // passes on twice, is counted as well.
    QTest::qWait(300);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(documenti, 0);

    // The administrator holds every right.
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    MsgBoxRecorder::instance().clear();
    m.cmdNuovoDocumento_Click();
    EXPECT_EQ(documenti, 1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Rights that cannot be read (here the table is gone) are no refusal: the
// user is told the database's error, once, and the window does not open.
TEST_F(MenuTest, RightsThatCannotBeReadTellTheErrorAndNoRefusal)
{
    azienda();
    utente(QStringLiteral("MARIO"), QStringLiteral("x"), false, {QStringLiteral("CLIENTI")});
    int clienti = 0;
    frmMenu::RegistraFinestra(frmMenu::Finestra::Clienti, [&](frmMenu &) { ++clienti; });
    frmMenu &m = prepara();
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    // Dropped only after the preparation, so that the start runs on a complete database and the
    // command is the first to meet the missing table.
    db.exec(QStringLiteral("DROP TABLE PERMESSI"));
    MsgBoxRecorder::instance().clear();

    m.cmdClienti_Click();
    EXPECT_EQ(clienti, 0);
    const QStringList detti = MsgBoxRecorder::instance().texts();
    ASSERT_EQ(detti.size(), 1) << detti.join(u'|').toStdString();
    EXPECT_NE(detti.first(), Traduci(QStringLiteral("MANCAPERMESSO")));
    EXPECT_TRUE(detti.first().contains(QStringLiteral("PERMESSI"))) << detti.first().toStdString();
}

// A window that fails while opening is reported at the command, named by
// the right it asks for, and the main window goes on.
TEST_F(MenuTest, AWindowFailingToOpenIsReportedAtItsCommand)
{
    azienda();
    frmMenu::RegistraFinestra(frmMenu::Finestra::Clienti,
                              [](frmMenu &) { throw AppError(75, QStringLiteral("Errore di accesso al percorso/file")); });
    frmMenu::RegistraFinestra(frmMenu::Finestra::NuovoDocumento, [](frmMenu &) { throw std::runtime_error("guasto"); });
    frmMenu &m = prepara();
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    MsgBoxRecorder::instance().clear();

    m.cmdClienti_Click();
    m.cmdNuovoDocumento_Click();
    // The whole list is compared, so the order and the absence of further messages count too. An
    // AppError brings its number, "Errore 75: ...", while another exception has only its text,
    // "Errore: guasto ...". The procedure named is the right, CLIENTI, not the handler.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              (QStringList{"Errore 75: Errore di accesso al percorso/file - Procedura CLIENTI di Form frmMenu",
                           "Errore: guasto - Procedura NUOVODOCUMENTO di Form frmMenu"}));
    EXPECT_TRUE(fine.empty());
}

// The company settings reached from the toolbar open the users window, and
// their printer set-up has the main window to hand its facade to.
TEST_F(MenuTest, SettingsOpenTheUsersWindowAndThePrinterSetUp)
{
    azienda();
    frmMenu &m = prepara();
    bool ecrAbilitato = false;
    QString utenti;
    // The answer has to be set up before the command, which returns only when the dialog is
    // closed. The users window is answered the same way from inside this answer, so it too is set
    // up before cmdUtenti_Click. The locals caught by reference are still alive then, and are
    // checked after the command returns.
    quandoModale("frmConfigura", [&](QDialog *d) {
        auto *conf = qobject_cast<frmConfigura *>(d);
        ASSERT_NE(conf, nullptr);
        ecrAbilitato = Controllo<vkMultiButton>(*conf, "cmdConfiguraECR")->isEnabled();
        EXPECT_TRUE(Controllo<vkMultiButton>(*conf, "cmdUtenti")->isEnabled());
        quandoModale("frmUtenti", [&](QDialog *u) {
            utenti = u->objectName();
            u->reject();
        });
        conf->cmdUtenti_Click();
        d->reject();
    });
    m.cmdConfigura_Click();
    EXPECT_EQ(utenti, QStringLiteral("frmUtenti"));
    EXPECT_TRUE(ecrAbilitato);
    EXPECT_TRUE(fine.empty());
}

TEST_F(MenuTest, SettingsCommandEndsTheProgramWhileTheCompanyDataAreMissing)
{
    azienda();
    frmMenu &m = prepara();
    quandoModale("frmConfigura", [](QDialog *d) { d->reject(); });
    m.cmdConfigura_Click();
    EXPECT_TRUE(fine.empty());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();

    // The check is made every time the window closes.
    ctx.Azienda.PartitaIva.clear();
    quandoModale("frmConfigura", [](QDialog *d) { d->reject(); });
    m.cmdConfigura_Click();
    // Exactly one code: the end is asked for once, although the message comes twice.
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kRifiuto});
    // Once as the settings open on incomplete data, once as they close.
    const QString manca = Traduci(QStringLiteral("INSERIRENOMEEPARTITAIVA"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList({manca, manca}));
}

TEST_F(MenuTest, WithoutACompanyRecordThePreparationShowsTheSettings)
{
    // The one case that leaves out azienda(), so CONFIGURAZIONE has no record from the test. For
    // ADMIN the settings open during the preparation, and closing them unfilled ends the program
    // before the window is shown.
    QString mostrato;
    quandoModale("frmConfigura", [&](QDialog *d) {
        mostrato = d->objectName();
        d->reject();
    });
    QPointer<frmSplash> splash = new frmSplash;
    frmMenu &m = prepara(splash);
    EXPECT_EQ(mostrato, QStringLiteral("frmConfigura"));
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kRifiuto});
    EXPECT_TRUE(m.Terminato());
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("INSERIRENOMEEPARTITAIVA")));

    // A user without the right is told so, and the program goes on with no
    // company data.
    menu.reset();
    fine.clear();
    MsgBoxRecorder::instance().clear();
    utente(QStringLiteral("MARIO"), QStringLiteral("x"));
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    // No dialog answer is set up this time, because the settings must not open for a user without
    // rights.
    frmMenu &m2 = prepara();
    EXPECT_TRUE(fine.empty());
    EXPECT_TRUE(m2.isVisible());
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{Traduci(QStringLiteral("MANCAPERMESSO"))});
    EXPECT_TRUE(ctx.Azienda.Nome.isEmpty());
}

TEST_F(MenuTest, PrinterErrorsAreLoggedAndShownTimeOutsAreNot)
{
    azienda();
    frmMenu &m = prepara();
    ASSERT_NE(m.reg(), nullptr);
    MsgBoxRecorder::instance().clear();
    const QString logFile = programFile(QStringLiteral("FISKORA2.LOG"));
    // Starts from no log at all, so the three lines counted at the end are the three errors
    // reported here and the time-out has left none.
    QFile::remove(logFile);

    m.reg()->GeneraErrore(60, QStringLiteral("Timeout"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_FALSE(QFileInfo::exists(logFile));

    m.reg()->GeneraErrore(2, QStringLiteral("Carta esaurita"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The number keeps a place for its sign: 2 is written with an extra blank, "Errore  2", and -5
    // as "Errore -5". The log lines follow the same pattern.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Errore  2 - Carta esaurita"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kSystemModal);
    m.reg()->GeneraErrore(-5, QStringLiteral("Rifiutato"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Errore -5 - Rifiutato"));

    // For this error the message is the bare text in an ordinary box, and the stored model goes
    // back to "0". The log line still ends with 45, the model that was in use.
    StatoFiscale(ctx).EcrModello = 45;
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QStringLiteral("MODEL"), QStringLiteral("45"));
    m.reg()->GeneraErrore(-2147221503, QStringLiteral("Registratore non supportato"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Registratore non supportato"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kOk);
    EXPECT_EQ(GetSetting(QStringLiteral("Quindaro"), QStringLiteral("ECR"), QStringLiteral("MODEL")), QStringLiteral("0"));

    // Each line begins with a time stamp, hence the comparison of the endings only.
    const QStringList righe = QString::fromLatin1(leggiFile(logFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 3) << righe.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(righe[0].endsWith(QStringLiteral(" - Errore  2 - Carta esaurita"))) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].endsWith(QStringLiteral(" - Errore -5 - Rifiutato"))) << righe[1].toStdString();
    EXPECT_TRUE(righe[2].endsWith(QStringLiteral(" - Errore Registratore non supportato - 45"))) << righe[2].toStdString();

    // A facade put in place by the printer set-up reports to the window too;
    // the one it replaced no longer does.
    QPointer<Fiskora> vecchia = m.reg();
    m.SostituisciFacciata(std::make_unique<Fiskora>(ctx));
    // The old facade must be destroyed by the exchange itself, and ctx.reg must already name the
    // new one, or the context would be left pointing at a deleted object.
    EXPECT_TRUE(vecchia.isNull());
    EXPECT_EQ(ctx.reg, m.reg());
    MsgBoxRecorder::instance().clear();
    m.reg()->GeneraErrore(7, QStringLiteral("x"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

// The drivers know no window: their device errors reach the main window's
// facade, the one in place at the time, through RaiseRegError.
TEST_F(MenuTest, DriversReportThroughTheMainWindowsFacade)
{
    azienda();
    frmMenu &m = prepara();
    MsgBoxRecorder::instance().clear();
    RaiseRegError(m.reg()->Stato(), 2, QStringLiteral("Carta esaurita"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Errore  2 - Carta esaurita"));

    // The new facade goes on with the program's state: the same port to lend.
    m.SostituisciFacciata(std::make_unique<Fiskora>(ctx));
    EXPECT_EQ(m.reg()->Stato().Comm1, &m.Comm1);
    // The spy belongs to one facade, so it is set up after the exchange, on the new one.
    QSignalSpy errori(m.reg(), &Fiskora::Errore);
    RaiseRegError(m.reg()->Stato(), 7, QStringLiteral("x"));
    EXPECT_EQ(errori.count(), 1);
    // The recorder was not cleared in between: one message from before the exchange and one from
    // after it make 2. A third would mean that the error was reported twice.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
}

TEST_F(MenuTest, ResizingKeepsTheMinimumAndTheRightHandGroup)
{
    azienda();
    frmMenu &m = prepara();
    // The preparation leaves the window maximised, so it must be restored before it can be given a
    // size.
    m.showNormal();
    QApplication::processEvents();
    // Whole-number division makes this 533 by 300, below the minimum in both directions. The
    // window must come back at 830 by 400.
    m.resize(8000 / 15, 300);
    QApplication::processEvents();
    EXPECT_EQ(m.width(), 12450 / 15);
    EXPECT_EQ(m.height(), 6000 / 15);
    // At a width of 900 cmdEsci must end at 880 and the language box 6 pixels to its left, since
    // 100 / 15 is cut to 6. The label and the change of user share the box's left edge, while
    // cmdConfigura stays at 672 for every width.
    for (int larghezza : {900, 1200, 1600}) {
        SCOPED_TRACE(larghezza);
        m.resize(larghezza, 600);
        QApplication::processEvents();
        EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdEsci")->x() + Controllo<vkMultiButton>(m, "cmdEsci")->width(),
                  m.width() - 300 / 15);
        EXPECT_EQ(Controllo<QComboBox>(m, "cbLingua")->x() + Controllo<QComboBox>(m, "cbLingua")->width(),
                  Controllo<vkMultiButton>(m, "cmdEsci")->x() - 100 / 15);
        EXPECT_EQ(Controllo<Label_Bexa>(m, "Label_Bexa")->x(), Controllo<QComboBox>(m, "cbLingua")->x());
        EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdCambioUtente")->x(), Controllo<QComboBox>(m, "cbLingua")->x());
        EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdConfigura")->x(), 10080 / 15);
    }
}

TEST_F(MenuTest, TitleShowsAMaximisedChildInUnicode)
{
    azienda();
    frmMenu &m = prepara();
    auto *figlio = new QWidget;
    // The long dash and the Greek letters do not exist in Latin-1, so a title that passed through
    // 8-bit text on the way would come out damaged.
    const QString titolo = QStringLiteral("Fattura n° 12 — Ελληνικά");
    figlio->setWindowTitle(titolo);
    QMdiSubWindow *s = m.AggiungiFinestra(figlio);
    s->show();
    Controllo<QMdiArea>(m, "MDIClient")->setActiveSubWindow(s);
    s->showMaximized();
    // Called without a text, CaptionW works the title out from the state of the active child, so
    // it is called again after each change of state. With a text, as at the end, it sets just
    // that.
    m.CaptionW();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quindaro - ") + titolo);
    s->showNormal();
    m.CaptionW();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Quindaro - ver. 3.1.9"));
    m.CaptionW(QStringLiteral("Negozio ★"));
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Negozio ★"));
}

TEST_F(MenuTest, ChangeOfUserClosesThePreviousUsersWindowsFirst)
{
    azienda();
    utente(QStringLiteral("Mario"), QStringLiteral("segreta"));
    frmMenu &m = prepara();
    // With this file the login needs no dialog. The name and the password differ in case from the
    // stored user on purpose: the login must still succeed, and the current user is then kept in
    // capitals as MARIO.
    autoLogin(QStringLiteral("mario"), QStringLiteral("SEGRETA"));

    // A window that keeps its unsaved changes keeps the old user too.
    class Rifiuta : public QWidget
    {
    public:
        explicit Rifiuta(AppContext &c) : ctx(c) {}
        AppContext &ctx;
        bool rifiuta = true;
    protected:
        // Ignoring the event keeps the window open; AnnullaUscita is what tells the rest of the
        // program that the closing was called off. The flag `rifiuta` lets the same window give
        // way later.
        void closeEvent(QCloseEvent *e) override
        {
            if (rifiuta) {
                ctx.AnnullaUscita = true;
                e->ignore();
            }
        }
    };
    auto *documento = new Rifiuta(ctx);
    m.AggiungiFinestra(documento)->show();
    m.cmdCambioUtente_Click();
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("ADMIN"));
    EXPECT_EQ(Controllo<QMdiArea>(m, "MDIClient")->subWindowList().size(), 1);

    // Only the window's own flag is turned round. AnnullaUscita is not reset by the test, so what
    // the first attempt left there must not stop the second.
    documento->rifiuta = false;
    m.cmdCambioUtente_Click();
    QApplication::processEvents();
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("MARIO"));
    EXPECT_TRUE(Controllo<QMdiArea>(m, "MDIClient")->subWindowList().isEmpty());
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(fine.empty());

    // Leaving the login without a user closes the program as the exit does.
    QFile::remove(programFile(QStringLiteral("Quindaro.ini")));
    // The file with the automatic login was removed first; otherwise Mario would be logged in
    // again and the dialog would not appear. The cancelled login leaves the current user's name as
    // it was, although the connection is closed.
    quandoModale("frmLogin", [](QDialog *d) { static_cast<frmLogin *>(d)->cmdCancel_Click(); });
    m.cmdCambioUtente_Click();
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_EQ(ctx.UtenteCorrente, QStringLiteral("MARIO"));
}

TEST_F(MenuTest, F2BeepsWithoutAVisibleMenu)
{
    azienda();
    frmMenu &m = prepara();
    // Counts the triggering of the action behind the key; the sound itself is not checked.
    QSignalSpy spy(Controllo<QAction>(m, "mnutest1"), &QAction::triggered);
    m.activateWindow();
    // A window's shortcut works only while that window is active, so the key is sent after the
    // activation has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    QTest::keyClick(&m, Qt::Key_F2);
    EXPECT_EQ(spy.count(), 1);
}

#include "Menu_test.moc"
