// SPDX-License-Identifier: GPL-3.0-or-later
// "Copier" seen from another program, on a real X server: what a word
// processor would paste must carry the phonetic font by name.

#include "support/TestSupport.h"

#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

QString g_skipReason;

// Asks xclip for one target of the clipboard while this process keeps
// serving it: waiting must run our event loop, not block it.
QString readClipboard(const QString &target, const QString &selection = QStringLiteral("clipboard"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), selection, QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        xclip.kill();
        xclip.waitForFinished();
        return QStringLiteral("<xclip did not answer>");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

} // namespace

class TestClipboardX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherProgramsSeeStyledText()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = TestSupport::openMainWindow();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton25")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton4")), Qt::LeftButton);
        field->setSelectionFont(QStringLiteral("Liberation Sans"));
        field->replaceSelection(QStringLiteral(" chat\ndeux"));

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnCopier")), Qt::LeftButton);

        const QString targets = readClipboard(QStringLiteral("TARGETS"));
        QVERIFY2(targets.contains(QStringLiteral("text/html")), qPrintable(targets));
        QVERIFY2(targets.contains(QStringLiteral("UTF8_STRING")) || targets.contains(QStringLiteral("text/plain")),
                 qPrintable(targets));
        const QString html = readClipboard(QStringLiteral("text/html"));
        QVERIFY2(html.contains(QStringLiteral("font-family:'Ortavine'")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("font-family:'Liberation Sans'")), qPrintable(html));
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), QStringLiteral("Ha chat\ndeux"));
        // Middle-button pasting gets the same text.
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING"), QStringLiteral("primary")), QStringLiteral("Ha chat\ndeux"));
        TestSupport::resetProgramState();
    }

    // Pasting with the middle button: plain text comes out as if typed,
    // even right after a phonetic symbol.
    void middleButtonPastesAsTyped()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = TestSupport::openMainWindow();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        field->setFocus();
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton13")), Qt::LeftButton);
        QGuiApplication::clipboard()->setText(QStringLiteral("mot"), QClipboard::Selection);

        QTest::mouseClick(field->viewport(), Qt::MiddleButton, {}, field->cursorRect().center());

        QCOMPARE(field->toPlainText(), QStringLiteral("Cmot"));
        for (const int offset : {1, 3}) {
            QTextCursor probe(field->document());
            probe.setPosition(offset + 1);
            QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), Module1::PoliceTexte);
        }
        TestSupport::resetProgramState();
    }
};

// Starts a private X server before the application object exists, so this
// one test runs on xcb while the rest of the suite stays offscreen.
int main(int argc, char **argv)
{
    const TestSupport::PrivateXServer server;
    if (!server.problem().isEmpty())
        g_skipReason = server.problem();
    else if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        g_skipReason = QStringLiteral("xclip is not installed (package xclip)");
    if (g_skipReason.isEmpty()) {
        qputenv("DISPLAY", server.display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestClipboardX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard_x11.moc"
