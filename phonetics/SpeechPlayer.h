// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Says SpeechParts aloud without ever blocking the UI thread: a worker
// thread has the speech engine synthesise them a few sentences at a time,
// and the UI thread hands the samples to an AudioOutput as it takes them
// (the sound output itself works on a thread of its own). A new request, or
// stop(), silences the one before at once; neither waits for the worker.

#include "phonetics/SpeechText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

namespace Phonetics {

class AudioOutput;

class SpeechPlayer : public QObject
{
    Q_OBJECT

public:
    explicit SpeechPlayer(QObject *parent = nullptr);
    ~SpeechPlayer() override;

    void speak(const QList<SpeechPart> &parts);
    void stop();
    bool isSpeaking() const { return bool(m_request); }

    // Pieces of at most maxChars characters, cut between sentences, else
    // between words, else inside a word, so that each is synthesised on its
    // own without holding the engine long. The samples of one piece are
    // bounded too: a piece that would last longer is cut short.
    static QStringList pieces(QStringView input, SpeechEngine::Input kind, qsizetype maxChars);

Q_SIGNALS:
    void speakingChanged(bool speaking);
    // The first samples of the request are ready to be heard.
    void samplesReady();
    // Nothing can be heard: there is no sound output (the reason in French).
    void noAudioOutput(const QString &reason);
    // The engine cannot speak a language the request needs.
    void engineUnavailable(Phonetics::Keyboard language, const QString &reason);

private:
    struct Link;
    struct Request;

    static void work(const std::shared_ptr<Link> &link, const std::shared_ptr<Request> &request,
                     const QList<SpeechPart> &parts);
    void firstSamples(const std::shared_ptr<Request> &request);
    void workDone(const std::shared_ptr<Request> &request);
    void unavailable(const std::shared_ptr<Request> &request, Keyboard language,
                     const QString &reason);
    void feed();
    void end(bool interrupted);

    std::shared_ptr<Link> m_link;
    std::shared_ptr<Request> m_request;
    std::unique_ptr<AudioOutput> m_output;
    QTimer m_feedTimer;
    QElapsedTimer m_sinceLastWrite;
};

} // namespace Phonetics
