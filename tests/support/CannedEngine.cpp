// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CannedEngine.h"

namespace {

int index(Phonetics::Keyboard language)
{
    return language == Phonetics::Keyboard::French ? 0 : 1;
}

} // namespace

CannedEngine::CannedEngine()
{
    Phonetics::setSpeechEngine(this);
}

CannedEngine::~CannedEngine()
{
    Phonetics::setSpeechEngine(nullptr);
}

void CannedEngine::answer(Phonetics::Keyboard language, const QString &text, const QString &ipa)
{
    const QMutexLocker lock(&m_mutex);
    m_answers[index(language)].insert(text, ipa);
}

void CannedEngine::setUnavailable(Phonetics::Keyboard language, const QString &reason)
{
    const QMutexLocker lock(&m_mutex);
    m_reasons[index(language)] = reason;
}

void CannedEngine::hold()
{
    const QMutexLocker lock(&m_mutex);
    m_holding = true;
}

void CannedEngine::release()
{
    {
        const QMutexLocker lock(&m_mutex);
        m_holding = false;
    }
    m_released.release(1000);
}

QStringList CannedEngine::asked() const
{
    const QMutexLocker lock(&m_mutex);
    return m_asked;
}

QString CannedEngine::unavailableReason(Phonetics::Keyboard language)
{
    const QMutexLocker lock(&m_mutex);
    return m_reasons[index(language)];
}

QString CannedEngine::toIpa(QStringView text, Phonetics::Keyboard language)
{
    bool holding = false;
    {
        const QMutexLocker lock(&m_mutex);
        m_asked.append(text.toString());
        holding = m_holding;
    }
    if (holding)
        m_released.tryAcquire(1, 5000); // a caller on the UI thread would hang for ever
    const QMutexLocker lock(&m_mutex);
    if (!m_reasons[index(language)].isEmpty())
        return {};
    return m_answers[index(language)].value(text.toString());
}

bool CannedEngine::synthesize(QStringView, Input, Phonetics::Keyboard, const SampleSink &)
{
    return false;
}

int CannedEngine::sampleRate()
{
    return 0;
}
