// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting toolbar, "Réglages par défaut", and typing in the text field.

#include "support/TestSupport.h"

#include "settings/Module1.h"
#include "settings/PrefsFile.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QTest>

namespace {

// QTextCursor::charFormat gives the format of the character just before the cursor, hence offset +
// 1. Offset 0 sets position 1 and yields the first character's format.
QTextCharFormat formatAt(const ChampTexte *field, int offset)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(offset + 1);
    return cursor.charFormat();
}

// The first listed family, or an empty string when the format names none.
QString familyOf(const QTextCharFormat &format)
{
    return format.fontFamilies().toStringList().value(0);
}

// One attribute read back from a character format, as text for easy tables.
QString attribute(const QTextCharFormat &format, const QString &name)
{
    // Colours come back as #rrggbb names and toggles as on or off, so the values compare directly
    // with the strings in the data tables. An unknown attribute name gives an empty string.
    if (name == QLatin1String("family"))
        return familyOf(format);
    if (name == QLatin1String("size"))
        return QString::number(format.fontPointSize());
    if (name == QLatin1String("colour"))
        return format.foreground().color().name();
    if (name == QLatin1String("bold"))
        return format.fontWeight() == QFont::Bold ? QStringLiteral("on") : QStringLiteral("off");
    if (name == QLatin1String("italic"))
        return format.fontItalic() ? QStringLiteral("on") : QStringLiteral("off");
    if (name == QLatin1String("underline"))
        return format.fontUnderline() ? QStringLiteral("on") : QStringLiteral("off");
    return QString();
}

} // namespace

// Drives the main window's toolbar popups, toggle buttons and phonetic keys by object name, then
// reads back the character formats that reach the ChampTexte field.
class TestFormatting : public QObject
{
    Q_OBJECT

private:
    // Both pointers are set again in init for each test function. m_field is the window's child
    // named ChampTexte.
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // Finds a child by object name. Callers use the result without a null check, so each name
    // passed in must match a child of the window.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    // What a user's pick in a popup does: select the row, then report it.
    void pick(const char *popup, int row)
    {
        // setCurrentIndex does not emit activated, which is the signal a user's pick raises. Both
        // steps are needed to act like a real pick.
        auto *combo = child<QComboBox>(popup);
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }

    void pickText(const char *popup, const QString &text)
    {
        // findText gives -1 for a missing row. QVERIFY2 then records the failure, naming the text,
        // and returns from pickText only.
        const int row = child<QComboBox>(popup)->findText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        pick(popup, row);
    }

    void clickKey(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    // An anchor equal to the position leaves a bare caret, as with select(3, 3).
    void select(int anchor, int position)
    {
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);
    }

    // The preferences file sits in the generic config location under PrefsFile::FileName. Removing
    // it gives each test a start with no saved defaults.
    QString prefsPath() const
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QString::fromUtf8(PrefsFile::FileName));
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(prefsPath());
        // A fresh main window is opened for every test. The field gets focus so that key clicks
        // reach it and the focus check in toolbarActsAtOnce has a starting point.
        m_window = TestSupport::openMainWindow();
        m_field = child<ChampTexte>("ChampTexte");
        m_field->setFocus();
    }

    // The file is removed again at the end, so a file written by defaultSettings does not outlive
    // the run.
    void cleanupTestCase()
    {
        QFile::remove(prefsPath());
        TestSupport::resetProgramState();
    }

    // Each control runs twice: once on a selection and once at a bare caret. A control with a
    // colon names a popup and the row text to pick, for example "MenuTaille:36". Any other control
    // is a push button's object name.
    void toolbarActsAtOnce_data()
    {
        QTest::addColumn<QString>("control"); // popup:row text, or a toggle's name
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("selection");
        for (const bool selection : {true, false}) {
            const char *suffix = selection ? " on selection" : " at caret";
            QTest::addRow("font%s", suffix) << "MenuPolices:OrtavineGB" << "family" << "OrtavineGB" << selection;
            QTest::addRow("size%s", suffix) << "MenuTaille:36" << "size" << "36" << selection;
            QTest::addRow("blue%s", suffix) << "MenuCouleur:Bleu" << "colour" << "#0000ff" << selection;
            QTest::addRow("red%s", suffix) << "MenuCouleur:Rouge" << "colour" << "#ff0000" << selection;
            QTest::addRow("green%s", suffix) << "MenuCouleur:Vert" << "colour" << "#00ff00" << selection;
            QTest::addRow("black%s", suffix) << "MenuCouleur:Noir" << "colour" << "#010101" << selection;
            QTest::addRow("bold%s", suffix) << "BtnGras" << "bold" << "on" << selection;
            QTest::addRow("italic%s", suffix) << "BtnItalique" << "italic" << "on" << selection;
            QTest::addRow("underline%s", suffix) << "BtnSouligne" << "underline" << "on" << selection;
        }
    }

    void toolbarActsAtOnce()
    {
        QFETCH(QString, control);
        QFETCH(QString, attribute);
        QFETCH(QString, value);
        QFETCH(bool, selection);
        // Start from red text so that every pick, black included, is a change.
        pickText("MenuCouleur", QStringLiteral("Rouge"));
        QTest::keyClicks(m_field, QStringLiteral("abcdef"));
        // The selection (1, 4) covers "bcd". The caret case sits between "c" and "d".
        if (selection)
            select(1, 4);
        else
            select(3, 3);
        // Character 0, "a", lies outside both the selection and the caret. Its value before the
        // pick is the baseline for the untouched text.
        const QString before = ::attribute(formatAt(m_field, 0), attribute);

        if (control.contains(QLatin1Char(':'))) {
            const QStringList parts = control.split(QLatin1Char(':'));
            // parts[0] is the popup's object name and parts[1] the row text. For example,
            // "MenuCouleur:Bleu" picks Bleu in MenuCouleur.
            pickText(parts[0].toLatin1().constData(), parts[1]);
        } else {
            QTest::mouseClick(m_window->findChild<QPushButton *>(control), Qt::LeftButton);
        }

        if (selection) {
            for (int i = 1; i < 4; ++i)
                QCOMPARE(::attribute(formatAt(m_field, i), attribute), value);
            QCOMPARE(m_field->textCursor().selectedText(), QStringLiteral("bcd"));
        } else {
            // At a bare caret no text changes, so the pick must show in the field's current
            // format. It must also show in the next character typed: "x" at offset 3 turns
            // "abcdef" into seven characters.
            QCOMPARE(::attribute(m_field->currentCharFormat(), attribute), value);
            m_field->replaceSelection(QStringLiteral("x"));
            QCOMPARE(::attribute(formatAt(m_field, 3), attribute), value);
        }
        // The rest of the text is left alone.
        QCOMPARE(::attribute(formatAt(m_field, 0), attribute), before);
        QCOMPARE(m_field->toPlainText().size(), selection ? 6 : 7);
        // Clicking toolbar controls must leave the keyboard focus in the text field.
        QVERIFY(m_field->hasFocus());
    }

    // Two phonetic keys enter symbols in Ortavine. A size pick on the selected symbols keeps that
    // family. A font pick then restyles them and stores the family in Module1::PoliceTexte, with
    // ItemTaillePolice expected at 7 after the 24 pick.
    void fontPickRestylesPhoneticText()
    {
        clickKey("BevelButton25");
        clickKey("BevelButton4");
        m_field->selectAll();
        pickText("MenuTaille", QStringLiteral("24"));
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Ortavine"));
        QCOMPARE(formatAt(m_field, 1).fontPointSize(), 24.0);
        pickText("MenuPolices", QStringLiteral("Liberation Serif"));
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Liberation Serif"));
        QCOMPARE(Module1::PoliceTexte, QStringLiteral("Liberation Serif"));
        QCOMPARE(Module1::ItemTaillePolice, 7);
    }

    // A second click on the bold toggle, with the same selection, unchecks it and brings the
    // selected text back to normal weight.
    void toggleTwiceIsOff()
    {
        QTest::keyClicks(m_field, QStringLiteral("abc"));
        m_field->selectAll();
        auto *bold = child<QPushButton>("BtnGras");
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(bold->isChecked());
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(!bold->isChecked());
        QCOMPARE(formatAt(m_field, 1).fontWeight(), int(QFont::Normal));
    }

    // With no file, Helvetica, popup row 2 and 12 points are expected. The other rows first write
    // their bytes as the preferences file, then expect the font, popup row and point size given in
    // their columns.
    void defaultSettings_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no preferences file
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("row");
        QTest::addColumn<qreal>("points");
        QTest::newRow("no file") << QByteArray() << "Helvetica" << 2 << 12.0;
        QTest::newRow("row 0 is applied") << QByteArray("\x08Ortavine\x00\x00", 11) << "Ortavine" << 0 << 8.0;
        QTest::newRow("row 13") << QByteArray("\x0fLiberation Mono\x0d\x00", 18) << "Liberation Mono" << 13
                                << 72.0;
    }

    void defaultSettings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, font);
        QFETCH(int, row);
        QFETCH(qreal, points);
        // Only non-empty data is written. Its directory may not exist yet, so it is created first.
        if (!file.isEmpty()) {
            QDir().mkpath(QFileInfo(prefsPath()).path());
            QFile out(prefsPath());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Every control is moved off its default before typing, so the reset has something to undo
        // on each attribute.
        pickText("MenuPolices", QStringLiteral("Liberation Serif"));
        pickText("MenuTaille", QStringLiteral("48"));
        pickText("MenuCouleur", QStringLiteral("Vert"));
        for (const char *toggle : {"BtnGras", "BtnItalique", "BtnSouligne"})
            QTest::mouseClick(child<QPushButton>(toggle), Qt::LeftButton);
        QTest::keyClicks(m_field, QStringLiteral("abc"));
        m_field->selectAll();

        // With all three letters selected, BtnStandard must reset the popups, the toggles and the
        // selected text's format without changing the text itself.
        QTest::mouseClick(child<QPushButton>("BtnStandard"), Qt::LeftButton);

        QCOMPARE(Module1::PoliceTexte, font);
        QCOMPARE(child<QComboBox>("MenuTaille")->currentIndex(), row);
        QCOMPARE(child<QComboBox>("MenuCouleur")->currentText(), QStringLiteral("Noir"));
        for (const char *toggle : {"BtnGras", "BtnItalique", "BtnSouligne"})
            QVERIFY(!child<QPushButton>(toggle)->isChecked());
        for (int i = 0; i < 3; ++i) {
            const QTextCharFormat format = formatAt(m_field, i);
            QCOMPARE(familyOf(format), font);
            QCOMPARE(format.fontPointSize(), points);
            QCOMPARE(format.foreground().color(), QColor(0, 0, 0));
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            QVERIFY(!format.fontItalic());
            QVERIFY(!format.fontUnderline());
        }
        QCOMPARE(m_field->toPlainText(), QStringLiteral("abc"));
        // The reset must neither create a preferences file nor delete the one written above.
        QCOMPARE(QFile::exists(prefsPath()), !file.isEmpty());
    }

    void typedTextAfterPhoneticKey_data()
    {
        QTest::addColumn<bool>("inputMethod");
        QTest::newRow("key press") << false;
        QTest::newRow("input method commit") << true;
    }

    // Size, colour and italic are set before a phonetic key is clicked. The accented letter typed
    // next must carry those choices in PoliceTexte, while the symbol before it keeps Ortavine.
    // This is checked both for a key press and for an input method commit.
    void typedTextAfterPhoneticKey()
    {
        QFETCH(bool, inputMethod);
        pickText("MenuTaille", QStringLiteral("18"));
        pickText("MenuCouleur", QStringLiteral("Bleu"));
        QTest::mouseClick(child<QPushButton>("BtnItalique"), Qt::LeftButton);
        clickKey("BevelButton13");
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Ortavine"));

        if (inputMethod) {
            // A commit string with no preedit text inserts the letter as an input method would,
            // through the input method event rather than a key press.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("ê"));
            QCoreApplication::sendEvent(m_field, &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, m_field, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
        }

        QCOMPARE(m_field->toPlainText().size(), 2);
        const QTextCharFormat typed = formatAt(m_field, 1);
        QCOMPARE(familyOf(typed), Module1::PoliceTexte);
        QCOMPARE(typed.fontPointSize(), 18.0);
        QCOMPARE(typed.foreground().color(), QColor(0, 0, 255));
        QVERIFY(typed.fontItalic());
        QCOMPARE(typed.fontWeight(), int(QFont::Normal));
        // The phonetic symbol keeps its font.
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Ortavine"));
    }

    // Typing over two selected phonetic symbols replaces them with one letter in the text font,
    // not in Ortavine.
    void typingReplacesSelection()
    {
        clickKey("BevelButton1");
        clickKey("BevelButton2");
        m_field->selectAll();
        QTest::keyClick(m_field, 'z');
        QCOMPARE(m_field->toPlainText(), QStringLiteral("z"));
        QCOMPARE(familyOf(formatAt(m_field, 0)), Module1::PoliceTexte);
    }

    void arrowKeyRestylesSelection()
    {
        // Undo must not put the caret out of range either.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
        // Pressing Right over the selected symbols turns them into the text font while keeping the
        // characters "Ha". A single Ctrl+Z then restores Ortavine on both.
        clickKey("BevelButton25");
        clickKey("BevelButton4");
        m_field->selectAll();
        QTest::keyClick(m_field, Qt::Key_Right);
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Ha"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(familyOf(formatAt(m_field, i)), Module1::PoliceTexte);
        // One undo brings the phonetic font back.
        QTest::keyClick(m_field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Ha"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(familyOf(formatAt(m_field, i)), QStringLiteral("Ortavine"));
    }

    // A modifier pressed on its own is no key for the text: Shift before C
    // in Ctrl+Shift+C, or before a click, must not turn symbols into letters.
    void modifierAloneLeavesSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("shift") << int(Qt::Key_Shift);
        QTest::newRow("control") << int(Qt::Key_Control);
        QTest::newRow("alt") << int(Qt::Key_Alt);
        QTest::newRow("altGr") << int(Qt::Key_AltGr);
        QTest::newRow("meta") << int(Qt::Key_Meta);
        QTest::newRow("capsLock") << int(Qt::Key_CapsLock);
    }

    void modifierAloneLeavesSelection()
    {
        QFETCH(int, key);
        clickKey("BevelButton25");
        clickKey("BevelButton4");
        m_field->selectAll();
        // As the X server reports it: no text, not yet its own modifier.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString());
        QApplication::sendEvent(m_field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString());
        QApplication::sendEvent(m_field, &release);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(familyOf(formatAt(m_field, i)), QStringLiteral("Ortavine"));
        // Only the two phonetic key clicks made undo steps. The lone modifier press and release
        // must add none and leave both symbols in Ortavine.
        QCOMPARE(m_field->document()->availableUndoSteps(), 2);
    }

    // Every combination of the three toggles, on a letter typed right after
    // a phonetic key (whose symbol is plain).
    void togglesAfterPhoneticKey_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        // The bits of mask pick the toggles: 1 bold, 2 italic, 4 underline. Mask 5, for example,
        // gives the row "G-S" with bold and underline on.
        for (int mask = 0; mask < 8; ++mask) {
            const bool bold = mask & 1, italic = mask & 2, underline = mask & 4;
            QTest::addRow("%s%s%s", bold ? "G" : "-", italic ? "I" : "-", underline ? "S" : "-")
                << bold << italic << underline;
        }
    }

    void togglesAfterPhoneticKey()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        clickKey("BevelButton25");
        const QList<std::pair<const char *, bool>> toggles = {
            {"BtnGras", bold}, {"BtnItalique", italic}, {"BtnSouligne", underline}};
        // Only the toggles on in this row are clicked, after the phonetic key and before the
        // letter is typed.
        for (const auto &[name, on] : toggles) {
            if (on)
                QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        }
        QTest::keyClick(m_field, 'a');
        QCOMPARE(m_field->toPlainText(), QStringLiteral("Ha"));
        const QTextCharFormat typed = formatAt(m_field, 1);
        QCOMPARE(familyOf(typed), Module1::PoliceTexte);
        QCOMPARE(typed.fontWeight(), int(bold ? QFont::Bold : QFont::Normal));
        QCOMPARE(typed.fontItalic(), italic);
        QCOMPARE(typed.fontUnderline(), underline);
        // The symbol entered before the toggles stays plain, whatever toggles are on.
        const QTextCharFormat symbol = formatAt(m_field, 0);
        QCOMPARE(familyOf(symbol), QStringLiteral("Ortavine"));
        QCOMPARE(symbol.fontWeight(), int(QFont::Normal));
        QVERIFY(!symbol.fontItalic());
        QVERIFY(!symbol.fontUnderline());
    }

    // "Noir" picked again after red text: a letter typed inside the red
    // text comes out black, not red like its neighbours.
    void blackTypedInsideRed()
    {
        pickText("MenuCouleur", QStringLiteral("Rouge"));
        QTest::keyClicks(m_field, QStringLiteral("rouge"));
        pickText("MenuCouleur", QStringLiteral("Noir"));
        // The caret goes between "ro" and "uge", so x lands at offset 2 with red neighbours at
        // offsets 1 and 3.
        select(2, 2);
        QTest::keyClick(m_field, 'x');
        QCOMPARE(m_field->toPlainText(), QStringLiteral("roxuge"));
        QCOMPARE(attribute(formatAt(m_field, 2), QStringLiteral("colour")), QStringLiteral("#010101"));
        QCOMPARE(attribute(formatAt(m_field, 1), QStringLiteral("colour")), QStringLiteral("#ff0000"));
        QCOMPARE(attribute(formatAt(m_field, 3), QStringLiteral("colour")), QStringLiteral("#ff0000"));
    }

    // The size comes from what the popup shows, even when the preferences
    // window changed ItemTaillePolice behind it.
    void typedSizeFollowsThePopup()
    {
        pickText("MenuTaille", QStringLiteral("14"));
        Module1::ItemTaillePolice = 9; // "32", as the preferences window may leave it
        // The letter typed must take 14 points from the popup's shown row, not from the changed
        // ItemTaillePolice. The popup must keep showing 14.
        QTest::keyClick(m_field, 'q');
        QCOMPARE(formatAt(m_field, 0).fontPointSize(), 14.0);
        QCOMPARE(child<QComboBox>("MenuTaille")->currentText(), QStringLiteral("14"));
    }

    void commandKeysLeaveSelectionAlone()
    {
        clickKey("BevelButton25");
        clickKey("BevelButton4");
        m_field->selectAll();
        // Ctrl+C is a command, not text. It must neither restyle the selected symbols nor drop the
        // selection.
        QTest::keyClick(m_field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Ortavine"));
        QCOMPARE(m_field->textCursor().selectedText(), QStringLiteral("Ha"));
    }

    void fontChosenElsewhereIsTyped()
    {
        // The preferences window changes the text font without the popup.
        const QString shown = child<QComboBox>("MenuPolices")->currentText();
        // PoliceTexte is changed directly, without the popup. The next letter typed must use it,
        // while the popup still shows the text it had before.
        Module1::PoliceTexte = QStringLiteral("Liberation Mono");
        QTest::keyClick(m_field, 'q');
        QCOMPARE(familyOf(formatAt(m_field, 0)), QStringLiteral("Liberation Mono"));
        QCOMPARE(child<QComboBox>("MenuPolices")->currentText(), shown);
    }
};

QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
