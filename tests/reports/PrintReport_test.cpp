// The report run against a viewer that measures every character 100 twips
// wide: rows per page, the page events and their totals, wrapped row texts,
// and the templates the run refuses.
#include "reports/Page.h"
#include "reports/ViewPro.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace Quindaro;

namespace {

constexpr qint32 kLarghezzaCarattere = 100;
constexpr qint32 kXDescrizione = 500;
const QString kContinua = QStringLiteral("CONTINUA ---->");

ViewPro ViewerFisso()
{
    return ViewPro([](const QString &text, const PageEngine::Font &) {
        return QSizeF(double(text.size()) * kLarghezzaCarattere, 200);
    });
}

// Rows from 2800, 250 apart, in a band 2800 high: eleven to a page. The
// description wraps at ten characters.
void SalvaModello(const QString &nome, qint32 rowHeight = 250)
{
    Page p;
    p.setRowsTop(2800);
    p.setRowsHeight(2800);
    p.setRowHeight(rowHeight);
    p.setRowSpace(200);
    p.FixedObjects()->Add(QStringLiteral("TITOLO"), QString(), 1, QStringLiteral("FATTURA"), 600, 400, 200, 3000);
    p.RowObjects()->Add(QStringLiteral("DESCRIZIONE"), QString(), 12, QString(), kXDescrizione, 2800, 200, 1000);
    p.RowObjects()->Add(QStringLiteral("RIQUADRO"), QString(), 9, QString(), 400, 2700, 2900, 8000);
    p.VariableObjects()->Add(QStringLiteral("DOC_TOTALE"), QString(), 1, QString(), 9000, 6000, 200, 1500);
    p.SaveTo(nome);
}

// A caller shaped like the document windows: a cursor over grid rows that
// skips the hidden ones, the total on the last page, the carry-over note on
// the others.
struct Chiamante
{
    struct Riga
    {
        QString testo;
        bool visibile = true;
    };
    std::vector<Riga> righe;
    size_t cursore = 0;
    std::vector<qint32> pagineRighe;                 // page of every BeforePrintLine
    std::vector<std::pair<qint32, bool>> pagine;     // page and IsLastPage of every BeforePrintPage

    void collega(Page &p)
    {
        p.BeforePrintLine = [this](RowObjects &R, qint32 page, bool &RowsEnded) {
            pagineRighe.push_back(page);
            while (cursore < righe.size() && !righe[cursore].visibile)
                ++cursore;
            if (cursore < righe.size())
                Page::SetField(QStringLiteral("DESCRIZIONE"), righe[cursore++].testo, R);
            while (cursore < righe.size() && !righe[cursore].visibile)
                ++cursore;
            RowsEnded = cursore >= righe.size();
        };
        p.BeforePrintPage = [this](VariableObjects &V, qint32 page, bool IsLastPage) {
            pagine.emplace_back(page, IsLastPage);
            Page::SetField(QStringLiteral("DOC_TOTALE"), IsLastPage ? QStringLiteral("1.234,50") : kContinua, V);
            Page::SetField(QStringLiteral("NESSUNO"), QStringLiteral("x"), V);
        };
    }
};

struct Testo
{
    qint32 y;
    QString text;
};

// The description lines of one page, top to bottom.
std::vector<Testo> Descrizioni(const ViewPro &VP, int pagina)
{
    std::vector<Testo> out;
    for (const PageEngine::Item &it : VP.Pagine().at(size_t(pagina)).items)
        if (it.kind == PageEngine::Item::Text && it.x == kXDescrizione)
            out.push_back({it.y, it.text});
    return out;
}

QString TestoIn(const ViewPro &VP, int pagina, qint32 x, qint32 y)
{
    for (const PageEngine::Item &it : VP.Pagine().at(size_t(pagina)).items)
        if (it.kind == PageEngine::Item::Text && it.x == x && it.y == y)
            return it.text;
    return QStringLiteral("<assente>");
}

int Riquadri(const ViewPro &VP, int pagina)
{
    int n = 0;
    for (const PageEngine::Item &it : VP.Pagine().at(size_t(pagina)).items)
        n += it.kind == PageEngine::Item::Box;
    return n;
}

} // namespace

TEST(PrintReport, RighePerPaginaETotaleSoloSullUltima)
{
    SalvaModello(QStringLiteral("righe.vkr"));
    struct Caso
    {
        int righe;
        std::vector<int> perPagina;
    };
    // No rows still gives one (empty) row step; exactly eleven fill one page
    // with nothing after it.
    const Caso casi[] = {{0, {1}}, {1, {1}}, {11, {11}}, {12, {11, 1}}, {23, {11, 11, 1}}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.righe);
        Chiamante ch;
        for (int i = 0; i < c.righe; ++i)
            ch.righe.push_back({QStringLiteral("R%1").arg(i + 1)});
        Page p;
        ch.collega(p);
        ViewPro VP = ViewerFisso();
        ASSERT_TRUE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("righe.vkr"))));
        EXPECT_TRUE(VP.DocCompleto());

        const int pagine = int(c.perPagina.size());
        ASSERT_EQ(VP.PageCount(), pagine);
        ASSERT_EQ(int(ch.pagine.size()), pagine);
        int riga = 0;
        for (int n = 0; n < pagine; ++n) {
            SCOPED_TRACE(n + 1);
            const bool ultima = n == pagine - 1;
            EXPECT_EQ(ch.pagine[size_t(n)], std::make_pair(qint32(n + 1), ultima));
            EXPECT_EQ(std::count(ch.pagineRighe.begin(), ch.pagineRighe.end(), n + 1), c.perPagina[size_t(n)]);
            EXPECT_EQ(TestoIn(VP, n, 600, 400), QStringLiteral("FATTURA"));
            EXPECT_EQ(TestoIn(VP, n, 9000, 6000), ultima ? QStringLiteral("1.234,50") : kContinua);
            const std::vector<Testo> d = Descrizioni(VP, n);
            ASSERT_EQ(int(d.size()), c.perPagina[size_t(n)]);
            EXPECT_EQ(Riquadri(VP, n), c.perPagina[size_t(n)]);
            for (int i = 0; i < int(d.size()); ++i) {
                EXPECT_EQ(d[size_t(i)].y, 2800 + 250 * i);
                EXPECT_EQ(d[size_t(i)].text, c.righe == 0 ? QString() : QStringLiteral("R%1").arg(++riga));
            }
        }
    }
}

TEST(PrintReport, RigheNascosteNonOccupanoPosto)
{
    SalvaModello(QStringLiteral("nascoste.vkr"));
    Chiamante ch;
    for (int i = 1; i <= 14; ++i)
        ch.righe.push_back({QStringLiteral("R%1").arg(i), i % 5 != 0});   // R5, R10 hidden
    ch.righe.push_back({QStringLiteral("R15"), false});                  // and the last one
    Page p;
    ch.collega(p);
    ViewPro VP = ViewerFisso();
    ASSERT_TRUE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nascoste.vkr"))));

    ASSERT_EQ(VP.PageCount(), 2);
    const std::vector<Testo> p1 = Descrizioni(VP, 0);
    ASSERT_EQ(p1.size(), 11u);
    EXPECT_EQ(p1[4].text, QStringLiteral("R6"));
    EXPECT_EQ(p1[4].y, 2800 + 4 * 250);
    EXPECT_EQ(p1[10].text, QStringLiteral("R13"));
    const std::vector<Testo> p2 = Descrizioni(VP, 1);
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(p2[0].text, QStringLiteral("R14"));
    EXPECT_EQ(ch.pagine.back(), std::make_pair(qint32(2), true));
}

TEST(PrintReport, TestoACapoProsegueSullaPaginaSeguente)
{
    SalvaModello(QStringLiteral("acapo.vkr"));
    Chiamante ch;
    // A wrapped row early on, then the last row's three lines starting on the
    // band's last step: two of them have no room left on the first page.
    ch.righe.push_back({QStringLiteral("UNO DUE TRE QUATTRO")});
    for (int i = 2; i <= 8; ++i)
        ch.righe.push_back({QStringLiteral("R%1").arg(i)});
    ch.righe.push_back({QStringLiteral("AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC")});
    Page p;
    ch.collega(p);
    ViewPro VP = ViewerFisso();
    ASSERT_TRUE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("acapo.vkr"))));

    const std::vector<Testo> p1 = Descrizioni(VP, 0);
    ASSERT_EQ(p1.size(), 11u);
    EXPECT_EQ(p1[0].text, QStringLiteral("UNO DUE"));
    EXPECT_EQ(p1[1].text, QStringLiteral("TRE"));
    EXPECT_EQ(p1[1].y, 3000);
    EXPECT_EQ(p1[2].text, QStringLiteral("QUATTRO"));
    EXPECT_EQ(p1[2].y, 3200);
    EXPECT_EQ(p1[3].y, 3450);
    EXPECT_EQ(p1[10].text, QStringLiteral("AAAAAAAAAA"));
    EXPECT_EQ(p1[10].y, 5200);
    // Every step, continuation lines included, redraws the row's box.
    EXPECT_EQ(Riquadri(VP, 0), 11);

    ASSERT_EQ(VP.PageCount(), 2);
    const std::vector<Testo> p2 = Descrizioni(VP, 1);
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[0].text, QStringLiteral("BBBBBBBBBB"));
    EXPECT_EQ(p2[0].y, 2800);
    EXPECT_EQ(p2[1].text, QStringLiteral("CCCCCCCCCC"));
    EXPECT_EQ(p2[1].y, 3000);
    // The continuation page asks for no row and is the last.
    EXPECT_EQ(ch.pagineRighe.size(), ch.righe.size());
    const std::vector<std::pair<qint32, bool>> attese = {{1, false}, {2, true}};
    EXPECT_EQ(ch.pagine, attese);
    EXPECT_EQ(TestoIn(VP, 0, 9000, 6000), kContinua);
}

TEST(PrintReport, ModelliCheNonSiStampano)
{
    // A rows area no taller than one row is refused before anything is drawn.
    for (const qint32 rowHeight : {2800, 3000}) {
        SCOPED_TRACE(rowHeight);
        SalvaModello(QStringLiteral("stretto.vkr"), rowHeight);
        MsgBoxRecorder::instance().clear();
        Chiamante ch;
        ch.righe.push_back({QStringLiteral("R1")});
        Page p;
        ch.collega(p);
        ViewPro VP = ViewerFisso();
        EXPECT_FALSE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("stretto.vkr"))));
        EXPECT_EQ(MsgBoxRecorder::instance().texts(),
                  QStringList{QStringLiteral("Il template di stampa non ha spazio per le righe: l'altezza della "
                                             "riga deve essere minore dell'altezza dell'area delle righe")});
        EXPECT_TRUE(ch.pagineRighe.empty());
        EXPECT_TRUE(ch.pagine.empty());
        EXPECT_FALSE(VP.DocCompleto());
    }

    // No file behind the path: nothing at all.
    MsgBoxRecorder::instance().clear();
    Chiamante ch;
    Page p;
    ch.collega(p);
    ViewPro VP = ViewerFisso();
    EXPECT_FALSE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("manca.vkr"))));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_TRUE(ch.pagineRighe.empty());
}

TEST(PrintReport, TestoACapoSpezzatoAllaLarghezza)
{
    // A page text of type 12, 900 twips wide (nine characters), drawn line by
    // line 200 apart; centred texts sit on the rounded middle.
    struct Caso
    {
        QString valore;
        qint32 allineamento;
        QStringList righe;
        qint32 x;
    };
    const Caso casi[] = {
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 0, {QStringLiteral("ABCDEFGHI"), QStringLiteral("JKLMNOPQR"), QStringLiteral("ST")}, 1000},
        {QStringLiteral("UNO DUE TRE"), 0, {QStringLiteral("UNO DUE"), QStringLiteral("TRE")}, 1000},
        {QStringLiteral("   ABCDEFGHIJK"), 0, {QString(), QStringLiteral("ABCDEFGHI"), QStringLiteral("JK")}, 1000},
        {QStringLiteral("\r\nAB\r\n\r\nCD"), 0, {QString(), QStringLiteral("AB"), QString(), QStringLiteral("CD")}, 1000},
        {QStringLiteral("ABC"), 1, {QStringLiteral("ABC")}, 1300},       // 1000 + 450 - 150
        {QStringLiteral("AB"), 2, {QStringLiteral("AB")}, 1900},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore.toStdString());
        Page modello;
        modello.VariableObjects()->Add(QStringLiteral("NOTE"), QString(), 12, QString(), 1000, 7000, 200, 900,
                                       QString(), QStringLiteral("Arial"), 10, false, false, false, 0, 16777215,
                                       0, c.allineamento);
        modello.SaveTo(QStringLiteral("note.vkr"));
        Page p;
        p.BeforePrintLine = [](RowObjects &, qint32, bool &RowsEnded) { RowsEnded = true; };
        p.BeforePrintPage = [&](VariableObjects &V, qint32, bool) {
            Page::SetField(QStringLiteral("NOTE"), c.valore, V);
        };
        ViewPro VP = ViewerFisso();
        ASSERT_TRUE(p.PrintReport(VP, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("note.vkr"))));
        QStringList righe;
        qint32 y = 7000;
        for (const PageEngine::Item &it : VP.Pagine().at(0).items) {
            if (it.kind != PageEngine::Item::Text)
                continue;
            righe << it.text;
            EXPECT_EQ(it.y, y);
            y += 200;
            // The viewer moves right-aligned texts to their left edge itself.
            if (c.allineamento != 2)
                EXPECT_EQ(it.x, c.x);
        }
        EXPECT_EQ(righe, c.righe);
    }
}
