// The article search window: what it lists when it opens, searches typed
// into its boxes, the category filters, the choice handed back in its tag,
// and the picture viewer it opens.
#include "registers/frmCercaArticoli.h"

#include "ArticoliFixture.h"
#include "controls/button/vkMultiButton.h"
#include "platform/ProfileFile.h"
#include "platform/iGrid.h"
#include "registers/frmShowPicture.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Four articles in two categories, chosen so that a search can match by code, barcode or
// description. The window is built by apri(), so a test can write its setting first.
class Ricerca : public ArticoliTest
{
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        vini = categoria(1, QStringLiteral("Vini"));
        olio = categoria(1, QStringLiteral("Olio"));
        articolo(QStringLiteral("V1"), QStringLiteral("Barbera"), QStringLiteral("800100"), QString::number(vini));
        // This description and the next differ just where the percent sign stands. Taken as a
        // wildcard, "100%" would find both.
        articolo(QStringLiteral("V2"), QStringLiteral("Vino al 100% bio"), QString(), QString::number(vini));
        articolo(QStringLiteral("V3"), QStringLiteral("Vino al 1000 bio"), QString(), QString::number(vini));
        articolo(QStringLiteral("O1"), QStringLiteral("Olio d'oliva"), QStringLiteral("800200"), QString::number(olio));
    }
    // Writes the setting that decides whether the window lists articles when it opens, so it must
    // run before apri().
    void impostazione(const char *valore)
    {
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ARTICOLIAUTO"),
                                              QLatin1String(valore),
                                              QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini"))));
    }
    frmCercaArticoli &apri()
    {
        w = std::make_unique<frmCercaArticoli>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return *w;
    }
    iGrid *griglia() { return Controllo<iGrid>(*w, "iGridCli"); }
    // Grid rows count from 1. The codes are sorted so that the tests compare which articles were
    // found, not the order the grid shows them in.
    QStringList codici()
    {
        QStringList l;
        for (int r = 1; r <= griglia()->RowCount(); ++r)
            l << griglia()->CellValue(r, "RD_CODART").toString();
        l.sort();
        return l;
    }
    void cerca(const QString &testo)
    {
        QLineEdit *t = Controllo<QLineEdit>(*w, "Text1");
        t->setFocus();
        t->selectAll();
        // Typing an empty text sends no key and would leave the old search in the box, so the
        // selection is deleted instead. Return then starts the search.
        if (testo.isEmpty())
            QTest::keyClick(t, Qt::Key_Delete);
        else
            QTest::keyClicks(t, testo);
        QTest::keyClick(t, Qt::Key_Return);
    }

    qint32 vini = 0, olio = 0;
    std::unique_ptr<frmCercaArticoli> w;
};

} // namespace

TEST_F(Ricerca, OpensListingEveryArticleOnlyWhenTheSettingSaysS)
{
    struct Caso
    {
        const char *valore;   // nullptr: the key is missing
        bool tutti;
    };
    // The missing key must come first, because the file keeps what a case writes. A missing key
    // counts as "S", while a small "s" does not.
    const Caso casi[] = {{nullptr, true}, {"S", true}, {"s", false}, {"N", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore ? c.valore : "(missing)");
        if (c.valore)
            impostazione(c.valore);
        apri();
        EXPECT_EQ(griglia()->RowCount(), c.tutti ? 4 : 0);
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ricerca articoli"));
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbCatMer1")->itemText(0), QStringLiteral("Tutte"));
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbCatMer1")->currentIndex(), 0);
    // The hidden code and picture path stand first and last; the price shows
    // in the amounts' pattern.
    iGrid *g = griglia();
    // Columns count from 1, so ColCount() is also the position of the last one.
    EXPECT_EQ(g->ColKey(1), QStringLiteral("ID"));
    EXPECT_FALSE(g->ColVisible(1));
    EXPECT_EQ(g->ColKey(g->ColCount()), QStringLiteral("AR_FOTO"));
    EXPECT_FALSE(g->ColVisible(g->ColCount()));
    EXPECT_EQ(g->ColFormat(QStringLiteral("RD_PREZZO")), QStringLiteral("#,##0.0000"));
}

TEST_F(Ricerca, TypedTextIsFoundInCodeBarcodeAndDescription)
{
    // With the opening list switched off, the rows in the grid can come only from the searches
    // below.
    impostazione("N");
    apri();
    struct Caso
    {
        const char *testo;
        QStringList trovati;
    };
    const Caso casi[] = {
        {"8002", {"O1"}},          // a barcode only
        {"v", {"V1", "V2", "V3", "O1"}},
        {"100%", {"V2"}},          // "%" stands for itself
        {"d'o", {"O1"}},           // an apostrophe never breaks the query
        {"nulla", {}},
        {"", {"O1", "V1", "V2", "V3"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        cerca(QString::fromUtf8(c.testo));
        // codici() returns sorted codes, so the expected ones are sorted too.
        QStringList attesi = c.trovati;
        attesi.sort();
        EXPECT_EQ(codici(), attesi);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
}

TEST_F(Ricerca, CategoryFiltersRestrictEveryMatch)
{
    impostazione("N");
    apri();
    QComboBox *cat = Controllo<QComboBox>(*w, "cbCatMer1");
    cat->setCurrentIndex(cat->findText(QStringLiteral("Vini")));
    // Both V1 and O1 have a barcode that starts with 800, so the category alone decides that just
    // V1 is listed.
    cerca(QStringLiteral("800"));
    EXPECT_EQ(codici(), QStringList{"V1"});

    // A text that is no category, left behind: every category again.
    cat->setFocus();
    // Typed into the editable box, the text is no pick. It is judged when the focus leaves, and
    // the box then goes back to its first entry.
    cat->lineEdit()->selectAll();
    QTest::keyClicks(cat, QStringLiteral("Birre"));
    Controllo<QLineEdit>(*w, "Text1")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(cat->currentIndex(), 0);
    cerca(QStringLiteral("800"));
    EXPECT_EQ(codici(), (QStringList{"O1", "V1"}));

    // A category deleted after the window opened drops its filter silently.
    cat->setCurrentIndex(cat->findText(QStringLiteral("Olio")));
    // The open window still offers the deleted category, and O1 still carries its id. The search
    // drops the filter instead of returning nothing, so V1 is found as well.
    db.exec(QStringLiteral("DELETE FROM CATMER1 WHERE CM1_ID=?"), {olio});
    cerca(QStringLiteral("800"));
    EXPECT_EQ(codici(), (QStringList{"O1", "V1"}));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Ricerca, TheChoiceComesBackInTheTag)
{
    apri();
    cerca(QStringLiteral("olio"));
    ASSERT_EQ(griglia()->RowCount(), 1);
    // Choosing works on the current row, so the row is set before the button is pressed.
    griglia()->SetCurRow(1);
    w->cmdSeleziona_Click();
    EXPECT_EQ(w->tag(), QStringLiteral("O1"));
    // The window is hidden, not destroyed: the caller can still read the tag and the cells of the
    // chosen row.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->CellaCorrente(QStringLiteral("RD_DESART")), QStringLiteral("Olio d'oliva"));

    // Shown again it keeps its text and rows; a cancel gives "".
    w->show();
    EXPECT_EQ(Controllo<QLineEdit>(*w, "Text1")->text(), QStringLiteral("olio"));
    EXPECT_EQ(griglia()->RowCount(), 1);
    w->cmdAnnulla_Click();
    EXPECT_EQ(w->tag(), QString());
    w->show();
    // No row is set again: the cancel emptied the tag but left the current row, so the same
    // article can be chosen at once.
    w->cmdSeleziona_Click();
    EXPECT_EQ(w->tag(), QStringLiteral("O1"));
    w->show();
    // Closing the window counts as a cancel and wipes the choice made just before.
    w->close();
    EXPECT_EQ(w->tag(), QString());
}

TEST_F(Ricerca, ThePictureButtonShowsTheRowsPictureAtItsOwnSize)
{
    const QString foto = immagine("olio.png", 120, 90);
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_FOTO=? WHERE AR_CODICE='O1'"), {foto});
    db.exec(QStringLiteral("UPDATE ARTICOLI SET AR_FOTO=? WHERE AR_CODICE='V1'"), {foto + QStringLiteral(".manca")});
    apri();
    cerca(QStringLiteral("olio"));
    griglia()->SetCurRow(1);
    // A size that was not set differs from 120 by 90, so the test also fails when the viewer does
    // not open.
    QSize vista;
    // The viewer is modal and blocks the click that opens it, so its check and its closing are
    // queued beforehand.
    QTimer::singleShot(0, [&] {
        if (auto *v = qobject_cast<frmShowPicture *>(QApplication::activeModalWidget())) {
            vista = Controllo<QLabel>(*v, "Picture1")->size();
            v->close();
        }
    });
    w->cmdShowFoto_Click();
    EXPECT_EQ(vista, QSize(120, 90));

    // A row without a picture does nothing; a missing file is reported and
    // the search stays open.
    cerca(QStringLiteral("Vino"));
    griglia()->SetCurRow(1);
    w->cmdShowFoto_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    cerca(QStringLiteral("Barbera"));
    griglia()->SetCurRow(1);
    w->cmdShowFoto_Click();
    // The path of V1 points to a file that does not exist. The message carries the error number
    // and the name of the method that met it.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato -  in Quindaro.frmCercaArticoli.cmdShowFoto_Click"});
    EXPECT_TRUE(w->isVisible());
}
