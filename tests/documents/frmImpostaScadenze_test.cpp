// The payment-schedule editor driven as the user drives it: amounts and dates
// typed into the grid, means picked from the list, rows added and deleted,
// the total checked on confirm, the date picker on a due date; and what the
// schedule holds after a confirm or a cancel.
#include "documents/frmImpostaScadenze.h"

#include "DocumentiDb.h"
#include "controls/button/vkMultiButton.h"
#include "data/modLingua.h"
#include "platform/Clock.h"
#include "platform/iGrid.h"
#include "shell/frmCalendario.h"
#include "shell/ModIni.h"
#include "support/Controlli.h"
#include "support/Tastiera.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using namespace ColonneScadenze;

// Stands in for today: the fixture's clock is set to this date, so a new row's due date and the
// dates built with addDays stay the same on whatever day the suite runs.
const QDate kOggi(2026, 3, 14);

// Builds one schedule entry from whole euros. Amounts with cents are set afterwards through
// Currency::fromRaw, which counts ten-thousandths: 2505000 is 250,50. Elettronico is not set here,
// so it keeps the default of RigaScadenza.
RigaScadenza scadenza(const char *descrizione, qint32 mezzo, const char *descMezzo, qint64 euro, QDate data,
                      bool pagato = false)
{
    RigaScadenza s;
    s.Descrizione = QString::fromUtf8(descrizione);
    s.MezPag = mezzo;
    s.DescMezzo = QString::fromUtf8(descMezzo);
    s.Importo = Currency::fromUnits(euro);
    s.DataScadenza = data;
    s.Pagato = pagato;
    return s;
}

// Runs `azione` once the dialog of type D is the active modal window, then
// closes it if the action left it open.
template <class D> void quandoAperto(const std::function<void(D &)> &azione, bool &visto)
{
    // The zero timer is queued before the caller opens the dialog and fires inside that dialog's
    // own event loop. The action is copied into the lambda, but `visto` is held by reference, so
    // the caller's flag must still exist when the timer fires.
    QTimer::singleShot(0, [azione, &visto] {
        // A missing dialog, or one of another type on top, makes the timer give up without
        // touching `visto`, which is how the caller learns that the action never ran.
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Set before the action runs, so a failed ASSERT inside the action, which just returns
        // from the lambda, still counts as the dialog having been seen.
        visto = true;
        azione(*d);
        // Without this an action that returns early would leave the modal loop running and the
        // test would hang. Tests that never press a button rely on it too: their dialog ends as
        // Rejected.
        if (d->isVisible())
            d->done(QDialog::Rejected);
    });
}

// Fixture shared by the schedule tests: it prepares the language file, an extra means of payment
// and a fixed clock, and offers helpers that drive the modal editor through its grid and buttons.
class Scadenze : public DocumentiDb
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use its database and
        // folders.
        DocumentiDb::SetUp();
        // QFile::copy does not overwrite, so this fails if the program folder already holds a
        // language.dat. The captions and messages are compared in Italian, hence the assertion
        // before any test body runs.
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        // A means with no days given: paid at once.
        db.exec(QStringLiteral("INSERT INTO MEZZI (ME_CODE, ME_DESCRIZIONE, ME_GIORNISCADENZA, ME_MP) "
                               "VALUES (10, 'Buono', NULL, NULL)"));
        m_orologio.set(QDateTime(kOggi, QTime(9, 30)));
        // The application keeps a pointer to the fixture's clock rather than owning one, so
        // TearDown must take it back before the fixture is destroyed.
        setAppClock(&m_orologio);
    }
    void TearDown() override { setAppClock(nullptr); }

    // The document window's schedule button over `s`; `mentre` acts on the
    // open editor.
    bool modifica(TabellaScadenze &s, qint64 totaleEuro, const std::function<void(frmImpostaScadenze &)> &mentre)
    {
        bool visto = false;
        // Must be armed before ImpostaScadenze, which does not return until the editor is closed;
        // armed afterwards, `mentre` would find no dialog to act on.
        quandoAperto<frmImpostaScadenze>(mentre, visto);
        const bool confermato = ImpostaScadenze(ctx, s, Currency::fromUnits(totaleEuro), nullptr);
        // Catches an editor that never opened, where none of the checks inside `mentre` would have
        // run and the test could pass for nothing.
        EXPECT_TRUE(visto);
        return confermato;
    }

    static iGrid *griglia(frmImpostaScadenze &d) { return Controllo<iGrid>(d, "iGrid"); }
    static void clic(QWidget &d, const char *pulsante)
    {
        // Sends a real click to the button found by its object name, so the dialog's own handlers
        // run. It takes a plain QWidget so that it serves both the schedule editor and the
        // calendar.
        QTest::mouseClick(Controllo<vkMultiButton>(d, pulsante), Qt::LeftButton);
    }
    // Opens the cell's editor with F2 and types `testo` over what it shows,
    // then Enter.
    static void scrivi(iGrid *g, int riga, const char *colonna, const QString &testo)
    {
        g->SetCurCell(riga, colonna);
        g->SetFocus();
        QTest::keyClick(g->view(), Qt::Key_F2);
        // The editor widget exists just while the cell is being edited, so it is fetched after F2.
        // The cast also checks that the column is edited as text and not from a list.
        auto *editor = qobject_cast<QLineEdit *>(g->EditorWidget());
        // ASSERT in a helper returns from the helper alone; the test goes on, and the checks after
        // the call then fail against the old cell value.
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, testo);
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter must end the edit whether the value is taken or refused. The refused cases of
        // EditedCellsAreCheckedByColumn pass through here as well, so a refusal may not leave the
        // editor open.
        EXPECT_FALSE(g->IsEditing());
    }
    // Picks the means shown as `mezzo` from the cell's list with the keyboard.
    static void scegliMezzo(iGrid *g, int riga, const char *mezzo)
    {
        g->SetCurCell(riga, kMezzo);
        g->SetFocus();
        QTest::keyClick(g->view(), Qt::Key_F2);
        auto *lista = qobject_cast<QComboBox *>(g->EditorWidget());
        ASSERT_NE(lista, nullptr);
        // The entry is looked up by its shown text, so a test does not depend on the order of the
        // list. A text that is not there gives -1 and stops the helper before it could select
        // nothing.
        const int voce = lista->findText(QString::fromUtf8(mezzo));
        ASSERT_GE(voce, 0) << mezzo;
        lista->setCurrentIndex(voce);
        // Setting the index changes just the open list; Enter is what commits the choice to the
        // cell.
        QTest::keyClick(lista, Qt::Key_Return);
    }
    static QRect cella(iGrid *g, int riga, const char *colonna)
    {
        QTableView *v = g->view();
        // The grid counts rows and columns from 1 and the Qt model from 0, hence the two
        // subtractions: row 1 of the grid is model row 0. The rectangle is in viewport
        // coordinates, so clicks aimed with it must go to the viewport and not to the view.
        return v->visualRect(v->model()->index(riga - 1, g->ColIndex(colonna) - 1));
    }
    static bool spuntato(iGrid *g, int riga, const char *colonna)
    {
        return g->CellValue(riga, colonna).toInt() != 0;
    }
    // Expected messages are looked up by key through the same translation call the program has, so
    // the tests compare which message was shown and not its exact wording.
    static QString testo(const char *chiave) { return Traduci(QLatin1String(chiave)); }

    ManualClock m_orologio;
};

TEST_F(Scadenze, OpensOnTheInstalmentsWithAmountsAndCancelKeepsThem)
{
    TabellaScadenze s;
    s[0] = scadenza("FATTURA 12", 1, "Contanti", 100, QDate(2026, 3, 14), true);
    s[1] = scadenza("FATTURA 12", 5, "Bonifico", 0, QDate(2026, 4, 1));   // no amount: no row
    s[2] = scadenza("FATTURA 12", 6, "Ricevuta bancaria", 250, QDate(2026, 5, 31));
    s[2].Importo = Currency::fromRaw(2505000);   // 250,50
    // A copy taken after the last change to `s`, to compare with once the editor has been
    // cancelled.
    const TabellaScadenze prima = s;

    // The total passed in, 351, differs on purpose from the 350,50 of the rows: opening and
    // cancelling must work on a schedule that does not add up.
    EXPECT_FALSE(modifica(s, 351, [&](frmImpostaScadenze &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Scadenze"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdAggiungiRiga")->Caption(), QStringLiteral("Aggiungi riga"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdEliminaRiga")->Caption(), QStringLiteral("Elimina riga"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdAnnulla")->Caption(), QStringLiteral("Annulla"));
        EXPECT_EQ(Controllo<vkMultiButton>(d, "cmdConferma")->Caption(), QStringLiteral("Conferma"));
        iGrid *g = griglia(d);
        ASSERT_EQ(g->ColCount(), 6);
        const QStringList intestazioni{g->ColHeaderText(1), g->ColHeaderText(2), g->ColHeaderText(3),
                                       g->ColHeaderText(4), g->ColHeaderText(5)};
        EXPECT_EQ(intestazioni, (QStringList{QStringLiteral("Descrizione"), QStringLiteral("Mezzo di pagamento"),
                                             QStringLiteral("Importo"), QStringLiteral("Pagato"),
                                             QStringLiteral("Scadenza")}));
        // The sixth column carries the electronic flag as hidden data, which is why the headers
        // are read up to the fifth.
        EXPECT_FALSE(g->ColVisible(kElettronico));
        // Entry 1 has no amount and is skipped, so grid row 2 shows entry 2 of the array. Row
        // number and array index therefore do not simply differ by one.
        ASSERT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->CellText(1, kMezzo), QStringLiteral("Contanti"));
        EXPECT_EQ(g->CellText(1, kImporto), QStringLiteral("100,00"));
        EXPECT_TRUE(spuntato(g, 1, kPagato));
        EXPECT_EQ(g->CellText(2, kImporto), QStringLiteral("250,50"));
        EXPECT_EQ(g->CellText(2, kScadenza), QStringLiteral("31/05/2026"));
        // 100,00 plus 250,50 is 350,50, or 3505000 in ten-thousandths.
        EXPECT_EQ(d.TotaleScadenze(), Currency::fromRaw(3505000));
        // The list offers every means in code order.
        const iGridComboList *mezzi = g->ComboLists().Item(QStringLiteral("MEZZI"));
        ASSERT_NE(mezzi, nullptr);
        EXPECT_EQ(mezzi->Count(), 10);
        EXPECT_EQ(mezzi->ItemText(1), QStringLiteral("Contanti"));
        // The means inserted by SetUp has code 10, so it closes a list sorted by code. Its
        // presence also shows that the list is read from the table.
        EXPECT_EQ(mezzi->ItemText(10), QStringLiteral("Buono"));
        // An edit before the cancel changes nothing either.
        scrivi(g, 1, kImporto, QStringLiteral("101"));
        clic(d, "cmdAnnulla");
        EXPECT_FALSE(d.isVisible());
    }));
    // Compares the whole array and not just the visible rows, so that a cancel which rewrote or
    // cleared the skipped entry would show up too.
    for (int i = 0; i < kRigheScadenze; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[size_t(i)].Importo, prima[size_t(i)].Importo);
        EXPECT_EQ(s[size_t(i)].DescMezzo, prima[size_t(i)].DescMezzo);
    }

    // The close box is a cancel as well; a schedule without amounts opens empty.
    TabellaScadenze vuota;
    EXPECT_FALSE(modifica(vuota, 0, [](frmImpostaScadenze &d) {
        EXPECT_EQ(griglia(d)->RowCount(), 0);
        d.close();
    }));
}

TEST_F(Scadenze, ConfirmRefusesATotalOtherThanTheDocumentsAndWritesTheRows)
{
    TabellaScadenze s;
    s[0] = scadenza("FATTURA 7/A", 6, "Ricevuta bancaria", 1000, QDate(2026, 4, 30));
    EXPECT_TRUE(modifica(s, 1000, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        // The amount of the new row is left empty, so the total is still 1000 here and the cases
        // below start from a schedule that matches.
        clic(d, "cmdAggiungiRiga");
        ASSERT_EQ(g->RowCount(), 2);
        // The new row: the text of the row above, the first means, today.
        EXPECT_EQ(g->CurRow(), 2);
        EXPECT_EQ(g->ColKey(g->CurCol()), kDescrizione);
        EXPECT_EQ(g->CellText(2, kDescrizione), QStringLiteral("FATTURA 7/A"));
        EXPECT_EQ(g->CellText(2, kMezzo), QStringLiteral("Contanti"));
        EXPECT_EQ(g->CellText(2, kScadenza), QStringLiteral("14/03/2026"));
        EXPECT_EQ(g->CellText(2, kImporto), QString());
        EXPECT_FALSE(spuntato(g, 2, kPagato));

        // A null row text means that row is left as the previous case set it, so the cases build
        // on one another and their order matters. `coda` is the difference expected at the end of
        // the message.
        struct Caso { const char *riga1, *riga2, *coda; };
        // Against a total of 1000: 1000 + 10 is 10,00 over; 980 + 10 is 10,00 short; 989,99 + 10
        // is 999,99, short by a single cent, which shows that no rounding tolerance is applied.
        const Caso casi[] = {{nullptr, "10", " (10,00 in pi\u00F9)"}, {"980", nullptr, " (-10,00 in meno)"},
                             {"989,99", nullptr, " (-0,01 in meno)"}};
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.riga1 ? c.riga1 : "-") + " " + (c.riga2 ? c.riga2 : "-"));
            if (c.riga1)
                scrivi(g, 1, kImporto, QString::fromUtf8(c.riga1));
            if (c.riga2)
                scrivi(g, 2, kImporto, QString::fromUtf8(c.riga2));
            // Cleared after the typing and before the click, so the count of one belongs to the
            // confirm alone.
            MsgBoxRecorder::instance().clear();
            clic(d, "cmdConferma");
            // A refused confirm leaves the editor open with the typed rows in place, which lets
            // the next case go on from them.
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
            EXPECT_EQ(box.text, testo("TOTALESCADENZEDIVERSO") + QString::fromUtf8(c.coda));
            EXPECT_EQ(box.buttonSet, MsgBoxStyle::kOk);
            EXPECT_EQ(box.icon, 0);
        }
        // Row 2 still holds 10 from the first case, so 990 brings the sum to exactly 1000 and the
        // same button now closes the editor.
        scrivi(g, 1, kImporto, QStringLiteral("990"));
        MsgBoxRecorder::instance().clear();
        clic(d, "cmdConferma");
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_FALSE(d.isVisible());
        // The tag can still be read here because this code runs inside the call that shows the
        // dialog, before it returns to its caller.
        EXPECT_EQ(d.tag(), QStringLiteral("OK"));
    }));
    EXPECT_EQ(s[0].Importo, Currency::fromUnits(990));
    EXPECT_EQ(s[0].DescMezzo, QStringLiteral("Ricevuta bancaria"));
    EXPECT_EQ(s[0].DataScadenza, QDate(2026, 4, 30));
    EXPECT_EQ(s[1].Importo, Currency::fromUnits(10));
    EXPECT_EQ(s[1].Descrizione, QStringLiteral("FATTURA 7/A"));
    // The row was never given a means by hand: code 1 and its text are the defaults put in by the
    // add button, written back together.
    EXPECT_EQ(s[1].MezPag, 1);
    EXPECT_EQ(s[1].DescMezzo, QStringLiteral("Contanti"));
    EXPECT_EQ(s[1].DataScadenza, kOggi);
    // Two rows were confirmed, so the entry after them stays blank.
    EXPECT_TRUE(s[2].DescMezzo.isEmpty());
}

TEST_F(Scadenze, EditedCellsAreCheckedByColumn)
{
    // `rifiuto` is the key of the expected message, or null when no message may appear. `mostrato`
    // is the cell text after Enter: the reformatted value if accepted, the earlier value if not.
    struct Caso { const char *colonna, *scritto, *rifiuto, *mostrato; };
    const Caso casi[] = {
        {kImporto, "1,2,3", "DATONONVALIDO", "100,00"},
        {kImporto, "abc", nullptr, "100,00"},           // letters never reach the cell
        {kImporto, "12,5", nullptr, "12,50"},
        {kImporto, "1.234,5", nullptr, "1.234,50"},
        {kScadenza, "31/02/2021", "DATONONVALIDO", "30/04/2026"},
        {kScadenza, "domani", "DATONONVALIDO", "30/04/2026"},
        {kScadenza, "5/3/2027", nullptr, "05/03/2027"},
        {kScadenza, "5/3/27", nullptr, "05/03/2027"},
        {kDescrizione, "   ", "DESCRIZIONENECESSARIA", "FATTURA 7"},
        {kDescrizione, "Acconto", nullptr, "Acconto"},
    };
    TabellaScadenze s;
    s[0] = scadenza("FATTURA 7", 1, "Contanti", 100, QDate(2026, 4, 30));
    // No button is pressed, so quandoAperto closes the editor as rejected and the result of the
    // call is of no interest.
    modifica(s, 100, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.colonna) + " " + c.scritto);
            // Each case starts again from the same three values, so a value accepted in one case
            // cannot decide the next. After \"12,5\", for example, the amount returns to 100,00
            // before \"1.234,5\" is typed.
            g->SetCellValue(1, kImporto, QVariant::fromValue(Currency::fromUnits(100)));
            g->SetCellValue(1, kScadenza, QStringLiteral("30/04/2026"));
            g->SetCellValue(1, kDescrizione, QStringLiteral("FATTURA 7"));
            MsgBoxRecorder::instance().clear();
            scrivi(g, 1, c.colonna, QString::fromUtf8(c.scritto));
            EXPECT_EQ(g->CellText(1, c.colonna), QString::fromUtf8(c.mostrato));
            if (c.rifiuto) {
                ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
                EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo(c.rifiuto));
                // Guards the comparison above: if the key had no text, an empty message would
                // match an empty expectation.
                EXPECT_FALSE(testo(c.rifiuto).isEmpty());
            } else {
                EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
            }
        }
    });
}

TEST_F(Scadenze, DeletingARowMovesItsAmountToTheFirstAndTheLastRowStays)
{
    TabellaScadenze s;
    s[0] = scadenza("A", 1, "Contanti", 100, kOggi);
    s[1] = scadenza("B", 5, "Bonifico", 100, kOggi.addDays(30));
    s[2] = scadenza("C", 6, "Ricevuta bancaria", 100, kOggi.addDays(60));
    // Three rows of 100 make 300. Deleting one must keep that sum, or the confirm at the end of
    // the block would be refused.
    EXPECT_TRUE(modifica(s, 300, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        // Row 1 of three: its amount goes to the row that becomes the first.
        g->SetCurCell(1, kImporto);
        clic(d, "cmdEliminaRiga");
        ASSERT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->CellText(1, kDescrizione), QStringLiteral("B"));
        // B had 100 and takes over the 100 of the deleted A, giving 200; C keeps its own 100.
        EXPECT_EQ(g->CellText(1, kImporto), QStringLiteral("200,00"));
        EXPECT_EQ(d.TotaleScadenze(), Currency::fromUnits(300));
        clic(d, "cmdConferma");
    }));
    // Deleting closes up the rows, so B and C move to entries 0 and 1 and the old third entry is
    // emptied. A row merely set to zero behaves differently, as the next test shows.
    EXPECT_EQ(s[0].Descrizione, QStringLiteral("B"));
    EXPECT_EQ(s[0].Importo, Currency::fromUnits(200));
    EXPECT_EQ(s[1].Descrizione, QStringLiteral("C"));
    EXPECT_EQ(s[1].Importo, Currency::fromUnits(100));
    EXPECT_TRUE(s[2].DescMezzo.isEmpty());

    // The only row is never deleted.
    TabellaScadenze una;
    una[0] = scadenza("A", 1, "Contanti", 50, kOggi);
    EXPECT_TRUE(modifica(una, 50, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        g->SetCurCell(1, kImporto);
        MsgBoxRecorder::instance().clear();
        clic(d, "cmdEliminaRiga");
        EXPECT_EQ(g->RowCount(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Impossibile eliminare l'ultima scadenza")});
        // The refused deletion left the amount at 50, equal to the document's total, so the
        // confirm goes through without a message.
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(una[0].Importo, Currency::fromUnits(50));
}

TEST_F(Scadenze, ARowSetToZeroLeavesAGapAndAnEleventhRowIsRefused)
{
    TabellaScadenze s;
    for (int i = 0; i < 3; ++i)
        s[size_t(i)] = scadenza("R", 1, "Contanti", 100, kOggi.addDays(i));
    // The total passed is 200 because the second of the three 100 rows is about to be set to zero.
    EXPECT_TRUE(modifica(s, 200, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        scrivi(g, 2, kImporto, QStringLiteral("0"));
        // Ten rows at most: the schedule has no entry for an eleventh.
        for (int i = 0; i < 8; ++i)
            clic(d, "cmdAggiungiRiga");
        EXPECT_EQ(g->RowCount(), 10);
        // Drops the message left by the eighth click, so the single message counted below comes
        // from the ninth.
        MsgBoxRecorder::instance().clear();
        clic(d, "cmdAggiungiRiga");
        EXPECT_EQ(g->RowCount(), 10);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(s[0].Importo, Currency::fromUnits(100));
    // The zero row empties its own entry but the third row stays at index 2: confirm writes each
    // row to its own position and does not close the gap. The rows added without an amount leave
    // their entries blank in the same way.
    EXPECT_TRUE(s[1].DescMezzo.isEmpty());
    EXPECT_TRUE(s[1].Importo.isZero());
    EXPECT_EQ(s[2].Importo, Currency::fromUnits(100));
    EXPECT_EQ(s[2].DataScadenza, kOggi.addDays(2));
    for (int i = 3; i < kRigheScadenze; ++i)
        EXPECT_TRUE(s[size_t(i)].DescMezzo.isEmpty()) << i;
}

TEST_F(Scadenze, ChoosingAMeansSetsThePaidAndElectronicFlags)
{
    struct Caso { const char *mezzo; bool pagato, elettronico; };
    // The order makes the paid flag go off, on, off and on again and the electronic flag switch
    // both ways, so a choice that set a flag but never cleared it would fail.
    const Caso casi[] = {{"Ricevuta bancaria", false, false}, {"Bancomat", true, true}, {"Bonifico", false, false},
                         {"Buono", true, false}, {"Carta di credito", true, true}, {"Contanti", true, false}};
    TabellaScadenze s;
    s[0] = scadenza("X", 1, "Contanti", 80, QDate(2026, 6, 1));
    EXPECT_TRUE(modifica(s, 80, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        for (const Caso &c : casi) {
            SCOPED_TRACE(c.mezzo);
            scegliMezzo(g, 1, c.mezzo);
            EXPECT_EQ(g->CellText(1, kMezzo), QString::fromUtf8(c.mezzo));
            EXPECT_EQ(spuntato(g, 1, kPagato), c.pagato);
            EXPECT_EQ(spuntato(g, 1, kElettronico), c.elettronico);
            // Choosing a means leaves the due date alone, even when it marks the instalment as
            // paid.
            EXPECT_EQ(g->CellText(1, kScadenza), QStringLiteral("01/06/2026"));
        }
        // The loop ends on Contanti, the means the schedule started with. Picking another one
        // makes the values checked after the confirm differ from the starting ones.
        scegliMezzo(g, 1, "Bancomat");
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(s[0].MezPag, 2);
    EXPECT_EQ(s[0].DescMezzo, QStringLiteral("Bancomat"));
    EXPECT_TRUE(s[0].Pagato);
    EXPECT_TRUE(s[0].Elettronico);
}

// The means cell worked as a clerk works it, with real keys and the mouse:
// the typed letters follow the whole start of a means ("B" is Bancomat,
// "Bon" Bonifico), Enter takes it with its paid and electronic flags, Escape
// leaves the cell as it was and the editor open; F2 opens the cell every
// time, Alt+Down drops its list, a click on the cell drops it too and a click
// on a means takes it.
TEST_F(Scadenze, TheMeansCellFollowsTheKeysAndTheMouse)
{
    TabellaScadenze s;
    s[0] = scadenza("X", 1, "Contanti", 80, QDate(2026, 6, 1));
    const auto tasto = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { PremiTasto(k, m); };
    const auto digita = [](const char *testo) { DigitaTasti(QString::fromUtf8(testo), 25); };
    EXPECT_TRUE(modifica(s, 80, [&](frmImpostaScadenze &d) {
        QApplication::setActiveWindow(&d);
        // The keys are sent as to a window in use, so the editor must be active before the first
        // one is pressed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        iGrid *g = griglia(d);
        g->SetCurCell(1, kMezzo);
        g->SetFocus();
        // Repeated because leaving with Escape must put the grid back in a state where F2 opens
        // the cell again, not just the first time.
        for (int volta = 0; volta < 3; ++volta) {
            tasto(Qt::Key_F2);
            ASSERT_TRUE(g->IsEditing()) << volta;
            tasto(Qt::Key_Escape);
            ASSERT_FALSE(g->IsEditing());
        }
        ASSERT_TRUE(d.isVisible());

        // No F2 here: typing on the selected cell opens the editor by itself, and the first letter
        // must count towards the match. If it were lost, \"on\" would not lead to Bonifico.
        digita("Bon");
        ASSERT_TRUE(g->IsEditing());
        tasto(Qt::Key_Return);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->CellText(1, kMezzo), QStringLiteral("Bonifico"));
        EXPECT_FALSE(spuntato(g, 1, kPagato));

        tasto(Qt::Key_F2);
        tasto(Qt::Key_Down, Qt::AltModifier);
        auto *lista = qobject_cast<QComboBox *>(g->EditorWidget());
        ASSERT_NE(lista, nullptr);
        ASSERT_TRUE(lista->view()->isVisible()) << "the list drops and the editor stays";
        // Moves the choice in the open list by arrow and by letters, so that Escape has something
        // to discard. One Escape must both close the list and end the edit.
        tasto(Qt::Key_Down);
        digita("co");
        tasto(Qt::Key_Escape);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->CellText(1, kMezzo), QStringLiteral("Bonifico"));
        EXPECT_TRUE(d.isVisible()) << "Escape leaves the cell, not the editor";

        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cella(g, 1, kMezzo).center());
        // Fetched again because the earlier edit has ended and its widget may no longer exist; the
        // old pointer must not be used.
        lista = qobject_cast<QComboBox *>(g->EditorWidget());
        ASSERT_NE(lista, nullptr);
        ASSERT_TRUE(lista->view()->isVisible());
        QAbstractItemView *voci = lista->view();
        // The row of the means is found by text and turned into a point in the list's viewport.
        // The click on it commits at once, with no Enter, and sets the flags just as a choice by
        // keyboard does.
        QTest::mouseClick(voci->viewport(), Qt::LeftButton, Qt::NoModifier,
                          voci->visualRect(voci->model()->index(lista->findText(QStringLiteral("Bancomat")), 0)).center());
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->CellText(1, kMezzo), QStringLiteral("Bancomat"));
        EXPECT_TRUE(spuntato(g, 1, kPagato));
        EXPECT_TRUE(spuntato(g, 1, kElettronico));
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(s[0].MezPag, 2);
}

TEST_F(Scadenze, DoubleClickOnADueDatePicksItFromTheCalendar)
{
    TabellaScadenze s;
    s[0] = scadenza("X", 1, "Contanti", 80, QDate(2026, 6, 1));
    EXPECT_TRUE(modifica(s, 80, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        // `sulCalendario` runs on the picker the double-click opens.
        const auto doppioClic = [&](const char *colonna, const std::function<void(frmCalendario &)> &sulCalendario) {
            bool visto = false;
            if (sulCalendario)
                quandoAperto<frmCalendario>(sulCalendario, visto);
            QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, cella(g, 1, colonna).center());
            QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, cella(g, 1, colonna).center());
            EXPECT_EQ(visto, bool(sulCalendario));
            // The picked date is not followed by an editor on the cell.
            if (sulCalendario) {
                EXPECT_FALSE(g->IsEditing());
            }
        };
        // Preset on the cell's date; two days on with the arrow keys.
        doppioClic(kScadenza, [](frmCalendario &c) {
            EXPECT_EQ(c.Data(), QDate(2026, 6, 1));
            auto *cal = Controllo<QCalendarWidget>(c, "Calendar1");
            // The calendar's day grid is an inner table view of QCalendarWidget, and it is that
            // view which takes the arrow keys.
            auto *vista = cal->findChild<QTableView *>();
            ASSERT_NE(vista, nullptr);
            // Each press moves one day: from 1 June 2026 two presses reach 3 June, the date
            // expected in the tag and then in the cell.
            QTest::keyClick(vista, Qt::Key_Right);
            QTest::keyClick(vista, Qt::Key_Right);
            clic(c, "cmdConferma");
            EXPECT_EQ(c.tag(), QStringLiteral("03/06/2026"));
        });
        EXPECT_EQ(g->CellText(1, kScadenza), QStringLiteral("03/06/2026"));
        // A cancel keeps the date; another column opens no calendar.
        doppioClic(kScadenza, [](frmCalendario &c) {
            // Selects a date far from the current one, so that a cancel which still passed on the
            // selection would show in the cell.
            Controllo<QCalendarWidget>(c, "Calendar1")->setSelectedDate(QDate(2027, 1, 1));
            clic(c, "cmdAnnulla");
            EXPECT_EQ(c.tag(), QString());
        });
        EXPECT_EQ(g->CellText(1, kScadenza), QStringLiteral("03/06/2026"));
        doppioClic(kDescrizione, nullptr);
        // Ends any edit the double-click may have started on the description, so the confirm
        // starts from a grid that is not being edited.
        g->CancelEdit();
        clic(d, "cmdConferma");
    }));
    EXPECT_EQ(s[0].DataScadenza, QDate(2026, 6, 3));
}

TEST_F(Scadenze, NothingIsClipped)
{
    TabellaScadenze s;
    // A long description, a six-figure amount and a long means name put the column widths to the
    // test with realistic wide content.
    s[0] = scadenza("FATTURA IMMEDIATA 12345/SERIE", 6, "Ricevuta bancaria", 123456, QDate(2026, 6, 1));
    modifica(s, 123456, [&](frmImpostaScadenze &d) {
        iGrid *g = griglia(d);
        const QFontMetrics fm(g->GridFont());
        const QFontMetrics fmTesta(g->view()->horizontalHeader()->font());
        int somma = 0;
        for (int c = 1; c <= 5; ++c) {
            SCOPED_TRACE(g->ColHeaderText(c).toStdString());
            // Header and cells are measured apart because they may use different fonts. The added
            // 8 and 6 pixels leave room around the text, which would otherwise touch or lose its
            // edge.
            EXPECT_GE(g->ColWidth(c), fmTesta.horizontalAdvance(g->ColHeaderText(c)) + 8);
            EXPECT_GE(g->ColWidth(c), fm.horizontalAdvance(g->CellText(1, c)) + 6);
            somma += g->ColWidth(c);
        }
        // The columns fill the grid without a sideways scroll.
        EXPECT_LE(somma, g->view()->viewport()->width());
        EXPECT_GT(somma, g->view()->viewport()->width() - 4);
        for (const char *p : {"cmdAggiungiRiga", "cmdEliminaRiga", "cmdAnnulla", "cmdConferma"}) {
            auto *b = Controllo<vkMultiButton>(d, p);
            EXPECT_LT(QFontMetrics(b->font()).horizontalAdvance(b->Caption()) + 10, b->width()) << p;
            // A widget's geometry is relative to its parent, so this compares like with like as
            // long as the buttons sit directly on the dialog.
            EXPECT_TRUE(d.rect().contains(b->geometry())) << p;
        }
    });
}

// Adds the settings file to the schedule fixture, from which it takes the language file and the
// means to run the modal picker.
class Calendario : public Scadenze
{
protected:
    void TearDown() override
    {
        // The settings path is set through a free function and would outlast the test, so it is
        // emptied before the rest is taken down.
        SetPercorsoIniDati(QString());
        Scadenze::TearDown();
    }
};

TEST_F(Calendario, ItalianNamesFontSizesFromTheSettingsAndTheTag)
{
    // The path comes before the two writes, which go to the file it names, and before the picker
    // opens, since the sizes are checked inside it.
    SetPercorsoIniDati(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
    PutIniData(QStringLiteral("TITLEFONTSIZE"), QStringLiteral("14"), QStringLiteral("CALENDAR"));
    PutIniData(QStringLiteral("GRIDFONTSIZE"), QStringLiteral("10.5"), QStringLiteral("CALENDAR"));

    QDate data(2026, 2, 10);
    bool visto = false;
    quandoAperto<frmCalendario>([](frmCalendario &c) {
        auto *cal = Controllo<QCalendarWidget>(c, "Calendar1");
        EXPECT_EQ(cal->selectedDate(), QDate(2026, 2, 10));
        // Qt gives the parts of its calendar these object names; they are not part of its
        // documented interface, so the assertions below stop the test if one is not found.
        auto *mese = cal->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(mese, nullptr);
        EXPECT_EQ(mese->text(), QStringLiteral("febbraio"));
        EXPECT_DOUBLE_EQ(mese->font().pointSizeF(), 14);
        auto *vista = cal->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(vista, nullptr);
        // The setting is written with a point although the texts are Italian, and must be read as
        // ten and a half, not cut to 10 or taken as 105.
        EXPECT_DOUBLE_EQ(vista->font().pointSizeF(), 10.5);
        // Day names in Italian, the week from Monday, at the default size.
        const QAbstractItemModel *m = vista->model();
        // Row 0 of the calendar's model holds the day names. Finding Monday in column 0 also shows
        // that no week-number column is in front of it.
        EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("lun"));
        EXPECT_EQ(m->data(m->index(0, 6)).toString(), QStringLiteral("dom"));
        EXPECT_DOUBLE_EQ(cal->headerTextFormat().fontPointSize(), 8.25);
        // The whole calendar fits the fixed window.
        EXPECT_TRUE(c.rect().contains(cal->geometry()));
        EXPECT_GE(cal->width(), cal->sizeHint().width());
        EXPECT_GE(cal->height(), cal->sizeHint().height());
        cal->setSelectedDate(QDate(2026, 2, 27));
        clic(c, "cmdConferma");
        EXPECT_EQ(c.tag(), QStringLiteral("27/02/2026"));
    }, visto);
    // The date is both input and output: the picker opens on 10 February and a confirm replaces it
    // with the 27th.
    EXPECT_TRUE(ScegliData(data));
    EXPECT_TRUE(visto);
    EXPECT_EQ(data, QDate(2026, 2, 27));

    // A cancel keeps the date and leaves the tag empty.
    visto = false;
    // The timer fires once, so the second opening needs its own, with `visto` reset to prove that
    // this dialog opened too.
    quandoAperto<frmCalendario>([](frmCalendario &c) { c.close(); }, visto);
    EXPECT_FALSE(ScegliData(data));
    EXPECT_TRUE(visto);
    EXPECT_EQ(data, QDate(2026, 2, 27));
}

} // namespace
