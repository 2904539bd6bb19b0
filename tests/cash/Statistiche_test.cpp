// The sales statistics over one small shop: every grouping's quantities,
// costs, amounts, margins and values with their totals, the filters (the
// last day's documents with a time included, typed text taken literally,
// sales only), the chart's points, and the window's grid and chart.
#include "cash/Statistiche.h"
#include "cash/frmStatistiche.h"

#include "CassaDb.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>

using namespace Statistiche;

namespace {

// One expected row, either a group or the totals, with amounts written as plain doubles and turned
// into Currency by confronta. An empty perc means that no percentage can be formed because the
// amount is zero: article A3 sells for 0 at a cost of 4, so its margin is -4 and its percentage is
// absent rather than 0.
struct Atteso
{
    QStringList chiavi;
    double quantita;
    double costo, importo, margine;
    std::optional<double> perc;
    double valore;
};

// Joins the key texts with a bar so that a group with several keys compares as one string, such as
// "A3|L'olio 50%". A group without a category gives an empty text.
QString chiaviDi(const Riga &r)
{
    QStringList out;
    for (const QVariant &v : r.Chiavi)
        out << TestoChiave(v);
    return out.join(QLatin1Char('|'));
}

// Compares money as Currency, so both sides are rounded the same way, while the quantity stays a
// double with a tolerance of a few last digits. Being void, it may use ASSERT; a failed one leaves
// only this function, skipping the percentage and value checks while the caller goes on to its
// next row.
void confronta(const Riga &r, const Atteso &a)
{
    EXPECT_EQ(chiaviDi(r), a.chiavi.join(QLatin1Char('|')));
    EXPECT_DOUBLE_EQ(r.Quantita, a.quantita);
    EXPECT_EQ(r.Costo, Currency::fromDouble(a.costo));
    EXPECT_EQ(r.Importo, Currency::fromDouble(a.importo));
    EXPECT_EQ(r.Margine, Currency::fromDouble(a.margine));
    // Presence is settled first, because the percentage is dereferenced below whenever one is
    // expected.
    ASSERT_EQ(r.MarginePerc.has_value(), a.perc.has_value());
    if (a.perc)
        EXPECT_EQ(*r.MarginePerc, Currency::fromDouble(*a.perc));
    EXPECT_EQ(r.Valore, Currency::fromDouble(a.valore));
}

} // namespace

class StatisticheTest : public CassaDb
{
protected:
    // Builds the shop that the expected figures are worked out from: five sale rows on three
    // documents, plus an estimate that must not count. Changing any number here changes the tables
    // in several tests, and the chart tests add their departments on top of these two.
    void SetUp() override
    {
        CassaDb::SetUp();
        db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (1, 'Alimentari'), (2, 'Bevande')"));
        db.exec(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (1, 'Bio')"));
        // A2 has no second category and A3 has neither, which gives the category groupings their
        // group with an empty name. The quote and the percent sign in A3's description serve the
        // filter tests.
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_CAT1, AR_CAT2, AR_COSTO) VALUES "
                               "('A1', 'Pane', '1', '1', 0.5), ('A2', 'Vino', '2', NULL, 3), "
                               "('A3', 'L''olio 50%', NULL, NULL, 4)"));
        // These prices decide the value column. A1 is valued at 0.6, so 5 pieces give 3. A2's
        // price of 0 gives way to the article's cost of 3, so 3 pieces give 9. A3's 99 stands
        // under another MG_TIPOMAG and is left out, so its piece is valued at the article's cost
        // of 4. Together they make 16.
        db.exec(QStringLiteral("INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_PR_ULT_CAR) VALUES (1, 'A1', 0.6), "
                               "(1, 'A2', 0), (2, 'A3', 99)"));
        const qint64 t1 = testata("S", "2026-01-10 09:00:00", "Rossi", "Mario", "VENDITA");
        // The time of 18:30 on the last day of January tests the upper date limit, and the next
        // document, at midnight on 1 February, is the first instant that must fall outside it. The
        // missing second name must leave "Bianchi" without a trailing space.
        const qint64 t2 = testata("F", "2026-01-31 18:30:00", "Bianchi", QVariant(), "VENDITA");
        const qint64 t3 = testata("S", "2026-02-01 00:00:00", "Rossi", "Mario", "VENDITA");
        const qint64 t4 = testata("P", "2026-01-15 00:00:00", "Rossi", "Mario", "PREVENTIVO");
        riga(t1, "A1", "Pane", 2, 0.5, 3.0, "ANNA");
        riga(t1, "A2", "Vino", 1, 2.5, 6.0, "ANNA");
        riga(t2, "A1", "Pane", 3, 0.5, 4.5, "LUCA");
        riga(t2, "A3", "L'olio 50%", 1, 4, 0, "LUCA");
        riga(t3, "A2", "Vino", 2, 2.5, 12.0, "ANNA");
        // A quantity of 100 and an amount of 1000 would swamp the real total of 9 pieces and 25.50
        // if an estimate were counted as a sale.
        riga(t4, "A1", "Pane", 100, 0.5, 1000, "ANNA");
    }

    // Inserts a document head and returns its id, read back as the highest in the table, so this
    // relies on ids growing with each insert. ragsoc2 is a QVariant so that a caller can store a
    // Null.
    qint64 testata(const char *tipo, const char *data, const char *ragsoc, const QVariant &ragsoc2, const char *causale)
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_RAGSOC, TD_RAGSOC2, TD_CAUSALE) "
                               "VALUES (?, 1, ?, ?, ?, ?)"),
                {QString::fromLatin1(tipo), QString::fromLatin1(data), QString::fromLatin1(ragsoc), ragsoc2,
                 QString::fromLatin1(causale)});
        return db.scalar(QStringLiteral("SELECT MAX(TD_ID) FROM TESDOC")).toLongLong();
    }
    // Adds a row to the document td. cosmed is the cost of one piece, while totale is the amount
    // of the whole row: 2 pieces of Pane at 0.5 with a total of 3.0 give a cost of 1 and a margin
    // of 2.
    void riga(qint64 td, const char *codice, const char *descrizione, double qta, double cosmed, double totale,
              const char *utente)
    {
        db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_COSMED, "
                               "RD_TOTALE, RD_UTENTE) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                {td, QString::fromLatin1(codice), QString::fromUtf8(descrizione), qta, cosmed, totale,
                 QString::fromLatin1(utente)});
    }
    // Departments `da`..`a` named by `nome` (with %1 for the number), each
    // with one article and one sale of it.
    void repartiConUnaVendita(int da, int a, const char *nome)
    {
        // Numbers must start from 3, since the fixture already holds categories 1 and 2.
        for (int i = da; i <= a; ++i) {
            db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (?, ?)"),
                    {i, QString::fromUtf8(nome).arg(i)});
            const QString codice = QStringLiteral("B%1").arg(i);
            db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_CAT1, AR_COSTO) VALUES (?, 'x', ?, 1)"),
                    {codice, QString::number(i)});
            const qint64 t = testata("S", "2026-03-01 10:00:00", "Rossi", "Mario", "VENDITA");
            // Sells i pieces at cost 1 for 2 each, so department 4 has cost 4, amount 8 and margin
            // 4. Each added department thus has a margin of 50%, while quantities and amounts
            // differ.
            riga(t, qPrintable(codice), "x", i, 1, 2.0 * i, "ANNA");
        }
    }
};

// Runs the same sales through each grouping in turn. The groups differ but the totals must not, so
// one set of totals serves all the cases.
TEST_F(StatisticheTest, EveryGroupingAddsUpItsGroupsAndTotals)
{
    // Cost is 1 + 2.5 + 1.5 + 4 + 5 = 14 and amount 3 + 6 + 4.5 + 0 + 12 = 25.5, so the margin is
    // 11.5, or 45.098% of the amount. The totals' percentage comes from these sums, not from
    // averaging the groups.
    const Atteso tot{{QString(), QString()}, 9, 14, 25.5, 11.5, 45.098, 16};
    struct Caso
    {
        const char *nome;
        Raggruppamento r;
        Periodo p;
        std::vector<Atteso> righe;
    };
    // Row order is part of the expectation. Articles follow their description, so A3 (L'olio)
    // precedes A1 (Pane); days follow the calendar, so 01/02/2026 comes last although its text
    // would sort first; the group without a category leads.
    const std::vector<Caso> casi = {
        {"article",
         Raggruppamento::Articolo,
         Periodo::Giorno,
         {{{"A3", "L'olio 50%"}, 1, 4, 0, -4, std::nullopt, 4},
          {{"A1", "Pane"}, 5, 2.5, 7.5, 5, 66.6667, 3},
          {{"A2", "Vino"}, 3, 7.5, 18, 10.5, 58.3333, 9}}},
        {"customer",
         Raggruppamento::Cliente,
         Periodo::Giorno,
         {{{"Bianchi"}, 4, 5.5, 4.5, -1, -22.2222, 5.8}, {{"Rossi Mario"}, 5, 8.5, 21, 12.5, 59.5238, 10.2}}},
        {"day",
         Raggruppamento::Periodo,
         Periodo::Giorno,
         {{{"10/01/2026"}, 3, 3.5, 9, 5.5, 61.1111, 4.2},
          {{"31/01/2026"}, 4, 5.5, 4.5, -1, -22.2222, 5.8},
          {{"01/02/2026"}, 2, 5, 12, 7, 58.3333, 6}}},
        {"month",
         Raggruppamento::Periodo,
         Periodo::Mese,
         {{{"2026", "1"}, 7, 9, 13.5, 4.5, 33.3333, 10}, {{"2026", "2"}, 2, 5, 12, 7, 58.3333, 6}}},
        {"category 1",
         Raggruppamento::CatMer1,
         Periodo::Giorno,
         {{{""}, 1, 4, 0, -4, std::nullopt, 4},
          {{"Alimentari"}, 5, 2.5, 7.5, 5, 66.6667, 3},
          {{"Bevande"}, 3, 7.5, 18, 10.5, 58.3333, 9}}},
        {"category 2",
         Raggruppamento::CatMer2,
         Periodo::Giorno,
         {{{""}, 4, 11.5, 18, 6.5, 36.1111, 13}, {{"Bio"}, 5, 2.5, 7.5, 5, 66.6667, 3}}},
        {"user",
         Raggruppamento::Utente,
         Periodo::Giorno,
         {{{"ANNA"}, 5, 8.5, 21, 12.5, 59.5238, 10.2}, {{"LUCA"}, 4, 5.5, 4.5, -1, -22.2222, 5.8}}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const Risultato ris = Calcola(ctx, Filtri{}, c.r, c.p);
        ASSERT_TRUE(ris.Riuscito);
        // Six measure columns follow the keys: quantity, cost, amount, margin, margin percentage
        // and value.
        EXPECT_EQ(ris.Colonne.size(), ColonneChiave(c.r, c.p).size() + 6);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(ris.Righe.size(), c.righe.size());
        for (size_t i = 0; i < c.righe.size(); ++i) {
            SCOPED_TRACE(i);
            confronta(ris.Righe[i], c.righe[i]);
        }
        Atteso t = tot;
        // The totals row carries one empty key for each key column, and their number depends on
        // the grouping: two for articles and for months, one for customers.
        t.chiavi = QStringList(int(ColonneChiave(c.r, c.p).size()), QString());
        confronta(ris.Totali, t);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
}

// Each case states a filter, the groups that should survive it and the total quantity, so a filter
// that reaches the groups but not the totals shows up as well.
TEST_F(StatisticheTest, FiltersBoundWholeDaysAndTakeTypedTextLiterally)
{
    struct Caso
    {
        const char *nome;
        Filtri f;
        Raggruppamento r;
        QStringList gruppi;   // key texts of the groups, in order
        double quantita;      // the totals row
    };
    auto f = [] { return Filtri{}; };
    std::vector<Caso> casi;
    {
        Filtri x = f();
        x.AData = QDate(2026, 1, 31);
        casi.push_back({"to date keeps the last day's documents with a time", x, Raggruppamento::Periodo,
                        {"10/01/2026", "31/01/2026"}, 7});
        // Adds a lower limit to the upper one already set, so both ends fall on the same day and
        // the sale at 18:30 must still be found.
        x.DaData = QDate(2026, 1, 31);
        casi.push_back({"one day", x, Raggruppamento::Periodo, {"31/01/2026"}, 4});
    }
    {
        Filtri x = f();
        // Typed with a small l against the stored capital, so the match must also ignore case.
        x.Descrizione = QStringLiteral("l'olio 50%");
        casi.push_back({"quote and percent in the description", x, Raggruppamento::Articolo, {"A3|L'olio 50%"}, 1});
        // As a wildcard the underscore would match the "0%" in A3's description and return one
        // group; taken literally it finds none.
        x.Descrizione = QStringLiteral("0_");
        casi.push_back({"an underscore is not a wildcard", x, Raggruppamento::Articolo, {}, 0});
        // As a wildcard this would return all three articles.
        x.Descrizione = QStringLiteral("%");
        casi.push_back({"a lone percent finds only a percent", x, Raggruppamento::Articolo, {"A3|L'olio 50%"}, 1});
    }
    {
        Filtri x = f();
        // The text runs from the end of the surname into the first name, so it matches only if the
        // two name columns are searched as one text joined by a space. Rossi Mario's two sales
        // documents add up to 3 + 2 = 5 pieces.
        x.Cliente = QStringLiteral("ossi m");
        casi.push_back({"customer name on the document", x, Raggruppamento::Cliente, {"Rossi Mario"}, 5});
        x.Cliente = QStringLiteral("O'Brien");
        casi.push_back({"a quote in the customer", x, Raggruppamento::Cliente, {}, 0});
    }
    {
        Filtri x = f();
        // Part of a code is enough: "2" finds A2, with 1 + 2 pieces sold.
        x.Codice = QStringLiteral("2");
        casi.push_back({"code", x, Raggruppamento::Utente, {"ANNA"}, 3});
    }
    {
        Filtri x = f();
        x.CatMer1 = QStringLiteral("Bevande");
        casi.push_back({"category 1 with the user grouping", x, Raggruppamento::Utente, {"ANNA"}, 3});
        // Cleared because the filters combine: A2, the only article in Bevande, has no second
        // category, so keeping both would leave nothing.
        x.CatMer1.clear();
        x.CatMer2 = QStringLiteral("Bio");
        casi.push_back({"category 2", x, Raggruppamento::CatMer1, {"Alimentari"}, 5});
    }
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const Risultato ris = Calcola(ctx, c.f, c.r, Periodo::Giorno);
        ASSERT_TRUE(ris.Riuscito);
        QStringList gruppi;
        for (const Riga &r : ris.Righe)
            gruppi << chiaviDi(r);
        EXPECT_EQ(gruppi, c.gruppi);
        EXPECT_DOUBLE_EQ(ris.Totali.Quantita, c.quantita);
        // With no groups the totals still exist, with a zero amount and no percentage, since there
        // is nothing to divide by.
        if (c.gruppi.isEmpty()) {
            EXPECT_TRUE(ris.Totali.Importo.isZero());
            EXPECT_FALSE(ris.Totali.MarginePerc.has_value());
        }
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Points come in the order of the result's rows, so index 0 is A3, 1 is A1 and 2 is A2, and the
// keys of a group are joined by a hyphen into its label.
TEST_F(StatisticheTest, ChartPointsFollowTheGroupsAndTheMeasure)
{
    const Risultato ris = Calcola(ctx, Filtri{}, Raggruppamento::Articolo, Periodo::Giorno);
    const auto margine = PuntiGrafico(ris, true, Grafico::Margine);
    ASSERT_EQ(margine.size(), 3u);
    EXPECT_EQ(margine[0].Etichetta, QStringLiteral("A3-L'olio 50%"));
    EXPECT_DOUBLE_EQ(margine[0].Valore, 0) << "an empty margin percentage is charted as 0";
    EXPECT_DOUBLE_EQ(margine[1].Valore, 66.6667);
    const auto quantita = PuntiGrafico(ris, true, Grafico::Quantita);
    EXPECT_DOUBLE_EQ(quantita[2].Valore, 3);
    const auto importo = PuntiGrafico(ris, true, Grafico::Importo);
    EXPECT_DOUBLE_EQ(importo[2].Valore, 18);
    EXPECT_TRUE(PuntiGrafico(Risultato{}, false, Grafico::Importo).empty());
}

// Follows one window through its default calculation, a change of chart, printing and a second
// calculation by month. The steps build on each other: the printed title, for instance, depends on
// the quantity chart chosen just before.
TEST_F(StatisticheTest, TheWindowShowsGroupsBoldTotalsAndTheirChart)
{
    frmStatistiche w(ctx);
    w.show();
    // The period choice only matters to the period grouping, so it is disabled while the default
    // article grouping is selected.
    EXPECT_FALSE(Controllo<QWidget>(w, "frPeriodo")->isEnabled());
    premi(w, "cmdStatistiche");
    iGrid &g = w.Griglia();
    // Three articles and the totals row. The eight columns are code and description followed by
    // the six measures, so column 5 is the amount and column 7 the margin percentage.
    ASSERT_EQ(g.RowCount(), 4);
    ASSERT_EQ(g.ColCount(), 8);
    EXPECT_EQ(g.CellText(2, 1), QStringLiteral("A1"));
    EXPECT_EQ(g.CellText(2, 5), QStringLiteral("7,50"));
    EXPECT_EQ(g.CellText(2, 7), QStringLiteral("66,67"));
    EXPECT_EQ(g.CellText(1, 7), QString()) << "no percentage without an amount";
    EXPECT_EQ(g.CellText(4, 1), QString());
    EXPECT_EQ(g.CellText(4, 3), QStringLiteral("9,000"));
    EXPECT_EQ(g.CellText(4, 5), QStringLiteral("25,50"));
    // Bold starts at column 3 because the first two hold the keys, which are empty in the totals
    // row.
    for (int c = 3; c <= 8; ++c)
        EXPECT_TRUE(g.CellFontBold(4, c)) << c;
    EXPECT_FALSE(g.CellFontBold(2, 5));
    EXPECT_EQ(g.ColHeaderText(1), QStringLiteral("Codice"));
    EXPECT_EQ(g.ColHeaderText(7), QStringLiteral("Margine%"));

    // The margin chart by default: one bar per group, totals left out.
    QChart *chart = w.Grafico();
    ASSERT_EQ(chart->series().size(), 1);
    auto *barre = qobject_cast<QAbstractBarSeries *>(chart->series().front());
    ASSERT_NE(barre, nullptr);
    ASSERT_EQ(barre->barSets().size(), 1);
    // Three bars for four grid rows: a bar for the totals would dwarf the others.
    EXPECT_EQ(barre->barSets().front()->count(), 3);
    EXPECT_EQ(barre->barSets().front()->label(), QStringLiteral("Margine %"));
    for (QAbstractAxis *a : chart->axes())
        EXPECT_FALSE(a->titleText().isEmpty());

    // The quantity chart redraws at once, without a new calculation.
    QTest::mouseClick(Controllo<QRadioButton>(w, "opTipoGrafico0"), Qt::LeftButton);
    EXPECT_TRUE(Controllo<QRadioButton>(w, "opTipoGrafico0")->isChecked());
    EXPECT_FALSE(Controllo<QRadioButton>(w, "opTipoGrafico2")->isChecked()) << "one chart at a time";
    // Looked up again instead of reusing the earlier pointer, since redrawing may replace the
    // series.
    barre = qobject_cast<QAbstractBarSeries *>(chart->series().front());
    ASSERT_NE(barre, nullptr);
    // Bar 1 is A1, with 2 + 3 pieces sold.
    EXPECT_DOUBLE_EQ(barre->barSets().front()->at(1), 5);

    // The chart on paper: one page holding the chart's texts.
    {
        const QString pdf = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("grafico.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w.StampaGrafico(printer);
        QProcess testo;
        // Needs the pdftotext program on the path; the hyphen sends the text to standard output.
        // Finding the title and a label there shows that they were printed as text and not as a
        // picture.
        testo.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(testo.waitForFinished(20000));
        const QString letto = QString::fromUtf8(testo.readAllStandardOutput());
        EXPECT_TRUE(letto.contains(QStringLiteral("Quantità per articolo"))) << letto.toStdString();
        EXPECT_TRUE(letto.contains(QStringLiteral("A1-Pane")));
    }

    // The month grouping enables the period and lists two months.
    QTest::mouseClick(Controllo<QRadioButton>(w, "opRaggruppa2"), Qt::LeftButton);
    EXPECT_TRUE(Controllo<QWidget>(w, "frPeriodo")->isEnabled());
    // Has to come after the grouping click, because a disabled radio button does not react to the
    // mouse.
    QTest::mouseClick(Controllo<QRadioButton>(w, "opPeriodo1"), Qt::LeftButton);
    QTest::keyClicks(Controllo<QLineEdit>(w, "txDescrizione"), QStringLiteral("vino"));
    premi(w, "cmdStatistiche");
    // Vino was sold in January and in February, so two months and the totals make three rows.
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.ColHeaderText(1), QStringLiteral("Anno"));
    EXPECT_EQ(w.PuntiMostrati().front().Etichetta, QStringLiteral("2026-1"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(" | ").toStdString();
}

TEST_F(StatisticheTest, TheChartsLabelsReadWholeForManyLongGroups)
{
    // Ten more departments with long names, one sale each.
    repartiConUnaVendita(3, 12, "Reparto casalinghi %1");
    frmStatistiche w(ctx);
    // A fixed size keeps the room for labels the same from run to run; a larger window could hide
    // a shortened label.
    w.resize(792, 562);
    w.show();
    QTest::mouseClick(Controllo<QRadioButton>(w, "opRaggruppa3"), Qt::LeftButton);
    premi(w, "cmdStatistiche");
    // The ten added departments, the fixture's two and the group without a category make 13 bars.
    ASSERT_GE(w.PuntiMostrati().size(), 12u);
    for (int tipo = 0; tipo < 3; ++tipo) {
        SCOPED_TRACE(tipo);
        QTest::mouseClick(Controllo<QRadioButton>(w, qPrintable(QStringLiteral("opTipoGrafico%1").arg(tipo))),
                          Qt::LeftButton);
        // Lets the pending layout and repaint finish, so that the scene holds the labels of the
        // chart just chosen.
        QApplication::processEvents();
        QStringList viste;
        // Reads what is actually drawn, not the axis's categories: Qt Charts shortens a label that
        // does not fit and ends it with three dots, which only the text items reveal.
        for (QGraphicsItem *it : Controllo<QChartView>(w, "MSChart")->scene()->items())
            if (auto *t = dynamic_cast<QGraphicsTextItem *>(it); t && t->isVisible())
                viste << t->toPlainText();
        for (const QString &t : viste)
            EXPECT_FALSE(t.endsWith(QLatin1String("..."))) << t.toStdString();
        for (int i = 3; i <= 12; ++i)
            EXPECT_TRUE(viste.contains(QStringLiteral("Reparto casalinghi %1").arg(i))) << i;
    }
}

TEST_F(StatisticheTest, EveryBarOfManyLongGroupsKeepsItsOwnWholeLabel)
{
    // Departments whose names differ only past the length a label keeps: with
    // the two of the fixture and the sales of no department, twenty-one bars.
    repartiConUnaVendita(3, 20, "Reparto alimentari e casalinghi %1");
    frmStatistiche w(ctx);
    w.resize(792, 562);
    w.show();
    QTest::mouseClick(Controllo<QRadioButton>(w, "opRaggruppa3"), Qt::LeftButton);
    premi(w, "cmdStatistiche");
    const size_t barre = w.PuntiMostrati().size();
    // 18 departments added, 2 from the fixture and 1 group without a category.
    ASSERT_EQ(barre, 21u);
    QBarCategoryAxis *asse = nullptr;
    for (QAbstractAxis *a : w.Grafico()->axes())
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            asse = c;
    ASSERT_NE(asse, nullptr);
    // A bar category axis ignores a category it already holds, so two names shortened to the same
    // text would leave fewer labels than bars.
    EXPECT_EQ(size_t(asse->count()), barre) << "one label per bar";

    QApplication::processEvents();
    std::vector<QRectF> righe;
    QStringList viste;
    for (QGraphicsItem *it : Controllo<QChartView>(w, "MSChart")->scene()->items()) {
        auto *t = dynamic_cast<QGraphicsTextItem *>(it);
        if (!t || !t->isVisible())
            continue;
        // Zero-width spaces allow a line break without being seen; they are removed so that the
        // text compares as it reads.
        const QString testo = t->toPlainText().remove(QChar(0x200B));
        EXPECT_FALSE(testo.endsWith(QLatin1String("..."))) << testo.toStdString();
        // Leaves out titles, numbers on the value axis and the fixture's own categories, so 18
        // labels should remain.
        if (testo.startsWith(QLatin1String("Reparto"))) {
            viste << testo;
            righe.push_back(t->sceneBoundingRect());
        }
    }
    EXPECT_EQ(viste.size(), 18) << viste.join(" | ").toStdString();
    for (int i = 3; i <= 20; ++i) {
        // The leading space keeps " 3" from matching the label that ends in " 13".
        const QString fine = QStringLiteral(" %1").arg(i);
        EXPECT_EQ(std::count_if(viste.begin(), viste.end(), [&](const QString &v) { return v.endsWith(fine); }), 1)
            << "the label of department " << i;
    }
    // The labels stand one under the other without running into each other.
    std::sort(righe.begin(), righe.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
    for (size_t i = 1; i < righe.size(); ++i)
        EXPECT_LE(righe[i - 1].bottom() - 1, righe[i].top() + 1) << i;
    for (const QRectF &r : righe)
        EXPECT_GE(r.left(), 0) << "inside the chart";
}
