// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTranslator>

class QSessionManager;
class QSocketNotifier;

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

    // Ended from outside, by SIGTERM, SIGHUP or SIGINT, or by the end of the
    // desktop session: the text is kept for recovery at once and nothing is
    // asked, so that a logout is never held up.
    void endFromOutside();
    void commitData(QSessionManager &manager);

private:
    void watchEndSignals();

    QTranslator m_qtTranslator;
    QSocketNotifier *m_signalNotifier = nullptr;
};
