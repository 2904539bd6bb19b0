// Sounds: the 0.1-second repeat filter, the tones without an audio device,
// and the real output, which must stay quiet and calm without a device.
#include "shell/Sound.h"

#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct FakeOutput : SoundOutput
{
    bool device = true;
    QStringList played;
    std::vector<std::pair<int, int>> tones;
    bool hasWaveDevice() override { return device; }
    void playFile(const QString &file, bool async) override { played << file + (async ? "|async" : "|sync"); }
    void beep(const Tone &t) override { tones.emplace_back(t.frequency, t.durationMs); }
};

class Sound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&m_clock);
        SetSoundOutput(&m_out);
    }
    void TearDown() override
    {
        SetSoundOutput(nullptr);
        setAppClock(nullptr);
    }
    void at(QTime t, int day = 15) { m_clock.set(QDateTime(QDate(2026, 1, day), t)); }

    ManualClock m_clock;
    FakeOutput m_out;
};

} // namespace

TEST_F(Sound, RepeatsWithinATenthOfASecondAreSkipped)
{
    const QString rowok = QStringLiteral("/prog/rowok.wav");
    at(QTime(10, 0, 0, 0));
    PlayWave(rowok, true);
    at(QTime(10, 0, 0, 50));
    PlayWave(QStringLiteral("/PROG/ROWOK.WAV"), true);    // same file in other case: skipped
    at(QTime(10, 0, 0, 100));
    PlayWave(rowok, false);                               // measured from the last one played
    EXPECT_EQ(m_out.played, QStringList({rowok + "|async", rowok + "|sync"}));

    // Another file in between lets the first play at once.
    m_out.played.clear();
    at(QTime(10, 0, 0, 120));
    PlayWave(QStringLiteral("/prog/error.wav"), true);
    at(QTime(10, 0, 0, 130));
    PlayWave(rowok, true);
    EXPECT_EQ(m_out.played.size(), 2);

    // Across midnight the real elapsed time counts.
    m_out.played.clear();
    at(QTime(23, 59, 59, 950), 15);
    PlayWave(rowok, true);
    at(QTime(0, 0, 0, 20), 16);
    PlayWave(rowok, true);
    at(QTime(0, 0, 0, 60), 16);
    PlayWave(rowok, true);
    EXPECT_EQ(m_out.played.size(), 2);
}

TEST_F(Sound, TonesWithoutAnAudioDevice)
{
    m_out.device = false;
    struct Caso { const char *file; std::vector<std::pair<int, int>> toni; };
    const Caso casi[] = {
        {"/p/error.wav", {{400, 40}}},
        {"/p/rowok.wav", {{400, 40}}},
        {"/p/clickkey.Wav", {{50, 10}, {5000, 3}, {50, 10}}},
        {"/p/message.WAV", {{400, 40}, {520, 40}, {630, 40}}},
    };
    int ms = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.file);
        m_out.tones.clear();
        at(QTime(11, 0, 0, ms += 200));
        PlayWave(QString::fromLatin1(c.file), true);
        EXPECT_EQ(m_out.tones, c.toni);
    }
    EXPECT_TRUE(m_out.played.isEmpty());
}

TEST_F(Sound, RealOutputNeverFails)
{
    SetSoundOutput(nullptr);
    for (const char *name : {"error.wav", "rowok.wav"})
        TestEnv::installProgramFile(QString::fromLatin1(name));
    const QString dir = TestEnv::programFolder();
    (void)HasWaveDevice();
    int ms = 0;
    for (const QString &f : {QDir(dir).filePath(QStringLiteral("rowok.wav")), QDir(dir).filePath(QStringLiteral("error.wav")),
                             QDir(dir).filePath(QStringLiteral("manca.wav"))}) {
        for (bool async : {true, false}) {
            at(QTime(12, 0, 0, ms += 200));
            PlayWave(f, async);
        }
    }
    SUCCEED();
}

TEST(SoundFiles, ShippedWavesAreValid)
{
    for (const char *name : {"error.wav", "rowok.wav"}) {
        SCOPED_TRACE(name);
        QFile f(QDir(TestEnv::builtProgramFolder()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        ASSERT_GT(b.size(), 44);
        EXPECT_EQ(b.left(4), QByteArray("RIFF"));
        EXPECT_EQ(b.mid(8, 8), QByteArray("WAVEfmt "));
        // The RIFF size covers the whole file.
        const quint32 riff = quint8(b[4]) | quint8(b[5]) << 8 | quint8(b[6]) << 16 | quint32(quint8(b[7])) << 24;
        EXPECT_EQ(riff + 8, quint32(b.size()));
    }
}
