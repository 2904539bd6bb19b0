// Exports to text, CSV and HTML: the band sort, the files byte for byte,
// the file names, and what happens when a file cannot be written.
#include "preview/ErrorManager.h"
#include "preview/Export.h"
#include "preview/Preview.h"

#include "platform/Ansi.h"
#include "support/TestEnv.h"
#include "UrlRecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Pagora;

namespace {

// A small report in pixels: a heading, a second section with two rows drawn
// out of order, texts that need escaping, a rule, a box, and an empty page.
void FillReport(Pages &pages)
{
    // Mode 3 takes coordinates as pixels, so the numbers below reach the elements unscaled. It has
    // to be set before the first Add, because the mode is refused once pages exist.
    pages.setScaleMode(3);
    pages.setPaperSize(9);
    auto p1 = pages.Add();
    const qint16 bold = p1->SetFont(QStringLiteral("Arial"), 12, true);
    const qint16 body = p1->SetFont(QStringLiteral("Arial"), 8.5f);
    p1->DrawText(QStringLiteral("Elenco movimenti"), 40, 20, 400, 20, 0, -1, prvAlignCenter, bold);
    p1->NewSection();
    // Importo is drawn first but stands to the right of Codice. Their tops, 60 and 62, differ by
    // 2, well within 40 % of the height 16 (6.4), so the sort puts them in one band and Codice
    // comes first by its Left.
    p1->DrawText(QStringLiteral("Importo"), 200, 60, 80, 16, 0, 0xC0C0C0, prvAlignRight | 4, body);
    p1->DrawText(QStringLiteral("Codice"), 40, 62, 80, 16, 0, -1, prvAlignleft, body);
    p1->DrawText(QStringLiteral("Cassa & <banco>"), 40, 100, 120, 16, 255, -1, prvAlignleft, body);
    p1->DrawText(QStringLiteral("Dice \"ciao\""), 200, 100, 80, 16, 0, -1, prvAlignCenter, body);
    p1->DrawText(QString(), 300, 100, 40, 16, 0, -1, prvAlignleft, body);
    p1->DrawLine(40, 130, 360, 130, 0x008000, 2);
    p1->DrawBox(30, 10, 340, 140, 0, -1, 1);
    // One element holding two lines, to fix in the expected files how a line break inside a text
    // is exported.
    p1->DrawText(QStringLiteral("riga uno\r\nriga due"), 40, 150, 200, 32, 0, -1, prvAlignleft, body);
    pages.Add();
}

QByteArray Golden(const char *name)
{
    // The folder is a string macro joined to the slash at compile time. EXPECT is used because
    // gtest's ASSERT macros need a function that returns void; an absent file is reported by name
    // and then compares as empty.
    QFile f(QStringLiteral(PREVIEW_GOLDEN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

QByteArray Read(const QString &path)
{
    // A file that cannot be opened reads as empty, so a failed export shows up as a difference
    // from the expected bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Export, BandsGroupRowsAndTheirOrder)
{
    // Builds a text element whose Text is its own "left/top", so the checks can tell which element
    // landed where after the sort has moved them.
    auto text = [](qint32 left, qint32 top, qint32 h) {
        PageElement e;
        e.Type = 1;
        e.Left = left;
        e.Top = top;
        e.Height = h;
        e.Text = QString::number(left) + QLatin1Char('/') + QString::number(top);
        return e;
    };
    clsSortPageElements s;
    {
        // Same Top in the wrong order, one within 40 % below, one further down.
        std::vector<PageElement> l = {text(200, 100, 20), text(10, 100, 20), text(50, 108, 20), text(10, 109, 20)};
        // With height 20 the tolerance is 40 % of 20 = 8. Top 108 lies exactly on the limit and
        // joins the band that starts at 100, while 109 opens band 2. Inside band 1 the order is by
        // Left: 10, 50, 200.
        s.SortElements(l);
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[0].Text, QStringLiteral("10/100"));
        EXPECT_EQ(l[1].Text, QStringLiteral("50/108"));
        EXPECT_EQ(l[2].Text, QStringLiteral("200/100"));
        EXPECT_EQ(l[3].Text, QStringLiteral("10/109"));
        EXPECT_EQ(l[2].BandIndex, 1);
        EXPECT_EQ(l[3].BandIndex, 2);
    }
    {
        // A line drawn upwards counts its length: it pulls the texts within
        // 40 % of it into its band instead of leaving every band empty.
        PageElement up;
        // For a line, Width and Height hold the end point, not an extent. This one runs from 100
        // up to 50, a length of 50, so its tolerance is 20: the text at 115 falls inside 100 to
        // 120 and the one at 125 does not.
        up.Type = 2;
        up.Left = 5;
        up.Top = 100;
        up.Width = 5;
        up.Height = 50;   // ends 50 pixels above its start
        std::vector<PageElement> l = {text(30, 115, 10), up, text(20, 125, 10)};
        s.SortElements(l);
        EXPECT_EQ(l[0].Type, 2);
        EXPECT_EQ(l[0].BandIndex, 1);
        EXPECT_EQ(l[1].BandIndex, 1);
        EXPECT_EQ(l[2].BandIndex, 2);
    }
    {
        // More than 101 rows are all banded, in order.
        std::vector<PageElement> l;
        // The rows are added from Top 1500 down to 10, so the sort has to reverse them all. They
        // are 10 apart and their tolerance is 4, which gives every row a band of its own.
        for (int i = 150; i >= 1; --i)
            l.push_back(text(0, i * 10, 10));
        s.SortElements(l);
        for (int i = 0; i < 150; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(l[size_t(i)].Top, (i + 1) * 10);
            EXPECT_EQ(l[size_t(i)].BandIndex, i + 1);
        }
    }
    // The ratio is held between 0 and 1: 3 becomes 1 and -1 becomes 0.
    s.setToleranceRatio(3);
    EXPECT_FLOAT_EQ(s.ToleranceRatio(), 1);
    s.setToleranceRatio(-1);
    EXPECT_FLOAT_EQ(s.ToleranceRatio(), 0);
}

TEST(Export, FilesAreWrittenByteForByte)
{
    struct Caso { ARDestination format; const char *golden; };
    // The name of the expected file serves twice: it selects the bytes to compare with, and its
    // extension, taken from the last dot, forms the output name that Export should choose.
    const Caso casi[] = {{ARDestination::arText, "report.txt"}, {ARDestination::arCSV, "report.csv"},
                         {ARDestination::arHTML, "report.htm"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.golden);
        Preview preview;
        Preview::setApplication(QStringLiteral("Quindaro"));
        FillReport(preview.Pages());
        // The name has two dots on purpose. Everything after the first one is dropped, so
        // uscita.final.dat becomes uscita.csv for the CSV export.
        preview.OutputFile = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("uscita.final.dat"));
        int doneCount = 0;
    QObject::connect(&preview, &Preview::Done, [&](ARDestination &) { ++doneCount; });
        preview.Export(c.format);
        const QString expected = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("uscita") + QLatin1String(strrchr(c.golden, '.')));
        EXPECT_EQ(preview.OutputFile, expected);
        EXPECT_EQ(doneCount, 1);
        const QByteArray got = Read(expected);
        // With this variable set, the run rewrites the expected file from the current output, so
        // the comparison that follows reads back what was just written and proves nothing about
        // the format. The file closes at the end of this block, before Golden opens it.
        if (qEnvironmentVariableIsSet("PREVIEW_WRITE_GOLDEN")) {
            QFile g(QStringLiteral(PREVIEW_GOLDEN_DIR "/") + QLatin1String(c.golden));
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(got);
        }
        EXPECT_EQ(got, Golden(c.golden));
    }
}

TEST(Export, NamesTakeTheFormatsExtension)
{
    struct Caso { const char *given, *ext, *result; };
    // The cases fix what counts as the extension: the part from the first dot of the file name,
    // never a dot in a folder such as dati.old. Both kinds of slash separate folders, a drive
    // letter comes back in upper case, and a drive or share prefix is kept.
    const Caso casi[] = {
        {"C:\\Dati\\lista.final.txt", ".csv", "C:\\Dati\\lista.csv"},
        {"c:lista", ".htm", "C:lista.htm"},
        {"/tmp/dati/lista.final.txt", ".csv", "/tmp/dati/lista.csv"},
        {"/tmp/dati.old/lista", ".txt", "/tmp/dati.old/lista.txt"},
        {"\\\\server\\share\\x.y", ".txt", "\\\\server\\share\\x.txt"},
        {"lista", ".csv", "lista.csv"},
        {"lista.txt", ".csv", "lista.csv"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(NormalizeExportName(QString::fromUtf8(c.given), QString::fromUtf8(c.ext)), QString::fromUtf8(c.result));
    }
}

TEST(Export, ThePromptedNameAndItsCancel)
{
    Preview preview;
    FillReport(preview.Pages());
    int doneCount = 0;
    QObject::connect(&preview, &Preview::Done, [&](ARDestination &) { ++doneCount; });
    QStringList asked;
    // No value stands for Cancel and an empty string for an answer left blank. The handler
    // captures this variable by reference, so changing it between exports changes the next reply.
    std::optional<QString> answer;
    SetInputBoxHandler([&](const QString &prompt, const QString &title, const QString &def) {
        asked << prompt + QLatin1Char('|') + title + QLatin1Char('|') + def;
        return answer;
    });
    // Cancel and an empty answer write nothing and end nothing.
    answer = std::nullopt;
    preview.Export(ARDestination::arCSV);
    answer = QString();
    preview.Export(ARDestination::arCSV);
    EXPECT_EQ(doneCount, 0);
    EXPECT_TRUE(preview.OutputFile.isEmpty());
    // A blank answer must not be turned into a file named by the extension alone.
    EXPECT_FALSE(QFile::exists(LibraryFolder() + QStringLiteral(".csv")));
    ASSERT_EQ(asked.size(), 2);
    // The recorded entry joins prompt, title and proposed name with bars, so one comparison covers
    // all three.
    EXPECT_EQ(asked.at(0), QStringLiteral("Nome del file:|Anteprima - esportazione|report"));

    answer = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("lista.final.txt"));
    preview.Export(ARDestination::arCSV);
    EXPECT_EQ(preview.OutputFile, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("lista.csv")));
    EXPECT_EQ(doneCount, 1);
    // The next export without a handler reuses the name with its own extension.
    preview.Export(ARDestination::arText);
    EXPECT_EQ(preview.OutputFile, QDir(TestEnv::dataFolder()).filePath(QStringLiteral("lista.txt")));

    // Formats with no exporter fail with 91 and write nothing.
    try {
        // OutputFile is already filled by the exports above, so the failure comes from the format
        // and not from a missing name.
        preview.Export(ARDestination::arRTF);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 91);
    }
    // The two successful exports, CSV and then text, are the ones counted; the failed one sends no
    // Done.
    EXPECT_EQ(doneCount, 2);
}

TEST(Export, WriteFailuresAreReportedAndOldFilesReplaced)
{
    Preview preview;
    FillReport(preview.Pages());
    int doneCount = 0;
    QObject::connect(&preview, &Preview::Done, [&](ARDestination &) { ++doneCount; });

    // Nothing here creates the folder manca, so the file cannot be written. Export reports this as
    // error 75 with the path in its text, and Done is not sent.
    preview.OutputFile = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("manca/lista.csv"));
    try {
        preview.Export(ARDestination::arCSV);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().contains(QStringLiteral("manca/lista.csv")));
    }
    EXPECT_EQ(doneCount, 0);

    // An old file, even a read-only one, is replaced, never appended to.
    const QString path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("vecchio.csv"));
    {
        // The block ends the life of the file object, so the old content is on disk and the file
        // closed before Export replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("contenuto di prima\r\n");
    }
    // Without write permission an ordinary user cannot simply open the file and overwrite it, so
    // Export has to get past the old file to put the new one in its place.
    QFile::setPermissions(path, QFile::ReadOwner);
    preview.OutputFile = path;
    preview.Export(ARDestination::arCSV);
    EXPECT_EQ(Read(path), Golden("report.csv"));
    EXPECT_EQ(doneCount, 1);
}

TEST(Export, LaunchOpensOnlyTheWrittenFile)
{
    UrlRecorder recorder;
    // Qt now passes file URLs to the recorder instead of starting a program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    Preview preview;
    FillReport(preview.Pages());
    preview.LaunchFile = true;
    // A name that a shell would run as a second command stays a file name.
    preview.OutputFile = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("a;touch x"));
    preview.Export(ARDestination::arHTML);
    // The handler is taken away before the first ASSERT, which may leave the test early. Qt would
    // otherwise keep a pointer to a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_TRUE(recorder.opened.at(0).isLocalFile());
    EXPECT_EQ(recorder.opened.at(0).toLocalFile(), QDir(TestEnv::dataFolder()).filePath(QStringLiteral("a;touch x.htm")));
    // SyncShell returns 2 for this command and passes nothing to the recorder, whose count stays
    // at 1.
    EXPECT_EQ(preview.SyncShell(QStringLiteral("echo ciao")), 2);
    EXPECT_EQ(recorder.opened.size(), 1);
}

TEST(Export, HtmlNamesAreEscaped)
{
    Pages pages;
    FillReport(pages);
    // ExportText builds the page in memory, with no Preview and no file. The third argument lands
    // inside a quoted attribute, where a raw quote would end the value early, and the fourth in
    // the title.
    const QString html = ExportText(ARDestination::arHTML, pages, QStringLiteral("Q\"<b>"), QStringLiteral("A&B"));
    EXPECT_TRUE(html.contains(QStringLiteral("<TITLE>A&amp;B</TITLE>")));
    EXPECT_TRUE(html.contains(QStringLiteral("CONTENT=\"Q&quot;&lt;b&gt;\"")));
}

