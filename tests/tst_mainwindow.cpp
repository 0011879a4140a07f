// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's composition and the state in which it opens.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

// Widgets are found by object name and their positions, captions and states are read directly, so
// renaming a widget breaks these tests. cleanup resets program state and deletes the preferences
// file, so each test starts without one.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Follows the start-up order: reset, install the given list as the system's font list, run the
    // phonetic-font check, read preferences only if asked, then obtain and show the window. When
    // readPrefs is false, the preference globals stay as the reset left them.
    static FntrKlavoria *openWith(const QStringList &fonts, bool readPrefs)
    {
        TestSupport::resetProgramState();
        TestSupport::useFontList(fonts);
        Module1::TestPolices();
        if (readPrefs)
            Module1::LirePrefs();
        FntrKlavoria *window = FntrKlavoria::obtain();
        window->showFront();
        return window;
    }

    template<typename T>
    static T *child(const QWidget *window, const char *name)
    {
        // Returns null if no child has that name or if the child with that name is not of type T.
        return window->findChild<T *>(QLatin1String(name));
    }

    static QString prefsPath()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("Prefs Klavoria.klav"));
    }

    // A preferences file as the program writes it, built by hand: length
    // byte, UTF-8 name, little-endian 16-bit row.
    static void writePrefs(const QByteArray &name, qint16 row)
    {
        // The folder is created first; otherwise opening the file for writing fails when the
        // config folder does not exist yet.
        QDir().mkpath(QFileInfo(prefsPath()).path());
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes;
        // The length is one byte, so only the name's size modulo 256 is stored. An empty name
        // writes a single zero byte.
        bytes.append(char(name.size()));
        bytes.append(name);
        // The row is written low byte first. Row 7 gives 07 00, row 13 gives 0D 00, and -1 gives
        // FF FF.
        bytes.append(char(row & 0xFF));
        bytes.append(char((row >> 8) & 0xFF));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::loadPhoneticFonts(); }
    void cleanup()
    {
        TestSupport::resetProgramState();
        QFile::remove(prefsPath());
    }

    void controlPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // A null string stands for no caption or no tooltip; QString compares it equal to the
        // empty string that toolTip() returns.
        const QString none;
        QTest::newRow("ChampTexte") << "ChampTexte" << QRect(20, 69, 680, 130) << none << none;
        QTest::newRow("GroupBox1") << "GroupBox1" << QRect(20, 7, 167, 51) << "Police phonétique" << none;
        QTest::newRow("BtnPolFra") << "BtnPolFra" << QRect(29, 30, 73, 20) << "Française" << none;
        QTest::newRow("BtnPolAng") << "BtnPolAng" << QRect(114, 30, 69, 20) << "Anglaise" << none;
        QTest::newRow("BtnCopier") << "BtnCopier" << QRect(446, 474, 84, 20) << "Copier" << none;
        QTest::newRow("BtnImprimer") << "BtnImprimer" << QRect(538, 474, 84, 20) << "Imprimer" << none;
        QTest::newRow("MenuPolices") << "MenuPolices" << QRect(400, 38, 192, 19) << none << none;
        QTest::newRow("MenuTaille") << "MenuTaille" << QRect(533, 7, 59, 19) << "12" << none;
        QTest::newRow("MenuCouleur") << "MenuCouleur" << QRect(604, 7, 96, 19) << "Noir" << none;
        QTest::newRow("BtnToutEffacer") << "BtnToutEffacer" << QRect(199, 8, 98, 20) << "Tout effacer"
                                        << "Efface le contenu du champ, sans changer les réglages";
        QTest::newRow("BtnQuitter") << "BtnQuitter" << QRect(631, 474, 69, 20) << "Quitter" << none;
        QTest::newRow("PagePanel2") << "PagePanel2" << QRect(11, 459, 284, 54) << none << none;
        QTest::newRow("PagePanel1") << "PagePanel1" << QRect(11, 207, 698, 249) << none << none;
        QTest::newRow("BtnGras") << "BtnGras" << QRect(604, 34, 24, 24) << "G" << none;
        QTest::newRow("BtnItalique") << "BtnItalique" << QRect(640, 34, 24, 24) << "I" << none;
        QTest::newRow("BtnSouligne") << "BtnSouligne" << QRect(676, 34, 24, 24) << "S" << none;
        QTest::newRow("Label1") << "Label1" << QRect(408, 15, 100, 20) << "Police de texte" << none;
        QTest::newRow("BtnStandard") << "BtnStandard" << QRect(199, 34, 147, 24) << "Réglages par défaut"
                                     << "Applique les réglages définis dans le menu Préférences...";
        QTest::newRow("GroupBox2") << "GroupBox2" << QRect(20, 217, 290, 230) << "Voyelles" << none;
        QTest::newRow("GroupBox3") << "GroupBox3" << QRect(356, 217, 344, 160) << "Consonnes" << none;
        QTest::newRow("GroupBox4") << "GroupBox4" << QRect(534, 377, 167, 70) << "Autres" << none;
        QTest::newRow("GroupBox5") << "GroupBox5" << QRect(356, 377, 167, 70) << "Semi-consonnes" << none;
        // GroupBox6 and GroupBox2 share one rectangle, one with English and one with French
        // captions.
        QTest::newRow("GroupBox6") << "GroupBox6" << QRect(20, 217, 290, 230) << "Vowels" << none;
        QTest::newRow("GroupBox7") << "GroupBox7" << QRect(356, 217, 344, 230) << "Consonants" << none;
    }

    // Each row names one widget. Its caption is read as a button's text, a label's text, a group
    // box's title, or a combo's current text.
    void controlPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        const FntrKlavoria *window = TestSupport::openMainWindow();
        const QWidget *widget = window->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(TestSupport::contentRect(widget), rect);
        QCOMPARE(widget->toolTip(), toolTip);
        QString shown;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            shown = button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            shown = label->text();
        else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            shown = box->title();
        else if (const auto *combo = qobject_cast<const QComboBox *>(widget); combo && !text.isEmpty())
            shown = combo->currentText();
        QCOMPARE(shown, text);
        // Whatever the interface font, a caption must fit its control.
        if (!text.isEmpty() && !qobject_cast<const QComboBox *>(widget)) {
            const int needed = QFontMetrics(widget->font()).horizontalAdvance(text);
            QVERIFY2(needed <= widget->width(), qPrintable(QStringLiteral("%1 px").arg(needed)));
        }
    }

    void windowFrame()
    {
        FntrKlavoria *window = TestSupport::openMainWindow();
        QCOMPARE(window->centralWidget()->size(), QSize(720, 520));
        QCOMPARE(window->windowTitle(), QString());
        // Equal minimum and maximum sizes fix the window's size. The flag checks allow only a
        // minimize button in the frame.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        // obtain returns the same window every time, and that window uses the menu bar singleton.
        QCOMPARE(FntrKlavoria::obtain(), window);
        QCOMPARE(window->menuBar(), MenuBar1::instance());
    }

    void textFieldLook()
    {
        const FntrKlavoria *window = TestSupport::openMainWindow();
        const auto *field = child<ChampTexte>(window, "ChampTexte");
        QCOMPARE(field->palette().color(QPalette::Base), QColor(254, 254, 254));
        QCOMPARE(field->palette().color(QPalette::Text), QColor(1, 1, 1));
        QCOMPARE(field->font().family(), QStringLiteral("Helvetica"));
        QCOMPARE(field->font().pointSize(), 12);
        QCOMPARE(field->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(field->tabChangesFocus());
        QVERIFY(!field->isReadOnly());
        // The inactive highlight matches the active one, so a selection keeps its colour when the
        // window loses focus.
        QCOMPARE(field->palette().color(QPalette::Inactive, QPalette::Highlight),
                 field->palette().color(QPalette::Active, QPalette::Highlight));
    }

    // Walks nextInFocusChain from the field until it reaches the field again. Only widgets that
    // take Tab focus and are visible and enabled are kept. The loop ends only when the chain
    // returns to ChampTexte.
    void tabOrder()
    {
        const FntrKlavoria *window = TestSupport::openMainWindow();
        const QStringList expected = {"ChampTexte", "BtnPolFra", "BtnCopier", "BtnImprimer", "MenuPolices",
                                      "MenuTaille", "MenuCouleur", "BtnToutEffacer", "BtnQuitter"};
        QWidget *widget = child<QWidget>(window, "ChampTexte");
        QStringList chain;
        do {
            if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(window) && widget->isEnabled())
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget->objectName() != QStringLiteral("ChampTexte"));
        chain.removeAll(QStringLiteral("BtnPolAng")); // one stop for the radio group
        chain.removeAll(QString());                     // the field's scroll bar and viewport
        QCOMPARE(chain, expected);
        // The style toggles and the defaults button take no focus, so clicking them leaves focus
        // in the field.
        for (const char *name : {"BtnGras", "BtnItalique", "BtnSouligne", "BtnStandard"})
            QCOMPARE(child<QWidget>(window, name)->focusPolicy(), Qt::NoFocus);
    }

    void openingState_data()
    {
        QTest::addColumn<bool>("orta");
        QTest::addColumn<bool>("ortaGB");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("francaiseEnabled");
        QTest::addColumn<bool>("anglaiseEnabled");
        QTest::addColumn<bool>("francaiseSelected");
        // With only OrtavineGB, page 1 is shown and the French button is disabled and unchecked.
        // Both rows that lack a font skip the preferences.
        QTest::newRow("both") << true << true << 0 << true << true << true;
        QTest::newRow("only Ortavine") << true << false << 0 << true << false << true;
        QTest::newRow("only OrtavineGB") << false << true << 1 << false << true << false;
    }

    void openingState()
    {
        QFETCH(bool, orta);
        QFETCH(bool, ortaGB);
        QFETCH(int, page);
        QFETCH(bool, francaiseEnabled);
        QFETCH(bool, anglaiseEnabled);
        QFETCH(bool, francaiseSelected);
        // Two ordinary fonts come first, so the fonts popup must have 2 rows plus one per phonetic
        // font, for example 4 in the "both" row.
        QStringList fonts = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};
        if (orta)
            fonts << QStringLiteral("Ortavine");
        if (ortaGB)
            fonts << QStringLiteral("OrtavineGB");
        // The alert path reads no preferences; the normal one does.
        const FntrKlavoria *window = openWith(fonts, orta && ortaGB);

        QCOMPARE(child<QStackedWidget>(window, "PagePanel1")->currentIndex(), page);
        QCOMPARE(child<QStackedWidget>(window, "PagePanel2")->currentIndex(), page);
        QCOMPARE(child<QRadioButton>(window, "BtnPolFra")->isEnabled(), francaiseEnabled);
        QCOMPARE(child<QRadioButton>(window, "BtnPolAng")->isEnabled(), anglaiseEnabled);
        QCOMPARE(child<QRadioButton>(window, "BtnPolFra")->isChecked(), francaiseSelected);
        QCOMPARE(child<QRadioButton>(window, "BtnPolAng")->isChecked(), !francaiseSelected);
        QCOMPARE(child<QComboBox>(window, "MenuPolices")->count(), fonts.size());
        // Size row 2 is the design default, which controlPlaces shows as "12". The global must
        // hold the same row.
        QCOMPARE(child<QComboBox>(window, "MenuTaille")->currentIndex(), 2);
        QCOMPARE(Module1::ItemTaillePolice, 2);
        QCOMPARE(child<QComboBox>(window, "MenuCouleur")->currentText(), QStringLiteral("Noir"));
        for (const char *name : {"BtnGras", "BtnItalique", "BtnSouligne"})
            QVERIFY(!child<QPushButton>(window, name)->isChecked());
        QVERIFY(child<ChampTexte>(window, "ChampTexte")->toPlainText().isEmpty());
        // The label is checked in pixels, not points, so its size does not follow the screen's
        // resolution.
        QCOMPARE(child<QLabel>(window, "Label1")->font().pixelSize(), 10);

        if (orta && ortaGB) {
            // "Helvetica" is only an alias here: the popup shows what draws it.
            QCOMPARE(Module1::PoliceTexte, QStringLiteral("Helvetica"));
            QCOMPARE(child<QComboBox>(window, "MenuPolices")->currentText(),
                     QFontInfo(QFont(QStringLiteral("Helvetica"))).family());
        } else {
            // Preferences unread: the first installed font becomes the text font.
            QCOMPARE(Module1::PoliceTexte, QStringLiteral("DejaVu Sans"));
            QCOMPARE(child<QComboBox>(window, "MenuPolices")->currentIndex(), 0);
        }
    }

    void openingInsertionAttributes()
    {
        const FntrKlavoria *window = TestSupport::openMainWindow();
        const auto *field = child<ChampTexte>(window, "ChampTexte");
        const QTextCharFormat format = field->currentCharFormat();
        QCOMPARE(format.foreground().color(), QColor(1, 1, 1));
        QCOMPARE(format.fontWeight(), int(QFont::Normal));
        QVERIFY(!format.fontItalic());
        QVERIFY(!format.fontUnderline());
    }

    // The first keys clicked and the first letters typed agree with what the
    // popups show, whatever size the preferences give.
    void firstKeysTakeTheToolbar_data()
    {
        QTest::addColumn<qint16>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("row 7") << qint16(7) << QStringLiteral("24");
        QTest::newRow("row 13") << qint16(13) << QStringLiteral("72");
        QTest::newRow("row 0 counts as unset") << qint16(0) << QStringLiteral("12");
    }

    // Preferences name the second font database family and a size row. Rows 7 and 13 show 24 and
    // 72, and row 0 falls back to 12. Every character, whether clicked or typed afterwards, must
    // get that size, colour (1,1,1) and plain style.
    void firstKeysTakeTheToolbar()
    {
        QFETCH(qint16, row);
        QFETCH(QString, shown);
        QVERIFY(TestSupport::loadPhoneticFonts());
        // value(1) gives an empty string when fewer than two families exist, which the next check
        // rejects.
        const QString family = QFontDatabase::families().value(1);
        QVERIFY(!family.isEmpty());
        writePrefs(family.toUtf8(), row);
        FntrKlavoria *window = TestSupport::openMainWindow();
        QCOMPARE(child<QComboBox>(window, "MenuTaille")->currentText(), shown);
        QCOMPARE(child<QComboBox>(window, "MenuPolices")->currentText(), family);

        auto *field = child<ChampTexte>(window, "ChampTexte");
        field->setFocus();
        // [ b ɔ̃ ʒ u ʁ ] and then a word typed in the field.
        for (const char *key : {"BtnCrochetG", "BevelButton20", "BevelButton15", "BevelButton28",
                                "BevelButton8", "BevelButton33", "BtnCrochetD"})
            QTest::mouseClick(child<QPushButton>(window, key), Qt::LeftButton);
        // characterCount includes the final paragraph separator, so subtracting 1 gives the
        // characters the keys produced. Seven symbols give 7, and after " bonjour" (8 characters)
        // the size must be 15.
        const int symbols = field->document()->characterCount() - 1;
        QTest::keyClicks(field, QStringLiteral(" bonjour"));
        QCOMPARE(field->toPlainText().size(), symbols + 8);

        // A cursor's charFormat is the format of the character just before it, so positions 1 to
        // size cover each character once.
        for (int at = 1; at <= field->toPlainText().size(); ++at) {
            QTextCursor probe(field->document());
            probe.setPosition(at);
            const QTextCharFormat format = probe.charFormat();
            const QString where = QStringLiteral("character %1 of \"%2\"").arg(at).arg(field->toPlainText());
            QVERIFY2(format.fontPointSize() == shown.toDouble(),
                     qPrintable(where + QStringLiteral(": %1 pt").arg(format.fontPointSize())));
            QVERIFY2(format.foreground().color() == QColor(1, 1, 1), qPrintable(where));
            QVERIFY2(format.fontWeight() == QFont::Normal && !format.fontItalic()
                         && !format.fontUnderline(),
                     qPrintable(where));
            // Characters up to the last clicked symbol must use Ortavine; the rest must use the
            // family from the preferences.
            QCOMPARE(format.fontFamilies().toStringList().value(0),
                     at <= symbols ? QStringLiteral("Ortavine") : family);
        }
    }

    // An empty name in the file means the first installed font, as when the
    // preferences are not read at all; "Réglages par défaut" gives it too.
    void emptyFontNameGivesTheFirstFont()
    {
        // An empty name and row 5 are written as the bytes 00 05 00.
        writePrefs(QByteArray(), 5);
        const QStringList fonts = {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Sans"),
                                   QStringLiteral("Ortavine"), QStringLiteral("OrtavineGB")};
        FntrKlavoria *window = openWith(fonts, true);
        QCOMPARE(Module1::PoliceTexte, fonts.first());
        QCOMPARE(Module1::PoliceDefautPref, fonts.first());
        auto *popup = child<QComboBox>(window, "MenuPolices");
        QCOMPARE(popup->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(window, "MenuTaille")->currentIndex(), 5);

        popup->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        Q_EMIT popup->activated(1);
        QCOMPARE(Module1::PoliceTexte, fonts.at(1));
        // The defaults button brings back PoliceDefautPref, which is the first installed font
        // here. The popup returns to row 0.
        QTest::mouseClick(child<QPushButton>(window, "BtnStandard"), Qt::LeftButton);
        QCOMPARE(Module1::PoliceTexte, fonts.first());
        QCOMPARE(popup->currentIndex(), 0);
    }

    // In-range rows such as 5 and 13 are shown as given. Row 0 shows 2 and is written back as 2.
    // Rows outside the popup, such as 40 or -1, show row 2 but leave the global unchanged.
    void openingSizeRows_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<int>("shown");
        QTest::addColumn<qint64>("after");
        QTest::newRow("row 0 counts as unset") << qint64(0) << 2 << qint64(2);
        QTest::newRow("row 5") << qint64(5) << 5 << qint64(5);
        QTest::newRow("last row") << qint64(13) << 13 << qint64(13);
        QTest::newRow("out of range keeps the design row") << qint64(40) << 2 << qint64(40);
        QTest::newRow("negative keeps the design row") << qint64(-1) << 2 << qint64(-1);
    }

    // The globals are set directly, with no file, before obtain builds the window. The window is
    // checked without being shown.
    void openingSizeRows()
    {
        QFETCH(qint64, row);
        QFETCH(int, shown);
        QFETCH(qint64, after);
        TestSupport::resetProgramState();
        TestSupport::useFontList(TestSupport::workingFontList());
        Module1::TestPolices();
        Module1::PoliceTexte = QStringLiteral("Ortavine");
        Module1::ItemTaillePolice = row;
        const FntrKlavoria *window = FntrKlavoria::obtain();
        QCOMPARE(child<QComboBox>(window, "MenuTaille")->currentIndex(), shown);
        QCOMPARE(Module1::ItemTaillePolice, after);
        QCOMPARE(child<QComboBox>(window, "MenuPolices")->currentText(), QStringLiteral("Ortavine"));
    }

    // The installed families as the system lists them, unsorted, phonetic
    // fonts included.
    void fontRowsInTheSystemsOrder()
    {
        const QStringList fonts = {QStringLiteral("Zilla Slab"), QStringLiteral("OrtavineGB"),
                                   QStringLiteral("DejaVu Sans"), QStringLiteral("Ortavine"),
                                   QStringLiteral("Abyssinica SIL")};
        const FntrKlavoria *window = openWith(fonts, false);
        const auto *popup = child<QComboBox>(window, "MenuPolices");
        QStringList rows;
        for (int i = 0; i < popup->count(); ++i)
            rows.append(popup->itemText(i));
        // List equality means any sorting, dropped family or added row fails.
        QCOMPARE(rows, fonts);
    }

    // A text font missing from the list leaves the popup with no current row (-1) and the global
    // name unchanged; it does not fall back to the first font.
    void unknownFontShowsNoRow()
    {
        TestSupport::resetProgramState();
        TestSupport::useFontList({QStringLiteral("Ortavine"), QStringLiteral("OrtavineGB")});
        Module1::TestPolices();
        Module1::PoliceTexte = QStringLiteral("Police Disparue");
        const FntrKlavoria *window = FntrKlavoria::obtain();
        QCOMPARE(child<QComboBox>(window, "MenuPolices")->currentIndex(), -1);
        QCOMPARE(Module1::PoliceTexte, QStringLiteral("Police Disparue"));
    }
};

// Creates the application object and runs the private slots in order, with cleanup after each test
// function and each data row.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
