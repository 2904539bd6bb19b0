// The document search window on a small shop: the filters typed into its
// boxes, the choice returned in the tag, the open delivery notes of a
// customer, the tick column and the printing of the ticked documents, the
// date filters kept between openings, and the document list print.
#include "documents/frmCercaDocumenti.h"
#include "documents/RicercaDocumenti.h"

#include "FatturazioneFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/forms/CheckedDateEdit.h"
#include "controls/forms/Forms.h"
#include "controls/label/Label_Bexa.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "reports/InstallaTemplate.h"
#include "reports/frmReport.h"
#include "shell/ModIni.h"
#include "shell/PDFModule.h"
#include "shell/Sound.h"
#include "support/AnteprimaReport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <map>

namespace {

// Clicks a button of the window as the user does.
void premi(QWidget &w, const char *nome)
{
    // qWait keeps the event loop running, so whatever the click starts by timer has been handled
    // before premi returns. The tests check the window on the very next line and rely on this.
    QTest::mouseClick(Controllo<vkMultiButton>(w, nome), Qt::LeftButton);
    QTest::qWait(250);   // the button's click timer
}

// Row and column count from 1 as in iGrid, while the model counts from 0: centroCella(g, 2, 7)
// asks for model index (1, 6), the TD_RAGSOC cell of the second row. The point is in viewport
// coordinates, so clicks that use it must go to the view's viewport and not to the view itself.
QPoint centroCella(iGrid *g, int riga, int colonna)
{
    return g->view()->visualRect(g->model()->index(riga - 1, colonna - 1)).center();
}

// Records the tones instead of playing them, so a test can count the beeps and read their
// frequency and length. It is registered by pointer and must stay alive until SetSoundOutput is
// given another output or null.
struct Toni : SoundOutput
{
    std::vector<Tone> suonati;
    bool hasWaveDevice() override { return false; }
    void playFile(const QString &, bool) override {}
    void beep(const Tone &t) override { suonati.push_back(t); }
};

} // namespace

// The fixture owns one search window in cerca. The helpers cc, griglia and elenco dereference it
// without a check, so a test must create the window first, with apri or by hand when it is to be
// shown modally.
class CercaDocumentiTest : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        InitIni(TestEnv::dataFolder() + QLatin1Char('/'));
        // With the clock held still, the dates the window derives from today are the same on
        // whatever day the tests run.
        setAppClock(&orologio);
    }
    void TearDown() override
    {
        // The window goes first, while the clock, the settings file and the context it works with
        // are still in place: closing it stores its date filters in the ini file.
        cerca.reset();
        // The clock is a member of this fixture, so the application must let go of the pointer
        // before the fixture is destroyed.
        setAppClock(nullptr);
        InitIni(QString());
        FatturazioneTest::TearDown();
    }

    // Inserts one document head and returns its TD_ID. A null ragsoc2, which is what the default
    // and {} give, is stored as SQL NULL, while an empty but non-null string would be stored as
    // text. Dates are passed as text with their time, because some cases depend on the hour.
    qint64 documento(const char *tipo, int numero, const char *lett, const char *data, const QString &ragsoc,
                     const QString &ragsoc2 = QString(), double imponibile = 0, double totale = 0)
    {
        return testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_RAGSOC, TD_RAGSOC2, TD_IMPONIBILE, "
                                      "TD_TOTALE"),
                       {QLatin1String(tipo), numero, QLatin1String(lett), QLatin1String(data), ragsoc,
                        ragsoc2.isNull() ? QVariant() : QVariant(ragsoc2), imponibile, totale});
    }

    frmCercaDocumenti &apri()
    {
        // The new window is built before the assignment destroys the old one. A test that wants
        // the new window to read what the old one saves on closing must therefore call
        // cerca.reset() first.
        cerca = std::make_unique<frmCercaDocumenti>(ctx);
        cerca->show();
        QApplication::setActiveWindow(cerca.get());
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // method that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(cerca.get()));
        return *cerca;
    }
    template <class T> T *cc(const char *nome) { return Controllo<T>(*cerca, nome); }
    iGrid *griglia() { return cc<iGrid>("iGridCerca"); }
    // The TD_ID of every listed row, in grid order.
    std::vector<qint64> elenco()
    {
        // Covers the rows loaded so far: RowCount grows as a long list is scrolled, so for such a
        // list this is a leading part of the result.
        std::vector<qint64> ids;
        for (int r = 1; r <= griglia()->RowCount(); ++r)
            ids.push_back(griglia()->CellValue(r, QStringLiteral("TD_ID")).toLongLong());
        return ids;
    }
    void scrivi(QWidget *casella, const QString &testo)
    {
        // The text goes in as key presses, so the box reacts as it does to a user. A line edit is
        // emptied first; an empty testo therefore leaves it blank and removes what an earlier case
        // typed.
        casella->setFocus(Qt::MouseFocusReason);
        if (auto *l = qobject_cast<QLineEdit *>(casella))
            l->clear();
        QTest::keyClicks(casella, testo);
    }

    // The reference day for the default dates of the filters and for the date printed on the
    // document list.
    ManualClock orologio{QDateTime(QDate(2026, 4, 20), QTime(10, 0))};
    std::unique_ptr<frmCercaDocumenti> cerca;
};

TEST_F(CercaDocumentiTest, TheFiltersTypedIntoTheBoxesFindTheDocuments)
{
    const qint64 f12 = documento("F", 12, "", "2026-03-01 00:00:00", QStringLiteral("Rossi Mario"));
    // The hour matters here: a search up to 31 March must still find a document of 18:00 that day.
    // The customer's second line holds the only "ross" of this document.
    const qint64 f12b = documento("F", 12, "B", "2026-03-31 18:00:00", QStringLiteral("Bianchi"), QStringLiteral("Rossana"));
    const qint64 d12 = documento("D", 12, "", "2026-03-15 00:00:00", QStringLiteral("Verdi"));
    // One second before 1 March, so a search from that day must leave it out. The apostrophe in
    // the series and the percent sign in the name would break or widen a query that pasted the
    // text in unescaped.
    const qint64 f3 = documento("F", 3, "L'A", "2026-02-28 23:59:59", QStringLiteral("Sconto 50% srl"));
    const qint64 n1 = documento("N", 1, "", "2026-04-01 00:00:00", QStringLiteral("Mario"), QStringLiteral("Neri"));
    // A head without a type is never listed.
    documento("", 99, "", "2026-03-10 00:00:00", QStringLiteral("Rossi Mario"));

    frmCercaDocumenti &w = apri();
    // Opening runs the search once: everything, by type, date, number and series.
    const std::vector<qint64> tutti = {d12, f3, f12, f12b, n1};
    EXPECT_EQ(elenco(), tutti);

    // One search and the documents it must find, in grid order. An empty text or a null date means
    // that filter is not used.
    struct Caso
    {
        const char *nome;
        const char *tipo;       // description of the type entry, "" for all
        QString numero, serie, cliente;
        QDate dal, al;
        std::vector<qint64> attesi;
    };
    // "12abc" counts as 12, while "abc" and "0" filter nothing. A number too long to be held finds
    // nothing instead of falling back to the whole list. " B " matches once its blanks are
    // trimmed. "marione" finds n1 because "Mario" and "Neri" are joined without a space and case
    // is ignored: "MarioNeri" contains it.
    const Caso casi[] = {
        {"every type", "", {}, {}, {}, {}, {}, tutti},
        {"one type", "FATTURA IMMEDIATA", {}, {}, {}, {}, {}, {f3, f12, f12b}},
        {"number of every type and series", "", "12", {}, {}, {}, {}, {d12, f12, f12b}},
        {"leading digits", "", "12abc", {}, {}, {}, {}, {d12, f12, f12b}},
        {"number 0", "", "0", {}, {}, {}, {}, tutti},
        {"no digits", "", "abc", {}, {}, {}, {}, tutti},
        {"series", "", {}, " B ", {}, {}, {}, {f12b}},
        {"series with an apostrophe", "", {}, "L'A", {}, {}, {}, {f3}},
        {"a month, both days included", "", {}, {}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31), {d12, f12, f12b}},
        {"only a first date", "", {}, {}, {}, QDate(2026, 3, 31), {}, {f12b, n1}},
        {"customer anywhere in both lines", "", {}, {}, "ross", {}, {}, {f12, f12b}},
        {"customer across the joined lines", "", {}, {}, "marione", {}, {}, {n1}},
        {"type and customer", "FATTURA IMMEDIATA", {}, {}, "ross", {}, {}, {f12, f12b}},
        {"a percent sign is a percent sign", "", {}, {}, "%", {}, {}, {f3}},
        {"an underscore is an underscore", "", {}, {}, "_", {}, {}, {}},
        {"quotes and SQL are text", "", {}, {}, "'; DROP TABLE TESDOC; --", {}, {}, {}},
        {"SQL in the series", "", {}, "' OR ''='", {}, {}, {}, {}},
        {"a number too long", "", "99999999999999999999999", {}, {}, {}, {}, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QComboBox *tipo = cc<QComboBox>("cbTipoDoc");
        // Entry 0 stands for all types. findText gives -1 for a description that is not in the
        // list, and the assertion below then stops the test instead of letting it search with no
        // entry selected.
        tipo->setCurrentIndex(*c.tipo ? tipo->findText(QLatin1String(c.tipo)) : 0);
        ASSERT_GE(tipo->currentIndex(), 0);
        scrivi(cc<QLineEdit>("txNumFat"), c.numero);
        scrivi(cc<QLineEdit>("txLetterale"), c.serie);
        auto *dal = cc<CheckedDateEdit>("dpDataFat");
        auto *al = cc<CheckedDateEdit>("dpADataDocumento");
        // Both dates are set in each case, also when null, so that a date from the case before
        // does not go on filtering.
        dal->setValue(c.dal);
        al->setValue(c.al);
        QComboBox *clienti = cc<QComboBox>("cbClienti");
        clienti->lineEdit()->clear();
        scrivi(clienti->lineEdit(), c.cliente);
        // Typing a customer may leave the list of the combo box open. It is closed so that the
        // click on the search button does not meet an open popup.
        if (QWidget *popup = clienti->view()->window(); popup && popup->isVisible())
            clienti->hidePopup();
        premi(w, "cmdCerca");
        EXPECT_EQ(elenco(), c.attesi);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    }
    // The five listed documents and the one without a type are all still there, so the DROP TABLE
    // typed as a customer was handled as plain text.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 6);
}

TEST_F(CercaDocumentiTest, TheGridShowsTheDocumentsColumnsFormatted)
{
    documento("F", 7, "A", "2026-03-05 00:00:00", QStringLiteral("Rossi Mario"), {}, 1234.5, 1506.09);
    frmCercaDocumenti &w = apri();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ricerca documenti"));
    iGrid *g = griglia();
    ASSERT_EQ(g->ColCount(), 11);
    // The keys in column order. The grid counts its columns from 1 and this list from 0, hence the
    // c - 1 below.
    const QStringList chiavi = {"TD_ID",     "SEL",      "TD_TIPO",      "TD_DATDOC", "TD_NUMERO",    "TD_LETT",
                                "TD_RAGSOC", "TD_INDIRIZZO", "TD_CITTA", "TD_IMPONIBILE", "TD_TOTALE"};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(g->ColKey(c), chiavi[c - 1]);
    // The id column is hidden but filled: elenco and the choice of a document depend on its value.
    EXPECT_FALSE(g->ColVisible(1));
    EXPECT_EQ(g->ColHeaderText(2), QStringLiteral("sel"));
    EXPECT_EQ(g->ColHeaderText(4), QStringLiteral("data doc."));
    ASSERT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->CellText(1, QStringLiteral("TD_DATDOC")), QStringLiteral("05/03/2026"));
    EXPECT_EQ(g->CellText(1, QStringLiteral("TD_IMPONIBILE")), QStringLiteral("1.234,50"));
    EXPECT_EQ(g->CellText(1, QStringLiteral("TD_TOTALE")), QStringLiteral("1.506,09"));
    // An unticked row holds an empty value here, not 0; a ticked one holds "1".
    EXPECT_TRUE(NullStr(g->CellValue(1, QStringLiteral("SEL"))).isEmpty());
    // The type list: every type, then the types by description.
    QComboBox *tipo = cc<QComboBox>("cbTipoDoc");
    // The blanks at the end are part of the entry's text, so the comparison includes them.
    EXPECT_EQ(tipo->itemText(0), QStringLiteral(" - tutti -                       "));
    EXPECT_EQ(tipo->itemText(1), QStringLiteral("DOCUMENTO DI TRASPORTO"));
    // The entry for all types and seven document types.
    EXPECT_EQ(tipo->count(), 8);
}

TEST_F(CercaDocumentiTest, ASearchThatCannotRunKeepsTheListAsItWas)
{
    const qint64 id = documento("F", 1, "", "2026-03-01 00:00:00", QStringLiteral("Rossi"));
    frmCercaDocumenti &w = apri();
    ASSERT_EQ(elenco(), std::vector<qint64>{id});
    // With its table renamed the query fails, which is an error and not an empty result: one
    // message must appear and the rows of the last good search must stay.
    db.exec(QStringLiteral("ALTER TABLE TESDOC RENAME TO TESDOC_ALTROVE"));
    premi(w, "cmdCerca");
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(elenco(), std::vector<qint64>{id});
}

TEST_F(CercaDocumentiTest, AChoiceReturnsTheDocumentInTheTagAndCancelReturnsNothing)
{
    documento("F", 1, "", "2026-03-01 00:00:00", QStringLiteral("Rossi"));
    const qint64 secondo = documento("F", 2, "", "2026-03-02 00:00:00", QStringLiteral("Bianchi"));
    frmCercaDocumenti &w = apri();
    iGrid *g = griglia();
    ASSERT_EQ(g->RowCount(), 2);

    // No current row: the button leaves the window open.
    g->SetCurRow(0);
    premi(w, "cmdSeleziona");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.tag(), QString());

    // Rows are sorted by date within a type, so row 2 is the document of 2 March.
    g->SetCurRow(2);
    premi(w, "cmdSeleziona");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.tag(), QString::number(secondo));

    // Shown again, the tag keeps the last choice until a cancel.
    w.show();
    EXPECT_EQ(w.tag(), QString::number(secondo));
    premi(w, "cmdAnnulla");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.tag(), QString());

    // A double click on a row chooses it.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The current row is put on the other document, so the result shows that the double click
    // itself moved the choice to row 2. The tag is empty at this point after the cancel, so it
    // cannot be left over from the earlier choice either.
    g->SetCurRow(1);
    // A real double click starts with a plain click, so one is sent first. Column 7 is the
    // customer's name, away from the tick column, where a click changes the tick.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, centroCella(g, 2, 7));
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, centroCella(g, 2, 7));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.tag(), QString::number(secondo));

    // Escape cancels.
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.tag(), QString());
}

TEST_F(CercaDocumentiTest, OpenDeliveryNotesAreThoseOfTheCustomerNotYetInvoiced)
{
    const qint64 rossi = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI"), {QStringLiteral("Rossi"), -1});
    const qint64 verdi = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI"), {QStringLiteral("Verdi"), -1});
    // Adds a head for a customer, with the yes/no columns holding -1 for yes and 0 for no. The day
    // is 10 + numero, so note 1 is dated 11 March and note 6 is dated 16 March; numero must stay
    // between 0 and 21 to give a valid day in March.
    auto ddt = [&](qint64 cli, int numero, int vendita, int fatturato, const char *tipo = "D") {
        return testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CLI_ID, TD_RAGSOC, TD_DDTVENDITA, "
                                      "TD_DDTFATTURATO"),
                       {QLatin1String(tipo), numero, QStringLiteral("2026-03-%1 00:00:00").arg(10 + numero), cli,
                        cli == rossi ? QStringLiteral("Rossi") : QStringLiteral("Verdi"), vendita, fatturato});
    };
    // Note 2 is stored before note 1, so the expected order cannot come from the order of the ids.
    const qint64 aperto2 = ddt(rossi, 2, -1, 0);
    const qint64 aperto1 = ddt(rossi, 1, -1, 0);
    ddt(rossi, 3, -1, -1);         // already invoiced
    ddt(rossi, 4, 0, 0);           // not a sale
    ddt(rossi, 5, -1, 0, "F");     // not a delivery note
    const qint64 altro = ddt(verdi, 6, -1, 0);

    // Created but not shown: CercaDDTAperti shows it modally and returns after the window has
    // closed.
    cerca = std::make_unique<frmCercaDocumenti>(ctx);
    std::vector<qint64> visti;
    QString tipoMostrato;
    // Must be called before CercaDDTAperti, which blocks: the timer fires inside the modal
    // window's event loop, notes what is listed and then closes the window. Row 0 means cancel.
    // riga is captured by copy because scegli has returned by the time the timer runs.
    auto scegli = [&](int riga) {
        QTimer::singleShot(0, [&, riga] {
            ASSERT_TRUE(cerca->isVisible());
            ASSERT_TRUE(cerca->isModal());
            visti = elenco();
            tipoMostrato = cc<QComboBox>("cbTipoDoc")->currentText();
            if (riga > 0) {
                griglia()->SetCurRow(riga);
                premi(*cerca, "cmdSeleziona");
            } else {
                premi(*cerca, "cmdAnnulla");
            }
        });
    };
    scegli(2);
    cerca->CercaDDTAperti(rossi);
    EXPECT_EQ(visti, (std::vector<qint64>{aperto1, aperto2}));
    EXPECT_EQ(tipoMostrato, QStringLiteral("DOCUMENTO DI TRASPORTO"));
    EXPECT_EQ(cerca->tag(), QString::number(aperto2));

    // Without a customer: every open sales delivery note.
    scegli(0);
    cerca->CercaDDTAperti(0);
    EXPECT_EQ(visti, (std::vector<qint64>{aperto1, aperto2, altro}));
    // The cancel also clears the id that the previous choice had left in the tag.
    EXPECT_EQ(cerca->tag(), QString());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(CercaDocumentiTest, TheTickedDocumentsArePrintedInGridOrderWithTheRight)
{
    const qint64 a = documento("F", 1, "", "2026-03-01 00:00:00", QStringLiteral("Rossi"));
    documento("F", 2, "", "2026-03-02 00:00:00", QStringLiteral("Bianchi"));
    const qint64 c = documento("D", 3, "", "2026-03-03 00:00:00", QStringLiteral("Verdi"));
    // Each document goes straight to the PDF printer, into a file of its own
    // asked for job by job.
    Quindaro::InstallaTemplate(TestEnv::builtProgramFolder(), TestEnv::dataFolder());
    // The PDF printer is the only one offered and the current one, so no real printer of the
    // machine is used.
    SetPrinterCollectionHandler([] { return QStringList{QLatin1String(kStampantePdf)}; });
    SetCurrentPrinterName(QLatin1String(kStampantePdf));
    // Removes a report window left by earlier work; deleting a null pointer does nothing.
    delete Quindaro::Reports().Finestra.data();
    QStringList stampati;
    // Answers the request for a file name and notes it. The number is taken before the name is
    // added, so the first job goes to stampa1.pdf and the second to stampa2.pdf.
    SetPdfSaveAsHandler([&](const QString &, QWidget *) {
        stampati << QDir(TestEnv::dataFolder()).filePath(QStringLiteral("stampa%1.pdf").arg(stampati.size() + 1));
        return stampati.last();
    });
    // Runs on each way out of the test, including a failed ASSERT. It is declared after stampati
    // and so runs before that list is destroyed, which matters because the save handler holds a
    // reference to it.
    const auto ripristina = qScopeGuard([] {
        delete Quindaro::Reports().Finestra.data();
        SetPrinterCollectionHandler({});
        SetPdfSaveAsHandler({});
    });
    // The title of each printed file: its type's template.
    auto titoli = [&] {
        // Turns each file into text with pdftotext and names it by the words found. The delivery
        // note is looked for first, so it wins if both words occur. A file with neither word, or
        // one that cannot be read, gives an empty name and fails the comparison instead of being
        // skipped.
        QStringList nomi;
        for (const QString &file : stampati) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
            p.waitForFinished(30000);
            const QString testo = QString::fromUtf8(p.readAllStandardOutput());
            nomi << (testo.contains(QStringLiteral("DOCUMENTO DI TRASPORTO")) ? QStringLiteral("ddt")
                     : testo.contains(QStringLiteral("FATTURA"))              ? QStringLiteral("fattura")
                                                                               : QString());
        }
        return nomi;
    };

    frmCercaDocumenti &w = apri();
    iGrid *g = griglia();
    // a + 1 is the document of Bianchi, stored right after a. The delivery note comes first
    // although it has the latest date, because the type is the first sort key.
    ASSERT_EQ(elenco(), (std::vector<qint64>{c, a, a + 1}));
    // Only the tick column can be changed: a click on a name ticks nothing.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, centroCella(g, 1, 7));
    EXPECT_FALSE(g->CellsEditable());
    // Row 2, the invoice, is ticked before row 1, the delivery note. The printing order checked
    // below can therefore only come from the grid and not from the order of the clicks.
    for (int riga : {2, 1}) {
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, centroCella(g, riga, 2));
        EXPECT_TRUE(g->CellsEditable());
        EXPECT_EQ(NullStr(g->CellValue(riga, QStringLiteral("SEL"))), QStringLiteral("1")) << riga;
    }
    EXPECT_TRUE(NullStr(g->CellValue(3, QStringLiteral("SEL"))).isEmpty());

    // A user without the right to open documents prints none of them.
    db.exec(QStringLiteral("INSERT INTO UTENTI (UT_UTENTE, UT_PASSWORD, UT_ADMIN) VALUES ('MARIO', 'x', 0)"));
    // MARIO is no administrator and holds a different permission, so he is refused for lack of
    // this one and not for having none.
    db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES ('MARIO', 'CLIENTI')"));
    // The window is already open, so it has to take the user from the context at the moment of
    // printing.
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    premi(w, "cmdStampaSelezionati");
    EXPECT_TRUE(stampati.empty());
    // One message for the whole request, although two documents are ticked.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList(Traduci(QStringLiteral("MANCAPERMESSO"))));

    db.exec(QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES ('MARIO', 'APRIDOCUMENTO')"));
    // Emptied so that the count further down covers the second attempt alone.
    MsgBoxRecorder::instance().clear();
    premi(w, "cmdStampaSelezionati");
    EXPECT_EQ(titoli(), (QStringList{QStringLiteral("ddt"), QStringLiteral("fattura")}));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    // The search window stays open, with its list.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(g->RowCount(), 3);
}

TEST_F(CercaDocumentiTest, TheDateFiltersAreKeptFromOneOpeningToTheNext)
{
    documento("F", 1, "", "2026-03-01 00:00:00", QStringLiteral("Rossi"));
    const qint64 aprile = documento("F", 2, "", "2026-04-02 00:00:00", QStringLiteral("Bianchi"));
    {
        frmCercaDocumenti &w = apri();
        auto *dal = cc<CheckedDateEdit>("dpDataFat");
        auto *al = cc<CheckedDateEdit>("dpADataDocumento");
        // No date filter at first; the unticked boxes stand on 30 days ago and tomorrow.
        EXPECT_FALSE(dal->hasDate());
        EXPECT_FALSE(al->hasDate());
        // From 20 April, 20 days back is 31 March and 10 more give 21 March.
        EXPECT_EQ(dal->dateEdit()->date(), QDate(2026, 3, 21));
        EXPECT_EQ(al->dateEdit()->date(), QDate(2026, 4, 21));
        // The user ticks the first date and sets it.
        QTest::mouseClick(dal->checkBox(), Qt::LeftButton);
        dal->dateEdit()->setDate(QDate(2026, 4, 1));
        premi(w, "cmdCerca");
        EXPECT_EQ(elenco(), std::vector<qint64>{aprile});
        // Destroying the window is what saves the filters, so it must happen before the ini file
        // is read.
        cerca.reset();
    }
    const QString ini = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"));
    // "?" is returned when the key is missing, which tells a filter never saved apart from one
    // saved as empty. The date is written as day/month/year.
    EXPECT_EQ(GetIniFile(QStringLiteral("DATAINIZIO"), QStringLiteral("?"), ini, QStringLiteral("RICERCADOCUMENTI")),
              QStringLiteral("01/04/2026"));
    // The last date was left unticked: the key exists and is empty, so the 21 April shown in the
    // box is not saved.
    EXPECT_EQ(GetIniFile(QStringLiteral("DATAFINE"), QStringLiteral("?"), ini, QStringLiteral("RICERCADOCUMENTI")),
              QString());

    // Opened again: the date is there and the first search uses it.
    apri();
    EXPECT_TRUE(cc<CheckedDateEdit>("dpDataFat")->hasDate());
    EXPECT_EQ(cc<CheckedDateEdit>("dpDataFat")->value(), QDate(2026, 4, 1));
    EXPECT_FALSE(cc<CheckedDateEdit>("dpADataDocumento")->hasDate());
    EXPECT_EQ(elenco(), std::vector<qint64>{aprile});
    // Removing a filter must be saved too, or the old date would return at the next opening.
    cc<CheckedDateEdit>("dpDataFat")->clear();
    cerca.reset();
    EXPECT_EQ(GetIniFile(QStringLiteral("DATAINIZIO"), QStringLiteral("?"), ini, QStringLiteral("RICERCADOCUMENTI")),
              QString());
    apri();
    EXPECT_FALSE(cc<CheckedDateEdit>("dpDataFat")->hasDate());
    EXPECT_EQ(elenco().size(), 2u);
}

TEST_F(CercaDocumentiTest, TheWindowsTextsAreItalianAndFitTheirControls)
{
    documento("F", 1284, "B", "2026-03-05 00:00:00", QStringLiteral("Impresa Edile Bianchi Costruzioni"), {},
              123456.78, 150617.27);
    documento("D", 7, "", "2026-03-06 00:00:00", QStringLiteral("Verdi"), {}, 10, 12.2);
    apri();
    // Brings the window to a fixed size, and the wait below lets the layout settle before widths
    // are compared.
    cerca->resize(Pixel(11835), Pixel(6735));
    QTest::qWait(50);
    for (Label_Bexa *l : cerca->findChildren<Label_Bexa *>()) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_FALSE(l->Text().isEmpty());
        // Measured with the label's own font, so a text that would be cut off fails here under the
        // label's object name.
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->Text()), l->width());
    }
    for (vkMultiButton *b : cerca->findChildren<vkMultiButton *>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->Caption()) + 8, b->width());
    }
    EXPECT_EQ(cc<vkMultiButton>("cmdStampa")->Caption(), QStringLiteral("Stampa elenco documenti"));
    EXPECT_EQ(cc<Label_Bexa>("UniLabel3")->Text(), QStringLiteral("Da data"));
    // Takes a picture for viewing when the variable holds a file path; with the variable unset or
    // empty nothing is written.
    if (const QByteArray dove = qgetenv("QUINDARO_SCREENSHOT"); !dove.isEmpty())
        cerca->grab().save(QString::fromLocal8Bit(dove));
}

// --- the document list --------------------------------------------------------------------


TEST_F(CercaDocumentiTest, TheListPrintsEveryListedDocumentWithTheGridsFormats)
{
    Quindaro::InstallaTemplate(TestEnv::builtProgramFolder(), TestEnv::dataFolder());
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("LOGOPATH"),
                QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nessun-logo.jpg")));
    ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi S.r.l.");
    ctx.Azienda.CodFiscale = QString();
    ctx.Azienda.PartitaIva = QStringLiteral("04587120963");
    Toni toni;
    SetSoundOutput(&toni);
    // Declared after toni, so it runs first and the application drops its pointer before toni is
    // destroyed.
    const auto via = qScopeGuard([] { SetSoundOutput(nullptr); });

    // An empty list beeps and opens no preview.
    frmCercaDocumenti &w = apri();
    ASSERT_EQ(griglia()->RowCount(), 0);
    Anteprima vuota = CatturaAnteprima([&] { premi(w, "cmdStampa"); });
    EXPECT_EQ(vuota.aperture, 0);
    ASSERT_EQ(toni.suonati.size(), 1u);
    EXPECT_EQ(toni.suonati[0].frequency, 500);
    EXPECT_EQ(toni.suonati[0].durationMs, 300);

    documento("F", 7, "A", "2026-03-05 00:00:00", QStringLiteral("Impresa Edile Bianchi Costruzioni di Bianchi"), {},
              1234.5, 1506.09);
    documento("N", 2, "", "2026-03-06 00:00:00", QStringLiteral("Verdi"), {}, 10, 12.2);
    premi(w, "cmdCerca");
    ASSERT_EQ(griglia()->RowCount(), 2);
    Anteprima a = CatturaAnteprima([&] {
        premi(w, "cmdStampa");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.aperture == 1; }, 3000));
    ASSERT_EQ(a.pagine.size(), 1u);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
    const std::vector<QString> righe = a.righe(0);
    // Exactly one match is required, so a row printed twice fails like one that is missing.
    auto presente = [&](const QString &riga) { return std::count(righe.begin(), righe.end(), riga) == 1; };
    EXPECT_TRUE(presente(QStringLiteral("F|2026-03-05 00:00:00|7|A|Impresa Edile Bianchi Costruzioni di Bianchi|1.234,50|1.506,09")));
    // The empty series adds no field of its own: the number 2 is followed directly by the
    // customer.
    EXPECT_TRUE(presente(QStringLiteral("N|2026-03-06 00:00:00|2|Verdi|10,00|12,20")));
    ASSERT_NE(a.testo(0, QStringLiteral("ELENCO DOCUMENTI")), nullptr);
    ASSERT_NE(a.testo(0, QStringLiteral("20/04/2026")), nullptr);
    ASSERT_NE(a.testo(0, QStringLiteral("04587120963")), nullptr);
    ASSERT_NE(a.testo(0, QStringLiteral("t.d.")), nullptr);
    // Still the one beep of the empty list: printing a filled one makes no sound.
    EXPECT_EQ(toni.suonati.size(), 1u);
}

namespace {

TEST_F(CercaDocumentiTest, AListOfManyDocumentsFillsAsItIsScrolledAndHoldsNoLockMeanwhile)
{
    // More documents than a page, with type, date and number shared by many.
    db.exec(QStringLiteral("BEGIN"));
    // The remainders make many heads share their sort keys. For i = 17 and i = 19 the type is F,
    // the number 4, the series A and the date 1 March, so TD_ID alone decides their order. A page
    // boundary between such rows must neither lose nor repeat one.
    for (int i = 0; i < 5 * PagineDocumenti::kRighePagina + 50; ++i)
        documento(i % 3 ? "F" : "N", i / 4, i % 2 ? "A" : "", i % 5 ? "2026-03-01 00:00:00" : "2026-02-01 00:00:00",
                  QStringLiteral("Cliente %1").arg(i));
    db.exec(QStringLiteral("COMMIT"));
    std::vector<qint64> atteso;
    {
        Recordset rs;
        // The expected order is read straight from the table. TD_ID as the last key makes it
        // unique, so the two lists can be compared row by row.
        ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT TD_ID FROM TESDOC ORDER BY TD_TIPO, TD_DATDOC, "
                                                      "TD_NUMERO, TD_LETT, TD_ID")));
        for (; !rs.Eof(); rs.MoveNext())
            atteso.push_back(rs.Long(0));
    }

    apri();
    iGrid *g = griglia();
    // The window opens on the first pages, as many as it shows.
    const int aperte = g->RowCount();
    EXPECT_GE(aperte, PagineDocumenti::kRighePagina);
    EXPECT_LE(aperte, 2 * PagineDocumenti::kRighePagina);
    EXPECT_TRUE(g->HasMoreRows());
    EXPECT_EQ(elenco(), std::vector<qint64>(atteso.begin(), atteso.begin() + aperte));

    // Meanwhile another workstation stores a document.
    {
        // A second connection to the same file plays the other workstation. The head it adds is of
        // type F and later than the other F documents, so it sorts before the first N: it would
        // show up in the middle if later pages were read from the current table.
        DbConnection altra;
        ASSERT_TRUE(ShopDb::apri(altra, db.path()));
        ASSERT_TRUE(altra.begin());
        ASSERT_TRUE(altra.execute(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC) VALUES "
                                                 "('F', 999, '2026-04-01 00:00:00')")));
        EXPECT_TRUE(altra.commit()) << "the open list holds no lock on the database";
    }

    // Going down the list with the keyboard brings the rest, in order.
    g->view()->setFocus();
    g->SetCurRow(1);
    // Ctrl+End goes to the last loaded row, which makes the grid fetch more. The limit of ten
    // turns makes a list that does not come to its end fail the check below instead of looping
    // forever.
    for (int i = 0; i < 10 && g->HasMoreRows(); ++i) {
        QTest::keyClick(g->view(), Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(10);
    }
    EXPECT_FALSE(g->HasMoreRows());
    EXPECT_EQ(elenco(), atteso) << "the list found at the search, whatever was stored after it";
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A new search starts from its own first page and finds the new document.
    premi(*cerca, "cmdCerca");
    // The whole old list was loaded by now, so a count of at most two pages shows that the grid
    // was emptied and filled again from the start.
    EXPECT_LE(g->RowCount(), 2 * PagineDocumenti::kRighePagina);
    // Loads the remaining rows without scrolling, so the count covers the whole result: the old
    // documents and the one stored meanwhile.
    g->FetchAll();
    EXPECT_EQ(g->RowCount(), int(atteso.size()) + 1);
}

} // namespace
