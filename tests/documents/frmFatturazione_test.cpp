// The document window driven as the counter clerk drives it: the type and
// causal rules, a customer picked by type-ahead, numbering on leaving the
// number box, a stored document opened, edited and closed, F10, deletion.
#include "documents/frmFatturazione.h"

#include "FatturazioneFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/forms/Forms.h"
#include "controls/label/Label_Bexa.h"
#include "registers/ServerVies.h"
#include "registers/TestPIVA.h"
#include "data/modLingua.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "shell/ModIni.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QStyle>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Drives the document window through its own controls and slots and checks the outcome in three
// places: the widgets, the Documento that Valori() gathers from them, and the rows left in the
// database after an issue or a deletion. Rows a test needs at opening are stored before the window
// opens, new or on a stored id. Messages end up in MsgBoxRecorder, where the answer to a question
// is queued before the action that asks it. The layout tests resize the window and measure texts
// against their widgets. kOggi is today at midnight, in the text form stored in TD_DATDOC.
const QString kOggi = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");

TEST_F(FatturazioneTest, ANewDocumentStartsOnTheDefaultTypeWithItsCausalNumberAndFirstInstalment)
{
    // Receipt 5 without a series letter is already stored, so the window, which opens on the
    // receipt type, must propose 5 + 1 = 6.
    testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC"), {QStringLiteral("S"), 5, QString(), kOggi});
    apriNuovo();
    EXPECT_EQ(lista("cbTipoDoc")->currentText(), QStringLiteral("SCONTRINO"));
    EXPECT_EQ(lista("cbCausale")->currentText(), QStringLiteral("VENDITA"));
    EXPECT_EQ(box("txNumFat")->text(), QStringLiteral("6"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Emissione documento"));
    EXPECT_FALSE(visibile("cmdElimina"));
    EXPECT_FALSE(visibile("cmdCodiceLotteria")) << "LOTTERIASCONTRINI missing hides the lottery button";
    // Filling in the defaults must not count as a change, or closing a new window nobody touched
    // would ask about modified data.
    EXPECT_FALSE(w->Modificato());

    const Documento d = w->Valori();
    EXPECT_EQ(d.Testata.Tipo, QStringLiteral("S"));
    EXPECT_EQ(d.Scadenze[0].DescMezzo, ctx.Proposte.DefaultDescMezzo);
    // The instalment's text is made of the type's text and the proposed number, so it comes out
    // right only if both are known when it is written.
    EXPECT_EQ(d.Scadenze[0].Descrizione, QStringLiteral("SCONTRINO 6"));
    EXPECT_EQ(d.Scadenze[0].DataScadenza, QDate::currentDate());
    EXPECT_EQ(d.Scadenze[0].Importo, Currency());
    EXPECT_EQ(c<QTreeWidget>("lvScadenze")->topLevelItemCount(), 1);
}

TEST_F(FatturazioneTest, TheTypeDecidesWhatTheDocumentShows)
{
    // What one document type must show. The number is "1" in each case because this test stores no
    // document, so no type has a number in use.
    struct Caso
    {
        const char *tipo;
        bool scadenze, fatEle, importaDdt, noScontrino;
        const char *numero;
    };
    const Caso casi[] = {
        {"FATTURA IMMEDIATA", true, true, false, false, "1"},
        {"FATTURA DIFFERITA", true, true, true, false, "1"},
        {"DOCUMENTO DI TRASPORTO", false, false, false, false, "1"},
        {"PREVENTIVO", false, false, false, false, "1"},
        {"SCONTRINO", true, false, false, true, "1"},
    };
    apriNuovo();
    // The same window goes through the types in turn, so a control shown for one type must be
    // hidden again by the next: cmdImportaDDT appears at the second case and has to be gone at the
    // third.
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.tipo);
        scegliTipo(QString::fromLatin1(k.tipo));
        EXPECT_EQ(visibile("frScadenze"), k.scadenze);
        EXPECT_EQ(visibile("ckFatEle"), k.fatEle);
        // The tick follows the type together with the box's visibility; a hidden box left ticked
        // would still be read as checked.
        EXPECT_EQ(c<QCheckBox>("ckFatEle")->isChecked(), k.fatEle);
        EXPECT_EQ(visibile("cmdImportaDDT"), k.importaDdt);
        EXPECT_EQ(visibile("ckNoScontrino"), k.noScontrino);
        EXPECT_EQ(box("txNumFat")->text(), QLatin1String(k.numero));
    }
    // The instalments follow the type's text.
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    // No row was added, so the instalment is still at zero, and the switch to an invoice leaves it
    // the text made for the receipt.
    EXPECT_EQ(w->Valori().Scadenze[0].Descrizione, QStringLiteral("SCONTRINO 1"))
        << "an instalment without an amount keeps its text";
}

TEST_F(FatturazioneTest, TheCausalDecidesTheParty)
{
    apriNuovo();
    scegliTipo(QStringLiteral("DOCUMENTO DI TRASPORTO"));
    QComboBox *causale = lista("cbCausale");

    // A supplier's causal refills the names with suppliers and empties the party.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI, CLI_ISFOR"), {QStringLiteral("Grossista Verdi"), 0, 1});
    // Something is typed first so that the emptying can be seen; a box that was blank from the
    // start would prove nothing.
    digita(box("txIndirizzo"), QStringLiteral("Via Po 3"));
    causale->setCurrentIndex(causale->findText(QStringLiteral("RESO A FORNITORE")));
    EXPECT_EQ(box("txIndirizzo")->text(), QString());
    EXPECT_EQ(w->Valori().Stato.CliForCausale, QStringLiteral("F"));
    // This supplier was stored after the window had opened, so finding it shows that the names
    // were read again when the causal changed. findText gives -1 for a missing entry.
    EXPECT_GE(lista("cbRagSoc")->findText(QStringLiteral("Grossista Verdi")), 0);
    EXPECT_FALSE(visibile("cbListino")) << "goods valued at cost";

    // A causal of no party hides the section and shows the external document.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_DESCRIZIONE, CAU_DOC, CAU_CLIFOR, CAU_DOCEXT, CAU_CARICO, "
                           "CAU_VALORECOSTO) VALUES ('CARICO INTERNO', 'D', '', 'DF-', 0, 0)"));
    // The causal was stored while the transport document was already chosen. Going to another type
    // and back fills the causal list again, this time with the new entry in it.
    scegliTipo(QStringLiteral("PREVENTIVO"));
    scegliTipo(QStringLiteral("DOCUMENTO DI TRASPORTO"));
    causale->setCurrentIndex(causale->findText(QStringLiteral("CARICO INTERNO")));
    EXPECT_FALSE(visibile("cbRagSoc"));
    EXPECT_TRUE(visibile("frDocExt"));
    QComboBox *ext = lista("cbTipoDocExt");
    // The three characters of CAU_DOCEXT, 'DF-', become three entries. The last, for the dash, is
    // the choice of no document, and its text starts with a space that the comparison needs.
    ASSERT_EQ(ext->count(), 3);
    EXPECT_EQ(ext->itemText(2), QStringLiteral(" nessun documento"));
    EXPECT_EQ(ext->currentText(), QStringLiteral("DDT"));
    EXPECT_TRUE(visibile("txNumDocExt"));
    // Without an external document there is no number to ask for, so its box must go when the
    // third entry is picked.
    ext->setCurrentIndex(2);
    EXPECT_FALSE(visibile("txNumDocExt"));
}

TEST_F(FatturazioneTest, AnInventoryCausalIsRefusedOnANewDocument)
{
    // Stored before the window opens, with CAU_DOC 'F', so that the invoice's causal list offers
    // it and the refusal comes from choosing it, not from its absence.
    db.exec(QStringLiteral("INSERT INTO CAUSALI (CAU_DESCRIZIONE, CAU_DOC, CAU_CLIFOR) VALUES ('Inventario di prova', 'F', 'C')"));
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    // Cleared after the type change, so that the count of 1 below can only be the refusal of this
    // causal.
    MsgBoxRecorder::instance().clear();
    QComboBox *causale = lista("cbCausale");
    causale->setCurrentIndex(causale->findText(QStringLiteral("Inventario di prova")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Questa causale non è ammessa per un nuovo documento"));
    // The refused causal does not stay selected: the list falls back to its first entry.
    EXPECT_EQ(causale->currentIndex(), 0);
}

TEST_F(FatturazioneTest, ACustomerPickedByTypeAheadFillsTheParty)
{
    // CLI_IVA is stored with blanks around it, " 10 ", and must reach the document's state as
    // "10"; a VAT code keeping its blanks would not equal the plain one.
    const qint64 id = cliente(QStringLiteral("CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_PROVINCIA, "
                                             "CLI_NAZIONE, CLI_CODFIS, CLI_PARTIVA, CLI_IVA, CLI_PAGAMENTO, CLI_LIS, "
                                             "CLI_SCONTO, CLI_FATELE, CLI_ISCLI"),
                              {QStringLiteral("Ferramenta Bianchi"), QStringLiteral("di Bianchi Mario"),
                               QStringLiteral("Via Roma 1"), QStringLiteral("20121"), QStringLiteral("Milano"),
                               QStringLiteral("MI"), QStringLiteral("IT"), QString(), QStringLiteral("01234567890"),
                               QStringLiteral(" 10 "), QStringLiteral("BONIFICO 30 GG"), 3, 5.5, 1, 1});
    // A second customer sharing the letters "Ferr". The fifth letter typed, the "a" of "Ferra",
    // tells the two apart, so exactly one name must remain in the list.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI"), {QStringLiteral("Ferri Carlo"), 1});
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));

    QComboBox *nome = lista("cbRagSoc");
    digita(nome->lineEdit(), QStringLiteral("Ferra"));
    // Lets the event loop run, so that work put off by the typing is done before the list is
    // counted.
    QTest::qWait(20);
    ASSERT_EQ(nome->count(), 1);
    EXPECT_EQ(nome->currentText(), QStringLiteral("Ferra")) << "typing is kept while the list follows it";
    // The key goes to the widget that has the focus at that moment, as a real key press would, and
    // not to the combo box by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(20);

    EXPECT_EQ(nome->currentText(), QStringLiteral("Ferramenta Bianchi"));
    EXPECT_EQ(w->Valori().Testata.IdCliente, id);
    EXPECT_EQ(QApplication::focusWidget(), box("txRagSoc2")) << "Enter moves on to the second name line";
    EXPECT_EQ(box("txRagSoc2")->text(), QStringLiteral("di Bianchi Mario"));
    EXPECT_EQ(box("txCittà")->text(), QStringLiteral("Milano"));
    EXPECT_EQ(lista("cbProvincia")->currentText(), QStringLiteral("Milano (MI)"));
    // Only the code in brackets is compared, the last four characters, so the country's name as
    // the list spells it does not matter.
    EXPECT_EQ(lista("cbNazione")->currentText().right(4), QStringLiteral("(IT)"));
    EXPECT_EQ(lista("cbPagamento")->currentText(), QStringLiteral("BONIFICO 30 GG"));
    EXPECT_EQ(lista("cbListino")->currentText(), QStringLiteral("3"));
    // The stored 5.5 is shown with a decimal comma and two places.
    EXPECT_EQ(box("txSconto")->text(), QStringLiteral("5,50"));
    EXPECT_EQ(w->Valori().Stato.CodIvaCliente, QStringLiteral("10"));
    EXPECT_TRUE(w->Modificato());

    // A price list past the ninth keeps the document's and the copy goes on.
    const qint64 altro = cliente(QStringLiteral("CLI_RAGSOC, CLI_LIS, CLI_SCONTO, CLI_FATELE, CLI_ISCLI"),
                                 {QStringLiteral("Fabbro Neri"), 12, 3, 0, 1});
    // Price list 12 is passed over without a message and the 3 of the first customer stays. The
    // discount of 3, shown as "3,00", and the cleared electronic invoice box show that the other
    // fields were still taken from the new customer.
    w->ImpostaDatiCliente(altro);
    EXPECT_EQ(lista("cbListino")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(box("txSconto")->text(), QStringLiteral("3,00"));
    EXPECT_FALSE(c<QCheckBox>("ckFatEle")->isChecked());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A name typed past 50 characters is cut when the box is left.
    digita(nome->lineEdit(), QString(60, QLatin1Char('x')));
    // Escape dismisses the suggestions before the box is left, so that the 60 typed characters,
    // and not a picked name, are what gets cut to 50.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    box("txIndirizzo")->setFocus(Qt::TabFocusReason);
    QTest::qWait(10);
    EXPECT_EQ(nome->currentText().size(), 50);
}

TEST_F(FatturazioneTest, LeavingTheNumberBoxProposesOrChecksTheNumber)
{
    // Number 1 is in use, so the window proposes 2, and typing 1 again gives the clash the next
    // step needs.
    testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC"), {QStringLiteral("S"), 1, QString(), kOggi});
    apriNuovo();
    QLineEdit *numero = box("txNumFat");
    EXPECT_EQ(numero->text(), QStringLiteral("2"));

    digita(numero, QStringLiteral("1"));
    MsgBoxRecorder::instance().clear();
    QTest::keyClick(numero, Qt::Key_Tab);
    // The check belongs to leaving the box; the short wait lets events still in the queue be
    // handled before the messages are counted.
    QTest::qWait(10);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Il numero di documento è già stato usato"));
    EXPECT_EQ(numero->text(), QStringLiteral("1")) << "a refused number stays for the user to mend";

    digita(numero, QString());
    numero->clear();
    QTest::keyClick(numero, Qt::Key_Tab);
    QTest::qWait(10);
    // An emptied box is no error: the proposal is made afresh from the stored documents, 1 + 1 =
    // 2.
    EXPECT_EQ(numero->text(), QStringLiteral("2"));

    // A new series of an empty number box proposes that series' first number.
    numero->clear();
    digita(box("txLetterale"), QStringLiteral("B"));
    QTest::keyClick(box("txLetterale"), Qt::Key_Tab);
    QTest::qWait(10);
    // The stored receipt has an empty TD_LETT, so it does not count for series B, which starts at
    // 1 while the series without a letter is at 2.
    EXPECT_EQ(numero->text(), QStringLiteral("1"));
}

TEST_F(FatturazioneTest, AStoredDocumentComesBackNullSafeAndClosesWithoutAQuestion)
{
    // Price list 2 is stored with the customer and not with the document, so seeing it in the
    // window shows that the register was read as well.
    const qint64 cli = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI, CLI_LIS"), {QStringLiteral("Rossi Anna"), 1, 2});
    // Nulls where a document of an older version left them.
    const qint64 id = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CAUSALE, TD_CLI_ID, "
                                             "TD_INDIRIZZO, TD_NOTE, TD_TRASPORTO, TD_COLLI, TD_IMPONIBILE, "
                                             "TD_DESTINAZIONE, TD_NOMEFATELE"),
                              {QStringLiteral("F"), 12, QStringLiteral("A"), QStringLiteral("2026-03-02 00:00:00"),
                               QStringLiteral("vendita"), cli, QStringLiteral("Via Verdi 2"), QVariant(), QVariant(),
                               QVariant(), QVariant(), QStringLiteral("Magazzino di Lodi"), QVariant()});
    // The two rows are worth 20 at 22 % and 5 under code ZZ, which the VAT table does not have and
    // which therefore adds no tax.
    riga(id, 1, QStringLiteral("A1"), QStringLiteral("Martello"), QStringLiteral("22"), 2, 10, 20);
    riga(id, 2, QStringLiteral("B1"), QStringLiteral("Codice IVA sparito"), QStringLiteral("ZZ"), 1, 5, 5);
    db.exec(QStringLiteral("INSERT INTO CASSA (CA_DOC_ID, CA_DESCRIZIONE, CA_IMPORTO, CA_MEZPAG, CA_PAGATO, "
                           "CA_SCADENZA) VALUES (?, 'FATTURA IMMEDIATA 12/A', 29.4, 5, 0, '2026-04-01')"),
            {id});

    apriMemorizzato(id);
    // The messages are joined into the failure text, so a load that complains shows what it said
    // and not just how often.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lista("cbTipoDoc")->currentText(), QStringLiteral("FATTURA IMMEDIATA"));
    // TD_CAUSALE holds "vendita" in small letters; the causal is found in the list all the same,
    // so the match must not depend on case.
    EXPECT_EQ(lista("cbCausale")->currentText(), QStringLiteral("VENDITA"));
    EXPECT_EQ(box("txNumFat")->text(), QStringLiteral("12"));
    EXPECT_EQ(w->windowTitle(), Traduci(QStringLiteral("MODIFICAFATTURA")) + QStringLiteral(" 12/A"));
    EXPECT_EQ(lista("cbRagSoc")->currentText(), QStringLiteral("Rossi Anna"));
    EXPECT_EQ(lista("cbListino")->currentText(), QStringLiteral("2")) << "what the document does not store comes from the register";
    EXPECT_EQ(box("txIndirizzo")->text(), QStringLiteral("Via Verdi 2")) << "the stored address wins over the register's";
    EXPECT_EQ(c<QPlainTextEdit>("txDestinazione")->toPlainText(), QStringLiteral("Magazzino di Lodi"));
    EXPECT_EQ(c<QDateEdit>("dpDataFat")->date(), QDate(2026, 3, 2));
    EXPECT_TRUE(visibile("cmdElimina"));
    EXPECT_FALSE(visibile("ckApriNuovoDocumento"));
    // Loading sets the same controls that a user edits. None of that may leave the document marked
    // as modified, since the close at the end must ask nothing.
    EXPECT_FALSE(w->Modificato());
    EXPECT_FALSE(w->LoadingData);

    const Documento d = w->Valori();
    ASSERT_EQ(d.Righe.size(), 2u);
    EXPECT_EQ(d.Righe[1].Descrizione, QStringLiteral("Codice IVA sparito"));
    EXPECT_EQ(d.Righe[1].Prezzo, Currency::fromUnits(5)) << "a VAT code the table lost keeps the row's price";
    EXPECT_EQ(d.Righe[1].Totale, Currency::fromUnits(5));
    // fromRaw takes ten-thousandths, so 294000 is 29.40, whereas fromUnits(5) above is 5 whole
    // units.
    EXPECT_EQ(d.Totali.Totale, Currency::fromRaw(294000)) << "20 + 4.40 VAT + 5 at rate 0";
    // The stored instalment is 29.4, the same as the recalculated total. The fields after it must
    // come back from the CASSA row as well: payment means 5 and the due date, stored here without
    // a time.
    EXPECT_EQ(d.Scadenze[0].Importo, Currency::fromRaw(294000));
    EXPECT_EQ(d.Scadenze[0].MezPag, 5);
    EXPECT_EQ(d.Scadenze[0].DataScadenza, QDate(2026, 4, 1));

    // Closing untouched asks nothing.
    MsgBoxRecorder::instance().clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(FatturazioneTest, ClosingAChangedDocumentAsksAndNoKeepsTheWindowAndStopsTheMainWindow)
{
    apriNuovo();
    // One edit in the notes is enough to mark the document as modified, which is the condition for
    // the question on closing.
    digita(c<QTextEdit>("txNote"), QStringLiteral("consegna al mattino"));
    ASSERT_TRUE(w->Modificato());
    // The answer has to be queued before close(), because the question is asked and answered
    // within that call.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(ctx.AnnullaUscita);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, Traduci(QStringLiteral("DATIMODIFICATIINUSCITA")));
    // No is the default answer, so a hasty Enter keeps the window and the unsaved data.
    EXPECT_EQ(MsgBoxRecorder::instance().last().defaultAnswer(), MsgBoxAnswer::kNo);
    // Reset by hand, because the refused close has raised it. The last check can then show that a
    // close answered with Yes does not raise it again.
    ctx.AnnullaUscita = false;
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(ctx.AnnullaUscita);
}

TEST_F(FatturazioneTest, F10IssuesTheInvoiceStoringHeadRowsAndCashAndClosesTheWindow)
{
    const qint64 cli = nuovaFatturaARossi();
    w->AggiungiRiga(QStringLiteral("Manodopera"), QStringLiteral("100,00"));
    // 100,00 plus 22 % gives 122,00. It is asserted before the issue because the stored total and
    // the cash amount below are compared with the same figure.
    ASSERT_EQ(box("txTOTALE")->text(), QStringLiteral("122,00"));

    // The focus is put in an ordinary text box, so F10 arrives at a child control and must take
    // effect from there.
    box("txRagSoc2")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    QTest::qWait(20);
    EXPECT_EQ(MsgBoxRecorder::instance().texts().join(QLatin1Char('|')), QString());
    ASSERT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_TOTALE FROM TESDOC")).toDouble(), 122.0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TD_CLI_ID FROM TESDOC")).toLongLong(), cli);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 1) << "the empty last row is not stored";
    // The instalments are stored with the document and must add up to its total, whatever their
    // number.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUM(CA_IMPORTO) FROM CASSA")).toDouble(), 122.0);
    EXPECT_FALSE(w->isVisible()) << "the issued document's window closes";

    // The stored invoice opened again, issued again: updated, not stored twice.
    const qint64 id = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC")).toLongLong();
    apriMemorizzato(id);
    // Adds an empty row to the reopened invoice. The issue must drop it again, so RIGDOC still
    // counts 1; TESDOC and CASSA staying at 1 show that the head and the instalment were not added
    // a second time.
    w->Righe().cmdAggiungiRiga_Click();
    w->cmdEmetti_Click();
    QTest::qWait(20);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 1);
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1);
}

// After F10 the grid shows the rows as stored: their new ids, the texts as
// the store cut them, a quantity typed as text as the number it became.
TEST_F(FatturazioneTest, AfterAnIssueTheGridShowsTheStoredRows)
{
    const qint64 cli = nuovaFatturaARossi();
    // The rows have quantities 1, 2 and 3 at a price of 2, hence totals 2, 4 and 6. The first
    // description carries blanks at both ends, which the store removes.
    std::vector<RigaDocumento> righe(3);
    const char *descrizioni[] = {"  Vite M4  ", "Dado M6", "Rondella"};
    for (size_t i = 0; i < righe.size(); ++i) {
        righe[i].Descrizione = QString::fromLatin1(descrizioni[i]);
        righe[i].CodIva = QStringLiteral("22");
        righe[i].Quantita = double(i + 1);
        righe[i].Prezzo = Currency::fromUnits(2);
        righe[i].Totale = Currency::fromUnits(2 * int(i + 1));
    }
    w->MostraRighe(righe);
    iGrid *g = c<iGrid>("iGridFat");
    // Puts a string in a cell where the other rows have a number. The value stays 3, so after the
    // issue only the cell's type can tell whether the grid was filled again from the stored rows.
    g->SetCellValue(3, QStringLiteral("QUANTITA"), QStringLiteral("3"));   // as typed
    // The rows were put in by code and not typed, so the totals are brought up to date before the
    // issue.
    w->Totalizza();
    w->cmdEmetti_Click();
    QTest::qWait(20);
    ASSERT_EQ(db.count(QStringLiteral("RIGDOC")), 3);

    ASSERT_EQ(g->RowCount(), 3);
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        // RD_NUMRIG counts from 1 in the order of the grid, so grid row r can be looked up by its
        // number to learn the id the store gave it.
        const qint64 id = db.scalar(QStringLiteral("SELECT RD_ID FROM RIGDOC WHERE RD_NUMRIG=%1").arg(r)).toLongLong();
        EXPECT_EQ(g->CellValue(r, QStringLiteral("IDROW")).toLongLong(), id);
        EXPECT_EQ(g->CellValue(r, QStringLiteral("DESCRIZIONE")).toString(),
                  db.scalar(QStringLiteral("SELECT RD_DESART FROM RIGDOC WHERE RD_ID=%1").arg(id)).toString());
        EXPECT_EQ(g->CellValue(r, QStringLiteral("QUANTITA")).typeId(), QMetaType::Double);
    }
    EXPECT_EQ(g->CellValue(1, QStringLiteral("DESCRIZIONE")).toString(), QStringLiteral("Vite M4"));
    // Filling the grid again leaves no current row and no open editor, so no cell is still being
    // edited over the stored values.
    EXPECT_EQ(g->CurRow(), 0);
    EXPECT_FALSE(g->IsEditing());
}

TEST_F(FatturazioneTest, TheOptionLabelsSwitchTheirBoxesAndTheNewDocumentChoiceIsStoredAtOnce)
{
    apriNuovo();
    QCheckBox *lista_ = c<QCheckBox>("ckStampaLista");
    QCheckBox *nuovo = c<QCheckBox>("ckApriNuovoDocumento");
    // The label acts as part of its box: one click ticks it, a second clears it. Testing both
    // directions rules out a label that can only tick.
    QTest::mouseClick(c<QWidget>("UniLabel23"), Qt::LeftButton);
    EXPECT_TRUE(lista_->isChecked());
    QTest::mouseClick(c<QWidget>("UniLabel23"), Qt::LeftButton);
    EXPECT_FALSE(lista_->isChecked());

    QTest::mouseClick(c<QWidget>("UniLabel24"), Qt::LeftButton);
    EXPECT_TRUE(nuovo->isChecked());
    // The second label must switch its own box alone, so the list option, cleared just before, has
    // to be still clear.
    EXPECT_FALSE(lista_->isChecked());
    EXPECT_EQ(GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NUOVODOCUMENTOSUCONFERMA")),
              QStringLiteral("1"));
    // A click on the box itself must store the choice as the label's click does, here back to "0",
    // without the document being issued.
    QTest::mouseClick(nuovo, Qt::LeftButton);
    EXPECT_EQ(GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NUOVODOCUMENTOSUCONFERMA")),
              QStringLiteral("0"));

    // The next window reads it back; the lottery button follows its setting.
    PutIniData(QStringLiteral("LOTTERIASCONTRINI"), QStringLiteral("1"), QStringLiteral("CONFIG"));
    // The click before left "0" in the settings. Writing "1" directly means that the new window
    // shows a ticked box only if it reads the setting when it opens.
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NUOVODOCUMENTOSUCONFERMA"),
                QStringLiteral("1"));
    apriNuovo();
    EXPECT_TRUE(c<QCheckBox>("ckApriNuovoDocumento")->isChecked());
    EXPECT_TRUE(visibile("cmdCodiceLotteria"));
}

TEST_F(FatturazioneTest, DeletingFromTheWindowAsksThenRemovesTheDocumentAndCloses)
{
    // The head has one row under it, so the counts after the deletion can show that the row goes
    // with its document.
    const qint64 id = testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_CAUSALE"),
                              {QStringLiteral("P"), 3, kOggi, QString()});
    riga(id, 1, QString(), QStringLiteral("Preventivo lavori"), QStringLiteral("22"), 1, 100, 100);
    apriMemorizzato(id);
    ASSERT_TRUE(visibile("cmdElimina"));

    MsgBoxRecorder::instance().clear();
    // First the refusal: with No queued, the document must still be stored and the window open, so
    // that the same window can be used for the Yes that follows.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w->cmdElimina_Click();
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().defaultAnswer(), MsgBoxAnswer::kNo);
    EXPECT_TRUE(w->isVisible());

    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdElimina_Click();
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 0);
    // Rows left behind would belong to a document that no longer exists.
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 0);
    EXPECT_FALSE(w->isVisible());
}

} // namespace

namespace {

TEST_F(FatturazioneTest, AScannedBarcodeFillsARowAndTheTotalsAtTheCounter)
{
    // Set before the window opens, so that article prices are taken as including VAT from the
    // first row on.
    ctx.Azienda.PrezziIvati = true;
    // With VAT included, 12.20 at 22 % is 10.00 net and 2.08 at 4 % is 2.00 net, which gives the
    // taxable 12,00 and the total 14,28 expected below.
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_IVA, AR_P1) VALUES "
                           "('ART1', '8001234500001', 'Martello', '22', 12.2), ('ART2', '8001234500002', 'Pane', '04', 2.08)"));
    apriNuovo();
    // The wait lets the window settle until the first row is being edited; the keys sent below go
    // to whatever has the focus and must land in that editor.
    QTest::qWait(30);
    iGrid *griglia = c<iGrid>("iGridFat");
    ASSERT_EQ(griglia->RowCount(), 1) << "a receipt starts on a row";
    ASSERT_TRUE(griglia->IsEditing());

    // The first scan is a barcode and the second an article code, so the same cell has to find an
    // article by either.
    for (const char *scansione : {"8001234500001", "ART2"}) {
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(scansione));
        // Return closes the input as a scanner's end key does. After it the focus must be in the
        // next row, or the second scan would have nowhere to go.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(20);
    }
    const Documento d = w->Valori();
    // At least two, not exactly two, because the grid also holds the empty row waiting for the
    // next scan.
    ASSERT_GE(d.Righe.size(), 2u);
    EXPECT_EQ(d.Righe[0].Codice, QStringLiteral("ART1")) << "the barcode gives way to the article's code";
    EXPECT_EQ(d.Righe[0].Descrizione, QStringLiteral("Martello"));
    EXPECT_EQ(d.Righe[0].Prezzo, Currency::fromRaw(122000));
    EXPECT_EQ(d.Righe[1].CodIva, QStringLiteral("04"));
    EXPECT_EQ(griglia->RowCount(), 3) << "the next row waits for the next scan";
    EXPECT_EQ(box("txTOTALE")->text(), QStringLiteral("14,28"));
    EXPECT_EQ(box("txImponibile")->text(), QStringLiteral("12,00")) << "10,00 + 2,00 net of their rates";
    EXPECT_EQ(d.Scadenze[0].Importo, Currency::fromRaw(142800)) << "the instalment follows the total";
    EXPECT_EQ(c<QTreeWidget>("lvScadenze")->topLevelItem(0)->text(1), QStringLiteral("14,28"));
    EXPECT_TRUE(w->Modificato());
}

} // namespace

namespace {

TEST_F(FatturazioneTest, TheChecksBeforeAnIssueSendTheCursorBackAndRefuseASupplierAsTheCustomer)
{
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    iGrid *griglia = c<iGrid>("iGridFat");
    w->AggiungiRiga(QStringLiteral("Manodopera"), QStringLiteral("50,00"));
    ASSERT_EQ(griglia->RowCount(), 2) << "a text row and the empty row after it";

    PreparazioneEmissione p;
    MsgBoxRecorder::instance().clear();
    // The window is called directly and not through the issue button, so the result false can be
    // checked by itself: the first missing item stops the preparation.
    EXPECT_FALSE(w->PreparaEmissione(p));
    // The empty row is removed even though the issue is then refused, and the text row stays.
    EXPECT_EQ(griglia->RowCount(), 1) << "the empty last row goes";
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Inserire la ragione sociale"));
    EXPECT_TRUE(lista("cbRagSoc")->hasFocus());

    // A new name whose VAT number a supplier of the register has.
    cliente(QStringLiteral("CLI_RAGSOC, CLI_PARTIVA, CLI_ISCLI, CLI_ISFOR"),
            {QStringLiteral("Grossista Verdi"), QStringLiteral("09876543210"), 0, 1});
    digita(lista("cbRagSoc")->lineEdit(), QStringLiteral("Verdi srl"));
    // Closes the suggestions so that "Verdi srl" stays as typed and the party remains a new name
    // without a register entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    digita(box("txIndirizzo"), QStringLiteral("Via Po 3"));
    digita(box("txCittà"), QStringLiteral("Torino"));
    digita(box("txPartIva"), QStringLiteral("09876543210"));
    c<QCheckBox>("ckFatEle")->setChecked(false);
    bool mostrato = false;
    // PreparaEmissione blocks while the duplicate dialog is open, so its buttons are pressed from
    // a timer that was started beforehand.
    QTimer t;
    t.setSingleShot(true);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QWidget *d = QApplication::activeModalWidget();
        // If no modal window is up, nothing is pressed and mostrato stays false, which the check
        // after the call reports.
        if (!d)
            return;
        mostrato = true;
        Controllo<iGrid>(*d, "iGridCli")->SetCurRow(1);
        QTest::mouseClick(Controllo<vkMultiButton>(*d, "cmdScegliSelezionato"), Qt::LeftButton);
    });
    t.start(50);
    // The row picked in the dialog is the supplier that has the typed VAT number. Choosing it must
    // not turn it into the customer: the preparation is refused and a message says why.
    EXPECT_FALSE(w->PreparaEmissione(p));
    EXPECT_TRUE(mostrato);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("L'anagrafica scelta non è un cliente: sceglierne un'altra o inserire un nuovo cliente"));
}

} // namespace

namespace {

TEST_F(FatturazioneTest, TheVisibleColumnsFillTheGridInTheirProportionsAtEverySize)
{
    apriNuovo();
    iGrid *g = c<iGrid>("iGridFat");
    // The first size comes back at the end, after a smaller and a larger one, so widths that drift
    // with each resize would be noticed.
    for (const QSize dimensione : {QSize(1000, 700), QSize(780, 500), QSize(1260, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(dimensione.width());
        w->resize(dimensione);
        QTest::qWait(30);
        int somma = 0;
        for (int i = 1; i <= g->ColCount(); ++i)
            if (g->ColVisible(i))
                somma += g->ColWidth(i);
        // The visible columns together must fill what the grid leaves for cells. The tolerance of
        // 8 pixels allows for widths being whole numbers.
        EXPECT_NEAR(somma, g->width() - g->NonCellWidth() - 3, 8);
        // The description is three and a half times as wide as the code; the ratio is checked and
        // not the pixels, because those change with the window.
        EXPECT_NEAR(double(g->ColWidth("DESCRIZIONE")) / g->ColWidth("CODICE"), 3.5, 0.1);
    }
}

} // namespace

namespace {

// The VAT column shows each row's rate whole, the long legal texts of the
// exemptions included, at the window's usual sizes; the description stays
// the widest column. Narrower than the texts allow, a cut text keeps its
// start and its law reference, the part that tells two exemptions apart.
TEST_F(FatturazioneTest, TheVatColumnShowsTheExemptionTextsWhole)
{
    apriNuovo();
    iGrid *g = c<iGrid>("iGridFat");
    std::vector<RigaDocumento> righe;
    for (const char *codice : {"22", "E10", "41", "08", "04"}) {
        RigaDocumento r;
        r.Descrizione = QStringLiteral("Articolo ") + QLatin1String(codice);
        r.CodIva = QString::fromLatin1(codice);
        r.Quantita = 1;
        // With quantity 1 the price and the total are the same amount, so one assignment serves
        // for both.
        r.Prezzo = r.Totale = Currency::fromUnits(10);
        righe.push_back(r);
    }
    w->MostraRighe(righe);
    QAbstractItemView *v = g->view();
    // ColIndex counts from 1 and the model from 0.
    const int colonna = g->ColIndex(QStringLiteral("CODIVA")) - 1;
    // Qt's styles keep the focus frame margin plus one pixel on each side of an item's text. Left
    // out of the sum, a text that is cut by a few pixels would still pass.
    const int margine = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    for (const QSize dimensione : {QSize(1000, 700), QSize(1260, 900), QSize(900, 650)}) {
        SCOPED_TRACE(dimensione.width());
        w->resize(dimensione);
        // The columns are laid out again after the resize, so the loop lets events run before
        // measuring.
        QTest::qWait(30);
        for (int r = 0; r < int(righe.size()); ++r) {
            const QModelIndex cella = v->model()->index(r, colonna);
            const QString testo = cella.data().toString();
            SCOPED_TRACE(testo.toStdString());
            // The test measures the text the cell displays, which comes from the model, and not
            // the short code put into the row.
            EXPECT_LE(v->fontMetrics().horizontalAdvance(testo) + 2 * margine, v->visualRect(cella).width());
        }
        for (int k = 1; k <= g->ColCount(); ++k) {
            // Hidden columns take no room and the description cannot be wider than itself, so both
            // are left out of the comparison.
            if (g->ColVisible(k) && g->ColKey(k) != QLatin1String("DESCRIZIONE")) {
                EXPECT_GT(g->ColWidth(QStringLiteral("DESCRIZIONE")), g->ColWidth(k)) << g->ColKey(k).toStdString();
            }
        }
    }
}

// Every heading of the rows reads whole at the window's first size and at
// the usual ones, the narrow discount column's beside the widened VAT one.
TEST_F(FatturazioneTest, NoHeadingOfTheRowsIsCut)
{
    apriNuovo();
    iGrid *g = c<iGrid>("iGridFat");
    // The local name hides the fixture's testata() helper within this test.
    QHeaderView *testata = g->view()->horizontalHeader();
    const int margine = testata->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, testata);
    // w->size() is read when the list is built, before the first resize, so the first pass
    // measures the window as it opened.
    for (const QSize dimensione : {w->size(), QSize(780, 500), QSize(1000, 700)}) {
        SCOPED_TRACE(dimensione.width());
        w->resize(dimensione);
        QTest::qWait(30);
        for (int k = 1; k <= g->ColCount(); ++k) {
            const QString titolo = g->ColHeaderText(k);
            // A hidden column or one without a title has no text that could be cut.
            if (g->ColVisible(k) && !titolo.isEmpty()) {
                EXPECT_LE(testata->fontMetrics().horizontalAdvance(titolo) + 2 * margine, g->ColWidth(k))
                    << titolo.toStdString();
            }
        }
    }
}

TEST_F(FatturazioneTest, TheInstalmentsAddUpToTheTotalAsShownInCents)
{
    apriNuovo();
    // The price has four decimals so that total and cents differ: 10,0041 with 22 % is 12,205002,
    // shown as 12,21.
    w->AggiungiRiga(QStringLiteral("Resto di magazzino"), QStringLiteral("10,0041"));
    ASSERT_EQ(box("txTOTALE")->text(), QStringLiteral("12,21")) << "10,0041 + 22 % = 12,205";
    // The instalment is 12.21 exactly, 122100 in ten-thousandths. Taken from the unrounded total
    // it would be about 122050 and would not match what the window shows.
    EXPECT_EQ(w->Valori().Scadenze[0].Importo, Currency::fromRaw(122100));
}

} // namespace

namespace {

TEST_F(FatturazioneTest, TheDeliveryAddressTakesSeveralLinesAndTheBoxesTakeTheirLengthsAndKinds)
{
    apriNuovo();
    scegliTipo(QStringLiteral("DOCUMENTO DI TRASPORTO"));

    // The address: Enter starts a new line, Tab goes on to the next control.
    auto *destinazione = c<QPlainTextEdit>("txDestinazione");
    destinazione->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(destinazione, QStringLiteral("Cantiere Via Po 3"));
    QTest::keyClick(destinazione, Qt::Key_Return);
    QTest::keyClicks(destinazione, QStringLiteral("10100 Torino"));
    QTest::keyClick(destinazione, Qt::Key_Tab);
    // Valori() hands over the line break as a plain "\n", and no tab character has got into the
    // text.
    EXPECT_EQ(w->Valori().Testata.Destinazione, QStringLiteral("Cantiere Via Po 3\n10100 Torino"));
    EXPECT_FALSE(destinazione->hasFocus()) << "Tab leaves the box rather than going into the text";
    EXPECT_TRUE(w->Modificato());

    // At most 255 characters, typed or pasted; the pasted tail is what goes.
    destinazione->setFocus(Qt::TabFocusReason);
    destinazione->selectAll();
    // 250 characters leave room for five more, so of the nine typed next "bcdef" stays and "ghij"
    // is refused.
    QTest::keyClicks(destinazione, QString(250, QLatin1Char('a')));
    QTest::keyClicks(destinazione, QStringLiteral("bcdefghij"));
    EXPECT_EQ(destinazione->toPlainText(), QString(250, QLatin1Char('a')) + QStringLiteral("bcdef"));
    // At the start of a full box an insertion could push the old end out past the limit. The text
    // must come through unchanged instead.
    destinazione->moveCursor(QTextCursor::Start);
    destinazione->insertPlainText(QStringLiteral("XYZ"));
    EXPECT_EQ(destinazione->toPlainText(), QString(250, QLatin1Char('a')) + QStringLiteral("bcdef"))
        << "a full box takes nothing more";

    // One case: the box, the keys typed into it and the text that must be left in it.
    struct Caso { const char *box, *digitato, *resta; };
    const Caso casi[] = {
        {"txSconto", "12,505", "12,5"},          // four characters
        {"txColli", "3 scatole", "3"},           // the parcels are a count: letters are refused
        {"txColli", "12ab34567", "123456"},      // six digits at most
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.digitato);
        digita(box(k.box), QString::fromUtf8(k.digitato));
        EXPECT_EQ(box(k.box)->text(), QString::fromUtf8(k.resta));
    }
    // In the last case the refused letters take up no room: "12ab34567" leaves seven digits, and
    // the seventh is over the limit. The document must get the text as cut.
    EXPECT_EQ(w->Valori().Testata.Colli, QStringLiteral("123456"));
}

TEST_F(FatturazioneTest, AVatNumberTheServiceDoesNotKnowGetsTheCursorBack)
{
    // The VAT service is played by a local server whose endpoint is written to CONFIG.
    // ConsentiViesLocale permits this for the test and is switched back at the end, so that later
    // tests do not inherit it.
    ServerVies server;
    ConsentiViesLocale(true);
    PutIniData(QLatin1String(kChiaveEndpointVies), server.endpoint(), QStringLiteral("CONFIG"));
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    QComboBox *nazione = lista("cbNazione");
    // The country is looked up by its code in brackets, so its name in the list does not matter;
    // the assertion that follows catches a list without it.
    for (int i = 0; i < nazione->count(); ++i)
        if (nazione->itemText(i).endsWith(QLatin1String("(DE)")))
            nazione->setCurrentIndex(i);
    ASSERT_TRUE(nazione->currentText().endsWith(QLatin1String("(DE)")));
    digita(box("txPartIva"), QStringLiteral("123456789"));
    auto *verifica = c<vkMultiButton>("cmdVerificaPiva");
    // A disabled button would ignore the click and the loop below would test nothing, so this has
    // to hold first.
    ASSERT_TRUE(verifica->isEnabled());

    struct Caso { bool valida; const char *messaggio; bool cursoreTornato; };
    const Caso casi[] = {{false, "PIVANONPRESENTESUVIES", true}, {true, "PIVAPRESENTESUVIES", false}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.messaggio);
        // The reply is set before the click, because the request goes out as soon as the button is
        // pressed.
        server.rispondi(200, ServerVies::esito(k.valida));
        // The cursor starts from another box in each pass. Without this the second pass would
        // begin where the first left it, in txPartIva, and a returned cursor could not be told
        // from one that never moved.
        box("txRagSoc2")->setFocus(Qt::TabFocusReason);
        MsgBoxRecorder::instance().clear();
        QTest::mouseClick(verifica, Qt::LeftButton);
        // The answer arrives through the event loop; the wait gives the request and its reply time
        // to complete before the messages are read.
        QTest::qWait(300);
        // Compares the whole list of messages, so a second or a different message fails too.
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{Traduci(QLatin1String(k.messaggio))});
        EXPECT_EQ(box("txPartIva")->hasFocus(), k.cursoreTornato);
    }
    ConsentiViesLocale(false);
}

TEST_F(FatturazioneTest, TheCompanyHeadingAndTheWindowsTextsShowWhole)
{
    // The company's data are long on purpose and are set before the window opens, because the
    // heading is filled from them at that point.
    ctx.Azienda.Nome = QStringLiteral("Ferramenta Rossi & Figli S.r.l.");
    ctx.Azienda.Attivita = QStringLiteral("Ferramenta, utensileria, casalinghi e giardinaggio");
    ctx.Azienda.Indirizzo = QStringLiteral("Via Giuseppe Garibaldi 128/B");
    ctx.Azienda.Cap = QStringLiteral("20900");
    ctx.Azienda.Citta = QStringLiteral("Monza (MB)");
    ctx.Azienda.Tel = QStringLiteral("039 2345678");
    ctx.Azienda.Fax = QStringLiteral("039 2345679");
    ctx.Azienda.CodFiscale = QStringLiteral("RSSMRA65C12F205Z");
    ctx.Azienda.PartitaIva = QStringLiteral("04587120963");
    ctx.Azienda.MailSito = QStringLiteral("info@ferramentarossi.it");
    apriNuovo();
    for (const char *nome : {"lbAz_Nome", "lbAz_Marchio", "lbAz_Indirizzo", "lbAz_CAP", "lbAz_Città", "lbAz_Tel",
                             "lbAz_Fax", "lbAz_CFPIVA", "lbAz_MailSito"}) {
        SCOPED_TRACE(nome);
        auto *l = c<Label_Bexa>(nome);
        const QFontMetrics fm(l->font());
        // An empty label would fit in any width, so it must be ruled out before measuring.
        EXPECT_FALSE(l->Text().isEmpty());
        EXPECT_LE(fm.horizontalAdvance(l->Text()), l->width());
        EXPECT_LE(fm.height(), l->height());
        // Nothing of the heading lies under the customer's frame.
        EXPECT_LE(l->geometry().right(), c<QWidget>("frCliente")->geometry().left());
    }
    EXPECT_EQ(c<Label_Bexa>("lbAz_CFPIVA")->Text(), QStringLiteral("RSSMRA65C12F205Z 04587120963"))
        << "the codes as they are, no letters composed from their digits";
    EXPECT_EQ(c<Label_Bexa>("lbAz_Nome")->Text(), QStringLiteral("Ferramenta Rossi && Figli S.r.l.")) << "an & shown as such";

    // The window's own captions and buttons, at its design size.
    w->resize(Pixel(12000), Pixel(8460));
    QTest::qWait(30);
    // Goes through the labels the window really has, so a new one is measured without being listed
    // here. Those of the heading were measured above.
    for (Label_Bexa *l : w->findChildren<Label_Bexa *>()) {
        if (l->isHidden() || l->objectName().startsWith(QLatin1String("lbAz_")))
            continue;
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->Text()), l->width());
    }
    for (vkMultiButton *b : w->findChildren<vkMultiButton *>()) {
        if (b->isHidden())
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        // A caption may break into the lines its button is tall enough for.
        const QFontMetrics fm(b->font());
        // The height of 1000 gives the text free room to break into lines, so the result is the
        // height the caption needs at the button's inner width.
        EXPECT_LE(fm.boundingRect(QRect(0, 0, b->width() - 8, 1000), Qt::TextWordWrap, b->Caption()).height(),
                  b->height());
        // The width is checked apart, because a single word longer than the line cannot be broken
        // and sticks out without adding to the height.
        EXPECT_LE(fm.boundingRect(QRect(0, 0, b->width() - 8, 1000), Qt::TextWordWrap, b->Caption()).width(),
                  b->width() - 8);
    }
    const QRect destinazione = c<QWidget>("txDestinazione")->geometry();
    for (const char *sotto : {"cmdCercaDest", "cmdCodiceLotteria"})
        EXPECT_GE(c<QWidget>(sotto)->y(), destinazione.bottom()) << sotto << ": the address box stands clear";
    // With the variable set to a path, a picture of the window is saved there for looking at; the
    // result of the test does not depend on it.
    if (const QByteArray dove = qgetenv("QUINDARO_SCREENSHOT"); !dove.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dove));
}

} // namespace

TEST_F(FatturazioneTest, TheTransportAndTheNewRowsVatShowWholeAtTheDesignSize)
{
    // The defaults are set before the window opens, so that its boxes start with these texts,
    // which are the ones measured below.
    ctx.Proposte.DefaultTrasporto = QStringLiteral("MEZZO DESTINATARIO");
    ctx.Proposte.DefaultAspetto = QStringLiteral("A VISTA");
    // A transport text used before, as long as those a shop types.
    testata(QStringLiteral("TD_TIPO, TD_NUMERO, TD_DATDOC, TD_TRASPORTO"),
            {QStringLiteral("D"), 1, QStringLiteral("2026-01-10 00:00:00"), QStringLiteral("CORRIERE ESPRESSO")});
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    QTest::mouseClick(c<vkMultiButton>("cmdAggiungiRiga"), Qt::LeftButton);
    w->resize(Pixel(12000), Pixel(8460));
    QTest::qWait(30);

    QComboBox *trasporto = lista("cbTrasporto");
    ASSERT_FALSE(trasporto->isHidden());
    // The boxes' texts, with the two-pixel margins a line edit keeps on each side.
    for (QComboBox *l : {trasporto, lista("cbAspetto")}) {
        SCOPED_TRACE(l->objectName().toStdString());
        QLineEdit *e = l->lineEdit();
        EXPECT_LE(e->fontMetrics().horizontalAdvance(l->currentText()) + 4, e->contentsRect().width())
            << l->currentText().toStdString();
    }
    // Every entry of the open list.
    trasporto->showPopup();
    // The list gets its final size only when shown, so the events run before its rows are
    // measured.
    QTest::qWait(20);
    QAbstractItemView *elenco = trasporto->view();
    const int margine = elenco->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, elenco) + 1;
    // The default text and the one from the stored transport document must both be offered; with
    // fewer entries the loop would leave one of them unmeasured.
    ASSERT_GE(trasporto->count(), 2);
    for (int i = 0; i < trasporto->count(); ++i) {
        SCOPED_TRACE(trasporto->itemText(i).toStdString());
        EXPECT_LE(elenco->fontMetrics().horizontalAdvance(trasporto->itemText(i)) + 2 * margine,
                  elenco->visualRect(elenco->model()->index(i, 0)).width());
    }
    // The open list is a popup that would catch the next input, so it is closed before the grid is
    // looked at.
    trasporto->hidePopup();

    // The VAT cell of the new row shows its rate's whole description.
    iGrid *g = c<iGrid>("iGridFat");
    // The invoice has exactly the row added by the button, so row 0 of the model is the new one.
    ASSERT_EQ(g->RowCount(), 1);
    QAbstractItemView *v = g->view();
    const QModelIndex cella = v->model()->index(0, g->ColIndex(QStringLiteral("CODIVA")) - 1);
    const QString testo = cella.data().toString();
    // The cell displays the rate's description in place of its code, which is why the column needs
    // this much width.
    EXPECT_EQ(testo, QStringLiteral("Aliquota ordinaria 22%"));
    const int margineCella = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    EXPECT_LE(v->fontMetrics().horizontalAdvance(testo) + 2 * margineCella, v->visualRect(cella).width());
    // The description keeps the widest column.
    for (int k = 1; k <= g->ColCount(); ++k)
        if (g->ColVisible(k) && g->ColKey(k) != QLatin1String("DESCRIZIONE"))
            EXPECT_GT(g->ColWidth(QStringLiteral("DESCRIZIONE")), g->ColWidth(k)) << g->ColKey(k).toStdString();
}
