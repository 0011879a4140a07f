// SPDX-License-Identifier: GPL-3.0-or-later
// "Transcrire" in the main window: what it inserts and where, in which font,
// as one undo step; the word at the caret; phonetic text left out; a window
// that stays responsive while the engine works; a missing engine, a failing
// worker and a selection too long explained.
// The first tests go through the real engine (skipped, with the reason,
// where espeak-ng's data is missing), the others through canned output.

#include "support/CannedEngine.h"
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "phonetics/PhoneticText.h"
#include "phonetics/SpeechEngine.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using Phonetics::Keyboard;

// Drives the Transcrire and Transcrire en API commands of the main window from start to finish.
// Each test opens the window, picks a keyboard through its radio buttons and types into the text
// field. It then triggers the menu action and waits until the window stops transcribing, then
// checks the field's text, its character formats, the caret and the undo stack. Tests on the real
// espeak-ng voice skip themselves when a reason is reported; the others install a CannedEngine,
// whose hold and release let a test act on the window while a request is pending. Errors are
// checked through the modal message box the command opens, and Q_DECLARE_METATYPE lets
// CannedEngine::Failure serve as a data column.
Q_DECLARE_METATYPE(CannedEngine::Failure)

namespace {

// Decodes a UTF-8 literal as written, with no normalisation, so expected strings compare against
// the field's text exactly as spelt in the test.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Looks the action up by its object name on the menu bar singleton at every call, so a test always
// reads its current enabled state and tooltip; menuItem checks that it is found at all.
QAction *command()
{
    return MenuBar1::instance()->item(QStringLiteral("PhonetiqueTranscrire"));
}

// Same lookup for the IPA variant of the command, bound to Ctrl+Shift+T.
QAction *ipaCommand()
{
    return MenuBar1::instance()->item(QStringLiteral("PhonetiqueTranscrireAPI"));
}

// Each run of text with its family, in order.
QStringList runs(const QTextDocument &document)
{
    // Each entry is a fragment's text, then '@', then its first font family, or nothing after '@'
    // when the format names none; "[bIjUr]@Ortavine" thus means that fragment is set in the
    // Ortavine family.
    QStringList found;
    // Walks every block and every fragment in it, so text split over paragraphs or formats appears
    // as several entries, in document order.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QStringList families = it.fragment().charFormat().fontFamilies().toStringList();
            found.append(it.fragment().text() + QLatin1Char('@')
                         + (families.isEmpty() ? QString() : families.first()));
        }
    }
    return found;
}

} // namespace

class TestTranscribeCommand : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // Chooses the keyboard as a user would, by clicking the radio button named for it, so the
    // window's own keyboard handling runs; a failed QVERIFY here returns from this helper only,
    // though the test is still marked as failed.
    void showKeyboard(Keyboard keyboard)
    {
        auto *radio = m_window->findChild<QRadioButton *>(
            keyboard == Keyboard::French ? QStringLiteral("BtnPolFra") : QStringLiteral("BtnPolAng"));
        QTest::mouseClick(radio, Qt::LeftButton);
        QVERIFY(radio->isChecked());
    }

    // Empties the field, then sends real key clicks, so the text arrives as typed and the caret
    // ends right after its last character, which wordJustTyped relies on.
    void type(const QString &text)
    {
        m_field->setFocus();
        m_field->setContents(QString());
        QTest::keyClicks(m_field, text);
    }

    // The default argument is evaluated at each call and so finds the action anew; the wait polls,
    // with events processed, for up to 10 seconds, which covers the real engine as well as a
    // canned one.
    void transcribe(QAction *which = command())
    {
        which->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isTranscribing(), 10000);
    }

    // An empty reason means the language can be used; otherwise the test is skipped, with the
    // engine's reason in the message.
    void requireEngine(Keyboard keyboard)
    {
        const QString reason = Phonetics::speechEngine().unavailableReason(keyboard);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
    }

private Q_SLOTS:
    // Every test starts from a freshly opened main window, with focus in the field so that typed
    // shortcuts such as Ctrl+T reach it.
    void init()
    {
        m_window = TestSupport::openMainWindow();
        m_field = m_window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        m_field->setFocus();
    }

    void cleanup()
    {
        // A failing test can leave a message box up; closing each active modal widget in turn
        // until none remains keeps it from blocking the next test.
        while (QWidget *box = QApplication::activeModalWidget())
            box->close();
        TestSupport::resetProgramState();
    }

    void menuItem()
    {
        QAction *action = command();
        QVERIFY(action);
        QCOMPARE(action->text(), u("Transcrire"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        auto *menu = MenuBar1::instance()->findChild<QMenu *>(QStringLiteral("PhonetiqueMenu"));
        QVERIFY(menu->actions().contains(action));
    }

    void contextMenu()
    {
        // The field's own menu offers the same command.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_field->viewport()->mapToGlobal(QPoint(5, 5)));
        // The event goes to the viewport, which receives the field's mouse events, with the global
        // point mapped from the same local one; the popup is then polled for rather than assumed.
        QCoreApplication::sendEvent(m_field->viewport(), &event);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QVERIFY(menu->actions().contains(command()));
        menu->close();
    }

    void frenchThroughTheEngine()
    {
        requireEngine(Keyboard::French);
        showKeyboard(Keyboard::French);
        type(u("bonjour"));
        // With the whole word selected, the selection is what gets transcribed.
        m_field->selectAll();
        transcribe();
        QCOMPARE(m_field->contents(), u("bonjour [bIjUr]"));
        const QStringList found = runs(*m_field->document());
        QCOMPARE(found.last(), u("[bIjUr]@Ortavine"));
        // Only the inserted codes take the phonetic family; the word itself keeps its own format.
        QVERIFY(!found.first().endsWith(u("@Ortavine")));
        // The caret after the closing delimiter, nothing selected.
        QCOMPARE(m_field->textCursor().position(), int(m_field->contents().size()));
        QVERIFY(!m_field->textCursor().hasSelection());
        // One undo brings the word back alone.
        m_field->undo();
        QCOMPARE(m_field->contents(), u("bonjour"));
    }

    void englishThroughTheEngine()
    {
        requireEngine(Keyboard::English);
        showKeyboard(Keyboard::English);
        type(u("thing"));
        m_field->selectAll();
        transcribe();
        // English codes are wrapped in slashes and set in the GB family, where French uses square
        // brackets and the plain family.
        QCOMPARE(m_field->contents(), u("thing /BqC/"));
        QCOMPARE(runs(*m_field->document()).last(), u("/BqC/@OrtavineGB"));
        m_field->undo();
        QCOMPARE(m_field->contents(), u("thing"));
    }

    void shortcutThroughTheEngine()
    {
        requireEngine(Keyboard::French);
        showKeyboard(Keyboard::French);
        type(u("Il fait beau."));
        m_field->selectAll();
        // Key clicks reach a window shortcut only once the window is active, so the test waits for
        // that before pressing Ctrl+T.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_field, Qt::Key_T, Qt::ControlModifier);
        // QTRY_COMPARE polls, because this path does not go through transcribe() and its wait.
        QTRY_COMPARE(m_field->contents(), u("Il fait beau. [il fè bo]"));
    }

    void wordAtCaret()
    {
        CannedEngine engine;
        // Answers are given as the engine's IPA; the command turns them into keyboard codes before
        // it inserts anything.
        engine.answer(Keyboard::French, u("maison"), u("mɛzˈɔ̃"));
        type(u("la maison bleue"));
        QTextCursor caret = m_field->textCursor();
        caret.setPosition(5); // inside "maison"
        m_field->setTextCursor(caret);
        transcribe();
        // With no selection, only the word around the caret is sent, and its codes go right after
        // it, before " bleue".
        QCOMPARE(m_field->contents(), u("la maison [mèzI] bleue"));
        QCOMPARE(engine.asked(), QStringList{u("maison")});
    }

    void wordJustTyped()
    {
        // The caret right after the word, as after typing it.
        CannedEngine engine;
        // type() leaves the caret at position 7, just after "chat", and that still counts as on
        // the word.
        engine.answer(Keyboard::French, u("chat"), u("ʃˈa"));
        type(u("le chat"));
        transcribe();
        QCOMPARE(m_field->contents(), u("le chat [Ha]"));
    }

    void keyboardSwitchedWhileWorking()
    {
        // The codes belong to the keyboard the command was given on.
        CannedEngine engine;
        engine.answer(Keyboard::English, u("cat"), u("kˈæt"));
        showKeyboard(Keyboard::English);
        type(u("cat"));
        m_field->selectAll();
        // Held, the engine keeps the request pending, so the keyboard can be switched before any
        // answer arrives.
        engine.hold();
        command()->trigger();
        showKeyboard(Keyboard::French);
        engine.release();
        QTRY_VERIFY(!m_window->isTranscribing());
        // Slashes and the GB family show that the English keyboard in force at trigger time was
        // used, not the French one shown at release.
        QCOMPARE(m_field->contents(), u("cat /kAt/"));
        QCOMPARE(runs(*m_field->document()).last(), u("/kAt/@OrtavineGB"));
    }

    void phoneticTextLeftOut()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("oui non"), u("wˈi nˈɔ̃"));
        type(u("oui "));
        // Builds "oui [wi] non", with "[wi]" in the phonetic family and " non" back in an ordinary
        // font, as after an earlier transcription.
        m_field->setSelectionFont(u("Ortavine"));
        m_field->replaceSelection(u("[wi]"));
        m_field->setSelectionFont(u("Helvetica"));
        m_field->replaceSelection(u(" non"));
        m_field->selectAll();
        transcribe();
        // Text in the phonetic family is left out of the request, so the engine reads only "oui
        // non" while "[wi]" stays where it was.
        QCOMPARE(engine.asked(), QStringList{u("oui non")});
        QCOMPARE(m_field->contents(), u("oui [wi] non [wi nI]"));
    }

    void noLetters()
    {
        CannedEngine engine;
        type(u("... 42 !"));
        m_field->selectAll();
        transcribe();
        QCOMPARE(m_field->contents(), u("... 42 !"));
        // Without letters there is no request at all, and the text stays as typed.
        QVERIFY(engine.asked().isEmpty());
        QVERIFY(!m_field->document()->isUndoAvailable() || m_field->contents() == u("... 42 !"));
    }

    void staysResponsive()
    {
        // The engine holds its answer: the command returns at once, the
        // window keeps handling events, and the result comes when ready.
        CannedEngine engine;
        const QString sentence = u("Les enfants jouent dans la cour de l'école. ");
        // The sentence has 44 characters, so 10000 / 44 + 1 = 228 copies make 10032 characters,
        // cut to exactly 10000.
        const QString text = sentence.repeated(10000 / int(sentence.size()) + 1).left(10000);
        // Typing one character focuses the field before the long text is set directly; key clicks
        // for 10000 characters would take far longer.
        type(u("x"));
        m_field->setContents(text);
        m_field->selectAll();
        engine.hold();
        command()->trigger();
        // The window is already in its working state when trigger returns, so the work does not
        // run inside the call.
        QVERIFY(m_window->isTranscribing());
        bool ticked = false;
        // A 10 ms timer that fires while the engine is held shows the event loop keeps running.
        QTimer::singleShot(10, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(m_field->contents(), text);
        engine.release();
        QTRY_VERIFY(!m_window->isTranscribing());
        // Canned engine knows no clause: nothing to insert, nothing broken.
        QCOMPARE(m_field->contents(), text);
        // The 10000 characters hold about 227 sentences; more than 100 requests show they were
        // sent in pieces, not in one call.
        QVERIFY(engine.asked().size() > 100);
    }

    void editWhileWorking()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("chat"), u("ʃˈa"));
        type(u("chat"));
        m_field->selectAll();
        engine.hold();
        command()->trigger();
        // Text typed before the word moves the insertion along.
        QTextCursor start(m_field->document());
        // A cursor built on the document inserts at position 0 without touching the field's own
        // selection.
        start.insertText(u("Le "));
        engine.release();
        QTRY_VERIFY(!m_window->isTranscribing());
        QCOMPARE(m_field->contents(), u("Le chat [Ha]"));
    }

    void wordsChangedWhileWorking()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("chat"), u("ʃˈa"));
        type(u("chat"));
        m_field->selectAll();
        engine.hold();
        command()->trigger();
        // Replacing the words while the request is pending makes its answer stale.
        m_field->setContents(u("chien"));
        engine.release();
        QTRY_VERIFY(!m_window->isTranscribing());
        // The transcription of words no longer there is not inserted.
        QCOMPARE(m_field->contents(), u("chien"));
    }

    void engineMissing()
    {
        CannedEngine engine;
        const QString reason = u("La voix française du moteur vocal (espeak-ng) est introuvable : "
                                 "installez le paquet espeak-ng-data.");
        // The canned engine reports this reason for French only, and English stays available.
        engine.setUnavailable(Keyboard::French, reason);
        showKeyboard(Keyboard::French);
        type(u("chat"));
        m_field->selectAll();
        command()->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QCOMPARE(box->informativeText(), reason);
        // Window-modal: the box blocks the main window, not the whole application.
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        box->close();
        QCOMPARE(m_field->contents(), u("chat"));
        // While the French keyboard shows, the command stays disabled and gives the reason as its
        // tooltip; each keyboard switch checks again.
        QVERIFY(!command()->isEnabled());
        QCOMPARE(command()->toolTip(), reason);
        // The other keyboard's language is still served.
        showKeyboard(Keyboard::English);
        QVERIFY(command()->isEnabled());
        showKeyboard(Keyboard::French);
        QVERIFY(!command()->isEnabled());
    }

    void ipaMenuItem()
    {
        QAction *action = ipaCommand();
        QVERIFY(action);
        QCOMPARE(action->text(), u("Transcrire en API"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        auto *menu = MenuBar1::instance()->findChild<QMenu *>(QStringLiteral("PhonetiqueMenu"));
        QVERIFY(menu->actions().contains(action));
        // The IPA command is offered in the field's context menu as well, reached through the same
        // event as in contextMenu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_field->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(m_field->viewport(), &event);
        QMenu *context = nullptr;
        QTRY_VERIFY((context = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QVERIFY(context->actions().contains(action));
        context->close();
    }

    // Stress before its syllable, liaison joined with ‿, in the IPA fonts
    // and the words' own size; one undo takes it away.
    void ipaThroughTheEngine_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("expected");
        // Each row gives the keyboard, the text to type and the whole field expected after the IPA
        // command.
        QTest::newRow("liaison") << Keyboard::French << u("les enfants")
                                 << u("les enfants [lez‿ɑ̃fɑ̃]");
        QTest::newRow("stress") << Keyboard::English << u("photography")
                                << u("photography /fəˈtɒgrəfi/");
    }

    void ipaThroughTheEngine()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, words);
        QFETCH(QString, expected);
        requireEngine(keyboard);
        showKeyboard(keyboard);
        type(words);
        m_field->selectAll();
        QTextCharFormat big;
        // A 24-point size merged over the selected words lets the test check that the inserted IPA
        // takes the words' size.
        big.setFontPointSize(24);
        m_field->textCursor().mergeCharFormat(big);
        transcribe(ipaCommand());
        QCOMPARE(m_field->contents(), expected);
        // A cursor at the end reports the format of the character just before it, which is the
        // last inserted one.
        QTextCursor last(m_field->document());
        last.movePosition(QTextCursor::End);
        const QTextCharFormat format = last.charFormat();
        QCOMPARE(format.fontFamilies().toStringList(), Phonetics::ipaFamilies());
        QCOMPARE(format.fontPointSize(), 24.0);
        // The caret lands after the inserted IPA, at the end of the field.
        QCOMPARE(m_field->textCursor().position(), int(m_field->contents().size()));
        m_field->undo();
        QCOMPARE(m_field->contents(), words);
    }

    void ipaFromCannedOutput()
    {
        CannedEngine engine;
        // The canned engine IPA comes out with its stress mark moved before the syllable, g
        // written plainly and a final i, as the expected field shows.
        engine.answer(Keyboard::English, u("photography"), u("fətˈɒɡrəfɪ"));
        showKeyboard(Keyboard::English);
        type(u("a photography book"));
        QTextCursor caret = m_field->textCursor();
        // Position 4 falls between "h" and "o", inside "photography".
        caret.setPosition(4); // inside "photography"
        m_field->setTextCursor(caret);
        transcribe(ipaCommand());
        QCOMPARE(m_field->contents(), u("a photography /fəˈtɒgrəfi/ book"));
        QCOMPARE(engine.asked(), QStringList{u("photography")});
    }

    void ipaEngineMissing()
    {
        CannedEngine engine;
        const QString reason = u("La voix anglaise du moteur vocal (espeak-ng) est introuvable.");
        engine.setUnavailable(Keyboard::English, reason);
        showKeyboard(Keyboard::English);
        type(u("cat"));
        m_field->selectAll();
        ipaCommand()->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QCOMPARE(box->informativeText(), reason);
        box->close();
        QCOMPARE(m_field->contents(), u("cat"));
        // Both commands go disabled for English, since the canned engine marks its English voice
        // unavailable and both commands depend on it.
        QVERIFY(!ipaCommand()->isEnabled());
        QVERIFY(!command()->isEnabled());
        QCOMPARE(ipaCommand()->toolTip(), reason);
    }

    void workerFailureTold_data()
    {
        QTest::addColumn<CannedEngine::Failure>("failure");
        QTest::addColumn<QString>("told");
        // Each kind of worker failure maps to its own message in the box.
        QTest::addRow("memory") << CannedEngine::Failure::Memory
                                << u("La mémoire manque pour transcrire ce texte : "
                                     "transcrivez-le par parties.");
        QTest::addRow("other") << CannedEngine::Failure::Other
                               << u("Le moteur vocal (espeak-ng) n'a pas pu transcrire ce texte.");
    }

    void workerFailureTold()
    {
        QFETCH(CannedEngine::Failure, failure);
        QFETCH(QString, told);
        CannedEngine engine;
        // throwOn makes the request for "chien" fail in the way the row chooses, while "chat"
        // keeps an answer for the follow-up request.
        engine.throwOn(u("chien"), failure);
        engine.answer(Keyboard::French, u("chat"), u("ʃˈa"));
        showKeyboard(Keyboard::French);
        type(u("chien"));
        m_field->selectAll();
        command()->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QCOMPARE(box->objectName(), u("AlerteTranscrire"));
        QCOMPARE(box->informativeText(), told);
        // By the time the box shows, the window has already left its working state.
        QVERIFY(!m_window->isTranscribing());
        box->close();
        QCOMPARE(m_field->contents(), u("chien"));
        // Nothing is broken: the next request is served.
        QVERIFY(command()->isEnabled());
        type(u("chat"));
        m_field->selectAll();
        transcribe();
        QCOMPARE(m_field->contents(), u("chat [Ha]"));
    }

    void longSelectionRefused()
    {
        // A million characters of English words with no punctuation: told at
        // once, the engine never asked, the text as it was.
        CannedEngine engine;
        showKeyboard(Keyboard::English);
        // 23 characters per copy: 1000000 / 23 + 1 = 43479 copies give 1000017 characters, cut to
        // exactly one million.
        const QString text = u("the cat sat on the mat ").repeated(1'000'000 / 23 + 1).left(1'000'000);
        type(u("x"));
        m_field->setContents(text);
        m_field->selectAll();
        command()->trigger();
        // Refused before any work starts, so the window never enters its working state.
        QVERIFY(!m_window->isTranscribing());
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
        QVERIFY2(box->informativeText().startsWith(u("La sélection est trop longue")),
                 qPrintable(box->informativeText()));
        box->close();
        // The engine is never asked, and the text is left as it was.
        QVERIFY(engine.asked().isEmpty());
        QCOMPARE(m_field->contents(), text);
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets need.
QTEST_MAIN(TestTranscribeCommand)
#include "tst_transcribecommand.moc"
