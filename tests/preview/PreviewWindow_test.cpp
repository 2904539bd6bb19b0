// The preview window driven offscreen through its real widgets: page moves
// by keys, the zoom menu, the page-range and go-to boxes typed into, the
// toolbar's tooltips and the empty preview.
#include "preview/ErrorManager.h"
#include "preview/Preview.h"

#include "platform/ClassRegistry.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Pagora;

namespace {

// Paper size 9 is the A4 that the zoom and printing tests measure. Pages are numbered from 1, so
// the text of page 3 reads "Pagina 3" and matches what Item(3) returns.
void FillPages(Pages &pages, int count)
{
    pages.setScaleMode(7);
    pages.setPaperSize(9);
    for (int i = 1; i <= count; ++i) {
        auto p = pages.Add();
        p->DrawText(QStringLiteral("Pagina %1").arg(i), 2, 2, 10, 1);
        p->DrawBox(1, 1, 19, 27);
    }
}

// Runs `steps` inside the modal window, then closes it with Esc.
void WhileShown(Preview &preview, const std::function<void(QWidget *area)> &steps)
{
    // Show() below blocks until the window closes, so the timer's lambda can hold this local and
    // `steps` by reference. The flag proves that the steps ran at all; without it a Show() that
    // returned at once would let a test pass with nothing checked.
    bool ran = false;
    // Queued before Show(), because the window runs its own event loop: the zero timer fires from
    // inside that loop, when the widgets are already up.
    QTimer::singleShot(0, [&] {
        QWidget *area = preview.window()->findChild<QWidget *>(QStringLiteral("picPreview"));
        steps(area);
        ran = true;
        // A failed ASSERT inside `steps` returns from that lambda alone, so this key is still
        // sent. Without it Show() would not return and the test would hang.
        QTest::keyClick(area, Qt::Key_Escape);
    });
    preview.Show();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(preview.window()->isVisible());
}

// Types into the input box that the next step opens, then presses Enter.
void AnswerInputBox(const QString &typed)
{
    // Call this just before the step that opens the box: that step does not return until the box
    // is closed, so the answer has to be queued already. The text is captured by value because
    // this function has returned by the time the timer fires. Each call answers one box.
    QTimer::singleShot(0, [typed] {
        auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QLineEdit *edit = dlg->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // The box may open with a current value in it; that is removed first so that the typed
        // text stands alone.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The name is the label's object name, and the label must be somewhere under the preview's window,
// since the result is used directly.
QString LabelText(Preview &p, const char *name)
{
    return p.window()->findChild<QLabel *>(QLatin1String(name))->text();
}

// The widget that carries the drawn page: its size is the zoomed page and its position is how far
// the page is scrolled.
QWidget *PageBox(Preview &p) { return p.window()->findChild<QWidget *>(QStringLiteral("picPage")); }

// Fires the action by its place in the menu, counted from 0, without opening the menu. If the menu
// is missing, the ASSERT leaves this helper but the calling test goes on.
void Trigger(Preview &p, const char *menu, int index)
{
    QMenu *m = p.window()->findChild<QMenu *>(QLatin1String(menu));
    ASSERT_NE(m, nullptr);
    m->actions().at(index)->trigger();
}

} // namespace

TEST(PreviewWindow, KeysMoveThroughThePages)
{
    Preview preview;
    FillPages(preview.Pages(), 10);
    // Before the first Show() no page is current, so the label counts 0 of the ten pages; showing
    // the window moves it to page 1.
    EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 0/10"));
    WhileShown(preview, [&](QWidget *area) {
        EXPECT_EQ(preview.window()->windowTitle(), QStringLiteral("Anteprima di stampa"));
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 1/10"));
        QTest::keyClick(area, Qt::Key_PageDown);
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 3/10"));
        QTest::keyClick(area, Qt::Key_End);
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 10/10"));
        QTest::keyClick(area, Qt::Key_PageDown);    // past the last: nothing
        EXPECT_EQ(preview.currentPage(), 10);
        // The next item (columns 72-95) is disabled on the last page.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(80, 10));
        EXPECT_EQ(preview.currentPage(), 10);
        // The first item works.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(preview.currentPage(), 1);
        QTest::keyClick(area, Qt::Key_PageUp);
        EXPECT_EQ(preview.currentPage(), 1);
        QTest::keyClick(area, Qt::Key_Home);
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 1/10"));
    });

    // Closed with the close box and shown again: page 1, whole page.
    preview.Pages().SelectPage(4);
    // Page 4 was selected just above, so finding page 1 here means that Show() itself went back to
    // the start rather than keeping the current page.
    WhileShown(preview, [&](QWidget *) {
        EXPECT_EQ(preview.currentPage(), 1);
        // Code 5 is the whole-page fit. A ratio typed by the user is reported as its own number,
        // as the 35 in the zoom test.
        EXPECT_EQ(preview.zoomCode(), 5);
    });
}

TEST(PreviewWindow, ZoomFitsScrollsAndKeepsTheUsersRatio)
{
    Preview preview;
    FillPages(preview.Pages(), 2);
    WhileShown(preview, [&](QWidget *) {
        QWidget *view = preview.window()->findChild<QWidget *>(QStringLiteral("picViewPort"));
        QWidget *page = PageBox(preview);
        const auto *h = preview.window()->findChild<QScrollBar *>(QStringLiteral("HScroll1"));
        const auto *v = preview.window()->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
        // A margin of 4 pixels on each side of the page makes the 8 taken off here, and is also
        // the 4 in the positions and scroll limits below.
        const int W = view->width() - 8, H = view->height() - 8;
        // Whole page: it fits and is centred, no bars.
        EXPECT_LE(page->width(), W);
        EXPECT_LE(page->height(), H);
        EXPECT_FALSE(h->isEnabled());
        EXPECT_FALSE(v->isEnabled());
        // Half of the spare width plus the left margin; one pixel of tolerance covers the rounding
        // of an odd remainder.
        EXPECT_NEAR(page->x(), (W - page->width()) / 2.0 + 4, 1);

        Trigger(preview, "mnuZoom", 0);   // 100 %
        // At 96 pixels to the inch, 8.5 x 96 = 816 and 12 x 96 = 1152.
        EXPECT_EQ(page->width(), 816);    // A4 as the pages know it: 8.5 x 12 inches
        EXPECT_EQ(page->height(), 1152);
        EXPECT_TRUE(h->isEnabled());
        EXPECT_TRUE(v->isEnabled());
        EXPECT_EQ(page->pos(), QPoint(4, 4));
        // The bar's limits are page positions: 4 shows the left edge, and W - 816 brings the right
        // edge to W. With W at 500 the range would run from -316 to 4.
        EXPECT_EQ(h->minimum(), W - 816);
        EXPECT_EQ(h->maximum(), 4);
        EXPECT_EQ(h->pageStep(), 1152);   // the zoomed height, as the design has it

        // The page follows the hand: dragged 30 pixels left and 20 up.
        const QPoint start = page->mapToGlobal(QPoint(100, 100));
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(100, 100));
        // The release is built by hand so that its local and global points agree on the same move,
        // (100,100) to (70,80), and it is sent straight to the page.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(70, 80), QPointF(start - QPoint(30, 20)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &release);
        // From (4,4), 30 left and 20 up: 4 - 30 = -26 and 4 - 20 = -16.
        EXPECT_EQ(page->pos(), QPoint(-26, -16));
        // Dragging right past the left limit stops there.
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent back(QEvent::MouseButtonRelease, QPointF(400, 100), QPointF(page->mapToGlobal(QPoint(400, 100))),
                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &back);
        // The drag asks for 300 pixels to the right, -26 + 300 = 274, and the page is held at the
        // margin.
        EXPECT_EQ(page->x(), 4);

        // A ratio typed by the user, kept through a resize.
        AnswerInputBox(QStringLiteral("35"));
        Trigger(preview, "mnuZoom", 6);
        EXPECT_EQ(preview.zoomCode(), 35);
        // 35 % of 816 is 285.6, rounded to 286.
        EXPECT_EQ(page->width(), 286);
        preview.window()->resize(700, 500);
        // Lets pending resize and layout events reach the window before the ratio is checked; a
        // fitted zoom would have changed the page's width here.
        QApplication::processEvents();
        EXPECT_EQ(preview.zoomCode(), 35);
        EXPECT_EQ(page->width(), 286);

        // Out of range, or not a number: nothing changes.
        AnswerInputBox(QStringLiteral("150"));
        Trigger(preview, "mnuZoom", 6);
        AnswerInputBox(QStringLiteral("abc"));
        // The second refused answer needs its own queued reply, since the first timer is spent.
        // After both the ratio is still 35.
        Trigger(preview, "mnuZoom", 6);
        EXPECT_EQ(preview.zoomCode(), 35);
    });
}

TEST(PreviewWindow, RangeAndGoToAreTypedIntoTheirBoxes)
{
    Preview preview;
    FillPages(preview.Pages(), 10);
    WhileShown(preview, [&](QWidget *) {
        EXPECT_EQ(LabelText(preview, "lblRange"), QStringLiteral("Tutte"));
        auto *range = preview.window()->findChild<QLabel *>(QStringLiteral("lblRange"));
        AnswerInputBox(QStringLiteral("5-3, 9"));
        QTest::mouseDClick(range, Qt::LeftButton);
        // The typed text is not kept as written: the reversed 5-3 is turned round, and the label
        // and Selection() show the same normal form.
        EXPECT_EQ(LabelText(preview, "lblRange"), QStringLiteral("3-5, 9"));
        EXPECT_EQ(preview.Pages().Selection(), QStringLiteral("3-5, 9"));
        // The selection works through each page's Enabled flag: 1 is outside 3-5 and 9, 4 is
        // inside.
        EXPECT_FALSE(preview.Pages().Item(1)->Enabled());
        EXPECT_TRUE(preview.Pages().Item(4)->Enabled());

        // The page shown outside the selection is darkened.
        const QImage shown = PageBox(preview)->grab().toImage();
        int dark = 0;
        // Page 1 is still the one shown, and it is not selected. Forty pixels are sampled along
        // the middle row, and more than ten must be darker than grey 60, so the shading need not
        // be solid.
        for (int x = 20; x < 60; ++x)
            dark += qGray(shown.pixel(x, shown.height() / 2)) < 60 ? 1 : 0;
        EXPECT_GT(dark, 10);

        auto *index = preview.window()->findChild<QLabel *>(QStringLiteral("lblPageIndex"));
        AnswerInputBox(QStringLiteral("7"));
        QTest::mouseDClick(index, Qt::LeftButton);
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Pag. 7/10"));
        AnswerInputBox(QStringLiteral("99"));
        QTest::mouseDClick(index, Qt::LeftButton);
        // 99 is beyond the ten pages, so the page reached with the 7 stays.
        EXPECT_EQ(preview.currentPage(), 7);
    });
}

TEST(PreviewWindow, ToolbarTipsAndTheEmptyPreview)
{
    Preview preview;
    bool custom = false;
    // Set when the preview emits UserCommand, so it tells whether a click on the custom slot had
    // an effect.
    QObject::connect(&preview, &Preview::UserCommand, [&] { custom = true; });
    WhileShown(preview, [&](QWidget *area) {
        EXPECT_EQ(LabelText(preview, "lblPageIndex"), QStringLiteral("Nessuna pag."));
        EXPECT_FALSE(PageBox(preview)->isVisible());
        QTest::mouseMove(area, QPoint(130, 10));
        EXPECT_EQ(area->toolTip(), QStringLiteral("Invia a stampante"));
        QTest::mouseMove(area, QPoint(375, 10));   // past the close item, before the labels
        EXPECT_TRUE(area->toolTip().isEmpty());

        // No pages: go to page says so.
        QTest::mouseDClick(preview.window()->findChild<QLabel *>(QStringLiteral("lblPageIndex")), Qt::LeftButton);
        // The box goes to the recorder instead of the screen, so no answer has to be queued;
        // exactly one message must have been asked for.
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Non è stata ancora creata nessuna pagina"));

        // The custom slot: invisible, silent until a command is set.
        int slot = 0;
        // The slot has no tip to search for, so its column is found from its neighbour: walk right
        // until the default-printer tip appears, then on until it goes away. The first column
        // after it is the slot. The inner loop moves the same x, and a non-zero slot ends the
        // outer one.
        for (int x = 0; x < 400 && !slot; ++x) {
            QTest::mouseMove(area, QPoint(x, 10));
            if (area->toolTip() == QStringLiteral("Seleziona stampante di default")) {
                while (area->toolTip() == QStringLiteral("Seleziona stampante di default"))
                    QTest::mouseMove(area, QPoint(++x, 10));
                slot = x;
            }
        }
        ASSERT_GT(slot, 0);
        // One pixel inside the slot, clear of the border with the neighbouring item. With no
        // command set the click must not emit the signal.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(slot + 1, 10));
        EXPECT_FALSE(custom);
        preview.SetCustomCommand(QStringLiteral("Mail"));
        QTest::mouseMove(area, QPoint(slot + 1, 10));
        EXPECT_EQ(area->toolTip(), QStringLiteral("Mail"));
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(slot + 1, 10));
        EXPECT_TRUE(custom);
    });
}

TEST(PreviewWindow, ThePageAndRangeLabelsShowWholeInTheWindow)
{
    Preview preview;
    FillPages(preview.Pages(), 10);
    WhileShown(preview, [&](QWidget *area) {
        QWidget *form = preview.window();
        EXPECT_EQ(form->size(), QSize(572, 417));
        auto *index = form->findChild<QLabel *>(QStringLiteral("lblPageIndex"));
        auto *range = form->findChild<QLabel *>(QStringLiteral("lblRange"));
        ASSERT_NE(index, nullptr);
        ASSERT_NE(range, nullptr);
        for (QLabel *l : {index, range}) {
            SCOPED_TRACE(l->objectName().toStdString());
            // The label's position is relative to its own parent, so it is mapped to the form
            // before being compared with the form's rectangle.
            const QRect inForm(l->mapTo(form, QPoint(0, 0)), l->size());
            EXPECT_TRUE(form->rect().contains(inForm)) << inForm.x() << "+" << inForm.width();
            EXPECT_TRUE(l->isVisible());
            // The visible region shrinks when a parent clips the label or a sibling covers it;
            // equality with the full rectangle rules out both.
            EXPECT_TRUE(l->visibleRegion().boundingRect() == l->rect());
            // The text's drawn width must fit between the label's margins, otherwise its end would
            // be cut even with the label itself in full view.
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << l->text().toStdString();
        }
        EXPECT_EQ(range->text(), QStringLiteral("Tutte"));
        EXPECT_FALSE(index->geometry().intersects(range->geometry()));
        // The labels leave the toolbar's items free: the close item is the
        // last one, and right of it the strip has no tip.
        for (int x = index->x() - 1; x >= 0; --x) {
            // Walks left from the page label, so the first tip met belongs to the rightmost item;
            // the loop stops there and compares no other.
            QTest::mouseMove(area, QPoint(x, 10));
            if (!area->toolTip().isEmpty()) {
                EXPECT_EQ(area->toolTip(), QStringLiteral("Chiudi l'anteprima"));
                break;
            }
        }
    });
}

TEST(PreviewWindow, ANewPreviewOpensAsNewWhateverTheLastOneLeft)
{
    {
        // The block destroys this preview before the next one is made. It leaves behind a resized
        // window, a 100 % zoom, a selection and a tooltip, and each of these is checked to be back
        // at its default in `empty` below.
        Preview first;
        FillPages(first.Pages(), 3);
        WhileShown(first, [&](QWidget *area) {
            first.window()->resize(800, 600);
            Trigger(first, "mnuZoom", 0);   // 100 %: the page is panned with the bars
            AnswerInputBox(QStringLiteral("2"));
            QTest::mouseDClick(first.window()->findChild<QLabel *>(QStringLiteral("lblRange")), Qt::LeftButton);
            EXPECT_EQ(LabelText(first, "lblRange"), QStringLiteral("2"));
            QTest::mouseMove(area, QPoint(130, 10));
        });
    }
    {
        // One lent to a client's window that is gone with it.
        Preview lent;
        FillPages(lent.Pages(), 1);
        auto *host = new QWidget;
        host->resize(300, 200);
        lent.setContainer(host);
        // The host goes before `lent` does, so the destructor of `lent` runs with its container
        // already gone.
        delete host;
    }
    Preview empty;
    WhileShown(empty, [&](QWidget *area) {
        EXPECT_EQ(empty.window()->size(), QSize(572, 417));
        EXPECT_EQ(area->size(), QSize(572, 417));
        EXPECT_EQ(LabelText(empty, "lblPageIndex"), QStringLiteral("Nessuna pag."));
        EXPECT_EQ(LabelText(empty, "lblRange"), QStringLiteral("Tutte"));
        EXPECT_FALSE(PageBox(empty)->isVisible());
        EXPECT_TRUE(area->toolTip().isEmpty());
        for (const char *bar : {"HScroll1", "VScroll1"})
            EXPECT_FALSE(empty.window()->findChild<QScrollBar *>(QLatin1String(bar))->isEnabled()) << bar;
    });
    Preview next;
    FillPages(next.Pages(), 2);
    WhileShown(next, [&](QWidget *area) {
        EXPECT_EQ(LabelText(next, "lblPageIndex"), QStringLiteral("Pag. 1/2"));
        QWidget *view = next.window()->findChild<QWidget *>(QStringLiteral("picViewPort"));
        // At 100 % the page would be 816 pixels wide; fitting inside the view shows that the zoom
        // of `first` was not carried over.
        EXPECT_LE(PageBox(next)->width(), view->width() - 8);   // the whole page again
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(next.currentPage(), 2);
        AnswerInputBox(QStringLiteral("1"));
        QTest::mouseDClick(next.window()->findChild<QLabel *>(QStringLiteral("lblRange")), Qt::LeftButton);
        // The selection must reach this preview's own pages: page 2 is current, yet it is the one
        // left out.
        EXPECT_EQ(next.Pages().Selection(), QStringLiteral("1"));
        EXPECT_FALSE(next.Pages().Item(2)->Enabled());
    });
}

TEST(PreviewWindow, TheRegistryMakesAPreview)
{
    QString error;
    // The object is made from its registered name, with the classes.ini of the built program; on
    // failure the pointer is null and the error text goes into the test's message.
    QObject *o = ClassRegistry::Create(QStringLiteral("Pagora.Preview"), nullptr, &error,
                                       QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("classes.ini")));
    ASSERT_NE(o, nullptr) << error.toStdString();
    auto *p = qobject_cast<Preview *>(o);
    ASSERT_NE(p, nullptr);
    p->Pages().Add();
    EXPECT_EQ(p->Pages().Count(), 1);
    // The caller owns what Create returns.
    delete o;
}

TEST(PreviewWindow, AClientsContainerHoldsThePreviewArea)
{
    Preview preview;
    FillPages(preview.Pages(), 3);
    QWidget host;
    host.resize(640, 480);
    preview.setContainer(&host);
    QWidget *area = preview.window()->findChild<QWidget *>(QStringLiteral("picPreview"));
    ASSERT_EQ(area, nullptr);   // it moved out of the preview window
    area = host.findChild<QWidget *>(QStringLiteral("picPreview"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->size(), host.size());
    preview.Show();   // returns at once: the area is already in the client's window
    EXPECT_FALSE(preview.window()->isVisible());
    // Although no window opens, Show() still makes the first page current.
    EXPECT_EQ(preview.currentPage(), 1);
    // Takes the area back before `host` is destroyed: `host` was declared after `preview`, so it
    // goes first at the end of the test.
    preview.setContainer(nullptr);
    EXPECT_EQ(preview.Container(), preview.window());
    EXPECT_NE(preview.window()->findChild<QWidget *>(QStringLiteral("picPreview")), nullptr);
}

TEST(PreviewWindow, ExportFromTheMenuTellsWhatWentWrong)
{
    Preview preview;
    FillPages(preview.Pages(), 2);
    // The client names the file when it hears of the export.
    QObject::connect(&preview, &Preview::Exporting, [&](ARDestination &format) {
        EXPECT_EQ(format, ARDestination::arCSV);
        // The test does not create the folder "manca", so the file cannot be opened and the export
        // fails.
        preview.OutputFile = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("manca/lista"));
    });
    WhileShown(preview, [&](QWidget *) { Trigger(preview, "mnuExport", 1); });
    // The failure ends as one message box and is not thrown out of the menu action.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore 75: Impossibile scrivere il file")));
}

TEST(PreviewWindow, LockRedrawHoldsTheRendering)
{
    Preview preview;
    FillPages(preview.Pages(), 2);
    WhileShown(preview, [&](QWidget *area) {
        const QImage before = PageBox(preview)->grab().toImage();
        preview.setLockRedraw(true);
        // The box covers the whole sheet, so any redraw would change the picture plainly.
        preview.Pages().ActivePage()->DrawBox(0, 0, 21, 30, 0, 0x000000);   // a black sheet
        // Leaving the page and coming back would normally draw it anew; with the lock on, the
        // image must stay equal to the one taken before.
        QTest::keyClick(area, Qt::Key_PageDown);
        QTest::keyClick(area, Qt::Key_PageUp);
        EXPECT_EQ(PageBox(preview)->grab().toImage(), before);
        preview.setLockRedraw(false);
        // Unlocking is enough to bring the new drawing out: no key is pressed between that and
        // this second picture.
        const QImage after = PageBox(preview)->grab().toImage();
        EXPECT_LT(qGray(after.pixel(after.width() / 2, after.height() / 2)), 30);
    });
}

TEST(PreviewWindow, APrintErrorIsToldInItalian)
{
    Preview preview;
    FillPages(preview.Pages(), 1);
    // A null image is accepted when the element is added; the error comes when the page is
    // printed.
    preview.Pages().ActivePage()->DrawPicture(1, 1, 1, 1, QImage());
    const QString pdf = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("x.pdf"));
    // The printer is shared by the whole program, so the PDF output set here is undone after the
    // window closes, before any check that could leave the test.
    CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinter().setOutputFileName(pdf);
    WhileShown(preview, [&](QWidget *area) {
        // The print item starts at column 125.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(130, 10));
    });
    CurrentPrinter().setOutputFileName(QString());
    CurrentPrinter().setOutputFormat(QPrinter::NativeFormat);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The same failure thrown by PrintPages carries number 1070 and an English description;
    // started from the toolbar it is caught and told in Italian.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Errore 1070: Formato dell'immagine non valido."));
}
