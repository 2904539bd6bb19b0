// The grid print: the fit rule, the pages it builds from a grid, and the
// window driven with real keys and clicks.
#include "lists/frmPrintIGrid.h"

#include "controls/button/vkMultiButton.h"
#include "platform/ClassRegistry.h"
#include "platform/iGrid.h"
#include "preview/FontMap.h"
#include "preview/Pages.h"
#include "preview/Preview.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>

using namespace frmPrintIGrid;

namespace {


// A grid of three columns 100, 200 and 80 pixels wide, the last right-aligned.
std::unique_ptr<iGrid> Griglia(int righe)
{
    // The widths add up to 380 px, the numbers behind the worked example of the fit rule. Rows are
    // counted from 1 and the grid starts empty, so row r is the one AddRow has just added. Zero
    // rows leave the columns alone, and a test can add its own.
    auto g = std::make_unique<iGrid>();
    g->AddCol(QStringLiteral("COD"), QStringLiteral("Codice"));
    g->AddCol(QStringLiteral("DES"), QStringLiteral("Descrizione"));
    g->AddCol(QStringLiteral("QTA"), QStringLiteral("Quantità"));
    g->SetColWidth(QStringLiteral("COD"), 100);
    g->SetColWidth(QStringLiteral("DES"), 200);
    g->SetColWidth(QStringLiteral("QTA"), 80);
    g->SetColAlign(QStringLiteral("QTA"), iGridTextFlags::kRight);
    for (int r = 1; r <= righe; ++r) {
        g->AddRow();
        g->SetCellValue(r, QStringLiteral("COD"), QStringLiteral("C%1").arg(r));
        g->SetCellValue(r, QStringLiteral("DES"), QStringLiteral("Articolo %1").arg(r));
        g->SetCellValue(r, QStringLiteral("QTA"), r);
    }
    return g;
}

QList<CampoStampa> Tutti()
{
    // The check mark is left to its default, and the page tests count on that default being
    // checked. The order of this list is the printing order, whatever the order of the columns in
    // the grid.
    return {{QStringLiteral("COD"), QStringLiteral("Codice")},
            {QStringLiteral("DES"), QStringLiteral("Descrizione")},
            {QStringLiteral("QTA"), QStringLiteral("Quantità")}};
}

// The text elements of a page, in drawing order.
std::vector<Pagora::PageElement> Testi(const Pagora::Page &p)
{
    // The elements are copied, so positions in the result count texts alone and the rules drawn
    // between them do not shift the index.
    std::vector<Pagora::PageElement> out;
    for (const auto &e : p.Elements())
        if (e.Type == qint16(Pagora::ElementType::Text))
            out.push_back(e);
    return out;
}

const Pagora::PageElement *Testo(const Pagora::Page &p, const QString &t)
{
    // The whole text must match, so "T" finds a title and not a longer text that holds a T. The
    // first match in drawing order wins. The result points at an element instead of copying it, so
    // the pages must still be alive when it is used; null means that nothing on the page has that
    // text.
    for (const auto &e : p.Elements())
        if (e.Type == qint16(Pagora::ElementType::Text) && e.Text == t)
            return &e;
    return nullptr;
}

void VicinoCm(qint32 px, double cm)
{
    // Elements hold whole pixels while the rule works in centimetres. Rounding moves a position by
    // up to half a pixel, hence the tolerance of 0.51.
    EXPECT_NEAR(px, cm * Pagora::Pages::PixelsPerUnit(7), 0.51) << "atteso " << cm << " cm";
}

TEST(PrintIGrid, TheFitRuleChoosesFontOrientationAndScale)
{
    // The worked example: 100/200/80 px, h = 0.7, a page 19.5 cm wide.
    const Adattamento es = RegolaAdattamento({100, 200, 80}, 0.7f, 19.5f);
    // At font 10 the total is 2 x 0.7 for the margins, 15 x 380 / 428 = 13.318 for the columns and
    // 3 x 0.2 for the gaps, 15.318 cm in all. That fits in 19.5, and half of what is left is o =
    // 2.0911. The first column then starts at h + o = 2.7911, the number the page test below uses
    // again.
    EXPECT_EQ(es.f, 10);
    EXPECT_FLOAT_EQ(es.r, 0.5f);
    EXPECT_FLOAT_EQ(es.s, 1.25f);
    EXPECT_NEAR(es.o, 2.0911, 5e-4);
    EXPECT_NEAR(0.7 + es.o, 2.7911, 5e-4);
    EXPECT_FALSE(es.orizzontale);

    // The cases follow the order in which the rule gives way: font 10 upright, font 8 upright,
    // font 10 on its side, font 8 on its side, and last a scale below 1. Two columns of 357 px
    // with h = 0.5 need 21.42 cm even at font 8, more than 19, but at font 10 they need 26.42,
    // which fits in 29.7.
    struct Caso
    {
        const char *nome;
        QList<int> pixel;
        float h, W;
        float f;
        bool orizzontale;
        bool ridotta;
    };
    // One column of 428 px is 15 cm at font 10 and 12 cm at font 8.
    const Caso casi[] = {
        {"font 10, total equal to the width", {428}, 0, 15.2f, 10, false, false},
        {"font 8 in portrait", {428}, 0, 14.0f, 8, false, false},
        {"landscape at font 10", {357, 357}, 0.5f, 19.0f, 10, true, false},
        {"landscape at font 8", {428, 428}, 0.5f, 21.0f, 8, true, false},
        {"too wide even so: shrunk to the width", {1000, 1000}, 0.7f, 19.5f, 8, true, true},
        {"nothing checked", {}, 0.7f, 19.5f, 10, false, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const Adattamento a = RegolaAdattamento(c.pixel, c.h, c.W);
        // The totals are worked out again here from the pixels: both margins, then for each column
        // its width at that font plus a gap of 0.2 cm. For one column of 428 px and no margin this
        // gives T10 = 15.2 and T8 = 12.2, so a width of 15.2 still takes font 10 and 14.0 takes
        // font 8.
        float T8 = 2 * c.h, T10 = 2 * c.h;
        for (int p : c.pixel) {
            T8 += 15.0f * p / 535 + 0.2f;
            T10 += 15.0f * p / 428 + 0.2f;
        }
        // On its side the page is 29.7 cm wide whatever width was passed in, so the offset and the
        // scale are measured against that number.
        const float W = c.orizzontale ? 29.7f : c.W;
        EXPECT_EQ(a.orizzontale, c.orizzontale);
        EXPECT_FLOAT_EQ(a.W, W);
        EXPECT_EQ(a.f, c.f);
        EXPECT_FLOAT_EQ(a.r, c.f == 10 ? 0.5f : 0.4f);
        if (c.ridotta) {
            // Two columns of 1000 px need T8 = 57.87 cm, so the scale is 29.7 / 57.87 = 0.513. The
            // shrunk table takes the full width and no room is left to centre it, hence an offset
            // of zero.
            EXPECT_NEAR(a.s, 29.7f / T8, 1e-5);
            EXPECT_EQ(a.o, 0);
        } else {
            EXPECT_FLOAT_EQ(a.s, c.f == 10 ? 1.25f : 1.0f);
            // What is left over is split evenly between the two sides. With nothing checked the
            // total is the margins alone, 1.4 cm, and o = (19.5 - 1.4) / 2 = 9.05.
            EXPECT_NEAR(a.o, (W - (c.f == 10 ? T10 : T8)) / 2, 1e-4);
            EXPECT_GE(a.o, 0);
        }
    }
}

TEST(PrintIGrid, ThePagesOfTheWorkedExample)
{
    auto g = Griglia(3);
    Pagora::Pages pages;
    CostruisciPagine(pages, *g, Tutti(), 0.7f, 0.7f, 19.5f, 28.0f, QStringLiteral("Giacenze"), QDate(2026, 3, 9));
    // This has to stop the test on failure, because the next lines take the first page without
    // looking.
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_FALSE(pages.Landscape());
    const Pagora::Page &p = *pages.pages()[0];

    const auto *titolo = Testo(p, QStringLiteral("Giacenze"));
    ASSERT_TRUE(titolo);
    // The title lies in a box 20 cm wide centred on the page. With a width of 19.5 the box starts
    // at 9.75 - 10 = -0.25 cm, so a negative left edge is expected here.
    VicinoCm(titolo->Left, 19.5 / 2 - 10);
    VicinoCm(titolo->Top, 0.7);
    VicinoCm(titolo->Width, 20);
    EXPECT_EQ(titolo->Aligment, 0);
    // An element carries only an index; face, size and weight are found through the font map of
    // the pages that built it.
    const auto fTitolo = pages.fontMap().at(titolo->FontIndex);
    EXPECT_EQ(fTitolo->FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(fTitolo->Size(), 12);
    EXPECT_TRUE(fTitolo->Bold);

    const auto *data = Testo(p, QStringLiteral("09/03/2026"));
    ASSERT_TRUE(data);
    // The date box starts 2 cm plus the margin before the right edge: 19.5 - 2 - 0.7 = 16.8 cm.
    VicinoCm(data->Left, 19.5 - 2 - 0.7);
    const auto *pag = Testo(p, QStringLiteral("pag.  1"));
    ASSERT_TRUE(pag);
    VicinoCm(pag->Top, 0.7 + 0.5);
    EXPECT_EQ(pages.fontMap().at(pag->FontIndex)->Size(), 10);
    EXPECT_TRUE(pages.fontMap().at(pag->FontIndex)->Bold);

    // Headings at v + 1.1, right-aligned only for the right-aligned column.
    const auto *hCod = Testo(p, QStringLiteral("Codice"));
    const auto *hQta = Testo(p, QStringLiteral("Quantità"));
    ASSERT_TRUE(hCod && hQta);
    VicinoCm(hCod->Left, 2.7911);
    VicinoCm(hCod->Top, 1.8);
    EXPECT_EQ(hCod->Aligment, 4);
    EXPECT_EQ(hQta->Aligment, 2);

    // Rows in Arial 10 at 1.25 x w8, 0.5 cm apart, from v + 1.7.
    const auto *c1 = Testo(p, QStringLiteral("C1"));
    const auto *d1 = Testo(p, QStringLiteral("Articolo 1"));
    const auto *c2 = Testo(p, QStringLiteral("C2"));
    ASSERT_TRUE(c1 && d1 && c2);
    VicinoCm(c1->Left, 2.7911);
    VicinoCm(c1->Top, 2.4);
    // The width at font 8 is 15 x 100 / 535 = 2.8037 cm, and font 10 stretches it by 1.25 to
    // 3.5047. The second column therefore starts at 2.7911 + 3.5047 + 0.2 = 6.4958 cm.
    VicinoCm(c1->Width, 1.25 * 2.8037);
    VicinoCm(c1->Height, 0.5);
    VicinoCm(d1->Left, 2.7911 + 1.25 * 2.8037 + 0.2);
    VicinoCm(c2->Top, 2.9);
    const auto fRiga = pages.fontMap().at(c1->FontIndex);
    EXPECT_EQ(fRiga->Size(), 10);
    EXPECT_FALSE(fRiga->Bold);

    // Two rules, from h to W - h at v + 1 and v + 1.6.
    std::vector<Pagora::PageElement> linee;
    for (const auto &e : p.Elements())
        if (e.Type == qint16(Pagora::ElementType::Line))
            linee.push_back(e);
    ASSERT_EQ(linee.size(), 2u);
    VicinoCm(linee[0].Left, 0.7);
    VicinoCm(linee[0].Top, 1.7);
    VicinoCm(linee[1].Top, 2.3);
}

TEST(PrintIGrid, PageBreaksRepeatTheHeadingsAndLeaveNoEmptyPage)
{
    // v = 0.5, H = 6: rows from 2.2 cm, 0.5 cm high; a row whose bottom
    // reaches H - v - 0.5 = 5 ends the page: 6 rows a page (2.2 + 6 x 0.5 =
    // 5.2 >= 5 after the 6th, 4.7 after the 5th).
    struct Caso
    {
        int righe;
        int pagine;
    };
    // Six and twelve rows fill their pages exactly and must not open another one. With 67 rows,
    // eleven pages take 66 and the twelfth holds a single row. A grid without rows gives no page
    // at all, not even one with headings.
    for (const Caso c : {Caso{0, 0}, Caso{1, 1}, Caso{6, 1}, Caso{7, 2}, Caso{12, 2}, Caso{67, 12}}) {
        SCOPED_TRACE(c.righe);
        auto g = Griglia(c.righe);
        Pagora::Pages pages;
        CostruisciPagine(pages, *g, Tutti(), 0.5f, 0.5f, 19.5f, 6.0f, QStringLiteral("T"), QDate(2026, 1, 2));
        ASSERT_EQ(pages.Count(), c.pagine);
        int righeStampate = 0;
        for (int i = 0; i < pages.Count(); ++i) {
            const Pagora::Page &p = *pages.pages()[size_t(i)];
            EXPECT_TRUE(Testo(p, QStringLiteral("T")));
            EXPECT_TRUE(Testo(p, QStringLiteral("Codice")));
            EXPECT_TRUE(Testo(p, QStringLiteral("pag.  ") + QString::number(i + 1)));
            // The description appears once in each row and its heading does not begin with
            // "Articolo ", so counting these texts counts rows. The sum over the pages then shows
            // that no row is lost or printed twice at a break.
            int qui = 0;
            for (const auto &e : Testi(p))
                if (e.Text.startsWith(QLatin1String("Articolo ")))
                    ++qui;
            EXPECT_GT(qui, 0);
            EXPECT_LE(qui, 6);
            righeStampate += qui;
        }
        EXPECT_EQ(righeStampate, c.righe);
        if (c.righe == 7)
            EXPECT_TRUE(Testo(*pages.pages()[1], QStringLiteral("C7")));
    }
}

TEST(PrintIGrid, TickCellsHiddenRowsAndUncheckedColumns)
{
    auto g = Griglia(0);
    g->AddCol(QStringLiteral("OK"), QStringLiteral("Pagato"));
    g->SetColCellType(QStringLiteral("OK"), iGridCellType::Check);
    // The four values cover true, false, unset and -1. True and -1 both print an X, while false
    // and unset print an empty text that is still an element of the page, so each row keeps its
    // place in the list checked below.
    const QVariant valori[] = {QVariant(true), QVariant(false), QVariant(), QVariant(-1)};
    for (int r = 1; r <= 4; ++r) {
        g->AddRow();
        g->SetCellValue(r, QStringLiteral("COD"), QStringLiteral("R%1").arg(r));
        g->SetCellValue(r, QStringLiteral("OK"), valori[r - 1]);
    }
    g->SetRowVisible(2, false);
    // The tick column comes first here although it is the last one in the grid, so the expected
    // texts also show that the list decides the order.
    QList<CampoStampa> campi = {{QStringLiteral("OK"), QStringLiteral("Pagato")},
                                {QStringLiteral("COD"), QStringLiteral("Codice")},
                                {QStringLiteral("DES"), QStringLiteral("Descrizione"), false}};
    Pagora::Pages pages;
    CostruisciPagine(pages, *g, campi, 0.7f, 0.7f, 19.5f, 28.0f, QStringLiteral("T"), QDate(2026, 1, 2));
    ASSERT_EQ(pages.Count(), 1);
    const auto testi = Testi(*pages.pages()[0]);
    // After title, date, page number and two headings: one tick text and
    // one code per row, the hidden row included, in list order.
    QStringList righe;
    for (size_t i = 5; i < testi.size(); ++i)
        righe << testi[i].Text;
    EXPECT_EQ(righe, (QStringList{"X", "R1", "", "R2", "", "R3", "X", "R4"}));
    EXPECT_FALSE(Testo(*pages.pages()[0], QStringLiteral("Descrizione")));
}

TEST(PrintIGrid, NoColumnCheckedStillPrintsTheFrameOfEveryPage)
{
    auto g = Griglia(7);
    QList<CampoStampa> campi = Tutti();
    for (auto &c : campi)
        c.checked = false;
    Pagora::Pages pages;
    CostruisciPagine(pages, *g, campi, 0.5f, 0.5f, 19.5f, 6.0f, QStringLiteral("T"), QDate(2026, 1, 2));
    // Rows take up height even when none of their cells is drawn. At six rows a page, seven rows
    // still need a second page.
    ASSERT_EQ(pages.Count(), 2);
    for (const auto &p : pages.pages()) {
        EXPECT_EQ(Testi(*p).size(), 3u);   // title, date, page number
        EXPECT_EQ(p->Count(), 5);          // and the two rules
    }
}

TEST(PrintIGrid, MarginNumbersAndExportNames)
{
    // The number at the start of the text counts and the rest is dropped: "3x" is 3, and "1,5" is
    // 1 because a comma ends the number. Leading spaces are skipped, a minus sign is kept, and a
    // text that does not start with a number gives 0.
    const struct
    {
        const char *testo;
        double numero;
    } margini[] = {{"7", 7}, {"ab", 0}, {"", 0}, {" 5", 5}, {"1.5", 1.5}, {"3x", 3}, {"1,5", 1}, {"-2", -2}};
    for (const auto &m : margini)
        EXPECT_EQ(NumeroMargine(QString::fromLatin1(m.testo)), m.numero) << m.testo;

    // The extension is added unless the name already ends with it in capitals or small letters.
    // The whole ending is compared: "p.html" does not end in ".htm" and becomes "p.html.htm", and
    // a ".csv" name saved as text gets ".txt" after it.
    const struct
    {
        const char *nome;
        int formato;
        const char *atteso;
    } nomi[] = {{"lista", 3, "lista.csv"}, {"LISTA.CSV", 3, "LISTA.CSV"}, {"ab", 3, "ab.csv"},
                {"pagina", 4, "pagina.htm"}, {"p.HTM", 4, "p.HTM"}, {"p.html", 4, "p.html.htm"},
                {"testo", 2, "testo.txt"}, {"x.csv", 2, "x.csv.txt"}};
    for (const auto &n : nomi)
        EXPECT_EQ(NomeEsportazione(QString::fromLatin1(n.nome), n.formato), QString::fromLatin1(n.atteso));
}

// ---- the window ----

const QString kLibreriaPreview = QStringLiteral("libPagora.so");

QString LibreriaInstallata() { return QDir(TestEnv::programFolder()).filePath(kLibreriaPreview); }

// The preview library beside this test's program, registered as the build
// registers it. A link rather than a copy: the test already runs the built
// library, and one library loaded twice would make two unrelated classes.
void RegistraPreview()
{
    const QString registro = QDir(TestEnv::programFolder()).filePath(QStringLiteral("classes.ini"));
    // A link left by an earlier test must go first, since QFile::link fails when the name is
    // already taken.
    QFile::remove(LibreriaInstallata());
    ASSERT_TRUE(QFile::link(QDir(TestEnv::builtProgramFolder()).filePath(kLibreriaPreview), LibreriaInstallata()));
    // An ASSERT leaves only this function, but googletest counts it as a fatal failure of SetUp
    // and does not run the test body, so no window test starts without its library.
    ASSERT_TRUE(ClassRegistry::RegisterClass(
        registro, {QStringLiteral("Pagora.Preview"), QStringLiteral("{6C1F2B7E-3D4A-4E8B-9A51-0F27C3D8B964}"),
                   kLibreriaPreview}));
}

// The library's printer writes to a PDF file for the test, and is put back.
class StampaSuPdf
{
public:
    // The printer is held by reference: the settings made here change the one object that the
    // library prints with, which is how the output of a test reaches the file. The test must
    // therefore create this object before it asks for the page area or prints.
    StampaSuPdf() : m_printer(Pagora::CurrentPrinter())
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath(QStringLiteral("stampa.pdf")));
        m_printer.setPageSize(QPageSize(QPageSize::A4));
    }
    ~StampaSuPdf()
    {
        // The body of the destructor runs before the members are destroyed, so the printer has let
        // go of the file name by the time the temporary folder is deleted.
        m_printer.setOutputFileName(QString());
        m_printer.setOutputFormat(QPrinter::NativeFormat);
    }
    QString file() const { return m_printer.outputFileName(); }

private:
    QTemporaryDir m_dir;
    QPrinter &m_printer;
};

class FinestraStampa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The captions are written before the test body creates any window. The context is a
        // member of the fixture, so it already exists here, and googletest builds a new fixture
        // for each test.
        TestEnv::writeLanguageFile({{"CAMPIDASTAMPARE", "Campi da stampare"},
                                    {"MARGINEORIZ", "Margine orizzontale"},
                                    {"MARGINEVERT", "Margine verticale"},
                                    {"IMPOSTASTAMPANTE", "Imposta stampante"},
                                    {"STAMPADATI", "Stampa dati"},
                                    {"ANNULLA", "Annulla"}});
        RegistraPreview();
    }
    AppContext m_ctx;
};

TEST_F(FinestraStampa, OnlyVisibleColumnsAreListedCheckedAndKeylessOnesGetTheirHeader)
{
    auto g = Griglia(1);
    g->SetColVisible(QStringLiteral("DES"), false);
    // The index returned by AddCol is kept because the column has no key to look it up by until
    // Carica gives it one.
    const int senzaChiave = g->AddCol(QString(), QStringLiteral("Nota"));
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("T"));
    const auto campi = f.Campi();
    ASSERT_EQ(campi.size(), 3);
    EXPECT_EQ(campi[0].key, QStringLiteral("COD"));
    EXPECT_EQ(campi[1].key, QStringLiteral("QTA"));
    EXPECT_EQ(campi[2].key, QStringLiteral("Nota"));
    for (const auto &c : campi)
        EXPECT_TRUE(c.checked);
    // The caller's grid now knows the column by its header.
    EXPECT_EQ(g->ColKey(senzaChiave), QStringLiteral("Nota"));
    auto *ls = f.findChild<QListWidget *>(QStringLiteral("lsFields"));
    ASSERT_TRUE(ls);
    // No entry is current after loading, so there is nothing to move and both buttons start
    // disabled.
    EXPECT_EQ(ls->currentRow(), -1);
    EXPECT_FALSE(f.findChild<vkMultiButton *>(QStringLiteral("cmdUp"))->isEnabled());
    EXPECT_FALSE(f.findChild<vkMultiButton *>(QStringLiteral("cmdDown"))->isEnabled());
}

TEST_F(FinestraStampa, UpAndDownMoveTextCheckAndKeyTogether)
{
    auto g = Griglia(1);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("T"));
    f.show();
    auto *ls = f.findChild<QListWidget *>(QStringLiteral("lsFields"));
    auto *su = f.findChild<vkMultiButton *>(QStringLiteral("cmdUp"));
    auto *giu = f.findChild<vkMultiButton *>(QStringLiteral("cmdDown"));
    // Untick the second entry with the space bar, then move it up by a click.
    ls->setFocus();
    // With no current entry the first Down goes to row 0 and the second to row 1. Row 1 of three
    // has a neighbour on both sides, which is why both buttons are enabled below.
    QTest::keyClick(ls, Qt::Key_Down);
    QTest::keyClick(ls, Qt::Key_Down);
    ASSERT_EQ(ls->currentRow(), 1);
    QTest::keyClick(ls, Qt::Key_Space);
    EXPECT_TRUE(su->isEnabled());
    EXPECT_TRUE(giu->isEnabled());
    QTest::mouseClick(su, Qt::LeftButton);
    // This is a copy of the list as it stands now, so it has to be asked for again after the next
    // move.
    auto campi = f.Campi();
    EXPECT_EQ(campi[0].key, QStringLiteral("DES"));
    EXPECT_EQ(campi[0].header, QStringLiteral("Descrizione"));
    EXPECT_FALSE(campi[0].checked);
    EXPECT_TRUE(campi[1].checked);
    // The current row follows the moved entry to the top, where Up is disabled. It also lets the
    // click on Down carry the same entry back.
    EXPECT_EQ(ls->currentRow(), 0);
    EXPECT_FALSE(su->isEnabled());
    // And back down: the list is as it was.
    QTest::mouseClick(giu, Qt::LeftButton);
    campi = f.Campi();
    EXPECT_EQ(campi[0].key, QStringLiteral("COD"));
    EXPECT_EQ(campi[1].key, QStringLiteral("DES"));
    EXPECT_FALSE(campi[1].checked);
    EXPECT_EQ(ls->currentRow(), 1);
    // The last entry cannot go further down.
    QTest::keyClick(ls, Qt::Key_End);
    EXPECT_FALSE(giu->isEnabled());
}

TEST_F(FinestraStampa, AMarginBoxShowsTheNumberItReadsAsWhenLeft)
{
    auto g = Griglia(1);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("T"));
    f.show();
    // Qt moves the keyboard focus only inside the active window. Without this the boxes would not
    // lose focus, and the text would not be read again on leaving.
    QApplication::setActiveWindow(&f);
    auto *hor = f.findChild<QLineEdit *>(QStringLiteral("txMargHor"));
    auto *vert = f.findChild<QLineEdit *>(QStringLiteral("txMargVert"));
    EXPECT_EQ(hor->text(), QStringLiteral("7"));
    EXPECT_EQ(vert->text(), QStringLiteral("7"));
    hor->setFocus();
    hor->selectAll();
    QTest::keyClicks(hor, QStringLiteral("abc"));
    EXPECT_EQ(hor->text(), QStringLiteral("ab"));   // two characters at most
    vert->setFocus();
    // The text is replaced on leaving the box, not while typing: "ab" stood until the focus moved
    // on, and it reads as 0. In the same way "4x" becomes 4 below.
    EXPECT_EQ(hor->text(), QStringLiteral("0"));
    vert->selectAll();
    QTest::keyClicks(vert, QStringLiteral("4x"));
    hor->setFocus();
    EXPECT_EQ(vert->text(), QStringLiteral("4"));
}

TEST_F(FinestraStampa, WithoutAPrinterTheWindowSaysSoAndStaysOpen)
{
    // The message appears only where no printer is installed, so on other machines there is
    // nothing to check.
    if (Pagora::HasPrinter())
        GTEST_SKIP() << "a printer is installed here";
    auto g = Griglia(1);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("T"));
    f.show();
    QTest::mouseClick(f.findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Non risulta installata alcuna stampante"));
    EXPECT_TRUE(f.isVisible());
}

QWidget *Visibile(const char *nome)
{
    // A hidden window still exists and is still in this list, so its being visible is part of the
    // test. A print window that hid itself and was kept counts as absent here, and null is the
    // answer when no shown window has the name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(nome))
            return w;
    return nullptr;
}

TEST_F(FinestraStampa, APrintHidesTheWindowWhichKeepsItsMarginsUntilItIsClosed)
{
    StampaSuPdf pdf;
    auto g = Griglia(3);

    // First print: a margin of 12 typed, the print started, the preview
    // closed by the user. The call returns only then.
    bool anteprimaVista = false;
    // ShowPrint blocks, so what the user does is queued first and runs inside the event loop that
    // ShowPrint starts.
    QTimer::singleShot(0, [&] {
        QWidget *f = Visibile("frmPrintIGrid");
        ASSERT_TRUE(f);
        auto *hor = f->findChild<QLineEdit *>(QStringLiteral("txMargHor"));
        hor->setFocus();
        hor->selectAll();
        QTest::keyClicks(hor, QStringLiteral("12"));
        // The inner timer must be set before the click, because the click does not return until
        // the preview is closed. Set after it, nothing would close the preview and the test would
        // hang.
        QTimer::singleShot(0, [&] {
            QWidget *p = Visibile("frmPreview");
            // True only when both hold at the same moment: the preview is on screen and the print
            // window has already gone.
            anteprimaVista = p && !Visibile("frmPrintIGrid");
            if (p)
                p->close();
        });
        QTest::mouseClick(f->findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    });
    ShowPrint(m_ctx, *g, QStringLiteral("T"), false);
    EXPECT_TRUE(anteprimaVista);
    EXPECT_FALSE(Visibile("frmPreview"));

    // The next print finds the margin kept; closing the window unloads it.
    QString margine;
    QTimer::singleShot(0, [&] {
        QWidget *f = Visibile("frmPrintIGrid");
        ASSERT_TRUE(f);
        margine = f->findChild<QLineEdit *>(QStringLiteral("txMargHor"))->text();
        // Cancelling unloads the window instead of only hiding it, so the third call starts from a
        // new one and finds 7 again instead of 12.
        QTest::mouseClick(f->findChild<vkMultiButton *>(QStringLiteral("cmdAnnulla")), Qt::LeftButton);
    });
    ShowPrint(m_ctx, *g, QStringLiteral("T"), false);
    EXPECT_EQ(margine, QStringLiteral("12"));

    QTimer::singleShot(0, [&] {
        QWidget *f = Visibile("frmPrintIGrid");
        ASSERT_TRUE(f);
        margine = f->findChild<QLineEdit *>(QStringLiteral("txMargHor"))->text();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    ShowPrint(m_ctx, *g, QStringLiteral("T"), false);
    EXPECT_EQ(margine, QStringLiteral("7"));
}

TEST_F(FinestraStampa, ThePreviewIsMadeByTheRegisteredLibraryAndReleasedWhenClosed)
{
    StampaSuPdf pdf;
    auto g = Griglia(3);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("T"));
    f.show();

    // While the preview is open the library counts its object alive; once
    // the preview is closed the print has released it.
    int vivaDurante = -1;
    QTimer::singleShot(0, [&] {
        // Asked inside the timer because this is the only moment at which the preview is certainly
        // open; the click below comes back after it has closed.
        vivaDurante = ClassRegistry::CanUnloadNow(LibreriaInstallata());
        if (QWidget *p = Visibile("frmPreview"))
            p->close();
    });
    QTest::mouseClick(f.findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    EXPECT_EQ(vivaDurante, ClassRegistry::kFalse);
    EXPECT_EQ(ClassRegistry::CanUnloadNow(LibreriaInstallata()), ClassRegistry::kOk);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Without the class in the registry there is no preview: the print says
    // so through the window's error report and shows nothing.
    ASSERT_TRUE(ClassRegistry::UnregisterClass(QDir(TestEnv::programFolder()).filePath(QStringLiteral("classes.ini")),
                                               QStringLiteral("Pagora.Preview")));
    // The print hid the window, so it is shown again before the second click.
    f.show();
    bool anteprima = false;
    // The timer belongs to this scope and so goes away with the test. If the print fails before
    // any event loop turns, it never fires and the flag stays false, which is the expected
    // outcome.
    QTimer guardia;   // a preview would be closed; none is expected
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&] {
        if (QWidget *p = Visibile("frmPreview")) {
            anteprima = true;
            p->close();
        }
    });
    guardia.start(0);
    QTest::mouseClick(f.findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    EXPECT_FALSE(anteprima);
    // The first print left the count at zero, so this one message comes from the second print.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 429: Impossibile creare l'oggetto Pagora.Preview - Procedura cmdStampa_Click di "
                             "Form frmPrintIGrid"));
}

// The text of a label of the shown preview.
QString Etichetta(QWidget *preview, const char *nome)
{
    // A missing label gives an empty text, so a comparison fails with a readable message instead
    // of following a null pointer. The preview itself must not be null.
    auto *l = preview->findChild<QLabel *>(QLatin1String(nome));
    return l ? l->text() : QString();
}

TEST_F(FinestraStampa, ALongListOpensOnItsFirstPageAndAnExportStillTakesEveryRow)
{
    StampaSuPdf pdf;
    auto g = Griglia(400);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("Giacenze"));
    // The page area is read after the printer was set to A4, as the print itself will find it. It
    // comes in millimetres and is divided by 10 below to give centimetres.
    const QRectF area = Pagora::CurrentPrinter().pageRect(QPrinter::Millimeter);
    Pagora::Pages attese;
    // The expected pages are laid out in one go with the same fields and area. The margin boxes
    // are untouched at 7, which is 0.7 cm here. Their count serves as the reference, so the test
    // holds no fixed number of pages.
    CostruisciPagine(attese, *g, f.Campi(), 0.7f, 0.7f, float(area.width() / 10), float(area.height() / 10),
                     QStringLiteral("Giacenze"), QDate::currentDate());
    ASSERT_GT(attese.Count(), 3);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("lista"));
    // The save dialog is replaced by a function that answers at once with the path. The previous
    // one is kept and put back after the click, before the text captured by reference goes out of
    // scope.
    const DialogoSalvataggio prima =
        ImpostaDialogoSalvataggio([&](const QString &, const QString &, const QString &, QWidget *) { return csv; });
    f.show();

    // The preview is up with the first page alone laid out; an export asked
    // for at once still writes every row.
    QString allApertura, dopoEsportazione;
    QTimer::singleShot(0, [&] {
        QWidget *p = Visibile("frmPreview");
        ASSERT_TRUE(p);
        allApertura = Etichetta(p, "lblPageIndex");
        // The export runs to its end inside this call. It has to lay out the remaining pages
        // first, so the label read next already shows the full count.
        p->findChild<QAction *>(QStringLiteral("mnuFormat1"))->trigger();
        dopoEsportazione = Etichetta(p, "lblPageIndex");
        p->close();
    });
    QTest::mouseClick(f.findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    ImpostaDialogoSalvataggio(prima);
    EXPECT_EQ(allApertura, QStringLiteral("Pag. 1/1"));
    EXPECT_EQ(dopoEsportazione, QStringLiteral("Pag. 1/%1").arg(attese.Count()));
    // The dialog gave a name without an extension, so the file is looked for with ".csv" added.
    QFile file(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString testo = QString::fromLatin1(file.readAll());
    for (const char *cella : {"C1", "Articolo 200", "C400"})
        EXPECT_TRUE(testo.contains(QLatin1String(cella))) << cella;
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Notes the page label the first time the page box it watches is painted.
class PrimoDisegno : public QObject
{
public:
    // Must be set before the filter is installed, since the first paint event reads the label
    // through it.
    QWidget *preview = nullptr;
    QString etichetta;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A filter sees the event before the widget does, so the label is read before the page is
        // drawn. Once a text has been noted, later paints leave it alone.
        if (e->type() == QEvent::Paint && etichetta.isEmpty())
            etichetta = Etichetta(preview, "lblPageIndex");
        // False lets the event go on to the widget; true would swallow it and the page would never
        // be painted.
        return false;
    }
};

TEST_F(FinestraStampa, TheFirstPageIsPaintedBeforeTheRestIsLaidOutAndThenTheRestFollows)
{
    StampaSuPdf pdf;
    auto g = Griglia(400);
    Finestra f(m_ctx);
    f.Carica(*g, QStringLiteral("Giacenze"));
    const QRectF area = Pagora::CurrentPrinter().pageRect(QPrinter::Millimeter);
    Pagora::Pages attese;
    CostruisciPagine(attese, *g, f.Campi(), 0.7f, 0.7f, float(area.width() / 10), float(area.height() / 10),
                     QStringLiteral("Giacenze"), QDate::currentDate());
    ASSERT_GT(attese.Count(), 3);
    const QString tutte = QStringLiteral("Pag. 1/%1").arg(attese.Count());
    f.show();

    PrimoDisegno spia;
    QString allaFine;
    QTimer::singleShot(0, [&] {
        QWidget *p = Visibile("frmPreview");
        ASSERT_TRUE(p);
        spia.preview = p;
        QWidget *pagina = p->findChild<QWidget *>(QStringLiteral("picPage"));
        ASSERT_TRUE(pagina);
        pagina->installEventFilter(&spia);
        // The window is painted, then the layout goes on a few pages at each
        // turn of the event loop until every page is there.
        for (int giro = 0; giro < 100000 && Etichetta(p, "lblPageIndex") != tutte; ++giro)
            QCoreApplication::processEvents();
        // Reached when every page is there or after 100000 turns. A layout that stops halfway thus
        // fails the comparison below instead of keeping the test running forever.
        allaFine = Etichetta(p, "lblPageIndex");
        p->close();
    });
    QTest::mouseClick(f.findChild<vkMultiButton *>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    EXPECT_EQ(spia.etichetta, QStringLiteral("Pag. 1/1"));
    EXPECT_EQ(allaFine, tutte);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(FinestraStampa, ADirectPrintReachesThePrinterWithTheLaidOutRows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    StampaSuPdf stampa;
    const QString pdf = stampa.file();

    auto g = Griglia(3);
    g->SetColVisible(QStringLiteral("DES"), false);
    // The last argument asks for a direct print: no preview opens, so no timer is needed to close
    // one.
    ShowPrint(m_ctx, *g, QStringLiteral("Lista incassi"), true);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // The final "-" sends the text to standard output, where it is read back without a second
    // file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(testo.contains(QStringLiteral("Lista incassi"))) << testo.toStdString();
    // The page number is written with two spaces, but the text taken from a PDF follows the layout
    // and may hold just one, so both forms are accepted.
    EXPECT_TRUE(testo.contains(QStringLiteral("pag.  1")) || testo.contains(QStringLiteral("pag. 1")));
    EXPECT_TRUE(testo.contains(QStringLiteral("C3")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Quantità")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Articolo")));   // the hidden column
}

} // namespace
