// Sounds through Qt Multimedia: wave files through a sound effect, tones
// generated here and played through an audio sink (the system's own beep is
// silent on most Linux desktops).
#include "shell/Sound.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <cmath>

namespace {

// A request for the same file closer than this to the last one is dropped.
constexpr qint64 kIntervalloMinimoMs = 100;
// A synchronous sound never holds the program longer than this.
constexpr int kAttesaMassimaMs = 30000;
// A sound that has not begun by then will not begin.
constexpr int kAvvioMassimoMs = 1000;
constexpr int kPassoAttesaMs = 20;
// A tone rises from silence and falls back to it over this long.
constexpr int kSfumaturaMs = 5;
// Half of full scale: clearly heard, never clipped by the mixer.
constexpr double kVolumeTono = 0.5;
// What the device still holds when the sink has handed it the last samples.
constexpr int kCodaDispositivoMs = 50;
// The format asked of a device that states no preferred one.
constexpr int kFrequenzaCampionamento = 44100;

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

QAudioFormat formatoPer(const QAudioDevice &uscita)
{
    QAudioFormat f = uscita.preferredFormat();
    if (f.sampleRate() > 0 && f.channelCount() > 0 && f.sampleFormat() != QAudioFormat::Unknown)
        return f;
    f.setSampleRate(kFrequenzaCampionamento);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

} // namespace

QByteArray ToneSamples(const Tone &tone, const QAudioFormat &format)
{
    const int frequenza = format.sampleRate();
    const int canali = format.channelCount();
    const int byteCampione = format.bytesPerSample();
    if (frequenza <= 0 || canali <= 0 || byteCampione <= 0 || tone.durationMs <= 0 || tone.frequency < 0)
        return QByteArray();
    const qint64 quadri = qint64(frequenza) * tone.durationMs / 1000;
    // A tone of a few milliseconds fades over a quarter of itself at most.
    const qint64 sfumatura = std::max<qint64>(1, std::min<qint64>(qint64(frequenza) * kSfumaturaMs / 1000, quadri / 4));
    QByteArray out(int(quadri * canali * byteCampione), Qt::Uninitialized);
    char *p = out.data();
    const double passo = 2.0 * M_PI * tone.frequency / frequenza;
    for (qint64 i = 0; i < quadri; ++i) {
        const qint64 dalBordo = std::min(i, quadri - 1 - i);
        const double inviluppo = dalBordo < sfumatura ? double(dalBordo) / double(sfumatura) : 1.0;
        const double v = kVolumeTono * inviluppo * std::sin(passo * double(i));
        for (int c = 0; c < canali; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8 *>(p) = quint8(std::lround(128.0 + v * 127.0));
                break;
            case QAudioFormat::Int16:
                qToLittleEndian<qint16>(qint16(std::lround(v * 32767.0)), p);
                break;
            case QAudioFormat::Int32:
                qToLittleEndian<qint32>(qint32(std::llround(v * 2147483647.0)), p);
                break;
            case QAudioFormat::Float:
                qToLittleEndian<float>(float(v), p);
                break;
            default:
                return QByteArray();
            }
            p += byteCampione;
        }
    }
    return out;
}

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
    if (tone.durationMs <= 0)
        return;
    const QAudioDevice uscita = QMediaDevices::defaultAudioOutput();
    const QAudioFormat formato = formatoPer(uscita);
    QByteArray campioni = uscita.isNull() ? QByteArray() : ToneSamples(tone, formato);
    if (campioni.isEmpty()) {
        // Nothing to play it on: the caller's rhythm stays the same.
        appClock().wait(tone.durationMs, false);
        return;
    }
    QBuffer sorgente(&campioni);
    sorgente.open(QIODevice::ReadOnly);
    QAudioSink sink(uscita, formato);
    QEventLoop loop;
    QElapsedTimer suonato;
    // The sink runs dry once the device has taken the last samples, which
    // it plays some time after: the tone has ended only when its length has
    // passed too.
    QTimer fine;
    fine.setSingleShot(true);
    QObject::connect(&fine, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State stato) {
        if (stato == QAudio::StoppedState)
            loop.quit();
        else if (stato == QAudio::IdleState)
            fine.start(int(std::max<qint64>(0, tone.durationMs + kCodaDispositivoMs - suonato.elapsed())));
    });
    // A device that stalls never holds the program for long.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &loop, &QEventLoop::quit);
    suonato.start();
    sink.start(&sorgente);
    if (sink.error() == QAudio::NoError && sink.state() != QAudio::StoppedState) {
        limite.start(tone.durationMs + kAvvioMassimoMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        appClock().wait(tone.durationMs, false);
    }
    sink.stop();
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
