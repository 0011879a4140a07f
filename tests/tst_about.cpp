// SPDX-License-Identifier: GPL-3.0-or-later
// The about window: its controls, version text, contact link, and the
// picture loaded once for the whole run.

#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/klavoria_config.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrKlavoria.h"
#include "windows/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Catches what the program asks the system to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL passed to open, in call order. The link test expects exactly one.
    QList<QUrl> urls;

public Q_SLOTS:
    // This is a slot because setUrlHandler calls it by the name "open" through the meta-object
    // system.
    void open(const QUrl &url) { urls.append(url); }
};

// Waiting for activation lets the key and mouse events of the tests reach this window. A failed
// wait only warns, leaving the assertions to report it.
FntrAPropos *openAbout()
{
    FntrAPropos *window = FntrAPropos::obtain();
    window->showFront();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("about window not active");
    return window;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void textsFit();
    void versionText();
    void link_data();
    void link();
    void keysClose_data();
    void keysClose();
    void pictureLoadedOnce();
    void menuCommandBringsSameWindow();
    void programIcon();
};

void TestAbout::init()
{
    // Registering the fonts before each row makes sizes and text widths be measured with the
    // program's own fonts. loadPhoneticFonts does the work only on its first call.
    TestSupport::loadPhoneticFonts();
}

void TestAbout::cleanup()
{
    // Rows that leave the about window open must not hand it to the next row. resetProgramState
    // then removes the main window and clears the globals.
    for (FntrAPropos *window : TestSupport::windowsOf<FntrAPropos>())
        delete window;
    TestSupport::resetProgramState();
}

void TestAbout::window()
{
    const FntrAPropos *about = openAbout();
    QCOMPARE(about->size(), QSize(427, 232));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QVERIFY(about->windowTitle().isEmpty());
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowModality(), Qt::NonModal);
    const Qt::WindowFlags flags = about->windowFlags();
    // The customize hint with none of the button hints gives a title bar without close, minimize
    // or maximize buttons, so the window is closed only through its own button or keys.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // With this attribute, closing destroys the window; keysClose and pictureLoadedOnce check that
    // through isGone.
    QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
}

void TestAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // Each rect is x, y, width and height relative to the about window itself, which controls
    // checks by requiring that window as the parent.
    QTest::newRow("Vu") << QStringLiteral("PushButton1") << QRect(322, 187, 69, 20);
    QTest::newRow("credit 1") << QStringLiteral("StaticText1") << QRect(155, 14, 252, 49);
    QTest::newRow("credit 2") << QStringLiteral("StaticText2") << QRect(163, 96, 236, 59);
    QTest::newRow("picture") << QStringLiteral("Canvas1") << QRect(8, 7, 143, 148);
    QTest::newRow("e-mail") << QStringLiteral("StaticText3") << QRect(163, 59, 236, 25);
    QTest::newRow("version") << QStringLiteral("StaticText4") << QRect(28, 185, 151, 24);
}

void TestAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    const FntrAPropos *about = openAbout();
    const QWidget *control = about->findChild<QWidget *>(name);
    QVERIFY(control);
    // Geometry is relative to the parent, so this check must pass first for the rect comparison to
    // mean anything.
    QCOMPARE(control->parentWidget(), about);
    QCOMPARE(control->geometry(), place);
}

void TestAbout::textsFit()
{
    const FntrAPropos *about = openAbout();
    // Wrapped labels must fit their height at their current width, single-line labels must fit
    // their width, and every label must hold one line of its font. Empty labels, such as the
    // picture, are skipped.
    for (const QLabel *label : about->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->objectName()));
        } else {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        }
        QVERIFY2(label->fontMetrics().height() <= label->height(), qPrintable(label->objectName()));
    }
    const auto *vu = about->findChild<QPushButton *>(QStringLiteral("PushButton1"));
    QCOMPARE(vu->text(), QStringLiteral("Vu"));
    // The comparison is strictly less, so the caption needs some room beyond its own text.
    QVERIFY(vu->fontMetrics().horizontalAdvance(vu->text()) < vu->width());
    // The credits name no person: they are the program's own words.
    for (const char *name : {"StaticText1", "StaticText2"}) {
        const auto *credit = about->findChild<QLabel *>(QLatin1String(name));
        QVERIFY(!credit->text().isEmpty());
        // Masking with the horizontal-centre flag checks only horizontal centring, whatever
        // vertical alignment is set.
        QCOMPARE(credit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }
}

void TestAbout::versionText()
{
    const FntrAPropos *about = openAbout();
    const auto *version = about->findChild<QLabel *>(QStringLiteral("StaticText4"));
    QCOMPARE(version->text(), QStringLiteral("Version 3.2.4 (64 bits)"));
    QVERIFY(version->font().italic());
    QVERIFY(!version->wordWrap());
}

void TestAbout::link_data()
{
    QTest::addColumn<QPoint>("release");
    // Both rows expect the same single mailto URL, so the link must open on release even when the
    // pointer has left the label. (-60, 90) lies left of and below the 236×25 label.
    QTest::newRow("on the label") << QPoint(100, 10);
    QTest::newRow("off the label") << QPoint(-60, 90);
}

void TestAbout::link()
{
    QFETCH(QPoint, release);
    UrlCatcher catcher;
    // With a handler set for mailto, QDesktopServices sends such URLs to catcher.open instead of
    // to a mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const FntrAPropos *about = openAbout();
    auto *link = about->findChild<QLabel *>(QStringLiteral("StaticText3"));
    const QString address = QString::fromUtf8(KlavoriaConfig::ContactEmail);
    QCOMPARE(link->text(), address);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(link->font().underline());

    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(100, 10));
    // A press alone must open nothing.
    QVERIFY(catcher.urls.isEmpty());
    QTest::mouseRelease(link, Qt::LeftButton, {}, release);
    // The handler is unset before the comparison because a failing QCOMPARE returns at once. That
    // would leave the handler pointing at the catcher after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:") + address)});
}

void TestAbout::keysClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // Enter is the keypad key; both it and Return close the window, and an ordinary letter must
    // not.
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
}

void TestAbout::keysClose()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    const QPointer<QWidget> about = openAbout();
    QTest::keyClick(about, Qt::Key(key));
    // isGone first runs the posted deferred deletions, since a window with WA_DeleteOnClose is
    // destroyed only after its close event.
    QCOMPARE(TestSupport::isGone(about), closes);
}

void TestAbout::pictureLoadedOnce()
{
    QPointer<QWidget> about = openAbout();
    const QPixmap first = about->findChild<QLabel *>(QStringLiteral("Canvas1"))->pixmap();
    QVERIFY(!first.isNull());
    // The pixmap must be at least the 143×148 size that controls_data expects for Canvas1.
    QVERIFY(first.width() >= 143 && first.height() >= 148);
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("Canvas1"))->focusPolicy(), Qt::NoFocus);

    // Clicking the Vu button closes the window, and isGone then confirms that it was destroyed.
    QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("PushButton1")),
                      Qt::LeftButton);
    QVERIFY(TestSupport::isGone(about));

    // The new window is built after the first was destroyed, yet it must show the same pixmap and
    // still set the version text.
    about = openAbout();
    const QPixmap second = about->findChild<QLabel *>(QStringLiteral("Canvas1"))->pixmap();
    // The same loaded picture, not a second load of the same file.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("StaticText4"))->text(),
             QStringLiteral("Version 3.2.4 (64 bits)"));
}

void TestAbout::menuCommandBringsSameWindow()
{
    // openMainWindow goes through resetProgramState, which attaches the menu bar, so the command
    // can be looked up below.
    QWidget *main = TestSupport::openMainWindow();
    QAction *command = MenuBar1::instance()->item(QStringLiteral("AProposDe"));
    QVERIFY(command);
    command->trigger();
    // The first trigger must create exactly one about window.
    QCOMPARE(TestSupport::windowsOf<FntrAPropos>().size(), 1);
    FntrAPropos *about = TestSupport::windowsOf<FntrAPropos>().first();
    QVERIFY(QTest::qWaitForWindowActive(about));

    // Moving activation to the main window first means the second trigger must bring the existing
    // about window forward. The list comparison demands that same pointer and no other.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    command->trigger();
    QCOMPARE(TestSupport::windowsOf<FntrAPropos>(), QList<FntrAPropos *>{about});
    QVERIFY(QTest::qWaitForWindowActive(about));
}

void TestAbout::programIcon()
{
    // Both pictures are resources of the library, loaded without any set-up.
    const QIcon icon = ProgramIcon::icon();
    QVERIFY(!icon.isNull());
    // The 256×256 entry must be among the icon's ready sizes, not one scaled on request.
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    const QImage picture(QStringLiteral(":/Icône Klavoria 100.png"));
    // The picture must be at least as large as the Canvas1 label that shows it.
    QVERIFY(picture.width() >= 143 && picture.height() >= 148);
    // Transparent around the key, opaque on it.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
}

// QTEST_MAIN creates the QApplication and runs each private slot as a test, with init and cleanup
// around every data row.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
