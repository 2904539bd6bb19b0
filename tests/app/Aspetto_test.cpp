// What the program's first windows show: the main window's toolbar, where no control
// covers another at any width the window allows, and the splash, whose texts
// fit their boxes inside the picture.
#include "ShellFixture.h"

#include "app/frmMenu.h"
#include "controls/button/vkMultiButton.h"
#include "shell/frmSplash.h"
#include "support/Controlli.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>

using namespace ShellTest;

namespace {

// Every pair of shown toolbar controls that overlap, by name.
QString sovrapposti(const QWidget *barra)
{
    QList<const QWidget *> figli;
    for (const QObject *o : barra->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && w->isVisibleTo(barra))
            figli << w;
    }
    QStringList coppie;
    for (int i = 0; i < figli.size(); ++i)
        for (int j = i + 1; j < figli.size(); ++j)
            if (figli[i]->geometry().intersects(figli[j]->geometry()))
                coppie << figli[i]->objectName() + QLatin1Char('/') + figli[j]->objectName();
    return coppie.join(QLatin1Char(' '));
}

// Controls not wholly inside the toolbar.
QString fuori(const QWidget *barra)
{
    QStringList nomi;
    for (const QObject *o : barra->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && w->isVisibleTo(barra) && !barra->rect().contains(w->geometry()))
            nomi << w->objectName();
    }
    return nomi.join(QLatin1Char(' '));
}

} // namespace

class BarraMenuTest : public NegozioTest
{
protected:
    void TearDown() override
    {
        menu.reset();
        NegozioTest::TearDown();
    }
    std::unique_ptr<frmMenu> menu;
};

TEST_F(BarraMenuTest, NoToolbarControlCoversAnotherAtAnyWidth)
{
    azienda();
    menu = std::make_unique<frmMenu>(ctx);
    menu->MDIForm_Load();
    frmMenu &m = *menu;
    m.showNormal();
    QApplication::processEvents();

    // The smallest width first (asked for narrower still), then widths around
    // the point where the whole toolbar fits on one strip, then wide ones.
    for (int larghezza : {300, m.minimumWidth(), 900, 960, 969, 970, 971, 1000, 1280, 1600}) {
        SCOPED_TRACE(larghezza);
        m.resize(larghezza, 600);
        QApplication::processEvents();
        ASSERT_GE(m.width(), m.minimumWidth());
        EXPECT_EQ(Controllo<QWidget>(m, "Picture1")->width(), m.width());
        EXPECT_EQ(sovrapposti(Controllo<QWidget>(m, "Picture1")).toStdString(), "");
        EXPECT_EQ(fuori(Controllo<QWidget>(m, "Picture1")).toStdString(), "");
        // The working area starts below the toolbar, whatever its height.
        EXPECT_GE(Controllo<QMdiArea>(m, "MDIClient")->geometry().top(),
                  Controllo<QWidget>(m, "Picture1")->geometry().bottom());
    }
    // Wide enough, the toolbar is one strip again.
    EXPECT_EQ(Controllo<QWidget>(m, "Picture1")->height(), 1015 / 15);
    EXPECT_EQ(Controllo<vkMultiButton>(m, "cmdEsci")->y(), 0);
}

TEST(Splash, EveryTextFitsItsBoxInsideThePicture)
{
    frmSplash s;
    s.show();
    QApplication::processEvents();
    for (const QLabel *l : {Controllo<QLabel>(s, "Label1_0"), Controllo<QLabel>(s, "Label1_1"),
                            Controllo<QLabel>(s, "Label2"), Controllo<QLabel>(s, "lbVersion")}) {
        SCOPED_TRACE(l->objectName().toStdString());
        const QFontMetrics fm(l->font());
        // The text's own extent, laid out in the label as it draws it: a
        // line longer than its box spills over its edges, and is cut there.
        const QRect box = l->contentsRect();
        const QRect testo = fm.boundingRect(box, int(l->alignment()), l->text());
        EXPECT_GE(box.width(), fm.horizontalAdvance(l->text()));
        EXPECT_GE(testo.left(), box.left());
        EXPECT_LE(testo.right(), box.right());
        EXPECT_TRUE(s.rect().contains(l->geometry())) << l->geometry().x() << "," << l->geometry().right();
    }
    // Growing leftwards, the right-aligned line keeps its right edge.
    EXPECT_EQ(Controllo<QLabel>(s, "Label1_1")->geometry().right() + 1, (3000 + 3795) / 15);
}
