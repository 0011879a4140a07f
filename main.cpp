// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"
#include "phonetics/BackgroundWork.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// How long the end waits for background work to stop by itself.
constexpr int EndWaitMilliseconds = 100;

} // namespace

int main(int argc, char **argv)
{
    App::prepare();
    int code = 0;
    bool workStopped = true;
    {
        App app(argc, argv);
        // The start-up decision waits for Qt to finish its own initialisation.
        QTimer::singleShot(0, &app, &App::open);
        code = app.exec();
        // The text is kept by now (saved, or given up by a confirmed quit).
        workStopped = Phonetics::endBackgroundWork(EndWaitMilliseconds);
    }
    if (!workStopped) {
        // A worker still runs (an engine call, a sound server that stopped
        // answering): the process ends without tearing down what it uses.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
