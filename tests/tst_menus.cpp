// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar as built, quitting through the quit request, and the editing
// commands acting on the focused text field.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Looks up a menu bar item by its object name. Every caller here uses the result directly without
// checking it, so the name must exist.
QAction *item(const char *name)
{
    return MenuBar1::instance()->item(QString::fromUtf8(name));
}

// Opens the main window, waits for it to become active and focuses its text field. If the window
// does not become active, this only warns and the test goes on. Focus must be set before any
// check, because the edit items follow the focused widget.
ChampTexte *openField()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    if (!QTest::qWaitForWindowActive(main))
        qWarning("main window not active");
    auto *field = main->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
    field->setFocus();
    return field;
}

// Selects length characters from start. For example, start 2 and length 2 on "abcdef" select "cd".
void select(ChampTexte *field, int start, int length)
{
    field->setSelectionStart(start);
    field->setSelectionLength(length);
}

// A snapshot of the five edit items' enabled flags, in menu order without the separator, so one
// QCOMPARE checks them all together.
struct Enabled
{
    bool undo, cut, copy, paste, clear;
};

Enabled enabledItems()
{
    return {item("EditUndo")->isEnabled(), item("EditCut")->isEnabled(),
            item("EditCopy")->isEnabled(), item("EditPaste")->isEnabled(),
            item("EditClear")->isEnabled()};
}

// Together with toString below, this lets QCOMPARE compare two Enabled values and print them on
// failure. QTest finds toString through argument lookup in this namespace and frees the string
// that qstrdup allocates.
bool operator==(const Enabled &a, const Enabled &b)
{
    return a.undo == b.undo && a.cut == b.cut && a.copy == b.copy && a.paste == b.paste
        && a.clear == b.clear;
}

char *toString(const Enabled &e)
{
    return qstrdup(qPrintable(QStringLiteral("undo %1 cut %2 copy %3 paste %4 clear %5")
                                  .arg(e.undo).arg(e.cut).arg(e.copy).arg(e.paste).arg(e.clear)));
}

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menus();
    void items_data();
    void items();
    void quit_data();
    void quit();
    void editCommands_data();
    void editCommands();
    void undoAfterClear();
    void enabling();
    void keysActOnce_data();
    void keysActOnce();
};

void TestMenus::init()
{
    TestSupport::loadPhoneticFonts();
}

void TestMenus::cleanup()
{
    // A modal box left open, such as an unanswered quit confirmation, is deleted here so that the
    // next test does not start underneath it.
    if (QWidget *box = QApplication::activeModalWidget())
        delete box;
    // Deleting the window also deletes its popups' lists, top-level widgets
    // further down the same list.
    for (FntrPreferences *window : TestSupport::windowsOf<FntrPreferences>())
        delete window;
    TestSupport::resetProgramState();
}

void TestMenus::menus()
{
    const FntrKlavoria *main = TestSupport::openMainWindow();
    QCOMPARE(main->menuBar(), MenuBar1::instance());
    QVERIFY(MenuBar1::instance()->isVisible());
    QStringList titles;
    for (const QAction *menu : MenuBar1::instance()->actions()) {
        QVERIFY(menu->menu());
        QVERIFY(menu->isVisible());
        titles.append(menu->text());
    }
    // Without an application menu, "Fichier" holds the application commands.
    QCOMPARE(titles, QStringList({QStringLiteral("Fichier"), QStringLiteral("Edition"),
                                  QStringLiteral("Phonétique"), QStringLiteral("Aide")}));
    const auto *file = MenuBar1::instance()->findChild<QMenu *>(QStringLiteral("FileMenu"));
    const auto *edit = MenuBar1::instance()->findChild<QMenu *>(QStringLiteral("EditMenu"));
    QVERIFY(file && edit);
    // About, preferences, a separator at index 2, then quit, matching positions 0, 1 and 3 in
    // items_data.
    QCOMPARE(file->actions().size(), 4);
    QVERIFY(file->actions().at(2)->isSeparator());
    // Undo, a separator, cut, copy, paste and clear.
    QCOMPARE(edit->actions().size(), 6);
}

void TestMenus::items_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("role");
    // The row is named after the item's object name, so a failure names the item. The role is
    // stored as an int to match its column.
    const auto row = [](const char *menu, int position, const char *name, const char *text,
                        const char *shortcut, QAction::MenuRole role) {
        QTest::newRow(name) << QString::fromUtf8(menu) << position << QString::fromUtf8(name)
                            << QString::fromUtf8(text) << QString::fromUtf8(shortcut) << int(role);
    };
    // Without an application menu: about, preferences, a separator, and
    // "Quitter" last, out of reach of a slip onto the first item.
    row("FileMenu", 0, "AProposDe", "À propos de Klavoria...", "", QAction::AboutRole);
    row("FileMenu", 1, "FichierPréférences", "Préférences...", "", QAction::PreferencesRole);
    row("FileMenu", 3, "FileQuit", "Quitter", "Ctrl+Q", QAction::QuitRole);
    row("EditMenu", 0, "EditUndo", "Annuler", "Ctrl+Z", QAction::NoRole);
    // The separator also carries an object name, and items() looks it up through item() like any
    // other.
    row("EditMenu", 1, "UntitledSeparator", "", "", QAction::NoRole);
    row("EditMenu", 2, "EditCut", "Couper", "Ctrl+X", QAction::NoRole);
    row("EditMenu", 3, "EditCopy", "Copier", "Ctrl+C", QAction::NoRole);
    row("EditMenu", 4, "EditPaste", "Coller", "Ctrl+V", QAction::NoRole);
    row("EditMenu", 5, "EditClear", "Effacer", "", QAction::NoRole);
    row("PhonetiqueMenu", 0, "PhonetiqueTranscrire", "Transcrire", "Ctrl+T", QAction::NoRole);
    row("PhonetiqueMenu", 1, "PhonetiqueTranscrireAPI", "Transcrire en API", "Ctrl+Shift+T",
        QAction::NoRole);
    row("PhonetiqueMenu", 2, "PhonetiqueCopierUnicode", "Copier en API Unicode", "Ctrl+Shift+C",
        QAction::NoRole);
    row("AideMenu", 0, "AideGuide", "Guide de Klavoria", "F1", QAction::NoRole);
}

void TestMenus::items()
{
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(int, role);
    TestSupport::openMainWindow();
    const auto *owner = MenuBar1::instance()->findChild<QMenu *>(menu);
    QVERIFY(owner);
    // value() returns null for a position past the end of the list, so a missing item fails the
    // QVERIFY instead of crashing.
    const QAction *action = owner->actions().value(position);
    QVERIFY(action);
    QCOMPARE(action->objectName(), name);
    QCOMPARE(MenuBar1::instance()->item(name), action);
    QCOMPARE(action->isSeparator(), name == QLatin1String("UntitledSeparator"));
    if (!action->isSeparator())
        QCOMPARE(action->text(), text);
    // PortableText gives forms such as "Ctrl+Shift+T" on every platform, and an empty string when
    // there is no shortcut.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(int(action->menuRole()), role);
    QVERIFY(action->isVisible());
    // Texts must use three dots rather than the U+2026 ellipsis character. This is checked on
    // every row, including the separator's empty text.
    QVERIFY(!action->text().contains(QChar(0x2026)));
}

void TestMenus::quit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ends");
    // An empty field quits without asking. Text in the field brings a box, and the quit happens
    // only if the box is confirmed.
    QTest::newRow("empty field") << QString() << false << false << true;
    QTest::newRow("text, declined") << QStringLiteral("bonjour") << false << true << false;
    QTest::newRow("text, confirmed") << QStringLiteral("bonjour") << true << true << true;
}

void TestMenus::quit()
{
    QFETCH(QString, text);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    QFETCH(bool, ends);
    ChampTexte *field = openField();
    field->setContents(text);
    const QPointer<QWidget> main = field->window();

    // The quit request only works inside the application's own event loop.
    constexpr int NotEnded = 42;
    bool sawBox = false;
    int ticks = 0;
    QTimer watcher;
    watcher.setInterval(10);
    // Every 10 ms, the first visible message box is answered with its default button (confirm) or
    // escape button (decline). A box still up after 500 ticks, about 5 s, is rejected. Once the
    // box is gone, or after 200 ticks with no box, the loop is ended with NotEnded.
    connect(&watcher, &QTimer::timeout, this, [&] {
        ++ticks;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            if (!sawBox) {
                sawBox = true;
                if (confirm)
                    box->defaultButton()->click();
                else
                    box->escapeButton()->click();
            } else if (ticks > 500) {
                box->reject();  // a box that will not go: fail, do not hang
            }
        } else if (sawBox || ticks > 200) {
            QCoreApplication::exit(NotEnded);
        }
    });
    // Ctrl+Q is sent only once the loop started by exec is running, with the watcher already
    // started.
    QTimer::singleShot(0, field, [field, &watcher] {
        watcher.start();
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    });
    const int result = QCoreApplication::exec();
    watcher.stop();

    QCOMPARE(sawBox, asked);
    QCOMPARE(result != NotEnded, ends);
    // Quitting hides the main window without deleting it, so the QPointer stays set. The field's
    // text survives either answer.
    QVERIFY(main);
    QCOMPARE(main->isVisible(), !ends);
    QCOMPARE(field->contents(), text);
}

void TestMenus::editCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("selected");
    // "abcdef" with "cd" selected; "XY" on the clipboard.
    QTest::newRow("cut") << QStringLiteral("EditCut") << QStringLiteral("abef")
                         << QStringLiteral("cd") << QString();
    // Copy puts "cd" on the clipboard and keeps the selection. Cut, paste and clear leave no
    // selection.
    QTest::newRow("copy") << QStringLiteral("EditCopy") << QStringLiteral("abcdef")
                          << QStringLiteral("cd") << QStringLiteral("cd");
    QTest::newRow("paste") << QStringLiteral("EditPaste") << QStringLiteral("abXYef")
                           << QStringLiteral("XY") << QString();
    // Clear removes "cd" and leaves "XY" on the clipboard untouched.
    QTest::newRow("clear") << QStringLiteral("EditClear") << QStringLiteral("abef")
                           << QStringLiteral("XY") << QString();
}

void TestMenus::editCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, selected);
    ChampTexte *field = openField();
    field->setContents(QStringLiteral("abcdef"));
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    select(field, 2, 2);

    QAction *action = MenuBar1::instance()->item(command);
    // With a selection and text on the clipboard, each of the four commands must be enabled.
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(field->contents(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(field->textCursor().selectedText(), selected);
}

void TestMenus::undoAfterClear()
{
    ChampTexte *field = openField();
    field->setContents(QStringLiteral("abcdef"));
    // Selects "bcd", so clearing leaves "aef". The undo that follows only works if Effacer is
    // recorded as an undoable step.
    select(field, 1, 3);
    item("EditClear")->trigger();
    QCOMPARE(field->contents(), QStringLiteral("aef"));
    QVERIFY(item("EditUndo")->isEnabled());
    item("EditUndo")->trigger();
    QCOMPARE(field->contents(), QStringLiteral("abcdef"));
}

void TestMenus::enabling()
{
    ChampTexte *field = openField();
    QGuiApplication::clipboard()->setText(QStringLiteral("Z"));
    field->setPlainText(QStringLiteral("abc"));  // also empties the undo history
    // With no selection and no history, only paste is enabled, because the clipboard holds "Z".
    QCOMPARE(enabledItems(), (Enabled{false, false, false, true, false}));

    select(field, 1, 1);
    // A one-character selection enables cut, copy and clear. Undo stays off.
    QCOMPARE(enabledItems(), (Enabled{false, true, true, true, true}));

    item("EditClear")->trigger();
    // Clearing removes the selection, which turns cut, copy and clear off, and it enables undo.
    QCOMPARE(enabledItems(), (Enabled{true, false, false, true, false}));

    // Paste follows clipboard changes without any change of focus.
    QGuiApplication::clipboard()->clear();
    QCOMPARE(enabledItems(), (Enabled{true, false, false, false, false}));
    QGuiApplication::clipboard()->setText(QStringLiteral("Z"));
    QCOMPARE(enabledItems(), (Enabled{true, false, false, true, false}));

    // Not a text field: nothing to edit.
    auto *popup = field->window()->findChild<QComboBox *>(QStringLiteral("MenuPolices"));
    popup->setFocus();
    // With a combo box focused, even undo is off, though the field still has history.
    QCOMPARE(enabledItems(), (Enabled{false, false, false, false, false}));

    // A read-only field can only be copied from.
    FntrPreferences *prefs = FntrPreferences::obtain();
    prefs->showFront();
    // A transient window counts as active with its parent: wait for its own turn.
    QTRY_COMPARE(QApplication::activeWindow(), prefs);
    auto *sample = prefs->findChild<ChampTexte *>(QStringLiteral("ChampExemple"));
    sample->setFocus();
    sample->selectAll();
    // Only copy is enabled in the read-only sample field, even with all its text selected.
    QCOMPARE(enabledItems(), (Enabled{false, false, true, false, false}));

    // The field's undo history outlives the focus moving away, so undo comes back with the focus.
    field->window()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), field->window());
    field->setFocus();
    QCOMPARE(enabledItems(), (Enabled{true, false, false, true, false}));
}

void TestMenus::keysActOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // Two phonetic keys typed, each its own step; "Z" on the clipboard.
    QTest::newRow("undo") << int(Qt::Key_Z) << QStringLiteral("i");
    // If Ctrl+Z acted twice, the "i" would be undone too. If Ctrl+V acted twice, the field would
    // read "iéZZ".
    QTest::newRow("paste") << int(Qt::Key_V) << QStringLiteral("iéZ");
}

void TestMenus::keysActOnce()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    ChampTexte *field = openField();
    QGuiApplication::clipboard()->setText(QStringLiteral("Z"));
    QWidget *window = field->window();
    // The two clicks type "ié", which gives the field two undo steps and leaves "Z" ready to
    // paste.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton1")), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton2")), Qt::LeftButton);
    QCOMPARE(field->contents(), QStringLiteral("ié"));
    QVERIFY(item("EditUndo")->isEnabled());
    QVERIFY(item("EditPaste")->isEnabled());

    // The field and the menu item both know the key; it must act once.
    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(field->contents(), text);
}

// QTEST_MAIN creates the application object whose event loop quit() enters with exec.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
