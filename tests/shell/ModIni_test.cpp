// Settings-file routines: the readers' rules, the three paths onto the data
// folder's file, the program folder's file, silent failures, and the
// supplier-list presets that no longer redirect everybody else.
#include "shell/ModIni.h"

#include "platform/Ansi.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// QDir::filePath joins the names without looking at the disk, so this also serves for files that
// are yet to be written or must stay missing.
QString dataPath(const QString &name) { return QDir(TestEnv::dataFolder()).filePath(name); }
QString programPath(const QString &name) { return QDir(TestEnv::programFolder()).filePath(name); }

// The return type is void because ASSERT_TRUE needs it; a failed open ends this helper but not the
// calling test. WriteOnly empties an existing file first, and without the Text flag the CR LF
// pairs reach the disk as given.
void scrivi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as an empty array, the same as an empty file. A check that
// some text is absent therefore needs separate proof that the file exists.
QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Start-up's part: the data folder, and the data folder's file.
class ModIni : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dati = TestEnv::dataFolder() + QLatin1Char('/');
        // The lower-case spelling differs from the names the tests give the file on disk, so the
        // lookup by letter case is exercised throughout.
        SetPercorsoIniDati(dati + QStringLiteral("quindaro.ini"));
        InitIni(dati);
    }
    void TearDown() override
    {
        // Both settings live outside the fixture and would otherwise carry over into the next
        // test.
        InitIni(QString());
        SetPercorsoIniDati(QString());
    }
};

} // namespace

TEST_F(ModIni, ReadersFollowTheProfileRules)
{
    const QString lungo(300, QLatin1Char('x'));
    // The bytes are in the ANSI code page, so the accented value in the last case also checks the
    // decoding.
    scrivi(dataPath(QStringLiteral("Quindaro.ini")),
           ToAnsi(QStringLiteral("[Quindaro]\r\n"
                                 "SENZASEZIONE=sì\r\n"
                                 "[CONFIG]\r\n"
                                 "FORMATOQUANTITA = #,##0.00 \r\n"
                                 "VUOTA=\r\n"
                                 "VIRGOLETTE=\"  tra virgolette  \"\r\n"
                                 "LUNGA=")
                  + lungo + QStringLiteral("\r\n")));
    // The expected text is a QString because one value isn't ASCII; the other fields go through
    // Latin-1 conversions.
    struct Caso { const char *key, *def, *section; QString atteso; };
    const Caso casi[] = {
        {"FORMATOQUANTITA", "#,##0.000", "CONFIG", QStringLiteral("#,##0.00")},   // blanks around the value go
        {"formatoquantita", "d", "config", QStringLiteral("#,##0.00")},           // names in any letter case
        {"VUOTA", "default", "CONFIG", QString()},                                // present but empty: not the default
        {"VIRGOLETTE", "d", "CONFIG", QStringLiteral("  tra virgolette  ")},      // enclosing quotes go
        {"LUNGA", "d", "CONFIG", QString(254, QLatin1Char('x'))},                 // cut to 254 characters
        {"MANCA", "predefinito", "CONFIG", QStringLiteral("predefinito")},
        {"FORMATOQUANTITA", "d", "ALTRA", QStringLiteral("d")},                   // missing section
        {"SENZASEZIONE", "d", nullptr, QStringLiteral("sì")},                     // no section: "Quindaro"
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.key);
        // A null section becomes a null QString, which sends SENZASEZIONE to the [Quindaro]
        // section.
        const QString section = c.section ? QString::fromLatin1(c.section) : QString();
        // The three readers are led to the same file here, two by the paths from SetUp and one by
        // an explicit path, so one expected value fits them all.
        EXPECT_EQ(GetIni(QLatin1String(c.key), QLatin1String(c.def), section), c.atteso);
        EXPECT_EQ(GetIniData(QLatin1String(c.key), QLatin1String(c.def), section), c.atteso);
        EXPECT_EQ(GetIniFile(QLatin1String(c.key), QLatin1String(c.def), dataPath(QStringLiteral("Quindaro.ini")),
                             section),
                  c.atteso);
    }
    // A missing file gives the default, cut like a value.
    EXPECT_EQ(GetIniFile(QStringLiteral("K"), QStringLiteral("d"), dataPath(QStringLiteral("manca.ini"))),
              QStringLiteral("d"));
    // The 300-character default comes back as 254 characters.
    EXPECT_EQ(GetIniFile(QStringLiteral("K"), lungo, dataPath(QStringLiteral("manca.ini"))).size(), 254);
}

TEST_F(ModIni, AllPathsNameTheDataFolderFile)
{
    // Asked before this test writes the file, so the name can't come from a spelling found on
    // disk.
    EXPECT_EQ(PercorsoIni(), dataPath(QStringLiteral("Quindaro.ini")));
    // A file spelt in other letter case is the same file for every routine.
    scrivi(dataPath(QStringLiteral("QUINDARO.INI")), "[CONFIG]\r\nDEFAULTMEZZO=3\r\n");
    // The default is 1 and the stored value 3, so a reader that missed the upper-case file would
    // show up.
    EXPECT_EQ(GetIni(QStringLiteral("DEFAULTMEZZO"), QStringLiteral("1"), QStringLiteral("CONFIG")), QStringLiteral("3"));
    EXPECT_EQ(GetIniData(QStringLiteral("DEFAULTMEZZO"), QStringLiteral("1"), QStringLiteral("CONFIG")), QStringLiteral("3"));

    PutIni(QStringLiteral("DATAINIZIO"), QStringLiteral("01/01/2026"), QStringLiteral("RICERCADOCUMENTI"));
    // The key joins the end of the existing [CONFIG] section, ahead of [RICERCADOCUMENTI],
    // although that section was written first.
    PutIniData(QStringLiteral("ASSOCIABARCODE"), QStringLiteral("1"), QStringLiteral("CONFIG"));
    PutIni(QStringLiteral("SENZASEZIONE"), QStringLiteral("v"));
    // On a case-sensitive file system a writer using its own spelling would leave a second file
    // here.
    EXPECT_EQ(QDir(TestEnv::dataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QUINDARO.INI")});
    // The whole content is compared, which fixes the order of sections and keys, the line ends and
    // the absence of blank lines. The write without a section ends up under [Quindaro].
    EXPECT_EQ(leggi(dataPath(QStringLiteral("QUINDARO.INI"))),
              QByteArray("[CONFIG]\r\nDEFAULTMEZZO=3\r\nASSOCIABARCODE=1\r\n"
                         "[RICERCADOCUMENTI]\r\nDATAINIZIO=01/01/2026\r\n"
                         "[Quindaro]\r\nSENZASEZIONE=v\r\n"));
    // Another workstation's write counts at the next read.
    scrivi(dataPath(QStringLiteral("QUINDARO.INI")), "[CONFIG]\r\nDEFAULTMEZZO=7\r\n");
    // The file was replaced behind the routines' back; a value kept from the earlier read would
    // still give 3.
    EXPECT_EQ(GetIniData(QStringLiteral("defaultmezzo"), QStringLiteral("1"), QStringLiteral("config")), QStringLiteral("7"));
}

TEST_F(ModIni, ProgramFolderFileAndWindowsPaths)
{
    // The same key holds a different value in each folder, so the answer tells which file was
    // read.
    scrivi(programPath(QStringLiteral("Quindaro.ini")), "[CONFIG]\r\nAUTOUSERNAME=MARIO\r\n");
    scrivi(dataPath(QStringLiteral("Quindaro.ini")), "[CONFIG]\r\nAUTOUSERNAME=LUIGI\r\n");
    // Callers build the path with a backslash and their own spelling.
    const QString percorso = TestEnv::programFolder() + QStringLiteral("\\quindaro.ini");
    // The backslash must work as a separator and the lower-case name must still find Quindaro.ini.
    EXPECT_EQ(GetIniFile(QStringLiteral("AUTOUSERNAME"), QString(), percorso, QStringLiteral("CONFIG")),
              QStringLiteral("MARIO"));
    EXPECT_EQ(GetIni(QStringLiteral("AUTOUSERNAME"), QString(), QStringLiteral("CONFIG")), QStringLiteral("LUIGI"));
}

TEST_F(ModIni, FailuresAreSilent)
{
    // A data folder that does not exist: nothing written, nothing said.
    const QString manca = TestEnv::dataFolder() + QStringLiteral("/manca/");
    InitIni(manca);
    // Both paths set by SetUp are replaced, so PutIni and PutIniData each meet the missing folder;
    // TearDown clears them again.
    SetPercorsoIniDati(manca + QStringLiteral("quindaro.ini"));
    PutIni(QStringLiteral("K"), QStringLiteral("v"), QStringLiteral("CONFIG"));
    PutIniData(QStringLiteral("K"), QStringLiteral("v"), QStringLiteral("CONFIG"));
    // The writers must not create the folder to make room for the file.
    EXPECT_FALSE(QDir(TestEnv::dataFolder() + QStringLiteral("/manca")).exists());
    EXPECT_EQ(GetIni(QStringLiteral("K"), QStringLiteral("d"), QStringLiteral("CONFIG")), QStringLiteral("d"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(ModIni, ImporterPresetsKeepTheirOwnFile)
{
    scrivi(dataPath(QStringLiteral("Quindaro.ini")), "[RICERCADOCUMENTI]\r\nDATAFINE=31/12/2025\r\n");
    // The arguments are key, value and section: 22=IVA22 goes under [FORNITORE1].
    PutIniImporter(QStringLiteral("22"), QStringLiteral("IVA22"), QStringLiteral("FORNITORE1"));
    EXPECT_EQ(PercorsoIniImporter(), dataPath(QStringLiteral("importer.ini")));
    EXPECT_EQ(GetIniImporter(QStringLiteral("22"), QString(), QStringLiteral("fornitore1")), QStringLiteral("IVA22"));
    // Reading by explicit path shows that the preset really landed in importer.ini, whatever path
    // the importer routines hold.
    EXPECT_EQ(GetIniFile(QStringLiteral("22"), QString(), dataPath(QStringLiteral("importer.ini")),
                         QStringLiteral("FORNITORE1")),
              QStringLiteral("IVA22"));

    // The other windows still read and write Quindaro.ini.
    EXPECT_EQ(PercorsoIni(), dataPath(QStringLiteral("Quindaro.ini")));
    // This runs after the importer routines have been used, when a redirected GetIni would look in
    // importer.ini and return the empty default.
    EXPECT_EQ(GetIni(QStringLiteral("DATAFINE"), QString(), QStringLiteral("RICERCADOCUMENTI")),
              QStringLiteral("31/12/2025"));
    PutIni(QStringLiteral("DATAINIZIO"), QStringLiteral("01/01/2025"), QStringLiteral("RICERCADOCUMENTI"));
    // The earlier read of IVA22 proved that importer.ini exists, so this can't pass merely because
    // the file is missing.
    EXPECT_FALSE(leggi(dataPath(QStringLiteral("importer.ini"))).contains("DATAINIZIO"));
    EXPECT_TRUE(leggi(dataPath(QStringLiteral("Quindaro.ini"))).contains("DATAINIZIO=01/01/2025"));
}
