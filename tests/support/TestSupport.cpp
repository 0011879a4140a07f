// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/TextRecovery.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QFontDatabase>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace TestSupport {

// The static flag limits the font registration and InterfaceFont::apply to the first call of the
// test process, even when that call finds the fonts missing. Every later call only re-reads the
// family list.
bool loadPhoneticFonts()
{
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        // Every .ttf file in the build's font directory is registered. A missing directory gives
        // an empty list, and a file that fails to load is passed over, so the family check below
        // is the only report.
        const QDir dir(QStringLiteral(KLAVORIA_BUILT_FONTS_DIR));
        for (const QString &file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
        InterfaceFont::apply();
    }
    // The answer comes from the live family list, not from the registrations, so it is also true
    // when the fonts are installed on the machine.
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Ortavine"))
        && families.contains(QStringLiteral("OrtavineGB"));
}

void useFontList(const QStringList &fonts)
{
    // The lambda holds its own copy of the list, so the caller's list may go out of scope. Module1
    // keeps getting that copy until resetProgramState sets an empty source.
    Module1::setInstalledFontSource([fonts] { return fonts; });
}

QStringList workingFontList()
{
    // Only the phonetic names that are missing are appended, so none appears twice. If one of them
    // is already registered, only the other is added.
    QStringList fonts = QFontDatabase::families();
    for (const QString &phonetic : {QStringLiteral("Ortavine"), QStringLiteral("OrtavineGB")}) {
        if (!fonts.contains(phonetic))
            fonts.append(phonetic);
    }
    return fonts;
}

void resetProgramState()
{
    // Deleting a null pointer does nothing in C++, so this line also works when there is no main
    // window to delete.
    delete FntrKlavoria::existing();
    // A text kept by one test would be offered to the next window.
    TextRecovery::remove();
    Module1::resetForTesting();
    // An empty source drops any list that an earlier test gave through useFontList.
    Module1::setInstalledFontSource({});
    // As the application does at start: every main window gets the menu bar.
    MenuBar1::attachToMainWindows();
}

FntrKlavoria *openMainWindow()
{
    // Fonts are registered before the reset, and the list is built after it, so workingFontList
    // sees them. The font source is set before Module1::TestPolices and LirePrefs are called.
    loadPhoneticFonts();
    resetProgramState();
    useFontList(workingFontList());
    Module1::TestPolices();
    Module1::LirePrefs();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    // A window that is never exposed only logs a warning. It is still returned, so the caller's
    // own checks report the failure.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    return window;
}

QRect contentRect(const QWidget *widget)
{
    // mapTo maps only to an ancestor, so the widget must sit inside its window's "content" child.
    // Only the origin is translated; the rect keeps the widget's own size.
    const QWidget *content = widget->window()->findChild<QWidget *>(QStringLiteral("content"));
    return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
}

Unprivileged::Unprivileged()
{
    constexpr uid_t Nobody = 65534;
    // Only a process running as effective root changes anything. Otherwise the constructor just
    // records whether both effective ids are already non-zero.
    if (geteuid() == 0) {
        // getgroups with a size of 0 returns the count, and a negative result is clamped to 0. The
        // groups are saved for the destructor; if the second read fails, the list is cleared and
        // no groups are restored.
        m_groups.resize(std::size_t(std::max(getgroups(0, nullptr), 0)));
        if (getgroups(int(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        m_dropped = true;
        // Groups are dropped before the group and user ids, because once the effective user id is
        // no longer 0, setgroups and setegid are refused.
        if (setgroups(0, nullptr) != 0 || setegid(Nobody) != 0 || seteuid(Nobody) != 0)
            qWarning("cannot drop privileges fully");
    }
    // m_ok reflects the final ids, so it stays false after a partial drop that leaves either id at
    // 0.
    m_ok = geteuid() != 0 && getegid() != 0;
}

Unprivileged::~Unprivileged()
{
    // The user id comes back first because setegid and setgroups need root. Failing to regain root
    // aborts the whole test process through qFatal.
    if (m_dropped
        && (seteuid(0) != 0 || setegid(0) != 0 || setgroups(m_groups.size(), m_groups.data()) != 0))
        qFatal("cannot become root again");
}

BoxAnswerer::BoxAnswerer(const QString &caption)
    : m_caption(caption)
{
    // Polling every 10 ms keeps working inside a nested event loop that the test does not control,
    // where the timer still fires.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::look);
    m_timer.start();
}

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton button)
    : BoxAnswerer(QString())
{
    m_standard = button;
}

void BoxAnswerer::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        // After 1000 polls with no visible modal box (about 10 seconds at 10 ms), the timer stops
        // and answered stays false.
        if (++m_looks > 1000)
            m_timer.stop();
        return;
    }
    // Polling stops at the first visible box, so each answerer handles at most one box.
    m_timer.stop();
    text = box->text();
    informative = box->informativeText();
    icon = box->icon();
    modality = box->windowModality();
    parent = box->parentWidget();
    for (QAbstractButton *button : box->buttons())
        buttons.append(button->text());
    // The choice goes in this order: the standard button if one was given, the escape button for
    // an empty caption, or otherwise nothing yet. box->button gives null when the box lacks that
    // standard button.
    QAbstractButton *chosen = m_standard != QMessageBox::NoButton ? box->button(m_standard)
        : m_caption.isEmpty()                                  ? box->escapeButton()
                                                               : nullptr;
    // If nothing was chosen, the first button whose text equals the caption is taken.
    for (QAbstractButton *button : box->buttons()) {
        if (!chosen && button->text() == m_caption)
            chosen = button;
    }
    // When nothing matches, the box is rejected so that the waiting code goes on, and answered
    // records false.
    answered = chosen != nullptr;
    if (chosen)
        chosen->click();
    else
        box->reject();
}

PrivateXServer::PrivateXServer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        m_problem = QStringLiteral("Xvfb is not installed (package xvfb)");
        return;
    }
    // The modifier runs in the child process before exec, so the death signal is tied to this test
    // process.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Display file descriptor 1 makes the server write its display number on standard output,
    // which is read below. -noreset keeps it running when its last client disconnects.
    m_process.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // Reading stops at a full line, at process exit, or after 20 seconds. Waiting 100 ms at a time
    // lets an early exit be noticed.
    while (!number.contains('\n') && m_process.state() != QProcess::NotRunning
           && clock.elapsed() < 20000) {
        m_process.waitForReadyRead(100);
        number += m_process.readAllStandardOutput();
    }
    // Any stop without a newline is a failure. The server's error output becomes the problem text,
    // and m_display stays empty.
    if (!number.contains('\n')) {
        m_problem = QStringLiteral("Xvfb did not start: ")
            + QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        return;
    }
    // The trimmed line is the number alone, so "42\n" becomes ":42".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

PrivateXServer::~PrivateXServer()
{
    // There is nothing to stop when the start failed or the server has already exited.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Termination is asked for first, with 5 seconds to exit. Only then is the server killed,
    // followed by a wait of QProcess's default length.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

LoopWatchdog::LoopWatchdog(int milliseconds)
{
    m_timer.setSingleShot(true);
    // With qApp as the context, the connection ends with the application object. The timer is
    // single-shot, so it fires at most once, and only if this object still exists.
    QObject::connect(&m_timer, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    m_timer.start(milliseconds);
}

} // namespace TestSupport
