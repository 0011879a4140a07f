// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeSpeech.h"

#include <QMutexLocker>
#include <QThread>

namespace TestSupport {

using Phonetics::Keyboard;

namespace {

int index(Keyboard language)
{
    return language == Keyboard::French ? 0 : 1;
}

} // namespace

FakeEngine::FakeEngine()
{
    Phonetics::setSpeechEngine(this);
}

FakeEngine::~FakeEngine()
{
    Phonetics::setSpeechEngine(nullptr);
}

QString FakeEngine::unavailableReason(Keyboard language)
{
    const QMutexLocker lock(&m_mutex);
    return m_reasons[index(language)];
}

QString FakeEngine::toIpa(QStringView text, Keyboard)
{
    return text.toString();
}

bool FakeEngine::synthesize(QStringView input, Input kind, Keyboard language,
                            const SampleSink &sink)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_calls.append({input.toString(), kind, language});
        if (!m_reasons[index(language)].isEmpty())
            return false;
    }
    // A recognisable, non-silent block: a slow saw tooth.
    QList<qint16> block(SamplesPerCall);
    for (int i = 0; i < SamplesPerCall; ++i)
        block[i] = qint16((i % 100) * 200 - 10000);
    bool go = sink(block.constData(), block.size(), {});
    if (!input.startsWith(QLatin1String("long")))
        return true;
    // Goes on until told to stop, as a very long text would; polls the
    // sink with empty blocks so that a stop is seen at once.
    m_inLong = true;
    while (go) {
        QThread::usleep(500);
        go = sink(nullptr, 0, {});
    }
    m_inLong = false;
    ++m_stoppedLong;
    return true;
}

void FakeEngine::setReason(Keyboard language, const QString &reason)
{
    const QMutexLocker lock(&m_mutex);
    m_reasons[index(language)] = reason;
}

QList<FakeEngine::Call> FakeEngine::calls() const
{
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}

} // namespace TestSupport
