// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Threads for work the window must never wait on: transcription, speech
// synthesis, the sound output. The program never waits for them at its end
// either: once the end is asked, long work stops at its next step, and work
// that cannot (an engine call, a sound server that stopped answering) is
// left behind with the process.

class QThreadPool;

namespace Phonetics {

// A pool of its own, never destroyed: Qt's global pool is awaited when the
// application object goes.
QThreadPool *backgroundPool();

// True once the program ends: long work checks it between its steps.
bool endRequested();

// Held for the time of one piece of background work.
class BackgroundTask
{
public:
    BackgroundTask();
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask &) = delete;
    BackgroundTask &operator=(const BackgroundTask &) = delete;
};

// Asks every piece of work to stop and waits at most `milliseconds` for
// them; false when some is still running, and then nothing that work may
// touch must be torn down: the process is to end at once.
bool endBackgroundWork(int milliseconds);

} // namespace Phonetics
