// The toolbar's open-document command as the start-up wires it: the search
// dialog, then the chosen document in a new child window of the main window.
#include "ShellFixture.h"
#include "documents/frmCercaDocumenti.h"
#include "documents/frmFatturazione.h"
#include "platform/iGrid.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace ShellTest;

class ApriDocumentoTest : public NegozioTest
{
protected:
    void TearDown() override
    {
        menu.reset();
        NegozioTest::TearDown();
    }
    std::vector<frmFatturazione *> documenti() const
    {
        std::vector<frmFatturazione *> out;
        for (QMdiSubWindow *s : menu->findChild<QMdiArea *>()->subWindowList())
            if (auto *f = qobject_cast<frmFatturazione *>(s->widget()))
                out.push_back(f);
        return out;
    }
    std::unique_ptr<frmMenu> menu;
};

TEST_F(ApriDocumentoTest, TheChosenDocumentOpensInANewDocumentWindow)
{
    azienda();
    db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_RAGSOC) VALUES "
                           "('F', 41, '2026-03-01 00:00:00', 'Rossi'), ('F', 42, '2026-03-02 00:00:00', 'Bianchi')"));
    const qint64 id = db.scalar(QStringLiteral("SELECT TD_ID FROM TESDOC WHERE TD_NUMERO = 42")).toLongLong();
    CollegaFinestre(ctx);
    menu = std::make_unique<frmMenu>(ctx);
    menu->MDIForm_Load();

    // Cancelled: no window.
    quandoModale("frmCercaDocumenti", [](QDialog *d) { d->reject(); });
    menu->cmdApriDocumento_Click();
    EXPECT_TRUE(documenti().empty());

    // The user types the number, searches and chooses the row.
    int righe = 0;
    quandoModale("frmCercaDocumenti", [&](QDialog *d) {
        QLineEdit *numero = Controllo<QLineEdit>(*d, "txNumFat");
        numero->setFocus();
        QTest::keyClicks(numero, QStringLiteral("42"));
        static_cast<frmCercaDocumenti *>(d)->cmdCerca_Click();
        iGrid *g = Controllo<iGrid>(*d, "iGridCerca");
        righe = g->RowCount();
        g->SetCurRow(1);
        static_cast<frmCercaDocumenti *>(d)->cmdSeleziona_Click();
    });
    menu->cmdApriDocumento_Click();
    EXPECT_EQ(righe, 1);
    const auto aperti = documenti();
    ASSERT_EQ(aperti.size(), 1u);
    EXPECT_EQ(aperti[0]->IdDocumento(), id);
    EXPECT_FALSE(aperti[0]->LoadingData);
    EXPECT_EQ(Controllo<QLineEdit>(*aperti[0], "txNumFat")->text(), QStringLiteral("42"));
    // The search window went with the choice.
    EXPECT_EQ(menu->findChild<frmCercaDocumenti *>(), nullptr);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}

// On a main window too small for three quarters to hold the document window,
// the frame still shows all of it: its title bar never eats the bottom row.
TEST_F(ApriDocumentoTest, ANewDocumentOnASmallMainWindowShowsTheWholeWindow)
{
    azienda();
    CollegaFinestre(ctx);
    menu = std::make_unique<frmMenu>(ctx);
    menu->MDIForm_Load();
    menu->resize(1000, 600);
    menu->show();
    menu->cmdNuovoDocumento_Click();
    const auto aperti = documenti();
    ASSERT_EQ(aperti.size(), 1u);
    QApplication::processEvents();
    const frmFatturazione &f = *aperti[0];
    const QMdiSubWindow *cornice = qobject_cast<QMdiSubWindow *>(f.parentWidget());
    ASSERT_NE(cornice, nullptr);
    EXPECT_TRUE(cornice->contentsRect().contains(f.geometry()))
        << "window " << f.height() << " px high in a frame of " << cornice->height();
    for (const QWidget *c : f.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!c->isVisibleTo(&f) || c->inherits("autoStyle"))
            continue;
        EXPECT_LE(c->geometry().bottom(), f.height()) << c->objectName().toStdString();
        EXPECT_LE(c->geometry().right(), f.width()) << c->objectName().toStdString();
    }
}

// A new document opened from the toolbar and closed untouched asks nothing,
// also with the first cell's editor open and left as it was.
TEST_F(ApriDocumentoTest, ANewDocumentClosedUntouchedAsksNothing)
{
    azienda();
    CollegaFinestre(ctx);
    menu = std::make_unique<frmMenu>(ctx);
    menu->MDIForm_Load();
    menu->resize(1280, 1000);
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    MsgBoxRecorder::instance().clear();
    menu->cmdNuovoDocumento_Click();
    const auto aperti = documenti();
    ASSERT_EQ(aperti.size(), 1u);
    QTest::qWait(300);
    EXPECT_FALSE(aperti[0]->Modificato());
    // The first row's code waits in its editor, as the window opens it for
    // the clerk, who leaves it empty.
    iGrid *g = Controllo<iGrid>(*aperti[0], "iGridFat");
    if (!g->IsEditing())
        ASSERT_TRUE(g->StartEdit());
    ASSERT_TRUE(g->IsEditing());
    // Leaving the window commits the editor as it stands.
    g->CommitEdit();
    QTest::qWait(50);
    EXPECT_FALSE(aperti[0]->Modificato());
    // The next cell's editor, which the commit opened, is left with the window.
    g->CancelEdit();
    QMdiSubWindow *cornice = qobject_cast<QMdiSubWindow *>(aperti[0]->parentWidget());
    ASSERT_NE(cornice, nullptr);
    EXPECT_TRUE(cornice->close());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(u'|').toStdString();
}
