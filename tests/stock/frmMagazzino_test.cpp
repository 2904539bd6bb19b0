// The warehouse window driven with keys on a small shop: the journal's
// filters and totals, the stock list's filters and totals row, the print and
// export of both lists, and the inventory entry with its counts.
#include "stock/frmMagazzino.h"

#include "MagazzinoFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/forms/CheckedDateEdit.h"
#include "platform/iGrid.h"
#include "shell/FinestraPrincipale.h"
#include "shell/Sound.h"
#include "support/Controlli.h"
#include "support/Modale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace {

// Stands in for the sound output so that a beep can be checked as data. It reports no wave device
// and drops any file it is handed, which leaves the tones, kept in the order they were asked for.
struct Toni : SoundOutput
{
    std::vector<Tone> suonati;
    bool hasWaveDevice() override { return false; }
    void playFile(const QString &, bool) override {}
    void beep(const Tone &t) override { suonati.push_back(t); }
};

// What a print or export hook received last, with the number of times it ran. The count tells a
// hook that never ran (0) from one that was called again with the same grid and text.
struct Consegna
{
    iGrid *griglia = nullptr;
    QString testo;   // the title, or the path
    int volte = 0;
};

} // namespace

// Drives the warehouse window on the base fixture's shop, with printing, exporting and the file
// choice replaced by lambdas that record into this object. SetUp does not open the window: a test
// stores its rows first and then calls apri(), so the window reads them when it loads.
class FinestraMagazzino : public MagazzinoTest
{
protected:
    // Declared before toni and the two records, so automatic destruction would take those away
    // while the window still existed. TearDown therefore resets it by hand first.
    std::unique_ptr<frmMagazzino> f;
    Toni toni;
    Consegna stampata, esportata;
    // Left empty, it plays a cancelled save dialog; a test sets it to a path prefix to play a
    // choice.
    QString fileScelto;

    void SetUp() override
    {
        MagazzinoTest::SetUp();
        SetSoundOutput(&toni);
        // The new record is built from the old volte before the assignment replaces it, so the
        // count grows by one per call while grid and text hold the latest hand-over.
        frmMagazzino::SetStampa([this](iGrid &g, const QString &t) { stampata = {&g, t, stampata.volte + 1}; });
        frmMagazzino::SetEsporta([this](iGrid &g, const QString &p) { esportata = {&g, p, esportata.volte + 1}; });
        // The proposed name is joined to the chosen prefix with a bar, so one returned path shows
        // both: a prefix ending in "/mov" and the proposal "export.xls" give "/mov|export.xls".
        frmMagazzino::SetSceltaFile([this](QWidget *, const QString &, const QString &nome) {
            return fileScelto.isEmpty() ? QString() : fileScelto + QLatin1Char('|') + nome;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the hooks, the tone list, the context and the clock it may
        // use are still there.
        f.reset();
        // The hooks are set on the class, not on a window, and their lambdas hold this fixture's
        // address. Left in place, they would point at a destroyed object in the next test.
        frmMagazzino::SetStampa(nullptr);
        frmMagazzino::SetEsporta(nullptr);
        frmMagazzino::SetSceltaFile(nullptr);
        frmMagazzino::SetRicercaArticolo(nullptr);
        SetSoundOutput(nullptr);
        MagazzinoTest::TearDown();
    }

    // Opens a fresh window and gives it the focus a user's window would have. The assignment
    // builds the new window before it destroys the one f still holds, so tests that reopen call
    // f.reset() first and never have two alive.
    void apri()
    {
        f = std::make_unique<frmMagazzino>(ctx);
        // The unique_ptr owns the window. If Qt also deleted it on close, the later reset would
        // delete it a second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->resize(1400, 860);
        f->show();
        // A widget reports hasFocus() only inside the active window, and several tests check where
        // the focus went.
        QApplication::setActiveWindow(f.get());
        // Runs the event loop for a moment so that the show and activation events are handled
        // before any key is sent.
        QTest::qWait(20);
    }
    // The name is resolved in the window f holds at the time of the call, so a filter lambda
    // written before a reopening still reaches the new window. A pointer kept from before the
    // reopening does not.
    template <class T> T *c(const char *nome) { return Controllo<T>(*f, nome); }
    void premi(const char *nome)
    {
        QTest::mouseClick(c<vkMultiButton>(nome), Qt::LeftButton);
        QTest::qWait(250);   // the button's click timer
    }
    // Replaces the text through key events, so the box goes through the same editing signals as
    // under a user's hands; setText would not emit textEdited. An empty text just clears the box.
    void scrivi(const char *nome, const QString &testo)
    {
        QLineEdit *box = c<QLineEdit>(nome);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        if (!testo.isEmpty())
            QTest::keyClicks(box, testo);
    }
    void scheda(int i)
    {
        c<QTabBar>("TS")->setCurrentIndex(i);
        QTest::qWait(10);
    }
    QString totale(const char *nome) { return c<QLabel>(nome)->text(); }

    // The journal's documents: sales, a goods arrival, a causale with two
    // rules and one with sign 0, and documents just outside the range.
    void documenti()
    {
        articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 1);
        articolo(QStringLiteral("S"), QStringLiteral("Consegna a domicilio"), 0, true);
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_ID, CLI_RAGSOC, CLI_RAGSOC2) VALUES (7, 'Rossi', ''), "
                               "(8, 'Bianchi', '')"));
        // These two causali are added by the test because their rules below must be known exactly;
        // VENDITA and ARRIVO MERCE are used without being inserted here.
        db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_DOC) VALUES (40, 'TRASFERIMENTO', 'M'), "
                               "(41, 'NEUTRA', 'M')"));
        // Causale 40 has two rules, -1 on stock type 1 and +1 on type 2, so one document row
        // appears twice in the journal, once as unload and once as load. Causale 41 has sign 0:
        // its row is listed but enters neither total.
        db.exec(QStringLiteral("INSERT INTO CAUMAG (CAM_CAU_ID, CAM_TM_CODICE, CAM_SEGNO) VALUES (40, 1, -1), (40, 2, 1), "
                               "(41, 1, 0)"));
        // Dated on the first day of the default range, so it also checks that the lower end is
        // included. It unloads 2 for 20 and, with the service row, 1 for 50.
        qint64 d = documento(QStringLiteral("VENDITA"), QStringLiteral("2026-12-10 00:00:00"), QStringLiteral("F"), 5, 7,
                             QStringLiteral("Rossi"));
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 2, 20);
        riga(d, QStringLiteral("S"), QStringLiteral("Consegna a domicilio"), 1, 50);
        // Dated on the last day of the range, today by the fixture's clock. It loads 10 for 30, 1
        // for 3 and 1 for 4, which is 12 for 37.
        d = documento(QStringLiteral("ARRIVO MERCE"), QStringLiteral("2026-12-17 00:00:00"), QStringLiteral("D"), 6, 8,
                      QStringLiteral("Bianchi"));
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 10, 30);
        // Z1 and Z2 exist in no article record. Their descriptions differ so that "50%" matches
        // the first alone; were the sign a wildcard, "sconto 500 euro" would match too.
        riga(d, QStringLiteral("Z1"), QStringLiteral("sconto 50% estate"), 1, 3);
        riga(d, QStringLiteral("Z2"), QStringLiteral("sconto 500 euro"), 1, 4);
        // Quantity 3 for 9 under causale 40 adds two journal rows and counts 3 for 9 on both the
        // load and the unload side, leaving the balance unchanged.
        d = documento(QStringLiteral("TRASFERIMENTO"), QStringLiteral("2026-12-12 00:00:00"), QString(), 0);
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 3, 9);
        d = documento(QStringLiteral("NEUTRA"), QStringLiteral("2026-12-13 00:00:00"), QString(), 0);
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 4, 8);
        // One day after the range, and the next document one day before it. If either end were off
        // by a day, the row count and the unloads would grow.
        d = documento(QStringLiteral("VENDITA"), QStringLiteral("2026-12-18 00:00:00"), QStringLiteral("F"), 9, 7,
                      QStringLiteral("Rossi"));
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 1, 10);
        d = documento(QStringLiteral("VENDITA"), QStringLiteral("2026-12-09 00:00:00"), QStringLiteral("F"), 4, 7,
                      QStringLiteral("Rossi"));
        riga(d, QStringLiteral("A"), QStringLiteral("Pasta"), 1, 10);
    }
};

TEST_F(FinestraMagazzino, OpensOnTheJournalWithNoRowsZeroTotalsAndTheLastEightDays)
{
    apri();
    QTabBar *ts = c<QTabBar>("TS");
    ASSERT_EQ(ts->count(), 3);
    EXPECT_EQ(ts->tabText(0), QStringLiteral("Movimenti"));
    EXPECT_EQ(ts->tabText(1), QStringLiteral("Giacenze"));
    EXPECT_EQ(ts->tabText(2), QStringLiteral("Inventario"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("gestione magazzino"));
    EXPECT_EQ(c<iGrid>("iGridMov")->RowCount(), 0);
    EXPECT_EQ(totale("lbTotCarQ"), QStringLiteral("0"));
    EXPECT_EQ(totale("lbTotV"), QStringLiteral("0,00"));
    // The clock stands at 17 December 2026, so the range runs from seven days earlier to today:
    // eight days with both ends counted.
    EXPECT_EQ(c<QDateEdit>("dpDaData")->date(), QDate(2026, 12, 10));
    EXPECT_EQ(c<QDateEdit>("dpAData")->date(), QDate(2026, 12, 17));
    EXPECT_FALSE(c<CheckedDateEdit>("dpDataDoc")->value().has_value());
    EXPECT_EQ(c<QComboBox>("cbTipoMov")->itemText(0), QStringLiteral(" - tutte le causali -"));
    // Only document types that some causale serves.
    QComboBox *doc = c<QComboBox>("cbDocumento");
    EXPECT_EQ(doc->itemText(0), QStringLiteral(" - tutti i documenti - "));
    // findText gives -1 for a text that is not in the list. FATTURA IMMEDIATA below must be at 1
    // or later because index 0 is the entry for all documents.
    EXPECT_EQ(doc->findText(QStringLiteral("PREVENTIVO")), -1);
    EXPECT_GE(doc->findText(QStringLiteral("FATTURA IMMEDIATA")), 1);
    // The frames share the window and follow the tab: choosing tab 1 shows the stock frame and
    // hides the journal's.
    EXPECT_FALSE(c<QWidget>("frGiacenze")->isVisible());
    scheda(1);
    EXPECT_TRUE(c<QWidget>("frGiacenze")->isVisible());
    EXPECT_FALSE(c<QWidget>("frMovimenti")->isVisible());
}

// Runs one filter per case on the same documents and compares the row count with five totals. A
// case whose filter did nothing would show the unfiltered 8 rows, so the cases that expect 8 are
// the ones where the filter must be ignored.
TEST_F(FinestraMagazzino, JournalFiltersAndTotals)
{
    documenti();
    apri();
    struct Caso
    {
        const char *nome;
        // Run after the window is reopened and before the list is loaded. It captures by reference
        // and looks its controls up when called, so it acts on the new window.
        std::function<void()> filtro;
        int righe;
        // Quantity and value loaded, quantity and value unloaded, and the quantity balance, as the
        // labels print them: three decimals for quantities, four for values.
        const char *carQ, *carV, *scaQ, *scaV, *saldoQ;
    };
    // With the range alone, the rows are 2 for the sale, 3 for the arrival, 2 for the transfer and
    // 1 for the neutral document: 8. Loads are 10+1+1+3 = 15 for 30+3+4+9 = 46, unloads 2+1+3 = 6
    // for 20+50+9 = 79, and the balance is 15-6 = 9. Without services and unknown codes 5 rows
    // remain: loads 10+3 = 13, unloads 2+3 = 5. Ending at 12 December leaves the sale and the
    // transfer: 4 rows, 3 loaded, 6 unloaded, balance -3.
    const Caso casi[] = {
        {"the range only, both ends included", [] {}, 8, "15,000", "46,0000", "6,000", "79,0000", "9,000"},
        // Codes no article has drop out with the services.
        {"services left out", [&] { c<QCheckBox>("ckNonServizi")->click(); }, 5, "13,000", "39,0000", "5,000",
         "29,0000", "8,000"},
        {"an article code (blanks around it)", [&] { scrivi("txCodArt1", QStringLiteral(" A ")); }, 5, "13,000",
         "39,0000", "5,000", "29,0000", "8,000"},
        {"the code wins over the description",
         [&] {
             // Both boxes are filled, and no description contains "zzz". If the description were
             // applied as well, the list would be empty instead of showing the 5 rows of article
             // A.
             scrivi("txCodArt1", QStringLiteral("A"));
             scrivi("txDescrizione", QStringLiteral("zzz"));
         },
         5, "13,000", "39,0000", "5,000", "29,0000", "8,000"},
        {"a code of blanks filters nothing", [&] { scrivi("txCodArt1", QStringLiteral("   ")); }, 8, "15,000",
         "46,0000", "6,000", "79,0000", "9,000"},
        {"% in the description is a percent sign", [&] { scrivi("txDescrizione", QStringLiteral("50%")); }, 1,
         "1,000", "3,0000", "0,000", "0,0000", "1,000"},
        {"_ in the description is an underscore", [&] { scrivi("txDescrizione", QStringLiteral("sconto_")); }, 0,
         "0,000", "0,0000", "0,000", "0,0000", "0,000"},
        {"a causale",
         [&] { c<QComboBox>("cbTipoMov")->setCurrentIndex(c<QComboBox>("cbTipoMov")->findText(QStringLiteral("VENDITA"))); },
         2, "0,000", "0,0000", "3,000", "70,0000", "-3,000"},
        {"a document type",
         [&] { c<QComboBox>("cbDocumento")->setCurrentIndex(c<QComboBox>("cbDocumento")->findData(QStringLiteral("D"))); },
         3, "12,000", "37,0000", "0,000", "0,0000", "12,000"},
        {"a document number", [&] { scrivi("txNumDoc", QStringLiteral("5")); }, 2, "0,000", "0,0000", "3,000",
         "70,0000", "-3,000"},
        {"a document date", [&] { c<CheckedDateEdit>("dpDataDoc")->setValue(QDate(2026, 12, 17)); }, 3, "12,000",
         "37,0000", "0,000", "0,0000", "12,000"},
        {"a customer picked by typing",
         [&] {
             // Only the start of the name is typed. The filter must still arrive at customer 7,
             // whose sale inside the range has 2 rows.
             QComboBox *cb = c<QComboBox>("cbCliFor");
             cb->setFocus();
             QTest::keyClicks(cb, QStringLiteral("Ross"));
         },
         2, "0,000", "0,0000", "3,000", "70,0000", "-3,000"},
        {"a typed name that matches no customer", [&] { QTest::keyClicks(c<QComboBox>("cbCliFor"), QStringLiteral("Verdi")); },
         8, "15,000", "46,0000", "6,000", "79,0000", "9,000"},
        {"a shorter range", [&] { c<QDateEdit>("dpAData")->setDate(QDate(2026, 12, 12)); }, 4, "3,000", "9,0000",
         "6,000", "79,0000", "-3,000"},
    };
    for (const Caso &k : casi) {
        // Names the case in a failure message, since the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(k.nome);
        // Every case starts from the window's own defaults.
        f.reset();
        apri();
        k.filtro();
        premi("cmdAggiorna");
        EXPECT_EQ(c<iGrid>("iGridMov")->RowCount(), k.righe);
        EXPECT_EQ(totale("lbTotCarQ"), QLatin1String(k.carQ));
        EXPECT_EQ(totale("lbTotCarV"), QLatin1String(k.carV));
        EXPECT_EQ(totale("lbTotScaQ"), QLatin1String(k.scaQ));
        EXPECT_EQ(totale("lbTotScaV"), QLatin1String(k.scaV));
        EXPECT_EQ(totale("lbTotQ"), QLatin1String(k.saldoQ));
        // A message box would mean that the window reported a problem while loading; its text is
        // printed with the failure.
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
    }
}

// The box moves the start date to the last zeroing document and also limits the list to documents
// stored after it. Both effects are checked, and so is what remains when the box is unticked.
TEST_F(FinestraMagazzino, FromTheLastInventoryStartsAtTheLastZeroingDocument)
{
    documenti();
    apri();
    QCheckBox *ck = c<QCheckBox>("ckDaInv");
    ck->click();   // no zeroing yet: the limit is 0 and the date stays
    EXPECT_EQ(c<QDateEdit>("dpDaData")->date(), QDate(2026, 12, 10));
    // Unticked again, so that the next click is a fresh tick that looks the zeroing up after it
    // has been stored.
    ck->click();
    // Stored after the other documents, so its TD_ID is higher than theirs although its date falls
    // among them.
    const qint64 zero = documento(QStringLiteral("AZZERAMENTO INVENTARIO"), QStringLiteral("2026-12-12 00:00:00"), QString(), 0);
    riga(zero, QStringLiteral("A"), QStringLiteral("Pasta"), 5, 5);
    ck->click();
    EXPECT_EQ(c<QDateEdit>("dpDaData")->date(), QDate(2026, 12, 12));
    premi("cmdAggiorna");
    // Documents stored after the zeroing only (the zeroing itself is not).
    EXPECT_EQ(c<iGrid>("iGridMov")->RowCount(), 0);
    // Unticking lifts the limit on stored order but leaves the start at 12 December. The 7 rows
    // are the transfer's 2, the neutral 1, the arrival's 3 and the zeroing's 1; with the start
    // back at 10 December there would be 9.
    ck->click();
    premi("cmdAggiorna");
    EXPECT_EQ(c<iGrid>("iGridMov")->RowCount(), 7);
}

// Follows both buttons through an empty list, a filled one, a cancelled dialog and an existing
// file. The hooks replace the real work, so what is tested is when the window calls them and with
// what.
TEST_F(FinestraMagazzino, PrintAndExportHandOverTheListOrBeepWhenItIsEmpty)
{
    documenti();
    apri();
    premi("cmdStampa");
    premi("cmdEsporta");
    EXPECT_EQ(stampata.volte + esportata.volte, 0);
    // One tone per refused button, and the sum above shows that neither hook was called.
    ASSERT_EQ(toni.suonati.size(), 2u);
    EXPECT_EQ(toni.suonati[0].frequency, 500);
    EXPECT_EQ(toni.suonati[0].durationMs, 300);

    premi("cmdAggiorna");
    premi("cmdStampa");
    EXPECT_EQ(stampata.volte, 1);
    EXPECT_EQ(stampata.griglia, c<iGrid>("iGridMov"));
    EXPECT_EQ(stampata.testo, QStringLiteral("Movimenti"));

    // Cancel in the save dialog: nothing.
    premi("cmdEsporta");
    EXPECT_EQ(esportata.volte, 0);
    // The dialog proposes the list's own name; here it is kept as the path.
    const QString cartella = TestEnv::dataFolder();
    fileScelto = cartella + QStringLiteral("/mov");
    premi("cmdEsporta");
    EXPECT_EQ(esportata.volte, 1);
    EXPECT_EQ(esportata.griglia, c<iGrid>("iGridMov"));
    EXPECT_EQ(esportata.testo, fileScelto + QStringLiteral("|export.xls"));

    // An existing file: No leaves it as it was, Yes replaces it.
    const QString esistente = fileScelto + QStringLiteral("|export.xls");
    // The file is made at the exact path the chooser will return, which is what brings up the
    // overwrite question.
    QFile file(esistente);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("vecchio");
    file.close();
    MsgBoxRecorder::instance().clear();
    // The answer must be queued before the press, because the question is asked and answered while
    // the click is being handled.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    premi("cmdEsporta");
    EXPECT_EQ(esportata.volte, 1);
    EXPECT_TRUE(QFileInfo::exists(esistente));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Il file esiste già. Sovrascriverlo?"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    premi("cmdEsporta");
    EXPECT_EQ(esportata.volte, 2);
    // The export hook here writes no file, so the file's absence shows that the window itself
    // removed the old one before handing the path over.
    EXPECT_FALSE(QFileInfo::exists(esistente));   // the export writes a new one

    scheda(1);
    // No stock rows are stored in this test, so the list holds just its totals row, and that is
    // enough for print and export to go ahead.
    premi("cmdCerca");
    premi("cmdStampaGiacenze");
    EXPECT_EQ(stampata.griglia, c<iGrid>("iGridGia"));
    EXPECT_EQ(stampata.testo, QStringLiteral("Stampa giacenze"));
    premi("cmdEsportaMagazzino");
    EXPECT_EQ(esportata.griglia, c<iGrid>("iGridGia"));
    EXPECT_EQ(esportata.testo, fileScelto + QStringLiteral("|giacenze.xls"));
}

// Checks which stock rows each filter leaves, in order, and that the last row adds up exactly
// those. Article A has rows for two stock types, so it is listed twice.
TEST_F(FinestraMagazzino, StockListFiltersAndTheTotalsRow)
{
    db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (3, 'ALIMENTARI'), (4, 'BEVANDE')"));
    articolo(QStringLiteral("A"), QStringLiteral("Pasta di semola"), 2, false, QStringLiteral("800100"));
    articolo(QStringLiteral("B"), QStringLiteral("Vino rosso 100%"), 4);
    articolo(QStringLiteral("C"), QStringLiteral("Sale grosso"));
    articolo(QStringLiteral("D"), QStringLiteral("Acqua"), 0.5);
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_CAT1='3', AR_SCHEDA='grano duro' WHERE AR_CODICE='A'"));
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_CAT1='4' WHERE AR_CODICE IN ('B', 'D')"));
    // A missing cost is not the same as a cost of 0: the row must leave its value at cost blank,
    // while the total simply gains nothing from it.
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_COSTO=NULL WHERE AR_CODICE='C'"));
    giacenza(QStringLiteral("A"), 10, 1.5, 1.8);
    giacenza(QStringLiteral("A"), 2, 1.5, 1.8, 2);
    // Negative stock belongs to the non-zero rows, so it is listed by default and lowers the
    // totals.
    giacenza(QStringLiteral("B"), -3, 3, 3.5);
    giacenza(QStringLiteral("C"), 4, 1, 1);
    giacenza(QStringLiteral("D"), 0, 0.4, 0.4);
    apri();
    scheda(1);
    struct Caso
    {
        const char *nome;
        std::function<void()> filtro;
        std::vector<const char *> codici;
        const char *quantita, *medio, *listino;
    };
    // Without filters the quantity is 10+2-3+4 = 13. At average cost that is 15+3-9+4 = 13, and at
    // the article's cost 20+4-12 = 12, with nothing from C. D enters when zero stock is shown but
    // adds 0 to each sum. Articles B and D share the category BEVANDE, and D stays out of that
    // case because its stock is zero.
    const Caso casi[] = {
        {"non-zero stock of every type", [] {}, {"A", "A", "B", "C"}, "13,000", "13,0000", "12,0000"},
        {"zero stock too", [&] { c<QCheckBox>("ckSoloMaggZero")->click(); }, {"A", "A", "B", "C", "D"}, "13,000",
         "13,0000", "12,0000"},
        {"the code wins over the description",
         [&] {
             scrivi("txCodArt0", QStringLiteral("B"));
             scrivi("txDesArt", QStringLiteral("pasta"));
         },
         {"B"}, "-3,000", "-9,0000", "-12,0000"},
        {"the description is also sought in the card text", [&] { scrivi("txDesArt", QStringLiteral("DURO")); },
         {"A", "A"}, "12,000", "18,0000", "24,0000"},
        {"% in the description is a percent sign", [&] { scrivi("txDesArt", QStringLiteral("100%")); }, {"B"},
         "-3,000", "-9,0000", "-12,0000"},
        {"a barcode", [&] { scrivi("txBarcode", QStringLiteral("800100")); }, {"A", "A"}, "12,000", "18,0000",
         "24,0000"},
        {"a category", [&] { c<QComboBox>("cbCatMer1")->setEditText(QStringLiteral("BEVANDE")); }, {"B"}, "-3,000",
         "-9,0000", "-12,0000"},
        {"a quote is searched literally", [&] { scrivi("txDesArt", QStringLiteral("l'acqua")); }, {}, "0,000",
         "0,0000", "0,0000"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        f.reset();
        apri();
        scheda(1);
        k.filtro();
        premi("cmdCerca");
        iGrid *g = c<iGrid>("iGridGia");
        // One row more than the expected codes: the totals row is there even when nothing matches,
        // as in the case with the quote.
        ASSERT_EQ(g->RowCount(), int(k.codici.size()) + 1);
        for (int r = 1; r <= int(k.codici.size()); ++r)
            EXPECT_EQ(g->CellValue(r, QStringLiteral("MG_CODICE")).toString(), QLatin1String(k.codici[size_t(r - 1)]));
        const int t = g->RowCount();
        EXPECT_EQ(g->CellText(t, QStringLiteral("AR_DESCRIZIONE")), QStringLiteral("T O T A L I"));
        EXPECT_EQ(g->CellText(t, QStringLiteral("MG_QUANTI")), QLatin1String(k.quantita));
        EXPECT_EQ(g->CellText(t, QStringLiteral("VALOREM")), QLatin1String(k.medio));
        EXPECT_EQ(g->CellText(t, QStringLiteral("VALOREL")), QLatin1String(k.listino));
        EXPECT_TRUE(g->CellFontBold(t, QStringLiteral("VALOREM")));
        // The totals row carries no article code, which tells it from a stock row.
        EXPECT_EQ(g->CellText(t, QStringLiteral("MG_CODICE")), QString());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
    }
    // An article without cost shows no value at the article's cost.
    f.reset();
    apri();
    scheda(1);
    scrivi("txCodArt0", QStringLiteral("C"));
    premi("cmdCerca");
    // C has stock 4 but no cost, so the cell is empty instead of showing a zero value.
    EXPECT_EQ(c<iGrid>("iGridGia")->CellText(1, QStringLiteral("VALOREL")), QString());
}

// Follows one inventory from the first counts to its registration. The steps build on each other:
// the row numbers and table counts of a later step depend on what the earlier ones stored or
// deleted.
TEST_F(FinestraMagazzino, CountsEnteredByCodeOrBarcodeAreStoredOncePerArticle)
{
    articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 2, false, QStringLiteral("800100"));
    articolo(QStringLiteral("b1"), QStringLiteral("Riso"), 1);
    articolo(QStringLiteral("C"), QStringLiteral("Sale"), 1);
    giacenza(QStringLiteral("A"), 5);
    giacenza(QStringLiteral("b1"), 2);
    apri();
    scheda(2);
    iGrid *g = c<iGrid>("iGridInv");
    // C has no stock row and no count yet, so it is not listed. Descriptions give the order:
    // Pasta, then Riso.
    ASSERT_EQ(g->RowCount(), 2);   // non-zero book stock, by description
    EXPECT_EQ(g->CellValue(1, QStringLiteral("CODICE")).toString(), QStringLiteral("A"));
    EXPECT_EQ(g->CellValue(2, QStringLiteral("QUACON")).toDouble(), 0);

    // Enters one count as a user would: Return in the code box resolves the article and moves to
    // the quantity, and Return there stores it. The boxes are not cleared here, so cmdAdd has to
    // leave them ready for new text. Deleting must be disabled while a new count is being entered.
    auto conta = [&](const QString &codice, const QString &quantita) {
        premi("cmdAdd");
        EXPECT_FALSE(c<vkMultiButton>("cmdDelete")->isEnabled());
        QLineEdit *box = c<QLineEdit>("txCodArt2");
        QTest::keyClicks(box, codice);
        QTest::keyClick(box, Qt::Key_Return);
        QLineEdit *q = c<QLineEdit>("txQuantita2");
        EXPECT_TRUE(q->hasFocus());
        QTest::keyClicks(q, quantita);
        QTest::keyClick(q, Qt::Key_Return);
    };
    conta(QStringLiteral("800100"), QStringLiteral("3"));   // the barcode becomes the code
    conta(QStringLiteral("a"), QStringLiteral("1,5"));      // the same article again, typed in lower case
    conta(QStringLiteral("B1"), QStringLiteral("4"));       // a code stored in lower case
    conta(QStringLiteral("C"), QStringLiteral("2"));        // counted, no stock row
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
    // Four entries for three articles: the first two both name A and are added, 3 + 1,5 = 4,5.
    EXPECT_EQ(db.count(QStringLiteral("INVENTARIO")), 3);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT IN_Q_CONT FROM INVENTARIO WHERE IN_CODICE='A'")).toDouble(), 4.5);
    // The comparison in the database ignores case, so this query finds the record. The value it
    // returns shows that the article's own spelling was stored, not the typed one.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT IN_CODICE FROM INVENTARIO WHERE IN_CODICE='B1'")).toString(), QStringLiteral("b1"));
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_DOUBLE_EQ(g->CellValue(1, QStringLiteral("QUACON")).toDouble(), 4.5);
    // The counted article without stock joins the grid at the place of its description: Pasta,
    // Riso, Sale.
    EXPECT_EQ(g->CellValue(3, QStringLiteral("CODICE")).toString(), QStringLiteral("C"));
    EXPECT_EQ(g->CellValue(3, QStringLiteral("QUAMAG")).toDouble(), 0);   // until the next reload

    // A picked row: the typed count replaces it.
    g->SetCurRow(1);
    QLineEdit *q = c<QLineEdit>("txQuantita2");
    EXPECT_TRUE(c<vkMultiButton>("cmdDelete")->isEnabled());
    EXPECT_FALSE(c<vkMultiButton>("cmdOK")->isEnabled());
    q->selectAll();
    QTest::keyClicks(q, QStringLiteral("9"));
    QTest::keyClick(q, Qt::Key_Return);
    // 9 replaces 4,5. Had it been added as in a new entry, the result would be 13,5.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT IN_Q_CONT FROM INVENTARIO WHERE IN_CODICE='A'")).toDouble(), 9);

    // An unknown code is refused with its message and stores nothing.
    MsgBoxRecorder::instance().clear();
    premi("cmdAdd");
    QTest::keyClicks(c<QLineEdit>("txCodArt2"), QStringLiteral("NOPE"));
    QTest::keyClick(c<QLineEdit>("txCodArt2"), Qt::Key_Return);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Articolo inesistente")});
    // Pressing OK after the refusal must not store the rejected code either, so the three counts
    // stay as they were.
    premi("cmdOK");
    EXPECT_EQ(db.count(QStringLiteral("INVENTARIO")), 3);

    // Delete the picked row: its count goes with it.
    g->SetCurRow(3);
    premi("cmdDelete");
    EXPECT_EQ(db.count(QStringLiteral("INVENTARIO"), QStringLiteral("IN_CODICE='C'")), 0);
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_FALSE(c<QWidget>("picDatiInv")->isVisible());

    // The zeroing with the box ticked: counts = positive book stock.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    c<QCheckBox>("ckGiacenzeComeContate")->click();
    premi("cmdAzzeraInventario");
    // A and b1 have positive stock, 5 and 2, so each gets a count. A's earlier 9 is overwritten by
    // its book stock of 5.
    EXPECT_EQ(db.count(QStringLiteral("INVENTARIO")), 2);
    EXPECT_DOUBLE_EQ(g->CellValue(1, QStringLiteral("QUACON")).toDouble(), 5);

    // The registration: asked first, told after; the grid shows the new stock.
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    premi("cmdRegistraInventario");
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              (QStringList{QStringLiteral("Confermi la registrazione dell'inventario? Le giacenze di magazzino saranno "
                                          "sostituite dalle quantità contate."),
                           QStringLiteral("Inventario registrato.")}));
    // The test stored no documents of its own, so both heads come from the registration.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 2);
    EXPECT_DOUBLE_EQ(quanti(QStringLiteral("A")), 5);
}

// Opens the search four times from the same warehouse window. Select and cancel keep its state for
// the next opening, while closing it by the title bar discards it.
TEST_F(FinestraMagazzino, TheArticleSearchKeepsItsTextRowsAndRowBetweenOpenings)
{
    articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 1);
    articolo(QStringLiteral("B"), QStringLiteral("Pasta integrale"), 1);
    articolo(QStringLiteral("C"), QStringLiteral("Riso"), 1);
    apri();
    struct Visto { QString testo; int righe = 0; QString corrente; };
    // Opens the search from its button; `azione` gets the search window.
    auto cerca = [&](std::function<void(QDialog *)> azione) {
        // The action has to be registered before the press, because the click does not return
        // until the modal window has closed. The action must therefore end by closing the window
        // itself.
        quandoModale("frmCercaArticoli", std::move(azione));
        premi("cmdBrowseArt");
    };
    // Copies the search window's state into plain values, since the window may be gone by the time
    // the test compares them. Without a current row the code is left empty.
    auto visto = [](QDialog *d) {
        iGrid *g = Controllo<iGrid>(*d, "iGridCli");
        const int r = g->CurRow();
        return Visto{Controllo<QLineEdit>(*d, "Text1")->text(), g->RowCount(),
                     r > 0 ? g->CellValue(r, QStringLiteral("RD_CODART")).toString() : QString()};
    };
    // Finds the row by its code and not by a fixed number, so it does not depend on the list's
    // order, then runs the select button's handler by name.
    auto sceltaB = [](QDialog *d) {
        iGrid *g = Controllo<iGrid>(*d, "iGridCli");
        for (int r = 1; r <= g->RowCount(); ++r)
            if (g->CellValue(r, QStringLiteral("RD_CODART")).toString() == QLatin1String("B"))
                g->SetCurRow(r);
        QMetaObject::invokeMethod(d, "cmdSeleziona_Click");
    };

    Visto prima, seconda, dopoChiusura;
    cerca([&](QDialog *d) {
        // Read before anything is typed, so it shows the state of a first opening.
        prima = visto(d);
        QLineEdit *t = Controllo<QLineEdit>(*d, "Text1");
        t->setFocus();
        QTest::keyClicks(t, QStringLiteral("pasta"));
        QTest::keyClick(t, Qt::Key_Return);
        sceltaB(d);
    });
    EXPECT_EQ(prima.righe, 3);   // a fresh window lists every article
    EXPECT_EQ(c<QLineEdit>("txCodArt1")->text(), QStringLiteral("B"));
    EXPECT_EQ(c<QLineEdit>("txDescrizione")->text(), QStringLiteral("Pasta integrale"));

    // Opened again: the same text, rows and row; a cancel changes nothing.
    cerca([&](QDialog *d) {
        seconda = visto(d);
        QMetaObject::invokeMethod(d, "cmdAnnulla_Click");
    });
    EXPECT_EQ(seconda.testo, QStringLiteral("pasta"));
    // "pasta" matches Pasta and Pasta integrale whatever the case; Riso is left out.
    EXPECT_EQ(seconda.righe, 2);
    EXPECT_EQ(seconda.corrente, QStringLiteral("B"));
    // Cancelling hands nothing back, so the code chosen in the first opening is still in the
    // filter.
    EXPECT_EQ(c<QLineEdit>("txCodArt1")->text(), QStringLiteral("B"));

    // The title-bar close unloads it: the next opening starts afresh.
    cerca([](QDialog *d) { d->close(); });
    cerca([&](QDialog *d) {
        dopoChiusura = visto(d);
        QMetaObject::invokeMethod(d, "cmdAnnulla_Click");
    });
    EXPECT_EQ(dopoChiusura.testo, QString());
    EXPECT_EQ(dopoChiusura.righe, 3);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
}

// Checks when leaving the code box touches the description. Clearing follows from the code going
// from filled to empty, not from its being empty, or a description typed as a filter would be
// lost.
TEST_F(FinestraMagazzino, EmptyingTheJournalsArticleCodeClearsItsDescriptionAndKeepsTheFocus)
{
    articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 1);
    apri();
    QLineEdit *codice = c<QLineEdit>("txCodArt1");
    QLineEdit *descrizione = c<QLineEdit>("txDescrizione");
    codice->setFocus();
    QTest::keyClicks(codice, QStringLiteral("A"));
    QTest::keyClick(codice, Qt::Key_Tab);
    // Gives the event loop a turn after the focus change before the result is read.
    QTest::qWait(10);
    EXPECT_EQ(descrizione->text(), QStringLiteral("Pasta"));

    // The code emptied: the description of the article it named goes, and
    // the focus comes back to the code.
    codice->setFocus();
    codice->selectAll();
    QTest::keyClick(codice, Qt::Key_Delete);
    QTest::keyClick(codice, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_EQ(descrizione->text(), QString());
    EXPECT_TRUE(codice->hasFocus());

    // Left empty again, it lets the focus go: a description typed as the
    // filter stays.
    QTest::keyClick(codice, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_FALSE(codice->hasFocus());
    descrizione->setFocus();
    QTest::keyClicks(descrizione, QStringLiteral("past"));
    // The code box is entered and left again while empty on purpose: nothing changed in it, so the
    // typed description must survive.
    codice->setFocus();
    QTest::keyClick(codice, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_EQ(descrizione->text(), QStringLiteral("past"));
    premi("cmdAggiorna");
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'\n').toStdString();
}

// A second request must return the window that is already open. This test leaves f empty, because
// the window lives in the frame and not in the fixture.
TEST_F(FinestraMagazzino, TheMainWindowShowsOneWarehouseWindowMaximised)
{
    CorniceFinestre area;
    area.resize(1200, 800);
    area.show();
    frmMagazzino *prima = frmMagazzino::Mostra(ctx, area);
    frmMagazzino *seconda = frmMagazzino::Mostra(ctx, area);
    EXPECT_EQ(prima, seconda);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(area.subWindowList().first()->isMaximized());
    // Esci closes it; the next opening makes a new one.
    QTest::mouseClick(Controllo<vkMultiButton>(*prima, "cmdEsci"), Qt::LeftButton);
    // Longer than the button's click timer, so the close has run before the list is looked at.
    QTest::qWait(300);
    // Carries out the deletions that were posted for later. From here on prima and seconda may no
    // longer be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}
