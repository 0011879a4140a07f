// SPDX-License-Identifier: GPL-3.0-or-later
// "Tout effacer", and the confirmation asked before text is lost at quit.

#include "support/TestSupport.h"

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

// Each test gets a fresh main window from init(), and the checks on buttons, menus and the field
// all go through it. Widgets are looked up by object name, so renaming one in the window breaks
// these lookups.
class TestClearQuit : public QObject
{
    Q_OBJECT

private:
    // Reassigned before every test function by init(), so no test sees the window of an earlier
    // one.
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // Looks the named widget up among the window's descendants. A null result only shows up as a
    // crash at its first use.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, so every test starts with a newly opened
    // window and the text field holding the keyboard focus.
    void init()
    {
        m_window = TestSupport::openMainWindow();
        m_field = child<ChampTexte>("ChampTexte");
        m_field->setFocus();
    }

    // Runs once after the last test, not between tests.
    void cleanupTestCase() { TestSupport::resetProgramState(); }

    // The state built here before clearing is a symbol, a word typed after it, bold, a colour and
    // the radio choice. The clear must drop only the text, keep every toolbar choice, ask nothing,
    // and be undoable.
    void clearEmptiesAndCanBeUndone()
    {
        QTest::mouseClick(child<QPushButton>("BevelButton13"), Qt::LeftButton);
        QTest::keyClicks(m_field, QStringLiteral("pain"));
        QTest::mouseClick(child<QPushButton>("BtnGras"), Qt::LeftButton);
        auto *colour = child<QComboBox>("MenuCouleur");
        colour->setCurrentIndex(2);
        Q_EMIT colour->activated(2);
        QTest::mouseClick(child<QRadioButton>("BtnPolAng"), Qt::LeftButton);

        // No answerer is installed, so a confirmation box at this point would block. The next
        // checks also require that no modal widget is left.
        QTest::mouseClick(child<QPushButton>("BtnToutEffacer"), Qt::LeftButton);

        QVERIFY(m_field->toPlainText().isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(child<QPushButton>("BtnGras")->isChecked());
        QCOMPARE(colour->currentIndex(), 2);
        QCOMPARE(child<QStackedWidget>("PagePanel1")->currentIndex(), 1);

        // A single Ctrl+Z must bring back the whole text. The test expects "Cpain", so the symbol
        // button had put "C" before the typed word.
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Cpain"));
        // A cursor's charFormat is the format of the character before its position, so position 1
        // reads the first character, the symbol.
        QTextCursor probe(m_field->document());
        probe.setPosition(1);
        QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Ortavine"));
    }

    // Both the symbol and the letter typed after the clearing carry the
    // toolbar's look as picked before it.
    void clearKeepsTheToolbarForTheNextKey()
    {
        // The checks below expect size index 7 to give 24 points and colour index 2 to give pure
        // red (255, 0, 0).
        auto *size = child<QComboBox>("MenuTaille");
        size->setCurrentIndex(7);
        Q_EMIT size->activated(7);
        auto *colour = child<QComboBox>("MenuCouleur");
        colour->setCurrentIndex(2);
        Q_EMIT colour->activated(2);
        for (const char *toggle : {"BtnGras", "BtnItalique", "BtnSouligne"})
            QTest::mouseClick(child<QPushButton>(toggle), Qt::LeftButton);
        QTest::keyClicks(m_field, QStringLiteral("ab"));
        // This symbol and "ab" are typed before the clear, so the toolbar is already in use when
        // the field is emptied.
        QTest::mouseClick(child<QPushButton>("BevelButton25"), Qt::LeftButton);

        QTest::mouseClick(child<QPushButton>("BtnToutEffacer"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("BevelButton25"), Qt::LeftButton);
        QTest::keyClicks(m_field, QStringLiteral("c"));

        QCOMPARE(m_field->toPlainText(), QStringLiteral("Hc"));
        // Position 1 reads the symbol "H" and position 2 reads the typed "c", so both kinds of
        // insertion are checked against every toolbar attribute.
        for (int at : {1, 2}) {
            QTextCursor probe(m_field->document());
            probe.setPosition(at);
            const QTextCharFormat format = probe.charFormat();
            const QString where = QStringLiteral("character %1").arg(at);
            QVERIFY2(format.fontPointSize() == 24, qPrintable(where));
            QVERIFY2(format.foreground().color() == QColor(255, 0, 0), qPrintable(where));
            QVERIFY2(format.fontWeight() == QFont::Bold, qPrintable(where));
            QVERIFY2(format.fontItalic() && format.fontUnderline(), qPrintable(where));
        }
        QTextCursor symbol(m_field->document());
        symbol.setPosition(1);
        QCOMPARE(symbol.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Ortavine"));
    }

    // Any content, even only spaces or a lone line break, makes the window ask before closing.
    // Only an empty field closes without a box.
    void closeAsks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("empty field") << QString() << QString() << false << true;
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("Quitter") << true << true;
        QTest::newRow("only a line break") << QStringLiteral("\n") << QStringLiteral("cancel") << true << false;
        QTest::newRow("text then cancel") << QStringLiteral("bonjour") << QStringLiteral("cancel") << true << false;
        QTest::newRow("text then Quitter") << QStringLiteral("bonjour") << QStringLiteral("Quitter") << true << true;
        QTest::newRow("escape") << QStringLiteral("bonjour") << QStringLiteral("escape") << true << false;
    }

    void closeAsks()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        m_field->replaceSelection(text);
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(0);
        // The selection runs over the first two characters, or fewer for short text. "bonjour"
        // selects 0 to 2, "\n" selects 0 to 1, and the empty row selects nothing.
        cursor.setPosition(qMin(2, int(text.size())), QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);
        const QTextCursor before = m_field->textCursor();
        // The index is set without emitting activated(). Only the combo's own index is compared
        // later, to show that a refused close leaves it alone.
        child<QComboBox>("MenuTaille")->setCurrentIndex(5);

        // "escape" presses the box's escape button.
        std::unique_ptr<TestSupport::BoxAnswerer> answerer;
        if (answer == QLatin1String("cancel"))
            answerer = std::make_unique<TestSupport::BoxAnswerer>(QMessageBox::Cancel);
        else // "escape" presses the box's escape button
            answerer = std::make_unique<TestSupport::BoxAnswerer>(
                answer == QLatin1String("escape") ? QString() : answer);
        // The answerer records what the box showed. It is read through this reference after
        // close() has returned.
        const TestSupport::BoxAnswerer &seen = *answerer;
        // close() returns false when the confirmation is cancelled or escaped. The window then
        // stays open.
        QCOMPARE(m_window->close(), closes);

        QCOMPARE(seen.answered, asked);
        if (asked) {
            QCOMPARE(seen.text, QStringLiteral("En êtes-vous sûr•e ?"));
            QCOMPARE(seen.informative, QStringLiteral("Le contenu du champ sera perdu."));
            QCOMPARE(seen.icon, QMessageBox::Warning);
            QCOMPARE(seen.modality, Qt::WindowModal);
            QCOMPARE(seen.parent.data(), static_cast<QWidget *>(m_window));
            QVERIFY(seen.buttons.contains(QStringLiteral("Quitter")));
            // Together with the check before it, this means the box offers exactly "Quitter" and
            // one other button.
            QCOMPARE(seen.buttons.size(), 2);
        }
        QCOMPARE(m_window->isVisible(), !closes);
        // A refused close must leave the text, the selection (anchor and position) and the size
        // menu as they were.
        if (!closes) {
            QCOMPARE(m_field->toPlainText(), text);
            QCOMPARE(m_field->textCursor().anchor(), before.anchor());
            QCOMPARE(m_field->textCursor().position(), before.position());
            QCOMPARE(child<QComboBox>("MenuTaille")->currentIndex(), 5);
        }
    }

    // The empty row expects the program to quit with no box. The other row expects it to quit
    // after "Quitter" is chosen.
    void quitButtonEndsTheProgram_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty field") << QString() << QString();
        QTest::newRow("confirmed") << QStringLiteral("ʃ") << QStringLiteral("Quitter");
    }

    void quitButtonEndsTheProgram()
    {
        QFETCH(QString, text);
        QFETCH(QString, answer);
        m_field->replaceSelection(text);
        TestSupport::BoxAnswerer seen(answer);
        // The click is posted so that it runs inside exec() below. Otherwise it would come before
        // the event loop exists.
        QTimer::singleShot(0, m_window, [this] {
            QTest::mouseClick(child<QPushButton>("BtnQuitter"), Qt::LeftButton);
        });
        const TestSupport::LoopWatchdog watchdog;
        // A zero return shows that the quit button ended the event loop normally.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(seen.answered, !answer.isEmpty());
        QVERIFY(!m_window->isVisible());
    }

    // Cancelling the quit box must leave the event loop running, the window shown and the text
    // kept.
    void cancelledQuitKeepsRunning()
    {
        m_field->replaceSelection(QStringLiteral("transcription"));
        TestSupport::BoxAnswerer seen(QMessageBox::Cancel);
        QTimer::singleShot(0, m_window, [this] {
            QTest::mouseClick(child<QPushButton>("BtnQuitter"), Qt::LeftButton);
        });
        // Still running once the box has gone: end the loop ourselves.
        QTimer after;
        after.setInterval(10);
        // Polls every 10 ms. Once the box was answered and no modal widget remains, it ends the
        // loop with 42, a code that tells this exit apart from the program quitting with 0.
        connect(&after, &QTimer::timeout, m_window, [&seen] {
            if (seen.answered && !QApplication::activeModalWidget())
                QCoreApplication::exit(42);
        });
        after.start();
        const TestSupport::LoopWatchdog watchdog;
        QCOMPARE(QCoreApplication::exec(), 42);
        QVERIFY(seen.answered);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_field->toPlainText(), QStringLiteral("transcription"));
    }
};

// Builds the application object and runs every private slot as a test.
QTEST_MAIN(TestClearQuit)
#include "tst_clearquit.moc"
