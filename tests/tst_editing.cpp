// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the text field as users do: typing over selections made either
// way, undo and redo by runs as in a plain QTextEdit, and pasting.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/FontFamilies.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

namespace {

// Reads the format at offset + 1, because a cursor reports the format of the character before it:
// offset 3 reads the fourth character. The single FontFamily property, when set, is put before the
// fontFamilies list, so both are checked.
QStringList familiesAt(const QTextDocument *document, int offset)
{
    // QTextCursor needs a non-const document; the cursor only reads here.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(offset + 1);
    const QTextCharFormat format = cursor.charFormat();
    QStringList families = format.fontFamilies().toStringList();
    if (format.hasProperty(QTextFormat::FontFamily))
        families.prepend(format.stringProperty(QTextFormat::FontFamily));
    return families;
}

// The first family at that character, or an empty string when none is set.
QString familyAt(const QTextEdit *field, int offset)
{
    return familiesAt(field->document(), offset).value(0);
}

// A step of a script typed into a field: text, or a named key.
void play(QWidget *field, const QStringList &script)
{
    // Any step that is not one of the named keys is typed as literal characters.
    for (const QString &step : script) {
        if (step == QLatin1String("<left>"))
            QTest::keyClick(field, Qt::Key_Left);
        else if (step == QLatin1String("<shift-left>"))
            QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        else if (step == QLatin1String("<shift-home>"))
            QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
        else if (step == QLatin1String("<backspace>"))
            QTest::keyClick(field, Qt::Key_Backspace);
        else if (step == QLatin1String("<delete>"))
            QTest::keyClick(field, Qt::Key_Delete);
        else if (step == QLatin1String("<return>"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (step == QLatin1String("<select-all>"))
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClicks(field, step);
    }
}

// The texts seen after each undo until there is nothing left to undo.
QStringList undoAll(QTextEdit *field)
{
    // Undoes with Ctrl+Z key clicks, so the field's own key handling runs, and records the text
    // after each undo. The limit of 100 ends the loop even if undo never runs out.
    QStringList texts;
    while (field->document()->isUndoAvailable() && texts.size() < 100) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        texts.append(field->toPlainText());
    }
    return texts;
}

// Same as undoAll, walking back with Ctrl+Shift+Z.
QStringList redoAll(QTextEdit *field)
{
    QStringList texts;
    while (field->document()->isRedoAvailable() && texts.size() < 100) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        texts.append(field->toPlainText());
    }
    return texts;
}

// A drop as a drag from another program ends: Qt takes it only after the
// drag has entered and moved.
void drop(QWidget *viewport, const QPoint &point, const QMimeData *mime)
{
    // Enter and move come before the drop; without them the drop event is not taken.
    QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &dropped);
}

// The caller owns the result, unless it is handed to QClipboard::setMimeData, which takes
// ownership.
QMimeData *htmlMime(const QString &html, const QString &text)
{
    auto *mime = new QMimeData;
    mime->setHtml(html);
    mime->setText(text);
    return mime;
}

} // namespace

// init opens the main window and focuses its ChampTexte before each test, since key clicks go to
// the focused field.
class TestEditing : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    void clickKey(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    // setCurrentIndex alone emits currentIndexChanged, not activated, so activated is emitted by
    // hand as a user's choice would emit it. If the text is not found, QVERIFY records the failure
    // and leaves only pick.
    void pick(const char *popup, const QString &text)
    {
        auto *combo = child<QComboBox>(popup);
        const int row = combo->findText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }

    // The centre of the caret rectangle at that offset, in the viewport's coordinates where mouse
    // events are sent.
    QPoint pointAt(int offset) const
    {
        QTextCursor cursor(m_field->document());
        cursor.setPosition(offset);
        return m_field->cursorRect(cursor).center();
    }

    // "le ", the French key "m", "ot": the phonetic symbol sits right before
    // the "ot" that the rows select.
    void typeLeMot()
    {
        QTest::keyClicks(m_field, QStringLiteral("le "));
        clickKey("BevelButton30");
        QTest::keyClicks(m_field, QStringLiteral("ot"));
        QCOMPARE(m_field->toPlainText(), QStringLiteral("le mot"));
        QCOMPARE(familyAt(m_field, 3), QStringLiteral("Ortavine"));
    }

    // Each route leaves "ot" selected. All routes but "forward" leave position before anchor, a
    // backward selection.
    void selectOt(const QString &how)
    {
        if (how == QLatin1String("shift-left")) {
            // From the caret at the end (6), two Shift+Left clicks leave anchor 6 and position 4.
            play(m_field, {QStringLiteral("<shift-left>"), QStringLiteral("<shift-left>")});
        } else if (how == QLatin1String("shift-home")) {
            // A line of its own, so that Home stops right after the symbol.
            QTextCursor cursor = m_field->textCursor();
            // The block break after the symbol turns the text into "le m\not": the "ot" moves to
            // offsets 5 to 7, and Shift+Home from the end selects exactly that.
            cursor.setPosition(4);
            cursor.insertBlock();
            cursor.movePosition(QTextCursor::End);
            m_field->setTextCursor(cursor);
            play(m_field, {QStringLiteral("<shift-home>")});
        } else if (how == QLatin1String("mouse")) {
            QWidget *viewport = m_field->viewport();
            // Pressing at 6 and dragging to 4 gives a backward selection made with the mouse.
            QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(6));
            QTest::mouseMove(viewport, pointAt(4));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(4));
        } else if (how == QLatin1String("forward")) {
            QTextCursor cursor = m_field->textCursor();
            cursor.setPosition(4);
            cursor.setPosition(6, QTextCursor::KeepAnchor);
            m_field->setTextCursor(cursor);
        }
        QCOMPARE(m_field->textCursor().selectedText(), QStringLiteral("ot"));
        if (how != QLatin1String("forward"))
            QVERIFY(m_field->textCursor().position() < m_field->textCursor().anchor());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSupport::loadPhoneticFonts()); }

    void init()
    {
        m_window = TestSupport::openMainWindow();
        m_field = child<ChampTexte>("ChampTexte");
        m_field->setFocus();
        // Key clicks go to the focused widget; without focus none of the typing would reach the
        // field.
        QVERIFY(m_field->hasFocus());
    }

    void cleanupTestCase() { TestSupport::resetProgramState(); }

    void typingOverSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("inputMethod");
        for (const char *how : {"shift-left", "shift-home", "mouse", "forward"}) {
            QTest::addRow("%s, key", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s, input method", how) << QString::fromLatin1(how) << true;
        }
    }

    // Green is picked before typing, so the letter typed over the selection must come out green,
    // in the text font and at 12 points.
    void typingOverSelection()
    {
        QFETCH(QString, selection);
        QFETCH(bool, inputMethod);
        pick("MenuCouleur", QStringLiteral("Vert"));
        typeLeMot();
        selectOt(selection);
        // A failed QCOMPARE inside selectOt returns only from selectOt, so the test stops here
        // itself.
        if (QTest::currentTestFailed())
            return;

        // The same replacement either as an input-method commit or as a key press; both must
        // behave alike.
        if (inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("e"));
            QCoreApplication::sendEvent(m_field, &commit);
        } else {
            QTest::keyClick(m_field, 'e');
        }

        const QString text = m_field->toPlainText();
        QCOMPARE(text, selection == QLatin1String("shift-home") ? QStringLiteral("le m\ne")
                                                                : QStringLiteral("le me"));
        // The typed letter is the last character: "le me" has 5 characters, so typed is 4, and
        // familyAt reads position 5.
        const int typed = int(text.size()) - 1;
        // The letter does not take the phonetic font of the symbol before it; it gets the text
        // font.
        QCOMPARE(familyAt(m_field, typed), Module1::PoliceTexte);
        QTextCursor probe(m_field->document());
        probe.setPosition(typed + 1);
        QCOMPARE(probe.charFormat().foreground().color(), QColor(0, 255, 0));
        QCOMPARE(probe.charFormat().fontPointSize(), 12.0);
        // The symbol before it is left alone.
        QCOMPARE(familyAt(m_field, 3), QStringLiteral("Ortavine"));
        // One undo brings the selected letters back.
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(m_field->toPlainText().endsWith(QStringLiteral("ot")), qPrintable(m_field->toPlainText()));
    }

    // The same keys in the field and in a plain QTextEdit give the same undo
    // history, step by step, and redo walks it back.
    void undoLikePlainQt_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::newRow("typed run") << QStringList{QStringLiteral("hello world")};
        QTest::newRow("typed, moved, typed") << QStringList{QStringLiteral("ab cd"), QStringLiteral("<left>"),
                                                            QStringLiteral("<left>"), QStringLiteral("XY")};
        QTest::newRow("backspaces") << QStringList{QStringLiteral("abc"), QStringLiteral("<backspace>"),
                                                   QStringLiteral("<backspace>")};
        QTest::newRow("over a selection") << QStringList{QStringLiteral("ab"), QStringLiteral("<select-all>"),
                                                         QStringLiteral("xyz")};
        QTest::newRow("leftward selection") << QStringList{QStringLiteral("abcd"), QStringLiteral("<shift-left>"),
                                                           QStringLiteral("<shift-left>"), QStringLiteral("XY")};
        QTest::newRow("selection deleted") << QStringList{QStringLiteral("abcd"), QStringLiteral("<shift-left>"),
                                                          QStringLiteral("<delete>"), QStringLiteral("e")};
        QTest::newRow("selection backspaced") << QStringList{QStringLiteral("abcd"), QStringLiteral("<shift-left>"),
                                                             QStringLiteral("<backspace>")};
        QTest::newRow("lines") << QStringList{QStringLiteral("ab"), QStringLiteral("<return>"), QStringLiteral("cd")};
        QTest::newRow("return over a selection") << QStringList{QStringLiteral("abcd"), QStringLiteral("<shift-left>"),
                                                                QStringLiteral("<return>"), QStringLiteral("x")};
        // Selection keys over text that already has the toolbar's look.
        QTest::newRow("ab, select all, shift-left")
            << QStringList{QStringLiteral("ab"), QStringLiteral("<select-all>"), QStringLiteral("<shift-left>")};
    }

    // The same script goes to a shown, focused plain QTextEdit and to the field. The two undo and
    // redo histories are then compared text by text.
    void undoLikePlainQt()
    {
        QFETCH(QStringList, script);
        // Qt prints a cursor warning when undo puts the caret out of range.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
        QTextEdit plain;
        plain.show();
        plain.setFocus();
        play(&plain, script);
        play(m_field, script);
        QCOMPARE(m_field->toPlainText(), plain.toPlainText());

        const QStringList plainUndos = undoAll(&plain);
        const QStringList undos = undoAll(m_field);
        QCOMPARE(undos, plainUndos);
        QVERIFY(!undos.isEmpty());
        // The last undo must empty the field, as it does in the plain QTextEdit.
        QCOMPARE(undos.last(), QString());
        const QStringList plainRedos = redoAll(&plain);
        QCOMPARE(redoAll(m_field), plainRedos);
    }

    // Each row lists the texts after each undo, starting from the final state. For "key click":
    // undoing "cd" gives "abi", undoing the key gives "ab", and undoing the typed "ab" gives an
    // empty text. The "toolbar pick" row repeats "ab" because that undo only restores the colour.
    void undoSteps_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("undos");
        // "ab" typed first, then the action, then "cd" typed.
        QTest::newRow("key click") << "key" << QStringList{QStringLiteral("abi"), QStringLiteral("ab"), QString()};
        QTest::newRow("toolbar pick") << "pick" << QStringList{QStringLiteral("ab"), QStringLiteral("ab"), QString()};
        QTest::newRow("Tout effacer") << "clear" << QStringList{QString(), QStringLiteral("ab"), QString()};
        QTest::newRow("restyle then type") << "restyle" << QStringList{QStringLiteral("ab"), QString()};
    }

    void undoSteps()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, undos);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
        QTest::keyClicks(m_field, QStringLiteral("ab"));
        if (action == QLatin1String("key")) {
            // A phonetic key, which shows as 'i' in the plain text, as the "key click" row
            // expects.
            clickKey("BevelButton1");
        } else if (action == QLatin1String("pick")) {
            m_field->selectAll();
            pick("MenuCouleur", QStringLiteral("Rouge"));
            // The caret goes back to the end, so "cd" is added after "ab" instead of replacing it.
            m_field->moveCursor(QTextCursor::End);
        } else if (action == QLatin1String("clear")) {
            QTest::mouseClick(child<QPushButton>("BtnToutEffacer"), Qt::LeftButton);
        } else if (action == QLatin1String("restyle")) {
            // Bold for what comes next: typing over the plain "ab" restyles it
            // and replaces it, as one step.
            QTest::mouseClick(child<QPushButton>("BtnGras"), Qt::LeftButton);
            // Selecting all makes the typed "cd" replace "ab", so that row expects just two undo
            // steps.
            m_field->selectAll();
        }
        QTest::keyClicks(m_field, QStringLiteral("cd"));
        const QString done = m_field->toPlainText();

        if (action == QLatin1String("pick")) {
            // The second undo gives "ab" its colour back.
            QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
            QTextCursor probe(m_field->document());
            probe.setPosition(1);
            // After two undos, the first character has its colour from before the pick again.
            QCOMPARE(probe.charFormat().foreground().color(), QColor(1, 1, 1));
            // Redoing everything must bring back the full final text before undoAll walks the
            // history again.
            redoAll(m_field);
            QCOMPARE(m_field->toPlainText(), done);
        }
        QCOMPARE(undoAll(m_field), undos);
        const QStringList redos = redoAll(m_field);
        // Redo must take exactly as many steps as undo, and end on the text there was before
        // undoing.
        QCOMPARE(redos.size(), undos.size());
        QCOMPARE(redos.last(), done);
    }

    // The empty restyling steps of old, and their cursor warnings.
    void selectionKeysAddNoStep()
    {
        // "ab" typed as one run is one undo step. If selecting with the keys added steps, one undo
        // would not empty the field and undo would still be available.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
        QTest::keyClicks(m_field, QStringLiteral("ab"));
        play(m_field, {QStringLiteral("<select-all>"), QStringLiteral("<shift-left>")});
        QCOMPARE(m_field->textCursor().selectedText(), QStringLiteral("a"));
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_field->toPlainText(), QString());
        QVERIFY(!m_field->document()->isUndoAvailable());
    }

    void paste_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("rich");
        // Four paths into the field, each tried with plain text and with HTML carrying its own
        // font, size and colour.
        for (const char *route : {"ctrl-v", "menu", "context menu", "drop"}) {
            QTest::addRow("plain, %s", route) << QString::fromLatin1(route) << false;
            QTest::addRow("rich, %s", route) << QString::fromLatin1(route) << true;
        }
    }

    // Right after a phonetic symbol: plain text as if typed, rich text with
    // its own fonts.
    void paste()
    {
        QFETCH(QString, route);
        QFETCH(bool, rich);
        // Blue, then the symbol "C", then the paste right after it.
        pick("MenuCouleur", QStringLiteral("Bleu"));
        clickKey("BevelButton13");
        QMimeData *mime = rich ? htmlMime(QStringLiteral("<span style=\"font-family:'Liberation Mono'; "
                                                         "font-size:20pt; color:#ff0000\">xy</span>"),
                                          QStringLiteral("xy"))
                               : nullptr;
        // For plain text, the MIME data holds only text, so the field has to style it as if typed.
        if (!mime) {
            mime = new QMimeData;
            mime->setText(QStringLiteral("xy"));
        }

        if (route == QLatin1String("drop")) {
            drop(m_field->viewport(), m_field->cursorRect().center(), mime);
            // A drop does not take ownership of the MIME data, while setMimeData does; only the
            // drop route deletes it.
            delete mime;
        } else {
            QGuiApplication::clipboard()->setMimeData(mime);
            if (route == QLatin1String("ctrl-v")) {
                QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
            } else if (route == QLatin1String("menu")) {
                MenuBar1::instance()->item(QStringLiteral("EditPaste"))->trigger();
            } else {
                // A right click at the caret, sent to the viewport. QTRY_VERIFY waits until the
                // standard context menu is the active popup.
                QContextMenuEvent event(QContextMenuEvent::Mouse, m_field->cursorRect().center(),
                                        m_field->mapToGlobal(m_field->cursorRect().center()));
                QCoreApplication::sendEvent(m_field->viewport(), &event);
                QMenu *menu = nullptr;
                QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
                // The standard context menu's paste action, found by its object name.
                QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
                QVERIFY(paste);
                paste->trigger();
                menu->close();
            }
        }

        // The paste lands after the symbol: "C" then "xy". The probe at position 2 reads "x".
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Cxy"));
        QCOMPARE(familyAt(m_field, 0), QStringLiteral("Ortavine"));
        QTextCursor probe(m_field->document());
        probe.setPosition(2);
        // Rich text keeps its own Liberation Mono, red and 20 points. Plain text takes the text
        // font, the blue picked and 12 points.
        if (rich) {
            QCOMPARE(familyAt(m_field, 1), QStringLiteral("Liberation Mono"));
            QCOMPARE(probe.charFormat().foreground().color(), QColor(255, 0, 0));
            QCOMPARE(probe.charFormat().fontPointSize(), 20.0);
        } else {
            QCOMPARE(familyAt(m_field, 1), Module1::PoliceTexte);
            QCOMPARE(familyAt(m_field, 2), Module1::PoliceTexte);
            QCOMPARE(probe.charFormat().foreground().color(), QColor(0, 0, 255));
            QCOMPARE(probe.charFormat().fontPointSize(), 12.0);
        }
        // The paste is one undo step.
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
        // A single undo removes the whole paste and leaves only the symbol.
        QCOMPARE(m_field->toPlainText(), QStringLiteral("C"));
    }

    // Pasting "eu" over the backward selection of "ot" gives "le meu", and both pasted letters are
    // in the text font, not the symbol's.
    void pasteOverLeftwardSelection()
    {
        typeLeMot();
        selectOt(QStringLiteral("shift-left"));
        QGuiApplication::clipboard()->setText(QStringLiteral("eu"));
        QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_field->toPlainText(), QStringLiteral("le meu"));
        QCOMPARE(familyAt(m_field, 4), Module1::PoliceTexte);
        QCOMPARE(familyAt(m_field, 5), Module1::PoliceTexte);
    }

    // What "Copier" puts on the clipboard pastes back with its phonetic fonts.
    void ownCopyPastesBack()
    {
        // Two symbols, then " chat", copied, cleared and pasted back. The field stores the symbols
        // as "Ha", each in Ortavine.
        clickKey("BevelButton25");
        clickKey("BevelButton4");
        QTest::keyClicks(m_field, QStringLiteral(" chat"));
        QTest::mouseClick(child<QPushButton>("BtnCopier"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("BtnToutEffacer"), Qt::LeftButton);
        QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Ha chat"));
        QCOMPARE(familyAt(m_field, 0), QStringLiteral("Ortavine"));
        QCOMPARE(familyAt(m_field, 1), QStringLiteral("Ortavine"));
        // The text font by the family that draws it.
        QCOMPARE(familyAt(m_field, 3), FontFamilies::safeFamily(Module1::PoliceTexte));
    }

    // Font names in pasted HTML are data from another program.
    void pastedFamilies_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected"); // empty: any installed, carriable family
        // The same family name, placed in a CSS font-family or in a font face attribute, since
        // both are read as fonts.
        const auto span = [](const QString &family) {
            return QStringLiteral("<span style='font-family:\"%1\"'>ab</span>").arg(family);
        };
        const auto face = [](const QString &family) {
            return QStringLiteral("<font face=\"%1\">ab</font>").arg(family);
        };
        // Names with separators, quotes, control characters, line breaks or 300 letters: an empty
        // expected value accepts any installed family that isCarriable allows.
        QTest::newRow("semicolon") << span(QStringLiteral("Foo;Bar")) << QString();
        QTest::newRow("semicolon, face") << face(QStringLiteral("Foo;Bar")) << QString();
        QTest::newRow("colon") << span(QStringLiteral("Foo:Bar")) << QString();
        QTest::newRow("quotes") << face(QStringLiteral("Foo&quot;'Bar")) << QString();
        QTest::newRow("control characters") << face(QStringLiteral("Foo&#7;&#27;Bar")) << QString();
        QTest::newRow("line break") << face(QStringLiteral("Foo&#10;Bar")) << QString();
        QTest::newRow("300 bytes") << span(QString(300, QLatin1Char('x'))) << QString();
        QTest::newRow("installed") << span(QStringLiteral("Liberation Serif")) << "Liberation Serif";
        QTest::newRow("phonetic") << span(QStringLiteral("OrtavineGB")) << "OrtavineGB";
        // The unsafe first name is dropped and the installed family after it is kept.
        QTest::newRow("installed after unsafe") << face(QStringLiteral("Foo;Bar,Liberation Mono"))
                                                << "Liberation Mono";
        // The expected family is whatever this system resolves Helvetica to.
        QTest::newRow("alias") << span(QStringLiteral("Helvetica"))
                               << QFontInfo(QFont(QStringLiteral("Helvetica"))).family();
        QTest::newRow("over paragraphs") << QStringLiteral("<p style='font-family:\"A;B\"'>ab</p>"
                                                           "<p style='font-family:\"C;D\"'>cd</p>")
                                         << QString();
    }

    void pastedFamilies()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // The list of installed families is taken before any paste.
        const QStringList installed = QFontDatabase::families();
        QGuiApplication::clipboard()->setMimeData(htmlMime(html, QStringLiteral("ab")));
        // The same HTML goes in three ways: pasted at the caret, pasted over the whole text, then
        // dropped.
        QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
        // Once more over the whole text, and once dropped.
        m_field->selectAll();
        QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
        QMimeData dropped;
        dropped.setHtml(html);
        drop(m_field->viewport(), m_field->cursorRect().center(), &dropped);
        // Pasting over the selection replaces the first "ab", so at least two "ab" remain after
        // the drop.
        QVERIFY(m_field->toPlainText().count(QStringLiteral("ab")) >= 2);

        // Every character, paragraph ends included, with its own families.
        const QTextDocument *document = m_field->document();
        // characterCount counts the document's final paragraph separator; stopping one short keeps
        // offset + 1 inside the document.
        for (int offset = 0; offset < document->characterCount() - 1; ++offset) {
            const QStringList families = familiesAt(document, offset);
            for (const QString &family : families) {
                // Every family on every character must both pass isCarriable and be installed
                // here.
                QVERIFY2(FontFamilies::isCarriable(family) && installed.contains(family),
                         qPrintable(QStringLiteral("%1 at %2").arg(family).arg(offset)));
            }
            // The expected family is checked only on letters; spaces and paragraph breaks may keep
            // another family.
            if (!expected.isEmpty() && !document->characterAt(offset).isSpace()
                && document->characterAt(offset) != QChar::ParagraphSeparator)
                QCOMPARE(families.value(0), expected);
        }
        // Each paragraph's own character format, used for its paragraph mark, may name only
        // installed families too.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (const QString &family : block.charFormat().fontFamilies().toStringList())
                QVERIFY2(installed.contains(family), qPrintable(family));
        }
    }
};

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
