// Per-user settings: any text back as saved, one application whatever its
// spelling, deletes, and a file only its owner can read.
#include "platform/UserSettings.h"

#include "platform/ProfileFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Exercises saved text through SaveSetting, GetSetting, DeleteSetting and SettingsSection, which
// share the one file named by UserSettingsFile(). A setting is found by application, section and
// key; the first two together form an ini section such as [QUINDARO\ECR]. SettingsSection takes in
// a section whole and has to answer as GetSetting does. Some tests also read or write the file
// directly, and mode() gives a path's permission bits, or -1 when stat fails. The tests need to
// start without earlier settings, since one compares the full file and another expects its folder
// to be absent.
int mode(const QString &path)
{
    struct stat st {};
    // The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0600
    // or 0700 is exact.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

const QString kApp = QStringLiteral("Quindaro");

TEST(UserSettings, AnyTextComesBackAsSaved)
{
    const QString values[] = {
        QStringLiteral("22"),
        QString(QLatin1String("")),
        QStringLiteral("Ελληνικά, русский, 中文, €"),
        QString::fromUcs4(U"emoji \U0001F600"),
        QStringLiteral("  blanks at both ends\t"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("\""),
        QStringLiteral("C:\\nuovi\\dati"),
        QStringLiteral("\" C:\\nuovi \""),
        QStringLiteral("riga 1\r\nriga 2\nriga 3\\n"),
        QStringLiteral("a=b ; not a comment"),
    };
    int i = 0;
    for (const QString &v : values)
        SaveSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("K%1").arg(i++), v);
    // The index ties a value to its key (K0, K1 and so on), so it has to restart before a new
    // pass, or the reads would ask for keys that were not written.
    i = 0;
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(GetSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("K%1").arg(i++), QStringLiteral("d")), v);
    }
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("MANCA"), QStringLiteral("d")),
              QStringLiteral("d"));
    // A missing section read without a default gives an empty string; QString compares null and
    // empty as equal, so this does not tell them apart.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("MANCA"), QStringLiteral("K0")), QString());
    // The section read whole gives each value as the single reads do.
    const SettingsSection config(QStringLiteral("QUINDARO"), QStringLiteral("config"));
    i = 0;
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(config.value(QStringLiteral("k%1").arg(i++), QStringLiteral("d")), v);
    }
    EXPECT_EQ(config.value(QStringLiteral("MANCA"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(SettingsSection(kApp, QStringLiteral("MANCA")).value(QStringLiteral("K0")), QString());
    // Each value stays on its own line, whatever it holds.
    EXPECT_EQ(GetProfileKeys(QStringLiteral("QUINDARO\\CONFIG"), UserSettingsFile(), ProfileEncoding::Utf8).size(),
              int(std::size(values)));
}

TEST(UserSettings, OneApplicationWhateverItsCaseInOneUtf8File)
{
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QStringLiteral("MODEL"), QStringLiteral("45"));
    EXPECT_EQ(GetSetting(QStringLiteral("Quindaro"), QStringLiteral("ecr"), QStringLiteral("model")),
              QStringLiteral("45"));
    SaveSetting(QStringLiteral("quindaro"), QStringLiteral("Ecr"), QStringLiteral("Model"), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QStringLiteral("MODEL")),
              QStringLiteral("0"));
    SaveSetting(kApp, QStringLiteral("Intestazione"), QStringLiteral("RIGA1"), QStringLiteral("Caffè Università"));

    const QString file = QDir(TestEnv::configFolder()).filePath(QStringLiteral("QUINDARO/settings.ini"));
    ASSERT_EQ(UserSettingsFile(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second save replaced the value and took its own key spelling, Model, while the section
    // header kept the first spelling, ECR. The new section carries QUINDARO although kApp spells
    // it Quindaro. Lines end in CR LF and the accents are two-byte UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("[QUINDARO\\ECR]\r\nModel=0\r\n[QUINDARO\\Intestazione]\r\nRIGA1=Caff\xC3\xA8 "
                                      "Universit\xC3\xA0\r\n"));
}

TEST(UserSettings, ASectionReadWholeMatchesKeysAsTheSingleReadDoes)
{
    // QFile creates no folders when it opens a file, and nothing has been saved yet, so the folder
    // has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(UserSettingsFile()).path()));
    QFile f(UserSettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text sets traps: a repeated key, a commented-out key, and a second section whose name
    // differs just in case. The first match wins, so reparto1 gives 5 and not 7, and REPARTO2 is
    // not found, because its 8 stands in the repeated section.
    f.write("[QUINDARO\\DEMO]\r\nREPARTO1=5\r\n; REPARTO2=9\r\n  reparto1 = 7\r\nVUOTO=\r\n"
            "[quindaro\\demo]\r\nREPARTO2=8\r\n[ALTRO]\r\nREPARTO2=6\r\n");
    f.close();
    const SettingsSection demo(kApp, QStringLiteral("DEMO"));
    for (const char *chiave : {"REPARTO1", " reparto1\t", "REPARTO2", "VUOTO", "ALTRO", ""}) {
        SCOPED_TRACE(chiave);
        const QString k = QString::fromLatin1(chiave);
        EXPECT_EQ(demo.value(k, QStringLiteral("d")), GetSetting(kApp, QStringLiteral("DEMO"), k, QStringLiteral("d")));
    }
    EXPECT_EQ(demo.value(QStringLiteral("reparto1")), QStringLiteral("5"));
    EXPECT_EQ(demo.value(QStringLiteral("REPARTO2"), QStringLiteral("0")), QStringLiteral("0"));
    // An empty value is still a value: the default d must not take its place.
    EXPECT_EQ(demo.value(QStringLiteral("VUOTO"), QStringLiteral("d")), QString(QLatin1String("")));
}

TEST(UserSettings, DeletesAKeyOrASection)
{
    SaveSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("SERVER"), QStringLiteral("smtp.example.it"));
    SaveSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("PASSWORD"), QStringLiteral("x"));
    SaveSetting(kApp, QStringLiteral("DEFAULT"), QStringLiteral("CODIVA"), QStringLiteral("22"));

    DeleteSetting(QStringLiteral("QUINDARO"), QStringLiteral("sendmail"), QStringLiteral("password"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("PASSWORD"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("SERVER")), QStringLiteral("smtp.example.it"));

    // Without a key the whole section goes, while DEFAULT, written beside it, stays.
    DeleteSetting(kApp, QStringLiteral("SENDMAIL"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("SERVER"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("DEFAULT"), QStringLiteral("CODIVA")), QStringLiteral("22"));
}

TEST(UserSettings, FileAndFolderAreTheOwnersOnly)
{
    const QString folder = QDir(TestEnv::configFolder()).filePath(QStringLiteral("QUINDARO"));
    // Reading and deleting create nothing.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("LINGUA"), QStringLiteral("ITALIANO")),
              QStringLiteral("ITALIANO"));
    DeleteSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("LINGUA"));
    EXPECT_FALSE(QFile::exists(folder));

    SaveSetting(kApp, QStringLiteral("SENDMAIL"), QStringLiteral("PASSWORD"), QStringLiteral("segreta"));
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(UserSettingsFile()), 0600);
    // A second save rewrites an existing file, and the mode is checked again because the rewrite
    // must not loosen it.
    SaveSetting(kApp, QStringLiteral("CONFIG"), QStringLiteral("LINGUA"), QStringLiteral("ENGLISH"));
    EXPECT_EQ(mode(UserSettingsFile()), 0600);
}

} // namespace
