// SPDX-License-Identifier: GPL-3.0-or-later
// "Écouter" in the main window: the menu command and the text field's
// context menu say the selection or the whole text, a key's context menu
// says its example word, Escape and a new request silence what is said, and
// a missing engine or sound output is told once while the program goes on.
// A fake engine records what is asked; samples are kept, never played.

#include "support/CannedEngine.h"
#include "support/SilentMachineOutput.h"
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "phonetics/AudioOutput.h"
#include "windows/FntrKlavoria.h"
#include "windows/SpeechCommands.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using Phonetics::AudioRecorder;
using Phonetics::Keyboard;
using Phonetics::SpeechEngine;
using Phonetics::SpeechPlayer;

namespace {

// Builds a QString from the bytes as UTF-8, so accented literals such as "Écouter" and the
// no-break spaces in menu items compare character for character with the program's strings.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Flattens each recorded engine call into one line "kind language input": T for a text call and M
// for any other kind, fr for French and en for any other language. For example, a French text
// request for "mot" becomes "T fr mot". One QCOMPARE on the list then checks the number, order and
// content of all calls at once.
QStringList describe(const QList<CannedEngine::Said> &calls)
{
    QStringList lines;
    for (const CannedEngine::Said &call : calls) {
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(call.kind == SpeechEngine::Input::Text ? u("T") : u("M"),
                              call.language == Keyboard::French ? u("fr") : u("en"), call.input));
    }
    return lines;
}

// Finds the command by object name in the menu bar singleton. The result is null when no item has
// that name, which the command test checks before using it.
QAction *listenCommand()
{
    return MenuBar1::instance()->item(QStringLiteral("PhonetiqueEcouter"));
}

// Reads the process's own memory map and looks for the given substring anywhere in it. The result
// is true only if the file opened and the name appears. If the file cannot be read, the result is
// false.
bool libraryMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

// Each test function and each data row gets a fresh engine, recorder and window from init, and
// cleanup tears them down. Recorded calls and takes therefore start empty every time.
class TestListen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The CI's case on any machine: no sound server answers.
        qputenv("PULSE_SERVER", "unix:/nonexistent/klavoria-test");
    }

    // The recorder's factory is installed before the window opens, so any sound output made from
    // then on goes to the recorder. qWaitForWindowActive fails the test if the window never
    // becomes active within its default timeout.
    void init()
    {
        m_engine = std::make_unique<CannedEngine>();
        m_recorder = std::make_unique<AudioRecorder>();
        Phonetics::setAudioOutputFactory(m_recorder->factory());
        m_window = TestSupport::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_field = m_window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        // The field takes focus so that key clicks, Ctrl+E and Escape go to it, and so that
        // rightClickTypesNothing can check that focus stays there.
        m_field->setFocus();
    }

    void cleanup()
    {
        // A popup left open by a failing test would stay a visible top-level widget. It could then
        // be found by activePopupWidget in the next test.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu *>(widget) && widget->isVisible())
                widget->close();
        }
        // The window waits for its speech worker; the fake engine must
        // outlive it.
        TestSupport::resetProgramState();
        m_engine.reset();
        // An empty factory puts back the program's own sound output, which the noSoundServer row
        // uses on purpose.
        Phonetics::setAudioOutputFactory({});
    }

    // Must see the process as init left it. The check takes only an engine with no recorded calls
    // and no mapped file whose path contains either name.
    void startupLoadsNoSound()
    {
        // Opening the window touched neither the engine nor Qt Multimedia.
        QVERIFY(m_engine->said().isEmpty());
        QVERIFY(!libraryMapped("libQt6Multimedia"));
        QVERIFY(!libraryMapped("klavoria_audio"));
    }

    // Checks the command with the field empty: text, Ctrl+E shortcut, place in the PhonetiqueMenu
    // and enabled state. It then checks that the field's context menu holds the very same QAction
    // pointer.
    void command()
    {
        QAction *command = listenCommand();
        QVERIFY(command);
        QCOMPARE(command->text(), u("Écouter"));
        QCOMPARE(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        const auto *menu = MenuBar1::instance()->findChild<QMenu *>(u("PhonetiqueMenu"));
        QVERIFY(menu && menu->actions().contains(command));
        QVERIFY(command->isEnabled());

        // The same command in the text field's context menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                m_field->mapToGlobal(QPoint(10, 10)));
        // The event goes to the viewport, where a scroll area receives mouse input. The menu it
        // opens is then taken as the active popup.
        QApplication::sendEvent(m_field->viewport(), &event);
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QVERIFY(popup->actions().contains(command));
        popup->close();
    }

    void listen_data()
    {
        // The English row switches to the English keyboard before listening. This checks that text
        // follows the shown keyboard while the bracketed codes stay French.
        QTest::addColumn<bool>("english"); // the English keyboard shown
        // Offsets count characters of "Le mot [bIjUr]". For example, from 3 with length 3 gives
        // "mot", and from 8 with length 5 gives the five symbols between the brackets.
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength"); // 0: no selection
        // Each expected line is written in describe()'s format, in the order the engine must
        // receive the calls.
        QTest::addColumn<QStringList>("said");

        // The text: "Le mot " in the text font, then "[bIjUr]" in Ortavine.
        QTest::newRow("all") << false << 0 << 0
                             << QStringList{u("T fr Le mot"), u("M fr b|O~|Z|'u|r")};
        // A plain-text selection gives one text call and no code call.
        QTest::newRow("selection") << false << 3 << 3 << QStringList{u("T fr mot")};
        QTest::newRow("phoneticSelection") << false << 8 << 5
                                           << QStringList{u("M fr b|O~|Z|'u|r")};
        // Text is read in the language of the keyboard shown, codes in
        // their own.
        QTest::newRow("englishShown") << true << 0 << 0
                                      << QStringList{u("T en Le mot"), u("M fr b|O~|Z|'u|r")};
    }

    // Two engine calls, as in the "all" row, must still give exactly one take in the recorder, and
    // that take must hold samples. The samples are checked but never played.
    void listen()
    {
        QFETCH(bool, english);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QStringList, said);
        typeMixedText();
        if (english)
            QTest::mouseClick(child<QRadioButton>("BtnPolAng"), Qt::LeftButton);
        m_field->setSelectionStart(selectFrom);
        // A length of 0 leaves no selection, so the "all" and "englishShown" rows say the whole
        // field.
        m_field->setSelectionLength(selectLength);
        // HTML is captured rather than plain text so that a change of font or format would also be
        // caught.
        const QString before = m_field->toHtml();

        listenCommand()->trigger();
        // waitDone polls for up to 10 s until the player stops speaking, so the engine calls and
        // the take are complete before they are compared.
        QVERIFY(waitDone());
        QCOMPARE(describe(m_engine->said()), said);
        QCOMPARE(m_recorder->takes().size(), 1);
        QVERIFY(!m_recorder->takes()[0].samples.isEmpty());
        // Listening changes nothing in the text.
        QCOMPARE(m_field->toHtml(), before);
        QCOMPARE(m_field->selectionStart(), selectFrom);
        QCOMPARE(m_field->textCursor().selectedText().size(), selectLength);
    }

    // Ctrl+E is sent to the field itself. The shortcut must act before the field handles the key,
    // and it must add no character. Two calls match the "all" row: the text, then the bracketed
    // codes.
    void ctrlE()
    {
        typeMixedText();
        QTest::keyClick(m_field, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(waitDone());
        QCOMPARE(m_engine->said().size(), 2);
        // The shortcut types nothing.
        QCOMPARE(m_field->toPlainText(), u("Le mot [bIjUr]"));
    }

    void emptyField()
    {
        // There is no wait here: with nothing to say, the player must not start, so checking right
        // after trigger is enough.
        listenCommand()->trigger();
        QVERIFY(!player()->isSpeaking());
        QVERIFY(m_engine->said().isEmpty());
    }

    void keyMenu_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("said");

        // The expected item wraps the word in guillemets with U+00A0 no-break spaces inside. The
        // expected engine line uses en or fr according to the keyboard shown for that row.
        const auto row = [](const char *key, bool english, const char *word) {
            QTest::newRow(key) << u(key) << english
                               << u("Écouter «\u00a0%1\u00a0»").arg(u(word))
                               << QStringLiteral("T %1 %2").arg(english ? u("en") : u("fr"),
                                                                u(word));
        };
        // Rows with false are checked on the French keyboard; rows from BevelButton41 on are
        // checked with the English keyboard shown.
        row("BevelButton1", false, "souris");
        row("BevelButton5", false, "pâte");
        row("BevelButton22", false, "gâteau");
        row("BevelButton33", false, "rue");
        row("BevelButton37", false, "huile");
        row("BevelButton40", false, "jota");
        row("BevelButton41", true, "arrive");
        row("BevelButton52", true, "beer");
        row("BevelButton71", true, "juice");
        row("BevelButton74", true, "car");
        row("BevelButton84", true, "ride");
    }

    // The menu must hold exactly one enabled action. Clicking its centre, rather than calling
    // trigger, also checks that the popup closes by itself afterwards.
    void keyMenu()
    {
        QFETCH(QString, key);
        QFETCH(bool, english);
        QFETCH(QString, item);
        QFETCH(QString, said);
        if (english)
            QTest::mouseClick(child<QRadioButton>("BtnPolAng"), Qt::LeftButton);
        QMenu *menu = rightClick(child<QPushButton>(key.toUtf8().constData()));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QAction *action = menu->actions().first();
        QCOMPARE(action->text(), item);
        QVERIFY(action->isEnabled());

        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QVERIFY(waitDone());
        QCOMPARE(describe(m_engine->said()), QStringList{said});
        QVERIFY(!QApplication::activePopupWidget());
    }

    void delimiterKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("english");
        // The French bracket keys and English keys 85 to 89 have no example word.
        QTest::newRow("BtnCrochetG") << u("BtnCrochetG") << false;
        QTest::newRow("BtnCrochetD") << u("BtnCrochetD") << false;
        for (int number = 85; number <= 89; ++number) {
            const QString name = QStringLiteral("BevelButton%1").arg(number);
            QTest::newRow(qPrintable(name)) << name << true;
        }
    }

    void delimiterKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, english);
        if (english)
            QTest::mouseClick(child<QRadioButton>("BtnPolAng"), Qt::LeftButton);
        // rightClick returns null when no popup opened, so these keys must open no menu at all.
        QVERIFY(!rightClick(child<QPushButton>(key.toUtf8().constData())));
    }

    void rightClickTypesNothing()
    {
        // Positions 4 to 7 select "def". A right click and Escape must leave the text, that
        // selection and the focus as they were, and the key's clicked signal must never fire.
        m_field->setContents(u("abc def"));
        m_field->setSelectionStart(4);
        m_field->setSelectionLength(3);
        auto *key = child<QPushButton>("BevelButton37");
        QSignalSpy clicked(key, &QPushButton::clicked);
        QMenu *menu = rightClick(key);
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        // The menu closes asynchronously, so QTRY polls until no popup is active.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(m_field->toPlainText(), u("abc def"));
        QCOMPARE(m_field->textCursor().selectedText(), u("def"));
        QCOMPARE(QApplication::focusWidget(), m_field);
        QVERIFY(m_engine->said().isEmpty());

        // A left click still types.
        QTest::mouseClick(key, Qt::LeftButton);
        // The left click replaces the selected "def" with the key's symbol, which plain text shows
        // as "V".
        QCOMPARE(m_field->toPlainText(), u("abc V"));
    }

    // startLong uses the canned engine's text that goes on until stopped, so speech is still
    // running when Escape arrives. The take is marked stopped at once. The engine's stop count may
    // come later, hence QTRY_COMPARE. Escape must leave the text untouched.
    void escapeStops()
    {
        QVERIFY(startLong());
        QVERIFY(player()->isSpeaking());
        QTest::keyClick(m_field, Qt::Key_Escape);
        QVERIFY(!player()->isSpeaking());
        QVERIFY(m_recorder->takes()[0].stopped);
        QTRY_COMPARE(m_engine->stoppedLong(), 1);
        QCOMPARE(m_field->toPlainText(), u("long texte"));
    }

    // A key request made while the long text plays stops the first take and the engine's long call
    // once. The new word then plays to the end in a second take, so the recorder ends with two
    // takes: stopped, then not stopped.
    void newRequestStops()
    {
        QVERIFY(startLong());
        QMenu *menu = rightClick(child<QPushButton>("BevelButton1"));
        QVERIFY(menu);
        // trigger is called directly, then the menu is closed by hand, because triggering an
        // action does not close its menu.
        menu->actions().first()->trigger();
        menu->close();
        QVERIFY(waitDone());
        QCOMPARE(m_engine->stoppedLong(), 1);
        QCOMPARE(describe(m_engine->said()),
                 (QStringList{u("T fr long texte"), u("T fr souris")}));
        QCOMPARE(m_recorder->takes().size(), 2);
        QVERIFY(m_recorder->takes()[0].stopped);
        QVERIFY(!m_recorder->takes()[1].stopped);
    }

    // The fake row takes its message from the fake output class. The real row uses the program's
    // own output against the unreachable sound server set in initTestCase.
    void noSoundOutputToldOnce_data()
    {
        QTest::addColumn<bool>("realOutput");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fake") << false << SilentMachineOutput::reason();
        // The program's own sound output where no sound server runs.
        QTest::newRow("noSoundServer")
            << true << u("Aucune sortie audio n'est disponible : vérifiez le son de "
                         "l'ordinateur (haut-parleurs, casque, serveur de son).");
    }

    void noSoundOutputToldOnce()
    {
        QFETCH(bool, realOutput);
        QFETCH(QString, reason);
        // The factory is chosen after init, so it replaces the recorder's factory for this test
        // only. cleanup resets it.
        if (realOutput)
            Phonetics::setAudioOutputFactory({});
        else
            Phonetics::setAudioOutputFactory(
                [] { return std::make_unique<SilentMachineOutput>(); });
        QSignalSpy noOutput(player(), &SpeechPlayer::noAudioOutput);
        m_field->setContents(u("Bonjour"));

        listenCommand()->trigger();
        // Failure arrives through the noAudioOutput signal, and each wait is bounded at 5 s. The
        // box is then found under the window by its object name.
        QVERIFY(noOutput.wait(5000));
        auto *box = m_window->findChild<QMessageBox *>(u("AlerteEcouter"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), u("Klavoria ne peut rien faire entendre."));
        QCOMPARE(box->informativeText(), reason);
        QVERIFY(!player()->isSpeaking());
        box->accept();
        // QTRY waits until the box is gone from the window's children, so it must be deleted, not
        // only hidden.
        QTRY_VERIFY(!m_window->findChild<QMessageBox *>(u("AlerteEcouter")));

        // Said once: the next request fails quietly.
        QMenu *menu = rightClick(child<QPushButton>("BevelButton37"));
        QVERIFY(menu);
        menu->actions().first()->trigger();
        menu->close();
        // The spy's wait needs a new emission, so the second failure is really signalled.
        // processEvents then lets a queued box appear before the test checks that none did.
        QVERIFY(noOutput.wait(5000));
        QCoreApplication::processEvents();
        QVERIFY(!m_window->findChild<QMessageBox *>(u("AlerteEcouter")));
        QVERIFY(listenCommand()->isEnabled());

        // The program goes on.
        m_field->setSelectionStart(7);
        QTest::mouseClick(child<QPushButton>("BevelButton1"), Qt::LeftButton);
        QTest::keyClicks(m_field, "!");
        QCOMPARE(m_field->toPlainText(), u("Bonjouri!"));
    }

    // The canned engine is made unavailable for French only. The first request shows the box with
    // the engine's reason. After that, the command and the key menus stay disabled and carry that
    // reason as their tooltip.
    void engineMissing()
    {
        const QString reason = u("Les données du moteur vocal (espeak-ng) sont introuvables : "
                                 "installez le paquet espeak-ng-data.");
        m_engine->setUnavailable(Keyboard::French, reason);
        QSignalSpy unavailable(player(), &SpeechPlayer::engineUnavailable);
        m_field->setContents(u("Bonjour"));

        listenCommand()->trigger();
        QVERIFY(unavailable.wait(5000));
        auto *box = m_window->findChild<QMessageBox *>(u("AlerteEcouter"));
        QVERIFY(box);
        QCOMPARE(box->informativeText(), reason);
        box->accept();
        QTRY_VERIFY(!m_window->findChild<QMessageBox *>(u("AlerteEcouter")));

        // Disabled, and saying why, for the French keyboard.
        QVERIFY(!listenCommand()->isEnabled());
        QCOMPARE(listenCommand()->toolTip(), reason);
        QMenu *menu = rightClick(child<QPushButton>("BevelButton1"));
        QVERIFY(menu);
        QVERIFY(!menu->actions().first()->isEnabled());
        QCOMPARE(menu->actions().first()->toolTip(), reason);
        // QMenu shows action tooltips only when this is set, so without it the reason would never
        // be visible.
        QVERIFY(menu->toolTipsVisible());
        menu->close();

        // The English voice is another matter.
        QTest::mouseClick(child<QRadioButton>("BtnPolAng"), Qt::LeftButton);
        QVERIFY(listenCommand()->isEnabled());
        QVERIFY(listenCommand()->toolTip() != reason);
        menu = rightClick(child<QPushButton>("BevelButton41"));
        QVERIFY(menu);
        QVERIFY(menu->actions().first()->isEnabled());
        menu->close();
        QTest::mouseClick(child<QRadioButton>("BtnPolFra"), Qt::LeftButton);
        QVERIFY(!listenCommand()->isEnabled());
        QCOMPARE(m_window->findChildren<QMessageBox *>().size(), 0);
    }

private:
    template<typename T>
    T *child(const char *name) const
    {
        // Returns null if no child has that name or if the child with that name is not of type T.
        return m_window->findChild<T *>(QString::fromUtf8(name));
    }

    SpeechPlayer *player() const { return m_window->speechCommands()->player(); }

    // Polls isSpeaking for up to 10 s. It returns true at once if nothing is speaking.
    bool waitDone() const
    {
        return QTest::qWaitFor([this] { return !player()->isSpeaking(); }, 10000);
    }

    // As a user does it: a right click on the window where the key is. The
    // menu it opened, if any.
    QMenu *rightClick(QPushButton *key) const
    {
        // The click goes to the window's QWindow at the key's centre, mapped into window
        // coordinates. Qt's normal event routing then carries it to the key, as a real click
        // would.
        QWindow *window = m_window->windowHandle();
        const QPoint place = key->mapTo(m_window, key->rect().center());
        QTest::mouseClick(window, Qt::RightButton, {}, place);
        // The result is null when the click opened no menu.
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    // A text the canned engine says until stopped; false if nothing came.
    bool startLong()
    {
        m_field->setContents(u("long texte"));
        // The spy is created before trigger so that an emission during trigger is not missed.
        QSignalSpy ready(player(), &SpeechPlayer::samplesReady);
        listenCommand()->trigger();
        // The result is true only if samples arrived within 5 s.
        return ready.wait(5000);
    }

    // "Le mot " in the text font, then "[bIjUr]" typed with the French keys.
    void typeMixedText()
    {
        // Typed text goes in with the field's current format. The seven key clicks add the
        // bracketed symbols. The final check guards every test that builds on this text.
        QTest::keyClicks(m_field, "Le mot ");
        for (const char *key : {"BtnCrochetG", "BevelButton20", "BevelButton15", "BevelButton28",
                                "BevelButton8", "BevelButton33", "BtnCrochetD"})
            QTest::mouseClick(child<QPushButton>(key), Qt::LeftButton);
        QCOMPARE(m_field->toPlainText(), u("Le mot [bIjUr]"));
    }

    // Replaced in each init and released in cleanup after resetProgramState, so it outlives the
    // window's speech worker.
    std::unique_ptr<CannedEngine> m_engine;
    // Replaced in each init. Its factory may be replaced for one test and is reset in cleanup.
    std::unique_ptr<AudioRecorder> m_recorder;
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each test function and each data row.
QTEST_MAIN(TestListen)

#include "tst_listen.moc"
