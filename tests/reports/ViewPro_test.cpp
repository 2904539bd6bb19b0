// The report viewer measures with the page engine's own routine and turns each
// drawing call into the display-list item the engine paints.
#include "reports/ViewPro.h"

#include <gtest/gtest.h>

#include <cmath>

using Quindaro::ViewPro;

namespace {

// Style text is a run of Key=value fields split by semicolons. ForeColor has a space in front of
// it, so whatever reads the text must accept one there.
const QString kStileBase = QStringLiteral(
    "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;"
    " ForeColor=0;ObjectBKColor=16777215;ObjectAlign=0;ObjectMarginHorz=0;ObjectMarginVert=0");

// The size is passed as text so a test can write it with a decimal comma or a point. Each arg()
// fills the lowest placeholder still open, so the chain follows the order of the text, not of the
// parameters: align comes third in the signature but fills %5, after fore and back.
QString Stile(const QString &size, int bold, int align, int fore = 0, int back = 16777215, int mh = 0)
{
    return QStringLiteral("FontName=15;ObjectFontName=\"Arial\";FontSize=%1;FontBold=%2;FontItalic=0;"
                          "FontUnderline=0; ForeColor=%3;ObjectBKColor=%4;ObjectAlign=%5;"
                          "ObjectMarginHorz=%6;ObjectMarginVert=0")
        .arg(size).arg(bold).arg(fore).arg(back).arg(align).arg(mh);
}

// The reference width, left unrounded; callers round it themselves before comparing it with the
// viewer's whole numbers.
double LarghezzaMotore(const PageEngine::Font &f, const QString &text)
{
    return PageEngine::MeasureText(text, PageEngine::MakeFont(f)).width();
}

} // namespace

TEST(ViewPro, LaStileArrivaAlCarattereDelMotore)
{
    ViewPro vp;
    vp.SetStyle(Stile(QStringLiteral("8,25"), 1, 2, 255, 65535));
    const PageEngine::Font &f = vp.FontCorrente();
    EXPECT_EQ(f.face, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(f.points, 8.25);
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(vp.Allineamento(), 2);
    vp.PlotText(5000, 100, QStringLiteral("x"));
    // Plotting needs no StartDoc here: a new viewer already has a first page to take the item. The
    // item carries the colours of the style in force when it was drawn.
    const PageEngine::Item &it = vp.Pagine()[0].items.back();
    EXPECT_EQ(it.fore, 255);
    EXPECT_EQ(it.back, 65535);
    // The same look again reuses its place in the font table.
    const size_t fonts = vp.Fonts().size();
    // Alignment, colours and the decimal sign differ from the first style, yet the table must not
    // grow: "8,25" and "8.25" are one size, and only the look of the letters counts.
    vp.SetStyle(Stile(QStringLiteral("8.25"), 1, 0));
    EXPECT_EQ(vp.Fonts().size(), fonts);
}

TEST(ViewPro, LeMisureSonoQuelleDelMotore)
{
    struct Caso
    {
        QString size;
        int bold;
        QString text;
    };
    const Caso casi[] = {
        {QStringLiteral("10"), 0, QStringLiteral("Totale documento")},
        {QStringLiteral("8,25"), 1, QStringLiteral("CONTINUA ---->")},
        {QStringLiteral("14"), 0, QStringLiteral("WWW iii 1.234,56")},
        {QStringLiteral("10"), 0, QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.text.toStdString());
        ViewPro vp;
        vp.SetStyle(Stile(c.size, c.bold, 1));
        const double engine = LarghezzaMotore(vp.FontCorrente(), c.text);
        vp.setObjectText(c.text);
        // Setting the text is enough to update the width. nearbyint rounds halves to even by
        // default, so 10.5 gives 10, where qRound would give 11.
        EXPECT_EQ(vp.ObjectWidth(), qint32(std::nearbyint(engine)));
        EXPECT_EQ(vp.ObjectWidth() > 0, !c.text.isEmpty());
        // Centred over a box: the text's middle falls on the box's middle.
        const qint32 x = 1000, w = 4000;
        // The offset is added to the middle of the box, 1000 + 4000 / 2 = 3000, to get the x
        // handed to PlotText.
        const qint32 tx = qint32(std::nearbyint(x + w / 2.0 + vp.CentreOffset(c.text)));
        vp.PlotText(tx, 500, c.text);
        const PageEngine::Item &it = vp.Pagine()[0].items.back();
        // One unit of slack covers the rounding of the position and of the item's whole-number
        // box.
        EXPECT_NEAR(it.x + it.w / 2.0, x + w / 2.0, 1.0);
        // The box holds the text on one line, as the engine lays it out.
        const auto lines = PageEngine::LayoutText(c.text, PageEngine::MakeFont(vp.FontCorrente()),
                                                  QRectF(it.x, it.y, it.w, it.h), it.flags);
        // At most one, not exactly one, because the empty text may give no line at all.
        EXPECT_LE(lines.size(), size_t(1));
    }
}

TEST(ViewPro, ITestiSiAllineanoAlPuntoDato)
{
    ViewPro vp;
    const QString t = QStringLiteral("Imponibile");
    vp.SetStyle(Stile(QStringLiteral("10"), 0, 0, 0, 16777215, 30));
    vp.PlotText(2000, 700, t);
    // The margin goes back to 0, so the right edge can be checked against 9000 exactly. The text
    // already drawn keeps its own margin of 30.
    vp.SetStyle(Stile(QStringLiteral("10"), 0, 2));
    vp.PlotText(9000, 700, t);
    const auto &items = vp.Pagine()[0].items;
    ASSERT_EQ(items.size(), size_t(2));
    EXPECT_EQ(items[0].kind, PageEngine::Item::Text);
    EXPECT_EQ(items[0].x, 2030);           // left edge, inside the margin
    EXPECT_EQ(items[0].y, 700);
    EXPECT_EQ(items[0].back, PageEngine::kNoColor);   // white paper needs no painting
    EXPECT_EQ(items[0].text, t);
    EXPECT_EQ(items[1].x + items[1].w, 9000);         // right edge
    EXPECT_EQ(items[1].flags & PageEngine::kAlignRight, PageEngine::kAlignRight);
}

TEST(ViewPro, LineeRettangoliImmaginiEPagine)
{
    ViewPro vp;
    vp.setPaperKind(ViewPro::kCartaPersonalizzata);
    EXPECT_EQ(vp.PaperKind(), 14);
    vp.setPaperHeight(8000);
    vp.setPaperWidth(6000);
    vp.setPaperOrientation(ViewPro::kOrizzontale);
    vp.StartDoc();
    vp.SetStyle(kStileBase);
    vp.PlotLine(100, 200, 3000, 200);
    vp.PlotBox(100, 300, 2000, 500);
    QImage logo(10, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    vp.setObjectLeft(50);
    vp.setObjectTop(60);
    vp.setObjectWidth(700);
    vp.setObjectHeight(800);
    // Setting the picture is what draws it, so the position and size must be set first.
    vp.setObjectPicture(logo);
    vp.setObjectPicture(QImage());   // a picture that could not be read adds nothing
    // This reference is used only until NewPage; the later checks fetch the pages again, since
    // adding one may move them.
    const auto &p1 = vp.Pagine()[0];
    EXPECT_EQ(p1.width, 8000);       // landscape swaps the sheet
    EXPECT_EQ(p1.height, 6000);
    ASSERT_EQ(p1.items.size(), size_t(3));
    EXPECT_EQ(p1.items[0].kind, PageEngine::Item::Line);
    EXPECT_EQ(p1.items[0].w, 3000);  // the end point
    EXPECT_EQ(p1.items[1].kind, PageEngine::Item::Box);
    EXPECT_EQ(p1.items[1].h, 500);
    EXPECT_EQ(p1.items[2].kind, PageEngine::Item::Picture);
    EXPECT_EQ(QRect(p1.items[2].x, p1.items[2].y, p1.items[2].w, p1.items[2].h), QRect(50, 60, 700, 800));

    vp.EndPage();
    vp.NewPage();
    EXPECT_EQ(vp.CurrentPage(), 2);
    vp.PlotText(0, 0, QStringLiteral("pagina 2"));
    vp.EndDoc();
    EXPECT_TRUE(vp.DocCompleto());
    EXPECT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.Pagine()[0].items.size(), size_t(3));
    EXPECT_EQ(vp.Pagine()[1].items.size(), size_t(1));

    vp.setPaperKind(ViewPro::kCartaA4);
    EXPECT_EQ(vp.PaperKind(), ViewPro::kCartaA4);
    // 210 mm in twips. Landscape is still set, so the getter reports the unturned sheet.
    EXPECT_EQ(vp.PaperWidth(), 11906);
    vp.setPaperKind(77);             // a kind not known: the size given by hand
    EXPECT_EQ(vp.PaperKind(), 14);
}

TEST(ViewPro, OggettiConChiave)
{
    ViewPro vp;
    vp.AddObject(QStringLiteral("A"), 1, 1, 2, 3, 4, QStringLiteral("a"), QString(), kStileBase, QString());
    vp.AddObject(QStringLiteral("B"), 8, 1, 2, 3, 4, QString(), QString(), kStileBase, QString());
    vp.SetObjectLevel(QStringLiteral("B"), 3);
    vp.RemoveObject(QStringLiteral("A"));
    // Removing a key that is not there is no error and leaves the others alone.
    vp.RemoveObject(QStringLiteral("nessuno"));
    ASSERT_EQ(vp.Oggetti().size(), size_t(1));
    // B moved from second place to first and kept its level, so objects are found by key, not by
    // position.
    EXPECT_EQ(vp.Oggetti()[0].key, QStringLiteral("B"));
    EXPECT_EQ(vp.Oggetti()[0].level, 3);
    vp.ClearObjects();
    EXPECT_TRUE(vp.Oggetti().empty());
}
