// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A speech engine with canned output, put in the real one's place while it
// lives. It can hold its answers back until released, as a slow engine on a
// long text would. Its synthesis records what it is asked to say and makes
// one known block of samples; an input starting with "long" then goes on
// until the caller stops it, polling with empty blocks; one starting with
// "endless" makes full blocks until the caller stops it (or MostSamples).

#include "phonetics/SpeechEngine.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <atomic>

class CannedEngine : public Phonetics::SpeechEngine
{
public:
    CannedEngine();
    ~CannedEngine() override;

    // The IPA for a text read in a language; unknown texts give "".
    void answer(Phonetics::Keyboard language, const QString &text, const QString &ipa);
    void setUnavailable(Phonetics::Keyboard language, const QString &reason);
    // From now on every toIpa waits for release().
    void hold();
    void release();

    // toIpa of this text throws: memory lacking, or any other exception.
    enum class Failure { Memory, Other };
    void throwOn(const QString &text, Failure failure);

    // The texts asked for, in order.
    QStringList asked() const;

    struct Said
    {
        QString input;
        Input kind;
        Phonetics::Keyboard language;
    };
    static constexpr int Rate = 16000;
    static constexpr int SamplesPerCall = 1600;
    static constexpr qsizetype MostSamples = 20'000'000;
    // What synthesize() was asked, in order.
    QList<Said> said() const;
    // True while a "long" input is being synthesised.
    bool isInLongSynthesis() const { return m_inLong; }
    // How many "long" syntheses ended because the sink said stop.
    int stoppedLong() const { return m_stoppedLong; }

    QString unavailableReason(Phonetics::Keyboard language) override;
    QString toIpa(QStringView text, Phonetics::Keyboard language) override;
    bool synthesize(QStringView input, Input kind, Phonetics::Keyboard language,
                    const SampleSink &sink) override;
    int sampleRate() override;

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_answers[2];
    QString m_reasons[2];
    QStringList m_asked;
    QHash<QString, Failure> m_throwOn;
    QList<Said> m_said;
    std::atomic<bool> m_inLong = false;
    std::atomic<int> m_stoppedLong = 0;
    bool m_holding = false;
    QSemaphore m_released;
};
