// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile preferences files at start: each one leaves a usable
// main window where typing, the keys, the preferences window and "Réglages
// par défaut" work, and no character of the text carries a family that a
// screen reader's request could not survive. Files at the name that are no
// regular file (FIFO, device, link loop, huge file) are in tst_prefs and,
// with the real program, in tests/reliability.

#include "support/TestSupport.h"

#include "settings/FontFamilies.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

QString prefsPath()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Prefs Klavoria.klav"));
}

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

QByteArray record(const QByteArray &name, qint16 row)
{
    QByteArray bytes;
    bytes.append(char(quint8(name.size())));
    bytes.append(name);
    bytes.append(char(row & 0xFF));
    bytes.append(char((row >> 8) & 0xFF));
    return bytes;
}

// Qt 6.4's accessibility bridge cuts the attributes of a character at ";"
// and then each part at ":", and reads the second piece of every part
// without checking that there is one. Tells whether that would fail here.
QString bridgeFailure(const QString &attributes)
{
    for (const QString &part : attributes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.split(QLatin1Char(':'), Qt::SkipEmptyParts).size() < 2)
            return part;
    }
    return {};
}

// Every character of the field, as a screen reader would ask for it.
void checkEveryCharacter(ChampTexte *field)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    const int count = text->characterCount();
    QVERIFY(count > 0);
    for (int offset = 0; offset < count; ++offset) {
        int start = 0;
        int end = 0;
        const QString attributes = text->attributes(offset, &start, &end);
        const QString failure = bridgeFailure(attributes);
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("offset %1: '%2' in %3").arg(offset).arg(failure, attributes)));
    }
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString &family : it.fragment().charFormat().fontFamilies().toStringList())
                QVERIFY2(FontFamilies::isCarriable(family), qPrintable(family));
        }
    }
}

} // namespace

class TestHostilePrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        if (FntrPreferences *prefs = TestSupport::windowsOf<FntrPreferences>().value(0))
            delete prefs;
        TestSupport::resetProgramState();
        QFile::remove(prefsPath());
    }

    void startsUsable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("random600") << noise(600, 1);
        QTest::newRow("random600b") << noise(600, 7);
        QTest::newRow("semicolon") << record("Foo;Bar", 2);
        QTest::newRow("semicolonOnly") << record(";", 2);
        QTest::newRow("colon") << record("Foo:Bar", 2);
        QTest::newRow("colonAtEnd") << record("Foo:", 2);
        QTest::newRow("controls") << record("A\x01\x02\x1b[0m\x7f", 3);
        QTest::newRow("newlines") << record("Liberation\nSans\r\n", 4);
        QTest::newRow("rightToLeftMarks") << record("\xE2\x80\x8F" "Sans\xE2\x80\xAE", 5);
        QTest::newRow("invalidUtf8") << record("\xC3\x28\xFF\xFE\xED\xA0\x80", 6);
        QTest::newRow("noise255") << record(noise(255, 3), 2);
        QTest::newRow("noise255b") << record(noise(255, 11), 2);
        QTest::newRow("quotesBackslashes") << record("\"'\\\";\\", 2);
        QTest::newRow("rowTooLarge") << record("Liberation Serif", 32767);
        QTest::newRow("rowNegative") << record("Liberation Serif", -32768);
        QTest::newRow("emptyName") << record("", 13);
    }

    void startsUsable()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(prefsPath()).path());
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        FntrKlavoria *window = TestSupport::openMainWindow();
        QVERIFY(window->isVisible());
        QVERIFY(FontFamilies::isCarriable(Module1::PoliceTexte) || Module1::PoliceTexte.isEmpty());
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        field->setFocus();
        QTest::keyClicks(field, "ab");
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BevelButton1")), Qt::LeftButton);
        QTest::keyClick(field, 'c');
        QCOMPARE(field->contents().size(), 4);
        QVERIFY(field->contents().startsWith(QStringLiteral("ab")));
        checkEveryCharacter(field);

        FntrPreferences *prefs = FntrPreferences::obtain();
        prefs->showFront();
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        checkEveryCharacter(prefs->findChild<ChampTexte *>(QStringLiteral("ChampExemple")));
        auto *fonts = prefs->findChild<QComboBox *>(QStringLiteral("MenuPolicePref"));
        QVERIFY(fonts->count() > 0);
        QTest::mouseClick(prefs->findChild<QPushButton *>(QStringLiteral("BtnAnnulerPrefs")), Qt::LeftButton);
        QVERIFY(TestSupport::windowsOf<FntrPreferences>().isEmpty() || !prefs->isVisible());

        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnStandard")), Qt::LeftButton);
        QTest::keyClick(field, 'd');
        QCOMPARE(field->contents().size(), 5);
        checkEveryCharacter(field);
    }

    // The check above must see the fault it guards against.
    void bridgeCheckSeesTheFault()
    {
        FntrKlavoria *window = TestSupport::openMainWindow();
        auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        field->setSelectionFont(QStringLiteral("Foo;Bar"));
        field->replaceSelection(QStringLiteral("x"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        int start = 0;
        int end = 0;
        QVERIFY(!bridgeFailure(accessible->textInterface()->attributes(0, &start, &end)).isEmpty());
    }
};

QTEST_MAIN(TestHostilePrefs)
#include "tst_hostileprefs.moc"
