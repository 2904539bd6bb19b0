// The fonts the windows are designed in resolve to the metric-compatible
// faces once the program has pointed the font configuration at the aliases
// it ships; a configuration the user chose is left alone.
#include "shell/AliasCaratteri.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Risoluzione { QString famiglia, faccia; int larghezza = 0, larghezzaFaccia = 0; };

// Runs the probe on `cartella` and reads its lines.
QString sonda(const QString &cartella, const QStringList &coppie, std::vector<Risoluzione> &righe,
              const QString &configurazione = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FONTCONFIG_FILE"));
    if (!configurazione.isEmpty())
        env.insert(QStringLiteral("FONTCONFIG_FILE"), configurazione);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUINDARO_SONDACARATTERI), QStringList{cartella} + coppie);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString file;
    for (const QString &riga : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList c = riga.split(QLatin1Char('|'));
        if (c.value(0) == QLatin1String("FILE"))
            file = c.value(1);
        else if (c.size() == 4)
            righe.push_back({c[0], c[1], c[2].toInt(), c[3].toInt()});
    }
    return file;
}

} // namespace

TEST(AliasCaratteri, DesignFontsResolveToMetricCompatibleFaces)
{
    TestEnv::installProgramFile(QStringLiteral("fonts.conf"));
    const QStringList coppie{"Arial=Liberation Sans", "MS Sans Serif=Liberation Sans", "Tahoma=Liberation Sans",
                             "Courier New=Liberation Mono", "Times New Roman=Liberation Serif"};
    std::vector<Risoluzione> righe;
    const QString file = sonda(TestEnv::programFolder(), coppie, righe);
    EXPECT_EQ(file, QDir(TestEnv::programFolder()).filePath(QStringLiteral("fonts.conf")));
    ASSERT_EQ(righe.size(), size_t(coppie.size()));
    for (size_t i = 0; i < righe.size(); ++i) {
        const Risoluzione &r = righe[i];
        SCOPED_TRACE(r.famiglia.toStdString());
        EXPECT_EQ(r.faccia, coppie[int(i)].section(QLatin1Char('='), 1));
        EXPECT_EQ(r.larghezza, r.larghezzaFaccia);
    }
}

TEST(AliasCaratteri, LeavesAChosenConfigurationOrAFolderWithoutAliasesAlone)
{
    TestEnv::installProgramFile(QStringLiteral("fonts.conf"));
    std::vector<Risoluzione> righe;
    // The user's own configuration stays in force.
    const QString propria = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("mio.conf"));
    EXPECT_EQ(sonda(TestEnv::programFolder(), {}, righe, propria), QString());
    // Nothing to point at.
    EXPECT_EQ(sonda(TestEnv::dataFolder(), {}, righe), QString());
    EXPECT_EQ(sonda(QString(), {}, righe), QString());
}
