// The shop a benchmark runs on: a temporary folder that is both the program
// and the data folder, holding a copy of the template database built beside
// the benchmark (and the language file when asked), with the message boxes
// answered with their default, printed and counted, so a benchmark can tell
// that nothing went wrong while it measured.
#pragma once

#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

class NegozioDiProva
{
public:
    // False, after saying why, when the template database (or the language
    // file) is not beside the benchmark.
    bool prepara(bool conLingua = false)
    {
        const QDir programma(QCoreApplication::applicationDirPath());
        m_db = QDir(m_dir.path()).filePath(QStringLiteral("quindaro"));
        if (!QFile::copy(programma.filePath(QStringLiteral("template/quindaro")), m_db)
            || (conLingua && !QFile::copy(programma.filePath(QStringLiteral("ITALIANO.dat")),
                                          QDir(m_dir.path()).filePath(QStringLiteral("language.dat"))))) {
            std::fprintf(stderr, "template database or language file missing in %s\n", qPrintable(programma.path()));
            return false;
        }
        QFile::setPermissions(m_db, QFile::ReadOwner | QFile::WriteOwner);
        AppPaths::setProgramFolder(m_dir.path());
        AppPaths::setDataFolder(m_dir.path());
        SetMsgBoxHandler([this](const MsgBoxRequest &r) {
            ++m_messaggi;
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
            return r.defaultAnswer();
        });
        return true;
    }
    const QString &db() const { return m_db; }
    // The message boxes shown so far.
    const int &messaggi() const { return m_messaggi; }

private:
    QTemporaryDir m_dir;
    QString m_db;
    int m_messaggi = 0;
};
