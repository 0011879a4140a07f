// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CannedEngine.h"

#include <QThread>
#include <new>
#include <stdexcept>

namespace {

// French takes slot 0 and every other keyboard slot 1 of the two-slot arrays m_answers and
// m_reasons.
int index(Phonetics::Keyboard language)
{
    return language == Phonetics::Keyboard::French ? 0 : 1;
}

} // namespace

CannedEngine::CannedEngine()
{
    // The engine is handed to Phonetics for as long as it lives; the destructor hands over nullptr
    // in its place.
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
    // Many permits at once let every toIpa already waiting pass. Permits left unused stay in the
    // semaphore, so after a later hold() that many calls go through without waiting.
    m_released.release(1000);
}

void CannedEngine::throwOn(const QString &text, Failure failure)
{
    const QMutexLocker lock(&m_mutex);
    m_throwOn.insert(text, failure);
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
        // The flag is read under the lock, but the wait happens outside it, so answer() and
        // release() can still run while a call waits.
        holding = m_holding;
    }
    if (holding)
        m_released.tryAcquire(1, 5000); // a caller on the UI thread would hang for ever
    const QMutexLocker lock(&m_mutex);
    // Thrown failures are checked before availability, so a text set to throw throws even for an
    // unavailable language.
    if (const auto failure = m_throwOn.constFind(text.toString()); failure != m_throwOn.cend()) {
        if (*failure == Failure::Memory)
            throw std::bad_alloc();
        throw std::runtime_error("canned failure");
    }
    if (!m_reasons[index(language)].isEmpty())
        return {};
    return m_answers[index(language)].value(text.toString());
}

QList<CannedEngine::Said> CannedEngine::said() const
{
    const QMutexLocker lock(&m_mutex);
    return m_said;
}

bool CannedEngine::synthesize(QStringView input, Input kind, Phonetics::Keyboard language,
                              const SampleSink &sink)
{
    {
        const QMutexLocker lock(&m_mutex);
        // The call is recorded before the availability check, so refused calls still show in
        // said().
        m_said.append({input.toString(), kind, language});
        if (!m_reasons[index(language)].isEmpty())
            return false;
    }
    // A recognisable, non-silent block: a slow saw tooth.
    QList<qint16> block(SamplesPerCall);
    for (int i = 0; i < SamplesPerCall; ++i)
        block[i] = qint16((i % 100) * 200 - 10000);
    bool go = sink(block.constData(), block.size(), {});
    if (input.startsWith(QLatin1String("endless"))) {
        // With MostSamples at 20,000,000 and 1600 per block, this stops after 12,500 blocks, the
        // first one included.
        for (qsizetype made = SamplesPerCall; go && made < MostSamples; made += SamplesPerCall)
            go = sink(block.constData(), block.size(), {});
        return true;
    }
    if (!input.startsWith(QLatin1String("long")))
        return true;
    // Goes on until told to stop, as a very long text would; polls the
    // sink with empty blocks so that a stop is seen at once.
    m_inLong = true;
    // A false answer to the first block skips the loop, yet still counts as a stopped long
    // synthesis.
    while (go) {
        QThread::usleep(500);
        go = sink(nullptr, 0, {});
    }
    m_inLong = false;
    ++m_stoppedLong;
    return true;
}

int CannedEngine::sampleRate()
{
    return Rate;
}
