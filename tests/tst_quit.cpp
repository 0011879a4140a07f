// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting with the program's own application object and every window it
// can have open: the main window is asked first, a refusal leaves everything
// as it was, and closing the main window from outside is a quit request.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "settings/Module1.h"
#include "support/TestSupport.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAccessible>
#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace {

constexpr int NotEnded = 42;

QStringList fontsWith(bool orta, bool ortaGB)
{
    QStringList fonts = QFontDatabase::families();
    fonts.removeAll(QStringLiteral("Ortavine"));
    fonts.removeAll(QStringLiteral("OrtavineGB"));
    if (orta)
        fonts.append(QStringLiteral("Ortavine"));
    if (ortaGB)
        fonts.append(QStringLiteral("OrtavineGB"));
    return fonts;
}

// The close a window manager sends (Alt+F4, a close button): spontaneous,
// to the window, as Qt's platform plugins deliver it.
void closeFromWindowManager(QWidget *window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(window->windowHandle(), &close);
}

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_main = nullptr;
    QPointer<FntrPreferences> m_prefs;
    QPointer<FntrAPropos> m_about;

    static App *app() { return qobject_cast<App *>(qApp); }

    // The main window with text, and both auxiliary windows open over it.
    void openEverything(const QString &text)
    {
        TestSupport::useFontList(fontsWith(true, true));
        app()->open();
        m_main = FntrKlavoria::existing();
        QVERIFY(m_main);
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        m_main->findChild<ChampTexte *>(QStringLiteral("ChampTexte"))->setContents(text);
        MenuBar1::instance()->item(QStringLiteral("FichierPréférences"))->trigger();
        MenuBar1::instance()->item(QStringLiteral("AProposDe"))->trigger();
        m_prefs = TestSupport::windowsOf<FntrPreferences>().value(0);
        m_about = TestSupport::windowsOf<FntrAPropos>().value(0);
        QVERIFY(m_prefs && m_about);
        QVERIFY(QTest::qWaitForWindowExposed(m_prefs));
        QVERIFY(QTest::qWaitForWindowExposed(m_about));
    }

    // Issues the quit request the way a user does, inside the event loop,
    // and returns the loop's status: 0 when the program ended, NotEnded when
    // it was still running once the confirmation had gone.
    int quitBy(const QString &route, TestSupport::BoxAnswerer *answerer)
    {
        QTimer::singleShot(0, m_main, [this, route] {
            if (route == QLatin1String("menu"))
                MenuBar1::instance()->item(QStringLiteral("FileQuit"))->trigger();
            else if (route == QLatin1String("ctrl-q"))
                QTest::keyClick(m_prefs.data(), Qt::Key_Q, Qt::ControlModifier);
            else if (route == QLatin1String("button"))
                m_main->findChild<QPushButton *>(QStringLiteral("BtnQuitter"))->click();
            else if (route == QLatin1String("window manager"))
                closeFromWindowManager(m_main);
        });
        // Once the box has come and gone, a program still running has kept
        // going: end the loop here.
        QTimer after;
        after.setInterval(10);
        connect(&after, &QTimer::timeout, m_main, [answerer] {
            if (answerer && answerer->answered && !QApplication::activeModalWidget())
                QCoreApplication::exit(NotEnded);
        });
        after.start();
        const TestSupport::LoopWatchdog watchdog;
        return QApplication::exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(app());
        TestSupport::loadPhoneticFonts();
    }

    void init() { TestSupport::resetProgramState(); }

    void cleanup()
    {
        delete m_prefs;
        delete m_about;
        TestSupport::resetProgramState();
    }

    void declinedQuitLeavesEveryWindow_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Fichier > Quitter") << "menu";
        QTest::newRow("Ctrl+Q in the preferences window") << "ctrl-q";
        QTest::newRow("Quitter button") << "button";
        QTest::newRow("window manager") << "window manager";
    }

    void declinedQuitLeavesEveryWindow()
    {
        QFETCH(QString, route);
        openEverything(QStringLiteral("transcription"));
        const QRect prefsPlace = m_prefs->geometry();

        TestSupport::BoxAnswerer cancel(QStringLiteral("Annuler"));
        QCOMPARE(quitBy(route, &cancel), NotEnded);

        QVERIFY(cancel.answered);
        QCOMPARE(cancel.text, QStringLiteral("En êtes-vous sûr•e ?"));
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->findChild<ChampTexte *>(QStringLiteral("ChampTexte"))->contents(),
                 QStringLiteral("transcription"));
        QVERIFY(!TestSupport::isGone(m_prefs));
        QVERIFY(!TestSupport::isGone(m_about));
        QVERIFY(m_prefs->isVisible());
        QVERIFY(m_about->isVisible());
        QCOMPARE(m_prefs->geometry(), prefsPlace);
    }

    void confirmedQuitEndsEverything_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("text");
        QTest::newRow("menu, text") << "menu" << "transcription";
        QTest::newRow("menu, empty") << "menu" << "";
        QTest::newRow("window manager, text") << "window manager" << "transcription";
        QTest::newRow("window manager, empty") << "window manager" << "";
    }

    void confirmedQuitEndsEverything()
    {
        QFETCH(QString, route);
        QFETCH(QString, text);
        openEverything(text);
        TestSupport::BoxAnswerer confirm(QStringLiteral("Quitter"));
        QCOMPARE(quitBy(route, &confirm), 0);
        QCOMPARE(confirm.answered, !text.isEmpty());
        QVERIFY(!m_main->isVisible());
        // The auxiliary windows are gone with it: none stays on alone.
        QVERIFY(TestSupport::isGone(m_prefs) || !m_prefs->isVisible());
        QVERIFY(TestSupport::isGone(m_about) || !m_about->isVisible());
    }

    // The alert is shown instead of the main window; the quit key works there.
    void quitKeyOnTheAlert_data()
    {
        QTest::addColumn<bool>("orta");
        QTest::newRow("both fonts missing") << false;
        QTest::newRow("one font missing") << true;
    }

    void quitKeyOnTheAlert()
    {
        QFETCH(bool, orta);
        TestSupport::useFontList(fontsWith(orta, false));
        app()->open();
        QPointer<FntrAlerte> alert = FntrAlerte::existing();
        QVERIFY(alert);
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        QVERIFY(!FntrKlavoria::existing());
        QTimer::singleShot(0, alert, [alert] { QTest::keyClick(alert.data(), Qt::Key_Q, Qt::ControlModifier); });
        const TestSupport::LoopWatchdog watchdog(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(TestSupport::isGone(alert) || !alert->isVisible());
        QVERIFY(!FntrKlavoria::existing());
    }

    // Windows that belong to the main window stay over it, without being
    // modal; the alert tells a screen reader what it is.
    void windowsBelongTogether()
    {
        openEverything(QString());
        for (QDialog *window : std::initializer_list<QDialog *>{m_prefs, m_about}) {
            QCOMPARE(window->windowHandle()->transientParent(), m_main->windowHandle());
            QCOMPARE(window->windowType(), Qt::Dialog);
            QVERIFY(!window->isModal());
            QCOMPARE(window->windowModality(), Qt::NonModal);
        }
        // Still modeless: the main window takes typing while they are open.
        auto *field = m_main->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
        QTest::keyClicks(field, QStringLiteral("ok"));
        QCOMPARE(field->contents(), QStringLiteral("ok"));
    }

    void alertIsAnAlert()
    {
        TestSupport::useFontList(fontsWith(false, false));
        app()->open();
        FntrAlerte *alert = FntrAlerte::existing();
        QVERIFY(alert);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(alert);
        QVERIFY(accessible);
        QVERIFY(accessible->role() == QAccessible::AlertMessage || accessible->role() == QAccessible::Dialog);
        const QString heading = alert->findChild<QLabel *>(QStringLiteral("StaticText3"))->text();
        QCOMPARE(heading, QStringLiteral("Les polices Ortavine et OrtavineGB ne sont pas installées!"));
        QCOMPARE(accessible->text(QAccessible::Name), heading);
        QVERIFY(accessible->text(QAccessible::Description).startsWith(QStringLiteral("KlavoriaX a besoin")));
        delete alert;
    }
};

int main(int argc, char **argv)
{
    App::prepare();
    App app(argc, argv);
    TestQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"
