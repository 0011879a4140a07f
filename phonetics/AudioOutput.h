// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where spoken samples go: the default sound output through Qt Multimedia,
// or, in tests and benchmarks, a buffer that keeps them.
//
// The sound output lives in a module of its own (klavoria_audio), loaded the
// first time something is said, so that starting the program never pays for
// Qt Multimedia and its sound libraries.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace Phonetics {

// Used on the UI thread only.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Gets ready for mono 16-bit samples at sampleRate. Empty when it can
    // play them, otherwise why not, in French.
    virtual QString start(int sampleRate) = 0;
    // How many samples it takes now without waiting.
    virtual qsizetype room() const = 0;
    virtual void write(const qint16 *samples, qsizetype count) = 0;
    // True once everything written has been heard.
    virtual bool isDrained() const = 0;
    // Silent at once; what was not heard yet is dropped.
    virtual void stop() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// A new output of the kind the program uses: the sound output, unless a
// test set another kind.
std::unique_ptr<AudioOutput> createAudioOutput();
// Puts another kind in its place (tests, benchmarks); an empty function
// gives the sound output back.
void setAudioOutputFactory(AudioOutputFactory factory);

// Keeps what is said instead of playing it (tests, benchmarks): each output
// made by factory() records one take from its start. The takes outlive the
// recorder's outputs and the recorder itself, whichever goes first.
class AudioRecorder
{
public:
    struct Take
    {
        int sampleRate = 0;
        QList<qint16> samples;
        bool stopped = false;
    };

    AudioOutputFactory factory() const;
    const QList<Take> &takes() const { return *m_takes; }
    void clear() { m_takes->clear(); }

private:
    std::shared_ptr<QList<Take>> m_takes = std::make_shared<QList<Take>>();
};

} // namespace Phonetics
