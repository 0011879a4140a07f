// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A speech engine with canned output, put in the real one's place while it
// lives. It can hold its answers back until released, as a slow engine on a
// long text would.

#include "phonetics/SpeechEngine.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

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

    // The texts asked for, in order.
    QStringList asked() const;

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
    bool m_holding = false;
    QSemaphore m_released;
};
