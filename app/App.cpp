// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include "app/MenuBar1.h"
#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "settings/klavoria_config.h"
#include "windows/CompositorSizing.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/ProgramIcon.h"
#include "windows/RecoveryGuard.h"

#include <QLibraryInfo>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the event loop reads the
// other end.
int g_signalSockets[2] = {-1, -1};

void onEndSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}

} // namespace

void App::prepare()
{
    // Qt 6 always scales for high-resolution screens; let fractional factors
    // through so that the fixed layouts keep their proportions at 150 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Dark appearance: Qt 6 takes the platform's palette, so nothing to set.
    // The preferences file type is declared by the installed desktop files
    // (a MIME type on Linux), not at run time.
}

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Klavoria"));
    setApplicationVersion(QString::fromUtf8(KlavoriaConfig::Version));
    setOrganizationDomain(QStringLiteral("klavoria.org"));
    // Ties the windows to the installed desktop entry (icon, name, file type).
    setDesktopFileName(QStringLiteral("org.klavoria.Klavoria"));

    // The interface is French whatever the session's language: Qt's own
    // texts (message box buttons, print dialog) must be too.
    if (m_qtTranslator.load(QStringLiteral("qtbase_fr"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);

    InterfaceFont::apply();
    CompositorSizing::install();
    setWindowIcon(ProgramIcon::icon());
    MenuBar1::instance();
    MenuBar1::attachToMainWindows();

    watchEndSignals();
    // Direct: the session manager waits for this handler, not for the loop.
    connect(this, &QGuiApplication::commitDataRequest, this, &App::commitData, Qt::DirectConnection);
}

void App::watchEndSignals()
{
    if (g_signalSockets[0] >= 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(g_signalSockets[1], &byte, 1) > 0) {
        }
        endFromOutside();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

void App::endFromOutside()
{
    RecoveryGuard::keepForNextStart();
    // exit() leaves every event loop, a question on the screen included,
    // without asking the windows.
    exit(0);
}

void App::commitData(QSessionManager &manager)
{
    Q_UNUSED(manager);
    // The session may end without asking again: keep the text now. Closing
    // the windows afterwards asks nothing (RecoveryGuard::endingFromOutside).
    RecoveryGuard::keepForNextStart();
}

void App::open()
{
    if (Module1::TestPolices()) {
        Module1::LirePrefs();
        FntrKlavoria::obtain()->showFront();
    } else {
        FntrAlerte *alert = FntrAlerte::obtain();
        // The menu bar belongs to the main window, which does not exist yet:
        // the quit key must work here too.
        alert->addAction(MenuBar1::instance()->item(QStringLiteral("FileQuit")));
        alert->showFront();
    }
}
