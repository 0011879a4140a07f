// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and quitting, with the program's own application object: which
// window opens for each font situation, whether the preferences were read,
// and how a quit request ends the event loop or is refused.

#include "app/App.h"
#include "settings/Module1.h"
#include "support/TestSupport.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "settings/klavoria_config.h"

namespace {

// Name of the preferences file inside each test's temporary config folder; prefsPath joins the
// two.
const QString FileName = QStringLiteral("Prefs Klavoria.klav");
// "Liberation Serif", row 5, written by hand.
const QByteArray PrefsBytes = QByteArray("\x10Liberation Serif\x05\x00", 19);

// Builds the font list the program is made to see. It takes the installed families, removes both
// phonetic names, then adds back each one only when its flag is set. For (true, false) the list
// ends with "Ortavine" alone, whatever the machine has installed.
QStringList withPhonetic(bool orta, bool ortaGB)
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

// Answers the quit confirmation once it shows, by pressing the button with
// the given caption. Retries for a bounded while: the box comes and goes
// inside a nested event loop.
class Answerer : public QObject
{
    Q_OBJECT

public:
    // The timer starts at construction, so an Answerer must exist before the click that opens the
    // box. From then on it polls every 10 ms.
    explicit Answerer(const QString &caption)
        : m_caption(caption)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &Answerer::tick);
        m_timer.start();
    }

    bool answered = false;
    QString message;
    QStringList captions;

private:
    // Each tick looks at the active modal widget. A tick with no visible QMessageBox counts as a
    // try; after 1000 tries (about ten seconds at 10 ms) polling stops and answered stays false.
    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (++m_tries > 1000)
                m_timer.stop();
            return;
        }
        // Stopping first keeps a later tick from handling the same box a second time.
        m_timer.stop();
        message = box->text();
        // Every caption is recorded before one is chosen, so a failing test can print what the box
        // offered.
        for (QAbstractButton *button : box->buttons())
            captions.append(button->text());
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == m_caption) {
                answered = true;
                button->click();
                return;
            }
        }
        // With no button of that caption, the box is rejected so its nested loop still ends;
        // answered stays false and the test's check then fails.
        box->reject();
    }

    QString m_caption;
    QTimer m_timer;
    int m_tries = 0;
};

// Ends a stuck event loop with a status no test expects.
class Watchdog
{
public:
    // Armed for 20 s at construction: if exec() is still running then, exit(99) ends it, so the
    // comparison with 0 fails instead of hanging. The timer dies with the object, so it must stay
    // in scope across exec().
    Watchdog()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        m_timer.start(20000);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Made in init and removed in cleanup, so each test gets a fresh folder and no test sees
    // another's preferences.
    std::unique_ptr<QTemporaryDir> m_config;
    QString prefsPath() const { return m_config->filePath(FileName); }

    // Opening with WriteOnly truncates, so the file always holds exactly PrefsBytes afterwards.
    static void writePrefs(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PrefsBytes);
    }

    // An unreadable or missing file gives an empty array, so comparing it with PrefsBytes fails if
    // the file was deleted.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Null when qApp is not an App; initTestCase checks this once for all tests.
    static App *app() { return qobject_cast<App *>(qApp); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(app());
        TestSupport::loadPhoneticFonts();
    }

    // XDG_CONFIG_HOME is pointed at the new folder before any test calls open(), after the program
    // state has been reset.
    void init()
    {
        TestSupport::resetProgramState();
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    }

    // The alert window is deleted before the state reset, and the temporary folder goes last.
    void cleanup()
    {
        delete FntrAlerte::existing();
        TestSupport::resetProgramState();
        m_config.reset();
    }

    void applicationSettings()
    {
        // Fixes the version at 3.2.4 in every form: the full text, the short text and the three
        // parts.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.2.4"));
        QCOMPARE(QString::fromUtf8(KlavoriaConfig::VersionText),
                 QStringLiteral("Version 3.2.4 (64 bits)"));
        QCOMPARE(QString::fromUtf8(KlavoriaConfig::ShortVersionText),
                 QStringLiteral("Clavier phonétique"));
        QCOMPARE(KlavoriaConfig::VersionMajor, 3);
        QCOMPARE(KlavoriaConfig::VersionMinor, 2);
        QCOMPARE(KlavoriaConfig::VersionPatch, 4);
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.klavoria.Klavoria"));
        QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(),
                 Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }

    // A standard Cancel button reads "Annuler" only if French Qt texts are in effect.
    void qtTextsInFrench()
    {
        QMessageBox box;
        QCOMPARE(box.addButton(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
    }

    // Only the row with both phonetic fonts expects the main window; if either font is missing,
    // the alert is expected.
    void openPath_data()
    {
        QTest::addColumn<bool>("orta");
        QTest::addColumn<bool>("ortaGB");
        QTest::addColumn<bool>("mainWindow");   // otherwise the alert

        QTest::newRow("both") << true << true << true;
        QTest::newRow("onlyOrtavine") << true << false << false;
        QTest::newRow("onlyOrtavineGB") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }

    // A preferences file with another font and row than the defaults shows
    // whether it was read.
    void openPath()
    {
        QFETCH(bool, orta);
        QFETCH(bool, ortaGB);
        QFETCH(bool, mainWindow);

        writePrefs(prefsPath());
        TestSupport::useFontList(withPhonetic(orta, ortaGB));
        app()->open();

        QCOMPARE(Module1::Orta, orta);
        QCOMPARE(Module1::OrtaGB, ortaGB);
        if (mainWindow) {
            QVERIFY(FntrKlavoria::existing());
            QVERIFY(FntrKlavoria::existing()->isVisible());
            QVERIFY(!FntrAlerte::existing());
            // Main window case: the preferences folder is the temporary one, and the font and row
            // come from the file rather than the defaults ("Helvetica", row 2).
            QCOMPARE(Module1::PrefsFolder.value_or(QString()), m_config->path());
            QCOMPARE(Module1::PoliceDefautPref, QStringLiteral("Liberation Serif"));
            QCOMPARE(Module1::ItemTailleDefautPref, qint64(5));
            QCOMPARE(Module1::ItemTaillePolice, qint64(5));
            // The toolbar shows them, and typed text uses them.
            FntrKlavoria *main = FntrKlavoria::existing();
            QCOMPARE(main->findChild<QComboBox *>(QStringLiteral("MenuPolices"))->currentText(),
                     QStringLiteral("Liberation Serif"));
            QCOMPARE(main->findChild<QComboBox *>(QStringLiteral("MenuTaille"))->currentText(),
                     QStringLiteral("18"));
            auto *field = main->findChild<QTextEdit *>(QStringLiteral("ChampTexte"));
            field->setFocus();
            QTest::keyClick(field, 'a');
            // Position 1 is just after the typed 'a', so the cursor's format there is the format
            // of that character.
            QTextCursor probe(field->document());
            probe.setPosition(1);
            QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0),
                     QStringLiteral("Liberation Serif"));
            QCOMPARE(probe.charFormat().fontPointSize(), 18.0);
        } else {
            QVERIFY(!FntrKlavoria::existing());
            QVERIFY(FntrAlerte::existing());
            QVERIFY(FntrAlerte::existing()->isVisible());
            // Alert case: no preferences are read, so the folder is unset, the font is empty and
            // the row is 0.
            QVERIFY(!Module1::PrefsFolder);
            QVERIFY(Module1::PoliceDefautPref.isEmpty());
            QCOMPARE(Module1::ItemTailleDefautPref, qint64(0));
        }
        // In both cases the file on disk is left unchanged, byte for byte.
        QCOMPARE(readAll(prefsPath()), PrefsBytes);
    }

    void noPrefsFileGivesDefaults()
    {
        TestSupport::useFontList(withPhonetic(true, true));
        app()->open();
        QVERIFY(FntrKlavoria::existing());
        QCOMPARE(Module1::PoliceDefautPref, QStringLiteral("Helvetica"));
        QCOMPARE(Module1::ItemTailleDefautPref, qint64(2));
        QCOMPARE(Module1::ItemTaillePolice, qint64(2));
        // Nothing is written at start.
        QVERIFY(QDir(m_config->path()).isEmpty(QDir::AllEntries | QDir::System
                                                | QDir::NoDotAndDotDot));
    }

    // QCoreApplication::quit() ends only a running event loop: run one.
    void quitWithEmptyField()
    {
        writePrefs(prefsPath());
        TestSupport::useFontList(withPhonetic(true, true));
        app()->open();
        FntrKlavoria *main = FntrKlavoria::existing();
        auto *quit = main->findChild<QPushButton *>(QStringLiteral("BtnQuitter"));
        QVERIFY(quit);
        // The click is queued for the first pass of the loop started below; clicking before exec()
        // would call quit() with no loop to end.
        QTimer::singleShot(0, main, [quit] { quit->click(); });

        Watchdog watchdog;
        // 0 means the quit ended the loop; 99 would mean the watchdog did.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!main->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(readAll(prefsPath()), PrefsBytes);
    }

    void quitRefusedThenConfirmed()
    {
        TestSupport::useFontList(withPhonetic(true, true));
        app()->open();
        FntrKlavoria *main = FntrKlavoria::existing();
        auto *field = main->findChild<QTextEdit *>(QStringLiteral("ChampTexte"));
        auto *quit = main->findChild<QPushButton *>(QStringLiteral("BtnQuitter"));
        QVERIFY(field);
        QVERIFY(quit);
        // A field holding only a space and a newline still gets a confirmation box, as the checks
        // below require.
        field->setPlainText(QStringLiteral(" \n"));

        // Each Answerer is created just before its click, so only one is polling at a time.
        std::unique_ptr<Answerer> cancel;
        std::unique_ptr<Answerer> confirm;
        bool visibleAfterCancel = false;
        QString textAfterCancel;
        QTimer step;
        step.setInterval(10);
        // The first tick arms the "Annuler" answerer and clicks quit; the box runs a nested loop,
        // which still delivers these ticks. The second branch waits until that box has been
        // answered and closed, records the window and text, then arms "Quitter" and clicks again.
        connect(&step, &QTimer::timeout, main, [&] {
            if (!cancel) {
                cancel = std::make_unique<Answerer>(QStringLiteral("Annuler"));
                quit->click();
            } else if (!confirm && cancel->answered && !QApplication::activeModalWidget()) {
                visibleAfterCancel = main->isVisible();
                textAfterCancel = field->toPlainText();
                confirm = std::make_unique<Answerer>(QStringLiteral("Quitter"));
                quit->click();
            }
        });
        step.start();

        Watchdog watchdog;
        QCOMPARE(QApplication::exec(), 0);
        // Stopped as soon as exec() returns, because the lambda holds references to locals of this
        // test.
        step.stop();
        QVERIFY(cancel && cancel->answered);
        QCOMPARE(cancel->message, QStringLiteral("En êtes-vous sûr•e ?"));
        // On failure this prints every caption the box offered, joined by '|'.
        QVERIFY2(cancel->captions.contains(QStringLiteral("Annuler")),
                 qPrintable(cancel->captions.join(QLatin1Char('|'))));
        QVERIFY(visibleAfterCancel);
        QCOMPARE(textAfterCancel, QStringLiteral(" \n"));
        QVERIFY(confirm && confirm->answered);
        QVERIFY(!main->isVisible());
        // Quitting writes nothing.
        QVERIFY(QDir(m_config->path()).isEmpty(QDir::AllEntries | QDir::System
                                                | QDir::NoDotAndDotDot));
    }
};

int main(int argc, char **argv)
{
    App::prepare();
    // App::prepare runs before the App exists; this App becomes the qApp that app() casts back to.
    App app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
