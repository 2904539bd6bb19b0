// The VAT codes: the checks of an edited cell, the nature codes shown as
// numbers and back, each edit stored at once, incomplete rows dropped, and
// the default lists kept in step with the table.
#include "settings/CodiciIva.h"

#include "SettingsFixture.h"
#include "platform/iGrid.h"
#include "settings/frmConfigura.h"
#include "controls/button/vkMultiButton.h"
#include "support/Controlli.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The number is the main digit times ten plus the subdivision, 0 when there is none: N2.1 gives
// 21, N7 gives 70. Each row is tried in both directions, so a change to one function alone shows
// up here.
TEST(NaturaIva, CodesBecomeNumbersAndBack)
{
    struct Caso { const char *codice; int numero; };
    const Caso casi[] = {{"N2.1", 21}, {"N1", 10}, {"N7", 70}, {"N3", 30}, {"N6.9", 69}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(NumeroNatura(QLatin1String(c.codice)), c.numero);
        EXPECT_EQ(CodiceNatura(c.numero), QLatin1String(c.codice));
    }
    // No nature is 0 as a number. On the way back a null value, an empty string and 0 must all
    // give the empty code, since a cell without a nature may hold either form.
    EXPECT_EQ(NumeroNatura(QString()), 0);
    for (const QVariant &nessuna : {QVariant(), QVariant(QString()), QVariant(0)})
        EXPECT_EQ(CodiceNatura(nessuna), QString());
}

// Each row feeds one typed value to the check of its column. Only the code column gets a filled
// list of other codes, because uniqueness is asked of the code alone.
TEST(CellaIva, EditedCellsAreCheckedByColumn)
{
    struct Caso {
        const char *colonna;
        QVariant nuovo;
        QStringList altri;
        const char *rifiuto;   // nullptr: accepted
        QVariant atteso;
    };
    // The lower-case e10 is there for the E10 row below, which must be accepted: codes that differ
    // only in letter case count as different.
    const QStringList altri{QStringLiteral("22"), QStringLiteral("e10")};
    // A code is trimmed and cut to five characters before it is compared with the others: 22XYZW
    // becomes 22XYZ and is refused as a duplicate. Comparing the raw text would let two rows end
    // up with the same code. A rate takes comma or point as its decimal sign, and text that is no
    // number becomes 0 without a refusal.
    const Caso casi[] = {
        {ColonneIva::kCodice, QStringLiteral("  ABCDEFG "), altri, nullptr, QStringLiteral("ABCDE")},
        {ColonneIva::kCodice, QStringLiteral("   "), altri, "CODICEIVAOBBLIGATORIO", {}},
        {ColonneIva::kCodice, QVariant(), altri, "CODICEIVAOBBLIGATORIO", {}},
        {ColonneIva::kCodice, QStringLiteral("22"), altri, "CODICEIVAGIAUSATO", {}},
        {ColonneIva::kCodice, QStringLiteral("22XYZW"), {QStringLiteral("22XYZ")}, "CODICEIVAGIAUSATO", {}},
        {ColonneIva::kCodice, QStringLiteral("E10"), altri, nullptr, QStringLiteral("E10")},
        {ColonneIva::kDescrizione, QStringLiteral(" "), {}, "DESCRIZIONENECESSARIA", {}},
        {ColonneIva::kDescrizione, QString(120, QLatin1Char('d')), {}, nullptr, QString(100, QLatin1Char('d'))},
        {ColonneIva::kAliquota, QStringLiteral("22,5"), {}, nullptr, 22.5},
        {ColonneIva::kAliquota, QStringLiteral("4.5"), {}, nullptr, 4.5},
        {ColonneIva::kAliquota, QStringLiteral("abc"), {}, nullptr, 0.0},
        {ColonneIva::kNote, QStringLiteral("  nota  "), {}, nullptr, QStringLiteral("nota")},
        {ColonneIva::kReparto, QStringLiteral("x"), {}, nullptr, QStringLiteral("x")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " " + c.nuovo.toString().toStdString());
        const ControlloCella e = ControllaCellaIva(QLatin1String(c.colonna), c.nuovo, c.altri);
        EXPECT_EQ(e.accettato, c.rifiuto == nullptr);
        // The message is compared only on a refusal and the value only on acceptance; the empty
        // expected value in the refused rows is never looked at.
        if (c.rifiuto)
            EXPECT_EQ(e.messaggio, QLatin1String(c.rifiuto));
        else
            EXPECT_EQ(e.valore, c.atteso);
    }
}

// Both ends of the range belong to it: 0 and 100 pass, 100,01 and -0,5 do not.
TEST(CellaIva, RateOutsideAPercentageIsRefused)
{
    struct Caso { const char *testo; bool accettato; double valore; };
    const Caso casi[] = {{"0", true, 0}, {"100", true, 100}, {"4,5", true, 4.5}, {"100,01", false, 0},
                         {"150", false, 0}, {"-1", false, 0}, {"-0,5", false, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        const ControlloCella e = ControllaCellaIva(QLatin1String(ColonneIva::kAliquota), QLatin1String(c.testo), {});
        EXPECT_EQ(e.accettato, c.accettato);
        // This refusal carries its finished text in testo, while the refusals of the previous test
        // carry a key in messaggio.
        if (c.accettato)
            EXPECT_DOUBLE_EQ(e.valore.toDouble(), c.valore);
        else
            EXPECT_EQ(e.testo, QString::fromUtf8(kAliquotaFuoriLimiti));
    }
}

// Widths are levelled from the top. With contents 53, 194, 75, 59, 407, 267 and 424 to fill, the
// three narrow columns keep their 187, and the 237 left over is split among the other three, 79
// each.
TEST(LarghezzeIva, WidestColumnsGiveWayFirstDownToTheirMinimum)
{
    struct Caso { std::vector<int> contenuto, minimo; int spazio; std::vector<int> attese; };
    // An empty list of minimums means no minimum at all. In the row with 600 to fill, the four
    // columns held at their content take 381, and the 219 left give 109 to each of the last two,
    // rounded down.
    const Caso casi[] = {
        {{50, 100, 60}, {}, 300, {50, 100, 60}},                // fits: untouched
        {{53, 194, 75, 59, 407, 267}, {}, 424, {53, 79, 75, 59, 79, 79}},
        {{40, 400, 40}, {}, 200, {40, 120, 40}},                // only the widest gives way
        {{100, 100}, {}, 100, {50, 50}},
        {{}, {}, 100, {}},
        // Columns whose minimum is their content stay whole; the others share the rest.
        {{53, 194, 75, 59, 407, 267}, {53, 194, 75, 59, 50, 60}, 600, {53, 194, 75, 59, 109, 109}},
        // Not even the minimums fit: the minimums, and the grid scrolls.
        {{53, 194, 75, 59, 407, 267}, {53, 194, 75, 59, 50, 60}, 424, {53, 194, 75, 59, 50, 60}},
        // A minimum above the content is the content.
        {{30, 300}, {80, 0}, 200, {30, 170}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.spazio);
        const std::vector<int> w = AdattaLarghezze(c.contenuto, c.minimo, c.spazio);
        EXPECT_EQ(w, c.attese);
        int totale = 0, minimi = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            totale += w[i];
            // The minimum that counts is capped by the content, and a missing one is 0, the same
            // rule the function follows.
            minimi += std::min(i < c.minimo.size() ? c.minimo[i] : 0, c.contenuto[i]);
        }
        // The total may pass the space only when the minimums already do: 53+194+75+59+50+60 is
        // 491, more than the 424 available.
        EXPECT_LE(totale, std::max(c.spazio, minimi));
    }
}

// Opens the settings window on a shop with its starting codes and drives the grid as a user would.
// The tests then compare three places that must agree: the grid, the IVA table and the default
// lists.
class GrigliaIva : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Name and VAT number are set before the window is built, because a window opened without
        // a company shows a message of its own.
        ctx.Azienda.Nome = QStringLiteral("Rossi");
        ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
        w = std::make_unique<frmConfigura>(ctx);
        g = Controllo<iGrid>(*w, "iGridIva");
        // Counted before a test touches the table, so later checks can be written as n0 plus or
        // minus one.
        n0 = int(db.count(QStringLiteral("IVA")));
        MsgBoxRecorder::instance().clear();
    }
    // Grid rows count from 1, which leaves 0 free to mean that no row has the code. The comparison
    // respects letter case.
    int riga(const QString &codice) const
    {
        for (int r = 1; r <= g->RowCount(); ++r)
            if (g->CellValue(r, ColonneIva::kCodice).toString() == codice)
                return r;
        return 0;
    }
    // Types into the cell the grid is editing and commits it.
    void scrivi(const QString &text)
    {
        // A failed ASSERT leaves only this helper; the test that called it carries on with its
        // next line.
        ASSERT_TRUE(g->IsEditing());
        auto *line = qobject_cast<QLineEdit *>(g->EditorWidget());
        ASSERT_NE(line, nullptr);
        line->setText(text);
        // On a new row the commit also opens the next column for editing, so a test can call this
        // several times in a row without moving the cursor.
        g->CommitEdit();
    }
    // The item counts from 1, as in the grid's combo lists, while the combo box counts from 0.
    void scegli(int item)
    {
        ASSERT_TRUE(g->IsEditing());
        auto *combo = qobject_cast<QComboBox *>(g->EditorWidget());
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(item - 1);
        g->CommitEdit();
    }
    QStringList voci(const QComboBox *c) const
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // A column name cannot be a bound parameter, so it is put into the text; the code is bound.
    QString stored(const char *col, const QString &codice)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM IVA WHERE IV_CODICE = ?").arg(QLatin1String(col)), {codice})
            .toString();
    }

    // The window holds the grid, so g is valid only as long as w lives.
    std::unique_ptr<frmConfigura> w;
    iGrid *g = nullptr;
    int n0 = 0;   // the codes a new shop starts with
};

TEST_F(GrigliaIva, LoadsTheCodesWithTheirNature)
{
    EXPECT_EQ(n0, 9);
    EXPECT_EQ(g->RowCount(), n0);
    EXPECT_EQ(g->ColCount(), 7);
    // The id stays in the grid although hidden; other tests read it from the row to find the
    // record.
    EXPECT_FALSE(g->ColVisible(ColonneIva::kId));
    EXPECT_EQ(g->ColHeaderText(ColonneIva::kNatura), QStringLiteral("natura IVA"));
    EXPECT_EQ(g->ColHeaderText(ColonneIva::kCodice), testo("CODICEIVA"));
    // Rows in description order; the intra-EU code carries N3.2.
    EXPECT_EQ(g->CellValue(1, ColonneIva::kCodice).toString(), QStringLiteral("04"));
    const int r41 = riga(QStringLiteral("41"));
    // The cell holds the number 32 and the combo list turns it into the text that starts with
    // N3.2.
    EXPECT_EQ(g->CellValue(r41, ColonneIva::kNatura).toInt(), 32);
    EXPECT_TRUE(g->CellText(r41, ColonneIva::kNatura).startsWith(QLatin1String("N3.2 ")));
    EXPECT_EQ(g->CellText(riga(QStringLiteral("22")), ColonneIva::kNatura), QStringLiteral("- no -"));
    EXPECT_EQ(g->CellText(riga(QStringLiteral("22")), ColonneIva::kAliquota), QStringLiteral("22,00"));

    iGridComboList *nature = g->ComboLists().Item(QStringLiteral("NATURA"));
    ASSERT_NE(nature, nullptr);
    EXPECT_EQ(nature->ItemText(1), QStringLiteral("- no -"));
    EXPECT_EQ(nature->ItemValue(1).toString(), QString());
    // Position 1 belongs to the empty choice, so a real nature must be found after it.
    EXPECT_GT(nature->FindValue(21), 1);
    EXPECT_TRUE(nature->ItemText(nature->FindValue(21)).startsWith(QLatin1String("N2.1 ")));

    // The default lists: each code once, the ordinary rate on the national
    // one (CODIVA absent shows "22"), the intra and extra codes on theirs.
    EXPECT_EQ(w->ElencoCodiciIva().size(), n0);
    // The position chosen in a default box is also the position in ElencoCodiciIva, so the two
    // must keep the same order.
    EXPECT_EQ(w->ElencoCodiciIva().value(Controllo<QComboBox>(*w, "cbIVADef")->currentIndex()), QStringLiteral("22"));
    EXPECT_EQ(w->ElencoCodiciIva().value(Controllo<QComboBox>(*w, "cbDefaultIvaIntra")->currentIndex()),
              QStringLiteral("41"));
    EXPECT_EQ(w->ElencoCodiciIva().value(Controllo<QComboBox>(*w, "cbDefaultIvaExtra")->currentIndex()),
              QStringLiteral("08"));
}

// A new code typed cell by cell: stored once code and description are in,
// every later cell rewrites it, the nature goes in as its code.
TEST_F(GrigliaIva, NewCodeIsStoredAsItIsTyped)
{
    w->cmdNuovaIVA_Click();
    // The new row is still incomplete, so there is nothing to delete yet.
    EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdEliminaIva")->Enabled());
    const int r = g->RowCount();
    EXPECT_EQ(g->CurRow(), r);
    EXPECT_EQ(g->ColKey(g->CurCol()), QLatin1String(ColonneIva::kCodice));

    scrivi(QStringLiteral("N21ABCD"));                       // cut to five
    EXPECT_EQ(g->CellValue(r, ColonneIva::kCodice).toString(), QStringLiteral("N21AB"));
    EXPECT_EQ(db.count(QStringLiteral("IVA")), n0);          // no description yet
    EXPECT_EQ(g->ColKey(g->CurCol()), QLatin1String(ColonneIva::kDescrizione));

    scrivi(QString(120, QLatin1Char('d')));
    // The description completes the row, and this is the moment the record is inserted.
    EXPECT_EQ(db.count(QStringLiteral("IVA")), n0 + 1);
    // Two limits apply: the cell keeps 100 characters, the column gets the first 50.
    EXPECT_EQ(g->CellValue(r, ColonneIva::kDescrizione).toString().size(), 100);
    EXPECT_EQ(stored("IV_DESCRIZIONE", QStringLiteral("N21AB")).size(), 50);
    // The id of the new record is back in its row; it stays the same through the edits that
    // follow.
    const qint64 id = g->CellValue(r, ColonneIva::kId).toLongLong();
    EXPECT_GT(id, n0);

    scrivi(QStringLiteral("22,5"));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT IV_ALIQUOTA FROM IVA WHERE IV_ID=?"), {id}).toDouble(), 22.5);
    scrivi(QStringLiteral("3"));
    scrivi(QStringLiteral("  ") + QString(400, QLatin1Char('n')));
    EXPECT_EQ(stored("IV_NOTE", QStringLiteral("N21AB")).size(), 255);
    EXPECT_EQ(g->ColKey(g->CurCol()), QLatin1String(ColonneIva::kNatura));

    iGridComboList *nature = g->ComboLists().Item(QStringLiteral("NATURA"));
    scegli(nature->FindValue(21));
    EXPECT_EQ(stored("IV_NATURA", QStringLiteral("N21AB")), QStringLiteral("N2.1"));
    EXPECT_EQ(stored("IV_REPARTO", QStringLiteral("N21AB")), QStringLiteral("3"));
    // After all these edits there is still one record with this id: the later cells updated it and
    // added none.
    EXPECT_EQ(db.count(QStringLiteral("IVA"), QStringLiteral("IV_ID=?"), {id}), 1);
    // After the nature a new row is begun.
    EXPECT_EQ(g->RowCount(), r + 1);
    EXPECT_EQ(g->CurRow(), r + 1);

    // The default lists now hold the new code, once.
    EXPECT_EQ(w->ElencoCodiciIva().count(QStringLiteral("N21AB")), 1);
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbIVADef")->count(), n0 + 1);

    // Back to the stored row: "- no -" stores an empty nature.
    g->CancelEdit();
    // Moving to another row is what drops the unfinished one, so the row count is checked right
    // after.
    g->SetCurCell(r, ColonneIva::kNatura);
    EXPECT_EQ(g->RowCount(), r);                             // the empty new row was dropped
    ASSERT_TRUE(g->StartEdit());
    scegli(1);
    EXPECT_EQ(stored("IV_NATURA", QStringLiteral("N21AB")), QString());
}

TEST_F(GrigliaIva, RefusedEditsStoreNothing)
{
    const int r = riga(QStringLiteral("10"));
    g->SetCurCell(r, ColonneIva::kCodice);
    ASSERT_TRUE(g->StartEdit());
    scrivi(QStringLiteral("22"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("CODICEIVAGIAUSATO"));
    // A refusal puts the old code back in the cell as well as leaving the table alone.
    EXPECT_EQ(g->CellValue(r, ColonneIva::kCodice).toString(), QStringLiteral("10"));
    EXPECT_EQ(db.count(QStringLiteral("IVA"), QStringLiteral("IV_CODICE='10'")), 1);

    // Letter case makes another code.
    g->SetCurCell(riga(QStringLiteral("E10")), ColonneIva::kCodice);
    ASSERT_TRUE(g->StartEdit());
    scrivi(QStringLiteral("e10"));
    // The count is still the 1 of the first refusal, so this edit raised no message.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The record is looked up by its id because the edit changes the code itself.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT IV_CODICE FROM IVA WHERE IV_ID=5")).toString(), QStringLiteral("e10"));
}

TEST_F(GrigliaIva, RowLeftIncompleteIsDropped)
{
    w->cmdNuovaIVA_Click();
    scrivi(QStringLiteral("X1"));                            // code, no description
    // Cancelling only closes the editor on the description. The half-filled row is still there
    // until the current row changes.
    g->CancelEdit();
    EXPECT_EQ(g->RowCount(), n0 + 1);
    g->SetCurRow(2);
    EXPECT_EQ(g->RowCount(), n0);
    EXPECT_EQ(riga(QStringLiteral("X1")), 0);
    EXPECT_EQ(db.count(QStringLiteral("IVA")), n0);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // The dropped row was the last: the last row left becomes current, and
    // being complete it may be deleted.
    EXPECT_EQ(g->CurRow(), n0);
    EXPECT_EQ(w->UltimaRigaIva(), n0);
    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdEliminaIva")->Enabled());
}

TEST_F(GrigliaIva, DeletingAsksAndRefillsTheDefaultLists)
{
    const int r = riga(QStringLiteral("41"));
    g->SetCurRow(r);
    // The answer is queued before the click, because the question is asked and answered inside it.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w->cmdEliminaIva_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("CONFERMIELIMINAZIONEIVA"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kConfirm);
    EXPECT_EQ(db.count(QStringLiteral("IVA")), n0);

    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdEliminaIva_Click();
    EXPECT_EQ(db.count(QStringLiteral("IVA"), QStringLiteral("IV_CODICE='41'")), 0);
    EXPECT_EQ(g->RowCount(), n0 - 1);
    // The deleted code can no longer be chosen or confirmed as a default.
    EXPECT_FALSE(w->ElencoCodiciIva().contains(QStringLiteral("41")));
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbDefaultIvaIntra")->count(), n0 - 1);
    // 41 was the chosen intra default, so the refilled list is left with no choice instead of
    // sliding to a neighbouring code.
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbDefaultIvaIntra")->currentIndex(), -1);
    // Confirming with nothing chosen stores an empty default, both in the settings and in the
    // globals.
    w->cmdConfermaDefault_Click();
    EXPECT_EQ(impostazione("CODIVAINTRA"), QString());
    EXPECT_EQ(ctx.Proposte.DefaultCodIvaIntra, QString());
}

} // namespace
