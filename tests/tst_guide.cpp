// SPDX-License-Identifier: GPL-3.0-or-later
// The user's guide: opened by F1 and from the "Aide" menu, its links, its
// search, and a text that names every command and shortcut the program has,
// so that it cannot fall behind the program.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "keyboard/KeyButton.h"
#include "windows/FntrGuide.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>

namespace {

// Returns the first guide window that TestSupport finds, or a null pointer when none is open,
// because value(0) on an empty list gives a default-constructed pointer.
FntrGuide *openGuide()
{
    return TestSupport::windowsOf<FntrGuide>().value(0);
}

// Finds the guide's text browser by its object name, so renaming that object in the window breaks
// every test that uses this helper.
QTextBrowser *browserOf(const FntrGuide *guide)
{
    return guide->findChild<QTextBrowser *>(QStringLiteral("NavigateurGuide"));
}

// Shortcuts as the guide writes them, with the French names of the keys.
QString frenchKeys(const QKeySequence &sequence)
{
    // PortableText gives English key names such as "Ctrl+Shift+F", and the two replacements turn
    // that into "Ctrl+Maj+F". An empty sequence gives an empty string, which need() in
    // namesEveryCommand then skips.
    QString text = sequence.toString(QKeySequence::PortableText);
    text.replace(QStringLiteral("Shift"), QStringLiteral("Maj"));
    text.replace(QStringLiteral("Esc"), QStringLiteral("Échap"));
    return text;
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opens_data();
    void opens();
    void oneWindowAtATime();
    void escapeCloses();
    void followsLink();
    void namesEveryCommand();
    void tablesOfTypedLetters();
    void search();
};

void TestGuide::init()
{
    TestSupport::loadPhoneticFonts();
}

// Deletes every guide window left from the test, so the next test's openGuide() starts with none
// and opens() can check that none is open.
void TestGuide::cleanup()
{
    for (FntrGuide *window : TestSupport::windowsOf<FntrGuide>())
        delete window;
    TestSupport::resetProgramState();
}

void TestGuide::opens_data()
{
    // Each row runs opens() once, so both ways in are held to the same checks on the window.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1") << true;
    QTest::newRow("menu") << false;
}

void TestGuide::opens()
{
    QFETCH(bool, byKey);
    FntrKlavoria *main = TestSupport::openMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(!openGuide());
    // F1 goes to the main window's text field rather than to the window itself, so the key must
    // work while the user is typing.
    if (byKey)
        QTest::keyClick(main->findChild<ChampTexte *>(QStringLiteral("ChampTexte")), Qt::Key_F1);
    else
        MenuBar1::instance()->item(QStringLiteral("AideGuide"))->trigger();
    FntrGuide *guide = openGuide();
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    QCOMPARE(guide->windowTitle(), QStringLiteral("Guide de Klavoria"));
    // The guide must not be modal and must be a child of the main window, so the program stays
    // usable while the guide is open.
    QVERIFY(!guide->isModal());
    QCOMPARE(guide->parentWidget(), main);
    const QTextBrowser *browser = browserOf(guide);
    QVERIFY(browser);
    // The browser must have the focus when the guide opens, so keys and a screen reader start in
    // the text.
    QVERIFY(browser->hasFocus());
    QCOMPARE(browser->accessibleName(), QStringLiteral("Guide de Klavoria"));
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Guide de Klavoria")));
}

void TestGuide::oneWindowAtATime()
{
    TestSupport::openMainWindow();
    QAction *item = MenuBar1::instance()->item(QStringLiteral("AideGuide"));
    item->trigger();
    const QPointer<FntrGuide> first = openGuide();
    QVERIFY(first);
    // The second trigger must bring back the same window rather than make another. The QPointer
    // would become null if the first window had been deleted.
    item->trigger();
    QCOMPARE(TestSupport::windowsOf<FntrGuide>().size(), 1);
    QCOMPARE(openGuide(), first.data());
}

void TestGuide::escapeCloses()
{
    TestSupport::openMainWindow();
    MenuBar1::instance()->item(QStringLiteral("AideGuide"))->trigger();
    const QPointer<FntrGuide> guide = openGuide();
    QVERIFY(QTest::qWaitForWindowActive(guide));
    // Escape is sent to the browser, which has the focus, and isGone() then follows the QPointer
    // until the window is destroyed.
    QTest::keyClick(browserOf(guide), Qt::Key_Escape);
    QVERIFY(TestSupport::isGone(guide));
}

void TestGuide::followsLink()
{
    TestSupport::openMainWindow();
    MenuBar1::instance()->item(QStringLiteral("AideGuide"))->trigger();
    FntrGuide *guide = openGuide();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    QTextBrowser *browser = browserOf(guide);
    // The view must start at the top, or the later check that the link made it scroll would prove
    // nothing.
    QCOMPARE(browser->verticalScrollBar()->value(), 0);

    // The summary's link to the section on phonetic typing, clicked where
    // it is drawn.
    QTextCursor link = browser->document()->find(QStringLiteral("La saisie phonétique"));
    QVERIFY(!link.isNull());
    QVERIFY(link.charFormat().isAnchor());
    QCOMPARE(link.charFormat().anchorHref(), QStringLiteral("#saisie"));
    // Moves the cursor three characters into the link text and drops the selection, so the centre
    // of cursorRect lies inside the drawn anchor and not on its edge.
    link.setPosition(link.selectionStart() + 3);
    const QPoint where = browser->cursorRect(link).center();
    QSignalSpy clicked(browser, &QTextBrowser::anchorClicked);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, where);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toUrl().fragment(), QStringLiteral("saisie"));

    // The section's heading is now at the top of the view.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    // A point near the top left of the viewport picks the block that is shown first. If the check
    // fails, the message gives that block's text.
    const QTextCursor top = browser->cursorForPosition(QPoint(4, 8));
    QVERIFY2(top.block().text().contains(QStringLiteral("La saisie phonétique")),
             qPrintable(top.block().text()));
}

void TestGuide::namesEveryCommand()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    QTextDocument page;
    // html() is static, so the text can be checked without a guide window. toPlainText() drops the
    // markup, so a name is found even when tags split it.
    page.setHtml(FntrGuide::html());
    const QString text = page.toPlainText();
    QVERIFY(!text.isEmpty());

    QStringList missing;
    // Records each non-empty string that the guide's text lacks, so the failure lists all of them
    // at once and not only the first.
    const auto need = [&](const QString &what) {
        if (!what.isEmpty() && !text.contains(what))
            missing.append(what);
    };
    // Each top-level action of the menu bar is a menu. Its own text, and the text and shortcut of
    // each of its items, must all appear in the guide.
    for (const QAction *menu : MenuBar1::instance()->actions()) {
        need(menu->text());
        for (const QAction *item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            need(item->text());
            need(frenchKeys(item->shortcut()));
        }
    }
    // The window's own buttons, and the shortcuts that have no menu item.
    for (const QPushButton *button : main->findChildren<QPushButton *>()) {
        // Leaves out KeyButtons and buttons whose text has one character or none, so single-letter
        // key labels are not required in the guide.
        if (!qobject_cast<const KeyTable::KeyButton *>(button) && button->text().size() > 1)
            need(button->text());
    }
    // Shortcuts that are set on the window with no menu item, such as the keys that act only in
    // the text field.
    for (const QShortcut *shortcut : main->findChildren<QShortcut *>())
        need(frenchKeys(shortcut->key()));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestGuide::tablesOfTypedLetters()
{
    QTextDocument page;
    page.setHtml(FntrGuide::html());
    const QString text = page.toPlainText();
    // A few rows written out: symbol, example word, the letters to type.
    for (const char *row : {"ɔ̃\nball(on)\nI (I majuscule)", "ʃ\n(ch)at\nH (H majuscule)",
                            "ɪə\nb(ee)r\nqF (q puis F majuscule)"}) {
        QVERIFY2(text.contains(QString::fromUtf8(row)), row);
    }
    // toPlainText() drops HTML comments, so the search for the "<!--keys" marker runs on the raw
    // HTML.
    QVERIFY(!FntrGuide::html().contains(QStringLiteral("<!--keys")));
}

void TestGuide::search()
{
    TestSupport::openMainWindow();
    MenuBar1::instance()->item(QStringLiteral("AideGuide"))->trigger();
    FntrGuide *guide = openGuide();
    // The key clicks below reach the guide only once it is the active window, so the test waits
    // for that first.
    guide->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), guide);
    QTextBrowser *browser = browserOf(guide);
    auto *field = guide->findChild<QLineEdit *>(QStringLiteral("RechercheGuide"));
    QVERIFY(field);
    // The search field stays hidden until Ctrl+F shows it and gives it the focus.
    QVERIFY(!field->isVisible());

    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Ortavine"));
    // The search runs on each typed letter, and the browser selects the match.
    QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("Ortavine"));
    const int first = browser->textCursor().position();
    // Return goes to the next match, so the guide must hold "Ortavine" at least twice and the
    // cursor must move forward.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(browser->textCursor().position() > first);
    QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("Ortavine"));

    field->clear();
    QTest::keyClicks(field, QStringLiteral("zzzzq"));
    // A query with no match clears the selection rather than leaving the previous match selected.
    QVERIFY(!browser->textCursor().hasSelection());
}

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
