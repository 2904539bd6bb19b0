// The cash book as a clerk uses it, with real keys: a row added, typed and
// saved lands once in the table however often it is saved; a deleted row
// leaves the total at once; bad amounts and empty descriptions are refused;
// every filter box can be ticked with nothing chosen; any number of
// document types can be chosen from.
#include "cash/frmCassa.h"

#include "CassaDb.h"
#include "controls/forms/CheckedDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace {

void scriviCella(iGrid &g, int riga, const char *colonna, const QString &testo)
{
    g.SetCurCell(riga, QString::fromLatin1(colonna));
    QTest::keyClicks(g.view(), testo);
    if (g.IsEditing())
        QTest::keyClick(g.EditorWidget(), Qt::Key_Return);
}

} // namespace

class frmCassaTest : public CassaDb
{
protected:
    QString totale(frmCassa &w) { return Controllo<QLabel>(w, "lbTotale")->text(); }
};

TEST_F(frmCassaTest, ARowTypedAndSavedTwiceIsStoredOnce)
{
    frmCassa w(ctx);
    w.resize(1300, 700);
    w.show();
    iGrid &g = w.Griglia();
    EXPECT_EQ(totale(w), QStringLiteral("0,00"));
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdSalva")->isEnabled());

    premi(w, "cmdAggiungi");
    ASSERT_EQ(g.RowCount(), 1);
    // The new row holds the cursor, and a second add does nothing, until
    // it has a description and an amount.
    premi(w, "cmdAggiungi");
    EXPECT_EQ(g.RowCount(), 1);

    scriviCella(g, 1, "CA_IMPORTO", QStringLiteral("1,2,3"));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Dato non valido."));
    if (g.IsEditing())
        QTest::keyClick(g.EditorWidget(), Qt::Key_Escape);
    scriviCella(g, 1, "CA_IMPORTO", QStringLiteral("12,5"));
    EXPECT_EQ(g.CellText(1, QStringLiteral("CA_IMPORTO")), QStringLiteral("12,50"));
    EXPECT_EQ(totale(w), QStringLiteral("12,50"));
    scriviCella(g, 1, "CA_DESCRIZIONE", QStringLiteral("  Incasso serale  "));
    EXPECT_EQ(g.CellValue(1, QStringLiteral("CA_DESCRIZIONE")).toString(), QStringLiteral("Incasso serale"));
    EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdSalva")->isEnabled());

    premi(w, "cmdSalva");
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
    const qint64 id = db.scalar(QStringLiteral("SELECT CA_ID FROM CASSA")).toLongLong();
    EXPECT_EQ(g.CellValue(1, QStringLiteral("CA_ID")).toLongLong(), id) << "the grid got the new id";
    EXPECT_FALSE(Controllo<vkMultiButton>(w, "cmdSalva")->isEnabled());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_IMPORTO || '|' || CA_TIPO || '|' || CA_USER FROM CASSA")).toString(),
              QStringLiteral("12.5|E|MARIO"));

    // Changed and saved again: the same row, no second insert.
    scriviCella(g, 1, "CA_IMPORTO", QStringLiteral("20"));
    premi(w, "cmdSalva");
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_IMPORTO FROM CASSA WHERE CA_ID=?"), {id}).toDouble(), 20.0);

    // A second row of money out, then the first deleted: the total follows
    // at once, and the save removes it from the table.
    premi(w, "cmdAggiungi");
    ASSERT_EQ(g.RowCount(), 2);
    scriviCella(g, 2, "CA_DESCRIZIONE", QStringLiteral("Spesa cancelleria"));
    scriviCella(g, 2, "CA_IMPORTO", QStringLiteral("5"));
    g.SetCellValue(2, QStringLiteral("CA_TIPO"), QStringLiteral("U"));
    w.Totalizza();
    EXPECT_EQ(totale(w), QStringLiteral("15,00"));
    EXPECT_EQ(g.CellForeColor(2, QStringLiteral("CA_IMPORTO")), QColor(255, 0, 0));
    // Money in again: the amount is no longer red; then out once more.
    g.SetCellValue(2, QStringLiteral("CA_TIPO"), QStringLiteral("E"));
    w.Totalizza();
    EXPECT_EQ(totale(w), QStringLiteral("25,00"));
    EXPECT_NE(g.CellForeColor(2, QStringLiteral("CA_IMPORTO")), QColor(255, 0, 0));
    g.SetCellValue(2, QStringLiteral("CA_TIPO"), QStringLiteral("U"));
    w.Totalizza();
    EXPECT_EQ(g.CellForeColor(2, QStringLiteral("CA_IMPORTO")), QColor(255, 0, 0));
    g.SetCurRow(1);
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    premi(w, "cmdElimina");
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Confermi l'eliminazione?"));
    EXPECT_EQ(totale(w), QStringLiteral("-5,00")) << "a deleted row no longer counts";
    premi(w, "cmdSalva");
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA_DESCRIZIONE FROM CASSA")).toString(), QStringLiteral("Spesa cancelleria"));
    premi(w, "cmdSalva");
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 1);
}

TEST_F(frmCassaTest, EmptyDescriptionIsRefused)
{
    frmCassa w(ctx);
    w.show();
    iGrid &g = w.Griglia();
    premi(w, "cmdAggiungi");
    scriviCella(g, 1, "CA_DESCRIZIONE", QStringLiteral("   "));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("La descrizione è obbligatoria."));
    // Saving an incomplete row writes nothing.
    if (g.IsEditing())
        QTest::keyClick(g.EditorWidget(), Qt::Key_Escape);
    g.SetRowTag(1, QStringLiteral("*"));
    Controllo<vkMultiButton>(w, "cmdSalva")->setEnabled(true);
    premi(w, "cmdSalva");
    EXPECT_EQ(db.count(QStringLiteral("CASSA")), 0);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Dato non valido."));
}

TEST_F(frmCassaTest, FiltersTickedWithNothingChosenAndManyDocumentTypes)
{
    for (int i = 1; i <= 35; ++i)
        db.exec(QStringLiteral("INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE) VALUES (?, ?)"),
                {QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ZTIPO %1").arg(i, 2, 10, QLatin1Char('0'))});
    movimento("E", "2026-12-17 10:00:00", "col tipo", 10, 1, "Z35", 1);
    movimento("E", "2026-12-17 10:00:00", "senza tipo", 20, 1);

    frmCassa w(ctx);
    w.show();
    for (const char *d : {"dpDaData", "dpAData"})
        Controllo<CheckedDateEdit>(w, d)->clear();
    auto *mezzo = Controllo<QGroupBox>(w, "frMezzo");
    mezzo->setChecked(true);
    ASSERT_EQ(Controllo<QComboBox>(w, "cbMezzo")->currentIndex(), -1);
    premi(w, "cmdAggiorna");
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
    EXPECT_EQ(w.Griglia().RowCount(), 2);
    EXPECT_EQ(totale(w), QStringLiteral("30,00"));

    // A new row without description or amount holds the cursor.
    premi(w, "cmdAggiungi");
    ASSERT_EQ(w.Griglia().RowCount(), 3);
    QTest::mouseClick(w.Griglia().view()->viewport(), Qt::LeftButton, {}, centroCella(&w.Griglia(), 1, 7));
    QTest::qWait(50);
    EXPECT_EQ(w.Griglia().CurRow(), 3);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    premi(w, "cmdElimina");
    EXPECT_EQ(totale(w), QStringLiteral("30,00"));
    MsgBoxRecorder::instance().clear();

    auto *tipi = Controllo<QComboBox>(w, "cbTipoDocumento");
    const int ultimo = tipi->findText(QStringLiteral("ZTIPO 35"));
    ASSERT_GT(ultimo, 30);
    Controllo<QGroupBox>(w, "frDocumento")->setChecked(true);
    for (const char *d : {"dpDaDataDoc", "dpADataDoc"})
        Controllo<CheckedDateEdit>(w, d)->clear();
    tipi->setCurrentIndex(ultimo);
    premi(w, "cmdAggiorna");
    ASSERT_EQ(w.Griglia().RowCount(), 1);
    EXPECT_EQ(w.Griglia().CellValue(1, QStringLiteral("CA_DESCRIZIONE")).toString(), QStringLiteral("col tipo"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}
