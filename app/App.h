// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object. open() is the start-up decision, run once the
// event loop has started.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int &argc, char **argv);

    void open();
};
