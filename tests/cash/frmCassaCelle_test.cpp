// The cash book's grid cells worked with real keys, as a clerk types a row:
// the movement type and the means are drop-down cells that open on F2 (every
// time) or Alt+Down, follow the typed letters, take on Enter and give back
// the old value on Escape; the amount takes no letters.
#include "cash/frmCassa.h"

#include "CassaDb.h"
#include "support/Tastiera.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace {

void tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { PremiTasto(k, m); }
void digita(const char *testo, int attesa = -1) { DigitaTasti(QString::fromUtf8(testo), attesa); }

} // namespace

class frmCassaCelle : public CassaDb
{
};

TEST_F(frmCassaCelle, DropDownCellsAndTheAmountWithRealKeys)
{
    frmCassa w(ctx);
    w.resize(1300, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    iGrid &g = w.Griglia();
    premi(w, "cmdAggiungi");
    ASSERT_EQ(g.RowCount(), 1);
    const QString tipo = QStringLiteral("CA_TIPO");
    ASSERT_EQ(g.CellText(1, tipo), QStringLiteral("Entrata"));

    g.SetCurCell(1, tipo);
    g.SetFocus();
    for (int volta = 0; volta < 3; ++volta) {
        tasto(Qt::Key_F2);
        ASSERT_TRUE(g.IsEditing()) << "F2 opens the cell every time: " << volta;
        tasto(Qt::Key_Escape);
        ASSERT_FALSE(g.IsEditing());
    }

    // Alt+Down drops the list and keeps the editor; Enter takes the entry.
    tasto(Qt::Key_F2);
    tasto(Qt::Key_Down, Qt::AltModifier);
    auto *lista = qobject_cast<QComboBox *>(g.EditorWidget());
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->view()->isVisible());
    tasto(Qt::Key_Down);
    tasto(Qt::Key_Return);
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.CellValue(1, tipo).toString(), QStringLiteral("U"));
    EXPECT_EQ(g.CellText(1, tipo), QStringLiteral("Uscita"));

    // Escape gives the old value back, the list down or not.
    for (bool giu : {true, false}) {
        SCOPED_TRACE(giu);
        tasto(Qt::Key_F2);
        if (giu)
            tasto(Qt::Key_Down, Qt::AltModifier);
        digita("e");
        ASSERT_TRUE(g.IsEditing());
        EXPECT_EQ(qobject_cast<QComboBox *>(g.EditorWidget())->currentText(), QStringLiteral("Entrata"));
        tasto(Qt::Key_Escape);
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.CellValue(1, tipo).toString(), QStringLiteral("U"));
    }

    // The means, typed by its start at a person's pace, from the grid itself.
    // A closed list leaves the offscreen platform with no active window, as
    // a desktop would not: the clerk's window is given the focus back.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&w);
    g.SetFocus();
    g.SetCurCell(1, QStringLiteral("CA_MEZPAG"));
    digita("Bon", 25);
    ASSERT_TRUE(g.IsEditing());
    tasto(Qt::Key_Return);
    EXPECT_EQ(g.CellText(1, QStringLiteral("CA_MEZPAG")), QStringLiteral("Bonifico"));
    EXPECT_EQ(g.CellValue(1, QStringLiteral("CA_MEZPAG")).toInt(), 5);

    // Letters never reach the amount: no editor, no message, nothing stored.
    g.SetCurCell(1, QStringLiteral("CA_IMPORTO"));
    digita("abc");
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(g.CellText(1, QStringLiteral("CA_IMPORTO")), QString());
    digita("1x2,5");
    ASSERT_TRUE(g.IsEditing());
    tasto(Qt::Key_Return);
    EXPECT_EQ(g.CellText(1, QStringLiteral("CA_IMPORTO")), QStringLiteral("12,50"));
    EXPECT_EQ(Controllo<QLabel>(w, "lbTotale")->text(), QStringLiteral("-12,50"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
}
