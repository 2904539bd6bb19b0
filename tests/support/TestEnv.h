// Per-test folders and seams: every test gets fresh program, data and
// configuration folders, a message-box recorder and the real clock back.
#pragma once

#include "platform/MsgBox.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

namespace TestEnv {

QString programFolder();
QString dataFolder();
QString configFolder();     // what XDG_CONFIG_HOME points at
QString stateFolder();      // what XDG_STATE_HOME points at
// The folder the build puts the program and its resources in.
QString builtProgramFolder();
QString sourceFolder();
// Copies a file shipped beside the built program into this test's program folder.
void installProgramFile(const QString &name);
// Writes this test's language.dat: one "KEY=text" line per pair, in the
// program's code page.
void writeLanguageFile(const std::vector<std::pair<QString, QString>> &texts);

} // namespace TestEnv

// Answers message boxes for a test and keeps what they showed. Installed
// fresh for every test; with no queued answer a box gets its default button.
class MsgBoxRecorder
{
public:
    static MsgBoxRecorder &instance();

    void queue(int answer) { m_answers.push_back(answer); }
    void queue(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }
    const std::vector<MsgBoxRequest> &shown() const { return m_shown; }
    QStringList texts() const;
    const MsgBoxRequest &last() const { return m_shown.back(); }
    int count() const { return int(m_shown.size()); }
    void clear() { m_shown.clear(); m_answers.clear(); }

    int answer(const MsgBoxRequest &req);

private:
    std::vector<MsgBoxRequest> m_shown;
    std::deque<int> m_answers;
};
