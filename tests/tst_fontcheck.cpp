// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up check of the two phonetic fonts over the installed-font list.

#include "settings/Module1.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QTest>

class TestFontCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test starts and ends from reset program state, because the flags set by one row never
    // go back on their own (see flagsNeverGoBack) and would otherwise leak into the next row.
    void init() { TestSupport::resetProgramState(); }
    void cleanup() { TestSupport::resetProgramState(); }

    // Each row gives a font list and the Orta and OrtaGB flags it should produce. Order and
    // duplicates do not matter. Only exact, case-sensitive whole entries count: other case, extra
    // words, a name inside a longer one or surrounding spaces all leave the flag false.
    void flagsFromList_data()
    {
        QTest::addColumn<QStringList>("fonts");
        QTest::addColumn<bool>("orta");
        QTest::addColumn<bool>("ortaGB");

        const QString fr = QStringLiteral("Ortavine");
        const QString gb = QStringLiteral("OrtavineGB");
        const QString sans = QStringLiteral("DejaVu Sans");
        QTest::newRow("both") << QStringList{sans, fr, gb} << true << true;
        QTest::newRow("englishFirst") << QStringList{gb, sans, fr} << true << true;
        QTest::newRow("onlyOrtavine") << QStringList{fr, sans} << true << false;
        QTest::newRow("onlyOrtavineGB") << QStringList{sans, gb} << false << true;
        QTest::newRow("neither") << QStringList{sans, QStringLiteral("Liberation Sans")} << false
                                 << false;
        QTest::newRow("emptyList") << QStringList{} << false << false;
        QTest::newRow("listedTwice") << QStringList{fr, gb, fr, gb} << true << true;
        QTest::newRow("otherCase") << QStringList{QStringLiteral("ortavine"),
                                                  QStringLiteral("ORTAVINEGB")}
                                   << false << false;
        QTest::newRow("prefixed") << QStringList{QStringLiteral("Ortavine Bold"),
                                                 QStringLiteral("OrtavineGB Regular")}
                                  << false << false;
        QTest::newRow("inside") << QStringList{QStringLiteral("XOrtavine"),
                                               QStringLiteral("My OrtavineGB")}
                                << false << false;
        QTest::newRow("spaces") << QStringList{QStringLiteral("Ortavine "),
                                               QStringLiteral(" OrtavineGB")}
                                << false << false;
    }

    void flagsFromList()
    {
        QFETCH(QStringList, fonts);
        QFETCH(bool, orta);
        QFETCH(bool, ortaGB);

        // The list installed here replaces the real family list that Module1::TestPolices would
        // otherwise read.
        TestSupport::useFontList(fonts);
        const bool result = Module1::TestPolices();
        QCOMPARE(Module1::Orta, orta);
        QCOMPARE(Module1::OrtaGB, ortaGB);
        // The return value must be the conjunction of both flags. For example, "onlyOrtavine"
        // gives Orta true, OrtaGB false and therefore a false result.
        QCOMPARE(result, orta && ortaGB);
    }

    // Once a check has set the flags, a second check against an empty list still returns true and
    // leaves both flags set.
    void flagsNeverGoBack()
    {
        TestSupport::useFontList({QStringLiteral("Ortavine"), QStringLiteral("OrtavineGB")});
        QVERIFY(Module1::TestPolices());
        // A font removed later changes nothing until the next start.
        TestSupport::useFontList({});
        QVERIFY(Module1::TestPolices());
        QVERIFY(Module1::Orta);
        QVERIFY(Module1::OrtaGB);
    }

    // An empty source passed to setInstalledFontSource drops the list installed just before it.
    // installedFonts must then fall back to QFontDatabase::families().
    void realListByDefault()
    {
        TestSupport::useFontList({QStringLiteral("Ortavine")});
        Module1::setInstalledFontSource({});
        QCOMPARE(Module1::installedFonts(), QFontDatabase::families());
    }
};

QTEST_MAIN(TestFontCheck)
#include "tst_fontcheck.moc"
