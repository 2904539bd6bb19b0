// Acoustic feedback at the counter: a wave file played through the audio
// device, a repeat of the same file that comes too soon after the last one
// skipped, and tones instead of the file on a machine without audio output.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QAudioFormat;

// True when the machine has at least one audio output device; asked anew on
// every call.
bool HasWaveDevice();

// Plays the wave file (returning at once with `async`, when it has finished
// otherwise). A request for the file last played (compared without regard
// to letter case) less than 0.1 second after it is skipped. Without an audio
// device the tones of TonesFor play instead, always before returning. A file
// that cannot be played gives the system's beep. Nothing is reported.
void PlayWave(const QString &file, bool async);

struct Tone
{
    int frequency;   // Hz
    int durationMs;
};

// The tones that stand in for a file without an audio device, chosen by the
// last seven characters of its name: "KEY.WAV" a click, "AGE.WAV" a rising
// chime, anything else one short tone.
std::vector<Tone> TonesFor(const QString &file);

// One tone through the sound output, returning when it has ended: the short
// beep of a refused keystroke.
void Beep(int frequency, int durationMs);

// The samples of one tone in the given format, every channel alike: a sine
// at the tone's frequency, faded in and out over a few milliseconds so it
// neither starts nor ends with a click. Empty for a format it cannot write.
QByteArray ToneSamples(const Tone &tone, const QAudioFormat &format);

// Where the sounds go; tests install their own.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    virtual bool hasWaveDevice();
    virtual void playFile(const QString &file, bool async);
    // One tone, returning when it has ended: generated and played on the
    // default audio output; without one the same time passes in silence.
    virtual void beep(const Tone &tone);
};

// Installs another output (not owned); nullptr restores the real one.
void SetSoundOutput(SoundOutput *output);
