// Settings files: what readers get back, and what writers leave in the file.
#include "platform/ProfileFile.h"

#include "platform/Ansi.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Only builds the path and creates nothing, so a test can also name a file that must stay missing.
// Several tests use the same file names: those that write no starting content count on finding the
// name free.
QString dataPath(const QString &name) { return QDir(TestEnv::dataFolder()).filePath(name); }

// Replaces the whole content in binary mode, so the line ends given are the ones on disk. The file
// is closed when f goes out of scope, before the caller reads it. A failed ASSERT here leaves only
// this helper: the calling test runs on, marked as failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Permission bits including setuid, setgid and sticky, without the file type. A file that cannot
// be examined gives -1, which no real mode equals, so a missing file fails the comparison instead
// of passing by chance.
int mode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Raw bytes with no line-end translation, so a CRLF can be told from an LF. A file that cannot be
// opened and an empty one both give an empty array; where absence matters the tests ask
// QFile::exists instead.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each line carries one reading rule, and checkReads and the section and key lists depend on all
// of them. The blank after 5000 must be trimmed, the later loglength=9999 must lose to the first
// one, and PORTA sits in a second [config] so that it must not be found. Changing a line here
// means changing the expected values too.
const char kSample[] =
    "; settings of the shop\r\n"
    "[CONFIG]\r\n"
    "LOGLENGTH = 5000 \r\n"
    "Nome=\"  Bar Sport  \"\r\n"
    "Sigla='AB'\r\n"
    "Mezzo=\"aperto\r\n"
    "Vuoto=\r\n"
    "  ; Commento=1\r\n"
    "Semplice\r\n"
    "loglength=9999\r\n"
    "\r\n"
    "[Altro]\r\n"
    "LOGLENGTH=42\r\n"
    "[config]\r\n"
    "PORTA=3\r\n";

// One read and its expected answer. The buffer counts characters the way the Windows call does,
// with one place kept for the terminator: 3 leaves room for two characters, so 5000 comes back as
// 50, and 1 leaves room for none.
struct ReadCase { const char *section, *key, *def; int buffer; const char *want; };

// Kept apart from the test so that the same table runs over two spellings of the line ends. It
// expects the content of kSample to be in the file already.
void checkReads(const QString &file)
{
    const ReadCase cases[] = {
        {"CONFIG", "LOGLENGTH", "d", 256, "5000"},
        {"config", "LogLength", "d", 256, "5000"},               // names in another case
        {" CONFIG", " LOGLENGTH ", "d", 256, "5000"},            // blanks around the arguments
        {"Altro", "LOGLENGTH", "d", 256, "42"},                  // same key, other section
        {"CONFIG", "Nome", "d", 256, "  Bar Sport  "},           // quotes keep inner blanks
        {"CONFIG", "Sigla", "d", 256, "AB"},
        {"CONFIG", "Mezzo", "d", 256, "\"aperto"},               // unmatched quote stays
        {"CONFIG", "Vuoto", "d", 256, ""},                       // an empty value is not missing
        {"CONFIG", "Commento", "d", 256, "d"},                   // commented out
        {"CONFIG", "Semplice", "d", 256, "d"},                   // a line without '='
        {"CONFIG", "PORTA", "d", 256, "d"},                      // only the first [CONFIG] counts
        {"Manca", "LOGLENGTH", "d", 256, "d"},
        {"CONFIG", "Manca", "abc   ", 256, "abc"},               // default loses trailing blanks
        {"CONFIG", "Manca", "abcdef", 4, "abc"},                 // default cut too
        {"CONFIG", "LOGLENGTH", "d", 3, "50"},                   // value cut to the buffer
        {"CONFIG", "LOGLENGTH", "d", 1, ""},
    };
    for (const ReadCase &c : cases) {
        // Names the failing row in the output, buffer included, since several rows differ only in
        // that. The check is an EXPECT, so one wrong row does not hide the ones after it.
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " buffer " + std::to_string(c.buffer));
        EXPECT_EQ(GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                          QString::fromUtf8(c.def), file, c.buffer),
                  QString::fromUtf8(c.want));
    }
}

TEST(ProfileFile, ReadsByTheFileRules)
{
    const QString file = dataPath(QStringLiteral("Quindaro.ini"));
    writeBytes(file, kSample);
    checkReads(file);
    // The second [config] is not listed again, because names are compared without case and the
    // first spelling stands for both.
    EXPECT_EQ(GetProfileSectionNames(file), QStringList({QStringLiteral("CONFIG"), QStringLiteral("Altro")}));
    // Lists keys in file order from the first matching section only, so PORTA is absent. The
    // repeated loglength, the commented line and the line without an equals sign are left out,
    // while Vuoto is listed although its value is empty.
    EXPECT_EQ(GetProfileKeys(QStringLiteral("config"), file),
              QStringList({QStringLiteral("LOGLENGTH"), QStringLiteral("Nome"), QStringLiteral("Sigla"),
                           QStringLiteral("Mezzo"), QStringLiteral("Vuoto")}));

    // The same file with LF-only lines reads the same.
    writeBytes(file, QByteArray(kSample).replace("\r\n", "\n"));
    // The second pass also needs the reader to notice that the file was rewritten under it: the LF
    // version is 15 bytes shorter, one for each line of the sample.
    checkReads(file);
}

TEST(ProfileFile, MissingFileGivesTheDefaultAndStaysMissing)
{
    const QString file = dataPath(QStringLiteral("nessuno.ini"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("K"), QStringLiteral("def "), file),
              QStringLiteral("def"));
    // A null default comes back as an empty string. Qt compares null and empty strings as equal,
    // so this does not fix which of the two is returned.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("K"), QString(), file), QString(""));
    EXPECT_TRUE(GetProfileSectionNames(file).isEmpty());
    // Checked after the reads and the section listing, as none of them may create the file they
    // look for.
    EXPECT_FALSE(QFile::exists(file));
    // A folder in the file's place is no settings file either.
    QDir(TestEnv::dataFolder()).mkdir(QStringLiteral("cartella.ini"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("d"),
                                      dataPath(QStringLiteral("cartella.ini"))),
              QStringLiteral("d"));
    // Here the write has to report failure: there is a folder under that name, which cannot be
    // replaced by a settings file.
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"),
                                           dataPath(QStringLiteral("cartella.ini"))));
}

TEST(ProfileFile, LongValueIsCutAtTheCallersLimit)
{
    const QString file = dataPath(QStringLiteral("lungo.ini"));
    // Longer than both the limit passed by the caller and the default one, so each cut below shows
    // up in the length.
    const QString value(300, QLatin1Char('x'));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), value, file));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), file, 255),
              QString(254, QLatin1Char('x')));
    // With no limit given the answer has 255 characters, which means the default buffer is 256,
    // again with one place for the terminator.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), file).size(), 255);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QString(), file, 1000), value);
    // The default passes through the same cut as a stored value: 300 characters with a buffer of
    // 255 give 254.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("MANCA"), value, file, 255).size(), 254);
}

TEST(ProfileFile, WriteChangesOnlyItsLine)
{
    const QString file = dataPath(QStringLiteral("FISKORA2.INI"));
    writeBytes(file,
               "; intestazione\r\n"
               "\r\n"
               "[CONFIG]\r\n"
               "  LogLength = 5000\r\n"
               "; nota\r\n"
               "Altro=1\r\n"
               "\r\n"
               "; sezione seguente\r\n"
               "[FASY]\r\n"
               "X=1");                     // last line without its line end
    // The whole line is rewritten, not just its value: the indent and the blanks around the equals
    // sign go, and the key takes the caller's spelling. The line keeps its place in the section.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("LOGLENGTH"),
                                          QStringLiteral("100"), file));
    // A new key goes right after the last key line of its section, here Altro=1. Put just before
    // the next header it would land below the blank line and the comment that introduce [FASY].
    // The header keeps its own spelling although the caller writes config.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("config"), QStringLiteral("NUOVA"), QStringLiteral("a b"),
                                          file));
    // A new section goes at the end of the file. The last line has no line end, so one must be
    // added first; otherwise the header would be glued on as X=1[NUOVASEZ].
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("NUOVASEZ"), QStringLiteral("K"), QStringLiteral("v"),
                                          file));
    // Compares every byte, so a change to a comment, a blank line or another section would fail
    // here even if all later reads still worked.
    EXPECT_EQ(readBytes(file),
              QByteArray("; intestazione\r\n"
                         "\r\n"
                         "[CONFIG]\r\n"
                         "LOGLENGTH=100\r\n"
                         "; nota\r\n"
                         "Altro=1\r\n"
                         "NUOVA=a b\r\n"
                         "\r\n"
                         "; sezione seguente\r\n"
                         "[FASY]\r\n"
                         "X=1\r\n"
                         "[NUOVASEZ]\r\n"
                         "K=v\r\n"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("nuovasez"), QStringLiteral("k"), QString(), file),
              QStringLiteral("v"));
}

TEST(ProfileFile, MissingFileIsCreatedWithTheGivenSpellingAndFoundInAnyCase)
{
    // The listing below expects exactly one file, so the program folder must hold no files when
    // the test starts.
    const QString folder = TestEnv::programFolder();
    // The program builds such paths with a backslash before the name.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("45"), QStringLiteral("PORTA"), QStringLiteral("1"),
                                          folder + QStringLiteral("\\FISKORA2.INI")));
    // Shows two things at once: the backslash was taken as a separator and not as part of the file
    // name, and no temporary was left beside the new file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList(QStringLiteral("FISKORA2.INI")));
    EXPECT_EQ(readBytes(QDir(folder).filePath(QStringLiteral("FISKORA2.INI"))), QByteArray("[45]\r\nPORTA=1\r\n"));

    // Reads and writes under another spelling reach the same file.
    const QString other = QDir(folder).filePath(QStringLiteral("fiskora2.ini"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("45"), QStringLiteral("PORTA"), QString(), other),
              QStringLiteral("1"));
    // On a file system that tells case apart, opening this path as given would create a second
    // file. The existing file must be looked up without regard to case, and it keeps the name it
    // was created with.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("45"), QStringLiteral("PORTA"), QStringLiteral("2"), other));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList(QStringLiteral("FISKORA2.INI")));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("45"), QStringLiteral("porta"), QString(),
                                      QDir(folder).filePath(QStringLiteral("FISKORA2.INI"))),
              QStringLiteral("2"));

    // A file cannot be created in a folder that is not there.
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"),
                                           folder + QStringLiteral("/manca/x.ini")));
}

TEST(ProfileFile, DeletesKeysAndSections)
{
    const QString file = dataPath(QStringLiteral("importer.ini"));
    writeBytes(file,
               "[A]\r\n"
               "K=1\r\n"
               "; tenuto\r\n"
               "k=2\r\n"            // a second spelling must not show once K is gone
               "J=3\r\n"
               "[B]\r\n"
               "K=4\r\n"
               "[a]\r\n"
               "K=5\r\n"
               "[C]\r\n"
               "Z=6\r\n");
    // A null value deletes the key. Both K=1 and k=2 go, but only in the first section of that
    // name: K=5 under the later [a] stays, and the read below still gives the default because
    // reads stop at the first section.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("a"), QStringLiteral("k"), QString(), file));
    EXPECT_EQ(readBytes(file), QByteArray("[A]\r\n; tenuto\r\nJ=3\r\n[B]\r\nK=4\r\n[a]\r\nK=5\r\n[C]\r\nZ=6\r\n"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("d"), file),
              QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("d"), file),
              QStringLiteral("4"));

    // A whole section goes with every section of its name.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QString(), QStringLiteral("ignored"), file));
    // Unlike deleting one key, deleting a section reaches the later [a] too. If that one stayed,
    // it would become the first of its name and K=5 would suddenly be readable. The value passed
    // with a null key has no effect.
    EXPECT_EQ(readBytes(file), QByteArray("[B]\r\nK=4\r\n[C]\r\nZ=6\r\n"));

    // Deleting what is not there changes nothing and creates nothing.
    const QByteArray before = readBytes(file);
    // Deleting something absent counts as success, since the wanted state already holds. A caller
    // therefore cannot use the result to learn whether the key existed.
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("B"), QStringLiteral("MANCA"), QString(), file));
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("MANCA"), QString(), QString(), file));
    EXPECT_EQ(readBytes(file), before);
    const QString none = dataPath(QStringLiteral("nessuno.ini"));
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QString(), none));
    EXPECT_FALSE(QFile::exists(none));
}

TEST(ProfileFile, TextIsWindows1252InTheFile)
{
    // The exact comparison below starts at [CONFIG], so the file must not exist yet: the first
    // write creates it.
    const QString file = dataPath(QStringLiteral("quindaro.ini"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("VALUTA"),
                                          QStringLiteral("€ àèìòù ß"), file));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("GRECO"), QStringLiteral("Ωmega"),
                                          file));
    // All 128 bytes from 0x80 to 0xFF, including the five that Windows-1252 leaves unassigned,
    // such as 0x81. They must survive the trip to text and back, or rewriting a file would damage
    // values nobody touched.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ALTI"), FromAnsi(high), file));
    EXPECT_EQ(readBytes(file), QByteArray("[CONFIG]\r\nVALUTA=\x80 \xE0\xE8\xEC\xF2\xF9 \xDF\r\nGRECO=?mega\r\nALTI=")
                                   + high + "\r\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("VALUTA"), QString(), file),
              QStringLiteral("€ àèìòù ß"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("CONFIG"), QStringLiteral("ALTI"), QString(), file),
              FromAnsi(high));

    // Names the code page cannot hold match as the file holds them, so a
    // second write replaces the first instead of adding a line.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Σ"), QStringLiteral("Κ"), QStringLiteral("1"), file));
    // Both names become a question mark in the file. Compared as Unicode, the stored ? would not
    // match the Greek letter, and this write would add a second section instead of turning ?=1
    // into ?=2.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Σ"), QStringLiteral("Κ"), QStringLiteral("2"), file));
    EXPECT_TRUE(readBytes(file).endsWith("[?]\r\n?=2\r\n"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Σ"), QStringLiteral("Κ"), QString(), file), QStringLiteral("2"));
}

TEST(ProfileFile, RefusesWritesThatWouldForgeOtherLines)
{
    const QString file = dataPath(QStringLiteral("Quindaro.ini"));
    const QByteArray original("[CONFIG]\r\nK=1\r\n");
    writeBytes(file, original);
    // Each row breaks the line format in its own way: a line end in any part, an equals sign in
    // the key, a key that would read as a header or a comment, a closing bracket in the section,
    // or a blank or null name.
    struct Case { QString section, key, value; };
    const Case cases[] = {
        {QStringLiteral("CONFIG"), QStringLiteral("K"), QStringLiteral("1\r\n[ALTRO]\r\nX=2")},
        {QStringLiteral("CONFIG"), QStringLiteral("K"), QStringLiteral("1\nY=2")},
        {QStringLiteral("CONFIG"), QStringLiteral("K\nY"), QStringLiteral("1")},
        {QStringLiteral("CONFIG"), QStringLiteral("A=B"), QStringLiteral("1")},
        {QStringLiteral("CONFIG"), QStringLiteral("[X]"), QStringLiteral("1")},
        {QStringLiteral("CONFIG"), QStringLiteral(";X"), QStringLiteral("1")},
        {QStringLiteral("CONFIG"), QStringLiteral("  "), QStringLiteral("1")},
        {QStringLiteral("A]B"), QStringLiteral("K"), QStringLiteral("1")},
        {QStringLiteral("A\r\nB"), QStringLiteral("K"), QStringLiteral("1")},
        {QStringLiteral(" "), QStringLiteral("K"), QStringLiteral("1")},
        {QString(), QStringLiteral("K"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.section + QLatin1Char('/') + c.key + QLatin1Char('=') + c.value).toStdString());
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file));
        // Checked after every row, so a refusal that had already touched the file is pinned to the
        // row that caused it.
        EXPECT_EQ(readBytes(file), original);
    }
}

TEST(ProfileFile, RewriteKeepsPermissionsAndSecretsAreOwnerOnly)
{
    const QString file = dataPath(QStringLiteral("Quindaro.ini"));
    writeBytes(file, "[A]\r\nK=1\r\n");
    // A mode set by hand, so that a rewrite which created its file with default permissions would
    // most likely show up as something other than 0640.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2"), file));
    EXPECT_EQ(mode(file), 0640);

    // The last argument marks the value as secret. The whole file is narrowed to its owner, from
    // 0640 to 0600, because permissions cannot cover a single line.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("PWD"), QStringLiteral("x"), file, true));
    EXPECT_EQ(mode(file), 0600);
    // Still owner only after an ordinary write, and a secret write that
    // changes no line still tightens a loosened file.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("3"), file));
    EXPECT_EQ(mode(file), 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    // K already holds 3, so the text does not change. A write that returned early on equal content
    // would leave the file at 0644.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("3"), file, true));
    EXPECT_EQ(mode(file), 0600);

    const QString fresh = dataPath(QStringLiteral("nuovo.ini"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("PWD"), QStringLiteral("x"), fresh, true));
    EXPECT_EQ(mode(fresh), 0600);
}

TEST(ProfileFile, SeveralKeysInOneRewriteOrNone)
{
    const QString file = dataPath(QStringLiteral("Quindaro.ini"));
    const QByteArray original = "[FATTURAELETTRONICA]\r\nNUMLOCKED=N\r\nNUMLOCKEDBY=CASSA1:12\r\n; nota\r\n[ALTRO]\r\nK=1\r\n";
    writeBytes(file, original);
    // Taken before the write, to compare inode numbers afterwards.
    struct stat prima {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &prima), 0);

    // Changed, deleted and added in one go, in one new file.
    ASSERT_TRUE(WritePrivateProfileStrings(QStringLiteral("fatturaelettronica"),
                                           {{QStringLiteral("numlocked"), QStringLiteral("Y")},
                                            {QStringLiteral("NUMLOCKEDBY"), QString()},
                                            {QStringLiteral("LASTNUMERATORE"), QStringLiteral("E0001")}},
                                           file));
    // The header keeps its spelling while the changed key takes the caller's. LASTNUMERATORE
    // follows the last remaining key line, ahead of the closing comment.
    const QByteArray scritto =
        "[FATTURAELETTRONICA]\r\nnumlocked=Y\r\nLASTNUMERATORE=E0001\r\n; nota\r\n[ALTRO]\r\nK=1\r\n";
    EXPECT_EQ(readBytes(file), scritto);
    struct stat dopo {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &dopo), 0);
    // A different inode means a new file was put in the old one's place rather than the old one
    // being edited. Both exist together until the swap, so the number cannot be a reused one.
    EXPECT_NE(dopo.st_ino, prima.st_ino);

    // One pair the file cannot hold, and none of them is written.
    const ProfileValues rifiutati[] = {
        {{QStringLiteral("NUMLOCKED"), QStringLiteral("N")}, {QStringLiteral("A=B"), QStringLiteral("1")}},
        {{QStringLiteral("NUMLOCKED"), QStringLiteral("N")}, {QStringLiteral("K"), QStringLiteral("1\r\n[X]")}},
        {{QStringLiteral("NUMLOCKED"), QStringLiteral("N")}, {QStringLiteral("  "), QStringLiteral("1")}},
        {{QStringLiteral("NUMLOCKED"), QStringLiteral("N")}, {QString(), QStringLiteral("1")}},
    };
    // The acceptable pair comes first in each list. Code that wrote pairs as it checked them would
    // already have put NUMLOCKED=N in the file before meeting the bad one, and the byte comparison
    // would catch it.
    for (const ProfileValues &r : rifiutati) {
        EXPECT_FALSE(WritePrivateProfileStrings(QStringLiteral("FATTURAELETTRONICA"), r, file));
        EXPECT_EQ(readBytes(file), scritto);
    }
    // A secret narrows the file as a single write does.
    ASSERT_TRUE(WritePrivateProfileStrings(QStringLiteral("MAIL"), {{QStringLiteral("PWD"), QStringLiteral("x")}}, file,
                                           true));
    EXPECT_EQ(mode(file), 0600);
}

TEST(ProfileFile, ARewriteRemovesTheAbandonedTemporariesOfItsFileOnly)
{
    const QString file = dataPath(QStringLiteral("Quindaro.ini"));
    writeBytes(file, "[A]\r\nK=1\r\n");
    const QDateTime adesso = QDateTime::currentDateTime();
    // Leaves a half-written file whose modification time lies eta seconds in the past. The flush
    // must come before setFileTime: bytes still buffered would be written on close and make the
    // file look new again.
    const auto lascia = [&](const char *nome, int eta) {
        const QString path = dataPath(QLatin1String(nome));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nK=");
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(adesso.addSecs(-eta), QFileDevice::FileModificationTime));
    };
    // The old age is derived from the limit in use, so it stays past it if the limit changes. The
    // recent one is a fixed 60 seconds and counts on the limit being longer.
    constexpr int kVecchio = 2 * kTemporaneoScadutoSecondi, kRecente = 60;
    lascia("Quindaro.ini.Ab12Cd", kVecchio);    // a writer killed long ago
    lascia("Quindaro.ini.Ef34Gh", kRecente);    // may be between its creation and its lock
    lascia("Quindaro.ini.Ij56Kl", kVecchio);    // held by a writer that runs
    lascia("Quindaro.ini.bak", kVecchio);       // not a temporary
    lascia("Altro.ini.Mn78Op", kVecchio);       // another file's
    // The writer: a process holding the lock on its temporary itself, so
    // that killing it ends the lock.
    PeerProcess scrittore;
    // The script receives the path as $0 and opens it with <>, which neither empties it nor
    // changes its age. The final exec turns the shell into sleep, which inherits descriptor 9, so
    // one single process holds the lock and no child can outlive it with the lock still held.
    ASSERT_TRUE(scrittore.start(QStringLiteral("bash"),
                                {QStringLiteral("-c"), QStringLiteral("exec 9<>\"$0\" && flock -x 9 && echo pronto && exec sleep 60"),
                                 dataPath(QStringLiteral("Quindaro.ini.Ij56Kl"))}));
    // The word is printed only once flock has succeeded. Without this wait the rewrite could run
    // before the lock is taken and remove the file as abandoned.
    ASSERT_TRUE(scrittore.process().waitForReadyRead(10000));

    // Hidden files are included so that a leftover under a dotted name would show too. Sorting
    // makes the joined text independent of the order in which the folder is read.
    const auto rimasti = [] {
        QStringList l = QDir(TestEnv::dataFolder()).entryList(QDir::Files | QDir::Hidden);
        l.sort();
        return l.join(QLatin1Char(' ')).toStdString();
    };
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2"), file));
    // Only Ab12Cd has gone: it matches the file's name, is old and is not locked. The rewrite's
    // own temporary must not appear either.
    EXPECT_EQ(rimasti(), "Altro.ini.Mn78Op Quindaro.ini Quindaro.ini.Ef34Gh Quindaro.ini.Ij56Kl Quindaro.ini.bak");

    // Its writer killed, the held one goes at the next rewrite.
    scrittore.uccidi();
    // Uses the call for several keys, so the cleanup is checked on both ways of writing. It relies
    // on the killed process having released its lock by now.
    ASSERT_TRUE(WritePrivateProfileStrings(QStringLiteral("A"), {{QStringLiteral("K"), QStringLiteral("3")}}, file));
    EXPECT_EQ(rimasti(), "Altro.ini.Mn78Op Quindaro.ini Quindaro.ini.Ef34Gh Quindaro.ini.bak");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("A"), QStringLiteral("K"), QString(), file), QStringLiteral("3"));
}

} // namespace

// A file is read once while it stays as it was; whoever changes it, in place
// or by putting another file there, the next read sees the change, even one
// that leaves its size as it was.
TEST(ProfileFile, AFileReadBeforeIsReadAgainOnceChangedByAnyone)
{
    const QString file = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("cambia.ini"));
    // ReadWrite does not truncate, and the texts passed in have the same length, 27 against 40.
    // Size and inode therefore stay the same, and the reader has to notice the change by other
    // means, such as the file's times.
    const auto scrivi = [&file](const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));   // in place: the same file, the same size
        f.write(bytes);
    };
    scrivi("[ECR]\r\nMODEL=27\r\n");
    // Only a file left alone for a while is kept as read.
    QThread::sleep(3);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ECR"), QStringLiteral("MODEL"), QString(), file, 256),
              QStringLiteral("27"));
    // The second read may be answered from what was kept. Only the value is checked, so this
    // prepares the ground for the change below rather than proving that the file was not opened
    // again.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ECR"), QStringLiteral("MODEL"), QString(), file, 256),
              QStringLiteral("27"));
    scrivi("[ECR]\r\nMODEL=40\r\n");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ECR"), QStringLiteral("MODEL"), QString(), file, 256),
              QStringLiteral("40"));

    const QString altro = file + QStringLiteral(".nuovo");
    {
        // The inner block closes the file before the rename, so its bytes are on disk when it
        // takes the other's place.
        QFile f(altro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ECR]\r\nMODEL=41\r\n");
    }
    // This time a different file of the same size appears under the name, the way an editor or
    // another writer saves.
    ASSERT_EQ(::rename(QFile::encodeName(altro).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ECR"), QStringLiteral("MODEL"), QString(), file, 256),
              QStringLiteral("41"));
    // A kept copy must not outlive its file: once removed, the read gives the default 0 and not
    // the 41 read last.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("ECR"), QStringLiteral("MODEL"), QStringLiteral("0"), file, 256),
              QStringLiteral("0"));
}
