// PDF output: printer look-up by pattern, the switch to the PDF printer and
// back, and a job printed to a PDF file that an independent reader reads.
#include "shell/PDFModule.h"

#include "support/TestEnv.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

const QStringList kStampanti = {QStringLiteral("Ufficio Laser"), QStringLiteral("Cassa-2"),
                                QStringLiteral("Bullzip PDF Printer")};

class Pdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPrinterCollectionHandler([this] { return m_stampanti; });
        SetCurrentPrinterName(QStringLiteral("Cassa-2"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SetPrinterCollectionHandler({});
        SetPdfSaveAsHandler({});
    }
    QStringList m_stampanti = kStampanti;
    UrlCatcher m_catcher;
};

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the report window does: a job on the PDF printer, one page of text.
bool stampa(const QString &testo)
{
    QPrinter printer;
    if (!BeginPdfJob(printer))
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    p.drawText(QPointF(100, 100), testo);
    p.end();
    EndPdfJob(printer);
    return true;
}

} // namespace

TEST(PdfPatterns, LikeMatch)
{
    struct Caso { const char *testo, *schema; bool atteso; };
    const Caso casi[] = {
        {"bullzip pdf printer", "bullzip pdf printer", true},
        {"bullzip pdf printer", "bullzip*", true},
        {"bullzip pdf printer", "*pdf*", true},
        {"bullzip pdf printer", "bullzip", false},
        {"cassa-2", "cassa-#", true},
        {"cassa-x", "cassa-#", false},
        {"cassa-2", "cass?-2", true},
        {"cassa-2", "[a-c]assa-[!0-1]", true},
        {"cassa-1", "[a-c]assa-[!0-1]", false},
        {"cassa-2", "[xyz]assa-2", false},
        {"", "*", true},
        {"abc", "a[b", false},            // an unclosed list matches nothing
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.testo) + " ~ " + c.schema);
        EXPECT_EQ(LikeMatch(QString::fromLatin1(c.testo), QString::fromLatin1(c.schema)), c.atteso);
    }
}

TEST_F(Pdf, FindPrinterIgnoresCase)
{
    EXPECT_EQ(FindPrinter(QStringLiteral("Bullzip PDF Printer")), 2);
    EXPECT_EQ(FindPrinter(QStringLiteral("BULLZIP pdf PRINTER")), 2);
    EXPECT_EQ(FindPrinter(QStringLiteral("cassa*")), 1);
    EXPECT_EQ(FindPrinter(QStringLiteral("Plotter")), -1);

    // The real collection always ends with the program's PDF printer.
    SetPrinterCollectionHandler({});
    const QStringList reali = Printers();
    ASSERT_FALSE(reali.isEmpty());
    EXPECT_EQ(FindPrinter(QStringLiteral("Bullzip PDF Printer")), reali.size() - 1);
}

TEST_F(Pdf, SwitchAndRestoreThePrinter)
{
    const QString file = QDir(TestEnv::programFolder()).filePath(QStringLiteral("doc20260115100000.pdf"));
    EXPECT_EQ(StartPDFPrint(file, false, true, true), 2);
    EXPECT_EQ(StampantePrecedente(), 1);
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Bullzip PDF Printer"));
    RestorePrinter();
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Cassa-2"));

    // The current printer's name is compared without regard to case.
    SetCurrentPrinterName(QStringLiteral("UFFICIO LASER"));
    StartPDFPrint(file, false, true, true);
    EXPECT_EQ(StampantePrecedente(), 0);

    // Started again while the PDF printer is current: that is what it remembers.
    StartPDFPrint(file, false, true, true);
    EXPECT_EQ(StampantePrecedente(), 2);
    RestorePrinter();
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Bullzip PDF Printer"));

    // A current printer outside the collection leaves the remembered one.
    SetCurrentPrinterName(QStringLiteral("Sconosciuta"));
    StartPDFPrint(file, false, true, false);
    EXPECT_EQ(StampantePrecedente(), 2);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Pdf, MissingPdfPrinter)
{
    m_stampanti = QStringList{QStringLiteral("Ufficio Laser"), QStringLiteral("Cassa-2")};
    const QString file = QDir(TestEnv::programFolder()).filePath(QStringLiteral("a.pdf"));

    // Without the switch: the settings are written, -1, no message.
    EXPECT_EQ(StartPDFPrint(file, true, false, false), -1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    const auto job = PdfJobSettings();
    EXPECT_EQ(job.at(QStringLiteral("OUTPUT")), file);
    EXPECT_EQ(job.at(QStringLiteral("SHOWPDF")), QStringLiteral("yes"));
    EXPECT_EQ(job.at(QStringLiteral("CONFIRMOVERWRITE")), QStringLiteral("no"));
    EXPECT_EQ(job.at(QStringLiteral("SHOWSAVEAS")), QStringLiteral("never"));

    // With it: reported, and the current printer stays.
    EXPECT_EQ(StartPDFPrint(file, false, true, true), -1);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(
        QStringLiteral("Non trovata stampante con il nome 'Bullzip PDF Printer'.")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("1000")));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("Cassa-2"));
}

TEST_F(Pdf, JobWritesThePdfFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QString file = QDir(TestEnv::programFolder()).filePath(QStringLiteral("doc20260115100000.pdf"));

    // Prepared for the e-mail: no dialog, not shown afterwards.
    SetPdfSaveAsHandler([](const QString &, QWidget *) -> QString {
        ADD_FAILURE() << "no dialog expected";
        return QString();
    });
    StartPDFPrint(file, false, true, true);
    ASSERT_TRUE(stampa(QStringLiteral("Fattura numero 42")));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Fattura numero 42")));
    EXPECT_TRUE(m_catcher.urls.isEmpty());

    // Asked to show it: only the local file just written is opened.
    StartPDFPrint(file, true, false, true);
    ASSERT_TRUE(stampa(QStringLiteral("Seconda stampa")));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Seconda stampa")));
    ASSERT_EQ(m_catcher.urls.size(), 1);
    EXPECT_EQ(m_catcher.urls.first(), QUrl::fromLocalFile(file));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Overwrite confirmation: No leaves the file as it was.
    StartPDFPrint(file, false, true, true);
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    EXPECT_FALSE(stampa(QStringLiteral("Terza stampa")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kYesNo);
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Seconda stampa")));
}

TEST_F(Pdf, WithoutPreparedSettingsTheDriverAsks)
{
    const QString scelto = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("scelto.pdf"));
    QStringList chiesti;
    SetPdfSaveAsHandler([&](const QString &suggerito, QWidget *) {
        chiesti << suggerito;
        return chiesti.size() == 1 ? scelto : QString();
    });
    // The run-once settings were used by the last job; this one asks.
    StartPDFPrint(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("x.pdf")), false, false, true);
    ASSERT_TRUE(stampa(QStringLiteral("preparata")));
    EXPECT_TRUE(chiesti.isEmpty());
    ASSERT_TRUE(stampa(QStringLiteral("libera")));
    EXPECT_EQ(chiesti.size(), 1);
    EXPECT_TRUE(QFile::exists(scelto));
    EXPECT_EQ(m_catcher.urls.value(0), QUrl::fromLocalFile(scelto));
    // Cancelling the dialog prints nothing.
    EXPECT_FALSE(stampa(QStringLiteral("annullata")));
}

#include "Pdf_test.moc"
