// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic text leaving the field: every copy puts the symbols as Unicode IPA
// in the plain text and keeps the codes in their fonts in the rich text;
// "Copier en API Unicode" puts Unicode IPA in the rich text too, from the
// menu, its shortcut and the field's context menu alike.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "keyboard/KeyTable.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

const QString Typed = QStringLiteral("Bonjour [bIjUr]");
const QString Unicode = QStringLiteral("Bonjour [bɔ̃ʒuʁ]");
const QString Fallbacks = QStringLiteral("'Charis SIL','Doulos SIL','Gentium Plus','DejaVu Sans'");

QPushButton *key(QWidget *window, Phonetics::Keyboard keyboard, const char *caption)
{
    for (const KeyTable::KeyDef &def : KeyTable::Keys) {
        if (def.keyboard == keyboard && qstrcmp(def.caption, caption) == 0)
            return window->findChild<QPushButton *>(QString::fromUtf8(def.name));
    }
    return nullptr;
}

QAction *item(const char *name)
{
    return MenuBar1::instance()->item(QString::fromUtf8(name));
}

// The field's context menu as a right click opens it.
QMenu *openContextMenu(ChampTexte *field)
{
    const QPoint pos = field->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, field->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(field->viewport(), &event);
    QMenu *menu = nullptr;
    (void)QTest::qWaitFor([&menu] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position);
    return cursor.charFormat();
}

} // namespace

class TestUnicodeCopy : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // "Bonjour " typed, then "[bIjUr]" clicked on the French keys, the nasal
    // vowel bold and blue.
    void typeBonjour()
    {
        QTest::keyClicks(m_field, QStringLiteral("Bonjour "));
        for (const char *caption : {"[", "b"})
            QTest::mouseClick(key(m_window, Phonetics::Keyboard::French, caption), Qt::LeftButton);
        m_field->setSelectionBold(true);
        m_field->setSelectionColour(QColor(0, 0, 255));
        QTest::mouseClick(key(m_window, Phonetics::Keyboard::French, "I"), Qt::LeftButton);
        m_field->setSelectionBold(false);
        m_field->setSelectionColour(QColor(1, 1, 1));
        for (const char *caption : {"j", "U", "r", "]"})
            QTest::mouseClick(key(m_window, Phonetics::Keyboard::French, caption), Qt::LeftButton);
        QCOMPARE(m_field->contents(), Typed);
    }

private Q_SLOTS:
    void init()
    {
        m_window = TestSupport::openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_field = m_window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        m_field->setFocus();
        typeBonjour();
        QGuiApplication::clipboard()->setText(QStringLiteral("ancien contenu"));
    }

    void cleanupTestCase() { TestSupport::resetProgramState(); }

    void everyCopyGivesTheSameFlavours_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("left"); // in the field afterwards
        QTest::newRow("Copier") << QStringLiteral("button") << Typed;
        QTest::newRow("Ctrl+C") << QStringLiteral("ctrl+c") << Typed;
        QTest::newRow("Ctrl+X") << QStringLiteral("ctrl+x") << QString();
        QTest::newRow("Edition > Copier") << QStringLiteral("EditCopy") << Typed;
        QTest::newRow("Edition > Couper") << QStringLiteral("EditCut") << QString();
    }

    void everyCopyGivesTheSameFlavours()
    {
        QFETCH(QString, route);
        QFETCH(QString, left);
        m_field->selectAll();
        if (route == QLatin1String("button"))
            QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("BtnCopier")), Qt::LeftButton);
        else if (route == QLatin1String("ctrl+c"))
            QTest::keyClick(m_field, Qt::Key_C, Qt::ControlModifier);
        else if (route == QLatin1String("ctrl+x"))
            QTest::keyClick(m_field, Qt::Key_X, Qt::ControlModifier);
        else
            item(route.toUtf8().constData())->trigger();
        QCOMPARE(m_field->contents(), left);

        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->formats(), QStringList({QStringLiteral("text/plain"), QStringLiteral("text/html")}));
        QCOMPARE(mime->text(), Unicode);
        const QString html = mime->html();
        QVERIFY2(html.contains(QStringLiteral("font-family:'Ortavine';")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">[b<")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">jUr]<")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("Charis")));

        // Pasted into a program with the phonetic fonts: the codes in them.
        QTextEdit other;
        other.paste();
        QCOMPARE(other.toPlainText(), Typed);
        QCOMPARE(formatAt(other.document(), 10).fontFamilies().toStringList(),
                 QStringList{QStringLiteral("Ortavine")});
    }

    void copierEnApiUnicode_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Phonétique menu") << QStringLiteral("menu");
        QTest::newRow("Ctrl+Shift+C") << QStringLiteral("shortcut");
        QTest::newRow("context menu") << QStringLiteral("context");
    }

    void copierEnApiUnicode()
    {
        QFETCH(QString, route);
        // Whatever is selected, the whole text goes, as with "Copier".
        m_field->setSelectionStart(2);
        m_field->setSelectionLength(3);
        QAction *command = item("PhonetiqueCopierUnicode");
        QVERIFY(command);
        if (route == QLatin1String("menu")) {
            command->trigger();
        } else if (route == QLatin1String("shortcut")) {
            QTest::keyClick(m_field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QMenu *menu = openContextMenu(m_field);
            QVERIFY(menu);
            // The menu's own item, not a copy of it.
            QVERIFY(menu->actions().contains(command));
            command->trigger();
            menu->close();
        }
        QCOMPARE(m_field->textCursor().position(), 2);
        QVERIFY(!m_field->textCursor().hasSelection());

        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->formats(), QStringList({QStringLiteral("text/plain"), QStringLiteral("text/html")}));
        QCOMPARE(mime->text(), Unicode);
        const QString html = mime->html();
        // Ortavine would draw the "u" of "bɔ̃ʒuʁ" as "y": it is not in the
        // list; the rest of the attributes as typed.
        QVERIFY2(html.contains(QStringLiteral("font-family:") + Fallbacks + u';'), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">[b<")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">ɔ̃<")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral(">ʒuʁ]<")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("Ortavine")));

        // Pasted into another program: the symbols in fonts that draw them,
        // sizes, styles and colours kept.
        QTextEdit other;
        other.paste();
        QCOMPARE(other.toPlainText(), Unicode);
        QCOMPARE(formatAt(other.document(), 3).fontFamilies().toStringList(),
                 QStringList{Module1::PoliceTexte});
        const QTextCharFormat nasal = formatAt(other.document(), 11);
        QCOMPARE(nasal.fontFamilies().toStringList().value(0), QStringLiteral("Charis SIL"));
        QCOMPARE(nasal.fontWeight(), int(QFont::Bold));
        QCOMPARE(nasal.foreground().color(), QColor(0, 0, 255));
        QCOMPARE(formatAt(other.document(), 13).fontWeight(), int(QFont::Normal));
        QCOMPARE(nasal.fontPointSize(), formatAt(other.document(), 3).fontPointSize());
    }

    void englishRunsKeepTheirPhoneticFontFirst()
    {
        // OrtavineGB draws English IPA as it stands, so it may lead the list.
        m_field->setContents(QString());
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(QStringLiteral("BtnPolAng")), Qt::LeftButton);
        for (const char *caption : {"/", "B", "q", "C", "/"})
            QTest::mouseClick(key(m_window, Phonetics::Keyboard::English, caption), Qt::LeftButton);
        m_window->CopierAPIUnicode();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->text(), QStringLiteral("/θɪŋ/"));
        QVERIFY2(mime->html().contains(QStringLiteral("font-family:'OrtavineGB',") + Fallbacks + u';'),
                 qPrintable(mime->html()));
    }

    void unicodeCopyPastedBackCopiesTheSame()
    {
        // Copied back in from another program and copied again: the same symbols.
        m_window->CopierAPIUnicode();
        m_field->setContents(QString());
        m_field->paste();
        QCOMPARE(m_field->contents(), Unicode);
        m_field->selectAll();
        m_field->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), Unicode);
    }

    void emptyFieldLeavesTheClipboard()
    {
        m_field->setContents(QString());
        item("PhonetiqueCopierUnicode")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ancien contenu"));
    }
};

QTEST_MAIN(TestUnicodeCopy)
#include "tst_unicodecopy.moc"
