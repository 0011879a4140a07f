// SPDX-License-Identifier: GPL-3.0-or-later
// Family names from outside reach the text only as families Qt can carry.

#include "settings/FontFamilies.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QTest>

// Checks FontFamilies::safeFamily and safeFamilies. A requested name is kept only when it is an
// installed family that isCarriable accepts. Otherwise an installed family or the application's
// font takes its place.
class TestFontFamilies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The phonetic fonts are loaded before the state reset, and the working font list is set
        // once for the whole case. This way Ortavine and OrtavineGB count as installed in every
        // row.
        TestSupport::loadPhoneticFonts();
        TestSupport::resetProgramState();
        TestSupport::useFontList(TestSupport::workingFontList());
    }
    void cleanupTestCase() { TestSupport::resetProgramState(); }

    // Only the two installed phonetic names are kept as they are. Aliases, separators, quotes,
    // control and direction characters, a 300-character name and the empty string must all be
    // replaced.
    void safeFamily_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("keptAsIs");

        QTest::newRow("installed") << QStringLiteral("Ortavine") << true;
        QTest::newRow("installedGB") << QStringLiteral("OrtavineGB") << true;
        QTest::newRow("alias") << QStringLiteral("Helvetica") << false;
        QTest::newRow("semicolon") << QStringLiteral("Foo;Bar") << false;
        // A name that starts with an installed family is still rejected as a whole rather than cut
        // at the semicolon.
        QTest::newRow("semicolonInstalledFirst") << QStringLiteral("Ortavine;x") << false;
        QTest::newRow("colon") << QStringLiteral("Foo:Bar") << false;
        QTest::newRow("quotes") << QStringLiteral("\"Foo\" 'Bar'") << false;
        QTest::newRow("newline") << QStringLiteral("Foo\nBar") << false;
        QTest::newRow("nul") << QString(QStringLiteral("Foo") + QChar(0) + QStringLiteral("Bar")) << false;
        QTest::newRow("escape") << QStringLiteral("\x1b[31mFoo") << false;
        QTest::newRow("c1Control") << QString(QStringLiteral("Foo") + QChar(0x85)) << false;
        QTest::newRow("lineSeparator") << QString(QStringLiteral("Foo") + QChar::LineSeparator) << false;
        QTest::newRow("rightToLeftMark") << QString(QChar(0x200F) + QStringLiteral("Foo")) << false;
        QTest::newRow("300Bytes") << QString(300, QLatin1Char('x')) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void safeFamily()
    {
        QFETCH(QString, requested);
        QFETCH(bool, keptAsIs);

        const QString safe = FontFamilies::safeFamily(requested);
        // Whatever the input, the returned family must itself pass isCarriable and contain no
        // semicolon. This checks the replacement as well as the kept names.
        QVERIFY2(FontFamilies::isCarriable(safe), qPrintable(safe));
        QVERIFY(!safe.contains(QLatin1Char(';')));
        if (keptAsIs) {
            QCOMPARE(safe, requested);
        } else {
            QVERIFY(safe != requested);
            // Either an installed family or the application's own font.
            QVERIFY2(QFontDatabase::families().contains(safe)
                         || safe == QApplication::font().family(),
                     qPrintable(safe));
        }
    }

    void aliasGivesTheFamilyThatDrawsIt()
    {
        // QFontInfo reports the family actually used to draw the alias. safeFamily and
        // defaultFamily must both return that same installed family.
        const QString drawn = QFontInfo(QFont(QStringLiteral("Helvetica"))).family();
        QVERIFY(QFontDatabase::families().contains(drawn));
        QCOMPARE(FontFamilies::safeFamily(QStringLiteral("Helvetica")), drawn);
        QCOMPARE(FontFamilies::defaultFamily(), drawn);
    }

    // safeFamilies keeps installed, carriable names in request order and drops unknown, hostile
    // and repeated ones. When nothing survives, an empty request included, it returns a one-item
    // list of defaultFamily.
    void lists_data()
    {
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<QStringList>("expected");

        const QString fr = QStringLiteral("Ortavine");
        const QString gb = QStringLiteral("OrtavineGB");
        QTest::newRow("installedOnly") << QStringList{fr, gb} << QStringList{fr, gb};
        QTest::newRow("unknownFallbacksDropped")
            << QStringList{fr, QStringLiteral("No Such Font"), gb} << QStringList{fr, gb};
        QTest::newRow("hostileDropped") << QStringList{QStringLiteral("a;b"), gb} << QStringList{gb};
        QTest::newRow("duplicates") << QStringList{fr, fr} << QStringList{fr};
        QTest::newRow("noneInstalled")
            << QStringList{QStringLiteral("a;b")} << QStringList{FontFamilies::defaultFamily()};
        QTest::newRow("empty") << QStringList{} << QStringList{FontFamilies::defaultFamily()};
    }

    void lists()
    {
        QFETCH(QStringList, requested);
        QFETCH(QStringList, expected);
        QCOMPARE(FontFamilies::safeFamilies(requested), expected);
    }
};

QTEST_MAIN(TestFontFamilies)
#include "tst_fontfamilies.moc"
