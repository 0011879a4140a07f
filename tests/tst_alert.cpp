// SPDX-License-Identifier: GPL-3.0-or-later
// The missing-font alert: its window, its texts in the three cases, its link
// and its button.

#include "settings/Module1.h"
#include "support/TestSupport.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/LinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "settings/klavoria_config.h"

namespace {

// Stands in for the web browser while it exists.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Registers this object as the handler for every URL of the given scheme, so that
    // QDesktopServices::openUrl calls the open slot here instead of starting a browser. The slot
    // is found by its name, so renaming open stops the capture.
    explicit UrlCatcher(const QString &scheme)
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    // Removes the handler when the catcher goes out of scope, so later tests no longer send URLs
    // to an object that has been destroyed.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    // Every URL delivered, in order. The tests compare it with a one-element list, so a second
    // delivery of the same URL also fails.
    QList<QUrl> opened;

private:
    QString m_scheme;

public Q_SLOTS:
    // Must stay a slot, because setUrlHandler invokes it by name.
    void open(const QUrl &url) { opened.append(url); }
};

struct Case
{
    bool orta;
    bool ortaGB;
};

} // namespace

class TestAlert : public QObject
{
    Q_OBJECT

private:
    // Sets both font flags before obtaining the alert, so whatever reads them sees this test's
    // case. Because cleanup deletes the alert after every test, each call here starts with no
    // alert. If the window is not exposed, only a warning is printed and the test goes on.
    FntrAlerte *openAlert(bool orta, bool ortaGB)
    {
        Module1::Orta = orta;
        Module1::OrtaGB = ortaGB;
        FntrAlerte *alert = FntrAlerte::obtain();
        alert->showFront();
        if (!QTest::qWaitForWindowExposed(alert))
            qWarning("alert not exposed");
        return alert;
    }

    template<typename T>
    static T *control(QWidget *window, const char *name)
    {
        // Finds any descendant with that object name, or returns null if there is none.
        return window->findChild<T *>(QLatin1String(name));
    }

private Q_SLOTS:
    // Runs once, before any test, so that every test measures with the phonetic fonts loaded.
    void initTestCase()
    {
        TestSupport::loadPhoneticFonts();
    }

    // Runs after every test function and after every data row. It deletes the single alert, so the
    // next obtain() builds a new one, then resets the shared program state through TestSupport.
    void cleanup()
    {
        delete FntrAlerte::existing();
        TestSupport::resetProgramState();
    }

    // While an alert exists, obtain() returns that same alert instead of building a second one,
    // and existing() reports it.
    void singleInstance()
    {
        FntrAlerte *alert = openAlert(false, false);
        QCOMPARE(FntrAlerte::obtain(), alert);
        QCOMPARE(FntrAlerte::existing(), alert);
    }

    // The minimum and maximum sizes both equal the size, so the window cannot be resized.
    // CustomizeWindowHint with the close, minimise, maximise and fullscreen hints cleared gives a
    // title bar with no buttons at all.
    void window()
    {
        FntrAlerte *alert = openAlert(false, false);
        QCOMPARE(alert->size(), QSize(523, 240));
        QCOMPARE(alert->minimumSize(), QSize(523, 240));
        QCOMPARE(alert->maximumSize(), QSize(523, 240));
        QVERIFY(alert->windowTitle().isEmpty());
        QVERIFY(!alert->isModal());
        const Qt::WindowFlags flags = alert->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
    }

    // Each row holds a control's object name and its geometry in the alert's own coordinates.
    void places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("StaticText1") << QStringLiteral("StaticText1") << QRect(36, 53, 462, 105);
        QTest::newRow("StaticText2") << QStringLiteral("StaticText2") << QRect(183, 170, 156, 19);
        QTest::newRow("PushButton1") << QStringLiteral("PushButton1") << QRect(399, 201, 99, 20);
        QTest::newRow("StaticText3") << QStringLiteral("StaticText3") << QRect(36, 14, 419, 38);
    }

    void places()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        // Uses the case where only OrtavineGB is missing; the places are expected to be the same
        // whatever the texts.
        FntrAlerte *alert = openAlert(true, false);
        const QWidget *widget = alert->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), alert);
        QCOMPARE(widget->geometry(), place);
    }

    // A flag set to true means that font is present: false, false names both fonts as missing.
    // Only the case with both fonts missing offers Quitter; the other two offer Continuer.
    void texts_data()
    {
        QTest::addColumn<bool>("orta");
        QTest::addColumn<bool>("ortaGB");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");

        QTest::newRow("bothMissing")
            << false << false
            << QStringLiteral("Les polices Ortavine et OrtavineGB ne sont pas installées!")
            << QStringLiteral(
                   "KlavoriaX a besoin de ces polices phonétiques pour fonctionner.\n"
                   "Vous les trouverez dans le dossier Polices phonétiques du disque "
                   "d'installation.\n"
                   "Pour les installer, faites un double-clic sur les polices puis confirmez en "
                   "cliquant sur «Installer la police»\n"
                   "Vous pouvez également les télécharger sur le site")
            << QStringLiteral("Quitter");
        QTest::newRow("englishMissing")
            << true << false << QStringLiteral("La police OrtavineGB n'est pas installée!")
            << QStringLiteral(
                   "Vous ne pourrez utiliser que le clavier français.\n"
                   "Vous la trouverez dans le dossier Polices phonétiques du disque "
                   "d'installation.\n"
                   "Pour l'installer, faites un double-clic sur la police puis confirmez en "
                   "cliquant sur «Installer la police»\n"
                   "Vous pouvez également la télécharger sur le site")
            << QStringLiteral("Continuer");
        QTest::newRow("frenchMissing")
            << false << true << QStringLiteral("La police Ortavine n'est pas installée!")
            << QStringLiteral(
                   "Vous ne pourrez utiliser que le clavier anglais.\n"
                   "Vous la trouverez dans le dossier Polices phonétiques du disque "
                   "d'installation.\n"
                   "Pour l'installer, faites un double-clic sur la police puis confirmez en "
                   "cliquant sur «Installer la police»\n"
                   "Vous pouvez également la télécharger sur le site")
            << QStringLiteral("Continuer");
    }

    // The texts, and that each is drawn whole inside its control.
    void texts()
    {
        QFETCH(bool, orta);
        QFETCH(bool, ortaGB);
        QFETCH(QString, heading);
        QFETCH(QString, message);
        QFETCH(QString, button);

        FntrAlerte *alert = openAlert(orta, ortaGB);
        auto *staticText3 = control<QLabel>(alert, "StaticText3");
        auto *staticText1 = control<QLabel>(alert, "StaticText1");
        auto *staticText2 = control<LinkLabel>(alert, "StaticText2");
        auto *pushButton1 = control<QPushButton>(alert, "PushButton1");
        QCOMPARE(staticText3->text(), heading);
        QCOMPARE(staticText1->text(), message);
        // The link shows the configured URL in all three cases.
        QCOMPARE(staticText2->text(), QString::fromUtf8(KlavoriaConfig::FontsUrl));
        QCOMPARE(pushButton1->text(), button);

        QVERIFY(staticText3->font().bold());
        QVERIFY(!staticText1->font().bold());
        const QFontMetrics headingMetrics(staticText3->font());
        QVERIFY2(headingMetrics.horizontalAdvance(heading) <= staticText3->width(),
                 qPrintable(staticText3->font().family()));
        QVERIFY(headingMetrics.height() <= staticText3->height());
        QVERIFY(staticText1->wordWrap());
        // The message wraps, so what counts is the height its text needs at the label's own width,
        // not the width of one line.
        QVERIFY2(staticText1->heightForWidth(staticText1->width()) <= staticText1->height(),
                 qPrintable(QString::number(staticText1->heightForWidth(staticText1->width()))));
        const QFontMetrics buttonMetrics(pushButton1->font());
        // Keeps 8 pixels beside the caption. For example, if "Continuer" measured 60 pixels, the
        // button would have to be at least 68 wide; the places test fixes it at 99.
        QVERIFY(buttonMetrics.horizontalAdvance(button) + 8 <= pushButton1->width());
    }

    void link()
    {
        FntrAlerte *alert = openAlert(false, false);
        auto *label = control<LinkLabel>(alert, "StaticText2");
        // Checks that the link is drawn in pure red, underlined, at a 12-pixel font, that it fits
        // inside its label and that its label lies inside the alert.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(label->font().underline());
        QCOMPARE(label->font().pixelSize(), 12);
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
        QVERIFY(alert->rect().contains(label->geometry()));
        // The URL the label opens is the very text it displays.
        QCOMPARE(label->url().toString(), label->text());
    }

    // The link opens only when a left press starts on the label. Releasing elsewhere still opens
    // it (dragOff); pressing elsewhere and releasing on the label does not (dragOn); the right
    // button never opens it.
    void linkClicks_data()
    {
        QTest::addColumn<bool>("pressOnLabel");
        QTest::addColumn<bool>("releaseOnLabel");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("click") << true << true << Qt::LeftButton << true;
        QTest::newRow("dragOff") << true << false << Qt::LeftButton << true;
        QTest::newRow("dragOn") << false << true << Qt::LeftButton << false;
        QTest::newRow("rightClick") << true << true << Qt::RightButton << false;
    }

    void linkClicks()
    {
        QFETCH(bool, pressOnLabel);
        QFETCH(bool, releaseOnLabel);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);

        const QString address = QString::fromUtf8(KlavoriaConfig::FontsUrl);
        // The catcher is created before the alert and lives until the end of this test, so it
        // catches every URL the clicks open.
        UrlCatcher catcher(QUrl(address).scheme());
        FntrAlerte *alert = openAlert(true, false);
        auto *label = control<LinkLabel>(alert, "StaticText2");
        const QPoint onLabel = label->geometry().center();
        // Lies inside the window but outside the link, which starts at x 183, and outside the
        // button, which starts at x 399.
        const QPoint offLabel(20, 220);

        // Through the window, so that Qt picks the widget under the pointer
        // and gives the release to the one that took the press.
        QWindow *window = alert->windowHandle();
        QTest::mousePress(window, button, {}, pressOnLabel ? onLabel : offLabel);
        QTest::mouseMove(window, releaseOnLabel ? onLabel : offLabel);
        QTest::mouseRelease(window, button, {}, releaseOnLabel ? onLabel : offLabel);

        if (opens) {
            // Exactly one URL, equal to the configured address; the next line also checks that its
            // string form is unchanged.
            QCOMPARE(catcher.opened, QList<QUrl>{QUrl(address)});
            QCOMPARE(catcher.opened.constFirst().toString(), address);
        } else {
            QVERIFY(catcher.opened.isEmpty());
        }
        // The link never closes the alert or opens the main window.
        QCOMPARE(FntrAlerte::existing(), alert);
        QVERIFY(!FntrKlavoria::existing());
    }

    // A key of 0 means a mouse click. Because the second flag is always the opposite of orta,
    // exactly one font is missing and the button reads Continuer. Return and Enter are pressed
    // either on the button or on the window itself.
    void continueOpensMainWindow_data()
    {
        QTest::addColumn<bool>("orta");
        QTest::addColumn<int>("key");   // 0: a mouse click
        QTest::addColumn<bool>("onButton");
        QTest::newRow("englishMissingClick") << true << 0 << true;
        QTest::newRow("frenchMissingClick") << false << 0 << true;
        QTest::newRow("returnOnButton") << true << int(Qt::Key_Return) << true;
        QTest::newRow("returnOnWindow") << true << int(Qt::Key_Return) << false;
        QTest::newRow("enterOnWindow") << false << int(Qt::Key_Enter) << false;
    }

    void continueOpensMainWindow()
    {
        QFETCH(bool, orta);
        QFETCH(int, key);
        QFETCH(bool, onButton);

        // Gives the program TestSupport's working font list before the button creates the main
        // window.
        TestSupport::useFontList(TestSupport::workingFontList());
        FntrAlerte *alert = openAlert(orta, !orta);
        auto *pushButton1 = control<QPushButton>(alert, "PushButton1");
        // Being the default button is what lets Return or Enter pressed on the window activate it.
        QVERIFY(pushButton1->isDefault());
        if (key == 0)
            QTest::mouseClick(pushButton1, Qt::LeftButton);
        else
            QTest::keyClick(onButton ? static_cast<QWidget *>(pushButton1) : alert,
                            static_cast<Qt::Key>(key));

        FntrKlavoria *main = FntrKlavoria::existing();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        // The alert may disappear only once events have been processed, so this polls the
        // condition instead of checking it once.
        QTRY_VERIFY(!FntrAlerte::existing());
        // Continuing does not read the preferences.
        QVERIFY(!Module1::PrefsFolder);
        QVERIFY(Module1::PoliceDefautPref.isEmpty());
    }

    // Escape neither closes the alert nor hides it, and it does not open the main window.
    void escapeDoesNothing()
    {
        FntrAlerte *alert = openAlert(true, false);
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(FntrAlerte::existing(), alert);
        QVERIFY(alert->isVisible());
        QVERIFY(!FntrKlavoria::existing());
    }

    // QCoreApplication::quit() only ends a running event loop: run one.
    void quitEndsTheProgram_data()
    {
        QTest::addColumn<int>("key");   // 0: a mouse click
        QTest::newRow("click") << 0;
        QTest::newRow("return") << int(Qt::Key_Return);
    }

    // A zero timer queues the click so that it runs inside exec(). The watchdog ends the loop with
    // 99 after 20 seconds, so a missing quit fails the test instead of hanging it.
    void quitEndsTheProgram()
    {
        QFETCH(int, key);
        FntrAlerte *alert = openAlert(false, false);
        auto *pushButton1 = control<QPushButton>(alert, "PushButton1");
        QTimer::singleShot(0, alert, [alert, pushButton1, key] {
            if (key == 0)
                QTest::mouseClick(pushButton1, Qt::LeftButton);
            else
                QTest::keyClick(alert, static_cast<Qt::Key>(key));
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);

        // A return value of 0 means the button's quit ended the loop, not the watchdog.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!FntrKlavoria::existing());
        // The alert is either gone or hidden, and the main window was never opened.
        QVERIFY(!FntrAlerte::existing() || !FntrAlerte::existing()->isVisible());
    }
};

// Creates the QApplication that the widgets need, then runs every private slot as a test.
QTEST_MAIN(TestAlert)
#include "tst_alert.moc"
