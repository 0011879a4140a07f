// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic typing: with "Saisie phonétique" on, the codes of the shown
// keyboard typed on the computer keyboard go in as a click on their keys
// would; everything else is typed as usual. How the mode is shown and
// announced.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "keyboard/KeyTable.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>

namespace {

// Tests, on a live main window, that with phonetic typing on, characters that are codes of the
// shown keyboard go into the text field in that keyboard's phonetic font, exactly as a click on
// the key would put them there. Other characters, Return, Backspace and Ctrl commands keep working
// as ordinary typing. Every test starts from init, which opens the main window, focuses the field
// and turns the mode on. cleanup resets the program state so no test sees another's changes. The
// helpers send key events, read the character format at an offset and list the document's
// formatting runs; the tests cover undo, the menu item, the frame, the accessible text, key hints
// and the band label.
template<typename T>
T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Looks the item up by name in the shared menu bar; the result can be null, which
// menuItemAndShortcut checks before using it.
QAction *typingItem()
{
    return MenuBar1::instance()->item(QStringLiteral("SaisiePhonetique"));
}

// One character as the keyboard types it; accented letters have keys of
// their own on French keyboards.
void typeCharacter(QWidget *field, QChar c)
{
    // é, è and à are sent with their own Qt key codes and the character as event text. Every other
    // character goes through keyClick as a narrowed char, so the text passed to typeText must be
    // ASCII apart from these three letters.
    switch (c.unicode()) {
    case u'é':
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Eacute, QString(c), Qt::NoModifier);
        return;
    case u'è':
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Egrave, QString(c), Qt::NoModifier);
        return;
    case u'à':
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Agrave, QString(c), Qt::NoModifier);
        return;
    default:
        QTest::keyClick(field, char(c.unicode()));
    }
}

void typeText(QWidget *field, const QString &text)
{
    // One key click per character, so a two-code key such as "qF" arrives as two separate presses,
    // q then F.
    for (const QChar c : text)
        typeCharacter(field, c);
}

// QTextCursor::charFormat gives the format of the character before the cursor, so the cursor is
// placed one past the offset. For example, offset 0 puts the cursor at 1 and reads the first
// character. The const_cast only serves the cursor constructor; the cursor is only read from.
QTextCharFormat formatAt(const QTextDocument *document, int offset)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(offset + 1);
    return cursor.charFormat();
}

QString familyAt(const QTextDocument *document, int offset)
{
    // First family of the format, or an empty string when the format lists none, because value(0)
    // on an empty list gives a default QString.
    return formatAt(document, offset).fontFamilies().toStringList().value(0);
}

// The runs of a document as "text|family" pieces.
QStringList runs(const QTextDocument *document)
{
    // A fragment is a maximal stretch with one format, so adjacent characters in the same font
    // merge into one piece. switchingKeyboardMidWord relies on this to see one piece per font
    // change.
    QStringList pieces;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            pieces << fragment.text() + QLatin1Char('|')
                          + fragment.charFormat().fontFamilies().toStringList().value(0);
        }
    }
    return pieces;
}

} // namespace

class TestPhoneticTyping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void codes_data();
    void codes();
    void sameAsAClick_data();
    void sameAsAClick();
    void ordinaryKeys_data();
    void ordinaryKeys();
    void returnBackspaceAndCommands();
    void inputMethod();
    void undoByRuns();
    void switchingKeyboardMidWord();
    void switchingOff();
    void menuItemAndShortcut();
    void frameAroundTheField();
    void announced();
    void hintsShowTheCodes_data();
    void hintsShowTheCodes();
    void bandIsNamed();

private:
    // Replaced in init for every test; menuItemAndShortcut also reassigns it when it reopens the
    // window.
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // Clicking the radio button can move the focus off the text field, so callers set the focus
    // back on the field before typing.
    void selectKeyboard(const char *radio)
    {
        QTest::mouseClick(control<QRadioButton>(m_window, radio), Qt::LeftButton);
    }
};

void TestPhoneticTyping::init()
{
    m_window = TestSupport::openMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_field = control<ChampTexte>(m_window, "ChampTexte");
    m_field->setFocus();
    // A freshly opened window must start with the mode off; only then is it turned on, so every
    // test begins in phonetic mode. announced expects the French keyboard at this point.
    QVERIFY(!m_window->phoneticTyping());
    m_window->setPhoneticTyping(true);
}

void TestPhoneticTyping::cleanup()
{
    TestSupport::resetProgramState();
}

void TestPhoneticTyping::codes_data()
{
    // One row per code: radio is the keyboard's button, code the characters typed, and font the
    // family every typed character must get.
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("font");
    // Every key's code, written out by hand from both keyboards.
    const QString french = QStringLiteral("i é è a A O o U u E F e C B I D p t k b d g f s H v z "
                                          "j l m n G r R J w V h N x [ ]");
    const QString english = QStringLiteral("F A e o x qF eq Fx y q c: u: xF cq ax à: i: E: eF aq "
                                           "p f t B tH s H k m h w b v d D dG z G g n l j C r "
                                           "[ ] ) ( /");
    // Rows are tagged "fr " or "en " plus the code, so a failure names the key. French codes
    // expect Ortavine and English codes expect OrtavineGB.
    for (const QString &code : french.split(QLatin1Char(' ')))
        QTest::newRow(qPrintable(QStringLiteral("fr ") + code))
            << QStringLiteral("BtnPolFra") << code << QStringLiteral("Ortavine");
    // The English list includes "à:", which typeCharacter sends with Qt::Key_Agrave.
    for (const QString &code : english.split(QLatin1Char(' ')))
        QTest::newRow(qPrintable(QStringLiteral("en ") + code))
            << QStringLiteral("BtnPolAng") << code << QStringLiteral("OrtavineGB");
}

// A two-code key is typed as its two codes in sequence.
void TestPhoneticTyping::codes()
{
    QFETCH(QString, radio);
    QFETCH(QString, code);
    QFETCH(QString, font);
    // Picks the keyboard first, then focuses the field again before typing.
    selectKeyboard(qPrintable(radio));
    m_field->setFocus();
    typeText(m_field, code);
    // The text must be exactly the code, so no character is lost or doubled; each position is then
    // checked for the keyboard's font.
    QCOMPARE(m_field->toPlainText(), code);
    for (int i = 0; i < code.size(); ++i)
        QCOMPARE(familyAt(m_field->document(), i), font);
    // Typing a code must leave the focus in the field and not on a key button.
    QVERIFY(m_field->hasFocus());
}

void TestPhoneticTyping::sameAsAClick_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("leftwards");
    // The "caret" and "selection rightwards" rows carry the same columns; only the tag tells them
    // apart, at the start of sameAsAClick.
    QTest::newRow("caret") << QStringLiteral("BevelButton15") << QStringLiteral("I") << false;
    QTest::newRow("selection rightwards") << QStringLiteral("BevelButton15") << QStringLiteral("I")
                                          << false;
    QTest::newRow("selection leftwards") << QStringLiteral("BevelButton15") << QStringLiteral("I")
                                         << true;
    // The accented row selects leftwards, so the cursor sits at the start of the selection when é
    // replaces it.
    QTest::newRow("accented") << QStringLiteral("BevelButton2") << QStringLiteral("é") << true;
}

// Typed over a selection or at the caret, a code comes out exactly as the
// click on its key gives it: text, font, size, colour and styles.
void TestPhoneticTyping::sameAsAClick()
{
    QFETCH(QString, key);
    QFETCH(QString, code);
    QFETCH(bool, leftwards);
    // Derived from the tag because the columns alone cannot tell "caret" from "selection
    // rightwards".
    const bool selects = QString::fromLatin1(QTest::currentDataTag()) != QLatin1String("caret");

    // "xy" in 12 points, then "ab" in red at 20 points, typed without the mode.
    const auto prepare = [this] {
        m_field->setContents(QString());
        m_window->setPhoneticTyping(false);
        QTest::keyClicks(m_field, QStringLiteral("xy"));
        control<QComboBox>(m_window, "MenuTaille")->setCurrentIndex(6);
        control<QComboBox>(m_window, "MenuCouleur")->setCurrentIndex(2);
        QTest::keyClicks(m_field, QStringLiteral("ab"));
    };
    // The document is "xyab", so positions 2 to 4 hold "ab". Leftwards sets anchor 4 and position
    // 2, leaving the cursor at the start of the selection; rightwards does the reverse. With the
    // caret tag nothing is selected and the cursor stays after "ab".
    const auto select = [this, selects, leftwards] {
        if (!selects)
            return;
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(leftwards ? 4 : 2);
        cursor.setPosition(leftwards ? 2 : 4, QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);
    };

    // The first pass clicks the key and records the result. The second pass types the code, and
    // its text and format must match the first.
    prepare();
    select();
    QTest::mouseClick(control<QPushButton>(m_window, qPrintable(key)), Qt::LeftButton);
    const QString clickedText = m_field->toPlainText();
    // indexOf finds where the code landed. Over the selection "xyab" becomes "xyI" and the code is
    // at 2; at the caret it becomes "xyabI" and the code is at 4. Neither "I" nor "é" occurs in
    // "xyab".
    const QTextCharFormat clicked = formatAt(m_field->document(), clickedText.indexOf(code));

    prepare();
    select();
    // Turned on only after prepare, which switched it off.
    m_window->setPhoneticTyping(true);
    typeText(m_field, code);
    QCOMPARE(m_field->toPlainText(), clickedText);
    const QTextCharFormat typed = formatAt(m_field->document(), clickedText.indexOf(code));
    QCOMPARE(typed.fontFamilies(), clicked.fontFamilies());
    QCOMPARE(typed.fontPointSize(), clicked.fontPointSize());
    QCOMPARE(typed.foreground().color(), clicked.foreground().color());
    QCOMPARE(typed.fontWeight(), clicked.fontWeight());
    QCOMPARE(typed.fontItalic(), clicked.fontItalic());
    QCOMPARE(typed.fontUnderline(), clicked.fontUnderline());
    // The cursor must end just after the inserted code, for example at 3 in "xyI", with no
    // selection left.
    QCOMPARE(m_field->textCursor().position(), clickedText.indexOf(code) + code.size());
    QVERIFY(!m_field->textCursor().hasSelection());
}

void TestPhoneticTyping::ordinaryKeys_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("typed");
    // Characters that are codes of no key of the shown keyboard.
    QTest::newRow("fr digits") << QStringLiteral("BtnPolFra") << QStringLiteral("2024");
    QTest::newRow("fr space") << QStringLiteral("BtnPolFra") << QStringLiteral(" ");
    QTest::newRow("fr c q y") << QStringLiteral("BtnPolFra") << QStringLiteral("cqy");
    QTest::newRow("fr punctuation") << QStringLiteral("BtnPolFra") << QStringLiteral(",.:;()/!?");
    QTest::newRow("fr Q K W") << QStringLiteral("BtnPolFra") << QStringLiteral("QKW");
    QTest::newRow("en é") << QStringLiteral("BtnPolAng") << QStringLiteral("é");
    QTest::newRow("en K Q") << QStringLiteral("BtnPolAng") << QStringLiteral("KQ");
    QTest::newRow("en comma") << QStringLiteral("BtnPolAng") << QStringLiteral(",");
}

void TestPhoneticTyping::ordinaryKeys()
{
    QFETCH(QString, radio);
    QFETCH(QString, typed);
    selectKeyboard(qPrintable(radio));
    m_field->setFocus();
    // Bold is turned on first, so the check below shows that plain keys take the current typing
    // format: the text font, bold and 12 points.
    control<QPushButton>(m_window, "BtnGras")->click();
    typeText(m_field, typed);
    QCOMPARE(m_field->toPlainText(), typed);
    for (int i = 0; i < typed.size(); ++i) {
        const QTextCharFormat format = formatAt(m_field->document(), i);
        QCOMPARE(format.fontFamilies().toStringList().value(0), Module1::PoliceTexte);
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.fontPointSize(), 12.0);
    }
}

void TestPhoneticTyping::returnBackspaceAndCommands()
{
    // "bIjU" are all French codes; Return must still start a second paragraph.
    typeText(m_field, QStringLiteral("bIjU"));
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(m_field->document()->blockCount(), 2);
    // One phonetic character, then two Backspaces: the first removes "r" and the second removes
    // the paragraph break, which leaves a single line.
    typeText(m_field, QStringLiteral("r"));
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("bIjU"));
    QTest::keyClick(m_field, Qt::Key_Left);
    // Left from the end of the four-character line moves the cursor to 3.
    QCOMPARE(m_field->textCursor().position(), 3);
    QTest::keyClick(m_field, Qt::Key_End);

    // Command keys are commands: Ctrl+A selects, Ctrl+C copies, nothing typed.
    QTest::keyClick(m_field, Qt::Key_A, Qt::ControlModifier);
    // A is a French code, yet with Ctrl it must select everything instead of typing.
    QCOMPARE(m_field->textCursor().selectedText(), QStringLiteral("bIjU"));
    // C is also a French code; Ctrl+C must copy and leave the text unchanged.
    QTest::keyClick(m_field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("bIjU"));
    // The toggles' keys still work, and do not type their letter.
    QTest::keyClick(m_field, Qt::Key_End);
    // Ctrl+G is the bold toggle's key, and G is a French code. QTRY_VERIFY polls until the button
    // is checked or the timeout passes.
    QTest::keyClick(m_field, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(control<QPushButton>(m_window, "BtnGras")->isChecked());
    QCOMPARE(m_field->toPlainText(), QStringLiteral("bIjU"));
}

void TestPhoneticTyping::inputMethod()
{
    // A dead key or compose gives "é" without any key press.
    QInputMethodEvent event;
    // A committed string with no key event at all; é is a French code, so it must get the phonetic
    // font.
    event.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(m_field, &event);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("é"));
    QCOMPARE(familyAt(m_field->document(), 0), QStringLiteral("Ortavine"));

    // Text that is not all codes goes in as usual.
    QInputMethodEvent other;
    other.setCommitString(QStringLiteral("ç"));
    QApplication::sendEvent(m_field, &other);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("éç"));
    // Offset 1 reads the second character, the ç just committed.
    QCOMPARE(familyAt(m_field->document(), 1), Module1::PoliceTexte);
}

void TestPhoneticTyping::undoByRuns()
{
    // "le " is typed with the mode off, so it forms an undo step of its own, apart from the
    // phonetic run.
    m_window->setPhoneticTyping(false);
    QTest::keyClicks(m_field, QStringLiteral("le "));
    m_window->setPhoneticTyping(true);
    typeText(m_field, QStringLiteral("bIjUr"));
    QCOMPARE(m_field->toPlainText(), QStringLiteral("le bIjUr"));
    // One Ctrl+Z takes back the whole typed run, and only it.
    QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("le "));
    // Ctrl+Shift+Z redoes the run as one step.
    QTest::keyClick(m_field, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("le bIjUr"));

    // Typed over a selection, the replacement and its run are undone by runs
    // too, and the selected text comes back.
    QTextCursor cursor = m_field->textCursor();
    // The anchor goes at the end (8) and the position at 3, which selects "bIjUr" backwards.
    cursor.setPosition(m_field->toPlainText().size());
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    m_field->setTextCursor(cursor);
    typeText(m_field, QStringLiteral("Bs"));
    QCOMPARE(m_field->toPlainText(), QStringLiteral("le Bs"));
    // Undoes at most three times and stops as soon as the text is back, so the replacement may
    // take one or several undo steps.
    for (int i = 0; i < 3 && m_field->toPlainText() != QLatin1String("le bIjUr"); ++i)
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_field->toPlainText(), QStringLiteral("le bIjUr"));
    // Offset 4 is the restored "I", which must keep the phonetic font it had before.
    QCOMPARE(familyAt(m_field->document(), 4), QStringLiteral("Ortavine"));
}

void TestPhoneticTyping::switchingKeyboardMidWord()
{
    // Three "F"s typed under French, English, then French again. Each must take its keyboard's
    // font, giving three separate runs.
    typeText(m_field, QStringLiteral("F"));
    selectKeyboard("BtnPolAng");
    m_field->setFocus();
    typeText(m_field, QStringLiteral("F"));
    selectKeyboard("BtnPolFra");
    m_field->setFocus();
    typeText(m_field, QStringLiteral("F"));
    QCOMPARE(runs(m_field->document()),
             QStringList({QStringLiteral("F|Ortavine"), QStringLiteral("F|OrtavineGB"),
                          QStringLiteral("F|Ortavine")}));
    // "c" is a code of the English keyboard only.
    typeText(m_field, QStringLiteral("c"));
    // At this point the French keyboard is shown, and "c" is one of its plain keys, so offset 3
    // gets the text font.
    QCOMPARE(familyAt(m_field->document(), 3), Module1::PoliceTexte);
}

void TestPhoneticTyping::switchingOff()
{
    typeText(m_field, QStringLiteral("I"));
    m_window->setPhoneticTyping(false);
    typeText(m_field, QStringLiteral("I"));
    // Two runs, because the second "I" was typed with the mode off and takes the text font.
    QCOMPARE(runs(m_field->document()),
             QStringList({QStringLiteral("I|Ortavine"), QStringLiteral("I|") + Module1::PoliceTexte}));
    // Back on, the next code is phonetic again right after ordinary text.
    m_window->setPhoneticTyping(true);
    typeText(m_field, QStringLiteral("I"));
    // Offset 2 is the third "I", typed right after plain text.
    QCOMPARE(familyAt(m_field->document(), 2), QStringLiteral("Ortavine"));
}

void TestPhoneticTyping::menuItemAndShortcut()
{
    // Turned off first, because init switched it on.
    m_window->setPhoneticTyping(false);
    QAction *item = typingItem();
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Saisie phonétique"));
    QVERIFY(item->isCheckable());
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    const auto *menu = MenuBar1::instance()->findChild<QMenu *>(QStringLiteral("PhonetiqueMenu"));
    QVERIFY(menu && menu->actions().contains(item));
    QVERIFY(!item->isChecked());

    // The shortcut turns the mode on, keeps the focus in the field and types nothing into it.
    QTest::keyClick(m_field, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(m_window->phoneticTyping());
    QVERIFY(item->isChecked());
    QVERIFY(m_field->hasFocus());
    QVERIFY(m_field->toPlainText().isEmpty());
    typeText(m_field, QStringLiteral("I"));
    QCOMPARE(familyAt(m_field->document(), 0), QStringLiteral("Ortavine"));

    // Triggering the checkable item toggles the mode back off.
    item->trigger();
    QVERIFY(!m_window->phoneticTyping());
    QVERIFY(!item->isChecked());

    // A new main window starts without it, and the item says so.
    m_window->setPhoneticTyping(true);
    // The item comes from MenuBar1::instance() and not from the window, so it must follow the
    // newly opened window's state.
    QVERIFY(item->isChecked());
    TestSupport::resetProgramState();
    m_window = TestSupport::openMainWindow();
    QVERIFY(!m_window->phoneticTyping());
    QVERIFY(!item->isChecked());
}

void TestPhoneticTyping::frameAroundTheField()
{
    QWidget *content = m_window->centralWidget();
    // The field covers x 20 to 699 and y 69 to 198.
    const QRect fieldPlace(20, 69, 680, 130);
    const QColor background = content->palette().color(QPalette::Window);
    // Points in the margin around the field, one on each side.
    const QList<QPoint> band = {{360, 67}, {360, 200}, {18, 130}, {701, 130}};
    const auto colours = [content, &band] {
        const QImage image = content->grab().toImage();
        QList<QColor> seen;
        for (const QPoint &point : band)
            seen << image.pixelColor(point * image.devicePixelRatio());
        return seen;
    };

    QCOMPARE(TestSupport::contentRect(m_field), fieldPlace);
    // With the mode on, all four points differ from the window background and share one colour, so
    // they form a single frame.
    for (const QColor &colour : colours())
        QVERIFY2(colour != background, qPrintable(colour.name()));
    const QColor frame = colours().first();
    for (const QColor &colour : colours())
        QCOMPARE(colour, frame);

    m_window->setPhoneticTyping(false);
    // With the mode off, the margin is plain background again, and the field has not moved.
    for (const QColor &colour : colours())
        QCOMPARE(colour, background);
    QCOMPARE(TestSupport::contentRect(m_field), fieldPlace);
    // Nothing is drawn over the field or the controls around it.
    for (const char *name : {"MenuPolices", "BtnStandard", "BtnGras", "GroupBox1", "PagePanel1"})
        QVERIFY2(!control<QWidget>(m_window, name)->geometry().intersects(
                     fieldPlace.adjusted(-3, -3, 3, 3)),
                 name);
}

// What a screen reader is told, read as its bridge reads it; that another
// process hears the change is checked over AT-SPI (e2e_atspi).
void TestPhoneticTyping::announced()
{
    const auto description = [this] {
        // The description of the field's accessible interface, as a screen reader would read it.
        return QAccessible::queryAccessibleInterface(m_field)->text(QAccessible::Description);
    };
    m_window->setPhoneticTyping(false);
    QCOMPARE(description(), QString());
    m_window->setPhoneticTyping(true);
    // The text names the keyboard that is shown, and it changes when the keyboard is switched.
    QCOMPARE(description(), QStringLiteral("Saisie phonétique, clavier français"));
    selectKeyboard("BtnPolAng");
    QCOMPARE(description(), QStringLiteral("Saisie phonétique, clavier anglais"));
    m_window->setPhoneticTyping(false);
    QCOMPARE(description(), QString());
    // Switching keyboards while the mode is off must not bring the text back.
    selectKeyboard("BtnPolFra");
    QCOMPARE(description(), QString());
}

// The keys show symbols: while typing phonetically, a sighted user sees on
// each key the characters that type it, and the band says what it is. The
// tooltips stay the example words.
void TestPhoneticTyping::hintsShowTheCodes_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("keyboard");
    // The enum is stored as an int because the column is declared as int; hintsShowTheCodes
    // compares it with each KeyDef cast the same way.
    QTest::newRow("French") << QStringLiteral("BtnPolFra") << int(KeyTable::Keyboard::French);
    QTest::newRow("English") << QStringLiteral("BtnPolAng") << int(KeyTable::Keyboard::English);
}

void TestPhoneticTyping::hintsShowTheCodes()
{
    QFETCH(QString, radio);
    QFETCH(int, keyboard);
    // The plain look of each key is recorded with the mode off.
    m_window->setPhoneticTyping(false);
    selectKeyboard(radio.toUtf8().constData());

    // A key button, the tooltip it had and its image without hints, all taken before the mode is
    // turned on.
    struct Seen
    {
        QPushButton *key;
        QString tooltip;
        QImage plain;
    };
    QList<Seen> keys;
    // Only the keys of the keyboard under test are collected; each one must be visible so that
    // grab shows it.
    for (const KeyTable::KeyDef &def : KeyTable::Keys) {
        if (int(def.keyboard) != keyboard)
            continue;
        auto *key = control<QPushButton>(m_window, def.name);
        QVERIFY2(key->isVisible(), def.name);
        keys.append({key, key->toolTip(), key->grab().toImage()});
    }
    const auto corner = [](const QImage &image) {
        // The top-right quarter, where the hint goes.
        return image.copy(image.width() / 2, 0, image.width() - image.width() / 2,
                          image.height() / 2);
    };

    m_window->setPhoneticTyping(true);
    // std::as_const keeps the range-for from detaching the list.
    for (const Seen &seen : std::as_const(keys)) {
        const QImage hinted = seen.key->grab().toImage();
        QVERIFY2(corner(hinted) != corner(seen.plain), qPrintable(seen.key->objectName()));
        QCOMPARE(seen.key->toolTip(), seen.tooltip);
    }
    m_window->setPhoneticTyping(false);
    for (const Seen &seen : std::as_const(keys)) {
        // Turning the mode off must restore every key pixel for pixel, with nothing of the hint
        // left.
        QCOMPARE(seen.key->grab().toImage(), seen.plain);
        QCOMPARE(seen.key->toolTip(), seen.tooltip);
    }
}

void TestPhoneticTyping::bandIsNamed()
{
    QWidget *content = m_window->centralWidget();
    // Under the band's right end, in the margin above the keyboard.
    const QRect label(400, 203, 300, 14);
    // Only the keyboard's see-through panels reach there, not what they hold.
    for (QWidget *widget : content->findChildren<QWidget *>()) {
        // QStackedWidgets and their direct children are skipped; every other visible widget must
        // stay clear of the label area.
        const bool panel = qobject_cast<QStackedWidget *>(widget)
                           || qobject_cast<QStackedWidget *>(widget->parentWidget());
        if (widget->isVisible() && !panel)
            QVERIFY2(!TestSupport::contentRect(widget).intersects(label),
                     qPrintable(widget->objectName()));
    }
    const auto darkPixels = [content, &label] {
        // Counts the pixels whose grey level is below 160; the comparison adds 1 for each dark
        // pixel and 0 otherwise.
        const QImage image = content->grab(label).toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 160;
        }
        return dark;
    };
    // More than 40 dark pixels means text is drawn there. With the mode off the area must have
    // none.
    QVERIFY(darkPixels() > 40);
    m_window->setPhoneticTyping(false);
    QCOMPARE(darkPixels(), 0);
}

QTEST_MAIN(TestPhoneticTyping)
#include "tst_phonetictyping.moc"
