// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include <QTimer>

int main(int argc, char **argv)
{
    App::prepare();
    App app(argc, argv);
    // The start-up decision waits for Qt to finish its own initialisation.
    QTimer::singleShot(0, &app, &App::open);
    return app.exec();
}
