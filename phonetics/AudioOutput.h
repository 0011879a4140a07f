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

// Why nothing can be heard when the sound output cannot be opened or stops
// answering, in French.
inline QString noSoundOutput()
{
    return QStringLiteral("Aucune sortie audio n'est disponible : vérifiez le son de "
                          "l'ordinateur (haut-parleurs, casque, serveur de son).");
}

// Used on one thread at a time, the UI thread unless said otherwise.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Gets ready for mono 16-bit samples at sampleRate. Empty when it can
    // play them, or may yet (see failure()); otherwise why not, in French.
    virtual QString start(int sampleRate) = 0;
    // Why it turned out unable to play after a start that gave no reason,
    // in French; empty while it plays or may yet.
    virtual QString failure() const { return {}; }
    // How many samples it takes now without waiting.
    virtual qsizetype room() const = 0;
    virtual void write(const qint16 *samples, qsizetype count) = 0;
    // True once everything written has been heard.
    virtual bool isDrained() const = 0;
    // Silent at once; what was not heard yet is dropped.
    virtual void stop() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// A new output of the kind the program uses: the sound output, opened and
// written on a thread of its own (offThread), unless a test set another kind.
std::unique_ptr<AudioOutput> createAudioOutput();
// The output that `make` gives, made, started and written on a thread of its
// own, so that a sound server that stops answering never holds up the
// caller: it is then a failure() with noSoundOutput(), once it has not
// opened within openMilliseconds, or has taken nothing for
// stallMilliseconds while samples waited. The thread is left behind if it
// never comes back.
std::unique_ptr<AudioOutput> offThread(AudioOutputFactory make, int openMilliseconds = 3000,
                                       int stallMilliseconds = 3000);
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
