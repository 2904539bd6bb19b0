// The fonts the windows are designed in resolve to the metric-compatible
// faces once the program has pointed the font configuration at the aliases
// it ships; a configuration the user chose is left alone.
#include "SondaAvvio.h"
#include "support/TestEnv.h"

#include <QDir>

TEST(AliasCaratteri, DesignFontsResolveToMetricCompatibleFaces)
{
    TestEnv::installProgramFile(QStringLiteral("fonts.conf"));
    const QStringList coppie{"Arial=Liberation Sans", "MS Sans Serif=Liberation Sans", "Tahoma=Liberation Sans",
                             "Courier New=Liberation Mono", "Times New Roman=Liberation Serif"};
    const SondaAvvio s = SondaAvvio::Esegui(TestEnv::programFolder(), coppie);
    EXPECT_EQ(s.file.toStdString(), QDir(TestEnv::programFolder()).filePath(QStringLiteral("fonts.conf")).toStdString());
    ASSERT_EQ(s.righe.size(), size_t(coppie.size()));
    for (size_t i = 0; i < s.righe.size(); ++i) {
        const SondaAvvio::Risoluzione &r = s.righe[i];
        SCOPED_TRACE(r.famiglia.toStdString());
        EXPECT_EQ(r.faccia.toStdString(), coppie[int(i)].section(QLatin1Char('='), 1).toStdString());
        EXPECT_EQ(r.larghezza, r.larghezzaFaccia);
    }
}

TEST(AliasCaratteri, LeavesAChosenConfigurationOrAFolderWithoutAliasesAlone)
{
    TestEnv::installProgramFile(QStringLiteral("fonts.conf"));
    // The user's own configuration stays in force.
    const QString propria = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("mio.conf"));
    EXPECT_EQ(SondaAvvio::Esegui(TestEnv::programFolder(), {}, {QStringLiteral("FONTCONFIG_FILE=") + propria}).file,
              QString());
    // Nothing to point at.
    EXPECT_EQ(SondaAvvio::Esegui(TestEnv::dataFolder()).file, QString());
    EXPECT_EQ(SondaAvvio::Esegui(QString()).file, QString());
}
