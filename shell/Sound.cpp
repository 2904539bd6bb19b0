// Sounds through Qt Multimedia, tones through the system's beep.
#include "shell/Sound.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

// A request for the same file closer than this to the last one is dropped.
constexpr qint64 kIntervalloMinimoMs = 100;
// A synchronous sound never holds the program longer than this.
constexpr int kAttesaMassimaMs = 30000;
// A sound that has not begun by then will not begin.
constexpr int kAvvioMassimoMs = 1000;
constexpr int kPassoAttesaMs = 20;

SoundOutput *&installed()
{
    static SoundOutput *o = nullptr;
    return o;
}

SoundOutput &output()
{
    static SoundOutput real;
    SoundOutput *o = installed();
    return o ? *o : real;
}

struct UltimaRichiesta
{
    QString file;
    QDateTime quando;
};

UltimaRichiesta &ultima()
{
    static UltimaRichiesta u;
    return u;
}

// One effect for the whole run, so a new request replaces a sound still playing.
QSoundEffect *effetto()
{
    static QPointer<QSoundEffect> e;
    if (!e) {
        e = new QSoundEffect(qApp);
        QObject::connect(e, &QSoundEffect::statusChanged, e, [eff = e.data()]() {
            if (eff->status() == QSoundEffect::Error)
                QApplication::beep();
        });
    }
    return e;
}

} // namespace

bool SoundOutput::hasWaveDevice() { return !QMediaDevices::audioOutputs().isEmpty(); }

void SoundOutput::playFile(const QString &file, bool async)
{
    // The system plays its default sound for a file it cannot find.
    if (!QFileInfo(file).isFile()) {
        QApplication::beep();
        return;
    }
    QSoundEffect *e = effetto();
    e->stop();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (e->source() != url)
        e->setSource(url);
    e->play();
    if (async)
        return;

    // Wait until the sound has played, failed, or never started; user input
    // stays blocked meanwhile, other events run.
    QEventLoop loop;
    QTimer controllo;
    QElapsedTimer trascorso;
    trascorso.start();
    bool partito = false;
    QObject::connect(&controllo, &QTimer::timeout, &loop, [&]() {
        partito = partito || e->isPlaying();
        const bool finito = partito && !e->isPlaying();
        const bool maiPartito = !partito && e->status() != QSoundEffect::Loading && trascorso.elapsed() > kAvvioMassimoMs;
        if (e->status() == QSoundEffect::Error || finito || maiPartito || trascorso.elapsed() > kAttesaMassimaMs)
            loop.quit();
    });
    controllo.start(kPassoAttesaMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SoundOutput::beep(const Tone &tone)
{
    QApplication::beep();
    appClock().wait(tone.durationMs, false);
}

void SetSoundOutput(SoundOutput *o) { installed() = o; }

bool HasWaveDevice() { return output().hasWaveDevice(); }

std::vector<Tone> TonesFor(const QString &file)
{
    const QString coda = file.right(7).toUpper();
    if (coda == QLatin1String("KEY.WAV"))
        return {{50, 10}, {5000, 3}, {50, 10}};
    if (coda == QLatin1String("AGE.WAV"))
        return {{400, 40}, {520, 40}, {630, 40}};
    return {{400, 40}};
}

void PlayWave(const QString &file, bool async)
{
    const QDateTime adesso = appClock().now();
    UltimaRichiesta &u = ultima();
    if (u.quando.isValid() && u.file.compare(file, Qt::CaseInsensitive) == 0) {
        // Real elapsed time, so a pair of requests around midnight counts
        // right; a clock set back is no reason to stay silent for long.
        const qint64 trascorsi = u.quando.msecsTo(adesso);
        if (trascorsi >= 0 && trascorsi < kIntervalloMinimoMs)
            return;
    }
    u.file = file;
    u.quando = adesso;

    SoundOutput &out = output();
    if (out.hasWaveDevice()) {
        out.playFile(file, async);
        return;
    }
    for (const Tone &t : TonesFor(file))
        out.beep(t);
}

void Beep(int frequency, int durationMs) { output().beep(Tone{frequency, durationMs}); }
