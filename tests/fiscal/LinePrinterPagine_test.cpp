// Plain-printer receipts on paper: a receipt longer than a sheet, printed to
// PDF and read back with pdftotext -bbox, lands where the page engine's
// measures put it, and breaks to the next sheet at the line that no longer fits.
#include "fiscal/LINEPRINTER.h"
#include "fiscal/modFiskora.h"
#include "platform/Clock.h"
#include "preview/PageEngine.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

struct Parola
{
    int pagina;
    double x, y;
    QString testo;
};

// Every word of the PDF with its sheet (from 1) and its top-left corner in points.
QList<Parola> parole(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<Parola> out;
    int pagina = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++pagina;
        else
            out.append({pagina, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return out;
}

TEST(LinePrinterPagine, RigheAlleMisureDelMotoreEACapoPaginaAllaRigaCheNonSta)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    setAppClock(&clock);
    EcrState stato;
    stato.ModoRT = true;
    // 200 x 50 pixels: 60 mm x 15 mm on paper.
    QImage logo(200, 50, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QDir(TestEnv::programFolder()).filePath(QStringLiteral("logo.bmp")), "BMP"));
    const QString pdf = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("lungo.pdf"));
    LINEPRINTER::SetPreparaStampante([&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });

    constexpr int kRighe = 90;
    {
        LINEPRINTER lp(stato);
        lp.InviaAperturaScontrinoNF(0);
        for (int i = 1; i <= kRighe; ++i)
            lp.InviaTesto(QStringLiteral("RIGA%1").arg(i));
        lp.InviaChiusuraScontrinoNF(0);
    }
    LINEPRINTER::SetPreparaStampante({});
    stato.Rotolo.Chiudi();
    setAppClock(nullptr);

    // What the engine measures, and the printable area of the same printer.
    PageEngine::Font f;
    f.face = QStringLiteral("Courier New");
    f.points = 12;
    const double passo = PageEngine::MeasureText(QStringLiteral(" "), PageEngine::MakeFont(f)).height()
                         / PageEngine::kTwipsPerPoint;
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setOutputFormat(QPrinter::PdfFormat);
    const QRectF area = stampante.pageLayout().paintRect(QPageLayout::Point);
    const double logoPt = 15.0 / 25.4 * 72;

    QList<Parola> righe;
    for (const Parola &w : parole(pdf))
        if (w.testo.startsWith(QLatin1String("RIGA")))
            righe.append(w);
    ASSERT_EQ(righe.size(), kRighe);
    // The first sheet takes the logo, a blank line, then as many lines as fit.
    const int primaPagina = int((area.height() - logoPt - passo) / passo);
    ASSERT_LT(primaPagina, kRighe);
    for (int i = 0; i < kRighe; ++i) {
        const Parola &w = righe.at(i);
        SCOPED_TRACE(w.testo.toStdString());
        EXPECT_EQ(w.testo, QStringLiteral("RIGA%1").arg(i + 1));
        const bool prima = i < primaPagina;
        EXPECT_EQ(w.pagina, prima ? 1 : 2);
        const double atteso = prima ? area.top() + logoPt + passo * (i + 1) : area.top() + passo * (i - primaPagina);
        // Within a twip: the display list places items on whole twips.
        EXPECT_NEAR(w.y, atteso, 0.06);
        EXPECT_NEAR(w.x, area.left(), 0.06);
    }
}

} // namespace
