// Fresh folders and seams around every test.
#include "support/TestEnv.h"

#include "support/ServerDb.h"

#include "platform/Ansi.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One test's folders: they share a single temporary root, and destroying the struct deletes that
// root with everything the test wrote in it.
struct Folders
{
    QTemporaryDir root;
    QString program, data, config;
};
// Set only from OnTestStart to OnTestEnd. The folder getters below dereference it unchecked, so
// they must not be called from static initialisers or suite-wide set-up, which run before a test
// has started.
std::unique_ptr<Folders> g_folders;

// googletest calls these hooks outside the fixture's lifetime, so fixture constructors and
// destructors can use the folders too.
class Listener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_folders = std::make_unique<Folders>();
        QDir r(g_folders->root.path());
        r.mkpath(QStringLiteral("program"));
        r.mkpath(QStringLiteral("data"));
        r.mkpath(QStringLiteral("config"));
        r.mkpath(QStringLiteral("state"));
        g_folders->program = r.filePath(QStringLiteral("program"));
        g_folders->data = r.filePath(QStringLiteral("data"));
        g_folders->config = r.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", g_folders->config.toLocal8Bit());
        qputenv("XDG_STATE_HOME", r.filePath(QStringLiteral("state")).toLocal8Bit());
        AppPaths::setProgramFolder(g_folders->program);
        AppPaths::setDataFolder(g_folders->data);
        setAppClock(nullptr);
        MsgBoxRecorder::instance().clear();
        // Installed again at each start, so a handler that one test puts in its place does not
        // reach the next.
        SetMsgBoxHandler([](const MsgBoxRequest &r) { return MsgBoxRecorder::instance().answer(r); });
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        setAppClock(nullptr);
        ServerDb::eliminaDelTest();
        g_folders.reset();
    }
};

} // namespace

namespace TestEnv {

QString programFolder() { return g_folders->program; }
QString dataFolder() { return g_folders->data; }
QString configFolder() { return g_folders->config; }
QString stateFolder() { return QDir(g_folders->root.path()).filePath(QStringLiteral("state")); }
QString builtProgramFolder() { return QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR); }
QString sourceFolder() { return QStringLiteral(QUINDARO_SOURCE_DIR); }

void installProgramFile(const QString &name)
{
    const QString from = QDir(builtProgramFolder()).filePath(name);
    const QString to = QDir(programFolder()).filePath(name);
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    // The copy takes over the source's permissions; a read-only original would otherwise leave the
    // test a file it cannot write.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

void writeLanguageFile(const std::vector<std::pair<QString, QString>> &texts)
{
    QString righe;
    // The pair ("A", "b") becomes A=b and a CR LF. Nothing is escaped, so a line break inside a
    // text would start a new line.
    for (const auto &t : texts)
        righe += t.first + QLatin1Char('=') + t.second + QStringLiteral("\r\n");
    QFile f(QDir(programFolder()).filePath(QStringLiteral("language.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ToAnsi(righe));
}

} // namespace TestEnv

MsgBoxRecorder &MsgBoxRecorder::instance()
{
    static MsgBoxRecorder r;
    return r;
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList l;
    for (const MsgBoxRequest &r : m_shown)
        l << r.text;
    return l;
}

// Answers go out in queue order: after queue({6, 7}) the first box gets 6, the second 7, the third
// its own default.
int MsgBoxRecorder::answer(const MsgBoxRequest &req)
{
    m_shown.push_back(req);
    if (m_answers.empty())
        return req.defaultAnswer();
    int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LeggiFusoOrarioUnaVolta();   // as the program does
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
    return RUN_ALL_TESTS();
}
