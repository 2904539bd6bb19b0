// The supplier-list import: the window driven with keys (preset, file,
// preview, run, cancel), the articles the run writes, its errors, the table
// names it refuses, and the batches that keep what was done before a failure
// or a stop.
#include "ImporterFixture.h"
#include "Motori.h"
#include "controls/button/vkMultiButton.h"
#include "lists/ImporterAggiorna.h"
#include "lists/ImporterAnteprima.h"
#include "lists/ImporterSorgente.h"
#include "lists/frmImportaLista.h"
#include "data/modGlobal.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"
#include "support/Peer.h"
#include "support/PeerProcess.h"
#include "support/ServerDb.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each FIELDn rule reads as kind, column, value: V takes the cell at that position counted from 0,
// X the text itself. A fourth part, as in FIELD7, is the position of a discount in percent, so
// cost 10 with discount 20 gives 8. An IVA_n line pairs the text found in the list with the VAT
// code to store. ROSSI holds every rule the preview needs; CORTO is short on purpose, and tests
// rely on its preview failing.
const QStringList kPreset = {
    "[PRESET]", "PRESET1=Listino Rossi", "NAME1=ROSSI", "PRESET2=Solo codici", "NAME2=CORTO", "",
    "[ROSSI]", "FILETYPE=XLS", "FILETABLE=Sheet1", "FILEHASHEADING=1",
    "FILEFILTER=Listini Excel|*.xls;*.xlsx|Tutti i file|*.*",
    "FIELD1=V,AR_CODICE,0", "FIELD2=V,AR_DESCRIZIONE,1", "FIELD3=v,AR_BARCODE,2", "FIELD4=V,AR_IVA,3",
    "FIELD5=V,AR_CAT1,4", "FIELD6=X,AR_CAT2,", "FIELD7=V,AR_COSTO,5,6", "FIELD8=V,AR_PREZZONETTO,7",
    "FIELD9=V,AR_P1,8", "FIELD10=V,QUANTITA,9", "FIELD11=V,AR_UDM,10", "FIELD12=V,AR_P2,11",
    "IVA_1=22%,22", "IVA_2=4%,04", "",
    "[CORTO]", "FILETYPE=CSV", "FILEHASHEADING=0",
    "FIELD1=V,AR_CODICE,0", "FIELD2=V,AR_DESCRIZIONE,1", "FIELD3=V,AR_COSTO,2",
};

// The order matters: a heading's index here is the position the ROSSI rules name, so Costo is 5,
// Sconto 6 and Netto 7. Moving one means changing the FIELD lines and the records too.
const QVariantList kIntestazione = {"Codice", "Descrizione", "Barcode", "Iva", "Categoria", "Costo", "Sconto",
                                    "Netto", "Prezzo", "Qta", "UM", "Listino2"};

// Five characters longer than the 30 an article code keeps, so that the cut shows both in the
// preview and in the stored article.
QString lunga() { return QString(35, QLatin1Char('X')); }

// Drives the window through key presses and checks the outcome in the database. The helpers work
// on the window currently held by w, so a test that replaces w goes on using them with the new
// one.
class ImportaListaTest : public ImporterTest
{
protected:
    // The base fixture comes first because the settings file and the database used here are its
    // own. The counts are taken last, so that tests can check differences without depending on how
    // many rows the base put there.
    void SetUp() override
    {
        ImporterTest::SetUp();
        scriviIni(kPreset);
        // A category already present under the name the list uses; its number is kept to prove
        // that the run reuses the row instead of adding another.
        db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_DESCRIZIONE) VALUES ('Ferramenta')"));
        ferramenta = db.scalar(QStringLiteral("SELECT CM1_ID FROM CATMER1 WHERE CM1_DESCRIZIONE='Ferramenta'")).toInt();
        articoliPrima = db.count(QStringLiteral("ARTICOLI"));
        magazzinoPrima = db.count(QStringLiteral("MAGAZZINO"));
    }
    void TearDown() override
    {
        // The window was built on the fixture's context, so it is destroyed while the base fixture
        // is still standing.
        w.reset();
        ImporterTest::TearDown();
    }

    // The list of the Rossi preset: heading, then the records a case needs.
    QString listinoRossi(const QString &foglio = QStringLiteral("Sheet1$"))
    {
        // Each record carries its own case. The code " AB'1 " loses blanks and apostrophe and
        // becomes AB1, so the second record repeats it. C2 has no description. The blank code
        // leaves a record that is previewed but not imported. The last has a code to cut, a
        // category not yet known, an empty discount and a decimal comma in "7,5". The "abc" of the
        // first record is meant for a numeric price column.
        return origine(QStringLiteral("rossi.xls"),
                       {{foglio,
                         {kIntestazione,
                          {" AB'1 ", "Viti", "800", "22%", "Ferramenta", 10, 20, 100, 130, 2, "PEZZI", "abc"},
                          {"AB1", "Viti bis", "801", "22%", "Ferramenta", 11, 0, 100, 131, 3, "PZ", 5},
                          {"C2", "", "802", "22%", "", 1, 0, 1, 1, 1, "PZ", 1},
                          {"   ", "Solo spazi", "", "22%", "", 1, 0, "", "", "", "", ""},
                          {lunga(), "Lunga", "", "4%", "Nuova", 1.5, "", 0.0625, "", "", "PZ", "7,5"}}}});
    }

    void apri()
    {
        // Any window already held in w is destroyed only after the new one has been built, since
        // the assignment follows the construction.
        w = std::make_unique<frmImportaLista>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Key presses and focus need an active window, so the wait comes before any of them. A
        // fatal assertion leaves only this helper: the calling test still goes on to its next
        // line.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Picks the preset at `posizione` of the list with the arrow keys.
    void scegliPreset(int posizione)
    {
        // The list starts with nothing selected, at index -1, so reaching index 0 takes one press
        // and index 1 takes two. Coming from index 0, two presses for index 1 also work with two
        // presets, because the second press stays on the last entry.
        QComboBox *cb = Controllo<QComboBox>(*w, "cbPreset");
        cb->setFocus();
        for (int i = 0; i <= posizione; ++i)
            QTest::keyClick(cb, Qt::Key_Down);
        // Catches a starting selection other than the expected one, which would otherwise make the
        // later checks run on the wrong preset.
        ASSERT_EQ(cb->currentIndex(), posizione);
    }
    void premi(const char *nome)
    {
        // The key goes straight to the button and its handler has finished when this returns, so a
        // test can check the results of a whole preview or run on the next line.
        auto *b = Controllo<vkMultiButton>(*w, nome);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    // The reference belongs to the window now in w and must not be kept across a replacement of
    // it.
    iGrid &griglia() { return *Controllo<iGrid>(*w, "iGrid"); }
    QVariant articolo(const QString &codice, const char *colonna)
    {
        // The column name is put into the statement as text, so it must come from the test itself;
        // the code is bound as a value. With no such article the result is an invalid QVariant,
        // which isNull() also reports as null, so a check for Null has meaning only once the
        // article is known to exist.
        return db.scalar(QStringLiteral("SELECT %1 FROM ARTICOLI WHERE AR_CODICE=?").arg(QLatin1String(colonna)),
                         {codice});
    }

    // Empty until apri() or the test creates a window; tests that exercise the run alone leave it
    // empty.
    std::unique_ptr<frmImportaLista> w;
    int ferramenta = 0;
    // Row counts before the test acts. The import is expected to add articles but no warehouse
    // rows.
    qint64 articoliPrima = 0, magazzinoPrima = 0;
};

TEST_F(ImportaListaTest, PreviewShowsTheRecordsWithCodeAndDescriptionByThePresetsRules)
{
    fileDaScegliere = listinoRossi();
    apri();
    // No preset yet: told, no dialog.
    premi("cmdSeleziona");
    // The preset must come first because the dialog's file filter is read from it.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Selezionare un preset prima di scegliere il file"));
    EXPECT_TRUE(titoliDialogo.isEmpty());

    scegliPreset(0);
    premi("cmdSeleziona");
    ASSERT_EQ(titoliDialogo, QStringList{QStringLiteral("Selezione file da importare")});
    // The preset's filter is a flat list of name and patterns separated by bars. Each pair becomes
    // one Qt filter, with semicolons turned into blanks and the pairs joined by a double
    // semicolon.
    EXPECT_EQ(filtriDialogo.first(), QStringLiteral("Listini Excel (*.xls *.xlsx);;Tutti i file (*.*)"));

    iGrid &g = griglia();
    ASSERT_EQ(g.RowCount(), 4) << "the record without description is left out, the two AB1 both shown";
    EXPECT_EQ(g.ColHeaderText("CODICE"), QStringLiteral("Codice"));
    EXPECT_EQ(g.ColHeaderText("CODIVA"), QStringLiteral("Cod. IVA"));
    EXPECT_FALSE(g.ColVisible("REPARTO"));
    struct Atteso { const char *col; QString valori[4]; };
    // The preview's figures by the rules: cost is 10 less 20% = 8, then 11 less nothing, and 1.5
    // is shown with a decimal comma. The price is the cell of the AR_P1 rule, 130, not the 122
    // that the run computes from the net price. An empty quantity appears as 0, an empty price as
    // blank.
    const Atteso attesi[] = {
        {"CODICE", {"AB1", "AB1", "", lunga().left(30)}},
        {"BARCODE", {"2", "2", "2", "2"}},   // lower-case op: the preview shows the value itself
        {"DESCRIZIONE", {"Viti", "Viti bis", "Solo spazi", "Lunga"}},
        {"CODIVA", {"22%", "22%", "22%", "4%"}},
        {"CM1", {"Ferramenta", "Ferramenta", "", "Nuova"}},
        {"CM2", {"", "", "", ""}},
        {"COSTO", {"8", "11", "1", "1,5"}},
        {"PREZZO", {"130", "131", "", ""}},
        {"QUANTITA", {"2", "3", "0", "0"}},
    };
    // Grid rows count from 1 and the expected values from 0, hence the shift by one.
    for (const Atteso &a : attesi)
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(NullStr(g.CellValue(r, a.col)), a.valori[r - 1]) << a.col << " row " << r;
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima) << "the preview writes nothing";

    // Another preset keeps the file and the rows; a cancelled dialog too.
    scegliPreset(1);
    // An empty path stands for a dialog the user closed without choosing.
    fileDaScegliere.clear();
    premi("cmdSeleziona");
    EXPECT_EQ(g.RowCount(), 4);
    // The helper registers the same list again and returns the same path, so this compares the
    // path chosen first with the one the window still holds.
    EXPECT_EQ(w->FileScelto(), listinoRossi());
}

TEST_F(ImportaListaTest, RunWritesTheArticlesByEveryRuleAndHidesWithOK)
{
    // The dialog is replaced by the fixture, which hands out this path when cmdSeleziona asks for
    // a file.
    fileDaScegliere = listinoRossi();
    apri();
    scegliPreset(0);
    premi("cmdSeleziona");
    premi("cmdAvvia");

    // The tag is how the window tells its caller the outcome: OK after a completed run, empty
    // after a cancel, an error or a stop.
    EXPECT_EQ(w->tag(), QStringLiteral("OK"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Importazione completata (2 inseriti, 0 aggiornati)"));
    // Of the five records two become articles: AB1 and the long code. The second AB1, C2 and the
    // blank code are passed over.
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima + 2)
        << "AB1 from its first record only, no article without a code";
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), magazzinoPrima);

    EXPECT_EQ(articolo("AB1", "AR_DESCRIZIONE").toString(), QStringLiteral("Viti"));
    EXPECT_EQ(articolo("AB1", "AR_BARCODE").toString(), QStringLiteral("800")) << "the run takes either case of V";
    // The cell says "22%" and the preset's IVA_1 line translates it to 22; the text of the cell
    // itself is not what gets stored.
    EXPECT_EQ(articolo("AB1", "AR_IVA").toString(), QStringLiteral("22"));
    EXPECT_EQ(articolo("AB1", "AR_CAT1").toString(), QString::number(ferramenta)) << "the category is reused";
    EXPECT_TRUE(articolo("AB1", "AR_CAT2").isNull()) << "an empty literal stores Null";
    EXPECT_DOUBLE_EQ(articolo("AB1", "AR_COSTO").toDouble(), 8.0);
    // The net price 100 plus 22% VAT gives 122, while the AR_P1 rule alone would have stored the
    // 130 of the list.
    EXPECT_DOUBLE_EQ(articolo("AB1", "AR_P1").toDouble(), 122.0) << "the computed price wins over the P1 rule";
    EXPECT_EQ(articolo("AB1", "AR_UDM").toString(), QStringLiteral("PEZ")) << "cut to the column";
    // The value "abc" cannot go into a price, and this does not stop the run: the other columns of
    // the same article are still written.
    EXPECT_TRUE(articolo("AB1", "AR_P2").isNull()) << "a value the column refuses leaves it as it was";
    EXPECT_FALSE(articolo("AB1", "AR_U_MOD").toString().isEmpty());

    const QString x = lunga().left(30);
    EXPECT_EQ(articolo(x, "AR_CODICE").toString(), x) << "a new article gets its code, cut as in the preview";
    EXPECT_EQ(articolo(x, "AR_IVA").toString(), QStringLiteral("04")) << "the code as the VAT table writes it";
    EXPECT_DOUBLE_EQ(articolo(x, "AR_P1").toDouble(), 0.06) << "0.0625 x 1.04 = 0.065, halves to the even cent";
    EXPECT_DOUBLE_EQ(articolo(x, "AR_COSTO").toDouble(), 1.5) << "an empty discount counts as none";
    // The list holds the text "7,5", so the decimal comma has to be understood before the value is
    // stored.
    EXPECT_DOUBLE_EQ(articolo(x, "AR_P2").toDouble(), 7.5);
    const QVariant nuova = db.scalar(QStringLiteral("SELECT CM1_ID FROM CATMER1 WHERE CM1_DESCRIZIONE='Nuova'"));
    ASSERT_TRUE(nuova.isValid());
    // The article holds the number of the category row, not its name, so the row created during
    // the run has to be looked up.
    EXPECT_EQ(articolo(x, "AR_CAT1").toString(), nuova.toString());

    QListWidget *lista = Controllo<QListWidget>(*w, "Lista");
    // One line for each article written; the records passed over leave no line.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Inserimento articolo: AB1"));

    // Again on a fresh window: the same articles are updated.
    w = std::make_unique<frmImportaLista>(ctx);
    // The articles of the first run are still in the database, which is what turns both insertions
    // into updates here.
    w->show();
    scegliPreset(0);
    premi("cmdSeleziona");
    premi("cmdAvvia");
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Importazione completata (0 inseriti, 2 aggiornati)"));
    EXPECT_EQ(Controllo<QListWidget>(*w, "Lista")->item(0)->text(), QStringLiteral("Aggiornamento articolo: AB1"));
    // The second run finds the category that the first one created; otherwise there would be two
    // rows with the same description.
    EXPECT_EQ(db.count(QStringLiteral("CATMER1"), QStringLiteral("CM1_DESCRIZIONE='Nuova'")), 1);
}

TEST_F(ImportaListaTest, TheRunTakesTheRecordsThePreviewLoadedUnlessTheFileChangedSince)
{
    int letture = 0;
    // Counting wrappers replace the readers of both workbook kinds and still pass the work on, so
    // the tally grows by one for each real reading while the records stay the same.
    for (TipoConnessione k : {TipoConnessione::Excel97, TipoConnessione::Excel2007})
        RegistraLettoreOrigine(k, [&](DbConnection &c, const QString &path, bool header, const QString &sep,
                                      QString &errore) {
            ++letture;
            return leggiOrigineDiProva(c, path, header, sep, errore);
        });
    fileDaScegliere = listinoRossi();
    apri();
    scegliPreset(0);
    premi("cmdSeleziona");
    // Choosing the file reads it for the preview, which gives the run its starting point: still
    // one reading after it.
    ASSERT_EQ(letture, 1);
    premi("cmdAvvia");
    // The records are taken from the preview's reading and must be gone through from the start
    // again, or the first article would be missing from the run.
    EXPECT_EQ(letture, 1) << "the file is read once for the preview and the run";
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Importazione completata (2 inseriti, 0 aggiornati)"));
    EXPECT_EQ(articolo("AB1", "AR_DESCRIZIONE").toString(), QStringLiteral("Viti"));

    // The file rewritten after the preview: the run reads it as it is now.
    w = std::make_unique<frmImportaLista>(ctx);
    w->show();
    scegliPreset(0);
    premi("cmdSeleziona");
    // A new window shares nothing with the previous one's records, so choosing the file there
    // reads it again.
    ASSERT_EQ(letture, 2);
    // The rows come from the fixture's table of lists, not from the bytes on disk. Adding a row
    // here alone would change what a reading returns, but would give the window no sign that one
    // is needed.
    origini()[fileDaScegliere].front().righe.append({"N9", "Nuovo", "", "22%", "", 1, 0, 1, 1, 1, "PZ", 1});
    {
        // Rewriting the file is the sign of change that the run looks for. Its content is not a
        // workbook and need not be one, because the rows come from the registered list.
        QFile f(fileDaScegliere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cambiato");
    }
    premi("cmdAvvia");
    // One reading for the first window and two for the second: its preview and then its run.
    EXPECT_EQ(letture, 3);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Importazione completata (1 inseriti, 2 aggiornati)"));
    EXPECT_EQ(articolo("N9", "AR_DESCRIZIONE").toString(), QStringLiteral("Nuovo"));
}

TEST_F(ImportaListaTest, APresetWithFewRulesRunsAndAListWithoutArticlesSaysSo)
{
    // CORTO declares no heading, so K1 is a record and not a title. K3 has no description and is
    // left out.
    fileDaScegliere = origine(QStringLiteral("corto.csv"),
                              {{"corto.csv", {{"K1", "Chiave", "3,5"}, {"K3", "", "1"}}}});
    apri();
    scegliPreset(1);
    premi("cmdSeleziona");   // the preview needs rules this preset lacks
    // Only the end of the message is compared: it names the place where the error was caught,
    // while the reason before it is left open.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(" - in frmImportaArrivi.cmdSeleziona")));
    EXPECT_EQ(griglia().RowCount(), 0);
    // A failed preview does not forbid the run. The run needs only the rules the preset has, and
    // the file chosen earlier is still held.
    premi("cmdAvvia");
    EXPECT_EQ(w->tag(), QStringLiteral("OK"));
    EXPECT_DOUBLE_EQ(articolo("K1", "AR_COSTO").toDouble(), 3.5);
    EXPECT_EQ(articolo("K1", "AR_DESCRIZIONE").toString(), QStringLiteral("Chiave"));

    // A list with no record that has both a code and a description.
    fileDaScegliere = origine(QStringLiteral("vuoto.csv"), {{"vuoto.csv", {{"", "senza codice", "1"}, {"K9", "", "1"}}}});
    w = std::make_unique<frmImportaLista>(ctx);
    w->show();
    scegliPreset(1);
    premi("cmdSeleziona");
    premi("cmdAvvia");
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Nessun articolo importato: il file non contiene articoli con codice e descrizione"));
    // The empty tag and the visible window go together: nothing was imported, so the user can
    // choose another file without opening the window again.
    EXPECT_EQ(w->tag(), QString());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ImportaListaTest, ARuleNamingNoColumnStopsBeforeAnyWriteAndKeepsTheWindowOpen)
{
    QStringList ini = kPreset;
    // The rule has to go right after FIELD12 to stay within the ROSSI section and continue its
    // numbering; added at the end of the list it would belong to CORTO.
    ini.insert(ini.indexOf(QStringLiteral("FIELD12=V,AR_P2,11")) + 1, QStringLiteral("FIELD13=V,AR_NONESISTE,1"));
    scriviIni(ini);
    fileDaScegliere = listinoRossi();
    apri();
    scegliPreset(0);
    premi("cmdSeleziona");
    // Clearing here, after the preview, makes the count of one below refer to the run alone.
    MsgBoxRecorder::instance().clear();
    premi("cmdAvvia");
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    const QString testo = MsgBoxRecorder::instance().last().text;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Errore "))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("AR_NONESISTE"))) << testo.toStdString();
    EXPECT_TRUE(testo.endsWith(QStringLiteral(" - in frmImportaArrivi.cmdAvvia"))) << testo.toStdString();
    // The wrong rule is the last of thirteen, so an article written before all the rules had been
    // checked would show up here.
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima);
    EXPECT_EQ(w->tag(), QString());
    EXPECT_TRUE(w->isVisible());
    // The list of written articles takes its place on the window only for a run, so after this
    // failure it is hidden again and the preview is back.
    EXPECT_TRUE(Controllo<QListWidget>(*w, "Lista")->isHidden());
    EXPECT_EQ(griglia().RowCount(), 4) << "the preview stays for another try";
}

TEST_F(ImportaListaTest, SheetNamesAreFoundAmongTheRealTablesAndNeverSplicedIntoSql)
{
    apri();
    // Presets are numbered from 1 here, as in the NAME1 key, while the combo box counts from 0.
    ImporterPreset p = CaricaPreset(fileIni(), 1);
    DbConnection src;
    Recordset rs;
    QString tabella;

    // "*": the first sheet whose name ends in "$", apostrophes dropped.
    const QString dueFogli = origine(QStringLiteral("due.xlsx"),
                                     {{"Note", {{"x"}}}, {"'Listino prezzi$'", {kIntestazione, {"A", "B"}}},
                                      {"Altro$", {{"y"}}}});
    p.FileTable = QStringLiteral("*");
    // "Note" is passed over because it has no "$" at its end, and "Altro$" because an earlier
    // sheet already matched. Two names come back: the preset gets the cleaned one, and the last
    // argument the name exactly as the source lists it, quotes included, which is the one that
    // opens it.
    ASSERT_TRUE(ApriSorgente(ctx, p, dueFogli, src, rs, &tabella));
    EXPECT_EQ(p.FileTable, QStringLiteral("Listino prezzi$"));
    EXPECT_EQ(tabella, QStringLiteral("'Listino prezzi$'"));
    // The recordset already stands on the first record and the heading is not among them, or
    // "Codice" would be read here.
    EXPECT_EQ(rs.Str(0), QStringLiteral("A"));

    // A name from the file or the preset that is no table is refused.
    const QString rossi = listinoRossi();
    // Two names try to close the quoting and continue with SQL of their own, one for each style of
    // quoting; the third is ordinary but absent. All three end in the same message because a name
    // is compared with the tables that exist before it is used.
    for (const char *nome : {"Sheet1$]; DELETE FROM ARTICOLI; --", "Sheet1\" UNION SELECT * FROM sqlite_master --",
                             "Foglio2"}) {
        MsgBoxRecorder::instance().clear();
        p.FileTable = QString::fromLatin1(nome);
        EXPECT_FALSE(ApriSorgente(ctx, p, rossi, src, rs)) << nome;
        EXPECT_EQ(MsgBoxRecorder::instance().last().text,
                  QStringLiteral("Impossibile aprire la tabella (o il foglio) ") + QString::fromLatin1(nome));
    }
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima);

    // "Sheet1" finds "Sheet1$"; a file named .xlsx under an XLS preset is a newer workbook.
    p.FileTable = QStringLiteral("sheet1");
    // The match ignores case and accepts the name without its final "$", so the preset's plain
    // sheet name is enough.
    EXPECT_TRUE(ApriSorgente(ctx, p, rossi, src, rs, &tabella));
    EXPECT_EQ(tabella, QStringLiteral("Sheet1$"));
    // The file's extension, read without regard to case, overrides the XLS of the preset; with a
    // plain .xls name the preset's own kind stands.
    EXPECT_EQ(TipoSorgente(p, QStringLiteral("C:\\listini\\rossi.XLSX")), int(TipoConnessione::Excel2007));
    EXPECT_EQ(TipoSorgente(p, rossi), int(TipoConnessione::Excel97));
    p.FileType = QStringLiteral("csv");
    EXPECT_EQ(TipoSorgente(p, rossi), -1) << "only the upper-case spellings are known";
}

TEST_F(ImportaListaTest, AnUnknownVatValueIsAskedOnceLearnedIntoThePresetAndCancelHidesWithEmptyTag)
{
    QStringList ini = kPreset;
    // Without this line nothing translates "4%", which only the last record carries, so exactly
    // one question is expected.
    ini.removeAll(QStringLiteral("IVA_2=4%,04"));
    scriviIni(ini);
    QStringList domande;
    // Replaces the dialog that asks for a VAT code. Article and value are joined in one string so
    // that a single comparison checks both the number of questions and what they were about.
    frmImportaLista::SetScegliCodiceIva([&](QWidget *, const QString &articolo, const QString &valore) {
        domande << articolo + QLatin1Char('|') + valore;
        return QStringLiteral("04");
    });
    fileDaScegliere = listinoRossi();
    apri();
    scegliPreset(0);
    premi("cmdSeleziona");
    premi("cmdAvvia");
    EXPECT_EQ(domande, QStringList{QStringLiteral("Lunga|4%")});
    EXPECT_EQ(articolo(lunga().left(30), "AR_IVA").toString(), QStringLiteral("04"));
    // The answer goes into the preset's section under the next free number: IVA_1 is taken, so
    // "4%" becomes IVA_2 and a later import will not ask again.
    EXPECT_EQ(GetIniFile(QStringLiteral("IVA_2"), QString(), fileIni(), QStringLiteral("ROSSI")), QStringLiteral("4%,04"));

    w = std::make_unique<frmImportaLista>(ctx);
    w->show();
    // Cancel with no run in progress closes the window; during a run the same button stops it
    // instead.
    premi("cmdAnnulla");
    EXPECT_EQ(w->tag(), QString());
    EXPECT_FALSE(w->isVisible());
}

// The run on its own: batches of articles, each one transaction.
class AggiornamentoTest : public ImportaListaTest
{
protected:
    // n records "C0001" ..., the one at `cattiva` (from 1) with a category too
    // long for its column.
    QString listaGrande(int n, int cattiva)
    {
        // Codes are padded to four digits, so record 7 is C0007, and none repeats. With `cattiva`
        // at 0 no record is spoiled, since counting starts at 1. The file name is the same for
        // every call, so a new list replaces the previous one under the same path.
        TabellaDiProva t{QStringLiteral("lista.csv"), {}};
        for (int i = 1; i <= n; ++i)
            t.righe.append({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Articolo"),
                            QString::number(i), i == cattiva ? QString(40, QLatin1Char('K')) : QString()});
        return origine(QStringLiteral("lista.csv"), {t});
    }
    ImporterPreset presetGrande()
    {
        // Writing the settings file is part of the result: aggiorna() and the window read the
        // preset from there. No heading is declared, so the first row counts as an article, and
        // the preview's rules are incomplete.
        scriviIni({"[PRESET]", "PRESET1=G", "NAME1=G", "[G]", "FILETYPE=CSV", "FIELD1=V,AR_CODICE,0",
                   "FIELD2=V,AR_DESCRIZIONE,1", "FIELD3=V,AR_COSTO,2", "FIELD4=V,AR_CAT1,3"});
        return CaricaPreset(fileIni(), 1);
    }
    // The run over the list at `path` with the first preset of the settings
    // file, on a connection of its own as the window gives it.
    EsitoAggiornamento aggiorna(const QString &path)
    {
        ImporterPreset p = CaricaPreset(fileIni(), 1);
        DbConnection src, dbRun;
        Recordset rs;
        EsitoAggiornamento esito;
        // The shop database is opened only when the source was. A fatal assertion cannot be used
        // in a function that returns a value, hence the plain check followed by the condition that
        // keeps the run off closed connections.
        const bool aperte = ApriSorgente(ctx, p, path, src, rs) && ShopDb::apri(dbRun, db.path());
        EXPECT_TRUE(aperte);
        if (aperte) {
            AggiornamentoArticoli run(ctx, p, fileIni());
            // The counts are filled in through the argument and not returned, so that they survive
            // when the run ends with an exception.
            run.Esegui(rs, dbRun, esito);
        }
        return esito;
    }
};

TEST_F(AggiornamentoTest, AFailureOrAStopKeepsEveryArticleDoneBeforeIt)
{
    // The preset is loaded once and used for both runs below; the table name in it may be filled
    // in while the source is opened.
    ImporterPreset p = presetGrande();
    const QString path = listaGrande(2500, 2300);
    DbConnection src, dbRun;
    Recordset rs;
    ASSERT_TRUE(ApriSorgente(ctx, p, path, src, rs));
    ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
    AggiornamentoArticoli run(ctx, p, fileIni());
    EsitoAggiornamento esito;
    // The category of record 2300 is 40 characters long and its column refuses it. A refused price
    // leaves just that value out; a category that cannot be created ends the run.
    EXPECT_THROW(run.Esegui(rs, dbRun, esito), AppError);
    // The counts agree with what was committed: articles 1 to 2299, whatever the size of a batch.
    EXPECT_EQ(esito.Inseriti, 2299);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima + 2299)
        << "the batch in hand is committed up to the article that failed";
    EXPECT_FALSE(articolo("C2300", "AR_CODICE").isValid());
    // A transaction left open here would hold the database against the other workstations and
    // spoil the next run on this connection.
    EXPECT_FALSE(dbRun.inTransaction());

    // A stop asked at record 1250: everything before it is kept.
    db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
    ASSERT_TRUE(ApriSorgente(ctx, p, listaGrande(2500, 0), src, rs));
    AggiornamentoArticoli fermato(ctx, p, fileIni());
    // The callback gets the number of the record about to be handled, and false means stop. At
    // 1250 that record is not written yet, so 1249 articles remain.
    fermato.Avanzamento = [](int n) { return n < 1250; };
    fermato.Esegui(rs, dbRun, esito);
    // A stop asked by the caller is an ordinary end, reported by this flag; no exception is
    // thrown.
    EXPECT_TRUE(esito.Interrotto);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 1249);
    EXPECT_FALSE(dbRun.inTransaction());
}

// Another workstation holding the database for writing is waited for under
// the locked-record rule; when the user gives up, the run stops as a stop of
// his does, with nothing of the batch written.
TEST_F(AggiornamentoTest, AnotherWorkstationsSaveStopsTheRunWhenTheUserGivesUpTheWait)
{
    ImporterPreset p = presetGrande();
    ManualClock orologio;
    // With a clock the test controls, the wait for the lock need not last in real time. The clock
    // is a local object, so it has to be unset before the test ends.
    setAppClock(&orologio);
    DbConnection src, dbRun, altra;
    Recordset rs;
    ASSERT_TRUE(ApriSorgente(ctx, p, listaGrande(20, 0), src, rs));
    ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
    ASSERT_TRUE(ShopDb::apri(altra, db.path()));
    // From here the second connection holds the database for writing, and it keeps it until after
    // the run has returned.
    ASSERT_TRUE(altra.begin());
    MsgBoxRecorder::instance().clear();
    // The answer has to be queued beforehand, because the question appears while Esegui is still
    // working.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    EsitoAggiornamento esito;
    AggiornamentoArticoli run(ctx, p, fileIni());
    run.Esegui(rs, dbRun, esito);
    // Released before the final checks, so that the other connection no longer affects what they
    // read.
    ASSERT_TRUE(altra.rollback());
    setAppClock(nullptr);
    EXPECT_TRUE(esito.Interrotto);
    EXPECT_EQ(esito.importati(), 0);
    // One question in all: after the refusal the run does not go on to the next record and ask
    // again.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QString::fromUtf8(AdoTesti::kBloccato)});
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), articoliPrima);
    EXPECT_FALSE(dbRun.inTransaction());
}

TEST_F(AggiornamentoTest, AWriteTheDatabaseRefusesStopsTheRunWithItsReasonAndARunAgainWorks)
{
    ImporterPreset p = presetGrande();
    db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
    // The database itself will refuse this one code, so the failure comes from the write and not
    // from a check on the list's values.
    RifiutaInserimento(db, QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE"), QStringLiteral("C1500"));
    DbConnection src, dbRun;
    Recordset rs;
    ASSERT_TRUE(ApriSorgente(ctx, p, listaGrande(2500, 0), src, rs));
    ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
    EsitoAggiornamento esito;
    {
        // The block ends the life of the failed run before the connection is used again.
        AggiornamentoArticoli run(ctx, p, fileIni());
        try {
            run.Esegui(rs, dbRun, esito);
            // Reached only when Esegui returns normally. The exception is caught by hand because
            // its text has to be examined too.
            ADD_FAILURE() << "the refused write did not stop the run";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("riga rifiutata"))) << e.description().toStdString();
        }
    }
    EXPECT_EQ(esito.Inseriti, 1499);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 1499);
    EXPECT_FALSE(dbRun.inTransaction());

    // The same connection takes the next run: nothing of the first is left open on it.
    TogliRifiuto(db, QStringLiteral("ARTICOLI"));
    // The source has to be opened again: the failed run left its recordset in the middle of the
    // list.
    ASSERT_TRUE(ApriSorgente(ctx, p, listaGrande(2500, 0), src, rs));
    AggiornamentoArticoli ancora(ctx, p, fileIni());
    ancora.Esegui(rs, dbRun, esito);
    // The same result object is used again and its counts start from zero: the 1499 kept articles
    // are updated and 2500 - 1499 = 1001 are new. Added to the earlier 1499, the insertions would
    // come to 2500.
    EXPECT_EQ(esito.Aggiornati, 1499);
    EXPECT_EQ(esito.Inseriti, 1001);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 2500);
    EXPECT_FALSE(dbRun.inTransaction());
    dbRun.close();
    // The connection can be closed and opened again, so nothing of the two runs is still holding
    // it.
    EXPECT_TRUE(ShopDb::apri(dbRun, db.path()));
}

TEST_F(AggiornamentoTest, ACodeSeenAgainLaterIsUpdatedAndConsecutiveOnesMakeOneArticle)
{
    ImporterPreset p = presetGrande();
    // Two cases of the same code: the second A follows the first directly and is passed over, so
    // "secondo" is not stored; the third comes after B and counts as an article met again. The
    // accents, curly quotes and euro sign check that text passes through unchanged.
    TabellaDiProva t{QStringLiteral("lista.csv"),
                     {{"A", "primo", "1", ""},
                      {"A", "secondo", "2", ""},
                      {"B", "b", "3", ""},
                      {"A", "terzo è più “caro” €", "4", ""}}};
    const QString path = origine(QStringLiteral("lista.csv"), {t});
    DbConnection src, dbRun;
    Recordset rs;
    ASSERT_TRUE(ApriSorgente(ctx, p, path, src, rs));
    ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
    QStringList righe;
    AggiornamentoArticoli run(ctx, p, fileIni());
    run.Riga = [&](const QString &r) { righe << r; };
    EsitoAggiornamento esito;
    run.Esegui(rs, dbRun, esito);
    // Four records give three lines. A record is compared only with the code just before it, so
    // the last A is not skipped; it finds the article inserted two lines earlier, in the same run.
    EXPECT_EQ(righe, (QStringList{"Inserimento articolo: A", "Inserimento articolo: B", "Aggiornamento articolo: A"}));
    EXPECT_EQ(articolo("A", "AR_DESCRIZIONE").toString(), QStringLiteral("terzo è più “caro” €")) << "stored as read";
    // Every record read is counted here, the skipped one included, so this figure can exceed
    // insertions and updates together.
    EXPECT_EQ(esito.Record, 4);
}

// The values an article gets, inserted and then updated by the same list:
// money, whole numbers and yes/no as numbers, the category's number and the
// time as text, an empty cell as Null; a category met again on a later
// record keeps its one row and its number.
TEST_F(AggiornamentoTest, EveryValueIsStoredAsItsColumnsKindWhenInsertedAndWhenUpdated)
{
    // The X rules give fixed values: 1 for a yes/no column and 3 for a price. The others read
    // cells that come now as text, now as numbers, now empty.
    scriviIni({"[PRESET]", "PRESET1=G", "NAME1=G", "[G]", "FILETYPE=CSV", "FIELD1=V,AR_CODICE,0",
               "FIELD2=V,AR_DESCRIZIONE,1", "FIELD3=V,AR_COSTO,2", "FIELD4=V,AR_CAT1,3", "FIELD5=V,AR_FORNITORE,4",
               "FIELD6=X,AR_ISSERVICE,1", "FIELD7=V,AR_P3,5", "FIELD8=X,AR_P4,3"});
    const QString path = origine(QStringLiteral("lista.csv"), {{QStringLiteral("lista.csv"),
                                                                {{"T1", "Tipi", "12,5", "Nuova cat", 7, "2,5"},
                                                                 {"T2", "Vuoti", QVariant(), "", QVariant(), QVariant()},
                                                                 {"T3", "Ancora", 3, "Nuova cat", "8", 1}}}});
    struct Caso
    {
        // The kind is the storage type the database reports for the value, which a comparison of
        // values alone would not reveal: 3 and 3.0 compare equal.
        const char *codice, *colonna, *tipo;
        QVariant valore;   // invalid for Null
    };
    // The order is essential: the first pass creates the three articles that the second one
    // updates. The expected values are the same for both, so insertion and update cannot drift
    // apart unnoticed.
    for (const bool aggiornamento : {false, true}) {
        SCOPED_TRACE(aggiornamento ? "updated" : "inserted");
        const EsitoAggiornamento esito = aggiorna(path);
        EXPECT_EQ(aggiornamento ? esito.Aggiornati : esito.Inseriti, 3);
        const QVariant cat = db.scalar(QStringLiteral("SELECT CM1_ID FROM CATMER1 WHERE CM1_DESCRIZIONE='Nuova cat'"));
        // T1 and T3 name the same category and the list is imported twice, which makes four
        // encounters with a single row.
        EXPECT_EQ(db.count(QStringLiteral("CATMER1"), QStringLiteral("CM1_DESCRIZIONE='Nuova cat'")), 1);
        // The table is built inside the loop because the category's number is known only after the
        // import. Among the cases: a yes is stored as -1, the text "8" becomes a whole number, and
        // an empty category is the text 0 while an empty supplier is Null.
        const Caso casi[] = {
            {"T1", "AR_CODICE", "text", "T1"},       {"T1", "AR_COSTO", "real", 12.5},
            {"T1", "AR_CAT1", "text", cat.toString()}, {"T1", "AR_FORNITORE", "integer", 7},
            {"T1", "AR_ISSERVICE", "integer", -1},   {"T1", "AR_P3", "real", 2.5},
            {"T1", "AR_P4", "real", 3.0},            {"T1", "AR_U_MOD", "text", QVariant()},
            {"T2", "AR_COSTO", "null", QVariant()},  {"T2", "AR_CAT1", "text", "0"},
            {"T2", "AR_FORNITORE", "null", QVariant()}, {"T2", "AR_P3", "null", QVariant()},
            {"T3", "AR_COSTO", "real", 3.0},         {"T3", "AR_CAT1", "text", cat.toString()},
            {"T3", "AR_FORNITORE", "integer", 8},    {"T3", "AR_P3", "real", 1.0},
        };
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(c.codice) + " " + c.colonna);
            EXPECT_EQ(TipoMemorizzato(db, QLatin1String(c.colonna), QStringLiteral("FROM ARTICOLI WHERE AR_CODICE=?"),
                                      {QString::fromLatin1(c.codice)}),
                      QLatin1String(c.tipo));
            // The time of the change cannot be predicted, so its case has no value and only its
            // kind is checked, as with the Null ones.
            if (c.valore.isValid())
                EXPECT_EQ(articolo(QString::fromLatin1(c.codice), c.colonna), c.valore);
        }
    }
}

// An update writes again only what changed among the columns the register's
// indexes hold, and changed means any difference a lookup could see: a
// description that differs in case only, a barcode emptied or given. The
// indexes then still find every article by its stored values.
TEST_F(AggiornamentoTest, AnUpdateWritesEveryChangeOfAnIndexedColumnCaseIncluded)
{
    scriviIni({"[PRESET]", "PRESET1=G", "NAME1=G", "[G]", "FILETYPE=CSV", "FIELD1=V,AR_CODICE,0",
               "FIELD2=V,AR_DESCRIZIONE,1", "FIELD3=V,AR_BARCODE,2", "FIELD4=V,AR_COSTO,3"});
    db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
    // The fixed old time makes every later change of AR_U_MOD visible. Against the list below, K1
    // changes barcode, K2 only the case of its description, K3 loses its barcode, K4 gains one,
    // and K5 changes nothing but the cost, which is outside the two indexes examined.
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_BARCODE, AR_COSTO, AR_U_MOD) VALUES "
                           "('K1', 'Viti', '111', 1, '2000-01-01 00:00:00'), "
                           "('K2', 'chiodi', '222', 2, '2000-01-01 00:00:00'), "
                           "('K3', 'Dadi', '333', 3, '2000-01-01 00:00:00'), "
                           "('K4', 'Rondelle', NULL, 4, '2000-01-01 00:00:00'), "
                           "('K5', 'Bulloni', '555', 5, '2000-01-01 00:00:00')"));
    const QString path = origine(QStringLiteral("lista.csv"), {{QStringLiteral("lista.csv"),
                                                                {{"K1", "Viti", "999", 1},
                                                                 {"K2", "Chiodi", "222", 2},
                                                                 {"K3", "Dadi", QVariant(), 3},
                                                                 {"K4", "Rondelle", "444", 4},
                                                                 {"K5", "Bulloni", "555", 50}}}});
    // All five count as updated, even K5 with both its indexed values unchanged.
    EXPECT_EQ(aggiorna(path).Aggiornati, 5);

    struct Caso
    {
        const char *codice, *descrizione;
        QVariant barcode;
        double costo;
    };
    const Caso casi[] = {{"K1", "Viti", "999", 1}, {"K2", "Chiodi", "222", 2}, {"K3", "Dadi", QVariant(), 3},
                         {"K4", "Rondelle", "444", 4}, {"K5", "Bulloni", "555", 50}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        const QString codice = QString::fromLatin1(c.codice);
        const bool server = ShopDb::suServer(db.path());
        // An ordinary comparison could ignore case and accept "chiodi" for "Chiodi", so both forms
        // force an exact one: a cast to text on the server, the BINARY collation on the file.
        EXPECT_EQ(db.scalar(server ? QStringLiteral("SELECT CASE WHEN AR_DESCRIZIONE::text = ?::text THEN 1 ELSE 0 END "
                                                    "FROM ARTICOLI WHERE AR_CODICE=?")
                                   : QStringLiteral("SELECT AR_DESCRIZIONE = ? COLLATE BINARY FROM ARTICOLI WHERE AR_CODICE=?"),
                            {QString::fromLatin1(c.descrizione), codice})
                      .toInt(),
                  1)
            << articolo(codice, "AR_DESCRIZIONE").toString().toStdString();
        if (c.barcode.isValid())
            EXPECT_EQ(articolo(codice, "AR_BARCODE").toString(), c.barcode.toString());
        else
            EXPECT_TRUE(articolo(codice, "AR_BARCODE").isNull()) << "an emptied barcode is Null";
        EXPECT_DOUBLE_EQ(articolo(codice, "AR_COSTO").toDouble(), c.costo);
        EXPECT_NE(articolo(codice, "AR_U_MOD").toString(), QStringLiteral("2000-01-01 00:00:00"))
            << "the time of the change is written whatever else is";
        // The file is made to read through the index; a server has no such order.
        const QString perDescrizione = server ? QString() : QStringLiteral("INDEXED BY IX_AR_DESCRIZIONE ");
        // SQLite refuses a statement whose INDEXED BY index cannot be used, so on the file these
        // lookups really go through the index and would miss an entry left behind by an update.
        const QString perBarcode = server ? QString() : QStringLiteral("INDEXED BY IX_AR_BARCODE ");
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ") + perDescrizione
                                + QStringLiteral("WHERE AR_DESCRIZIONE=?"),
                            {QString::fromLatin1(c.descrizione)})
                      .toString(),
                  codice);
        // K3 has no barcode to look up, since Null is not found by an equality.
        if (c.barcode.isValid())
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ") + perBarcode
                                    + QStringLiteral("WHERE AR_BARCODE=?"),
                                {c.barcode})
                          .toString(),
                      codice);
    }
    // The replaced and the emptied barcode must no longer lead to any article.
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_BARCODE IN ('111', '333')")), 0);
    // SQLite's own check also compares index entries with table rows, which covers the articles
    // the lookups above did not reach by barcode.
    if (!ShopDb::suServer(db.path()))
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Known articles among new ones, on a register with the unique key on the
// code and on an old one without it: each known article is updated in place
// (its code as stored), the VAT chooser is shown its stored description when
// the VAT rule comes before the description's, and nothing is written twice.
TEST_F(AggiornamentoTest, KnownArticlesAmongNewOnesAreUpdatedWithOrWithoutTheUniqueKeyOnTheCode)
{
    // The VAT rule stands before the description on purpose: when the question is asked, the new
    // description has not been applied yet, so the chooser can show only what the database already
    // holds.
    scriviIni({"[PRESET]", "PRESET1=G", "NAME1=G", "[G]", "FILETYPE=CSV", "FIELD1=V,AR_IVA,2", "FIELD2=V,AR_CODICE,0",
               "FIELD3=V,AR_DESCRIZIONE,1", "IVA_1=22%,22"});
    // Known and new articles alternate so that neither kind comes in one block. IVAX falls on a
    // known article and IVAY on a new one, and neither value has a translation in the preset.
    const QString path = origine(QStringLiteral("lista.csv"), {{QStringLiteral("lista.csv"),
                                                                {{"N1", "Nuovo", "22%"},
                                                                 {"AB1", "Viti nuove", "IVAX"},
                                                                 {"N2", "Altro", "22%"},
                                                                 {"K2", "Chiodi nuovi", "22%"},
                                                                 {"N3", "Terzo", "IVAY"}}}});
    for (const bool chiaveUnica : {true, false}) {
        SCOPED_TRACE(chiaveUnica ? "unique key on the code" : "no unique key on the code");
        db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
        db.exec(QStringLiteral("DROP INDEX IF EXISTS AR_CHIAVE"));
        // Both passes use the same index name, which is why it is dropped first. Without the
        // unique key the database would accept a second row with the same code, so the run itself
        // has to recognise known articles.
        db.exec(chiaveUnica ? QStringLiteral("CREATE UNIQUE INDEX AR_CHIAVE ON ARTICOLI (AR_CODICE)")
                            : QStringLiteral("CREATE INDEX AR_CHIAVE ON ARTICOLI (AR_CODICE)"));
        // The first code is stored in lower case while the list writes AB1: the two must be taken
        // as the same article.
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_IVA) VALUES "
                               "('ab1', 'Vecchia', '10'), ('K2', 'Chiodi', '10')"));
        ImporterPreset p = CaricaPreset(fileIni(), 1);
        DbConnection src, dbRun;
        Recordset rs;
        ASSERT_TRUE(ApriSorgente(ctx, p, path, src, rs));
        ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
        QStringList righe, domande;
        AggiornamentoArticoli run(ctx, p, QString());
        run.Riga = [&](const QString &r) { righe << r; };
        run.ScegliIva = [&](const QString &articolo, const QString &valore) {
            domande << articolo + QLatin1Char('|') + valore;
            // No code is chosen, which must leave the VAT code alone and still let the rest of the
            // record be written.
            return QString();
        };
        EsitoAggiornamento esito;
        run.Esegui(rs, dbRun, esito);
        // The known article is presented by its stored description, "Vecchia". The new one has
        // none yet, so the part before the bar is empty.
        EXPECT_EQ(domande, (QStringList{"Vecchia|IVAX", "|IVAY"}));
        // The line for the known article shows ab1, the code as stored, not the AB1 of the list.
        EXPECT_EQ(righe, (QStringList{"Inserimento articolo: N1", "Aggiornamento articolo: ab1",
                                      "Inserimento articolo: N2", "Aggiornamento articolo: K2",
                                      "Inserimento articolo: N3"}));
        EXPECT_EQ(esito.Inseriti, 3);
        EXPECT_EQ(esito.Aggiornati, 2);
        // Two articles present before plus three new ones; a sixth row would mean that a known
        // code had been inserted again.
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 5);
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='ab1' AND AR_DESCRIZIONE='Viti nuove' "
                                                                      "AND AR_IVA='10'")),
                  1)
            << "updated in place, its VAT code kept when none was chosen";
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE='K2' AND AR_DESCRIZIONE='Chiodi nuovi' "
                                                                      "AND AR_IVA='22'")),
                  1);
        EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_CODICE IN ('N1','N2','N3') AND AR_U_MOD "
                                                                      "IS NOT NULL")),
                  3);
    }
}

// The peer of the crash test: runs a long import into the database named by
// the environment, slowly, until the test kills it.
constexpr int kRecordPeer = 20000;
// The name under which the parent test passes the database to its peer; both sides use this
// constant, so they cannot disagree.
const char *kVariabilePeer = "QUINDARO_IMPORT_PEER_DB";

// Built in memory, so the peer process needs no settings file. The parent uses the same preset for
// its second run, which keeps the two runs comparable.
ImporterPreset presetPeer()
{
    ImporterPreset p;
    p.Numero = 1;
    p.FileType = QStringLiteral("CSV");
    p.Campi.Add(QStringLiteral("AR_CODICE"), QStringLiteral("V"), QStringLiteral("0"));
    p.Campi.Add(QStringLiteral("AR_DESCRIZIONE"), QStringLiteral("V"), QStringLiteral("1"));
    p.Campi.Add(QStringLiteral("AR_COSTO"), QStringLiteral("V"), QStringLiteral("2"));
    return p;
}

QString listaPeer(const QString &cartella)
{
    // The same content is produced in either process: codes padded to the five digits that 20000
    // needs, P00001 to P20000, without repeats.
    TabellaDiProva t{QStringLiteral("peer.csv"), {}};
    for (int i = 1; i <= kRecordPeer; ++i)
        t.righe.append({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Articolo"), i});
    return OrigineDiProva(QDir(cartella).filePath(QStringLiteral("peer.csv")), {t});
}

// The prefix keeps GoogleTest from running this by default; the crash test starts it with the flag
// that allows disabled tests. It has no fixture, because it must work on the parent's database and
// not on one of its own.
TEST(ImportPeer, DISABLED_Esegui)
{
    // Without the variable there is no database to work on, so a start by hand with disabled tests
    // allowed ends here with a failure.
    const QString percorso = qEnvironmentVariable(kVariabilePeer);
    ASSERT_FALSE(percorso.isEmpty());
    AppContext ctx;
    ASSERT_TRUE(ApriNegozio(ctx, percorso));
    RegistraOriginiDiProva();
    ImporterPreset p = presetPeer();
    DbConnection src, db;
    Recordset rs;
    ASSERT_TRUE(ApriSorgente(ctx, p, listaPeer(TestEnv::dataFolder()), src, rs));
    ASSERT_TRUE(ApriConnessioneNegozio(ctx, db));
    AggiornamentoArticoli run(ctx, p, QString());
    // Each call delays the run by 40 milliseconds and lets it go on, which gives the parent time
    // to catch it between the first batches and the end.
    run.Avanzamento = [](int) {
        QThread::msleep(40);
        return true;
    };
    EsitoAggiornamento esito;
    run.Esegui(rs, db, esito);
}

TEST_F(AggiornamentoTest, AKilledRunLeavesWholeBatchesOnlyAndARunAgainCompletesTheList)
{
    // With an empty table, every row counted later was written by the peer, so the remainder by
    // batch size has a meaning.
    db.exec(QStringLiteral("DELETE FROM ARTICOLI"));
    // Set before the start, because the child process takes its environment from this one at that
    // moment.
    qputenv(kVariabilePeer, ShopDb::perPeer(db.path()).toLocal8Bit());
    const bool server = ShopDb::suServer(db.path());
    PeerProcess altro;
    // The peer is this same test program, narrowed down to the single disabled test.
    ASSERT_TRUE(altro.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=ImportPeer.DISABLED_Esegui"),
                             QStringLiteral("--gtest_also_run_disabled_tests")}));
    // Each call opens a connection of its own and sees only committed articles. A failed opening
    // or query, possible while the peer is writing, counts as 0, so the condition is simply tried
    // again.
    auto articoli = [&] {
        DbConnection c;
        if (server ? !ShopDb::apri(c, db.path()) : !c.open(db.path(), DbConnection::Mode::ReadOnly))
            return qint64(0);
        Recordset r;
        if (!r.open(c, QStringLiteral("SELECT COUNT(*) FROM ARTICOLI")))
            return qint64(0);
        return r.Long(0);
    };
    // A batch being written: the file's journal, the server's write lock held.
    const QString journal = db.path() + QStringLiteral("-journal");
    auto inScrittura = [&] {
        if (!server)
            return QFile::exists(journal);
        // pg_locks covers the whole server, so the database is compared as well; otherwise a lock
        // held in another database could be mistaken for the peer's.
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 5181 "
                                        "AND objid = 1 AND granted AND database = "
                                        "(SELECT oid FROM pg_database WHERE datname = current_database())"))
                   .toLongLong()
            > 0;
    };
    // Stopped while a later batch is being written.
    ASSERT_TRUE(altro.congelaQuando([&] { return articoli() >= 2000 && inScrittura(); }));
    altro.uccidi();
    qunsetenv(kVariabilePeer);

    // On the file, SQLite uses the journal left by the killed process to undo the unfinished batch
    // at the next access, so this count already sees the recovered table.
    const qint64 rimasti = db.count(QStringLiteral("ARTICOLI"));
    EXPECT_GE(rimasti, 2000);
    // Had the peer reached the end of the list, the remainder check would say nothing about an
    // interruption.
    EXPECT_LT(rimasti, kRecordPeer);
    // An article left over from the interrupted batch would make the remainder differ from 0.
    EXPECT_EQ(rimasti % AggiornamentoArticoli::kArticoliPerTransazione, 0) << "only whole batches";
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI"), QStringLiteral("AR_COSTO IS NULL OR AR_U_MOD IS NULL")), 0);
    if (!server)
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    ImporterPreset p = presetPeer();
    DbConnection src, dbRun;
    Recordset rs;
    // The list is produced again from the same rule, so its codes are those the peer was
    // importing.
    ASSERT_TRUE(ApriSorgente(ctx, p, listaPeer(TestEnv::dataFolder()), src, rs));
    ASSERT_TRUE(ShopDb::apri(dbRun, db.path()));
    AggiornamentoArticoli run(ctx, p, fileIni());
    EsitoAggiornamento esito;
    run.Esegui(rs, dbRun, esito);
    // The surviving articles are recognised and updated, not inserted twice, and the missing ones
    // bring the table to exactly one row per record.
    EXPECT_EQ(esito.Aggiornati, rimasti);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), kRecordPeer);
}

TEST_F(AggiornamentoTest, TheCancelButtonStopsALongRunAndKeepsWhatWasDone)
{
    // Called for the settings file it writes; the window loads the preset from there, so the
    // returned copy is not needed.
    presetGrande();
    fileDaScegliere = listaGrande(3000, 0);
    apri();
    scegliPreset(0);
    premi("cmdSeleziona");
    ASSERT_EQ(griglia().RowCount(), 0) << "this preset lacks the preview's rules";
    MsgBoxRecorder::instance().clear();
    // The first time the run lets the window answer, the user presses cancel.
    QTimer::singleShot(0, w.get(), [this] {
        auto *annulla = Controllo<vkMultiButton>(*w, "cmdAnnulla");
        // During a run cancel must stay available while start is disabled, since a second run
        // could otherwise begin inside the first.
        EXPECT_TRUE(annulla->isEnabled());
        EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdAvvia")->isEnabled()) << "no second run meanwhile";
        annulla->setFocus();
        QTest::keyClick(annulla, Qt::Key_Space);
    });
    // Returns when the run has ended, with the timer's key press handled in the meantime.
    premi("cmdAvvia");
    const qint64 fatti = db.count(QStringLiteral("ARTICOLI")) - articoliPrima;
    // The exact number depends on when the run processes events, so only the limits are fixed:
    // something was done, but not the whole list. The message must then report the very number
    // found in the database.
    EXPECT_GT(fatti, 0);
    EXPECT_LT(fatti, 3000);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Importazione interrotta (%1 inseriti, 0 aggiornati)").arg(fatti));
    EXPECT_EQ(w->tag(), QString()) << "a stopped run gives the document nothing";
    EXPECT_TRUE(w->isVisible());
    // With the button enabled again the same window can start another run, in which the articles
    // already written would be updated.
    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdAvvia")->isEnabled());
}

} // namespace
