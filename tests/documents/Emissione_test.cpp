// The whole road of a sale on a fresh shop, driven through the document
// window as the clerk drives it: an invoice with articles of two VAT rates
// typed into the grid and issued with the simulated printer off (head, rows,
// cash, stock, and the electronic invoice valid against the official
// schema), then a receipt issued with the simulated printer on (its roll,
// the receipt state on the head, the stock going on down).
#include "FatturazioneFixture.h"
#include "documents/ScontrinoDocumento.h"
#include "platform/Database.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/RigheFattura.h"
#include "einvoice/CheckErrorsFE.h"
#include "fiscal/DEMO.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/iGrid.h"
#include "tests/einvoice/fixtures/FeInvoices.h"
#include "AziendaDiProva.h"

#include <QCheckBox>
#include <QDateTime>
#include <QTimer>
#include <QDir>
#include <QFile>

namespace {

namespace C = ColonneRighe;

// The simulated printer's model number.
constexpr long kSimulata = 0;

// Issues documents by sending keys to a real document window, then reads the outcome back from the
// database, the e-invoice folder and the simulated printer's roll. A test sets EcrConnesso, opens
// a window with apriNuovo, chooses the document type, types rows with rigaArticolo and issues with
// emetti. The reading helpers turn rows, cash and stock into short strings, so one comparison
// covers several columns and a failure prints them. The message recorder and the database keep
// their contents from one issue to the next within a test, so later checks must clear them or
// allow for what is already there.
class EmissioneTest : public FatturazioneTest
{
protected:
    void SetUp() override
    {
        FatturazioneTest::SetUp();
        CheckErrorsFE::Install();
        // The shop's own data the electronic invoice carries.
        AziendaFatturaElettronica(ctx);

        // The articles below use these two VAT codes, which get different IV_REPARTO values before
        // a receipt mixes both rates.
        db.exec(QStringLiteral("UPDATE IVA SET IV_REPARTO=1 WHERE IV_CODICE='22'"));
        db.exec(QStringLiteral("UPDATE IVA SET IV_REPARTO=2 WHERE IV_CODICE='10'"));
        // The last three figures are stock, cost and net price. The totals, row costs and
        // remaining stock expected by the tests are worked out from them, so a change here must be
        // carried into those figures.
        articolo("VITE8", "Viti da 8 mm", "22", 40, 0.30, 0.50);
        articolo("COLLA", "Colla vinilica", "22", 10, 3.20, 6.00);
        articolo("SEME", "Sementi da orto", "10", 20, 1.10, 2.50);

        // A borrowed pointer: the Fiskora object stays a member of this fixture and lives as long
        // as it does.
        ctx.reg = &fiskora;
    }
    void TearDown() override
    {
        // The window is a member of the base class, so left to the destructors it would outlive
        // fiskora, which is destroyed first. Here it goes while both still exist.
        w.reset();
        FatturazioneTest::TearDown();
    }

    // The one cost is written as the article's cost, the average load price and the last load
    // price, so the rows of a sale are expected to carry it in RD_COSMED.
    void articolo(const char *codice, const char *descrizione, const char *iva, double giacenza, double costo,
                  double prezzo)
    {
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA, AR_COSTO, AR_P1) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QString::fromLatin1(codice), QString::fromLatin1(descrizione), QString::fromLatin1(iva), costo, prezzo});
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_MED_CAR, MG_PR_ULT_CAR) "
                               "VALUES (1, ?, ?, ?, ?)"),
                {QString::fromLatin1(codice), giacenza, costo, costo});
    }
    // Gives quantity and average cost as one string, such as "28 @ 0.3"; the default number format
    // drops trailing zeros, so 0.30 reads 0.3. A missing stock row gives "none", which matches no
    // expected figure.
    QString magazzino(const char *codice)
    {
        Recordset rs;
        EXPECT_TRUE(rs.open(db.conn(),
                            QStringLiteral("SELECT MG_QUANTI, MG_PR_MED_CAR FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND "
                                           "MG_CODICE=?"),
                            {QString::fromLatin1(codice)}));
        if (rs.Eof())
            return QStringLiteral("none");
        return QStringLiteral("%1 @ %2").arg(rs.Dbl(QStringLiteral("MG_QUANTI"))).arg(rs.Dbl(QStringLiteral("MG_PR_MED_CAR")));
    }

    iGrid &g() { return *c<iGrid>("iGridFat"); }
    // Asked again before each key, because Return, F2 and Escape open or close the editor and so
    // change which widget must receive the next one.
    QWidget *bersaglio() { return g().IsEditing() ? g().EditorWidget() : static_cast<QWidget *>(g().view()); }
    // Types a code where the grid's editor waits for one, as a scanner or
    // the clerk does, then the quantity over the one it proposes.
    void rigaArticolo(const char *codice, const char *quantita)
    {
        // The caller must have left an editor open on a code cell, by adding a row or through the
        // previous call with a quantity.
        ASSERT_TRUE(g().IsEditing());
        ASSERT_EQ(g().ColKey(g().EditCol()), QString::fromLatin1(C::kCodice));
        // Kept before typing, because accepting the code opens a new row and the current row may
        // no longer be this one.
        const int riga = g().EditRow();
        QTest::keyClicks(bersaglio(), QString::fromLatin1(codice));
        QTest::keyClick(bersaglio(), Qt::Key_Return);
        // Lets the event loop run, so that work posted by the Return key is done before the cell
        // is read.
        QTest::qWait(10);
        ASSERT_EQ(g().CellValue(riga, C::kCodice).toString(), QString::fromLatin1(codice));
        // A null quantity keeps the proposed one and ends here, without preparing a further row;
        // that suits the last article of a document.
        if (quantita) {
            g().SetCurCell(riga, C::kQuantita);
            QTest::keyClick(g().view(), Qt::Key_F2);
            ASSERT_TRUE(g().IsEditing());
            // Clears the proposed quantity in the open editor, so the digits typed next replace
            // it.
            QTest::keyClick(bersaglio(), Qt::Key_Backspace);
            QTest::keyClicks(bersaglio(), QString::fromLatin1(quantita));
            QTest::keyClick(bersaglio(), Qt::Key_Return);
            QTest::qWait(10);
            // On to the code of a new row at the end (the empty one the scan
            // opened went when the cursor left it).
            if (g().IsEditing())
                QTest::keyClick(bersaglio(), Qt::Key_Escape);
            // Rows count from 1, so RowCount is the last row. If its description is empty it is a
            // free row and gets reused; otherwise a new one is added. Both ways aim to leave an
            // editor on a code cell, as the next call requires.
            if (g().CellValue(g().RowCount(), C::kDescrizione).toString().isEmpty()) {
                g().SetCurCell(g().RowCount(), C::kCodice);
                QTest::keyClick(g().view(), Qt::Key_F2);
            } else {
                w->Righe().cmdAggiungiRiga_Click();
            }
        }
    }
    // One string for each stored row: number, article, VAT code, quantity, price, total and cost.
    // Chained arg calls fill the lowest markers still open, so the groups must stay in this order.
    QStringList righe(qint64 doc)
    {
        Recordset r;
        EXPECT_TRUE(r.open(db.conn(), QStringLiteral("SELECT * FROM RIGDOC WHERE RD_TD_ID=? ORDER BY RD_NUMRIG"), {doc}));
        QStringList out;
        for (; !r.Eof(); r.MoveNext())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(r.Long(QStringLiteral("RD_NUMRIG")))
                       .arg(r.Str(QStringLiteral("RD_CODART")), r.Str(QStringLiteral("RD_CODIVA")))
                       .arg(r.Dbl(QStringLiteral("RD_QUAART")))
                       .arg(r.Money(QStringLiteral("RD_PREZZO")).formatPlain(2),
                            r.Money(QStringLiteral("RD_TOTALE")).formatPlain(2),
                            r.Money(QStringLiteral("RD_COSMED")).formatPlain(2));
        return out;
    }
    // One string for each cash entry, in the order of CA_ID: type, amount, document number and
    // paid flag.
    QStringList cassa(qint64 doc)
    {
        Recordset k;
        EXPECT_TRUE(k.open(db.conn(), QStringLiteral("SELECT * FROM CASSA WHERE CA_DOC_ID=? ORDER BY CA_ID"), {doc}));
        QStringList out;
        for (; !k.Eof(); k.MoveNext())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(k.Str(QStringLiteral("CA_TIPO")), k.Money(QStringLiteral("CA_IMPORTO")).formatPlain(2))
                       .arg(k.Long(QStringLiteral("CA_NUMDOC")))
                       .arg(k.Long(QStringLiteral("CA_PAGATO")));
        return out;
    }
    // The column name goes into the SQL text because a bound parameter can stand only for a value.
    // Every value comes back as a string, and callers convert the numeric ones.
    QString testata(qint64 doc, const char *colonna)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM TESDOC WHERE TD_ID=?").arg(QLatin1String(colonna)), {doc})
            .toString();
    }
    // Joins the recorded messages with a bar, so comparing with a single text also proves that no
    // other message came, and an empty result means none did.
    QString messaggi() { return MsgBoxRecorder::instance().texts().join(QLatin1Char('|')); }
    void emetti()
    {
        // Takes the focus away from a grid cell that rigaArticolo may have left in editing. F10
        // then goes to the application's focus widget, which exists only while one of its windows
        // is active.
        box("txRagSoc2")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTest::qWait(20);
    }

    // Built after the base class, so the ctx it is given already exists.
    Fiskora fiskora{ctx};
};

} // namespace

// Both documents share one shop, so the receipt starts from the stock the invoice left: COLLA goes
// 10, 8, 5 and SEME 20, 16, 15.
TEST_F(EmissioneTest, AnInvoiceThenAReceiptGoFromTheWindowToTheShop)
{
    // The flags use -1 for yes. CLI_FATELE is what the ticked box is checked against, and ABC1234
    // must come back as CodiceDestinatario in the XML.
    const qint64 cli = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISAZIENDA, CLI_ISCLI, CLI_FATELE, CLI_PARTIVA, CLI_RESFISC, "
                                              "CLI_IDUNI, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_PROVINCIA, CLI_NAZIONE, "
                                              "CLI_ESIGIVA"),
                               {QStringLiteral("Bar Centrale snc"), -1, -1, -1, QStringLiteral("09876543210"),
                                QStringLiteral("IT"), QStringLiteral("ABC1234"), QStringLiteral("Via Appia 1"),
                                QStringLiteral("00100"), QStringLiteral("Roma"), QStringLiteral("RM"),
                                QStringLiteral("IT"), QStringLiteral("I")});

    // --- the invoice, the printer off ---
    StatoFiscale(ctx).EcrConnesso = false;
    apriNuovo();
    scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
    QComboBox *nome = lista("cbRagSoc");
    // Only the start of the name is typed; Return has to complete it to the stored customer, which
    // the check on IdCliente confirms.
    digita(nome->lineEdit(), QStringLiteral("Bar Cent"));
    QTest::qWait(20);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_EQ(w->Valori().Testata.IdCliente, cli);
    ASSERT_TRUE(c<QCheckBox>("ckFatEle")->isChecked()) << "the customer takes electronic invoices";

    // Opens the first row with its code cell in editing, the state rigaArticolo asserts on entry.
    w->Righe().cmdAggiungiRiga_Click();
    rigaArticolo("VITE8", "12");
    rigaArticolo("COLLA", "2");
    rigaArticolo("SEME", "4");
    // 12 x 0,50 + 2 x 6,00 = 18,00 at 22%; 4 x 2,50 = 10,00 at 10%.
    ASSERT_EQ(box("txTOTALE")->text(), QStringLiteral("32,96"));

    emetti();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1) << messaggi().toStdString();
    // Only the opening words are compared; the rest of the message is left free.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Documento elettronico generato in ")))
        << messaggi().toStdString();
    // Fatal, because the next query reads TD_ID without a condition and is clear only with a
    // single head in the table.
    ASSERT_EQ(db.count(QStringLiteral("TESDOC")), 1);
    const qint64 fattura = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC")).toLongLong();
    EXPECT_EQ(testata(fattura, "TD_TIPO"), QStringLiteral("F"));
    EXPECT_EQ(testata(fattura, "TD_CLI_ID").toLongLong(), cli);
    // 18,00 at 22% gives 3,96 and 10,00 at 10% gives 1,00, so 28,00 net + 4,96 VAT = 32,96. The
    // XML is checked for the two tax amounts separately.
    EXPECT_DOUBLE_EQ(testata(fattura, "TD_IMPONIBILE").toDouble(), 28.0);
    EXPECT_DOUBLE_EQ(testata(fattura, "TD_IVA").toDouble(), 4.96);
    EXPECT_DOUBLE_EQ(testata(fattura, "TD_TOTALE").toDouble(), 32.96);
    EXPECT_EQ(testata(fattura, "TD_CODIVA1") + QLatin1Char('/') + testata(fattura, "TD_CODIVA2"), QStringLiteral("22/10"));
    // Exactly three rows: the empty one that rigaArticolo prepared after the last article must not
    // be stored.
    EXPECT_EQ(righe(fattura), (QStringList{QStringLiteral("1 VITE8 22 12 0.50 6.00 0.30"),
                                           QStringLiteral("2 COLLA 22 2 6.00 12.00 3.20"),
                                           QStringLiteral("3 SEME 10 4 2.50 10.00 1.10")}))
        << righe(fattura).join(u'\n').toStdString();
    const QString numero = testata(fattura, "TD_NUMERO");
    // One entry for the whole total, marked as paid with -1 and carrying the number read from the
    // head.
    EXPECT_EQ(cassa(fattura), QStringList{QStringLiteral("E 32.96 %1 -1").arg(numero)}) << cassa(fattura).join(u'\n').toStdString();
    // 40 - 12 = 28, 10 - 2 = 8 and 20 - 4 = 16, while a sale leaves the average cost unchanged.
    EXPECT_EQ(magazzino("VITE8"), QStringLiteral("28 @ 0.3"));
    EXPECT_EQ(magazzino("COLLA"), QStringLiteral("8 @ 3.2"));
    EXPECT_EQ(magazzino("SEME"), QStringLiteral("16 @ 1.1"));
    EXPECT_TRUE(StatoFiscale(ctx).Rotolo.Finestra().Testo().trimmed().isEmpty()) << "the printer was off";

    // The electronic invoice: in its folder under the name on the head, valid.
    const QString nomeFe = testata(fattura, "TD_NOMEFATELE");
    ASSERT_FALSE(nomeFe.isEmpty());
    const QString cartella = CartellaDocumentiElettronici(ctx.PercorsoDati);
    // Comparing the whole list also proves that no second file was written.
    EXPECT_EQ(QDir(cartella).entryList({QStringLiteral("*.xml")}, QDir::Files), QStringList{nomeFe + QStringLiteral(".xml")});
    const QString file = cartella + nomeFe + QStringLiteral(".xml");
    EXPECT_EQ(FeInvoices::schemaErrors(file), QString());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(in.readAll());
    // The file writes amounts with a point, 32.96, where the window shows 32,96.
    for (const char *parte : {"<IdCodice>01234567890</IdCodice>", "<CodiceDestinatario>ABC1234</CodiceDestinatario>",
                              "<ImportoTotaleDocumento>32.96</ImportoTotaleDocumento>", "<AliquotaIVA>10.00</AliquotaIVA>",
                              "<Imposta>3.96</Imposta>", "<Imposta>1.00</Imposta>"})
        EXPECT_TRUE(xml.contains(QLatin1String(parte))) << parte;
    EXPECT_FALSE(w->isVisible()) << "the issued document's window closes";

    // --- the receipt, the simulated printer on ---
    StatoFiscale(ctx).EcrConnesso = true;
    fiskora.setModelloRegistratore(kSimulata);
    // Stops unless the model number really selected the simulated driver, since the roll read
    // further down belongs to the simulation.
    ASSERT_NE(dynamic_cast<DEMO *>(fiskora.driver()), nullptr);
    // Drops the invoice's message, otherwise the count of 0 expected after the receipt would fail.
    MsgBoxRecorder::instance().clear();
    apriNuovo();
    scegliTipo(QStringLiteral("SCONTRINO"));
    QTest::qWait(20);
    // Choosing the receipt type may already have opened a row for typing; a row is added only if
    // it has not.
    if (!g().IsEditing())
        w->Righe().cmdAggiungiRiga_Click();
    rigaArticolo("COLLA", "3");
    rigaArticolo("SEME", nullptr);
    // 3 x 6,00 at 22% and 2,50 at 10%: the shop's prices are net of VAT.
    ASSERT_EQ(box("txTOTALE")->text(), QStringLiteral("24,71"));

    emetti();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << messaggi().toStdString();
    ASSERT_EQ(db.count(QStringLiteral("TESDOC")), 2);
    // The invoice's head is in the table too, so the receipt is found as the one with the highest
    // id.
    const qint64 scontrino = db.scalar(QStringLiteral("SELECT max(TD_ID) FROM TESDOC")).toLongLong();
    EXPECT_EQ(testata(scontrino, "TD_TIPO"), QStringLiteral("S"));
    // 18,00 + 3,96 = 21,96 and 2,50 + 0,25 = 2,75, together 24,71.
    EXPECT_DOUBLE_EQ(testata(scontrino, "TD_TOTALE").toDouble(), 24.71);
    EXPECT_EQ(testata(scontrino, "TD_STATOSCONTRINO").toInt(), int(StatoScontrino::Stampato));
    EXPECT_EQ(righe(scontrino).size(), 2) << righe(scontrino).join(u'\n').toStdString();
    ASSERT_EQ(cassa(scontrino).size(), 1);
    EXPECT_TRUE(cassa(scontrino).first().startsWith(QStringLiteral("E 24.71 "))) << cassa(scontrino).first().toStdString();
    // 8 - 3 = 5 for COLLA and 16 - 1 = 15 for SEME, whose proposed quantity of 1 was kept; VITE8
    // is not on the receipt and stays at 28.
    EXPECT_EQ(magazzino("COLLA"), QStringLiteral("5 @ 3.2"));
    EXPECT_EQ(magazzino("SEME"), QStringLiteral("15 @ 1.1"));
    EXPECT_EQ(magazzino("VITE8"), QStringLiteral("28 @ 0.3"));
    const QString rotolo = StatoFiscale(ctx).Rotolo.Finestra().Testo();
    for (const char *parte : {"Colla vinilica", "Sementi da orto", "TOTALE", "24,71", "CONTANTE"})
        EXPECT_TRUE(rotolo.contains(QString::fromUtf8(parte))) << parte << "\n" << rotolo.toStdString();
    EXPECT_EQ(QDir(cartella).entryList({QStringLiteral("*.xml")}, QDir::Files).size(), 1) << "a receipt has no e-invoice";
}

// Another till stores the receipt number while this window waits for the
// table locks, after its own check passed: the issue refuses the number,
// stores nothing, and the box holds the next free number, which the next
// F10 issues.
TEST_F(EmissioneTest, ANumberTakenByAnotherTillWhileWaitingForTheLocksIsRefusedAndTheNextOneIssued)
{
    StatoFiscale(ctx).EcrConnesso = false;
    apriNuovo();
    scegliTipo(QStringLiteral("SCONTRINO"));
    QTest::qWait(20);
    if (!g().IsEditing())
        w->Righe().cmdAggiungiRiga_Click();
    rigaArticolo("COLLA", "1");
    // The number the window proposes, which the other till will take. toInt gives 0 for text that
    // is not a number, hence the check that follows.
    const int numero = box("txNumFat")->text().toInt();
    ASSERT_GT(numero, 0);
    // The zeros are literal text in the format, giving midnight of the document's day, so the
    // other till's receipt falls on the same date.
    const QString giorno = w->Valori().Testata.DataDocumento.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));

    // A lock held by another computer, dated an hour ahead so that its age cannot make it look old
    // during the wait.
    db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES "
                           "('ALTRO', 'ROSSI', 'TESDOC', ?)"),
            {QDateTime::currentDateTime().addSecs(3600)});
    bool memorizzato = false;
    // The timer fires only while an event loop runs. emetti itself waits just 20 ms after the key,
    // so reaching 200 ms depends on the issue waiting for the lock.
    QTimer::singleShot(200, [&] {
        // The receipt is stored before the lock goes, as another till would do it, so whoever
        // obtains the lock next finds the number taken.
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC) VALUES ('S', ?, '', ?)"),
                {numero, giorno});
        db.exec(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER='ALTRO'"));
        memorizzato = true;
    });
    emetti();
    ASSERT_TRUE(memorizzato) << "the issue did not wait for the other till";
    EXPECT_EQ(messaggi(), QStringLiteral("Il numero di documento è già stato usato"));
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 1) << "only the other till's receipt";
    EXPECT_EQ(db.count(QStringLiteral("RIGDOC")), 0);
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 0);
    // The refused issue must not have moved stock either: COLLA still has its initial 10.
    EXPECT_EQ(magazzino("COLLA"), QStringLiteral("10 @ 3.2"));
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(box("txNumFat")->text().toInt(), numero + 1);

    MsgBoxRecorder::instance().clear();
    // The lock window took the activation while it was shown.
    QApplication::setActiveWindow(w.get());
    // Without an active window there would be no focus widget to receive the F10 that emetti
    // sends.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    emetti();
    EXPECT_EQ(messaggi(), QString());
    // The new number is stored once, and the contested one still belongs only to the other till's
    // receipt.
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO='S' AND TD_NUMERO=?"), {numero + 1}), 1);
    EXPECT_EQ(db.count(QStringLiteral("TESDOC"), QStringLiteral("TD_TIPO='S' AND TD_NUMERO=?"), {numero}), 1);
    // 10 - 1 = 9: the piece leaves the stock once, although the issue was tried twice.
    EXPECT_EQ(magazzino("COLLA"), QStringLiteral("9 @ 3.2"));
    EXPECT_FALSE(w->isVisible());
}

// A delivery note or a receipt hides the electronic-invoice box: issued to a
// customer who takes electronic invoices, it leaves that choice as it is, so
// the customer's next invoice still goes out with its file.
TEST_F(EmissioneTest, ATypeWithoutElectronicInvoiceLeavesTheCustomersChoiceAlone)
{
    const qint64 cli = cliente(QStringLiteral("CLI_RAGSOC, CLI_ISCLI, CLI_FATELE, CLI_PARTIVA, CLI_INDIRIZZO, CLI_CAP, "
                                              "CLI_CITTA, CLI_PROVINCIA, CLI_NAZIONE"),
                               {QStringLiteral("Bar Centrale snc"), -1, -1, QStringLiteral("09876543210"),
                                QStringLiteral("Via Appia 1"), QStringLiteral("00100"), QStringLiteral("Roma"),
                                QStringLiteral("RM"), QStringLiteral("IT")});
    StatoFiscale(ctx).EcrConnesso = false;
    for (const char *tipo : {"DOCUMENTO DI TRASPORTO", "SCONTRINO", "PREVENTIVO"}) {
        // Adds the document type to any failure message, since the checks are shared by the three
        // rounds.
        SCOPED_TRACE(tipo);
        MsgBoxRecorder::instance().clear();
        // Documents pile up over the rounds, so each one is compared with the count taken at its
        // own start.
        const qint64 prima = db.count(QStringLiteral("TESDOC"));
        apriNuovo();
        scegliTipo(QString::fromLatin1(tipo));
        QTest::qWait(20);
        ASSERT_FALSE(visibile("ckFatEle"));
        QComboBox *nome = lista("cbRagSoc");
        digita(nome->lineEdit(), QStringLiteral("Bar Cent"));
        QTest::qWait(20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(20);
        // Without the customer on the document, the final check on CLI_FATELE would pass without
        // having tested anything.
        ASSERT_EQ(w->Valori().Testata.IdCliente, cli);
        if (!g().IsEditing())
            w->Righe().cmdAggiungiRiga_Click();
        rigaArticolo("COLLA", "1");
        emetti();
        ASSERT_EQ(db.count(QStringLiteral("TESDOC")), prima + 1) << messaggi().toStdString();
        // Still the -1 the customer was created with, read again after each type so that the round
        // that changed it is named.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CLI_FATELE FROM CLIENTI WHERE CLI_ID=?"), {cli}).toInt(), -1);
    }
}

// A row that reached the grid with a VAT code the VAT table does not have
// (a supplier's "IVA22") stops the issue: the message names the row and the
// code, the cursor stands on its VAT cell, nothing is stored.
TEST_F(EmissioneTest, ARowWithAnUnknownVatCodeIsRefusedWithTheCursorOnItsVatCell)
{
    StatoFiscale(ctx).EcrConnesso = false;
    apriNuovo();
    scegliTipo(QStringLiteral("SCONTRINO"));
    QTest::qWait(20);
    if (!g().IsEditing())
        w->Righe().cmdAggiungiRiga_Click();
    rigaArticolo("COLLA", "1");
    rigaArticolo("SEME", "2");
    // rigaArticolo leaves an editor open on the next row; it is closed before the grid is changed
    // from code.
    if (g().IsEditing())
        QTest::keyClick(bersaglio(), Qt::Key_Escape);
    // Written straight into the cell of the second row, SEME, so the code does not pass through
    // the cell editor.
    g().SetCellValue(2, C::kCodIva, QStringLiteral("IVA22"));

    emetti();
    // The exact text proves that this is the only message and that the row is named by position
    // and description.
    EXPECT_EQ(messaggi(), QStringLiteral("Il codice IVA IVA22 della riga 2 (Sementi da orto) non esiste nella tabella "
                                         "IVA: scegliere un codice IVA per la riga"));
    EXPECT_EQ(db.count(QStringLiteral("TESDOC")), 0);
    EXPECT_EQ(magazzino("SEME"), QStringLiteral("20 @ 1.1"));
    EXPECT_TRUE(w->isVisible());
    // The cursor had been left on the row after SEME, so finding it on row 2 shows that the
    // refusal moved it.
    EXPECT_EQ(g().CurRow(), 2);
    // CurCol is a position, so the column's key is turned into its index before comparing.
    EXPECT_EQ(g().CurCol(), g().ColIndex(QLatin1String(C::kCodIva)));
}
