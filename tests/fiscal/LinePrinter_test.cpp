// Plain-printer receipts: printed to PDF and read back with pdftotext, with
// the counters read back from the store the simulated printer shares.
#include "fiscal/DEMO.h"
#include "fiscal/Fiskora.h"
#include "fiscal/LINEPRINTER.h"
#include "fiscal/frmScontrinoDemo.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString kApp = QStringLiteral("QUINDARO");

// A key the store does not hold comes back as "<mancante>", so a test can tell a counter never
// written from one written as 0.
QString contatore(const QString &chiave)
{
    return GetSetting(kApp, QStringLiteral("DEMO"), chiave, QStringLiteral("<mancante>"));
}

// One line of the 21-column receipt: label, blanks, the amount ending in column 21.
QString r21(const char *etichetta, const char *importo)
{
    const QString e = QString::fromUtf8(etichetta), i = QString::fromUtf8(importo);
    // "n. 2 X" and "1,25" take 6 and 4 columns, so 11 blanks go between them. Label and amount
    // must fit in 21 columns together, or the expected line comes out too long.
    return e + QString(21 - e.length() - i.length(), QLatin1Char(' ')) + i;
}

// Comparing one joined text instead of two lists lets a failure show both receipts whole.
QString testo(const QStringList &righe) { return righe.join(QLatin1Char('\n')); }

// Amounts are written with a decimal comma, as the receipt prints them. A text that does not parse
// fails the test but does not stop it.
Currency eur(const char *testo)
{
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(testo), c)) << testo;
    return c;
}

class LinePrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip comes before anything global is changed. TearDown still runs after it, so
        // everything there must also work on a fixture that was never set up.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        setAppClock(&m_clock);
        // This flag decides the receipt's last line: with it "02/03/2026  0001-0042", without it
        // the date and "#1" at the right edge.
        m_stato.ModoRT = true;
        // A wide logo, as shops have them: 200 x 50 pixels, 60 mm x 15 mm on paper.
        QImage logo(200, 50, QImage::Format_RGB32);
        // The logo is a plain picture without text, so it adds no words to what pdftotext finds.
        logo.fill(Qt::black);
        ASSERT_TRUE(logo.save(QDir(TestEnv::programFolder()).filePath(QStringLiteral("logo.bmp")), "BMP"));
        // Each print job gets a file of its own, numbered from 1 in the order of printing, and
        // stampa(n) relies on that numbering. The function captures the fixture, so it must not
        // stay installed after the test.
        LINEPRINTER::SetPreparaStampante([this](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("stampa%1.pdf").arg(++m_stampe)));
        });
    }
    void TearDown() override
    {
        // The print setup and the application clock are global and refer to members of this
        // fixture. Both are taken back here, before those members are destroyed.
        LINEPRINTER::SetPreparaStampante({});
        m_stato.Rotolo.Chiudi();
        setAppClock(nullptr);
    }

    // The text of the n-th printout as pdftotext finds it, one entry per
    // printed line, empty lines dropped. Words are put back in the columns
    // their positions give (the font is monospaced), so the blanks between
    // them count exactly.
    QStringList stampa(int n)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QDir(TestEnv::dataFolder()).filePath(QStringLiteral("stampa%1.pdf").arg(n)),
                 QStringLiteral("-")});
        // The file is complete only once the driver has closed the document, so a test calls this
        // after the close. A timeout fails the test, but the reading goes on with whatever text
        // arrived.
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        struct Parola { double x, y, larghezza; QString testo; };
        QList<Parola> parole;
        static const QRegularExpression re(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            QString t = m.captured(4);
            // The ampersand is put back last: done first, a printed "&lt;" (in the HTML
            // "&amp;lt;") would be decoded twice and end up as "<".
            t.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            parole.append({m.captured(1).toDouble(), m.captured(2).toDouble(),
                           m.captured(3).toDouble() - m.captured(1).toDouble(), t});
        }
        // Without words there is no first element to start from and no character count to divide
        // by.
        if (parole.isEmpty())
            return {};
        // The leftmost word on the whole page defines column 0, so at least one printed line has
        // to start at the left edge or every line would appear shifted.
        double x0 = parole.first().x, passo = 0;
        int caratteri = 0;
        for (const Parola &w : parole) {
            x0 = std::min(x0, w.x);
            passo += w.larghezza;
            caratteri += int(w.testo.length());
        }
        // The width of one column is the width of all words over their characters: words 30 and 60
        // points wide with 5 and 10 characters give 90 / 15 = 6 points. Averaging evens out the
        // rounding in the coordinates.
        passo /= caratteri;
        std::map<long, QString> righe;   // by line position, in tenths of a point
        for (const Parola &w : parole) {
            // Words at the same height share a key, and the map keeps its keys sorted, so the
            // lines come out from top to bottom. The rounding to tenths keeps the key a whole
            // number.
            QString &r = righe[std::lround(w.y * 10)];
            const int colonna = int(std::lround((w.x - x0) / passo));
            if (r.length() < colonna)
                r += QString(colonna - r.length(), QLatin1Char(' '));
            // The line has been padded to the word's column, so left() normally changes nothing.
            // It cuts the line if the word starts further left than the text already there, so
            // words of one line must arrive from left to right.
            r = r.left(colonna) + w.testo;
        }
        QStringList out;
        for (const auto &r : righe)
            out << r.second;
        return out;
    }

    // A clock that stands still makes the printed date predictable: 02/03/2026 in every receipt's
    // last line.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(17, 45))};
    int m_stampe = 0;
    EcrState m_stato;
};

TEST_F(LinePrinterTest, ScontrinoSuPdf)
{
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("41"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("CONTANTE"), QStringLiteral("100"));
    LINEPRINTER lp(m_stato);
    lp.InviaAperturaScontrino(0, QString());
    // 2 x 1,25 is 2,50, less 10% (0,25) leaves 2,25. The leading blanks of the description count:
    // its first 21 characters are "  Penne rigate da 500", and trimming comes after the cut.
    // Trimmed first, the line would end in " g".
    lp.InviaRiga(2, eur("1,25"), 1, QStringLiteral("  Penne rigate da 500 grammi"), Currency(), 10);
    // A negative percentage is a surcharge: 5% of 40,00 adds 2,00, and the line is worth 42,00.
    // Without a description no line is printed for it.
    lp.InviaRiga(1, eur("40"), 2, QString(), Currency(), -5);
    // The printed subtotal is the sum before the discount, 2,25 + 42,00 = 44,25. The amount passed
    // here is the discount, which brings the total to 42,00.
    lp.InviaSubtotale(eur("2,25"), 0);
    lp.InviaTotale(eur("50"), QStringLiteral("C"), 0);
    // The print job stays open until the receipt is closed.
    EXPECT_TRUE(lp.StampaInCorso());
    lp.InviaChiusuraScontrino(0);
    EXPECT_FALSE(lp.StampaInCorso());

    EXPECT_EQ(testo(stampa(1)), testo((QStringList{
                             r21("n. 2 X", "1,25"),
                             QStringLiteral("Penne rigate da 500"),
                             r21("Sconto 10%", "-0,25"),
                             r21("n. 1 X", "40,00"),
                             r21("Magg. 5%", "2,00"),
                             r21("SUBTOTALE", "44,25"),
                             r21("Sconto", "-2,25"),
                             r21("TOTALE", "42,00"),
                             r21("CONTANTE", "50,00"),
                             r21("RESTO", "8,00"),
                             QStringLiteral("02/03/2026  0001-0042"),
                         })));
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("42"));
    // The cash counter grows by what stays in the drawer, 50,00 less 8,00 change: 100 + 42 = 142.
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("142"));
    // 2,25 of subtotal discount over 2,25 and 42,00: 0,1144 and 2,1356.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO1")), QStringLiteral("2,1356"));
    // The two departments together hold 2,1356 + 39,8644 = 42, exactly the receipt's total, so the
    // shared discount loses nothing to rounding.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO2")), QStringLiteral("39,8644"));
    // The keys only the simulated printer keeps are left alone.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROCHIUSURA")), QStringLiteral("<mancante>"));
}

TEST_F(LinePrinterTest, NumerazioneEPagamentiDellaChiusura)
{
    m_stato.ModoRT = false;
    LINEPRINTER lp(m_stato);
    // No payment is sent for these two receipts, so the close settles the whole 10,00 as cash by
    // itself.
    for (int i = 0; i < 2; ++i) {
        lp.InviaAperturaScontrino(0, QString());
        lp.InviaRiga(1, eur("10"), 3, QStringLiteral("Quaderno"), Currency(), 0);
        lp.InviaChiusuraScontrino(0);
    }
    // A closing with nothing left to pay prints no payment; the number given
    // to the opening or to the close is taken as it is.
    lp.InviaAperturaScontrinoNF(7);
    lp.InviaRiga(1, eur("5"), 3, QString(), Currency(), 0);
    // An amount of zero pays all that is still due, here 5,00. The kind "XX" selects nothing, so
    // the number decides and the money goes to TOTALE 4.
    lp.InviaTotale(Currency(), QStringLiteral("XX"), 4);
    // The last line and the counter both show 8, one more than the 7 given to the opening. The 50
    // given here appears in neither.
    lp.InviaChiusuraScontrinoNF(50);

    // The first two lines, quantity and description, are skipped. The third receipt has no
    // description, so there only one line is skipped.
    EXPECT_EQ(testo(stampa(1).mid(2)), testo((QStringList{r21("TOTALE", "10,00"), r21("CONTANTE", "10,00"),
                                             r21("02/03/2026", "#1")})));
    EXPECT_EQ(stampa(2).last(), r21("02/03/2026", "#2"));
    EXPECT_EQ(testo(stampa(3).mid(1)), testo((QStringList{r21("TOTALE", "5,00"), r21("TOTALE 4", "5,00"),
                                             r21("02/03/2026", "#8")})));
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("8"));
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("20"));
    EXPECT_EQ(contatore(QStringLiteral("TOTALE4")), QStringLiteral("5"));
    // Department 3 collects all three receipts, 10 + 10 + 5, while cash has only the first two.
    EXPECT_EQ(contatore(QStringLiteral("REPARTO3")), QStringLiteral("25"));
}

TEST_F(LinePrinterTest, ChiusuraFiscaleERapporti)
{
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("REPARTO2"), QStringLiteral("80"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("REPARTO11"), QStringLiteral("1234,5"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("CONTANTE"), QStringLiteral("30"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("TOTALE2"), QStringLiteral("4"));
    // This total is left out of the report, whose sum is 30 + 4 = 34, yet the fiscal closing sets
    // it to zero with the others.
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("TOTALE10"), QStringLiteral("9"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("NUMEROSCONTRINO"), QStringLiteral("12"));
    SaveSetting(kApp, QStringLiteral("DEMO"), QStringLiteral("NONPAGATOSSN"), QStringLiteral("3"));
    LINEPRINTER lp(m_stato);
    // The closing has to come last because it clears the counters. The two reports before it only
    // read them, which is why the journal and the closing show the same departments.
    lp.InviaRapportoTotali();
    lp.InviaGiornaleIVA();
    lp.InviaChiusuraFiscale();

    EXPECT_EQ(testo(stampa(1)), testo((QStringList{QStringLiteral("   RAPPORTO TOTALI"), QStringLiteral("---------------------"),
                                      r21("CONTANTE", "30,00"), r21("TOTALE 2", "4,00"),
                                      QStringLiteral("---------------------"), r21("TOTALE", "34,00")})));
    const QStringList reparti{QStringLiteral("---------------------"), r21("REPARTO 2", "80,00"),
                              r21("REPARTO 11", "1.234,50"), QStringLiteral("---------------------"),
                              r21("TOTALE", "1.314,50")};
    // Titles are centred in 21 columns with the odd blank on the right: 12 characters leave 9
    // blanks, 4 of them in front. The lines of dashes start at the left edge, and so keep these
    // leading blanks measurable.
    const QStringList giornale = QStringList{QStringLiteral("    GIORNALE IVA")} + reparti;
    EXPECT_EQ(testo(stampa(2)), testo(giornale));
    const QStringList chiusura = QStringList{QStringLiteral("  CHIUSURA FISCALE")} + reparti
        + QStringList{QStringLiteral("---------------------"), QStringLiteral(" Effettuati Azzeram."),
                      QStringLiteral("---------------------")};
    EXPECT_EQ(testo(stampa(3)), testo(chiusura));
    for (const char *k : {"REPARTO2", "REPARTO11", "CONTANTE", "TOTALE2", "TOTALE10", "NUMEROSCONTRINO"})
        EXPECT_EQ(contatore(QString::fromLatin1(k)), QStringLiteral("0")) << k;
    // The closing leaves this counter alone.
    EXPECT_EQ(contatore(QStringLiteral("NONPAGATOSSN")), QStringLiteral("3"));
    EXPECT_EQ(lp.Query(QStringLiteral("LASTSCO")), QStringLiteral("NUM: 0\r\nTOT: ERR NOT_SUPPORTED"));
}

// Mended: the running total of a receipt left below zero reached the next
// receipt, and a subtotal discount on an empty receipt divided by zero.
TEST_F(LinePrinterTest, TotaleAzzeratoAllAperturaEScontoSuZero)
{
    LINEPRINTER lp(m_stato);
    lp.InviaAperturaScontrino(0, QString());
    // The discount is still taken from a total of zero, which leaves -5 to be closed.
    EXPECT_NO_THROW(lp.InviaSubtotale(eur("5"), 0));
    EXPECT_EQ(lp.TotaleCorrente(), eur("-5"));
    lp.InviaChiusuraScontrino(0);
    lp.InviaAperturaScontrino(0, QString());
    EXPECT_TRUE(lp.TotaleCorrente().isZero());
    lp.InviaRiga(1, eur("10"), 1, QString(), Currency(), 0);
    lp.InviaChiusuraScontrino(0);
    // Had the -5 been carried over, this receipt would total 5,00. The cash counter below likewise
    // holds the 10 alone.
    EXPECT_TRUE(stampa(2).contains(r21("TOTALE", "10,00")));
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("10"));
}

TEST_F(LinePrinterTest, LogoMancanteEStampanteAssente)
{
    // SetUp has just written the logo, so it must be removed before the receipt is opened.
    QFile::remove(QDir(TestEnv::programFolder()).filePath(QStringLiteral("logo.bmp")));
    LINEPRINTER lp(m_stato);
    try {
        lp.InviaAperturaScontrino(0, QString());
        // FAIL() returns from the test at once, so the rest runs only if the opening did throw.
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_TRUE(m_stato.Rotolo.Finestra().isVisible());
    // The receipt still prints, without its logo, and counts.
    lp.InviaRiga(1, eur("3"), 0, QString(), Currency(), 0);
    lp.InviaChiusuraScontrino(0);
    EXPECT_EQ(stampa(1).last(), QStringLiteral("02/03/2026  0001-0001"));
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("1"));

    // The last check needs a machine without a default printer. Elsewhere the test ends here,
    // since without the PDF setup the report would go to the real printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        return;
    LINEPRINTER::SetPreparaStampante({});
    try {
        lp.InviaRapportoTotali();
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 482);
    }
}

TEST_F(LinePrinterTest, AttraversoLaFacciataEConIlSimulato)
{
    Fiskora f;
    // The facade has a state of its own, separate from the fixture's, so the receipt mode must be
    // set here again.
    f.Stato().EcrConnesso = true;
    f.Stato().ModoRT = true;
    f.setModelloRegistratore(999);
    ASSERT_NE(dynamic_cast<LINEPRINTER *>(f.driver()), nullptr);
    f.InviaAperturaScontrino(0, QStringLiteral("LOTTO1"));
    f.InviaRiga(1, eur("2"), 0, QStringLiteral("Pane"), Currency(), 0);
    // Emptying the recorder first makes the message below the only one the free-item call can have
    // shown.
    MsgBoxRecorder::instance().clear();
    // The refusal leaves the open receipt usable: the close after it still prints the line sold
    // before.
    EXPECT_EQ(f.InviaRigaOmaggio(), 300);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{QStringLiteral("Riga omaggio: funzione non supportata")});
    f.InviaChiusuraScontrino(0);
    EXPECT_EQ(stampa(1).first(), r21("n. 1 X", "2,00"));
    EXPECT_EQ(f.GetOrdineTotali().join(QLatin1Char(',')), QStringLiteral("A,B,R,C,N,CM,CS,CF,SN,TR,1,2,3,4,5,6,7,8,9"));
    EXPECT_EQ(f.InviaAperturaCassetto(), 0);

    // The simulated printer continues the same numbers and totals.
    f.setModelloRegistratore(0);
    ASSERT_NE(dynamic_cast<DEMO *>(f.driver()), nullptr);
    f.InviaAperturaScontrino(0, QString());
    f.InviaRiga(1, eur("3"), 0, QString(), Currency(), 0);
    f.InviaChiusuraScontrino(0);
    // One receipt from each driver makes 2, and the cash is 2 + 3 = 5, because both use the same
    // stored counters.
    EXPECT_EQ(contatore(QStringLiteral("NUMEROSCONTRINO")), QStringLiteral("2"));
    EXPECT_EQ(contatore(QStringLiteral("CONTANTE")), QStringLiteral("5"));
}

} // namespace
