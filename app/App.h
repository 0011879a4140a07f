// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTranslator>

// The application object. Start-up runs in three steps: prepare() before the
// object exists, the constructor, and open() once the event loop runs, which
// chooses between the main window and the missing-font alert.
class App : public QApplication
{
    Q_OBJECT

public:
    // What Qt only accepts before the application object exists.
    static void prepare();

    App(int &argc, char **argv);

    // Checks the phonetic fonts, then opens the main window (after reading
    // the preferences) or the alert (without reading them).
    void open();

private:
    QTranslator m_qtTranslator;
};
