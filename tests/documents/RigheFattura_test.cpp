// The rows grid of the document window, typed into with real keys: a row
// entered cell by cell, codes and barcodes scanned with automatic
// confirmation, refused values, rows left empty, the row commands, the stock
// warning and the six VAT codes a document can hold.
#include "documents/RigheFattura.h"

#include "DocumentiDb.h"
#include "data/modLingua.h"
#include "documents/DocumentTotals.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "platform/iGrid.h"
#include "shell/Sound.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QVBoxLayout>

namespace C = ColonneRighe;

namespace {

// The document window as far as the rows see it.
class FinestraDiProva : public QWidget, public ContestoRighe
{
public:
    // The member defaults are already set when this body runs, so RigheFattura can take the window
    // as its context here. The grid must exist before it because its pointer is handed over, and
    // the columns must be created before a test loads or adds rows. The second field gives the
    // focus somewhere to go outside the grid.
    explicit FinestraDiProva(AppContext &ctx)
    {
        auto *lay = new QVBoxLayout(this);
        griglia = new iGrid(this);
        altro = new QLineEdit(this);
        lay->addWidget(griglia);
        lay->addWidget(altro);
        righe = std::make_unique<RigheFattura>(ctx, griglia, *this);
        righe->CreaColonne();
        resize(900, 400);
    }

    // These answers come straight from public fields, so a test changes what the rows see by
    // assigning a field before it acts. A new row takes its VAT code and discount when it is
    // added, so those fields must be set before the add command.
    QString CodIvaCliente() const override { return codIvaCliente; }
    bool CausaleCarico() const override { return carico; }
    double ScontoDocumento() const override { return sconto; }
    bool ListinoVisibile() const override { return listinoVisibile; }
    int Listino() const override { return listino; }
    QString TestoNazione() const override { return nazione; }
    // Counts the requests and computes nothing. Tests compare the count before and after an action
    // to see how often the rows asked for the document total.
    void Totalizza() override { ++totalizzazioni; }
    void SegnaModificato() override { modificato = true; }
    void AbilitaEliminaRiga(bool abilitato) override { eliminaAbilitato = abilitato; }
    // The interface method is const but hands out a widget that can be modified, hence the cast.
    QWidget *Finestra() const override { return const_cast<FinestraDiProva *>(this); }

    iGrid *griglia = nullptr;
    QLineEdit *altro = nullptr;
    std::unique_ptr<RigheFattura> righe;

    QString codIvaCliente;
    bool carico = false;
    double sconto = 0;
    bool listinoVisibile = true;
    int listino = 1;
    QString nazione;
    int totalizzazioni = 0;
    bool modificato = false;
    bool eliminaAbilitato = false;
};

// Reports a wave device as present and keeps bare file names in the order played, so a test can
// compare the list with "rowok.wav" without knowing the folder. Beeps leave no trace.
class SuoniRegistrati : public SoundOutput
{
public:
    bool hasWaveDevice() override { return true; }
    void playFile(const QString &file, bool) override { files << QFileInfo(file).fileName(); }
    void beep(const Tone &) override {}
    QStringList files;
};

class Righe : public DocumentiDb
{
protected:
    void SetUp() override
    {
        DocumentiDb::SetUp();
        // The Italian texts become the active language file. The expected messages are looked up
        // through the same Traduci call, so the tests compare keys and hold no wording of their
        // own.
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
        TestEnv::installProgramFile(QStringLiteral("paesi.csv"));
        confermaAutomatica("S");
        ctx.Proposte.DefaultCodIva = QStringLiteral("22");
        ctx.Proposte.DefaultCodIvaIntra = QStringLiteral("41");
        ctx.Proposte.DefaultCodIvaExtra = QStringLiteral("08");
        // The amounts are chosen so that a wrong source shows. VITE has three different values for
        // cost, first list and second list, while ACQUA at 122 with 22% VAT included is exactly
        // 100 net. ESPORTA and L'ARTE bring in the codes 08 and 04.
        articolo("VITE", "8001234567890", "Vite zincata", "22", 1.2, 2.5, 3.0);
        articolo("DADO", "8000000000017", "Dado M6", "10", 0.3, 0.8, 0.9);
        articolo("ACQUA", nullptr, "Acqua minerale", "22", 60, 122, 110);
        articolo("ESPORTA", nullptr, "Articolo non imponibile", "08", 1, 9, 9);
        articolo("L'ARTE", nullptr, "Libro d'arte", "04", 10, 20, 20);
        // The sound output and the clock are installed as pointers to members of this fixture, so
        // TearDown has to take them out again before the fixture is destroyed.
        SetSoundOutput(&suoni);
        setAppClock(&orologio);
        w = std::make_unique<FinestraDiProva>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Keyboard focus depends on an active window, so a test must not start typing before the
        // activation has arrived.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the recorder and the clock are still installed, so nothing
        // that runs during its destruction meets a pointer already taken away.
        w.reset();
        SetSoundOutput(nullptr);
        setAppClock(nullptr);
    }

    void articolo(const char *codice, const char *barcode, const char *descrizione, const char *iva, double costo,
                  double p1, double p2)
    {
        // The values are bound, so the apostrophe in L'ARTE needs no escaping. A null barcode is
        // stored as NULL and not as an empty text.
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_IVA, AR_COSTO, AR_P1, "
                               "AR_P2) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(codice), barcode ? QVariant(QString::fromUtf8(barcode)) : QVariant(),
                 QString::fromUtf8(descrizione), QString::fromUtf8(iva), costo, p1, p2});
    }
    static void confermaAutomatica(const char *valore)
    {
        // Opening for writing truncates the file, so this setting becomes its whole content. Case
        // matters: "S" turns automatic confirmation on, while the tests use "s" to have it off.
        QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("Quindaro.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[CONFIG]\r\nAUTOCONFIRMROW=") + valore + "\r\n");
    }
    static void avvisoGiacenze(bool acceso)
    {
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("AVVISAGIACENZANEGATIVE"),
                    acceso ? QStringLiteral("1") : QStringLiteral("0"));
    }

    iGrid &g() { return *w->griglia; }
    RigheFattura &righe() { return *w->righe; }
    // Where a key goes: the open editor, else the grid.
    QWidget *bersaglio() { return g().IsEditing() ? g().EditorWidget() : static_cast<QWidget *>(g().view()); }
    // Types the text, one key at a time, and with `invio` presses Enter.
    void digita(const QString &testo, bool invio = true)
    {
        // The target is looked up again for each character. When the grid is not editing, the
        // first key goes to the view and can open an editor, and the following keys must then go
        // to that editor. With a target taken once before the loop they would still be sent to the
        // view.
        for (const QChar ch : testo)
            QTest::keyClicks(bersaglio(), QString(ch));
        if (invio)
            QTest::keyClick(bersaglio(), Qt::Key_Return);
    }
    // Empties the current cell's editor (opened with F2) and types anew.
    void riscrivi(int riga, const char *colonna, const QString &testo)
    {
        g().SetCurCell(riga, colonna);
        QTest::keyClick(g().view(), Qt::Key_F2);
        ASSERT_TRUE(g().IsEditing());
        // One Backspace is enough only because F2 opens the editor with its whole text selected.
        // If it opened with the cursor at the end, just the last character would go and the new
        // text would be appended to the old.
        QTest::keyClick(bersaglio(), Qt::Key_Backspace);
        digita(testo);
    }
    // Returns the stored value, not the text on screen. The two differ: a price typed as 2,40 is
    // held as that text, while CellText shows amounts with four decimals.
    QVariant cella(int riga, const char *colonna) { return g().CellValue(riga, colonna); }
    QString testo(int riga, const char *colonna) { return cella(riga, colonna).toString(); }
    QString messaggio(const char *chiave) { return Traduci(QString::fromLatin1(chiave)); }
    void editoreSu(int riga, const char *colonna)
    {
        // A failed ASSERT leaves this helper only, and the calling test goes on. It does prevent
        // the row and column from being asked of an editor that is not open.
        ASSERT_TRUE(g().IsEditing());
        EXPECT_EQ(g().EditRow(), riga);
        EXPECT_EQ(g().ColKey(g().EditCol()), QString::fromLatin1(colonna));
    }
    // Rows of the given VAT codes, one each, described and priced.
    void righeConCodici(const QStringList &codici)
    {
        // Row n holds the n-th code of the list. Quantity 1 and a price of 10 make the total equal
        // to the price, so the rows are consistent without a recalculation.
        std::vector<RigaDocumento> v;
        for (const QString &c : codici) {
            RigaDocumento r;
            r.Descrizione = QStringLiteral("riga ") + c;
            r.CodIva = c;
            r.Quantita = 1;
            r.Prezzo = r.Totale = Currency::fromUnits(10);
            v.push_back(r);
        }
        righe().CaricaRighe(v);
    }

    SuoniRegistrati suoni;
    ManualClock orologio;   // a second between scans: the sound is never skipped as a repeat
    std::unique_ptr<FinestraDiProva> w;
};

} // namespace

TEST_F(Righe, ARowTypedCellByCellWalksThroughItsCellsAndOpensTheNext)
{
    // Follows one row from the add command to the next empty row. Enter commits a cell and opens
    // the following one: code, description, quantity, price, discount. The VAT code is passed over
    // because the row already received the default 22 when it was added.
    righe().cmdAggiungiRiga_Click();
    editoreSu(1, C::kCodice);
    EXPECT_EQ(testo(1, C::kCodIva), QStringLiteral("22"));

    // Enter on an empty code goes on to the description, automatic
    // confirmation or not.
    digita(QString());
    editoreSu(1, C::kDescrizione);
    digita(QStringLiteral("Art. 5"));
    editoreSu(1, C::kQuantita);
    // Enter is held back so that the open editor can be read. The point has already become a comma
    // while typing, before the value is committed.
    digita(QStringLiteral("1.5"), false);
    EXPECT_EQ(g().EditText(), QStringLiteral("1,5"));
    QTest::keyClick(bersaglio(), Qt::Key_Return);
    editoreSu(1, C::kPrezzo);
    digita(QStringLiteral("2.40"));
    editoreSu(1, C::kSconto);
    digita(QStringLiteral("10"));

    // The conversion of the point applies to the description too, which is why "Art. 5" ends up
    // with a comma.
    EXPECT_EQ(testo(1, C::kDescrizione), QStringLiteral("Art, 5"));
    EXPECT_DOUBLE_EQ(cella(1, C::kQuantita).toDouble(), 1.5);
    EXPECT_EQ(testo(1, C::kPrezzo), QStringLiteral("2,40"));
    EXPECT_EQ(testo(1, C::kSconto), QStringLiteral("10"));
    // 1,5 times 2,40 is 3,60, and 10% less gives 3,24. The cell holds the number, and the four
    // decimals belong to its display format.
    EXPECT_NEAR(cella(1, C::kTotale).toDouble(), 3.24, 1e-9);
    EXPECT_EQ(g().CellText(1, C::kTotale), QStringLiteral("3,2400"));
    EXPECT_TRUE(w->modificato);
    // Enter was pressed on five cells. The lower bound leaves room for further totals, such as one
    // caused by adding a row.
    EXPECT_GE(w->totalizzazioni, 5);
    EXPECT_TRUE(suoni.files.isEmpty()) << "no sound for a row typed by hand";

    // The commit of the discount appends the next row with its code open.
    ASSERT_EQ(g().RowCount(), 2);
    editoreSu(2, C::kCodice);
    EXPECT_EQ(righe().RigaCorrente(), 2);

    const std::vector<RigaDocumento> v = righe().Righe();
    // The empty row just opened is returned as well, so a caller of Righe() has to expect a last
    // row without a description.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Descrizione, QStringLiteral("Art, 5"));
    EXPECT_EQ(v[0].CodIva, QStringLiteral("22"));
    EXPECT_DOUBLE_EQ(v[0].Quantita, 1.5);
    // The raw value of a Currency counts ten-thousandths, so 2,40 is 24000 and the total of 3,24
    // is 32400.
    EXPECT_EQ(v[0].Prezzo, Currency::fromRaw(24000));
    EXPECT_DOUBLE_EQ(v[0].Sconto, 10);
    EXPECT_EQ(v[0].Totale, Currency::fromRaw(32400));
    EXPECT_TRUE(v[0].Visibile);

    // Emptying the quantity stores 0, and the total follows.
    riscrivi(1, C::kQuantita, QString());
    EXPECT_DOUBLE_EQ(cella(1, C::kQuantita).toDouble(), 0);
    EXPECT_DOUBLE_EQ(cella(1, C::kTotale).toDouble(), 0);
}

TEST_F(Righe, AScannedCodeOrBarcodeFillsTheRowAndOpensTheNextOne)
{
    struct Caso
    {
        const char *nome;
        const char *digitato;
        const char *codIvaCliente;
        bool prezziIvati;
        bool listinoVisibile;
        int listino;
        double sconto;
        const char *codice, *codIva;
        double prezzo, totale;
    };
    // The barcode case takes 10% off 2,5 and gives 2,25. Lower-case "dado" finds DADO and is
    // replaced by the stored code. With the price list hidden the cost 0,3 is used. For the exempt
    // customer 122 / 1,22 = 100 when prices include VAT, while net prices stay at 122 and only the
    // code changes.
    const Caso casi[] = {
        {"code", "VITE", "", false, true, 1, 0, "VITE", "22", 2.5, 2.5},
        {"barcode, replaced by the code", "8001234567890", "", false, true, 1, 10, "VITE", "22", 2.5, 2.25},
        {"second price list", "dado", "", false, true, 2, 0, "DADO", "10", 0.9, 0.9},
        {"valued at cost", "DADO", "", false, false, 1, 0, "DADO", "10", 0.3, 0.3},
        {"VAT-exempt customer, VAT-inclusive prices", "ACQUA", "E10", true, true, 1, 0, "ACQUA", "E10", 100, 100},
        {"customer's code, net prices", "ACQUA", "E10", false, true, 1, 0, "ACQUA", "E10", 122, 122},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Loading an empty list clears the grid, so each case starts at row 1 and the row numbers
        // below hold for all of them.
        righe().CaricaRighe({});
        suoni.files.clear();
        orologio.advance(1000);
        w->codIvaCliente = QString::fromLatin1(c.codIvaCliente);
        ctx.Azienda.PrezziIvati = c.prezziIvati;
        w->listinoVisibile = c.listinoVisibile;
        w->listino = c.listino;
        w->sconto = c.sconto;

        righe().cmdAggiungiRiga_Click();
        // Taken after the add command, which may ask for a total itself. The difference then
        // belongs to the scan alone: filling several cells must not total the document once per
        // cell.
        const int totaliPrima = w->totalizzazioni;
        digita(QString::fromLatin1(c.digitato));

        EXPECT_EQ(w->totalizzazioni - totaliPrima, 1) << "a scan totals the document once";
        EXPECT_EQ(testo(1, C::kCodice), QString::fromLatin1(c.codice));
        EXPECT_FALSE(testo(1, C::kDescrizione).isEmpty());
        EXPECT_EQ(testo(1, C::kCodIva), QString::fromLatin1(c.codIva));
        EXPECT_NEAR(cella(1, C::kPrezzo).toDouble(), c.prezzo, 1e-9);
        EXPECT_DOUBLE_EQ(cella(1, C::kQuantita).toDouble(), 1);
        EXPECT_DOUBLE_EQ(cella(1, C::kSconto).toDouble(), c.sconto);
        EXPECT_NEAR(cella(1, C::kTotale).toDouble(), c.totale, 1e-9);
        EXPECT_EQ(suoni.files, QStringList{QStringLiteral("rowok.wav")});
        ASSERT_EQ(g().RowCount(), 2);
        editoreSu(2, C::kCodice);
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
    // The row of the last case is still in the grid, and its price of 122 is shown with four
    // decimals.
    EXPECT_EQ(g().CellText(1, C::kPrezzo), QStringLiteral("122,0000"));
}

TEST_F(Righe, AnUnknownCodeIsRefusedWithConfirmationAndKeptWithout)
{
    righe().cmdAggiungiRiga_Click();
    digita(QStringLiteral("NONCE"));
    // Comparing the whole list checks both the text and that the message appeared just once. The
    // refused code is not kept, no row is appended and the cursor stays on the code cell.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio("ARTICOLOINESISTENTE")});
    EXPECT_EQ(testo(1, C::kCodice), QString());
    EXPECT_EQ(g().RowCount(), 1);
    EXPECT_EQ(g().CurRow(), 1);
    EXPECT_EQ(g().ColKey(g().CurCol()), QStringLiteral("CODICE"));
    EXPECT_FALSE(suoni.files.contains(QStringLiteral("rowok.wav")));

    // Without automatic confirmation a free code, cut to 30 characters.
    confermaAutomatica("s");
    MsgBoxRecorder::instance().clear();
    riscrivi(1, C::kCodice, QString(31, QLatin1Char('X')));
    EXPECT_EQ(testo(1, C::kCodice), QString(30, QLatin1Char('X')));
    editoreSu(1, C::kDescrizione);
    EXPECT_EQ(g().RowCount(), 1);

    // A found code without confirmation fills the row and goes on to the
    // description.
    g().CancelEdit();
    riscrivi(1, C::kCodice, QStringLiteral("VITE"));
    EXPECT_EQ(testo(1, C::kDescrizione), QStringLiteral("Vite zincata"));
    editoreSu(1, C::kDescrizione);
    EXPECT_EQ(g().RowCount(), 1);
}

TEST_F(Righe, RefusedValuesKeepTheCellAndAcceptedOnesAreConverted)
{
    // The scan fills row 1 and opens an empty row 2. Cancelling that editor lets the first case
    // move back to row 1, and leaving the empty row removes it.
    righe().cmdAggiungiRiga_Click();
    digita(QStringLiteral("VITE"));
    g().CancelEdit();
    struct Caso
    {
        const char *colonna;
        QString digitato;
        const char *messaggio;   // nullptr: accepted
        QVariant cella;          // what the cell holds afterwards
    };
    // The cases run in order on one row and build on each other. A refused price leaves the
    // article's 2,5, the next case replaces it with "3,5" and the third empties it. Spaces are
    // trimmed before the cut to 100 characters. A discount of 100 is accepted and 100,5 refused,
    // -5 is allowed, and 0 is stored as an empty cell.
    const Caso casi[] = {
        {C::kDescrizione, QStringLiteral("   "), "DESCRIZIONENECESSARIA", QStringLiteral("Vite zincata")},
        {C::kDescrizione, QStringLiteral("  ") + QString(120, QLatin1Char('d')), nullptr, QString(100, QLatin1Char('d'))},
        {C::kPrezzo, QStringLiteral("1,2,3"), "INSERIREVALORENUMERICOOVUOTO", 2.5},
        {C::kPrezzo, QStringLiteral(" 3.5 "), nullptr, QStringLiteral("3,5")},
        {C::kPrezzo, QString(), nullptr, QString()},
        {C::kSconto, QStringLiteral("101"), "INSERIREVALORENUMERICOOVUOTO", QString()},
        {C::kSconto, QStringLiteral("100.5"), "INSERIREVALORENUMERICOOVUOTO", QString()},
        {C::kSconto, QStringLiteral("1,2,3"), "INSERIREVALORENUMERICOOVUOTO", QString()},
        {C::kSconto, QStringLiteral("100"), nullptr, QStringLiteral("100")},
        {C::kSconto, QStringLiteral("0"), nullptr, QString()},
        {C::kSconto, QStringLiteral("-5"), nullptr, QStringLiteral("-5")},
        {C::kSconto, QString(), nullptr, QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " " + c.digitato.toStdString());
        MsgBoxRecorder::instance().clear();
        riscrivi(1, c.colonna, c.digitato);
        // An accepted value opens the editor of a following cell. It is closed here so that the
        // next case starts with no editor open.
        g().CancelEdit();
        if (c.messaggio)
            EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio(c.messaggio)});
        else
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        // A price taken from the article is a number, a typed one is text. The type of the
        // expected value therefore decides how the cell is compared.
        if (c.cella.userType() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(cella(1, c.colonna).toDouble(), c.cella.toDouble());
        else
            EXPECT_EQ(testo(1, c.colonna), c.cella.toString());
    }
    // No price: no total, however the other cells stand.
    EXPECT_TRUE(cella(1, C::kTotale).isNull());
    EXPECT_EQ(righe().Righe()[0].Totale, Currency());

    // Search and total cells never open an editor.
    for (const char *colonna : {C::kCerca, C::kTotale}) {
        g().SetCurCell(1, colonna);
        QTest::keyClick(g().view(), Qt::Key_F2);
        EXPECT_FALSE(g().IsEditing()) << colonna;
    }
}

TEST_F(Righe, ARowLeftWithoutADescriptionIsRemoved)
{
    // The middle row keeps its default values and thus has no description, which is what marks a
    // row as empty.
    std::vector<RigaDocumento> v(3);
    v[0].Descrizione = QStringLiteral("prima");
    v[2].Descrizione = QStringLiteral("terza");
    righe().CaricaRighe(v);

    // Leaving the empty middle row: it goes and the row that moved up into
    // its place takes the cursor.
    g().SetCurCell(2, C::kDescrizione);
    EXPECT_EQ(righe().RigaCorrente(), 2);
    // Deleting is enabled only once the current row has a description. It comes back below, when
    // the cursor stands on "terza".
    EXPECT_FALSE(w->eliminaAbilitato);
    QTest::keyClick(g().view(), Qt::Key_Down);
    ASSERT_EQ(g().RowCount(), 2);
    EXPECT_EQ(testo(2, C::kDescrizione), QStringLiteral("terza"));
    EXPECT_EQ(g().CurRow(), 2);
    EXPECT_EQ(righe().RigaCorrente(), 2);
    EXPECT_TRUE(w->eliminaAbilitato);

    // Pressing add twice leaves one empty row.
    righe().cmdAggiungiRiga_Click();
    // The second add leaves the first empty row, which is removed before the new one is appended.
    // The count goes from 2 to 3 and not to 4.
    righe().cmdAggiungiRiga_Click();
    EXPECT_EQ(g().RowCount(), 3);
    editoreSu(3, C::kCodice);

    // Leaving the empty last row for a row further up: the cursor ends on
    // the new last row.
    g().CancelEdit();
    // The jump aims at row 1 but ends on row 2, because removing the last row places the cursor
    // itself. Code that moves the cursor away from an empty row cannot rely on arriving where it
    // asked.
    g().SetCurCell(1, C::kDescrizione);
    ASSERT_EQ(g().RowCount(), 2);
    EXPECT_EQ(g().CurRow(), 2);
    EXPECT_EQ(righe().RigaCorrente(), 2);

    // Losing the focus leaves no current row, but the row the delete button
    // acts on stays.
    g().SetFocus();
    w->altro->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(g().CurRow(), 0);
    EXPECT_EQ(righe().RigaCorrente(), 2);
}

TEST_F(Righe, DeletingARowHidesItOrEveryRowOfItsDeliveryNote)
{
    std::vector<RigaDocumento> v(4);
    // Rows 1 and 2 share delivery note 15, row 3 belongs to none, marked by 0, and row 4 has a
    // note of its own that must stay untouched.
    const qint64 ddt[] = {15, 15, 0, 16};
    for (int i = 0; i < 4; ++i) {
        v[size_t(i)].Descrizione = QStringLiteral("riga %1").arg(i + 1);
        v[size_t(i)].CodIva = QStringLiteral("22");
        v[size_t(i)].NumDdt = ddt[i];
        v[size_t(i)].IdRiga = 100 + i;
    }
    righe().CaricaRighe(v);
    // One digit per row, 1 for visible, so a single comparison covers the whole grid. Rows are
    // counted from 1.
    auto visibili = [&] {
        QString s;
        for (int r = 1; r <= g().RowCount(); ++r)
            s += g().RowVisible(r) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };

    righe().cmdEliminaRiga_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << "no row entered yet";

    g().SetCurRow(2);
    // The answer must be queued before the command, since the question is asked and answered
    // inside that call.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    righe().cmdEliminaRiga_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    const MsgBoxRequest &q = MsgBoxRecorder::instance().last();
    EXPECT_EQ(q.text, messaggio("CONFERMIELIMINAZIONEDDT"));
    EXPECT_EQ(q.buttonSet, MsgBoxStyle::kYesNo);
    EXPECT_EQ(q.defaultAnswer(), MsgBoxAnswer::kNo);
    EXPECT_EQ(q.title, QStringLiteral("Quindaro"));
    EXPECT_EQ(visibili(), QStringLiteral("1111"));
    EXPECT_EQ(g().CurRow(), 0);

    const int prima = w->totalizzazioni;
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    // The grid has no current row any more after the first question. The command still acts on row
    // 2 because it goes by the remembered row, and one Yes hides both rows of note 15.
    righe().cmdEliminaRiga_Click();
    EXPECT_EQ(visibili(), QStringLiteral("0011"));
    EXPECT_GT(w->totalizzazioni, prima);

    // With a note number of 0 the question is the one for a single row, and only row 3 disappears.
    g().SetCurRow(3);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    righe().cmdEliminaRiga_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, messaggio("CONFERMIELIMINAZIONERIGA"));
    EXPECT_EQ(visibili(), QStringLiteral("0001"));

    // Hidden rows keep every cell for the store.
    const std::vector<RigaDocumento> dopo = righe().Righe();
    // Deleted rows stay in the list with Visibile false and their IdRiga. A reader of Righe() that
    // ignores the flag would count them as live rows.
    ASSERT_EQ(dopo.size(), 4u);
    EXPECT_FALSE(dopo[0].Visibile);
    EXPECT_EQ(dopo[0].IdRiga, 100);
    EXPECT_EQ(dopo[0].NumDdt, 15);
    EXPECT_TRUE(dopo[3].Visibile);
}

// A VAT-inclusive price moved to the customer's rate has more decimals than
// the row stores: the total is that of the price as stored, so the stored
// row's total is its price times its quantity, and the row keeps that total
// once the document is opened again and the row touched.
TEST_F(Righe, TheTotalIsThatOfThePriceAsStored)
{
    ctx.Azienda.PrezziIvati = true;
    articolo("DIECI", nullptr, "Prezzo ivato 10", "22", 1, 10, 10);
    struct Caso
    {
        const char *codIvaCliente, *quantita;
        qint64 prezzo, totale;   // ten-thousandths
    };
    // 10 / 1,22 * 1,10 is 9,016393, stored as 9,0164, and ten pieces make 90,1640. Multiplying the
    // unrounded price would give 90,1639. In the second case 8,5246 times 7 is 59,6722 against
    // 59,6721, so both quantities expose a total computed before rounding.
    const Caso casi[] = {
        {"10", "10", 90164, 901640},   // 9,016393... the unit price
        {"04", "7", 85246, 596722},    // 8,524590...
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codIvaCliente);
        w->codIvaCliente = QString::fromLatin1(c.codIvaCliente);
        righe().CaricaRighe({});
        righe().cmdAggiungiRiga_Click();
        digita(QStringLiteral("DIECI"));
        g().CancelEdit();
        riscrivi(1, C::kQuantita, QString::fromLatin1(c.quantita));
        g().CancelEdit();
        const RigaDocumento scritta = righe().Righe().at(0);
        EXPECT_EQ(scritta.Prezzo.raw(), c.prezzo);
        EXPECT_EQ(scritta.Totale.raw(), c.totale);
        EXPECT_EQ(scritta.Totale, TotaleRiga(scritta.Quantita, scritta.Prezzo, scritta.Sconto));

        // Typing the same quantity again forces a recalculation from the stored price. A total
        // based on the longer price would shift by one ten-thousandth here.
        righe().CaricaRighe({scritta});
        riscrivi(1, C::kQuantita, QString::fromLatin1(c.quantita));
        g().CancelEdit();
        EXPECT_EQ(righe().Righe().at(0).Totale.raw(), c.totale) << "opened again, the row keeps its total";
    }
}

TEST_F(Righe, GiftRowAndRowsWithAnAmount)
{
    righe().cmdRigaOmaggio_Click();
    EXPECT_EQ(g().RowCount(), 0) << "nothing to give away";

    righe().cmdAggiungiRiga_Click();
    digita(QStringLiteral("VITE"), true);
    ASSERT_EQ(g().RowCount(), 2);
    // The gift takes the empty row 2 left by the scan, and a new empty row 3 follows it. Its price
    // and total are -2,5, so the two rows cancel exactly when added as Currency.
    righe().cmdRigaOmaggio_Click();
    ASSERT_EQ(g().RowCount(), 3);
    EXPECT_EQ(testo(2, C::kDescrizione), QStringLiteral("OMAGGIO"));
    EXPECT_EQ(testo(2, C::kCodIva), QStringLiteral("OS"));
    EXPECT_NEAR(cella(2, C::kTotale).toDouble(), -2.5, 1e-9);
    EXPECT_NEAR(cella(2, C::kPrezzo).toDouble(), -2.5, 1e-9);
    editoreSu(3, C::kCodice);
    const std::vector<RigaDocumento> v = righe().Righe();
    EXPECT_EQ(v[0].Totale + v[1].Totale, Currency());

    righe().CaricaRighe({});
    // The amount arrives as text. The total cell keeps it as given, while the price is shown with
    // four decimals, and both stand for 25 in the stored row.
    righe().AggiungiRiga(QStringLiteral("scontrino n. 12 del 01/03/2026"), QStringLiteral("25,00"));
    ASSERT_EQ(g().RowCount(), 2);
    EXPECT_EQ(testo(1, C::kDescrizione), QStringLiteral("scontrino n. 12 del 01/03/2026"));
    EXPECT_EQ(g().CellText(1, C::kPrezzo), QStringLiteral("25,0000"));
    EXPECT_EQ(testo(1, C::kTotale), QStringLiteral("25,00"));
    EXPECT_EQ(righe().Righe()[0].Totale, Currency::fromUnits(25));
    EXPECT_EQ(testo(2, C::kDescrizione), QString());
    editoreSu(2, C::kCodice);
}

TEST_F(Righe, NewRowsTakeTheVatCodeOfTheNationAndTheDocumentDiscount)
{
    struct Caso { const char *casa, *nazione, *cliente, *atteso; };
    // The nation set in the user's settings is compared with that of the document. France is in
    // the Union and gives 41, a nation not found in the list gives 08, and the same nation gives
    // 22. If either is empty the result is 22 as well. A customer's own code wins over all of
    // these.
    const Caso casi[] = {
        {"ITALIA (IT)", "FRANCIA (FR)", "", "41"},
        {"ITALIA (IT)", "Atlantide", "", "08"},
        {"ITALIA (IT)", "ITALIA (IT)", "", "22"},
        {"ITALIA (IT)", "", "", "22"},
        {"", "FRANCIA (FR)", "", "22"},
        {"ITALIA (IT)", "FRANCIA (FR)", "E10", "E10"},
    };
    w->sconto = 10;
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.casa) + " / " + c.nazione + " / " + c.cliente);
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NAZIONE"),
                    QString::fromLatin1(c.casa));
        w->nazione = QString::fromLatin1(c.nazione);
        w->codIvaCliente = QString::fromLatin1(c.cliente);
        righe().CaricaRighe({});
        righe().cmdAggiungiRiga_Click();
        EXPECT_EQ(testo(1, C::kCodIva), QString::fromLatin1(c.atteso));
        EXPECT_DOUBLE_EQ(cella(1, C::kSconto).toDouble(), 10);
    }
    w->sconto = 0;
    righe().CaricaRighe({});
    righe().cmdAggiungiRiga_Click();
    // Without a document discount the cell is left empty and does not show a 0, in line with a
    // typed 0.
    EXPECT_TRUE(testo(1, C::kSconto).isEmpty());
}

TEST_F(Righe, TheStockWarningGuardsCodesAndQuantities)
{
    db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI) VALUES (1, 'VITE', 3)"));
    struct Caso { const char *nome; bool acceso, carico; const char *articolo; float quantita; const char *domanda; int risposta; bool esito; };
    // VITE has 3 in stock: 3 pass without a question, 4 ask LOWSTOCK and the answer decides. DADO
    // has no stock row and asks NOSTOCK. Loading goods, the warning switched off and a blank code
    // all return true without asking.
    const Caso casi[] = {
        {"equal stock", true, false, "VITE", 3, nullptr, 0, true},
        {"low stock, yes", true, false, "VITE", 4, "LOWSTOCK", MsgBoxAnswer::kYes, true},
        {"low stock, no", true, false, "VITE", 4, "LOWSTOCK", MsgBoxAnswer::kNo, false},
        {"no stock row", true, false, "DADO", 1, "NOSTOCK", MsgBoxAnswer::kNo, false},
        {"goods loaded", true, true, "DADO", 1, nullptr, 0, true},
        {"warning off", false, false, "DADO", 1, nullptr, 0, true},
        {"no code", true, false, "  ", 1, nullptr, 0, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        avvisoGiacenze(c.acceso);
        MsgBoxRecorder::instance().clear();
        // A 0 stands for no question expected, so nothing is queued for it.
        if (c.risposta)
            MsgBoxRecorder::instance().queue(c.risposta);
        EXPECT_EQ(CheckDisponibilita(ctx, QString::fromLatin1(c.articolo), c.quantita, c.carico), c.esito);
        if (c.domanda) {
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            EXPECT_EQ(MsgBoxRecorder::instance().last().text, messaggio(c.domanda));
            EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kYesNo);
            EXPECT_EQ(MsgBoxRecorder::instance().last().icon, MsgBoxStyle::kCritical);
        } else {
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        }
    }

    // Through the grid: a scan answered No leaves the row untouched.
    avvisoGiacenze(true);
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    righe().cmdAggiungiRiga_Click();
    digita(QStringLiteral("8000000000017"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio("NOSTOCK")});
    EXPECT_TRUE(testo(1, C::kCodice).isEmpty());
    EXPECT_TRUE(testo(1, C::kDescrizione).isEmpty());
    EXPECT_EQ(g().RowCount(), 1);

    // A quantity above the stock answered No keeps the quantity.
    riscrivi(1, C::kCodice, QStringLiteral("VITE"));
    ASSERT_EQ(testo(1, C::kCodice), QStringLiteral("VITE"));
    g().CancelEdit();
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    riscrivi(1, C::kQuantita, QStringLiteral("4"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio("LOWSTOCK")});
    EXPECT_DOUBLE_EQ(cella(1, C::kQuantita).toDouble(), 1);
}

TEST_F(Righe, ASeventhVatCodeIsRefused)
{
    righeConCodici({QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("05"), QStringLiteral("04"),
                    QStringLiteral("E10"), QStringLiteral("41")});
    // A new row whose proposed code would be a seventh one starts without.
    ctx.Proposte.DefaultCodIva = QStringLiteral("08");
    righe().cmdAggiungiRiga_Click();
    EXPECT_TRUE(testo(7, C::kCodIva).isEmpty());

    // A scanned article of a seventh code is refused with the message.
    digita(QStringLiteral("ESPORTA"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio(kChiaveTroppiCodiciIva)});
    EXPECT_TRUE(testo(7, C::kCodice).isEmpty());
    EXPECT_TRUE(testo(7, C::kDescrizione).isEmpty());
    EXPECT_EQ(g().RowCount(), 7);

    // One of the six is welcome.
    MsgBoxRecorder::instance().clear();
    riscrivi(7, C::kCodice, QStringLiteral("VITE"));
    EXPECT_EQ(testo(7, C::kCodIva), QStringLiteral("22"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    g().CancelEdit();

    // A code picked from the list: a seventh refused, the code of a row
    // that holds its code alone may change.
    auto scegli = [&](int riga, const char *codice) {
        g().SetCurCell(riga, C::kCodIva);
        QTest::keyClick(g().view(), Qt::Key_F2);
        auto *lista = qobject_cast<QComboBox *>(g().EditorWidget());
        ASSERT_TRUE(lista);
        const iGridComboList *iva = g().ComboLists().Item(QStringLiteral("IVA"));
        lista->setCurrentIndex(iva->FindValue(QString::fromLatin1(codice)) - 1);
        QTest::keyClick(lista, Qt::Key_Return);
    };
    MsgBoxRecorder::instance().clear();
    // Row 7 also holds 22, so changing row 1 would free no place and 08 would be the seventh code.
    // In row 2 the code 10 stands alone: replacing it frees a place and the count stays at six.
    scegli(1, "08");
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio(kChiaveTroppiCodiciIva)});
    EXPECT_EQ(testo(1, C::kCodIva), QStringLiteral("22"));
    MsgBoxRecorder::instance().clear();
    scegli(2, "08");
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(testo(2, C::kCodIva), QStringLiteral("08"));

    // A row with an amount and no room for its code is refused.
    righeConCodici({QStringLiteral("22"), QStringLiteral("10"), QStringLiteral("05"), QStringLiteral("04"),
                    QStringLiteral("E10"), QStringLiteral("41")});
    MsgBoxRecorder::instance().clear();
    // The default code is still 08, so the amount row would need a seventh code. The refusal
    // leaves an empty seventh row behind and none of the text or amount in it.
    righe().AggiungiRiga(QStringLiteral("scontrino n. 3 del 02/03/2026"), QStringLiteral("5,00"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{messaggio(kChiaveTroppiCodiciIva)});
    ASSERT_EQ(g().RowCount(), 7);
    EXPECT_TRUE(testo(7, C::kDescrizione).isEmpty());
    // With six codes in use, one that is already among them is still admitted and a new one is
    // not.
    EXPECT_TRUE(CodiceIvaAmmesso(righe().Righe(), QStringLiteral("22")));
    EXPECT_FALSE(CodiceIvaAmmesso(righe().Righe(), QStringLiteral("08")));
}

TEST_F(Righe, ColumnsFillTheGridAndPublicPriceIsReadBound)
{
    // The count includes the two hidden columns, which carry the row id and the delivery note
    // number. The width check below leaves them out.
    EXPECT_EQ(g().ColCount(), 10);
    EXPECT_EQ(g().ColHeaderText(C::kTotale), messaggio("TOTALERIGA"));
    EXPECT_FALSE(g().ColVisible(C::kIdRow));
    EXPECT_FALSE(g().ColVisible(C::kNumDdt));
    righe().AdattaColonne();
    int somma = 0;
    for (int c = 1; c <= g().ColCount(); ++c)
        if (g().ColVisible(c))
            somma += g().ColWidth(c);
    // Resizing spreads the room beside the non-cell area over the visible columns. The tolerance
    // of 4 pixels absorbs the rounding of the single widths.
    EXPECT_NEAR(somma, g().width() - g().NonCellWidth() - 3, 4);

    // The apostrophe would end a quoted SQL text, so this code can be found only if it is passed
    // as a value. An unknown code gives an invalid QVariant and no message, which callers must
    // tell apart from a price of 0.
    const QVariant p = PrezzoPubblico(ctx, QStringLiteral("L'ARTE"));
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.value<Currency>(), Currency::fromUnits(20));
    EXPECT_FALSE(PrezzoPubblico(ctx, QStringLiteral("NESSUNO")).isValid());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Righe, TheSearchColumnFillsTheRowAndOpensItsQuantity)
{
    struct Caso { const char *nome; bool mouse; bool scegli; const char *codice; QVariant sconto; };
    // The two ways in differ in the discount: a mouse press writes the document's 5, Enter leaves
    // the cell empty. Closing the window without a choice changes nothing in the row.
    const Caso casi[] = {
        {"mouse press, the document discount", true, true, "DADO", 5.0},
        {"Enter, no discount", false, true, "DADO", QString()},
        {"closed without a choice", true, false, "", QString()},
    };
    avvisoGiacenze(true);   // the search gives no stock warning
    w->sconto = 5;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        righe().CaricaRighe({});
        righe().cmdAggiungiRiga_Click();
        g().CancelEdit();
        // The added row has already taken the document discount of 5. Emptying the cell makes sure
        // that a 5 found later was written by the search.
        g().SetCellValue(1, C::kSconto, QString());
        MsgBoxRecorder::instance().clear();

        // The search window, driven once it shows.
        bool vista = false;
        QTimer t;
        // The search window is modal and may hold the calling code until it closes, so the timer
        // must be started before the click or key that opens it. It ticks until the right dialog
        // is active, then stops first, so that it does not act twice while the dialog handles the
        // keys.
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || d->objectName() != QLatin1String("frmCercaArticoli"))
                return;
            t.stop();
            vista = true;
            if (!c.scegli) {
                d->close();
                return;
            }
            QTest::keyClicks(Controllo<QLineEdit>(*d, "Text1"), QStringLiteral("dado"));
            QMetaObject::invokeMethod(d, "cmdCerca_Click");
            Controllo<iGrid>(*d, "iGridCli")->SetCurRow(1);
            QMetaObject::invokeMethod(d, "cmdSeleziona_Click");
        });
        t.start(5);
        if (c.mouse) {
            // The model counts rows and columns from 0, so index row 0 is grid row 1 and the
            // column index is lowered by one. The click goes to the viewport, where an item view
            // receives its mouse events.
            const QPoint p = g().view()->visualRect(g().model()->index(0, g().ColIndex(QStringLiteral("CERCA")) - 1)).center();
            QTest::mouseClick(g().view()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        } else {
            g().SetCurCell(1, C::kCerca);
            QTest::keyClick(g().view(), Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return vista; }, 3000));
        if (c.scegli) {
            // The quantity editor may open a little after the dialog closes, so the test waits for
            // it before looking at the cell.
            ASSERT_TRUE(QTest::qWaitFor([&] { return g().IsEditing(); }, 3000));
            editoreSu(1, C::kQuantita);
            EXPECT_EQ(testo(1, C::kDescrizione), QStringLiteral("Dado M6"));
            EXPECT_NEAR(cella(1, C::kPrezzo).toDouble(), 0.8, 1e-9);
        } else {
            // Checking the editor alone would pass too early if a delayed start were still
            // pending. The timer must be idle as well, so that no editor opens after a cancelled
            // search.
            EXPECT_FALSE(w->righe->findChild<QTimer *>(QStringLiteral("StartEditTimer"))->isActive());
            EXPECT_FALSE(g().IsEditing());
        }
        EXPECT_EQ(testo(1, C::kCodice), QString::fromLatin1(c.codice));
        EXPECT_EQ(testo(1, C::kSconto), c.sconto.toString());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
}
