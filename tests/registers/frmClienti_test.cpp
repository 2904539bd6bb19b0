// The customer window driven as the user drives it: typing into its boxes,
// picking entries, saving, loading, closing, the VAT check and the search.
#include "registers/frmClienti.h"

#include "ClientiFixture.h"
#include "ServerVies.h"
#include "controls/button/vkMultiButton.h"
#include "data/modLingua.h"
#include "platform/iGrid.h"
#include "registers/ClientiLogica.h"
#include "registers/TestPIVA.h"
#include "registers/frmCercaClienti.h"
#include "support/Controlli.h"
#include "support/Guasto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// One customer window, open and active, is ready before each test of this fixture.
class frmClientiTest : public ClientiTest
{
protected:
    void SetUp() override
    {
        ClientiTest::SetUp();
        w = std::make_unique<frmClienti>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Typed keys and the checks made on leaving a box depend on real focus changes, which need
        // an active window. Without it the tests would fail for reasons of their own.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        // Process-wide, so it is switched off even when a test did not use it. The window goes
        // before the base fixture is torn down, because it was built on that fixture's context.
        ConsentiViesLocale(false);
        w.reset();
        ClientiTest::TearDown();
    }

    template <class T> T *c(const char *nome) { return Controllo<T>(*w, nome); }
    QLineEdit *box(const char *nome) { return c<QLineEdit>(nome); }
    QComboBox *lista(const char *nome) { return c<QComboBox>(nome); }
    bool abilitato(const char *nome) { return c<vkMultiButton>(nome)->isEnabled(); }

    // Selects the old content first, so the text replaces it. The focus change also makes the box
    // left behind run its own checks, which some tests rely on.
    void digita(const char *nome, const QString &testo)
    {
        QLineEdit *b = box(nome);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, testo);
    }
    // Picks the entry as a click in the open list does.
    void scegli(const char *nome, const QString &voce)
    {
        QComboBox *l = lista(nome);
        const int i = l->findText(voce);
        // A failed assertion here leaves just this helper, not the test, so it prints the entry
        // that was missing to explain the failures that follow.
        ASSERT_GE(i, 0) << voce.toStdString();
        l->setCurrentIndex(i);
    }
    // Fills a complete customer that the save accepts. The nation comes before the province
    // because the nation decides whether the province box can be used.
    void scriviCliente()
    {
        w->cmdNuovoCliente_Click();
        digita("txRagSoc", QStringLiteral("Ferramenta Bianchi & Figli"));
        digita("txIndirizzo", QStringLiteral("Via Roma 1"));
        digita("txCap", QStringLiteral("20121"));
        digita("txCitta", QStringLiteral("Milano"));
        scegli("cbNazione", QStringLiteral("ITALIA (IT)"));
        scegli("cbProvincia", QStringLiteral("Milano (MI)"));
        digita("txPartIva", QStringLiteral("01234567890"));
        digita("txPEC", QStringLiteral("bianchi@pec.it"));
    }

    std::unique_ptr<frmClienti> w;
};

} // namespace

TEST_F(frmClientiTest, ATypedCustomerIsSavedThenUpdated)
{
    // A window just opened has no edits and no loaded row, so there is nothing to save or to
    // delete.
    EXPECT_FALSE(abilitato("cmdSalva"));
    EXPECT_FALSE(abilitato("cmdElimina"));
    scriviCliente();
    EXPECT_TRUE(abilitato("cmdSalva"));
    // The new row's defaults: Italy as fiscal residence, company, e-invoices.
    EXPECT_EQ(lista("cbResFisc")->currentText(), QStringLiteral("ITALIA (IT)"));
    EXPECT_TRUE(c<QCheckBox>("ckFatEle")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("ckAzienda")->isChecked());

    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
    EXPECT_FALSE(abilitato("cmdSalva"));
    EXPECT_FALSE(abilitato("cmdElimina"));   // until the row is loaded again
    // The label holds the id of the row in the window. It reads 0 for a customer not yet stored
    // and takes the new id once the insert has succeeded.
    const qint64 id = c<QLabel>("lbID")->text().toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(campo(id, "CLI_RAGSOC"), QStringLiteral("Ferramenta Bianchi & Figli"));
    // The lists show name and code, as in "ITALIA (IT)", but the database receives the code alone.
    EXPECT_EQ(campo(id, "CLI_NAZIONE"), QStringLiteral("IT"));
    EXPECT_EQ(campo(id, "CLI_PROVINCIA"), QStringLiteral("MI"));
    EXPECT_EQ(campo(id, "CLI_RESFISC"), QStringLiteral("IT"));
    EXPECT_EQ(campo(id, "CLI_PARTIVA"), QStringLiteral("01234567890"));
    EXPECT_EQ(campo(id, "CLI_PEC"), QStringLiteral("bianchi@pec.it"));

    digita("txTel", QStringLiteral("02 123456"));
    c<QTextEdit>("txNote")->setFocus();
    QTest::keyClicks(c<QTextEdit>("txNote"), QStringLiteral("chiuso il lunedi"));
    w->cmdSalva_Click();
    // Still one row: with an id in the window the second save updates that customer instead of
    // inserting another.
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 1);
    EXPECT_EQ(campo(id, "CLI_TEL"), QStringLiteral("02 123456"));
    EXPECT_EQ(campo(id, "CLI_NOTE"), QStringLiteral("chiuso il lunedi"));
}

TEST_F(frmClientiTest, AFailedSaveKeepsTheEditsAndTheWindowModified)
{
    scriviCliente();
    // Inserts into CLIENTI fail from here until togli(), so the form is valid and the failure
    // comes from the database.
    Guasto guasto(db, QStringLiteral("BEFORE INSERT ON CLIENTI"));
    w->cmdSalva_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 0);
    EXPECT_TRUE(abilitato("cmdSalva"));
    EXPECT_EQ(box("txRagSoc")->text(), QStringLiteral("Ferramenta Bianchi & Figli"));
    EXPECT_EQ(lista("cbNazione")->currentText(), QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(lista("cbProvincia")->currentText(), QStringLiteral("Milano (MI)"));
    // The id must stay 0 after a failed insert. Otherwise the next attempt would try to update a
    // row that does not exist.
    EXPECT_EQ(c<QLabel>("lbID")->text(), QStringLiteral("0"));

    // Once the database takes it again, the same edits are saved.
    guasto.togli();
    w->cmdSalva_Click();
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_RAGSOC = 'Ferramenta Bianchi & Figli'")), 1);
    EXPECT_FALSE(abilitato("cmdSalva"));
}

TEST_F(frmClientiTest, ARefusedSaveTellsWhyAndWritesNothing)
{
    scriviCliente();
    c<QCheckBox>("ckAzienda")->setChecked(false);   // a private person needs both names
    // The postcode is emptied as well, yet the message list holds one entry: the refusal about the
    // missing second name comes alone.
    box("txCap")->clear();
    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QLatin1String(TestiClienti::kPersonaFisica)});
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 0);
    EXPECT_TRUE(abilitato("cmdSalva"));

    // A foreign fiscal residence with e-invoices gets the foreign recipient code.
    digita("txRagSoc2", QStringLiteral("Luigi"));
    scegli("cbResFisc", QStringLiteral("GERMANIA (DE)"));
    // A typed recipient code does not survive a foreign residence: the save replaces ABC1234 with
    // seven X and fills the empty postcode with 00000, in the boxes as well as before writing.
    digita("txIdUni", QStringLiteral("ABC1234"));
    w->cmdSalva_Click();
    EXPECT_EQ(box("txCap")->text(), QStringLiteral("00000"));
    EXPECT_EQ(box("txIdUni")->text(), QStringLiteral("XXXXXXX"));
    // Needs no condition, since the refused save wrote nothing and the table holds this one row.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_IDUNI FROM CLIENTI")).toString(), QStringLiteral("XXXXXXX"));
    // Back to Italy as residence, the foreign code goes.
    scegli("cbResFisc", QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(box("txIdUni")->text(), QString());
}

TEST_F(frmClientiTest, LoadingFollowsTheNationRules)
{
    // The row carries a postcode and an Italian province although its nation is France, so the
    // load has something to drop.
    const qint64 francese = cliente(
        QStringLiteral("CLI_RAGSOC, CLI_CAP, CLI_NAZIONE, CLI_PROVINCIA, CLI_LIS, CLI_SCONTO, CLI_ESIGIVA, CLI_RESFISC"),
        {QStringLiteral("Dupont"), QStringLiteral("75001"), QStringLiteral("FR"), QStringLiteral("MI"), 2, 5.0,
         QStringLiteral("S"), QStringLiteral("FR")});
    const qint64 italiano = cliente(QStringLiteral("CLI_RAGSOC, CLI_CAP, CLI_NAZIONE, CLI_PROVINCIA"),
                                    {QStringLiteral("Rossi"), QStringLiteral("10100"), QStringLiteral("IT"),
                                     QStringLiteral("to")});
    // The nation code is stored in lower case, which does not count as Italy.
    const qint64 ignoto = cliente(QStringLiteral("CLI_RAGSOC, CLI_NAZIONE"), {QStringLiteral("Strano"), QStringLiteral("it")});

    w->CaricaCliente(francese);
    EXPECT_EQ(lista("cbNazione")->currentText(), QStringLiteral("FRANCIA (FR)"));
    EXPECT_FALSE(lista("cbProvincia")->isEnabled());
    EXPECT_EQ(lista("cbProvincia")->currentIndex(), -1);
    EXPECT_EQ(box("txCap")->text(), QString());   // the stored postcode goes with the foreign nation
    EXPECT_EQ(lista("cbListino")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(box("txSconto")->text(), QStringLiteral("5,00"));
    // The box is ticked because the row stores "S" in CLI_ESIGIVA.
    EXPECT_TRUE(c<QCheckBox>("ckSplitPay")->isChecked());
    EXPECT_EQ(lista("cbResFisc")->currentText(), QStringLiteral("FRANCIA (FR)"));
    // Filling the boxes from the database fires their change signals too, and these must not count
    // as edits. The delete button is enabled because a stored row is now loaded.
    EXPECT_FALSE(abilitato("cmdSalva"));
    EXPECT_TRUE(abilitato("cmdElimina"));

    // The province is matched in any case; the nation code exactly.
    w->CaricaCliente(italiano);
    EXPECT_TRUE(lista("cbProvincia")->isEnabled());
    EXPECT_EQ(lista("cbProvincia")->currentText(), QStringLiteral("Torino (TO)"));
    EXPECT_EQ(box("txCap")->text(), QStringLiteral("10100"));
    // Loaded again just to leave the province box disabled. The unknown nation that follows
    // changes nothing there, which could not be told apart after the Italian row.
    w->CaricaCliente(francese);
    w->CaricaCliente(ignoto);
    EXPECT_EQ(lista("cbNazione")->currentText(), QString());
    EXPECT_FALSE(lista("cbProvincia")->isEnabled());   // as the row before left it
    EXPECT_FALSE(abilitato("cmdSalva"));
}

TEST_F(frmClientiTest, TheKeysOfTheListsAndTheNationTypeAhead)
{
    scegli("cbListino", QStringLiteral("4"));
    // The price list is emptied with Delete and the province with the point key; either way no
    // entry is left chosen.
    QTest::keyClick(lista("cbListino"), Qt::Key_Delete);
    EXPECT_EQ(lista("cbListino")->currentIndex(), -1);
    scegli("cbProvincia", QStringLiteral("Roma (RM)"));
    QTest::keyClick(lista("cbProvincia"), Qt::Key_Period);
    EXPECT_EQ(lista("cbProvincia")->currentIndex(), -1);

    QComboBox *nazione = lista("cbNazione");
    nazione->setFocus();
    QTest::keyClicks(nazione->lineEdit(), QStringLiteral("fr"));
    EXPECT_EQ(nazione->currentText(), QStringLiteral("fr"));
    // Refilling the list while typing must not complete the text or move the cursor, or the next
    // letter would end up in the wrong place.
    EXPECT_EQ(nazione->lineEdit()->cursorPosition(), 2);
    // Without this an empty list would pass the loop below without checking anything.
    ASSERT_GT(nazione->count(), 0);
    for (int i = 0; i < nazione->count(); ++i)
        EXPECT_TRUE(nazione->itemText(i).startsWith(QStringLiteral("FR"))) << nazione->itemText(i).toStdString();
    nazione->hidePopup();
    EXPECT_TRUE(abilitato("cmdSalva"));
}

// The nation typed and taken with the keyboard, the keys sent to the box's
// text and, as the keyboard sends them, to the window: Escape closes the list
// and keeps the text, Enter takes the best match; either way the next click
// on a button of the window acts at once.
TEST_F(frmClientiTest, EnterInTheNationListTakesTheBestMatch)
{
    QComboBox *nazione = lista("cbNazione");
    vkMultiButton *salva = c<vkMultiButton>("cmdSalva");
    QWindow *finestra = w->windowHandle();
    // The click goes to the window at the button's position, as a real one does. A list still
    // holding the mouse would swallow it, which a click sent to the button itself would not
    // reveal.
    auto clicca = [&](QWidget *pulsante) {
        QTest::mouseClick(finestra, Qt::LeftButton, {}, pulsante->mapTo(w.get(), pulsante->rect().center()));
    };
    // The first pass sends keys to the text box and the second to the window, because keys may
    // take a different path while a list is open.
    for (const bool tastiera : {false, true}) {
        SCOPED_TRACE(tastiera ? "keys to the window" : "keys to the text");
        auto tasto = [&](Qt::Key k) {
            if (tastiera)
                QTest::keyClick(finestra, k);
            else
                QTest::keyClick(nazione->lineEdit(), k);
        };
        auto scrivi = [&](const char *testo) {
            nazione->setFocus();
            nazione->lineEdit()->selectAll();
            if (!tastiera)
                QTest::keyClicks(nazione->lineEdit(), QLatin1String(testo));
            // The test on "tastiera" is part of the loop condition, so in the first pass the loop
            // does nothing and the text is not typed twice.
            for (const char *p = testo; tastiera && *p; ++p)
                QTest::keyClick(finestra, *p);
            // Stops the helper early if the text was completed or the list did not open, since
            // Escape and Enter would then test nothing.
            ASSERT_EQ(nazione->currentText(), QLatin1String(testo));
            ASSERT_TRUE(nazione->view()->isVisible());
        };
        // A different name in each pass lets the count at the end find the row of that pass alone.
        const QString nome = tastiera ? QStringLiteral("Rossi tastiera") : QStringLiteral("Rossi testo");
        w->cmdNuovoCliente_Click();
        digita("txRagSoc", nome);

        scrivi("ITAL");
        tasto(Qt::Key_Escape);
        EXPECT_EQ(nazione->currentText(), QStringLiteral("ITAL"));
        // The text remains but nothing is chosen. The save that follows is therefore refused with
        // the message about the nation, which also proves that the first click arrived.
        EXPECT_EQ(nazione->currentIndex(), -1);
        EXPECT_FALSE(nazione->view()->isVisible());
        EXPECT_TRUE(w->isVisible());
        MsgBoxRecorder::instance().clear();
        clicca(salva);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QLatin1String(TestiClienti::kNazione)});

        scrivi("ITAL");
        tasto(Qt::Key_Return);
        EXPECT_EQ(nazione->currentText(), QStringLiteral("ITALIA (IT)"));
        EXPECT_GE(nazione->currentIndex(), 0);
        EXPECT_FALSE(nazione->view()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Taken as a pick: Italy opens the province, and the list stays shut.
        EXPECT_TRUE(lista("cbProvincia")->isEnabled());
        // A list reopened by an event still waiting in the queue would show up only after this.
        QApplication::processEvents();
        EXPECT_FALSE(nazione->view()->isVisible());

        scegli("cbProvincia", QStringLiteral("Roma (RM)"));
        MsgBoxRecorder::instance().clear();
        clicca(salva);
        // No message and exactly one stored row: the click after Enter reached the button, and the
        // nation was saved by its code.
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
        EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_RAGSOC = ? AND CLI_NAZIONE = 'IT'"), {nome}), 1);
        EXPECT_FALSE(abilitato("cmdSalva"));
    }
}

TEST_F(frmClientiTest, ClosingAsksOnlyAboutUnsavedEdits)
{
    const qint64 id = cliente(QStringLiteral("CLI_RAGSOC, CLI_NAZIONE"), {QStringLiteral("Rossi"), QStringLiteral("IT")});
    w->CaricaCliente(id);
    // A loaded customer without changes closes without a question.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Closing just hid the window, which the fixture still owns, so it can be shown again with its
    // customer.
    w->show();
    digita("txCitta", QStringLiteral("Torino"));
    // The question is asked inside close(), so its answer has to be waiting already.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    EXPECT_FALSE(w->close());
    // A refused close also raises a flag in the shared context, beyond the return value of
    // close().
    EXPECT_TRUE(ctx.AnnullaUscita);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("DATIMODIFICATIINUSCITA")));
    // No is the default answer, so a hasty Enter keeps the edits.
    EXPECT_EQ(MsgBoxRecorder::instance().last().defaultAnswer(), MsgBoxAnswer::kNo);
    EXPECT_EQ(box("txCitta")->text(), QStringLiteral("Torino"));

    // The new-row action asks the same; Yes drops the edits.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w->cmdNuovoCliente_Click();
    EXPECT_EQ(box("txCitta")->text(), QStringLiteral("Torino"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdNuovoCliente_Click();
    EXPECT_EQ(box("txCitta")->text(), QString());
    // After the edits are dropped the id is 0 again, so the next save would insert a new customer
    // and not overwrite the loaded one.
    EXPECT_EQ(c<QLabel>("lbID")->text(), QStringLiteral("0"));
}

TEST_F(frmClientiTest, TheRecipientCodeIsCleanedWhenLeft)
{
    // Five characters are put in upper case, then refused, and the focus returns to the box. The
    // seven of "ab.12-c" further down pass.
    digita("txIdUni", QStringLiteral("abcde"));
    box("txPEC")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box("txIdUni")->text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QLatin1String(TestiClienti::kIdUni)});
    EXPECT_TRUE(box("txIdUni")->hasFocus());

    // The point stays and the hyphen becomes a space, so the length remains seven and the code is
    // accepted.
    digita("txIdUni", QStringLiteral("ab.12-c"));
    // Typing into the discount box takes the focus from the recipient code, which starts its
    // check.
    digita("txSconto", QStringLiteral("10"));
    QApplication::processEvents();
    EXPECT_EQ(box("txIdUni")->text(), QStringLiteral("AB.12 C"));
    // The count is still one, from the code refused before; the accepted one adds no message.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    box("txPEC")->setFocus();
    EXPECT_EQ(box("txSconto")->text(), QStringLiteral("10,00"));
}

TEST_F(frmClientiTest, DeleteRefusedForACustomerWithDocuments)
{
    const qint64 conDoc = cliente(QStringLiteral("CLI_RAGSOC, CLI_NAZIONE"), {QStringLiteral("Rossi"), QStringLiteral("IT")});
    const qint64 senza = cliente(QStringLiteral("CLI_RAGSOC, CLI_NAZIONE"), {QStringLiteral("Verdi"), QStringLiteral("IT")});
    // One document that refers to the customer is enough to block the delete.
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_CLI_ID) VALUES ('F', 7, ?)"), {conDoc});

    w->CaricaCliente(conDoc);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdElimina_Click();
    // Only the last message is compared, whatever was asked before it. The count then shows that
    // both customers are still stored.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("CLIENTENONELIMINABILE")));
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI")), 2);

    w->CaricaCliente(senza);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdElimina_Click();
    EXPECT_EQ(db.count(QStringLiteral("CLIENTI"), QStringLiteral("CLI_ID = ?"), {senza}), 0);
    // After a delete the window is emptied as for a new customer, so the deleted row cannot be
    // saved again from what was left in the boxes.
    EXPECT_EQ(box("txRagSoc")->text(), QString());
    EXPECT_EQ(c<QLabel>("lbID")->text(), QStringLiteral("0"));
    EXPECT_FALSE(abilitato("cmdElimina"));
    EXPECT_FALSE(abilitato("cmdSalva"));
}

TEST_F(frmClientiTest, TheVatCheckTellsItsThreeOutcomes)
{
    ServerVies server;
    // The check is directed to a server inside the test instead of the public VIES service. Both
    // steps are needed: the local address is permitted here and written to the settings on the
    // next line.
    ConsentiViesLocale(true);
    PutIniData(QLatin1String(kChiaveEndpointVies), server.endpoint(), QStringLiteral("CONFIG"));
    w->cmdNuovoCliente_Click();
    scegli("cbNazione", QStringLiteral("GERMANIA (DE)"));
    // The number is typed with a country code that is not the chosen nation's. The code is cut
    // off, and the request must carry DE from the nation box and 123456789 from this one.
    digita("txPartIva", QStringLiteral("IT123456789"));
    ASSERT_TRUE(abilitato("cmdVerificaPIVA"));

    struct Caso { int stato; QByteArray corpo; QString messaggio; };
    const Caso casi[] = {
        {200, ServerVies::esito(true), Traduci(QStringLiteral("PIVAPRESENTESUVIES"))},
        {200, ServerVies::esito(false), Traduci(QStringLiteral("PIVANONPRESENTESUVIES"))},
        {500, ServerVies::guasto("MS_UNAVAILABLE"),
         QString::fromUtf8(TestiClienti::kNonVerificabile) + QStringLiteral("\nMS_UNAVAILABLE")},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.messaggio.toStdString());
        // The reply is prepared before the click, because the request is made and answered inside
        // it.
        server.rispondi(k.stato, k.corpo);
        MsgBoxRecorder::instance().clear();
        w->cmdVerificaPIVA_Click();
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{k.messaggio});
        // The box keeps the number alone, and that went with the nation's code.
        EXPECT_EQ(box("txPartIva")->text(), QStringLiteral("123456789"));
        EXPECT_TRUE(server.corpo.contains("<ins0:countryCode>DE</ins0:countryCode>"));
        EXPECT_TRUE(server.corpo.contains("<ins0:vatNumber>123456789</ins0:vatNumber>"));
        // The window must be usable again after each outcome, the failed request included.
        EXPECT_TRUE(w->isEnabled());
    }

    // A nation without a code disables the button and asks nothing.
    lista("cbNazione")->setEditText(QStringLiteral("ATLANTIDE"));
    // The count of requests is taken before the click. Finding it unchanged afterwards proves that
    // nothing was sent, not just that nothing was shown.
    const int richieste = server.richieste;
    MsgBoxRecorder::instance().clear();
    w->cmdVerificaPIVA_Click();
    EXPECT_FALSE(abilitato("cmdVerificaPIVA"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(server.richieste, richieste);
}

TEST_F(frmClientiTest, TheSearchLoadsTheChosenRow)
{
    // Both rows contain "angolo", one as customer and one as supplier, with -1 as yes and 0 as no.
    // The text alone would find two, so the type button has to reduce them to one.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA, CLI_NAZIONE, CLI_ISCLI, CLI_ISFOR"),
            {QStringLiteral("Bar dell'Angolo"), QStringLiteral("di Gino"), QStringLiteral("Parma"), QStringLiteral("IT"), -1, 0});
    const qint64 fornitore =
        cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA, CLI_NAZIONE, CLI_ISCLI, CLI_ISFOR"),
                {QStringLiteral("Angolo Forniture"), QStringLiteral("srl"), QStringLiteral("Parma"), QStringLiteral("IT"),
                 0, -1});

    // Starts at -1, so a search window that did not open is told apart from a search without
    // results.
    int righe = -1;
    // The search window is modal and blocks the click that opens it. The whole visit, from typing
    // to choosing, is therefore queued first and runs in that window's event loop.
    QTimer::singleShot(0, [&] {
        auto *cerca = qobject_cast<frmCercaClienti *>(QApplication::activeModalWidget());
        ASSERT_NE(cerca, nullptr);
        QLineEdit *testo = Controllo<QLineEdit>(*cerca, "txTesto");
        testo->setFocus();
        QTest::keyClicks(testo, QStringLiteral("angolo"));
        Controllo<QRadioButton>(*cerca, "opTipo2")->click();
        cerca->cmdCerca_Click();
        iGrid *g = Controllo<iGrid>(*cerca, "iGridCli");
        righe = g->RowCount();
        g->SetCurRow(1);
        cerca->cmdSeleziona_Click();
    });
    // An unsaved edit makes the window ask before it searches; the queued Yes lets the search go
    // on.
    digita("txRagSoc", QStringLiteral("modifica"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdCercaCliente_Click();
    EXPECT_EQ(righe, 1);
    EXPECT_EQ(c<QLabel>("lbID")->text().toLongLong(), fornitore);
    EXPECT_EQ(box("txRagSoc")->text(), QStringLiteral("Angolo Forniture"));
    EXPECT_FALSE(abilitato("cmdSalva"));
    EXPECT_TRUE(abilitato("cmdElimina"));

    // A cancelled search leaves content and state as they were.
    digita("txCitta", QStringLiteral("Fidenza"));
    QTimer::singleShot(0, [] {
        if (auto *cerca = qobject_cast<frmCercaClienti *>(QApplication::activeModalWidget()))
            cerca->cmdAnnulla_Click();
    });
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdCercaCliente_Click();
    EXPECT_EQ(box("txCitta")->text(), QStringLiteral("Fidenza"));
    EXPECT_TRUE(abilitato("cmdSalva"));
}

// Uses the base fixture, since the search window works without a customer window behind it.
TEST_F(ClientiTest, TheSearchWindowKeepsItsStateAndReturnsItsChoiceInTheTag)
{
    cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA"),
            {QStringLiteral("Bianchi"), QStringLiteral("Anna"), QStringLiteral("Lodi")});
    const qint64 id = cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_CITTA"),
                              {QStringLiteral("Albertini"), QStringLiteral("Carlo"), QStringLiteral("Lodi")});
    frmCercaClienti cerca(ctx);
    cerca.show();
    EXPECT_EQ(cerca.windowTitle(), Traduci(QStringLiteral("RICERCACLIENTI")));
    iGrid *g = Controllo<iGrid>(cerca, "iGridCli");
    EXPECT_EQ(g->ColCount(), 9);
    EXPECT_FALSE(g->ColVisible(QStringLiteral("CLI_ID")));
    EXPECT_EQ(g->RowCount(), 0);   // nothing is searched at opening

    QTest::keyClicks(Controllo<QLineEdit>(cerca, "txTesto"), QStringLiteral("lodi"));
    cerca.cmdCerca_Click();
    // The lower-case text matches the city of both customers, not their names.
    ASSERT_EQ(g->RowCount(), 2);
    // The rows come ordered by name: Albertini was inserted second and stands first.
    EXPECT_EQ(g->CellValue(1, QStringLiteral("CLI_RAGSOC")).toString(), QStringLiteral("Albertini"));

    // No current row: the button does nothing.
    g->SetCurRow(0);
    cerca.cmdSeleziona_Click();
    EXPECT_TRUE(cerca.isVisible());
    EXPECT_EQ(cerca.tag(), QString());

    g->SetCurRow(1);
    cerca.cmdSeleziona_Click();
    EXPECT_FALSE(cerca.isVisible());
    EXPECT_EQ(cerca.tag(), QString::number(id));
    // The hidden window keeps its current row, so the caller can read other cells of the choice
    // and not just the id in the tag.
    EXPECT_EQ(cerca.CellaCorrente(QStringLiteral("CLI_RAGSOC2")), QStringLiteral("Carlo"));

    // Shown again it keeps text and rows; a cancel leaves no old result.
    cerca.show();
    EXPECT_EQ(Controllo<QLineEdit>(cerca, "txTesto")->text(), QStringLiteral("lodi"));
    EXPECT_EQ(g->RowCount(), 2);
    // Escape works as a cancel: it hides the window and clears the id left by the earlier choice,
    // which a caller would otherwise take for a new one.
    QTest::keyClick(&cerca, Qt::Key_Escape);
    EXPECT_FALSE(cerca.isVisible());
    EXPECT_EQ(cerca.tag(), QString());
}
