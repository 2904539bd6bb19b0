// Runs the start-up probe (a program that prepares fonts and locale as the
// shop program does before its application object) and reads what it saw.
#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

struct SondaAvvio
{
    struct Risoluzione { QString famiglia, faccia; int larghezza = 0, larghezzaFaccia = 0; };

    QString file;            // the font configuration pointed at ("" when none)
    QStringList locale;      // name, a size and a date as Qt's widgets format them
    std::vector<Risoluzione> righe;

    // `ambiente` adds or replaces variables of the probe's environment, which
    // starts without FONTCONFIG_FILE.
    static SondaAvvio Esegui(const QString &cartella, const QStringList &coppie = {},
                             const QStringList &ambiente = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FONTCONFIG_FILE"));
        for (const QString &v : ambiente)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUINDARO_SONDAAVVIO), QStringList{cartella} + coppie);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        SondaAvvio s;
        const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &riga : uscita.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList c = riga.split(QLatin1Char('|'));
            if (c.value(0) == QLatin1String("FILE"))
                s.file = c.value(1);
            else if (c.value(0) == QLatin1String("LOCALE"))
                s.locale = c.mid(1);
            else if (c.size() == 4)
                s.righe.push_back({c[0], c[1], c[2].toInt(), c[3].toInt()});
        }
        return s;
    }
};
