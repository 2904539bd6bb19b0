// The stock-row editor with keys: an article loaded and saved, a missing
// type-1 row created, decimal point or comma, and a code no article has
// refused.
#include "stock/frmModificaMagazzino.h"

#include "MagazzinoFixture.h"
#include "controls/button/vkMultiButton.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Gives every test an open editor on two articles: A, which has a type-1 stock row, and N, which
// has none. The pair separates changing a row from creating one.
class EditorMagazzino : public MagazzinoTest
{
protected:
    std::unique_ptr<frmModificaMagazzino> f;

    void SetUp() override
    {
        // The base comes first: the window needs the open context, and the articles need the
        // tables.
        MagazzinoTest::SetUp();
        articolo(QStringLiteral("A"), QStringLiteral("Pasta"), 2);
        articolo(QStringLiteral("N"), QStringLiteral("Novità"), 1);
        // The average and last costs differ, so a save that swapped the two boxes would be
        // noticed.
        giacenza(QStringLiteral("A"), 10, 1.5, 1.75);
        f = std::make_unique<frmModificaMagazzino>(ctx);
        f->show();
        QApplication::setActiveWindow(f.get());
    }
    void TearDown() override
    {
        // The window is destroyed before the base takes the clock away.
        f.reset();
        MagazzinoTest::TearDown();
    }
    template <class T> T *c(const char *nome) { return Controllo<T>(*f, nome); }
    QLineEdit *box(const char *nome) { return c<QLineEdit>(nome); }
    // Selects and deletes the old content before typing, so a value left over from a previous case
    // cannot mix with the new one.
    void scrivi(QLineEdit *b, const QString &testo)
    {
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, testo);
    }
    void salva()
    {
        QTest::mouseClick(c<vkMultiButton>("cmdSalva"), Qt::LeftButton);
        // Waits out the button's click timer; the database is unchanged until the save has run.
        QTest::qWait(250);
    }
    // Reads one column of the type-1 row straight from the table, past the window. A column name
    // cannot be bound as a parameter, so it is put into the text, while the code is bound.
    QVariant campo(const char *colonna, const QString &codice)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM MAGAZZINO WHERE MG_TIPOMAG=1 AND MG_CODICE=?")
                             .arg(QLatin1String(colonna)),
                         {codice});
    }
};

TEST_F(EditorMagazzino, LoadAndSaveRewritesTheValuesAndKeepsTheChangeDate)
{
    EXPECT_FALSE(c<vkMultiButton>("cmdSalva")->isEnabled());
    // Typed in lower case on purpose: the box must then show the article's own spelling.
    f->LoadArticolo(QStringLiteral("a"));
    EXPECT_EQ(box("txCodice")->text(), QStringLiteral("A"));
    EXPECT_EQ(c<QLabel>("lbDescrizione")->text(), QStringLiteral("Pasta"));
    EXPECT_EQ(box("txQuantita")->text(), QStringLiteral("10"));
    EXPECT_EQ(box("txCostoMedio")->text(), QStringLiteral("1,5"));
    EXPECT_TRUE(c<vkMultiButton>("cmdSalva")->isEnabled());
    // Leaving a box shows its value in the list formats.
    box("txQuantita")->setFocus();
    box("txCostoMedio")->setFocus();
    EXPECT_EQ(box("txQuantita")->text(), QStringLiteral("10,000"));
    box("txCostoUltimoCarico")->setFocus();
    EXPECT_EQ(box("txCostoMedio")->text(), QStringLiteral("1,5000"));
    salva();
    EXPECT_DOUBLE_EQ(campo("MG_QUANTI", QStringLiteral("A")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(campo("MG_PR_MED_CAR", QStringLiteral("A")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(campo("MG_PR_ULT_CAR", QStringLiteral("A")).toDouble(), 1.75);
    // The date is still the one the fixture stored, not the clock's 17 December 2026, so saving an
    // existing row leaves it alone.
    EXPECT_EQ(campo("MG_U_MOD", QStringLiteral("A")).toString(), QStringLiteral("2026-01-01 00:00:00"));
    // After a save the editor is empty and saving is disabled, as before an article was loaded.
    EXPECT_EQ(box("txCodice")->text(), QString());
    EXPECT_EQ(box("txQuantita")->text(), QString());
    EXPECT_FALSE(c<vkMultiButton>("cmdSalva")->isEnabled());
}

TEST_F(EditorMagazzino, TypedValuesWithPointOrCommaAndAMissingRowCreated)
{
    struct Caso { const char *codice, *quantita, *medio, *ultimo; double q, m, u; };
    // "12.5" and "12,5" must both give 12.5; a point taken as a thousands separator would give
    // 125. A changes its existing row, and N gets a new one.
    const Caso casi[] = {{"A", "7", "12.5", "12,5", 7, 12.5, 12.5}, {"N", "3,25", "0,8", "0.9", 3.25, 0.8, 0.9}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.codice);
        scrivi(box("txCodice"), QLatin1String(k.codice));
        scrivi(box("txQuantita"), QLatin1String(k.quantita));
        scrivi(box("txCostoMedio"), QLatin1String(k.medio));
        scrivi(box("txCostoUltimoCarico"), QLatin1String(k.ultimo));
        salva();
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_DOUBLE_EQ(campo("MG_QUANTI", QLatin1String(k.codice)).toDouble(), k.q);
        EXPECT_DOUBLE_EQ(campo("MG_PR_MED_CAR", QLatin1String(k.codice)).toDouble(), k.m);
        EXPECT_DOUBLE_EQ(campo("MG_PR_ULT_CAR", QLatin1String(k.codice)).toDouble(), k.u);
    }
    // The new row carries the moment it was made.
    EXPECT_EQ(campo("MG_U_MOD", QStringLiteral("N")).toString(), QStringLiteral("2026-12-17 10:30:00"));
    // One row for A and one for N: the first save rewrote A's row instead of adding another.
    EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), 2);
}

TEST_F(EditorMagazzino, ACodeNoArticleHasIsRefusedAndTheBoxesKeepTheirValues)
{
    // A code of blanks is refused with the same message as an unknown one.
    for (const char *codice : {"ZZZ", "   "}) {
        SCOPED_TRACE(codice);
        MsgBoxRecorder::instance().clear();
        scrivi(box("txCodice"), QLatin1String(codice));
        scrivi(box("txQuantita"), QStringLiteral("5"));
        salva();
        EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Articolo inesistente")});
        // The single row is A's from SetUp, so the refused save created nothing.
        EXPECT_EQ(db.count(QStringLiteral("MAGAZZINO")), 1);
        EXPECT_FALSE(box("txQuantita")->text().isEmpty());
    }
    MsgBoxRecorder::instance().clear();
    // Loading from code refuses an unknown article with the same message as saving.
    f->LoadArticolo(QStringLiteral("ZZZ"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Articolo inesistente")});
}
