// SPDX-License-Identifier: GPL-3.0-or-later
// "Tableau de l'API": opening it, its symbols and their names, inserting a
// symbol at the caret in the IPA font with the toolbar's look and one undo
// step, diacritics joining the character before the caret, search, the
// keyboard inside the chart, and "Écouter" on a symbol.

#include "support/CannedEngine.h"
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "phonetics/IpaChart.h"
#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/PhoneticText.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrTableauAPI.h"
#include "windows/SpeechCommands.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a QString from a UTF-8 literal, so the IPA characters written in this source reach Qt
// unchanged.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A QTextCursor reports the format of the character just before its position, so the cursor goes
// to offset + 1. For example, offset 0 puts the cursor at position 1 and reads the first
// character.
QTextCharFormat formatAt(const ChampTexte *field, int offset)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(offset + 1);
    return cursor.charFormat();
}

// Builds the expected object name from full code points (toUcs4), each in upper-case hex padded to
// four digits and joined by underscores. For example, "p" (U+0070) gives "Symbole_0070". An astral
// character gives one five-digit code rather than two surrogate halves.
QString buttonName(const QString &symbol)
{
    QStringList codes;
    for (const char32_t code : symbol.toUcs4())
        codes.append(QString::number(uint(code), 16).rightJustified(4, QLatin1Char('0')).toUpper());
    return u("Symbole_") + codes.join(QLatin1Char('_'));
}

} // namespace

class TestIpaChartWindow : public QObject
{
    Q_OBJECT

private:
    // Both pointers are set again by init() before each test.
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // Uses the menu action, as a user would, and then looks up the single instance. Activating the
    // window matters to tests that wait for it to be active or send it keys. Returns null if the
    // action built no chart.
    FntrTableauAPI *openChart()
    {
        MenuBar1::instance()->item(u("PhonetiqueTableauAPI"))->trigger();
        FntrTableauAPI *chart = FntrTableauAPI::existing();
        if (chart)
            chart->activateWindow();
        return chart;
    }

    // Null when no button carries the name that buttonName derives from the symbol.
    QToolButton *button(FntrTableauAPI *chart, const QString &symbol)
    {
        return chart->findChild<QToolButton *>(buttonName(symbol));
    }

    // The anchor is set first and the position is moved with KeepAnchor, so a position left of the
    // anchor gives a backward selection.
    void select(int anchor, int position)
    {
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);
    }

    // Text as a key of a keyboard types it: its code in its phonetic font.
    void typeCode(const QString &code, Phonetics::Keyboard keyboard)
    {
        // The font is chosen before the text is inserted, so the inserted code carries that
        // keyboard's font.
        m_field->setSelectionFont(Phonetics::fontName(keyboard));
        m_field->replaceSelection(code);
    }

private Q_SLOTS:
    void init()
    {
        // Every test starts from the main window with its text field focused, so insertions from
        // the chart land in that field.
        m_window = TestSupport::openMainWindow();
        m_field = m_window->findChild<ChampTexte *>(u("ChampTexte"));
        m_field->setFocus();
    }

    void cleanup()
    {
        // Deleting the chart means the next test's openChart builds a new one. opensFromTheMenu
        // checks that no chart exists before the menu is used.
        if (FntrTableauAPI *chart = FntrTableauAPI::existing())
            delete chart;
    }

    void cleanupTestCase() { TestSupport::resetProgramState(); }

    void opensFromTheMenu()
    {
        QAction *item = MenuBar1::instance()->item(u("PhonetiqueTableauAPI"));
        QVERIFY(item);
        QCOMPARE(item->text(), u("Tableau de l'API"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
        QVERIFY(!FntrTableauAPI::existing()); // built on first use only
        FntrTableauAPI *chart = openChart();
        QVERIFY(chart);
        QVERIFY(chart->isVisible());
        QVERIFY(!chart->isModal());
        QCOMPARE(chart->parentWidget(), m_window);
        QCOMPARE(chart->windowTitle(), u("Tableau de l'API"));
        // Focus checks are only meaningful once the window is active, so the test waits for
        // activation first.
        QVERIFY(QTest::qWaitForWindowActive(chart));
        QCOMPARE(chart->focusWidget(), chart->findChild<QLineEdit *>(u("ChampRecherche")));
        // Asked again: the same window.
        item->trigger();
        QCOMPARE(FntrTableauAPI::existing(), chart);
        QCOMPARE(TestSupport::windowsOf<FntrTableauAPI>().size(), 1);
        // Escape closes it, and the search is forgotten.
        auto *search = chart->findChild<QLineEdit *>(u("ChampRecherche"));
        search->setText(u("schwa"));
        // Escape only hides the chart. The same object is shown again by the next trigger, which
        // is why the search field pointer stays valid.
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!chart->isVisible());
        item->trigger();
        QVERIFY(search->text().isEmpty());
    }

    void inTheFieldsContextMenu()
    {
        // The menu deletes itself once closed: read it while it is open.
        QStringList texts;
        bool seen = false;
        // The timer is queued before the event is sent. If the menu runs its own loop, the timer
        // fires inside it; if not, the event processing in QTRY_VERIFY delivers it. Either way the
        // actions are read and the menu is closed.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *menu = qobject_cast<QMenu *>(widget);
                // Other top-level widgets, and menus that are not shown, are skipped.
                if (!menu || !menu->isVisible())
                    continue;
                for (const QAction *action : menu->actions())
                    texts.append(action->text());
                seen = true;
                menu->close();
            }
        });
        // The global position is mapped from the same viewport point, so the menu opens where the
        // field was clicked.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_field->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_field->viewport(), &event);
        QTRY_VERIFY(seen);
        // On failure, every entry the menu had is printed.
        QVERIFY2(texts.contains(u("Tableau de l'API")), qPrintable(texts.join(u(", "))));
    }

    // Checks each chart symbol against its button: the French name as tooltip and accessible name,
    // the symbol as accessible description, and that the button is visible. The final count rules
    // out extra "Symbole_" buttons.
    void everySymbolIsAButton()
    {
        FntrTableauAPI *chart = openChart();
        const auto &symbols = Phonetics::ipaChart().symbols;
        for (const Phonetics::IpaSymbol &symbol : symbols) {
            QToolButton *found = button(chart, symbol.symbol);
            // The message names the failing symbol by its code points.
            QVERIFY2(found, qPrintable(symbol.codePoints()));
            QCOMPARE(found->toolTip(), symbol.french);
            QCOMPARE(found->accessibleName(), symbol.french);
            QCOMPARE(found->accessibleDescription(), symbol.symbol);
            QVERIFY(found->isVisibleTo(chart));
            // No symbol is cut off by its button.
            const QFontMetrics metrics(found->font());
            // The text's bounding width, measured in the button's own font, must fit inside the
            // button.
            QVERIFY2(metrics.boundingRect(found->text()).width() <= found->width(),
                     qPrintable(symbol.codePoints()));
        }
        QCOMPARE(chart->findChildren<QToolButton *>(QRegularExpression(u("^Symbole_"))).size(),
                 symbols.size());
    }

    // One data row per chart symbol, named by its code points so a failure points to the symbol.
    void clickInserts_data()
    {
        QTest::addColumn<int>("row");
        const auto &symbols = Phonetics::ipaChart().symbols;
        for (int row = 0; row < symbols.size(); ++row)
            QTest::newRow(qPrintable(symbols[row].codePoints())) << row;
    }

    void clickInserts()
    {
        QFETCH(int, row);
        const Phonetics::IpaSymbol &symbol = Phonetics::ipaChart().symbols[row];
        // The toolbar: 24 points, red, bold, italic, underlined.
        auto *size = m_window->findChild<QComboBox *>(u("MenuTaille"));
        size->setCurrentIndex(size->findText(u("24")));
        // setCurrentIndex does not emit activated, because Qt emits that signal only for user
        // choices. It is emitted by hand so the window applies the size or colour.
        Q_EMIT size->activated(size->currentIndex());
        auto *colour = m_window->findChild<QComboBox *>(u("MenuCouleur"));
        colour->setCurrentIndex(colour->findText(u("Rouge")));
        Q_EMIT colour->activated(colour->currentIndex());
        for (const char *toggle : {"BtnGras", "BtnItalique", "BtnSouligne"})
            m_window->findChild<QPushButton *>(QLatin1String(toggle))->setChecked(true);

        // The caret goes between "x" and "y". The undo stacks are then cleared, so an empty undo
        // stack after one undo shows that the insertion was a single step.
        m_field->setContents(u("xy"));
        m_field->setSelectionStart(1);
        m_field->document()->clearUndoRedoStacks();
        FntrTableauAPI *chart = openChart();
        QTest::mouseClick(button(chart, symbol.symbol), Qt::LeftButton);

        // A combining mark joins "x" and the pair is compared in NFC form, composed wherever a
        // precomposed character exists. A spacing symbol simply stands between "x" and "y".
        const QString expected = symbol.combining()
            ? (u("x") + symbol.symbol).normalized(QString::NormalizationForm_C) + u("y")
            : u("x") + symbol.symbol + u("y");
        QCOMPARE(m_field->contents(), expected);
        QCOMPARE(m_window->focusWidget(), m_field);
        // For a mark, the base "x" at offset 0 is the character that must now use the IPA font.
        // For a spacing symbol, the new character at offset 1 is checked.
        const int at = symbol.combining() ? 0 : 1;
        const QTextCharFormat format = formatAt(m_field, at);
        QCOMPARE(format.fontFamilies().toStringList(), Phonetics::ipaFamilies());
        // The toolbar look and the caret are checked only for spacing symbols.
        if (!symbol.combining()) {
            QCOMPARE(format.fontPointSize(), 24.0);
            QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
            QCOMPARE(format.fontWeight(), int(QFont::Bold));
            QVERIFY(format.fontItalic());
            QVERIFY(format.fontUnderline());
            // The caret follows the symbol by its UTF-16 length: 1 + 1 for a BMP symbol, 1 + 2 for
            // an astral one.
            QCOMPARE(m_field->textCursor().position(), 1 + int(symbol.symbol.size()));
        }
        // One step undoes it all.
        m_field->undo();
        QCOMPARE(m_field->contents(), u("xy"));
        QVERIFY(!m_field->document()->isUndoAvailable());
    }

    void diacritics_data()
    {
        QTest::addColumn<QString>("before");   // ordinary text, or codes of the keyboard
        QTest::addColumn<int>("keyboard");     // -1: ordinary text; else the keyboard
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("selectedLength"); // after: 0 for a caret
        QTest::addColumn<int>("base");           // where the base stands after

        // "a" followed by U+0301 has a precomposed form, so a single character "á" comes out.
        QTest::newRow("composes") << u("ae") << -1 << 1 << 1 << u("\u0301") << u("áe") << 0 << 0;
        QTest::newRow("no composed form") << u("n") << -1 << 1 << 1 << u("\u0325") << u("n̥") << 0 << 0;
        // NFC orders marks by combining class, so the new below-mark U+0330 sits before the
        // existing acute and composes with "e" into U+1E1B, leaving U+0301 apart.
        QTest::newRow("second mark") << u("é") << -1 << 1 << 1 << u("\u0330") << u("\u1E1B\u0301") << 0 << 0;
        // The astral base takes two UTF-16 units, so the caret after it is at 2.
        QTest::newRow("astral base") << u("𝼄") << -1 << 2 << 2 << u("\u0325") << u("𝼄̥") << 0 << 0;
        // A base typed as a keyboard code is expected as its IPA symbol, carrying the mark. For
        // example, French "H" becomes "ʃ" followed by U+032A.
        QTest::newRow("french code") << u("H") << int(Phonetics::Keyboard::French) << 1 << 1
                                     << u("\u032A") << u("ʃ̪") << 0 << 0;
        QTest::newRow("french nasal code") << u("C") << int(Phonetics::Keyboard::French) << 1 << 1
                                           << u("\u0330") << u("ɛ̰̃") << 0 << 0;
        QTest::newRow("english code") << u("q") << int(Phonetics::Keyboard::English) << 1 << 1
                                      << u("\u0303") << u("ɪ̃") << 0 << 0;
        // With a selection, the mark joins the last selected character. The result "ab̃" stays
        // selected, three units long, with its base "b" at offset 1.
        QTest::newRow("selection keeps its text") << u("ab") << -1 << 0 << 2 << u("\u0303")
                                                  << u("ab̃") << 3 << 1;
        // A backward selection gives the same result as a forward one.
        QTest::newRow("leftward selection") << u("ab") << -1 << 2 << 0 << u("\u0303")
                                            << u("ab̃") << 3 << 1;
        // A line break offers no base, so the mark stands alone after it at offset 2. contents()
        // shows the separator as "\n".
        QTest::newRow("after a line break") << u("a\u2028") << -1 << 2 << 2 << u("\u0303")
                                            << u("a\n\u0303") << 0 << 2;
        // In an empty field the mark is inserted alone.
        QTest::newRow("nothing before") << u("") << -1 << 0 << 0 << u("\u0303") << u("\u0303") << 0 << 0;
    }

    void diacritics()
    {
        QFETCH(QString, before);
        QFETCH(int, keyboard);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, mark);
        QFETCH(QString, expected);
        QFETCH(int, selectedLength);
        QFETCH(int, base);

        m_field->setContents(QString());
        if (keyboard >= 0)
            typeCode(before, Phonetics::Keyboard(keyboard));
        else
            m_field->replaceSelection(before);
        select(anchor, position);
        m_field->document()->clearUndoRedoStacks();
        // The first character's format is saved before the click, to compare with after the
        // insertion and after the undo.
        const QTextCharFormat original = formatAt(m_field, 0);
        FntrTableauAPI *chart = openChart();
        QTest::mouseClick(button(chart, mark), Qt::LeftButton);

        QCOMPARE(m_field->contents(), expected);
        QCOMPARE(m_field->textCursor().selectedText().size(), selectedLength);
        // The base and its mark are drawn by one font: the IPA font.
        QCOMPARE(formatAt(m_field, base).fontFamilies().toStringList(), Phonetics::ipaFamilies());
        // What comes before the base is left as it was.
        if (base > 0)
            QCOMPARE(formatAt(m_field, base - 1).fontFamilies(), original.fontFamilies());
        // Undo is checked only when there was text. With an empty start there is nothing before
        // the mark to compare.
        if (!before.isEmpty()) {
            m_field->undo();
            // The field's text shows a line break as "\n".
            QCOMPARE(m_field->contents(), QString(before).replace(QChar::LineSeparator, u'\n'));
            QCOMPARE(formatAt(m_field, 0).fontFamilies(), original.fontFamilies());
            // One undo step empties the undo stack, so the mark and any font change form a single
            // step.
            QVERIFY(!m_field->document()->isUndoAvailable());
        }
    }

    // "ˈ" is a spacing symbol, not a combining one. It replaces the backward selection "bc" (3
    // back to 1), leaving "aˈ" with the caret at 2.
    void spacingMarkReplacesSelection()
    {
        m_field->setContents(u("abc"));
        select(3, 1);
        FntrTableauAPI *chart = openChart();
        QTest::mouseClick(button(chart, u("ˈ")), Qt::LeftButton);
        QCOMPARE(m_field->contents(), u("aˈ"));
        QCOMPARE(m_field->textCursor().position(), 2);
    }

    // Typing in the search field switches the stacked pages to the result list. With one match,
    // Return in the search field inserts it at the caret between the brackets.
    void searchAndReturn()
    {
        m_field->setContents(u("[]"));
        m_field->setSelectionStart(1);
        FntrTableauAPI *chart = openChart();
        auto *search = chart->findChild<QLineEdit *>(u("ChampRecherche"));
        auto *results = chart->findChild<QListView *>(u("ListeResultats"));
        auto *pages = chart->findChild<QStackedWidget *>(u("PagesTableau"));
        QTest::keyClicks(search, u("sourde bilabiale fric"));
        QCOMPARE(pages->currentWidget(), results);
        QCOMPARE(results->model()->rowCount(), 1);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(m_field->contents(), u("[ɸ]"));

        // The arrows go down into the matches; Return inserts the current one.
        search->setText(u("fricative bilabiale"));
        // Two matches here. The first Down moves focus from the search field into the list, and
        // the second reaches the match that inserts "β" after "ɸ".
        QCOMPARE(results->model()->rowCount(), 2);
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(chart->focusWidget(), results);
        QTest::keyClick(results, Qt::Key_Down);
        QTest::keyClick(results, Qt::Key_Return);
        QCOMPARE(m_field->contents(), u("[ɸβ]"));

        // No match: Return inserts nothing.
        search->setText(u("zzyzx"));
        QCOMPARE(results->model()->rowCount(), 0);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(m_field->contents(), u("[ɸβ]"));
        // An empty search shows the chart again.
        search->clear();
        // Clearing the search leaves the result page.
        QVERIFY(pages->currentWidget() != results);
    }

    // The buttons form a grid: Right from "p" reaches "b", Down from "b" reaches "m", and Left
    // then Up from "m" returns to "p".
    void keyboardInsideTheChart()
    {
        FntrTableauAPI *chart = openChart();
        QVERIFY(QTest::qWaitForWindowActive(chart));
        // Tab goes from the search field to the chart's first symbol.
        QTest::keyClick(chart->focusWidget(), Qt::Key_Tab);
        QCOMPARE(chart->focusWidget(), button(chart, u("p")));
        QTest::keyClick(chart->focusWidget(), Qt::Key_Right);
        QCOMPARE(chart->focusWidget(), button(chart, u("b")));
        QTest::keyClick(chart->focusWidget(), Qt::Key_Down);
        QCOMPARE(chart->focusWidget(), button(chart, u("m")));
        QTest::keyClick(chart->focusWidget(), Qt::Key_Left);
        QTest::keyClick(chart->focusWidget(), Qt::Key_Up);
        QCOMPARE(chart->focusWidget(), button(chart, u("p")));
        // Only the current symbol is a tab stop, so Tab leaves the chart.
        int tabStops = 0;
        // Counts all tool buttons, not only symbols. Exactly one may accept Tab, so Tab moves on
        // out of the chart.
        for (const QToolButton *found : chart->findChildren<QToolButton *>()) {
            if (found->focusPolicy() & Qt::TabFocus)
                ++tabStops;
        }
        QCOMPARE(tabStops, 1);
        m_field->setContents(QString());
        // Return on the focused button inserts its symbol without taking the main window's focus
        // away from the field.
        QTest::keyClick(chart->focusWidget(), Qt::Key_Return);
        QCOMPARE(m_field->contents(), u("p"));
        // The keyboard stays in the chart, the caret in the field.
        QCOMPARE(chart->focusWidget(), button(chart, u("p")));
        QCOMPARE(m_window->focusWidget(), m_field);
    }

    // A breadth-first walk from "p". Each arrow key is tried from every reached button, and newly
    // focused buttons are queued. The set keeps buttons from being visited twice, so the loop
    // ends.
    void everySymbolReachableByArrows()
    {
        FntrTableauAPI *chart = openChart();
        QVERIFY(QTest::qWaitForWindowActive(chart));
        const QList<QToolButton *> all =
            chart->findChildren<QToolButton *>(QRegularExpression(u("^Symbole_")));
        QSet<QToolButton *> reached{button(chart, u("p"))};
        QList<QToolButton *> todo{button(chart, u("p"))};
        while (!todo.isEmpty()) {
            QToolButton *from = todo.takeFirst();
            for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
                // The previous key moved focus away, so it is put back on the button being
                // explored.
                from->setFocus();
                QTest::keyClick(from, key);
                // Focus may land on a widget that is not a tool button. qobject_cast then gives
                // null and nothing is queued.
                auto *to = qobject_cast<QToolButton *>(chart->focusWidget());
                if (to && !reached.contains(to)) {
                    reached.insert(to);
                    todo.append(to);
                }
            }
        }
        QStringList missed;
        for (QToolButton *found : all) {
            if (!reached.contains(found))
                missed.append(found->accessibleDescription());
        }
        // On failure, the unreached symbols are listed by their accessible descriptions.
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u(" "))));
    }

    void listenMenu_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ʃ") << u("ʃ") << true;
        QTest::newRow("ɡ") << u("ɡ") << true;
        QTest::newRow("θ") << u("θ") << true;
        QTest::newRow("ʔ") << u("ʔ") << true;
        QTest::newRow("r") << u("r") << true;
        QTest::newRow("ʘ") << u("ʘ") << false;
        QTest::newRow("mark") << u("\u0325") << false;
    }

    void listenMenu()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, enabled);
        FntrTableauAPI *chart = openChart();
        QToolButton *found = button(chart, symbol);
        // The signal is emitted directly rather than sending a right click. The menu is then found
        // as a child of the chart under its object name.
        Q_EMIT found->customContextMenuRequested(QPoint(2, 2));
        auto *menu = chart->findChild<QMenu *>(u("MenuSymbole"));
        QVERIFY(menu);
        QAction *listen = menu->findChild<QAction *>(u("SymboleEcouter"));
        QVERIFY(listen);
        QVERIFY(listen->text().startsWith(u("Écouter")));
        QCOMPARE(listen->isEnabled(), enabled);
        // The action is enabled exactly when whyNotListenable gives no reason. When disabled, its
        // tooltip shows that reason.
        QCOMPARE(FntrTableauAPI::whyNotListenable(symbol).isEmpty(), enabled);
        if (!enabled)
            QCOMPARE(listen->toolTip(), FntrTableauAPI::whyNotListenable(symbol));
        menu->close();
        delete menu;
    }

    void listenSaysTheSymbol()
    {
        CannedEngine engine;
        FntrTableauAPI *chart = openChart();
        Q_EMIT button(chart, u("ʔ"))->customContextMenuRequested(QPoint(2, 2));
        auto *menu = chart->findChild<QMenu *>(u("MenuSymbole"));
        QVERIFY(menu);
        menu->findChild<QAction *>(u("SymboleEcouter"))->trigger();
        // Speech goes through the engine asynchronously, so the test polls until something is
        // said.
        QTRY_VERIFY(!engine.said().isEmpty());
        const CannedEngine::Said said = engine.said().first();
        QCOMPARE(said.kind, Phonetics::SpeechEngine::Input::Mnemonics);
        // The symbol is sent as the mnemonics of its sound, which for "ʔ" is "?".
        QCOMPARE(said.input, Phonetics::soundOfSymbol(u("ʔ"))->mnemonics);
        QCOMPARE(said.input, u("?"));
        // Playback is stopped before the menu and window are torn down.
        m_window->speechCommands()->player()->stop();
        menu->close();
        delete menu;
        // The window waits for its speech worker; the engine must outlive it.
        TestSupport::resetProgramState();
    }
};

QTEST_MAIN(TestIpaChartWindow)
#include "tst_ipachartwindow.moc"
