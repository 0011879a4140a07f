// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences window: it opens on the current font and size, a pick
// changes the globals and the sample at once, "Enregistrer" writes the file
// and "Annuler" only closes.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

// Tests the preferences window against the globals Module1::PoliceTexte and
// Module1::ItemTaillePolice and against the preferences file under XDG_CONFIG_HOME. Opening
// selects the rows for the current font and size, each pick changes the globals and the sample
// field at once, "Enregistrer" or Return writes the file, and "Annuler" or Escape leaves it as it
// was. init and cleanup reset the program state and delete the file, so every test starts with no
// saved preferences. Fonts is the list passed to TestSupport::useFontList, and the font popup's
// rows are compared against it.
const QStringList Fonts = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif"),
                           QStringLiteral("Charis SIL"), QStringLiteral("Liberation Mono")};

QString prefsPath()
{
    // If XDG_CONFIG_HOME is unset, QDir of an empty path is the current directory.
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Prefs Klavoria.klav"));
}

QByteArray readPrefs()
{
    QFile file(prefsPath());
    // A file that is missing or cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePrefs(const QByteArray &bytes)
{
    // The directory is created first, so writing works in a fresh config location.
    QDir().mkpath(QFileInfo(prefsPath()).path());
    QFile file(prefsPath());
    // QVERIFY returns only from this helper; the calling test goes on after the failure is
    // recorded.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

FntrPreferences *openPreferences()
{
    FntrPreferences *window = FntrPreferences::obtain();
    window->showFront();
    // The window is returned even if it never became active; only a warning is printed.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("preferences window not active");
    return window;
}

template<typename T>
T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A user's pick with the keyboard: the combo box says it was activated.
void pick(QComboBox *combo, int row)
{
    // Home goes to row 0, then Down is pressed row times; row 2 takes Home and two Downs. Keyboard
    // moves make the combo box emit activated, as a user's pick does, which setCurrentIndex would
    // not.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Every character of the sample, with the family and size it is drawn in.
struct Run
{
    // First family of the fragment's format, or empty when none is set.
    QString family;
    // fontPointSize is 0 when the fragment sets no size.
    qreal points;
};

QList<Run> sampleRuns(const ChampTexte *sample)
{
    QList<Run> runs;
    // One Run per fragment, in document order.
    for (QTextBlock block = sample->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            runs.append({families.value(0), format.fontPointSize()});
        }
    }
    return runs;
}

bool sampleIsIn(const ChampTexte *sample, const QString &family, qreal points)
{
    const QList<Run> runs = sampleRuns(sample);
    // An empty sample never counts as matching.
    if (runs.isEmpty())
        return false;
    for (const Run &run : runs) {
        // Exact comparison; the expected sizes are whole numbers taken from the size popup's rows.
        if (run.family != family || run.points != points)
            return false;
    }
    return true;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void sampleText();
    void openingFont_data();
    void openingFont();
    void openingSize_data();
    void openingSize();
    void pickChangesGlobalsAndSample();
    void closing_data();
    void closing();
    void cancelKeepsPickForTyping();
    void reopeningShowsLastChoice();
    void mainWindowFontIsSaved();
    void menuCommandBringsSameWindow();
};

void TestPreferences::init()
{
    // Fonts are loaded and the state reset before Fonts is installed as the list, and the file is
    // removed last, so each test starts without a saved file.
    TestSupport::loadPhoneticFonts();
    TestSupport::resetProgramState();
    TestSupport::useFontList(Fonts);
    QFile::remove(prefsPath());
}

void TestPreferences::cleanup()
{
    // Preferences windows left open by a test are deleted before the next one.
    for (FntrPreferences *window : TestSupport::windowsOf<FntrPreferences>())
        delete window;
    TestSupport::resetProgramState();
    QFile::remove(prefsPath());
}

void TestPreferences::window()
{
    const FntrPreferences *prefs = openPreferences();
    QCOMPARE(prefs->size(), QSize(404, 316));
    // Equal minimum and maximum sizes make the window fixed at 404 by 316.
    QCOMPARE(prefs->minimumSize(), prefs->maximumSize());
    QCOMPARE(prefs->windowTitle(), QStringLiteral("Préférences"));
    QCOMPARE(prefs->windowModality(), Qt::NonModal);
    const Qt::WindowFlags flags = prefs->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Delete-on-close is what lets TestSupport::isGone see the window disappear after closing in
    // the tests below.
    QVERIFY(prefs->testAttribute(Qt::WA_DeleteOnClose));

    // Enregistrer is the default button, which is why Return saves in closing.
    QVERIFY(control<QPushButton>(prefs, "BtnEnregistrerPrefs")->isDefault());
    QVERIFY(!control<QPushButton>(prefs, "BtnAnnulerPrefs")->isDefault());
}

void TestPreferences::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("Enregistrer") << QStringLiteral("BtnEnregistrerPrefs") << QRect(252, 276, 132, 20)
                                 << QStringLiteral("Enregistrer");
    QTest::newRow("Annuler") << QStringLiteral("BtnAnnulerPrefs") << QRect(151, 276, 80, 20)
                             << QStringLiteral("Annuler");
    // The combo boxes and the sample have no text, so controls checks only their parent and
    // geometry.
    QTest::newRow("font popup") << QStringLiteral("MenuPolicePref") << QRect(46, 50, 246, 20)
                                << QString();
    QTest::newRow("size popup") << QStringLiteral("MenuTaillePref") << QRect(46, 116, 80, 20)
                                << QString();
    QTest::newRow("font label") << QStringLiteral("Label1") << QRect(46, 20, 153, 20)
                                << QStringLiteral("Police texte par défaut");
    QTest::newRow("size label") << QStringLiteral("Label2") << QRect(46, 84, 178, 20)
                                << QStringLiteral("Taille de police par défaut");
    QTest::newRow("sample") << QStringLiteral("ChampExemple") << QRect(20, 158, 364, 100)
                            << QString();
}

void TestPreferences::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    const FntrPreferences *prefs = openPreferences();
    const QWidget *widget = prefs->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), prefs);
    QCOMPARE(widget->geometry(), place);
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        // A button's text must fit with room to spare (strict <); a label's may fill its whole
        // width (<=).
        QVERIFY(button->fontMetrics().horizontalAdvance(text) < button->width());
    } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
    }
}

void TestPreferences::sampleText()
{
    // The sample as given, with its carriage return.
    QCOMPARE(FntrPreferences::SampleText,
             QString::fromUtf8("Portez ce whisky au juge blond qui fume.\x0d"
                               "\xc3\xa0 \xc3\x80 \xc3\xa9 \xc3\x89 \xc3\xaf  \xc3\x8f "
                               "\xc3\xb4 \xc3\x94 \xc3\xb9 \xc3\x99"));
    const FntrPreferences *prefs = openPreferences();
    const auto *sample = control<ChampTexte>(prefs, "ChampExemple");
    QVERIFY(sample->isReadOnly());
    // The sample's scroll bar is always shown, and the sample cannot be edited.
    QCOMPARE(sample->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Shown as two lines.
    const QTextDocument *document = sample->document();
    // The carriage return becomes a paragraph break, so the document holds two blocks.
    QCOMPARE(document->blockCount(), 2);
    QCOMPARE(document->firstBlock().text(), QStringLiteral("Portez ce whisky au juge blond qui fume."));
    QCOMPARE(document->lastBlock().text(), QStringLiteral("à À é É ï  Ï ô Ô ù Ù"));
}

void TestPreferences::openingFont_data()
{
    // fonts is the installed list, current the font before opening, row the expected popup row,
    // and currentAfter the font after opening.
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row");           // -1: the row of the family that draws it
    QTest::addColumn<QString>("currentAfter");
    const QStringList twice = {QStringLiteral("DejaVu Sans"), QStringLiteral("Charis SIL"),
                               QStringLiteral("Liberation Serif"), QStringLiteral("Charis SIL"),
                               QStringLiteral("Liberation Mono")};
    QTest::newRow("listed once") << Fonts << QStringLiteral("Charis SIL") << 2
                                 << QStringLiteral("Charis SIL");
    // "Charis SIL" appears at rows 1 and 3, and row 3 is the one expected.
    QTest::newRow("listed twice") << twice << QStringLiteral("Charis SIL") << 3
                                  << QStringLiteral("Charis SIL");
    QTest::newRow("first") << Fonts << QStringLiteral("DejaVu Sans") << 0 << QStringLiteral("DejaVu Sans");
    QTest::newRow("last") << Fonts << QStringLiteral("Liberation Mono") << 3
                          << QStringLiteral("Liberation Mono");
    // With no font set, row 0 is selected and the global takes its name, "DejaVu Sans".
    QTest::newRow("none yet") << Fonts << QString() << 0 << QStringLiteral("DejaVu Sans");
    // Names kept as they are until the user picks a row.
    QTest::newRow("alias") << Fonts << QStringLiteral("Helvetica") << -1
                           << QStringLiteral("Helvetica");
    QTest::newRow("not installed") << Fonts << QStringLiteral("Gone Sans") << -1
                                   << QStringLiteral("Gone Sans");
    QTest::newRow("other case") << Fonts << QStringLiteral("charis sil") << -1
                                << QStringLiteral("charis sil");
}

void TestPreferences::openingFont()
{
    QFETCH(QStringList, fonts);
    QFETCH(QString, current);
    QFETCH(int, row);
    QFETCH(QString, currentAfter);
    // The family the system actually uses for the name. For rows marked -1 it is appended if
    // missing, so the popup has a row to select.
    const QString drawn = QFontInfo(QFont(current)).family();
    if (row < 0 && !fonts.contains(drawn))
        fonts.append(drawn);
    TestSupport::useFontList(fonts);
    Module1::PoliceTexte = current;
    // Row 4 of the size popup is "16", the size the sample is checked in below.
    Module1::ItemTaillePolice = 4;

    const FntrPreferences *prefs = openPreferences();
    const auto *menu = control<QComboBox>(prefs, "MenuPolicePref");
    QStringList rows;
    for (int i = 0; i < menu->count(); ++i)
        rows.append(menu->itemText(i));
    QCOMPARE(rows, fonts);
    // For -1 rows the expected index is where the resolved family sits; the global itself keeps
    // the name as given.
    QCOMPARE(menu->currentIndex(), row >= 0 ? row : int(fonts.indexOf(drawn)));
    QCOMPARE(Module1::PoliceTexte, currentAfter);
    QVERIFY(sampleIsIn(control<ChampTexte>(prefs, "ChampExemple"), currentAfter, 16));
}

void TestPreferences::openingSize_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<qreal>("points");
    // current is the row stored in ItemTaillePolice, row the expected popup row and points the
    // sample size. Row 0 is 8 and row 13, the last, is 72.
    QTest::newRow("8") << qint64(0) << 0 << 8.0;
    QTest::newRow("12") << qint64(2) << 2 << 12.0;
    QTest::newRow("24") << qint64(7) << 7 << 24.0;
    QTest::newRow("72") << qint64(13) << 13 << 72.0;
    // 14 is one past the last of the 14 rows; like -1, it leaves the popup with no current row.
    QTest::newRow("past the end") << qint64(14) << -1 << 0.0;
    QTest::newRow("negative") << qint64(-1) << -1 << 0.0;
}

void TestPreferences::openingSize()
{
    QFETCH(qint64, current);
    QFETCH(int, row);
    QFETCH(qreal, points);
    Module1::PoliceTexte = QStringLiteral("Liberation Serif");
    Module1::ItemTaillePolice = current;

    const FntrPreferences *prefs = openPreferences();
    const auto *menu = control<QComboBox>(prefs, "MenuTaillePref");
    QStringList rows;
    for (int i = 0; i < menu->count(); ++i)
        rows.append(menu->itemText(i));
    QCOMPARE(rows, QStringList({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                                QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("28"),
                                QStringLiteral("32"), QStringLiteral("36"), QStringLiteral("48"),
                                QStringLiteral("60"), QStringLiteral("72")}));
    QCOMPARE(menu->currentIndex(), row);
    // A damaged row is left as it is until the user picks one.
    QCOMPARE(Module1::ItemTaillePolice, current);
    const auto *sample = control<ChampTexte>(prefs, "ChampExemple");
    // The sample size is only checked when a row is selected.
    if (row >= 0)
        QVERIFY(sampleIsIn(sample, QStringLiteral("Liberation Serif"), points));
}

void TestPreferences::pickChangesGlobalsAndSample()
{
    Module1::PoliceTexte = QStringLiteral("DejaVu Sans");
    // Row 2 is "12", so the sample opens at 12 points.
    Module1::ItemTaillePolice = 2;
    const FntrPreferences *prefs = openPreferences();
    const auto *sample = control<ChampTexte>(prefs, "ChampExemple");
    QVERIFY(sampleIsIn(sample, QStringLiteral("DejaVu Sans"), 12));

    // Row 1 of Fonts is "Liberation Serif"; the pick changes the global and the sample before
    // anything is saved.
    pick(control<QComboBox>(prefs, "MenuPolicePref"), 1);
    QCOMPARE(Module1::PoliceTexte, QStringLiteral("Liberation Serif"));
    QVERIFY(sampleIsIn(sample, QStringLiteral("Liberation Serif"), 12));

    // Row 11 is "48".
    pick(control<QComboBox>(prefs, "MenuTaillePref"), 11);
    QCOMPARE(Module1::ItemTaillePolice, qint64(11));
    QVERIFY(sampleIsIn(sample, QStringLiteral("Liberation Serif"), 48));

    // Nothing is written before "Enregistrer".
    QVERIFY(!QFile::exists(prefsPath()));
    // The sample's words stay as they were.
    QCOMPARE(sample->document()->blockCount(), 2);
    QCOMPARE(sample->document()->lastBlock().text(), QStringLiteral("à À é É ï  Ï ô Ô ù Ù"));
}

void TestPreferences::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("writes");
    QTest::newRow("Enregistrer") << QStringLiteral("BtnEnregistrerPrefs") << true;
    QTest::newRow("Return") << QStringLiteral("Return") << true;
    QTest::newRow("Annuler") << QStringLiteral("BtnAnnulerPrefs") << false;
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
}

void TestPreferences::closing()
{
    QFETCH(QString, how);
    // how names a button or a key, and writes says whether the file must change.
    QFETCH(bool, writes);
    // An earlier file: "DejaVu Sans", row 2.
    const QByteArray before = QByteArray("\x0b" "DejaVu Sans" "\x02\x00", 14);
    writePrefs(before);
    // Reads the file just written into the globals, so the window opens on it.
    Module1::LirePrefs();

    QPointer<FntrPreferences> prefs = openPreferences();
    // Row 2 of Fonts is "Charis SIL", and size row 9 is "32".
    pick(control<QComboBox>(prefs, "MenuPolicePref"), 2);
    pick(control<QComboBox>(prefs, "MenuTaillePref"), 9);

    if (how == QLatin1String("Return")) {
        // Key clicks go to the window: Return triggers the default Enregistrer button, and Escape
        // closes it like Annuler.
        QTest::keyClick(prefs, Qt::Key_Return);
    } else if (how == QLatin1String("Escape")) {
        QTest::keyClick(prefs, Qt::Key_Escape);
    } else {
        QTest::mouseClick(prefs->findChild<QPushButton *>(how), Qt::LeftButton);
    }
    QVERIFY(TestSupport::isGone(prefs));

    // Length, the name in UTF-8, the row as a little-endian 16-bit integer.
    const QByteArray chosen = QByteArray("\x0a" "Charis SIL" "\x09\x00", 13);
    QCOMPARE(readPrefs(), writes ? chosen : before);
    // Nothing is restored either way.
    QCOMPARE(Module1::PoliceTexte, QStringLiteral("Charis SIL"));
    QCOMPARE(Module1::ItemTaillePolice, qint64(9));
}

void TestPreferences::cancelKeepsPickForTyping()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    auto *field = control<ChampTexte>(main, "ChampTexte");
    const auto *menuPolices = control<QComboBox>(main, "MenuPolices");
    // The main window's font popup must show a font other than the one picked later, so a change
    // would be visible.
    const QString before = menuPolices->currentText();
    QVERIFY(!before.isEmpty());
    const QString picked = QStringLiteral("Charis SIL");
    QVERIFY(before != picked);

    QPointer<FntrPreferences> prefs = openPreferences();
    auto *menu = control<QComboBox>(prefs, "MenuPolicePref");
    const int row = menu->findText(picked);
    QVERIFY(row >= 0);
    pick(menu, row);
    QTest::mouseClick(control<QPushButton>(prefs, "BtnAnnulerPrefs"), Qt::LeftButton);
    QVERIFY(TestSupport::isGone(prefs));
    // Annuler writes no file.
    QVERIFY(!QFile::exists(prefsPath()));

    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    field->setFocus();
    QTest::keyClick(field, 'x');
    QCOMPARE(field->contents(), QStringLiteral("x"));
    QTextCursor cursor(field->document());
    // Position 1 reads the format of the "x" just typed.
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().fontFamilies().toStringList().value(0), picked);
    // The typed text uses the picked font, while the main window's popup still shows its earlier
    // choice.
    QCOMPARE(menuPolices->currentText(), before);
}

void TestPreferences::reopeningShowsLastChoice()
{
    Module1::PoliceTexte = QStringLiteral("DejaVu Sans");
    Module1::ItemTaillePolice = 2;
    QPointer<FntrPreferences> prefs = openPreferences();
    // Row 3 is "Liberation Mono" and size row 5 is "18".
    pick(control<QComboBox>(prefs, "MenuPolicePref"), 3);
    pick(control<QComboBox>(prefs, "MenuTaillePref"), 5);
    QTest::keyClick(prefs, Qt::Key_Escape);
    QVERIFY(TestSupport::isGone(prefs));

    // Reopened after Escape, the window shows the globals changed by the picks.
    prefs = openPreferences();
    QCOMPARE(control<QComboBox>(prefs, "MenuPolicePref")->currentText(),
             QStringLiteral("Liberation Mono"));
    QCOMPARE(control<QComboBox>(prefs, "MenuTaillePref")->currentText(), QStringLiteral("18"));
    QVERIFY(sampleIsIn(control<ChampTexte>(prefs, "ChampExemple"),
                       QStringLiteral("Liberation Mono"), 18));
}

void TestPreferences::mainWindowFontIsSaved()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    auto *menuPolices = control<QComboBox>(main, "MenuPolices");
    const int row = menuPolices->findText(QStringLiteral("Liberation Serif"));
    QVERIFY(row >= 0);
    // A keyboard pick in the main window's popup, so the combo box emits activated and the global
    // changes.
    menuPolices->setFocus();
    QTest::keyClick(menuPolices, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(menuPolices, Qt::Key_Down);
    QCOMPARE(Module1::PoliceTexte, QStringLiteral("Liberation Serif"));

    QPointer<FntrPreferences> prefs = openPreferences();
    QCOMPARE(control<QComboBox>(prefs, "MenuPolicePref")->currentText(),
             QStringLiteral("Liberation Serif"));
    QTest::mouseClick(control<QPushButton>(prefs, "BtnEnregistrerPrefs"), Qt::LeftButton);
    QVERIFY(TestSupport::isGone(prefs));
    // Skips the length byte; "Liberation Serif" is exactly 16 characters.
    QCOMPARE(readPrefs().mid(1, 16), QByteArray("Liberation Serif"));
}

void TestPreferences::menuCommandBringsSameWindow()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    QAction *command = MenuBar1::instance()->item(QStringLiteral("FichierPréférences"));
    QVERIFY(command);
    command->trigger();
    // The menu command opens exactly one preferences window.
    QCOMPARE(TestSupport::windowsOf<FntrPreferences>().size(), 1);
    FntrPreferences *prefs = TestSupport::windowsOf<FntrPreferences>().first();
    QVERIFY(QTest::qWaitForWindowActive(prefs));
    auto *menu = control<QComboBox>(prefs, "MenuTaillePref");
    // Row 8 is "28"; the pick is made before the window is raised again.
    pick(menu, 8);

    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    // Triggered again while the main window is active, the command must bring back the same window
    // and not create a second one.
    command->trigger();
    QCOMPARE(TestSupport::windowsOf<FntrPreferences>(), QList<FntrPreferences *>{prefs});
    QVERIFY(QTest::qWaitForWindowActive(prefs));
    // Not refilled: the choice made so far is still there.
    QCOMPARE(menu->currentIndex(), 8);
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
