// The electronic-invoice viewer: the host window and its five pages, the
// grids and lists its set-up prepares, the pages filled from a model that
// failed validation (supplier, customer, document with its running totals,
// references, delivery notes, instalments, the error grid), a filling that
// stops at an unknown code, and the window's one-instance life.
#include "controls/button/vkMultiButton.h"
#include "controls/forms/CheckedDateEdit.h"
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FEGlobal.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/frmFatturaElettronica.h"
#include "einvoice/vkpFatturaElettronicaView.h"
#include "platform/ClassRegistry.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"
#include "support/TestEnv.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Turns the plain doubles written in the tests into the model's money type. A value may carry more
// decimals than a grid shows: 57.444 goes into an instalment and its cell reads "57,44".
Currency eur(double v) { return Currency::fromDouble(v); }

// Gives the text the code table holds for a code, so the expected rows follow the table's own
// wording and the tests do not fix it a second time. The codes are plain ASCII, which is why a
// Latin-1 view is enough.
QString desc(const FECodeTables::Table &t, const char *code) { return t->DescriptionOf(QLatin1String(code)); }

// The rows of a grid as "cell|cell|..." texts, as shown.
QStringList righe(const iGrid *g)
{
    QStringList out;
    // Grid rows and columns count from 1, so both loops run up to and including the count. A grid
    // without rows skips the loop and gives an empty list.
    for (int r = 1; r <= g->RowCount(); ++r) {
        QStringList celle;
        for (int c = 1; c <= g->ColCount(); ++c)
            celle << g->CellText(r, c);
        // An empty cell still contributes its separator, so "Bollo||2,00" says that the middle
        // column is blank. Dropping empty cells would hide a value put in the wrong column.
        out << celle.join(QLatin1Char('|'));
    }
    return out;
}

// Fixture around one FatturaElettronica, which owns the window and, through it, the model. The
// accessors go back to that object at each call, so after an unload they reach the new window and
// model. SetUp and TearDown swap the process-wide handlers in and out, which keeps one test's fake
// validation away from the next.
class ViewerTest : public ::testing::Test
{
protected:
    // The modal run of the window only counts: the tests look at the window
    // after CreateXML has returned.
    void SetUp() override
    {
        // Installed before the assertion below, because googletest runs TearDown even when SetUp
        // fails: by then m_previousExec must already hold the handler to put back. The replacement
        // returns at once, so CreateXML does not wait for a user to close the window.
        m_previousExec = fatt.SetExecHandler([this](frmFatturaElettronica &) { ++modalRuns; });
        // The button library beside the program, registered as the build does.
        const QString libreria = QStringLiteral("libpvkButton.so");
        // The copy has to come before the registration, which is given the path of this file in
        // the program folder.
        TestEnv::installProgramFile(libreria);
        QString errore;
        // A fatal assertion here keeps the test body from running, so a missing button library is
        // reported once with its own message and not as a series of odd failures on the end
        // button.
        ASSERT_EQ(ClassRegistry::RegisterLibrary(QDir(TestEnv::programFolder()).filePath(libreria),
                                                 QDir(TestEnv::programFolder()).filePath(QStringLiteral("classes.ini")),
                                                 &errore),
                  ClassRegistry::kOk)
            << errore.toStdString();
    }
    void TearDown() override
    {
        // The handlers go back before the window is unloaded. The last test installs one that
        // refers to its own local variables, which no longer exist at this point, so it must not
        // stay in place.
        fatt.SetExecHandler(std::move(m_previousExec));
        vkpFatturaElettronica::SetCheckErrorsHandler(std::move(m_previous));
        // Unloads whatever window the test left open; several tests have already closed theirs, so
        // this also has to work with none loaded.
        fatt.ScaricaFinestra();
        // Objects released with deleteLater are destroyed when an event loop gets to them, and
        // none runs between tests. Sending the pending deletions here ends them inside the test
        // that made them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Takes the window as an argument and is static, so that a modal-run handler can look at the
    // window it was handed without going through fatt.
    static vkpFatturaElettronicaView &vista(frmFatturaElettronica &f)
    {
        // The result of findChild is dereferenced directly, so the window must already have its
        // view among its descendants when this is called.
        return *f.findChild<vkpFatturaElettronicaView *>();
    }
    // Gives the loaded window, or a new one when the last was unloaded. A reference or pointer
    // taken from it must not be used after ScaricaFinestra or cmdFine_Click.
    frmFatturaElettronica &form() { return fatt.Finestra(); }
    vkpFatturaElettronicaView &v() { return vista(form()); }
    // Part of the same model that form().FE() shows, so a test can fill it here and then call
    // UpdateInterface or CreateXML on the window.
    FatturaElettronicaHeader &header() { return *fatt.FE().FatturaElettronicaHeader(); }
    FatturaElettronicaBody &body() { return *fatt.FE().FatturaElettronicaBody(); }

    // A validation that finds the given errors.
    void checksFind(const QList<QPair<QString, QString>> &errors)
    {
        // The errors are captured by value because the handler runs later, inside CreateXML, when
        // the caller's list is gone. The handler it replaces is kept in m_previous, so a test may
        // call this once: a second call would store the first fake as the one to restore.
        m_previous = vkpFatturaElettronica::SetCheckErrorsHandler([errors](vkpFatturaElettronica &fe) {
            auto list = std::make_shared<DataErrors>();
            // Empties the grid first, so a repeated run shows its own errors and not those of the
            // run before as well.
            fe.ClearErrorGrid();
            for (const auto &e : errors) {
                // The list and the grid get the same field and description in the same order, so
                // what the model reports and what the page shows agree.
                list->Add(0, e.first, e.second);
                fe.AddErrorGridRow(e.first, e.second);
            }
            fe.setErrors(list);
            // True means that errors were found, which is what makes CreateXML return false and
            // open the window.
            return !errors.isEmpty();
        });
    }

    // Fills the model with values picked for what they do on the pages; the expected texts of the
    // big page test are worked out from them. A change here moves those texts, above all in the
    // totals, where each percentage depends on the rows before it.
    void fillModel()
    {
        auto cp = header().CedentePrestatore();
        auto da = cp->DatiAnagrafici();
        da->IdFiscaleIVA()->setIdPaese(QStringLiteral("IT"));
        da->IdFiscaleIVA()->setIdCodice(QStringLiteral("01234567890"));
        da->setCodiceFiscale(QStringLiteral("RSSMRA70A01F205X"));
        // The supplier gets a company name and a surname together, to show that the name alone
        // decides the kind of person while the surname box is still filled.
        da->Anagrafica()->setDenominazione(QStringLiteral("Studio Rossi"));
        da->Anagrafica()->setCognome(QStringLiteral("Rossi"));
        da->Anagrafica()->setCodEORI(QStringLiteral("IT123"));
        da->setAlboProfessionale(QStringLiteral("Ordine degli Ingegneri"));
        da->setProvinciaAlbo(QStringLiteral("MI"));
        da->setNumeroIscrizioneAlbo(QStringLiteral("A1234"));
        da->setDataIscrizioneAlbo(QStringLiteral("2001-09-30"));
        da->setRegimeFiscale(QStringLiteral("RF19"));
        cp->IscrizioneRea()->setUfficio(QStringLiteral("MI"));
        cp->IscrizioneRea()->setNumeroREA(QStringLiteral("998877"));
        cp->IscrizioneRea()->setCapitaleSociale(eur(10000.5));
        // Lower case on purpose: the sole-shareholder tick is expected all the same. The "LN" on
        // the next line must leave the liquidation tick off.
        cp->IscrizioneRea()->setSocioUnico(QStringLiteral("su"));
        cp->IscrizioneRea()->setStatoLiquidazione(QStringLiteral("LN"));
        cp->Sede()->setIndirizzo(QStringLiteral("Via Roma 1"));
        cp->Sede()->setCAP(QStringLiteral("20100"));
        cp->Sede()->setComune(QStringLiteral("Milano"));
        cp->Sede()->setProvincia(QStringLiteral("MI"));
        cp->Sede()->setNazione(QStringLiteral("IT"));

        auto cc = header().CessionarioCommittente();
        // Three blanks count as no company name, so the customer is shown as a physical person
        // with the surname and first name below.
        cc->DatiAnagrafici()->Anagrafica()->setDenominazione(QStringLiteral("   "));
        cc->DatiAnagrafici()->Anagrafica()->setCognome(QStringLiteral("Bianchi"));
        cc->DatiAnagrafici()->Anagrafica()->setNome(QStringLiteral("Luca"));
        cc->DatiAnagrafici()->Anagrafica()->setTitolo(QStringLiteral("Dott."));
        cc->DatiAnagrafici()->setCodiceFiscale(QStringLiteral("BNCLCU80A01H501U"));
        cc->Sede()->setIndirizzo(QStringLiteral("Via Po 2"));
        cc->Sede()->setCAP(QStringLiteral("10121"));
        cc->Sede()->setComune(QStringLiteral("Torino"));
        cc->Sede()->setProvincia(QStringLiteral("TO"));
        cc->Sede()->setNazione(QStringLiteral("IT"));
        header().DatiTrasmissione()->setCodiceDestinatario(QStringLiteral("0000000"));
        header().DatiTrasmissione()->setPECDestinatario(QStringLiteral("luca@pec.it"));

        auto g = body().DatiGenerali();
        auto doc = g->DatiGeneraliDocumento();
        doc->setTipoDocumento(QStringLiteral("TD01"));
        doc->setData(QStringLiteral("2024-03-15"));
        doc->setNumero(QStringLiteral("2024/15"));
        doc->setCausale(QStringLiteral("Consulenza"));
        // Set independently of the rows: the total label shows this figure, not a sum worked out
        // by the viewer.
        doc->setImportoTotaleDocumento(eur(220.94));
        doc->setArrotondamento(eur(-0.01));
        doc->DatiBollo()->setImportoBollo(eur(2));
        doc->DatiBollo()->setBolloVirtuale(QStringLiteral("SI"));
        doc->DatiRitenuta()->setImportoRitenuta(eur(20));
        doc->DatiRitenuta()->setAliquotaRitenuta(20);
        // The amount of 8 is given along with the rate of 4, and the amount is what enters the
        // running total.
        doc->DatiCassaPrevidenziale()->Add(QStringLiteral("TC22"), 4, eur(8), eur(200), 22, QString(), QString(),
                                           QString());
        // A fund with a rate but an amount of zero: it must give no row in the totals grid.
        doc->DatiCassaPrevidenziale()->Add(QStringLiteral("TC01"), 2, Currency(), eur(200), 22, QString(), QString(),
                                           QString());
        // The order of these four matters. Each percentage is taken on the total reached so far,
        // so the same entries in another order would give other amounts.
        doc->ScontoMaggiorazione()->Add(QStringLiteral("SC"), 10, Currency());
        doc->ScontoMaggiorazione()->Add(QStringLiteral("MG"), 0, eur(5));
        doc->ScontoMaggiorazione()->Add(QStringLiteral("SC"), 12.5f, Currency());
        // An entry without a type is neither "SC" nor "MG"; it is expected to appear as a
        // surcharge.
        doc->ScontoMaggiorazione()->Add(QString(), 0, eur(1));

        auto linee = body().DatiBeniServizi()->DettaglioLinee();
        // Two lines of 120 and 80 make the 200 that opens the totals grid. Count() + 1 is read
        // before each Add, which numbers them 1 and 2.
        for (double prezzo : {120.0, 80.0})
            linee->Add(linee->Count() + 1, QString(), nullptr, QStringLiteral("riga"), 1, QString(), QString(),
                       QString(), prezzo, nullptr, eur(prezzo), 22, QString(), QString(), QString(), nullptr);
        auto riepilogo = body().DatiBeniServizi()->DatiRiepilogo();
        // Three summary rows for three ways of naming one: by a whole rate, by the legal reference
        // and nature when no tax is due, and by a rate with decimals, shown as "4,5%". Only the
        // tax of each row enters the total, not its taxable amount.
        riepilogo->Add(22, QString(), Currency(), Currency(), eur(200), eur(44), QStringLiteral("I"), QString());
        riepilogo->Add(0, QStringLiteral("N4"), Currency(), Currency(), eur(10), Currency(), QString(),
                       QStringLiteral("Esente art. 10"));
        riepilogo->Add(4.5f, QString(), Currency(), Currency(), eur(22.22), eur(1), QString(), QString());

        // This reference has all its codes; the two after it leave some empty, so that the
        // description can be checked for naming just the codes that are there. The convention's
        // date cannot be read as a date and must be shown as written.
        g->DatiOrdineAcquisto()->Add(QStringLiteral("ORD-1"), QStringLiteral("2024-02-01"), QString(),
                                     QStringLiteral("COM-9"), QStringLiteral("CUP-3"), QStringLiteral("CIG-2"));
        g->DatiContratto()->Add(QStringLiteral("CTR-4"), QString(), QString(), QString(), QString(), QString());
        g->DatiConvenzione()->Add(QStringLiteral("CNV-5"), QStringLiteral("non una data"), QString(), QString(),
                                  QStringLiteral("CUP-6"), QString());
        g->DatiDDT()->Add(QStringLiteral("D12"), QStringLiteral("2024-03-10"))->RiferimentoNumeroLinea()->Add(1);

        for (const char *condizioni : {"TP01", "TP02"}) {
            // A new list for each term. With a shared one, the second round would add its
            // instalments to the first term too.
            auto rate = std::make_shared<DettaglioPagamento>();
            rate->Add(QStringLiteral("MP05"), QStringLiteral("2024-04-20"), eur(57.444), QString(), QString(),
                      QString(), QString());
            // No payment method: the cell must stay blank, unlike an unknown code, which stops the
            // filling.
            rate->Add(QString(), QStringLiteral("2024-05-20"), eur(50), QString(), QString(), QString(), QString());
            body().DatiPagamento()->Add(QLatin1String(condizioni), rate);
        }
    }

    FatturaElettronica fatt;
    // Counts the modal runs CreateXML asks for under the handler from SetUp. googletest builds a
    // new fixture for each test, so it starts from 0 every time.
    int modalRuns = 0;

private:
    // Filled by checksFind. In a test that does not call it, this stays empty, and an empty
    // handler is what TearDown passes on.
    vkpFatturaElettronica::CheckErrorsHandler m_previous;
    FatturaElettronica::ExecHandler m_previousExec;
};

// Checks the window as its set-up leaves it, before any model data: hidden, empty grids, filled
// lists without a selection, error page in front.
TEST_F(ViewerTest, NewWindowOpensOnAnEmptyErrorPage)
{
    frmFatturaElettronica &f = form();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dati Fattura Elettronica"));
    // The end button is the button library's build with its design values.
    QWidget *fine = Controllo<QWidget>(f, "cmdFine");
    // The button is held as a plain QWidget, so its class is checked through the meta-object and
    // its values through named properties. A property that does not exist reads as an empty or
    // zero value and fails the comparisons below.
    EXPECT_STREQ(fine->metaObject()->className(), "vkpButton::vkMultiButton");
    EXPECT_EQ(fine->property("Caption").toString(), QStringLiteral("fine"));
    EXPECT_EQ(fine->property("ButtonType").toInt(), 3);
    EXPECT_EQ(fine->property("ColorScheme").toInt(), 1);
    EXPECT_TRUE(fine->property("ShowFocusRect").toBool());
    EXPECT_EQ(fine->geometry(), QRect(512, 492, 97, 25));
    ASSERT_EQ(Controllo<QTabWidget>(v(), "SSTab")->count(), 5);
    const char *const schede[] = {"DATI AZIENDA", "DATI CLIENTE", "DATI DOCUMENTO", "DATI PAGAMENTO", "ERRORI"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Controllo<QTabWidget>(v(), "SSTab")->tabText(i), QLatin1String(schede[i]));
    EXPECT_EQ(Controllo<QTabWidget>(v(), "SSTab")->currentIndex(), vkpFatturaElettronica::PaginaErrori);

    // One expected column: the grid it belongs to, the key it is looked up by, and what set-up
    // gave it. Widths, flags and formats are compared one by one, so a change of the set-up has to
    // be repeated in this table.
    struct Colonna { iGrid *grid; const char *key, *header; int width, headerFlags; const char *format; };
    const Colonna colonne[] = {
        {Controllo<iGrid>(v(), "iGridTotali"), "DESCRIZIONE", "descrizione", 327, 0, ""},
        {Controllo<iGrid>(v(), "iGridTotali"), "DATO", "", 114, 0, ""},
        {Controllo<iGrid>(v(), "iGridTotali"), "VALORE", "importo", 114, 0, "#0.00"},
        {Controllo<iGrid>(v(), "iGridOrdini"), "DESCRIZIONE", "descrizione", 327, 0, ""},
        {Controllo<iGrid>(v(), "iGridOrdini"), "NUMERO", "numero", 114, 0, ""},
        {Controllo<iGrid>(v(), "iGridOrdini"), "DATA", "data", 114, 0, "dd/mm/yyyy"},
        {Controllo<iGrid>(v(), "iGridDDT"), "NUMERO", "numero", 154, 2, ""},
        {Controllo<iGrid>(v(), "iGridDDT"), "DATA", "data", 154, 0, "dd/mm/yyyy"},
        {Controllo<iGrid>(v(), "iGridDDT"), "NUMEROLINEA", "righe fattura", 154, 2, ""},
        {Controllo<iGrid>(v(), "iGridPagamenti"), "CONDIZIONI", "condizioni", 114, 0, ""},
        {Controllo<iGrid>(v(), "iGridPagamenti"), "MODALITA", "modalità", 247, 0, ""},
        {Controllo<iGrid>(v(), "iGridPagamenti"), "SCADENZA", "scadenza", 90, 1, "dd/mm/yyyy"},
        {Controllo<iGrid>(v(), "iGridPagamenti"), "IMPORTO", "importo", 104, 2, "#0.00"},
        {Controllo<iGrid>(v(), "iGridErrs"), "CAMPO", "campo", 400, 32800, ""},
        {Controllo<iGrid>(v(), "iGridErrs"), "DESCRIZIONE", "descrizione", 400, 32800, ""},
    };
    for (const Colonna &c : colonne) {
        // Names the grid and column in each failure; without it, the shared assertions below would
        // not say which entry of the table broke.
        SCOPED_TRACE(c.grid->objectName().toStdString() + "." + c.key);
        const QString key = QLatin1String(c.key);
        // Columns count from 1, so anything not above 0 means the key is unknown. The test stops
        // there, because the lookups that follow use the same key.
        ASSERT_GT(c.grid->ColIndex(key), 0);
        // Headings are read as UTF-8 because of the accent in "modalità"; the keys and formats are
        // plain ASCII.
        EXPECT_EQ(c.grid->ColHeaderText(key), QString::fromUtf8(c.header));
        EXPECT_EQ(c.grid->ColWidth(key), c.width);
        EXPECT_EQ(c.grid->ColHeaderFlags(key), c.headerFlags);
        EXPECT_EQ(c.grid->ColFormat(key), QLatin1String(c.format));
        EXPECT_EQ(c.grid->RowCount(), 0);
        EXPECT_FALSE(c.grid->CellsEditable());
    }
    // The loop above looks up the columns it expects and would not notice one too many, so the
    // count is checked apart for two of the grids.
    EXPECT_EQ(Controllo<iGrid>(v(), "iGridTotali")->ColCount(), 3);
    EXPECT_EQ(Controllo<iGrid>(v(), "iGridPagamenti")->ColCount(), 4);

    // Both lists hold their table in order, the code read from the item's end.
    struct Lista { QComboBox *combo; FECodeTables::Table table; };
    for (const Lista &l : {Lista{Controllo<QComboBox>(v(), "cbRegimeFiscale"), FEGlobal().enumRegimeFiscale},
                           Lista{Controllo<QComboBox>(v(), "cbTipoDocumento"), FEGlobal().enumTipoDocumento}}) {
        // Equal counts keep the index in the loop within the list. The check for more than zero
        // next to it stops two empty lists from passing as a match.
        ASSERT_EQ(l.combo->count(), l.table->Count());
        ASSERT_GT(l.combo->count(), 0);
        int i = 0;
        for (const auto &voce : *l.table) {
            // The index moves in step with the walk through the table, so this checks the order of
            // the items as well as their text: description, 100 blanks, code.
            EXPECT_EQ(l.combo->itemText(i), voce->Description() + QString(100, QLatin1Char(' ')) + voce->Key());
            EXPECT_EQ(vkpFatturaElettronicaView::CodiceVoce(l.combo->itemText(i)), voce->Key());
            ++i;
        }
        EXPECT_EQ(l.combo->currentIndex(), -1);
    }
    // The window is not shown, so isVisible would be false for every frame. isVisibleTo asks
    // whether the frame would appear if its page did, which depends on whether it was hidden
    // itself.
    EXPECT_FALSE(Controllo<QGroupBox>(v(), "frFisica")->isVisibleTo(Controllo<QTabWidget>(v(), "SSTab")->widget(0)));
    EXPECT_FALSE(Controllo<QGroupBox>(v(), "frAlbo")->isVisibleTo(Controllo<QTabWidget>(v(), "SSTab")->widget(0)));
    EXPECT_TRUE(Controllo<QRadioButton>(v(), "opPersona0")->isChecked());
}

// Follows one failed run from CreateXML to the five pages, then checks that a click on a radio
// button leaves the model alone and what Clear leaves behind. The fake checks must be in place
// before the run.
TEST_F(ViewerTest, PagesFilledFromAModelThatFailedValidation)
{
    checksFind({{QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.CodiceDestinatario"),
                 QStringLiteral("Codice destinatario non valido")},
                {QStringLiteral("Datianagrafici.RegimeFiscale"), QStringLiteral("Valore non ammesso")}});
    fillModel();
    vkpFatturaElettronica &fe = form().FE();
    fe.setXMLPath(TestEnv::dataFolder());
    // Moves away from the error page, where a new window starts. Otherwise the later check could
    // not tell that the run itself brought that page forward.
    Controllo<QTabWidget>(v(), "SSTab")->setCurrentIndex(0);
    // The failed run itself fills the pages and shows the window.
    ASSERT_FALSE(fe.CreateXML());
    EXPECT_EQ(modalRuns, 1);
    // An error while filling the pages is reported in a message box, so none here means that the
    // filling went through to its end; the texts are printed if one did appear.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('\n').toStdString();
    EXPECT_EQ(Controllo<QTabWidget>(v(), "SSTab")->currentIndex(), vkpFatturaElettronica::PaginaErrori);
    EXPECT_EQ(righe(Controllo<iGrid>(v(), "iGridErrs")),
              (QStringList{QStringLiteral("FatturaElettronicaHeader.DatiTrasmissione.CodiceDestinatario|"
                                          "Codice destinatario non valido"),
                           QStringLiteral("Datianagrafici.RegimeFiscale|Valore non ammesso")}));

    // Supplier: a legal person (the name decides), with its register entry.
    vkpFatturaElettronicaView &p = v();
    EXPECT_EQ(Controllo<QLabel>(p, "lbNazioneCommittente")->text(), QStringLiteral("IT"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txPartitaIVA")->text(), QStringLiteral("01234567890"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCodiceFiscale")->text(), QStringLiteral("RSSMRA70A01F205X"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txDenominazioneAzienda")->text(), QStringLiteral("Studio Rossi"));
    // The surname box is filled although its frame is hidden: the kind of person decides what is
    // seen, not what is loaded.
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCognome")->text(), QStringLiteral("Rossi"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCodEORI")->text(), QStringLiteral("IT123"));
    EXPECT_TRUE(Controllo<QRadioButton>(p, "opPersona0")->isChecked());
    EXPECT_FALSE(Controllo<QGroupBox>(p, "frFisica")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(0)));
    EXPECT_TRUE(Controllo<QCheckBox>(p, "ckAlboProfessionale")->isChecked());
    EXPECT_TRUE(Controllo<QGroupBox>(p, "frAlbo")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(0)));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txAlboProfessionale")->text(), QStringLiteral("Ordine degli Ingegneri"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txProvinciaAlbo")->text(), QStringLiteral("MI"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txNumeroIscrizione")->text(), QStringLiteral("A1234"));
    // The date is optional, so its presence has to be asserted before the next line dereferences
    // it.
    ASSERT_TRUE(Controllo<CheckedDateEdit>(p, "dpDataIscrizioneAlbo")->value().has_value());
    EXPECT_EQ(*Controllo<CheckedDateEdit>(p, "dpDataIscrizioneAlbo")->value(), QDate(2001, 9, 30));
    EXPECT_EQ(vkpFatturaElettronicaView::CodiceVoce(Controllo<QComboBox>(p, "cbRegimeFiscale")->currentText()),
              QStringLiteral("RF19"));
    // Decimal comma, no thousands separator and no padding to two decimals, unlike the amounts in
    // the grids.
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCapitaleSociale")->text(), QStringLiteral("10000,5"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txUfficioREA")->text(), QStringLiteral("MI"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txNumeroREA")->text(), QStringLiteral("998877"));
    EXPECT_TRUE(Controllo<QCheckBox>(p, "ckSocioUnico")->isChecked());
    EXPECT_FALSE(Controllo<QCheckBox>(p, "ckLiquidazione")->isChecked());
    // Five boxes are joined and compared at once. A value in the wrong box changes the joined
    // text, so the order of the fields is checked as well.
    EXPECT_EQ(Controllo<QLineEdit>(p, "txIIndirizzo")->text() + Controllo<QLineEdit>(p, "txCAP")->text() +
                  Controllo<QLineEdit>(p, "txCitta")->text() + Controllo<QLineEdit>(p, "txProvincia")->text() +
                  Controllo<QLineEdit>(p, "txNazione")->text(),
              QStringLiteral("Via Roma 120100MilanoMIIT"));

    // Customer: no name of a company, so a physical person.
    EXPECT_TRUE(Controllo<QRadioButton>(p, "opPersonaCli1")->isChecked());
    EXPECT_TRUE(Controllo<QGroupBox>(p, "frPersonaFisicaCli")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(1)));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCognomeCli")->text(), QStringLiteral("Bianchi"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txNomeCli")->text(), QStringLiteral("Luca"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txTitoloCli")->text(), QStringLiteral("Dott."));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txIndirizzoCli")->text() + Controllo<QLineEdit>(p, "txCAPCli")->text() +
                  Controllo<QLineEdit>(p, "txCittaCli")->text() + Controllo<QLineEdit>(p, "txProvCli")->text() +
                  Controllo<QLineEdit>(p, "txNazioneCli")->text(),
              QStringLiteral("Via Po 210121TorinoTOIT"));
    // The model fills in no VAT country for the customer, so the label stays empty.
    EXPECT_EQ(Controllo<QLabel>(p, "lbNazionePIVACli")->text(), QString());
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCodiceFiscaleCli")->text(), QStringLiteral("BNCLCU80A01H501U"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCodiceDestinatario")->text(), QStringLiteral("0000000"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txPEC")->text(), QStringLiteral("luca@pec.it"));
    // Switching the kind only changes the view.
    Controllo<QRadioButton>(p, "opPersonaCli0")->click();
    EXPECT_FALSE(Controllo<QGroupBox>(p, "frPersonaFisicaCli")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(1)));
    // The surname is still in the model after the click on the legal-person button hid its frame.
    EXPECT_EQ(header().CessionarioCommittente()->DatiAnagrafici()->Anagrafica()->Cognome(), QStringLiteral("Bianchi"));

    // Document, with the running total: 200 of lines, + stamp, + withholding,
    // + fund, + VAT; 10% off 275 = -27,50; +5; 12,5% off 252,50 = -31,56; +1.
    EXPECT_EQ(vkpFatturaElettronicaView::CodiceVoce(Controllo<QComboBox>(p, "cbTipoDocumento")->currentText()),
              QStringLiteral("TD01"));
    // The model keeps dates as year-month-day text; the box shows them day first.
    EXPECT_EQ(Controllo<QLineEdit>(p, "txDataDocumento")->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txNumDoc")->text(), QStringLiteral("2024/15"));
    // The rows before the discounts add up to 200 + 2 + 20 + 8 + 44 + 0 + 1 = 275. The total then
    // goes to 247,50, to 252,50, to 220,94 and, with the last surcharge, to 221,94. The fund with
    // a zero amount has no row.
    EXPECT_EQ(righe(Controllo<iGrid>(p, "iGridTotali")),
              (QStringList{QStringLiteral("Imponibile righe documento||200,00"),
                           QStringLiteral("Bollo|virtuale|2,00"),
                           QStringLiteral("Ritenuta d'acconto|20%|20,00"),
                           desc(FEGlobal().enumTipoCassa, "TC22") + QStringLiteral("|4%|8,00"),
                           QStringLiteral("IVA 22%||44,00"),
                           QStringLiteral("Esente art. 10|") + desc(FEGlobal().enumNatura, "N4") +
                               QStringLiteral("|0,00"),
                           QStringLiteral("IVA 4,5%||1,00"),
                           QStringLiteral("Sconto|10%|-27,50"),
                           QStringLiteral("Maggiorazione|valore|5,00"),
                           QStringLiteral("Sconto|12,5%|-31,56"),
                           QStringLiteral("Maggiorazione|valore|1,00")}));
    // This is the model's own document total. The rows above end at 221,94, so a label taken from
    // the running total would fail here.
    EXPECT_EQ(Controllo<QLabel>(p, "lbTotaleDocumento")->text(), QStringLiteral("220,94"));
    EXPECT_EQ(Controllo<QLabel>(p, "lbArrotondamento")->text(), QStringLiteral("-0,01"));
    EXPECT_EQ(Controllo<QLabel>(p, "lbCausale")->text(), QStringLiteral("Consulenza"));
    // Each code is named only where it has a value, so the contract is left with the bare word and
    // its trailing blank. A readable date is turned round, a missing one gives an empty cell, and
    // unreadable text is passed through.
    EXPECT_EQ(righe(Controllo<iGrid>(p, "iGridOrdini")),
              (QStringList{QStringLiteral("ordine di acquisto CIG: CIG-2 Commessa/conv.: COM-9 CUP: CUP-3|ORD-1|01/02/2024"),
                           QStringLiteral("contratto |CTR-4|"),
                           QStringLiteral("convenzione CUP: CUP-6|CNV-5|non una data")}));
    EXPECT_EQ(righe(Controllo<iGrid>(p, "iGridDDT")), QStringList{QStringLiteral("D12|10/03/2024|")});

    // Payment: each term's conditions on every one of its instalments.
    const QString tp01 = desc(FEGlobal().enumCondizioniPagamento, "TP01");
    const QString tp02 = desc(FEGlobal().enumCondizioniPagamento, "TP02");
    const QString mp05 = desc(FEGlobal().enumModalitaPagamento, "MP05");
    // Two terms with two instalments each give four rows. The third decimal of 57.444 is lost in
    // the display, and the instalment without a method has an empty second cell.
    EXPECT_EQ(righe(Controllo<iGrid>(p, "iGridPagamenti")),
              (QStringList{tp01 + QLatin1Char('|') + mp05 + QStringLiteral("|20/04/2024|57,44"),
                           tp01 + QStringLiteral("||20/05/2024|50,00"),
                           tp02 + QLatin1Char('|') + mp05 + QStringLiteral("|20/04/2024|57,44"),
                           tp02 + QStringLiteral("||20/05/2024|50,00")}));
    EXPECT_EQ(Controllo<QLabel>(p, "lbTotalePagamento")->text(), QStringLiteral("0"));
    EXPECT_EQ(Controllo<QLabel>(p, "lbDifferenzaPagamento")->text(), QStringLiteral("0"));

    // Clear empties every grid and sets their columns up again; the boxes keep
    // what they showed.
    fe.Clear();
    for (const iGrid *g : {Controllo<iGrid>(p, "iGridTotali"), Controllo<iGrid>(p, "iGridOrdini"), Controllo<iGrid>(p, "iGridDDT"),
                           Controllo<iGrid>(p, "iGridPagamenti"), Controllo<iGrid>(p, "iGridErrs")})
        EXPECT_EQ(g->RowCount(), 0) << g->objectName().toStdString();
    // Still two and three columns: setting them up again must replace the old ones, not add a
    // second set.
    EXPECT_EQ(Controllo<iGrid>(p, "iGridErrs")->ColCount(), 2);
    EXPECT_EQ(Controllo<iGrid>(p, "iGridTotali")->ColCount(), 3);
    EXPECT_EQ(Controllo<QLineEdit>(p, "txCognomeCli")->text(), QStringLiteral("Bianchi"));
    // Unlike the text boxes, the tax-regime list does not keep what it showed: RF19 was selected
    // after the run and nothing is now.
    EXPECT_EQ(Controllo<QComboBox>(p, "cbRegimeFiscale")->currentIndex(), -1);
}

// Runs small models through UpdateInterface directly, without validation, and compares the whole
// totals grid each time. Every case starts from a new model because closing the window at the end
// of the loop discards the old one.
TEST_F(ViewerTest, TotalsRowsEdgeCases)
{
    struct Caso
    {
        const char *nome;
        std::function<void(FatturaElettronicaBody &)> fill;
        QStringList rows;
    };
    const QString imponibile200 = QStringLiteral("Imponibile righe documento||200,00");
    // One line of 200, the base for the percentages in the cases that use it. The others leave the
    // lines out and so start from 0,00.
    auto linee200 = [](FatturaElettronicaBody &b) {
        b.DatiBeniServizi()->DettaglioLinee()->Add(1, QString(), nullptr, QStringLiteral("x"), 1, QString(),
                                                   QString(), QString(), 200, nullptr, eur(200), 22, QString(),
                                                   QString(), QString(), nullptr);
    };
    const Caso casi[] = {
        {"fresh model", [](FatturaElettronicaBody &) {}, {QStringLiteral("Imponibile righe documento||0,00")}},
        {"stamp of 0 or less, withholding of 0: no rows",
         [&](FatturaElettronicaBody &b) {
             linee200(b);
             // A negative stamp and a withholding with a rate but no amount give no rows. The 10%
             // discount of exactly 20,00 shows that they did not change the running total either.
             b.DatiGenerali()->DatiGeneraliDocumento()->DatiBollo()->setImportoBollo(eur(-2));
             b.DatiGenerali()->DatiGeneraliDocumento()->DatiRitenuta()->setAliquotaRitenuta(20);
             b.DatiGenerali()->DatiGeneraliDocumento()->ScontoMaggiorazione()->Add(QStringLiteral("SC"), 10,
                                                                                  Currency());
         },
         {imponibile200, QStringLiteral("Sconto|10%|-20,00")}},
        {"virtual stamp only in capitals",
         [&](FatturaElettronicaBody &b) {
             b.DatiGenerali()->DatiGeneraliDocumento()->DatiBollo()->setImportoBollo(eur(2));
             // Lower-case "si" does not count as virtual: the stamp keeps its row and amount, and
             // the middle cell stays blank.
             b.DatiGenerali()->DatiGeneraliDocumento()->DatiBollo()->setBolloVirtuale(QStringLiteral("si"));
         },
         {QStringLiteral("Imponibile righe documento||0,00"), QStringLiteral("Bollo||2,00")}},
        {"discount by value, lower-case type is a surcharge, no fund list",
         [&](FatturaElettronicaBody &b) {
             linee200(b);
             auto doc = b.DatiGenerali()->DatiGeneraliDocumento();
             // The fund list may be null, not just empty; the filling has to pass over it and go
             // on to the discounts.
             doc->setDatiCassaPrevidenziale(nullptr);
             // Traced from 200: minus 5 gives 195. "sc" is not "SC", so its 50% is a surcharge of
             // 97,50 and the total is 292,50. The last entry, at -10%, is a discount of a negative
             // amount, so 29,25 appears without a minus sign and with "valore" in place of the
             // rate.
             doc->ScontoMaggiorazione()->Add(QStringLiteral("SC"), 0, eur(5));
             doc->ScontoMaggiorazione()->Add(QStringLiteral("sc"), 50, Currency());
             doc->ScontoMaggiorazione()->Add(QStringLiteral("SC"), -10, Currency());
         },
         {imponibile200, QStringLiteral("Sconto|valore|-5,00"), QStringLiteral("Maggiorazione|50%|97,50"),
          QStringLiteral("Sconto|valore|29,25")}},
        {"VAT row without tax or reference",
         [&](FatturaElettronicaBody &b) {
             // With no rate, nature or reference there is nothing to name the row by. It is still
             // added, with two blank cells and a tax of 0,00.
             b.DatiBeniServizi()->DatiRiepilogo()->Add(0, QString(), Currency(), Currency(), eur(10), Currency(),
                                                       QString(), QString());
         },
         {QStringLiteral("Imponibile righe documento||0,00"), QStringLiteral("||0,00")}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.fill(body());
        // Must follow the fill: the pages are a copy of the model made by this call and do not
        // follow later changes to it.
        form().FE().UpdateInterface();
        EXPECT_EQ(righe(Controllo<iGrid>(v(), "iGridTotali")), c.rows);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_EQ(Controllo<iGrid>(v(), "iGridPagamenti")->RowCount(), 0);
        EXPECT_EQ(Controllo<iGrid>(v(), "iGridOrdini")->RowCount(), 0);
        EXPECT_EQ(Controllo<iGrid>(v(), "iGridDDT")->RowCount(), 0);
        // Closing unloads: the next reference gets a new window and model.
        frmFatturaElettronica *before = &form();
        // After this call the pointer is used for its address alone; the window behind it has been
        // given up and must not be dereferenced.
        before->cmdFine_Click();
        EXPECT_FALSE(fatt.FinestraCaricata());
        EXPECT_NE(&form(), before);
    }
}

// Sends a real mouse click through the button, where other tests call cmdFine_Click themselves, so
// the link between the button's click notice and the window is covered too.
TEST_F(ViewerTest, ClickingTheLibrarysEndButtonUnloadsTheWindow)
{
    frmFatturaElettronica *prima = &form();
    prima->show();
    QWidget *fine = Controllo<QWidget>(*prima, "cmdFine");
    // The library's build has no click timer: the click notice itself closes.
    QTest::mouseClick(fine, Qt::LeftButton, Qt::NoModifier, fine->rect().center());
    EXPECT_FALSE(fatt.FinestraCaricata());
}

// Takes the other branches of the filling: a physical person as supplier, a blank register,
// unreadable dates, and codes that select nothing. None of these may raise a message.
TEST_F(ViewerTest, PersonKindAlboAndListsFromTheText)
{
    auto da = header().CedentePrestatore()->DatiAnagrafici();
    // Only a first name and no company name, so the supplier is expected as a physical person.
    da->Anagrafica()->setNome(QStringLiteral("Mario"));
    da->setAlboProfessionale(QStringLiteral("   "));
    da->setDataIscrizioneAlbo(QStringLiteral("non una data"));
    da->setRegimeFiscale(QStringLiteral("rf01"));
    // "SM" must leave the sole-shareholder tick off, while the lower-case "ls" on the next line
    // must set the liquidation tick.
    header().CedentePrestatore()->IscrizioneRea()->setSocioUnico(QStringLiteral("SM"));
    header().CedentePrestatore()->IscrizioneRea()->setStatoLiquidazione(QStringLiteral("ls"));
    // Looks like a date but has month 13 and day 45. The box is expected empty, whereas the
    // references grid shows an unreadable date as it was written.
    body().DatiGenerali()->DatiGeneraliDocumento()->setData(QStringLiteral("2024-13-45"));
    body().DatiGenerali()->DatiGeneraliDocumento()->setTipoDocumento(QStringLiteral("TD06"));
    form().FE().UpdateInterface();
    vkpFatturaElettronicaView &p = v();
    EXPECT_TRUE(Controllo<QRadioButton>(p, "opPersona1")->isChecked());
    EXPECT_TRUE(Controllo<QGroupBox>(p, "frFisica")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(0)));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txNome")->text(), QStringLiteral("Mario"));
    // A blank register leaves the box unticked and the frame hidden, its boxes filled.
    EXPECT_FALSE(Controllo<QCheckBox>(p, "ckAlboProfessionale")->isChecked());
    EXPECT_FALSE(Controllo<QGroupBox>(p, "frAlbo")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(0)));
    EXPECT_EQ(Controllo<QLineEdit>(p, "txAlboProfessionale")->text(), QStringLiteral("   "));
    EXPECT_FALSE(Controllo<CheckedDateEdit>(p, "dpDataIscrizioneAlbo")->value().has_value());
    // Codes compare exactly: lower case selects nothing; the ticks do not care.
    EXPECT_EQ(Controllo<QComboBox>(p, "cbRegimeFiscale")->currentIndex(), -1);
    // TD06 leaves the document-type list without a selection and without a message.
    EXPECT_EQ(Controllo<QComboBox>(p, "cbTipoDocumento")->currentIndex(), -1);
    EXPECT_FALSE(Controllo<QCheckBox>(p, "ckSocioUnico")->isChecked());
    EXPECT_TRUE(Controllo<QCheckBox>(p, "ckLiquidazione")->isChecked());
    EXPECT_EQ(Controllo<QLineEdit>(p, "txDataDocumento")->text(), QString());
    // Just the opening row for the taxable amount, which is there even when the document has no
    // lines.
    EXPECT_EQ(Controllo<iGrid>(v(), "iGridTotali")->RowCount(), 1);
    // Clicking "persona giuridica" brings the legal-person frame back.
    Controllo<QRadioButton>(p, "opPersona0")->click();
    EXPECT_FALSE(Controllo<QGroupBox>(p, "frFisica")->isVisibleTo(Controllo<QTabWidget>(p, "SSTab")->widget(0)));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// An unknown nature or payment method ends the filling with one message, and what was written up
// to then stays on the pages. The row counts show how far it got.
TEST_F(ViewerTest, FillingStopsAtTheFirstUnknownCode)
{
    // The step is the text expected at the end of the message. The two counts are the rows left in
    // the totals and payment grids when the filling stops.
    struct Caso { const char *nome; std::function<void()> fill; const char *step; int totali, pagamenti; };
    const Caso casi[] = {
        {"nature before the discounts",
         [this] {
             // The row is added before its nature is looked up, so two rows remain: the taxable
             // amount and the unfinished VAT row. The discount is not reached, and neither are the
             // payments.
             body().DatiBeniServizi()->DatiRiepilogo()->Add(0, QStringLiteral("N9"), Currency(), Currency(), eur(1),
                                                            Currency(), QString(), QStringLiteral("rif"));
             body().DatiGenerali()->DatiGeneraliDocumento()->ScontoMaggiorazione()->Add(QStringLiteral("SC"), 1,
                                                                                        Currency());
         },
         "", 2, 0},
        {"payment method, named as the discount step",
         [this] {
             auto rate = std::make_shared<DettaglioPagamento>();
             rate->Add(QStringLiteral("MP05"), QString(), eur(1), QString(), QString(), QString(), QString());
             // The unknown method sits between two known ones: the first instalment is complete,
             // the second is cut short and the third has no row, which leaves 2. The message still
             // carries "sconto", the step named before the payments.
             rate->Add(QStringLiteral("MP99"), QString(), eur(2), QString(), QString(), QString(), QString());
             rate->Add(QStringLiteral("MP05"), QString(), eur(3), QString(), QString(), QString(), QString());
             body().DatiPagamento()->Add(QStringLiteral("TP02"), rate);
         },
         "sconto", 1, 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The recorder is shared by all the cases, so it is emptied to let each one count exactly
        // one message.
        MsgBoxRecorder::instance().clear();
        // The customer's town is written before the totals, which makes it the proof that earlier
        // pages survive the error.
        header().CessionarioCommittente()->Sede()->setComune(QStringLiteral("Pisa"));
        c.fill();
        form().FE().UpdateInterface();
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text,
                  QStringLiteral("Errore 5: Chiamata di routine o argomento non validi.) nella procedura "
                                 "UpdateInterface - ") +
                      QLatin1String(c.step));
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
        EXPECT_EQ(MsgBoxRecorder::instance().last().icon, 0);
        // What was filled before the error stays.
        EXPECT_EQ(Controllo<QLineEdit>(v(), "txCittaCli")->text(), QStringLiteral("Pisa"));
        EXPECT_EQ(Controllo<iGrid>(v(), "iGridTotali")->RowCount(), c.totali);
        EXPECT_EQ(Controllo<iGrid>(v(), "iGridPagamenti")->RowCount(), c.pagamenti);
        if (c.pagamenti == 2) {
            // The failing row got its conditions, not its method.
            EXPECT_EQ(Controllo<iGrid>(v(), "iGridPagamenti")->CellText(2, "CONDIZIONI"),
                      desc(FEGlobal().enumCondizioniPagamento, "TP02"));
            EXPECT_EQ(Controllo<iGrid>(v(), "iGridPagamenti")->CellText(2, "MODALITA"), QString());
        }
        // Unloading drops the model with its bad code. Kept, the nature from the first case would
        // stop the second before it got to the payments.
        fatt.ScaricaFinestra();
    }
}

// CreateXML on the window's control: a run that writes no file fills the
// pages and shows the window itself, on the error page, and leaves no file
// and no progressive behind; a second run asked for while the window is open
// is refused; a run that writes its file shows nothing.
TEST_F(ViewerTest, CreateXmlThatWritesNoFileOpensTheFilledViewer)
{
    // The real checks, with the shipped country and province lists.
    for (const char *lista : {kFilePaesiFE, kFileProvinceFE})
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QLatin1String(lista)),
                                QDir(TestEnv::dataFolder()).filePath(QLatin1String(lista))));
    fatt.ScaricaFinestra();
    // Puts the real checks in place, where the page test uses a fake list; they need the country
    // and province files copied above.
    CheckErrorsFE::Install();
    // What the window showed during its modal run. It has to be copied at that moment, because the
    // handler closes the window and the test can no longer read it after CreateXML returns.
    struct Visto
    {
        int pagina;
        QStringList griglia, errori, totali;
        QString denominazione;
        // The result of a second CreateXML, called while the first is still showing the window.
        bool rientro;
    };
    std::vector<Visto> visti;
    // Takes the place of the counting handler from SetUp. The returned one is not needed:
    // m_previousExec already holds the handler that TearDown puts back.
    fatt.SetExecHandler([&](frmFatturaElettronica &f) {
        // Values in a braced list are evaluated from left to right, so the page and the grids are
        // read before the second CreateXML in the last place. Moved up, that call would run before
        // the readings.
        Visto v{Controllo<QTabWidget>(vista(f), "SSTab")->currentIndex(),
                righe(Controllo<iGrid>(vista(f), "iGridErrs")),
                {},
                righe(Controllo<iGrid>(vista(f), "iGridTotali")),
                Controllo<QLineEdit>(vista(f), "txDenominazioneAzienda")->text(),
                f.FE().CreateXML()};
        // Built in the same "field|description" form that righe gives, so that the list and the
        // grid can be compared as they are. It is read after the refused second run, which must
        // not have touched the errors.
        for (const auto &e : *f.FE().Errors())
            v.errori << e->Field() + QLatin1Char('|') + e->Description();
        visti.push_back(v);
        f.cmdFine_Click();
    });
    const QString cartella = CartellaDocumentiElettronici(TestEnv::dataFolder());
    // A folder that does not exist also lists no files, so this holds whether or not the run got
    // as far as creating it.
    const auto nessunFile = [&] {
        return QDir(cartella).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
    };
    // Read anew at each call, so it shows the settings as they are on disk at that moment. A
    // missing file gives an empty text, in which the progressive number is absent as well.
    const auto impostazioni = [] {
        QFile f(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };

    // Errors found by the real checks.
    FeInvoices::fillCompanyInvoice(header(), body());
    // The one change to an otherwise complete invoice: without the supplier's VAT number the real
    // checks find errors.
    header().CedentePrestatore()->DatiAnagrafici()->IdFiscaleIVA()->setIdCodice(QString());
    // Kept before the run, since the window and its model are gone once it returns.
    const QString denominazione = header().CedentePrestatore()->DatiAnagrafici()->Anagrafica()->Denominazione();
    form().FE().setXMLPath(cartella);
    ASSERT_FALSE(form().FE().CreateXML());
    // Closed from "fine": unloaded once the modal run was over.
    EXPECT_FALSE(fatt.FinestraCaricata());
    // The index 0 below needs an entry. Exactly one also shows that the second CreateXML, called
    // from the handler, opened no window of its own.
    ASSERT_EQ(visti.size(), 1u);
    EXPECT_EQ(visti[0].pagina, vkpFatturaElettronica::PaginaErrori);
    EXPECT_FALSE(visti[0].errori.isEmpty());
    EXPECT_EQ(visti[0].griglia, visti[0].errori);
    EXPECT_FALSE(denominazione.isEmpty());
    EXPECT_EQ(visti[0].denominazione, denominazione);
    // Asserted because first() on an empty list is not allowed.
    ASSERT_FALSE(visti[0].totali.isEmpty());
    EXPECT_TRUE(visti[0].totali.first().startsWith(QLatin1String("Imponibile righe documento|")));
    EXPECT_FALSE(visti[0].rientro);
    EXPECT_TRUE(nessunFile());
    EXPECT_FALSE(impostazioni().contains(QLatin1String("LASTNUMERATORE")));
    // Finishes the deletion of the closed window before the next model is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No error, but the folder is refused: the refusal row is what it shows.
    FeInvoices::fillCompanyInvoice(header(), body());
    // A relative path is the reason for this refusal; the invoice is the same one that is written
    // further down.
    form().FE().setXMLPath(QStringLiteral("relativa"));
    ASSERT_FALSE(form().FE().CreateXML());
    ASSERT_EQ(visti.size(), 2u);
    EXPECT_EQ(visti[1].griglia,
              QStringList{QStringLiteral("CREA XML|CARTELLA FATTURE ELETTRONICHE NON VALIDA")});
    // The refusal is a row of the grid and not an entry in the model's errors, so here the two
    // differ, unlike after the failed checks.
    EXPECT_TRUE(visti[1].errori.isEmpty());
    EXPECT_TRUE(nessunFile());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A file written: no window.
    FeInvoices::fillCompanyInvoice(header(), body());
    form().FE().setXMLPath(cartella);
    ASSERT_TRUE(form().FE().CreateXML()) << MsgBoxRecorder::instance().texts().join('\n').toStdString();
    // Still two entries: the handler did not run, so the successful run opened no window.
    EXPECT_EQ(visti.size(), 2u);
    // The name comes without folder or extension and is joined without a separator, so the folder
    // text has to end with one.
    const QString file = cartella + form().FE().LastXMLFileName() + QStringLiteral(".xml");
    // An empty text means that the written file passed the schema check.
    EXPECT_EQ(FeInvoices::schemaErrors(file), QString());
}

} // namespace
