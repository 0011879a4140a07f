// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include <QTimer>

int main(int argc, char **argv)
{
    App app(argc, argv);
    QTimer::singleShot(0, &app, &App::open);
    return app.exec();
}
