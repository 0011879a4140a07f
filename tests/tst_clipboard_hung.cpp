// SPDX-License-Identifier: GPL-3.0-or-later
// Another program owns the clipboard and stops answering (it hangs, or sits
// in a debugger): typing must not wait for it, and "Coller" must give up in
// a bounded time with the text intact. On a private Xvfb, with xclip as the
// owner, stopped with SIGSTOP.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {

QString g_skipReason;

// Qt waits up to 5 s for a clipboard owner; anything near that is a wait.
constexpr qint64 PromptMs = 1000;
// One wait for the owner's list of formats, one for the data, at most.
constexpr qint64 PasteGivesUpMs = 11000;

} // namespace

class TestClipboardHung : public QObject
{
    Q_OBJECT

private:
    QProcess m_owner;

    ChampTexte *field() const
    {
        return FntrKlavoria::existing()->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = TestSupport::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        field()->setFocus();

        // xclip takes the clipboard once it has read its input, and serves
        // it in the foreground (-quiet) until stopped.
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::changed);
        m_owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-i")});
        QVERIFY(m_owner.waitForStarted());
        m_owner.write("du presse-papiers");
        m_owner.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return !QGuiApplication::clipboard()->ownsClipboard()
                                              && changed.count() > 0; }, 10000));
        // Seen answering once: what it has can be pasted.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("du presse-papiers"));
        ::kill(pid_t(m_owner.processId()), SIGSTOP);
    }

    void cleanupTestCase()
    {
        if (m_owner.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_owner.processId()), SIGKILL);
            ::kill(pid_t(m_owner.processId()), SIGCONT);
            m_owner.waitForFinished();
        }
        TestSupport::resetProgramState();
    }

    void typingDoesNotWait()
    {
        field()->setContents(QString());
        QString typed;
        for (int i = 0; i < 20; ++i) {
            const char letter = char('a' + i);
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field(), letter);
            QCoreApplication::processEvents();
            const qint64 ms = timer.elapsed();
            typed.append(QLatin1Char(letter));
            QVERIFY2(ms < PromptMs, qPrintable(QStringLiteral("letter %1 took %2 ms").arg(i + 1).arg(ms)));
            QCOMPARE(field()->contents(), typed);
        }
        // Selections, undo and copy availability change the menu too.
        QElapsedTimer timer;
        timer.start();
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Left, Qt::ShiftModifier);
        field()->undo();
        QVERIFY2(timer.elapsed() < PromptMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(MenuBar1::instance()->item(QStringLiteral("EditPaste"))->isEnabled());
    }

    void pasteGivesUp()
    {
        field()->setContents(QStringLiteral("intact"));
        field()->moveCursor(QTextCursor::End);
        QElapsedTimer timer;
        timer.start();
        MenuBar1::instance()->item(QStringLiteral("EditPaste"))->trigger();
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms < PasteGivesUpMs, qPrintable(QStringLiteral("paste took %1 ms").arg(ms)));
        QCOMPARE(field()->contents(), QStringLiteral("intact"));

        // And typing right after is prompt again.
        timer.restart();
        QTest::keyClick(field(), 'x');
        QVERIFY2(timer.elapsed() < PromptMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(field()->contents(), QStringLiteral("intactx"));
    }
};

// The private X server starts before the application object exists, so this
// test runs on xcb while the rest of the suite stays offscreen.
int main(int argc, char **argv)
{
    TestSupport::PrivateXServer xvfb;
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        g_skipReason = QStringLiteral("xclip is not installed (package xclip)");
    else if (xvfb.display().isEmpty())
        g_skipReason = xvfb.problem();
    if (g_skipReason.isEmpty()) {
        qputenv("DISPLAY", xvfb.display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestClipboardHung test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard_hung.moc"
