// Sounds: the 0.1-second repeat filter, the tones without an audio device,
// the tones' samples, and the real output, which keeps a tone's length with
// or without a device.
#include "shell/Sound.h"

#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <cmath>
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
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    EXPECT_EQ(HasWaveDevice(), device);

    // A tone lasts its length whether a device plays it or not: without one
    // the time passes on the program's clock, with one it passes playing.
    QElapsedTimer real;
    real.start();
    Beep(500, 300);
    if (device)
        EXPECT_GE(real.elapsed(), 250);
    else
        EXPECT_EQ(m_clock.waitedMs(), 300);

    // Wave files, one missing, played both ways: each returns, and without a
    // device each stands in with its tone.
    int secondi = 0;
    int files = 0;
    for (const QString &f : {QDir(dir).filePath(QStringLiteral("rowok.wav")), QDir(dir).filePath(QStringLiteral("error.wav")),
                             QDir(dir).filePath(QStringLiteral("manca.wav"))}) {
        for (bool async : {true, false}) {
            at(QTime(12, 0, ++secondi));
            PlayWave(f, async);
            ++files;
        }
    }
    if (!device)
        EXPECT_EQ(m_clock.waitedMs(), 300 + files * 40);
}

TEST(ToneSamples, ASineOfTheToneInEachFormat)
{
    struct Caso { QAudioFormat::SampleFormat formato; int frequenza, canali; };
    const Caso casi[] = {{QAudioFormat::Int16, 8000, 1},
                         {QAudioFormat::Float, 48000, 2},
                         {QAudioFormat::UInt8, 22050, 1},
                         {QAudioFormat::Int32, 44100, 2}};
    const Tone tono{500, 300};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.frequenza);
        QAudioFormat f;
        f.setSampleFormat(c.formato);
        f.setSampleRate(c.frequenza);
        f.setChannelCount(c.canali);
        const QByteArray b = ToneSamples(tono, f);
        const int quadri = c.frequenza * 300 / 1000;
        ASSERT_EQ(b.size(), quadri * f.bytesPerFrame());

        // Channel by channel the same value, normalised to -1..1.
        std::vector<double> v;
        for (int i = 0; i < quadri; ++i) {
            double canale[2] = {};
            for (int k = 0; k < c.canali; ++k) {
                const char *p = b.constData() + i * f.bytesPerFrame() + k * f.bytesPerSample();
                canale[k] = double(f.normalizedSampleValue(p));
            }
            if (c.canali == 2)
                ASSERT_NEAR(canale[0], canale[1], 1e-6) << i;
            v.push_back(canale[0]);
        }
        // 500 Hz for 0.3 s: 150 periods, two zero crossings each.
        int passaggi = 0;
        for (size_t i = 1; i < v.size(); ++i)
            passaggi += (v[i - 1] < 0) != (v[i] < 0);
        EXPECT_NEAR(passaggi, 300, 3);
        // Loud in the middle, silent at both ends: no click.
        double picco = 0;
        for (double x : v)
            picco = std::max(picco, std::abs(x));
        EXPECT_GT(picco, 0.4);
        EXPECT_LT(picco, 0.6);
        EXPECT_LT(std::abs(v.front()), 0.02);
        EXPECT_LT(std::abs(v.back()), 0.02);
    }

    QAudioFormat ignoto;
    EXPECT_TRUE(ToneSamples(tono, ignoto).isEmpty());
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
