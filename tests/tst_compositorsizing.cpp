// SPDX-License-Identifier: GPL-3.0-or-later
// Windows of fixed size let go for a Wayland compositor, which may give them
// any size: each takes it and keeps it, its content unmoved.

#include "support/TestSupport.h"

#include "windows/CompositorSizing.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"

#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

class TestCompositorSizing : public QObject
{
    Q_OBJECT

private:
    // The window of each kind, shown, and the widget that must not move.
    static std::pair<QWidget *, QWidget *> open(const QString &kind)
    {
        FntrKlavoria *main = TestSupport::openMainWindow();
        if (kind == QLatin1String("main"))
            return {main, main->centralWidget()};
        if (kind == QLatin1String("about")) {
            FntrAPropos::obtain()->showFront();
            QWidget *about = FntrAPropos::obtain();
            return {about, about->findChild<QWidget *>(QStringLiteral("PushButton1"))};
        }
        if (kind == QLatin1String("alert")) {
            FntrAlerte::obtain()->showFront();
            QWidget *alert = FntrAlerte::obtain();
            return {alert, alert->findChild<QWidget *>(QStringLiteral("PushButton1"))};
        }
        if (kind == QLatin1String("preferences")) {
            FntrPreferences::obtain()->showFront();
            QWidget *preferences = FntrPreferences::obtain();
            return {preferences, preferences->findChild<QWidget *>(QStringLiteral("ChampExemple"))};
        }
        auto *box = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("En êtes-vous sûr•e ?"),
                                    QMessageBox::Ok | QMessageBox::Cancel, main);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setInformativeText(QStringLiteral("Le contenu du champ sera perdu."));
        box->show();
        return {box, box->findChild<QWidget *>(QStringLiteral("qt_msgbox_label"))};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSupport::loadPhoneticFonts()); }

    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(window) || qobject_cast<FntrAlerte *>(window))
                window->close();
        }
        TestSupport::resetProgramState();
    }

    void takesAnySize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("given");
        for (const char *kind : {"main", "about", "preferences", "alert", "message box"}) {
            // Maximized on a large screen, and on one smaller than the window.
            QTest::addRow("%s, larger", kind) << QString::fromLatin1(kind) << QSize(1200, 868);
            QTest::addRow("%s, smaller", kind) << QString::fromLatin1(kind) << QSize(300, 200);
        }
    }

    void takesAnySize()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, given);
        const auto [window, content] = open(kind);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(window->minimumSize() == window->maximumSize(), "the window is of fixed size");
        const QRect place(content->mapTo(window, QPoint(0, 0)), content->size());

        CompositorSizing::letCompositorSize(window);
        window->resize(given);
        QCOMPARE(window->size(), given);
        // A later layout pass, as any change of text or font asks for, must
        // not give the window its own size back.
        if (QLayout *layout = window->layout())
            layout->invalidate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(1);
        QCOMPARE(window->size(), given);
        QCOMPARE(content->mapTo(window, QPoint(0, 0)), place.topLeft());
        // A message box's layout follows its size; the fixed layouts do not.
        if (!qobject_cast<QMessageBox *>(window))
            QCOMPARE(content->size(), place.size());
    }

    void backToItsSize()
    {
        const auto [window, content] = open(QStringLiteral("main"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize own = window->size();
        CompositorSizing::letCompositorSize(window);
        QCOMPARE(window->size(), own);
        window->resize(1200, 868);
        window->resize(own);
        QCOMPARE(window->size(), own);
        QCOMPARE(content->size(), QSize(720, 520));
    }

    // Last: the watch, once started, stays for the rest of the program.
    void watchedWindowsLetGoWhenShown_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"main", "about", "preferences", "alert", "message box"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void watchedWindowsLetGoWhenShown()
    {
        QFETCH(QString, kind);
        CompositorSizing::watchWindows();
        const auto [window, content] = open(kind);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize own = window->size();
        QCOMPARE(window->minimumSize(), QSize(0, 0));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        window->resize(own + QSize(400, 300));
        QCOMPARE(window->size(), own + QSize(400, 300));
    }

    // Qt turns a window-modal message box into a sheet, on which its Wayland
    // plugin draws no title bar: watched, it stays a dialog, still modal.
    void windowModalMessageBoxStaysDialog()
    {
        CompositorSizing::watchWindows();
        FntrKlavoria *main = TestSupport::openMainWindow();
        QPointer<QMessageBox> box = new QMessageBox(main);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QCOMPARE(box->windowType(), Qt::Dialog);
        QVERIFY(box->windowFlags().testFlag(Qt::WindowTitleHint));
        QVERIFY(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->parentWidget(), main);
        box->open();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->windowHandle()->transientParent(), main->windowHandle());
        QCOMPARE(QApplication::activeModalWidget(), box.data());
    }
};

QTEST_MAIN(TestCompositorSizing)
#include "tst_compositorsizing.moc"
