// Pages and their elements: units, paper sizes, orientation, navigation
// and the errors of the collection.
#include "preview/ErrorManager.h"
#include "preview/Pages.h"

#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Pagora;

namespace {

// Stands in for the preview and records what the collection tells it. PageSelected stores the page
// number together with the page count, so a test can check both and also how many times it was
// told.
struct Ascoltatore : PagesEvents
{
    std::vector<std::pair<qint32, qint32>> selected;
    int added = 0, cleared = 0;
    QString caption;
    void PageAdded(qint32 &) override { ++added; }
    void Cleared() override { ++cleared; }
    void PageSelected(qint32 p, qint32 &c) override { selected.emplace_back(p, c); }
    void prvSetRangeCaption(const QString &t) override { caption = t; }
};

// Runs a piece of code and returns the number of the library error it throws, or 0 when it throws
// none. Exceptions of other types are not caught here and fail the test.
template <typename F> int ErrorOf(F &&f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Pages, UnitsConvertToPagePixels)
{
    struct Caso { qint32 mode; float value; qint32 pixels; };
    // The pairs show the units: 1440 to the inch in mode 1, 72 in mode 2, pixels in 3, inches in
    // 5, millimetres in 6 and centimetres in 7. A centimetre counts as 571.3577 / 15 = 38.09
    // pixels, so 21 of them give 799.9, rounded to 800.
    const Caso casi[] = {
        {1, 1440, 96}, {2, 72, 96}, {3, 37, 37}, {5, 1, 96}, {6, 10, 38}, {7, 1, 38}, {7, 21, 800}, {1, 22.5f, 2}, {3, 2.5f, 2}, {3, 3.5f, 4},   // halves to the even pixel

    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.mode);
        Pages pages;
        pages.setScaleMode(c.mode);
        auto page = pages.Add();
        page->DrawBox(c.value, 0, 0, 0);
        EXPECT_EQ(page->Element(1).Left, c.pixels);
    }

    // Modes 4 and above 7 are refused with a box and change nothing.
    Pages pages;
    pages.setScaleMode(4);
    pages.setScaleMode(8);
    // The mode is still the initial 5, inches, and both refusals were shown: one box for 4 and one
    // for 8.
    EXPECT_EQ(pages.ScaleMode(), 5);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Scala non supportata"));
}

TEST(Pages, PaperSizesAndOrientation)
{
    {
        Pages p;   // sizes never set: pages of 0 x 0, paper 256
        auto page = p.Add();
        EXPECT_EQ(page->PaperSize(), 256);
        EXPECT_EQ(page->DisplayWidth(), 0);
    }
    {
        Pages p;
        p.setPaperSize(1);
        EXPECT_FLOAT_EQ(p.Width(), 8.5f);
        EXPECT_FLOAT_EQ(p.Height(), 11.0f);
        auto page = p.Add();
        EXPECT_EQ(page->PaperSize(), 1);
        // Inches times 96: 8.5 gives 816 and 11 gives 1056.
        EXPECT_EQ(page->DisplayWidth(), 816);
        EXPECT_EQ(page->DisplayHeight(), 1056);
    }
    {
        Pages p;
        p.setScaleMode(7);
        p.setWidth(21);
        p.setHeight(29.7f);
        auto page = p.Add();
        // Sizes in centimetres use the same factor as positions: 29.7 * 38.0905 = 1131.29. The
        // page keeps these fractions, while an element's position is rounded, so 1 cm becomes 38.
        // Sizes that match no known paper leave the code at 256.
        EXPECT_FLOAT_EQ(page->displayWidthF(), 21 * (571.3577f / 15.0f));
        EXPECT_NEAR(page->displayHeightF(), 1131.29, 0.01);
        EXPECT_EQ(page->PaperSize(), 256);
        EXPECT_FALSE(page->Landscape());
        page->DrawText(QStringLiteral("x"), 1, 0, 1, 1);
        EXPECT_EQ(page->Element(1).Left, 38);
    }
    {
        Pages p;
        p.setWidth(8.5f);
        p.setHeight(11);
        // Width and height together are matched against the known papers, so setting 8.5 by 11
        // selects paper 1 without naming it.
        EXPECT_EQ(p.PaperSize(), 1);
        auto page = p.Add();
        // Turning a single page swaps its display sizes only; its Width and Height still describe
        // the upright sheet.
        page->setLandscape(true);
        EXPECT_EQ(page->DisplayWidth(), 1056);
        EXPECT_EQ(page->DisplayHeight(), 816);
        EXPECT_FLOAT_EQ(page->Width(), 8.5f);
        EXPECT_FLOAT_EQ(page->Height(), 11.0f);
    }
    {
        Pages p;
        p.setLandscape(true);
        p.setPaperSize(9);
        // With landscape set first, choosing a paper stores its sides already swapped: paper 9
        // gives 12 by 8.5, and 12 * 96 = 1152.
        EXPECT_FLOAT_EQ(p.Width(), 12.0f);
        EXPECT_FLOAT_EQ(p.Height(), 8.5f);
        auto page = p.Add();
        EXPECT_TRUE(page->Landscape());
        EXPECT_EQ(page->DisplayWidth(), 1152);
        EXPECT_EQ(page->DisplayHeight(), 816);
        EXPECT_EQ(page->PaperSize(), 9);
    }
    // A paper chosen by its code stays that paper on the pages added, in
    // every unit: in centimetres the sizes in units came back a hair off.
    for (const qint32 scala : {1, 2, 3, 5, 6, 7}) {
        for (const qint16 carta : {qint16(1), qint16(5), qint16(9)}) {
            SCOPED_TRACE(testing::Message() << "scale " << scala << ", paper " << carta);
            // A new collection for each pair, since the scale mode can no longer change after Add.
            Pages p;
            p.setScaleMode(scala);
            p.setPaperSize(carta);
            EXPECT_EQ(p.Add()->PaperSize(), carta);
        }
    }
    {
        // Landscape first, then portrait sizes: the pages follow the sizes.
        Pages p;
        p.setScaleMode(7);
        p.setLandscape(true);
        p.setWidth(21);
        p.setHeight(29.7f);
        // The sides decide: 21 wide and 29.7 high is upright, although landscape was asked for
        // earlier. In the second collection the width is the longer side, so the page stays
        // landscape.
        EXPECT_FALSE(p.Add()->Landscape());
        p.Clear();
        Pages q;
        q.setScaleMode(7);
        q.setLandscape(true);
        q.setHeight(21);
        q.setWidth(29.7f);
        EXPECT_TRUE(q.Add()->Landscape());
    }
}

TEST(Pages, NavigationAndEvents)
{
    Pages p;
    Ascoltatore a;
    p.AttachPreview(&a);
    EXPECT_FALSE(p.CanMovePage(1));
    for (int i = 0; i < 3; ++i)
        p.Add();
    EXPECT_EQ(a.added, 3);
    // Add makes the new page the active one, so three calls end on page 3.
    EXPECT_EQ(p.activePageNumber(), 3);

    // Numbers outside 1 to 3 return 0, tell the listener nothing and leave the active page as it
    // was.
    EXPECT_EQ(p.SelectPage(0), 0);
    EXPECT_EQ(p.SelectPage(4), 0);
    EXPECT_TRUE(a.selected.empty());
    EXPECT_EQ(p.SelectPage(1), 1);
    p.MovePage(2);                 // previous on page 1: nothing
    EXPECT_EQ(a.selected.size(), 1u);
    p.MovePage(1);                 // first on page 1 still tells
    ASSERT_EQ(a.selected.size(), 2u);
    EXPECT_EQ(a.selected.back(), std::make_pair(1, 3));
    // Code 4 goes to the last page. Code 5 then announces page 3 once more, though it is already
    // active.
    p.MovePage(4);
    p.MovePage(5);
    EXPECT_EQ(a.selected.back(), std::make_pair(3, 3));
    EXPECT_FALSE(p.CanMovePage(4));
    EXPECT_TRUE(p.CanMovePage(2));
    EXPECT_TRUE(p.CanMovePage(3));
    p.MovePage(3);
    // Four notices in all: SelectPage(1) and the moves 1, 4 and 5. The moves that had nowhere to
    // go, 2 on the first page and 3 on the last, added none.
    EXPECT_EQ(a.selected.size(), 4u);

    // Remove keeps the Index of the others and the active number.
    p.Remove(1);
    // Item looks up by position, and position 1 now holds the page that was numbered 2.
    EXPECT_EQ(p.Item(1)->Index(), 2);
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.ActivePage(), nullptr);   // number 3 names no page now
    EXPECT_EQ(ErrorOf([&] { p.Item(3); }), 9);
    EXPECT_EQ(ErrorOf([&] { p.Item(QStringLiteral("a")); }), 5);

    // The order in the list does not matter: 3, 1 and 2 form one unbroken run, which the caption
    // shows as 1-3.
    p.setSelection(QStringLiteral("3,1,2"));
    EXPECT_EQ(a.caption, QStringLiteral("1-3"));
    EXPECT_TRUE(p.Item(1)->Enabled());

    p.Clear();
    EXPECT_EQ(a.cleared, 1);
    EXPECT_EQ(p.Count(), 0);
}

TEST(Pages, ElementsSectionsAndFonts)
{
    Pages p;
    auto page = p.Add();
    const qint16 f = page->SetFont(QStringLiteral("Arial"), 12, true);
    page->DrawText(QStringLiteral("a"), 0, 0, 1, 1, -1, -1, 4);
    // No font number was passed to DrawText, so the element takes the font that SetFont has just
    // made active.
    EXPECT_EQ(page->Element(1).FontIndex, f);
    EXPECT_EQ(page->Element(1).Aligment, 4);
    page->DrawLine(0, 1, 2, 3, 255, 2);
    const PageElement line = page->Element(2);
    // A line keeps its end point in Width and Height: 2 and 3 inches become 192 and 288 pixels.
    // The thickness 2 is stored in Size without scaling.
    EXPECT_EQ(line.Type, 2);
    EXPECT_EQ(line.Width, 192);
    EXPECT_EQ(line.Height, 288);
    EXPECT_FLOAT_EQ(line.Size, 2);

    page->NewSection();
    // Stores section 1. The next NewSection moves on to 2, which the box receives, and Clear goes
    // back to 0; the stored number survives that, so RestoreSection returns to 1.
    page->StoreSection();
    page->NewSection();
    page->DrawBox(0, 0, 1, 1);
    EXPECT_EQ(page->Element(3).SectionType, 2);
    page->Clear();
    EXPECT_EQ(page->SectionType(), 0);
    page->RestoreSection();
    EXPECT_EQ(page->SectionType(), 1);
    EXPECT_EQ(ErrorOf([&] { page->Element(1); }), 9);

    // With no active font, a text of font 0 is refused and nothing is added.
    p.fontMap().Clear();
    EXPECT_EQ(ErrorOf([&] { page->DrawText(QStringLiteral("b"), 0, 0, 1, 1); }), 91);
    EXPECT_EQ(page->Count(), 0);

    // The pixel value of a position must fit a Long.
    EXPECT_EQ(ErrorOf([&] { page->DrawBox(3e7f, 0, 1, 1); }), 6);
}

TEST(Pages, ScaleModeIsFixedOncePagesExist)
{
    Pages p;
    p.setScaleMode(7);
    p.Add();
    p.setScaleMode(7);   // the same value raises nothing
    try {
        // A supported mode that comes too late raises an error, unlike an unsupported one, which
        // shows a box. The mode in use stays 7 either way.
        p.setScaleMode(6);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 1075);
        EXPECT_EQ(e.source(), QStringLiteral("Pagora.Pages.ScaleMode[Let]"));
        EXPECT_EQ(e.description(), QStringLiteral("Could not change the ScaleMode property when pages already exists."));
    }
    EXPECT_EQ(p.ScaleMode(), 7);
}

TEST(Pages, MeasuredTextFollowsTheEngine)
{
    Pages p;
    // In mode 1 the results are in twips, the unit MeasureText returns, so the two can be compared
    // without conversion.
    p.setScaleMode(1);
    const qint16 f = p.SetFont(QStringLiteral("Arial"), 10);
    float w = 0, h = 0;
    p.GetTextWidth(QStringLiteral("Quindaro"), f, w, h);
    PageEngine::Font ef;
    ef.points = 10;
    const QSizeF twips = PageEngine::MeasureText(QStringLiteral("Quindaro"), PageEngine::MakeFont(ef));
    EXPECT_NEAR(w, twips.width(), 0.01);
    EXPECT_NEAR(h, twips.height(), 0.01);
    float w2 = 0, h2 = 0;
    // Two equal lines keep the width of one and double the height, so the width is that of a line
    // and the heights add up.
    p.GetTextWidth(QStringLiteral("Quindaro\r\nQuindaro"), f, w2, h2);
    EXPECT_NEAR(w2, w, 0.01);
    EXPECT_NEAR(h2, 2 * h, 0.01);
    EXPECT_EQ(ErrorOf([&] { p.GetTextWidth(QStringLiteral("x"), 9, w, h); }), 9);
}

// Callers may hold a page longer than the collection that made it. Such a page must answer with
// error 91 wherever it needs its parent, instead of following a dead pointer. The test covers a
// page still in the collection at its end and one removed before.
TEST(Pages, APageOutlivingItsCollectionKnowsItsParentIsGone)
{
    std::shared_ptr<Page> kept, removed;
    {
        Pages p;
        kept = p.Add();
        removed = p.Add();
        p.Remove(2);
        EXPECT_EQ(removed->Parent(), &p);   // taken out, still knows its collection
    }
    for (const auto &page : {kept, removed}) {
        EXPECT_EQ(ErrorOf([&] { page->Parent(); }), 91);
        EXPECT_EQ(ErrorOf([&] { page->Enabled(); }), 91);
        // Font 0 means the active font, which belongs to the collection, so this text cannot be
        // resolved any more.
        EXPECT_EQ(ErrorOf([&] { page->DrawText(QStringLiteral("x"), 0, 0, 1, 1); }), 91);
    }
    kept->DrawText(QStringLiteral("x"), 0, 0, 1, 1, 0, -1, 0, 1);   // a named font needs no parent
    // One element: the refused DrawText above left nothing behind on the page.
    EXPECT_EQ(kept->Count(), 1);
}
