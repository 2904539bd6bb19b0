// A template's layout drawn on the viewer as keyed objects, and the style
// text that carries each object's look.
#include "reports/Page.h"
#include "reports/StyleText.h"
#include "reports/ViewPro.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace Quindaro;

namespace {

// Compared character for character, so the order of the entries and the single space before
// ForeColor are part of what is expected.
const QString kStileDefault = QStringLiteral(
    "FontName=15;ObjectFontName=\"Arial\";FontSize=10;FontBold=0;FontItalic=0;FontUnderline=0;"
    " ForeColor=0;ObjectBKColor=16777215;ObjectAlign=0;ObjectMarginHorz=0;ObjectMarginVert=0");

// Switches the default locale to Italian for one scope and puts the earlier one back on
// destruction, so later tests don't inherit the decimal comma.
class LocaleItaliano
{
public:
    LocaleItaliano() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~LocaleItaliano() { QLocale::setDefault(m_prima); }

private:
    // A default-constructed QLocale copies the current default, and members are initialised before
    // the constructor body runs, so this holds the locale from before the switch.
    QLocale m_prima;
};

// Fills a page with values that differ from one another, so that a swapped margin or size shows up
// in the checks.
void Modello(Page &p)
{
    p.setPageSize(ViewPro::kCartaPersonalizzata);
    p.setPageHeight(9000);
    p.setPageWidth(7000);
    p.setOrientation(ViewPro::kOrizzontale);
    p.setMarginTop(100);
    p.setMarginBottom(200);
    p.setMarginLeft(300);
    p.setMarginRight(400);
    p.setRowSpace(230);
    // Height comes before width in Add: 300, 3000 is drawn as 3000 wide and 300 high.
    p.FixedObjects()->Add(QStringLiteral("TITOLO"), QString(), 1, QStringLiteral("FATTURA"), 500, 400, 300, 3000);
    p.FixedObjects()->Add(QStringLiteral("RIGA"), QString(), 8, QString(), 0, 900, 0, 6000, QString(),
                          QStringLiteral("Arial"), 10, false, false, false, 0, 16777215, 2);
    p.VariableObjects()->Add(QStringLiteral("PAGINA"), QString(), 1, QStringLiteral("1"), 6000, 8000, 200, 500,
                             QString(), QStringLiteral("Arial"), 10, false, false, false, 0, 16777215, -1);
    p.RowObjects()->Add(QStringLiteral("DESCRIZIONE"), QString(), 12, QStringLiteral("testo"), 500, 3000);
    // The last two arguments are level 1 and alignment 2, and the 8.25 size gives the style text a
    // fraction to format.
    p.RowObjects()->Add(QStringLiteral("IMPORTO"), QString(), 1, QString(), 6000, 3000, 200, 1000, QString(),
                        QStringLiteral("Arial"), 8.25f, true, false, false, 255, 65535, 1, 2);
}

// Keys come back in the viewer's own order, so comparing the list checks the drawing sequence as
// well as presence.
QStringList Chiavi(const ViewPro &vp)
{
    QStringList k;
    for (const auto &o : vp.Oggetti())
        k << o.key;
    return k;
}

} // namespace

TEST(StyleText, TestoDelloStile)
{
    // Must be in force before StyleText runs, as the expected size is written 8,25 with a comma.
    LocaleItaliano it;
    Page p;
    Modello(p);
    EXPECT_EQ(StyleText(*p.FixedObjects()->Item(QStringLiteral("TITOLO"))), kStileDefault);
    EXPECT_EQ(StyleText(*p.RowObjects()->Item(QStringLiteral("IMPORTO"))),
              QStringLiteral("FontName=15;ObjectFontName=\"Arial\";FontSize=8,25;FontBold=1;FontItalic=0;"
                             "FontUnderline=0; ForeColor=255;ObjectBKColor=65535;ObjectAlign=2;"
                             "ObjectMarginHorz=0;ObjectMarginVert=0"));
}

TEST(DrawObjects, FissiEDiPaginaConLaCarta)
{
    Page p;
    Modello(p);
    ViewPro vp;
    // Page 3 and the VECCHIO object are leftovers that DrawObjects has to clear, ending on page 1
    // with only the template's keys.
    vp.setCurrentPage(3);
    vp.AddObject(QStringLiteral("VECCHIO"), 1, 0, 0, 1, 1, QString(), QString(), QString(), QString());
    p.DrawObjects(vp);

    EXPECT_EQ(vp.CurrentPage(), 1);
    EXPECT_EQ(Chiavi(vp), QStringList({"TITOLO", "RIGA", "PAGINA"}));   // no row objects
    const auto &t = vp.Oggetti()[0];
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(QRect(t.x, t.y, t.w, t.h), QRect(500, 400, 3000, 300));
    EXPECT_EQ(t.text, QStringLiteral("FATTURA"));
    EXPECT_TRUE(t.extra.isEmpty());
    EXPECT_EQ(t.style, kStileDefault);
    EXPECT_EQ(t.style2, QStringLiteral("ForeColor=0;BackColor=16777215"));
    // Only a level above 0 reaches the viewer.
    EXPECT_EQ(vp.Oggetti()[1].level, 2);
    // PAGINA was added with level -1, which arrives as 0.
    EXPECT_EQ(vp.Oggetti()[2].level, 0);

    EXPECT_EQ(vp.PaperKind(), 14);
    EXPECT_EQ(vp.PaperHeight(), 9000);
    EXPECT_EQ(vp.PaperWidth(), 7000);
    EXPECT_EQ(vp.PaperOrientation(), ViewPro::kOrizzontale);
    EXPECT_EQ(QList<qint32>({vp.PaperMarginTop(), vp.PaperMarginBottom(), vp.PaperMarginLeft(), vp.PaperMarginRight()}),
              QList<qint32>({100, 200, 300, 400}));
    EXPECT_EQ(vp.LineSpacing(), 230.0f);
    EXPECT_FALSE(vp.DocCompleto());

    // A known paper kind keeps its own size, whatever the template's sizes say.
    p.setPageSize(ViewPro::kCartaA4);
    p.DrawObjects(vp);
    // The page still says 7000, so 11906 can only come from the A4 kind: 210 mm / 25.4 * 1440 is
    // about 11906 twips.
    EXPECT_EQ(vp.PaperWidth(), 11906);
    // Drawing again replaces the earlier objects; adding to them would give 6.
    EXPECT_EQ(Chiavi(vp).size(), 3);
}

TEST(DrawObjects, RigheMostrateENascoste)
{
    Page p;
    Modello(p);
    ViewPro vp;
    // A5 and 99 differ from the template's custom paper and 230 spacing, so any paper set-up done
    // by DrawRowObjects would overwrite them visibly.
    vp.setPaperKind(ViewPro::kCartaA5);
    vp.setLineSpacing(99);
    p.DrawRowObjects(vp);
    EXPECT_EQ(Chiavi(vp), QStringList({"DESCRIZIONE", "IMPORTO"}));
    EXPECT_EQ(vp.Oggetti()[0].y, 3000);                // at the template place, not moved by a row
    EXPECT_EQ(vp.Oggetti()[1].level, 1);
    EXPECT_EQ(vp.PaperKind(), ViewPro::kCartaA5);      // no paper set-up
    EXPECT_EQ(vp.LineSpacing(), 99.0f);

    // The whole picture takes both; hiding leaves the rest in place and
    // passes row keys the viewer never received without harm.
    p.DrawObjects(vp);
    // Rows must follow DrawObjects, which empties the viewer first; the other way round they would
    // be lost. Three objects plus two rows make 5.
    p.DrawRowObjects(vp);
    EXPECT_EQ(Chiavi(vp).size(), 5);
    p.HideRowObjects(vp);
    EXPECT_EQ(Chiavi(vp), QStringList({"TITOLO", "RIGA", "PAGINA"}));
    p.HideRowObjects(vp);
    EXPECT_EQ(Chiavi(vp).size(), 3);
}
