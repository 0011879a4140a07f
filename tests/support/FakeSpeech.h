// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A speech engine and sound outputs that tests control: the engine records
// what it is asked to say and makes a known number of samples; an input
// starting with "long" keeps it synthesising until the caller stops it.

#include "phonetics/AudioOutput.h"
#include "phonetics/SpeechEngine.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

namespace TestSupport {

class FakeEngine final : public Phonetics::SpeechEngine
{
public:
    struct Call
    {
        QString input;
        Input kind;
        Phonetics::Keyboard language;
    };

    static constexpr int Rate = 16000;
    static constexpr int SamplesPerCall = 1600;

    FakeEngine();
    ~FakeEngine() override;

    QString unavailableReason(Phonetics::Keyboard language) override;
    QString toIpa(QStringView text, Phonetics::Keyboard language) override;
    bool synthesize(QStringView input, Input kind, Phonetics::Keyboard language,
                    const SampleSink &sink) override;
    int sampleRate() override { return Rate; }

    void setReason(Phonetics::Keyboard language, const QString &reason);
    QList<Call> calls() const;
    // True while a "long" input is being synthesised.
    bool isInLongSynthesis() const { return m_inLong; }
    // How many "long" syntheses ended because the sink said stop.
    int stoppedLong() const { return m_stoppedLong; }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QString m_reasons[2];
    std::atomic<bool> m_inLong = false;
    std::atomic<int> m_stoppedLong = 0;
};

// An output that cannot play: as on a machine without any sound device.
class SilentMachineOutput final : public Phonetics::AudioOutput
{
public:
    static QString reason() { return QStringLiteral("Pas de son ici."); }
    QString start(int) override { return reason(); }
    qsizetype room() const override { return 0; }
    void write(const qint16 *, qsizetype) override {}
    bool isDrained() const override { return true; }
    void stop() override {}
};

} // namespace TestSupport
