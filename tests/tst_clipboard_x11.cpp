// SPDX-License-Identifier: GPL-3.0-or-later
// "Copier" seen from another program, on a real X server: what a word
// processor would paste must carry the phonetic font by name.

#include "support/TestSupport.h"

#include "keyboard/KeyTable.h"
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

// Set in main() before any test runs. Each test skips with this message when it is not empty.
QString g_skipReason;

// The plain-text form the tests expect for the typed "Bonjour [bIjUr]": the phonetic codes come
// out as the symbols.
const QString Bonjour = QStringLiteral("Bonjour [bɔ̃ʒuʁ]");

// Asks xclip for one target of the clipboard while this process keeps
// serving it: waiting must run our event loop, not block it.
QString readClipboard(const QString &target, const QString &selection = QStringLiteral("clipboard"))
{
    // xclip reads the clipboard as a separate X client. It only gets an answer if this process
    // handles the request in its event loop.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), selection, QStringLiteral("-t"), target, QStringLiteral("-o")});
    // qWaitFor processes events while it polls, so the selection request from xclip is served
    // during the wait. The limit is 10 seconds.
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000)) {
        xclip.kill();
        xclip.waitForFinished();
        // Kept as a readable marker, so a failing comparison shows that xclip never replied, not
        // an empty clipboard.
        return QStringLiteral("<xclip did not answer>");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// "Bonjour " typed, then "[bIjUr]" clicked on the French keys.
FntrKlavoria *typeBonjour()
{
    FntrKlavoria *window = TestSupport::openMainWindow();
    auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bonjour "));
    // For each caption, every French-keyboard key with that caption is clicked by its button's
    // object name. A caption with no match clicks nothing.
    for (const char *caption : {"[", "b", "I", "j", "U", "r", "]"}) {
        for (const KeyTable::KeyDef &key : KeyTable::Keys) {
            if (key.keyboard == Phonetics::Keyboard::French && qstrcmp(key.caption, caption) == 0)
                QTest::mouseClick(window->findChild<QPushButton *>(QString::fromUtf8(key.name)), Qt::LeftButton);
        }
    }
    // Only warns. The tests' own comparisons fail later, and the warning shows what was actually
    // typed.
    if (field->contents() != QStringLiteral("Bonjour [bIjUr]"))
        qWarning("typed %s", qPrintable(field->contents()));
    return window;
}

} // namespace

class TestClipboardX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two symbol buttons, then text in a plain font. The HTML target must name both families, and
    // the plain targets must carry the symbols as characters.
    void otherProgramsSeeStyledText()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = TestSupport::openMainWindow();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton25")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton4")), Qt::LeftButton);
        // Sets the font for what is inserted next, so " chat\ndeux" is in Liberation Sans and the
        // two symbols keep the phonetic font.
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
        // The two clicked symbols arrive as "ʃa" in the plain text, and the line break is kept.
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), QStringLiteral("ʃa chat\ndeux"));
        // Middle-button pasting gets the same text.
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING"), QStringLiteral("primary")), QStringLiteral("ʃa chat\ndeux"));
        TestSupport::resetProgramState();
    }

    void plainTextHoldsTheSymbols()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = typeBonjour();

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnCopier")), Qt::LeftButton);

        const QString targets = readClipboard(QStringLiteral("TARGETS"));
        // The copy may offer HTML and plain text, but must not offer OpenDocument or Markdown
        // targets.
        QVERIFY2(!targets.contains(QStringLiteral("opendocument")), qPrintable(targets));
        QVERIFY2(!targets.contains(QStringLiteral("markdown")), qPrintable(targets));
        QCOMPARE(readClipboard(QStringLiteral("text/plain")), Bonjour);
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), Bonjour);
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING"), QStringLiteral("primary")), Bonjour);
        // Receivers with the phonetic fonts still get the codes in them.
        const QString html = readClipboard(QStringLiteral("text/html"));
        QVERIFY2(html.contains(QStringLiteral("font-family:'Ortavine';")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">[bIjUr]<")), qPrintable(html));
        TestSupport::resetProgramState();
    }

    void unicodeCommandPutsTheSymbolsInTheRichText()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = typeBonjour();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));

        // With Ctrl+Shift+C the HTML gets the Unicode symbols under a list of fallback fonts, and
        // none of the codes. The plain targets stay the same as for a normal copy.
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

        const QString html = readClipboard(QStringLiteral("text/html"));
        QVERIFY2(html.contains(QStringLiteral(">[bɔ̃ʒuʁ]<")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("font-family:'Charis SIL','Doulos SIL','Gentium Plus','DejaVu Sans';")),
                 qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("bIjUr")));
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), Bonjour);
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING"), QStringLiteral("primary")), Bonjour);
        QVERIFY(!readClipboard(QStringLiteral("TARGETS")).contains(QStringLiteral("opendocument")));
        TestSupport::resetProgramState();
    }

    void mouseSelectionGivesTheSymbols()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        FntrKlavoria *window = typeBonjour();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        // Emptied first, so the comparison below can only pass if the drag itself filled the
        // primary selection.
        QGuiApplication::clipboard()->clear(QClipboard::Selection);

        // A drag from the start of the text to its end, as a user selects it.
        QTextCursor cursor(field->document());
        const QPoint start = field->cursorRect(cursor).center();
        cursor.movePosition(QTextCursor::End);
        // Aims two pixels past the last character so the drag is sure to take it in.
        const QPoint end = field->cursorRect(cursor).center() + QPoint(2, 0);
        QWidget *viewport = field->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Sent directly with the left button held in the buttons state, so the viewport treats it
        // as a drag in progress between press and release.
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        // The field itself still holds the codes. The primary selection, checked next, must hold
        // the symbols.
        QCOMPARE(field->textCursor().selectedText(), QStringLiteral("Bonjour [bIjUr]"));

        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING"), QStringLiteral("primary")), Bonjour);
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
        // The test expects this button to put "C" before the pasted word.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton13")), Qt::LeftButton);
        QGuiApplication::clipboard()->setText(QStringLiteral("mot"), QClipboard::Selection);

        QTest::mouseClick(field->viewport(), Qt::MiddleButton, {}, field->cursorRect().center());

        QCOMPARE(field->toPlainText(), QStringLiteral("Cmot"));
        // Positions 2 and 4 read "m" and "t". Both must be in the program's text font, not the
        // phonetic font of the "C" just before them.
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
    // Created before QApplication, because DISPLAY and the platform have to be set before the
    // application object connects.
    const TestSupport::PrivateXServer server;
    // A server problem is reported before a missing xclip, since without a server nothing here can
    // run.
    if (!server.problem().isEmpty())
        g_skipReason = server.problem();
    else if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        g_skipReason = QStringLiteral("xclip is not installed (package xclip)");
    // Only with a working server and xclip does this process switch to xcb on that display.
    // Otherwise the tests skip.
    if (g_skipReason.isEmpty()) {
        qputenv("DISPLAY", server.display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestClipboardX11 test;
    // Runs every test slot and returns their combined result as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard_x11.moc"
