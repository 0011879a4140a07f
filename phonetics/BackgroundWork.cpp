// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/BackgroundWork.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace Phonetics {

namespace {

std::atomic<bool> ending = false;
std::atomic<int> running = 0;

} // namespace

QThreadPool *backgroundPool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        // Transcription and speech each want one; more would only fight
        // over the engine, which runs one call at a time.
        p->setMaxThreadCount(4);
        return p;
    }();
    return pool;
}

bool endRequested()
{
    return ending.load(std::memory_order_relaxed);
}

BackgroundTask::BackgroundTask()
{
    ++running;
}

BackgroundTask::~BackgroundTask()
{
    --running;
}

bool endBackgroundWork(int milliseconds)
{
    ending = true;
    const QDeadlineTimer deadline(milliseconds);
    while (running.load() > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    // Idle threads of the pool leave now rather than at their expiry.
    return backgroundPool()->waitForDone(int(qMax<qint64>(0, deadline.remainingTime())));
}

} // namespace Phonetics
