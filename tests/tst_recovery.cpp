// SPDX-License-Identifier: GPL-3.0-or-later
// The text kept for recovery: written a moment after a change, never on
// every key; removed by an empty field and by a confirmed quit; offered at
// the next start and restored with its fonts, sizes, styles and colours, or
// discarded. The kept file is outside input: hostile families and files
// that cannot be read are handled.

#include "support/TestSupport.h"

#include "settings/FontFamilies.h"
#include "windows/FntrKlavoria.h"
#include "windows/RecoveryGuard.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <sys/stat.h>

namespace {

ChampTexte *fieldOf(const QWidget *window)
{
    return window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
}

QByteArray fileBytes()
{
    QFile file(TextRecovery::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a user sees of each character.
struct Look
{
    QChar c;
    QStringList families;
    qreal points;
    int weight;
    bool italic;
    bool underline;
    QColor colour;
    bool operator==(const Look &) const = default;
};

QList<Look> looks(const QTextDocument *document)
{
    QList<Look> result;
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    const QString text = document->toPlainText();
    for (int i = 0; i < text.size(); ++i) {
        cursor.setPosition(i + 1);
        const QTextCharFormat f = cursor.charFormat();
        result.append({text.at(i), f.fontFamilies().toStringList(), f.fontPointSize(),
                       f.fontWeight(), f.fontItalic(), f.fontUnderline(), f.foreground().color()});
    }
    return result;
}

// The window a new start would open on the kept file.
FntrKlavoria *restart()
{
    delete FntrKlavoria::existing(); // as a crash would: the file stays
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    return window;
}

QMessageBox *offerOf(const QWidget *window)
{
    QMessageBox *box = nullptr;
    QTest::qWaitFor([&] {
        box = window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte"));
        return box && box->isVisible();
    }, 5000);
    return box;
}

// Answers the next modal question with the given button role.
void answerNextQuestion(QObject *context, bool confirm)
{
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, context, [timer, confirm, ticks]() mutable {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            (confirm ? box->defaultButton() : box->escapeButton())->click();
            timer->deleteLater();
        } else if (++ticks > 500) {
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TestSupport::openMainWindow();
        QVERIFY(!TextRecovery::exists());
    }
    void cleanup() { TestSupport::resetProgramState(); }

    void keptAMomentAfterAChange()
    {
        ChampTexte *field = fieldOf(FntrKlavoria::existing());
        QVERIFY(TextRecovery::filePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QTest::keyClicks(field, "bonjour");
        QVERIFY(!TextRecovery::exists()); // not on the key itself
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        QVERIFY(fileBytes().contains("bonjour"));
        QCOMPARE(QFileInfo(TextRecovery::filePath()).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        QTest::keyClick(field, 's');
        QVERIFY(!fileBytes().contains("bonjours"));
        QVERIFY(QTest::qWaitFor([] { return fileBytes().contains("bonjours"); },
                                RecoveryGuard::LongestWaitMs * 2));
    }

    void typingWithoutPauseIsStillKept()
    {
        // Keys every 200 ms never leave the second of quiet; the text must be
        // written anyway, within the longest wait.
        ChampTexte *field = fieldOf(FntrKlavoria::existing());
        QElapsedTimer typing;
        typing.start();
        int keys = 0;
        while (!TextRecovery::exists() && typing.elapsed() < RecoveryGuard::LongestWaitMs * 3) {
            QTest::keyClick(field, 'a');
            ++keys;
            QTest::qWait(200);
        }
        QVERIFY(TextRecovery::exists());
        QVERIFY2(typing.elapsed() <= RecoveryGuard::LongestWaitMs + 1000, qPrintable(QString::number(typing.elapsed())));
        QVERIFY(keys > 1);
    }

    void offerRestoresExactly()
    {
        FntrKlavoria *window = FntrKlavoria::existing();
        ChampTexte *field = fieldOf(window);
        field->setSelectionFont(QStringLiteral("Liberation Serif"));
        field->setSelectionSize(24);
        field->setSelectionBold(true);
        field->setSelectionColour(QColor(0, 0, 254));
        field->replaceSelection(QStringLiteral("Gras bleu "));
        field->setSelectionFont(QStringLiteral("Ortavine"));
        field->setSelectionSize(12);
        field->setSelectionBold(false);
        field->setSelectionItalic(true);
        field->setSelectionColour(QColor(254, 0, 0));
        field->replaceSelection(QStringLiteral("SEt"));
        field->setSelectionFont(QStringLiteral("OrtavineGB"));
        field->setSelectionUnderline(true);
        field->setSelectionItalic(false);
        field->replaceSelection(QStringLiteral("\n@:"));
        const QList<Look> before = looks(field->document());
        QVERIFY(QTest::qWaitFor([] { return fileBytes().contains("@:"); }, RecoveryGuard::LongestWaitMs * 2));

        window = restart();
        field = fieldOf(window);
        QVERIFY(field->isEmpty());
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        QCOMPARE(offer->text(), QStringLiteral("Récupérer le texte de la dernière séance ?"));
        QCOMPARE(offer->windowModality(), Qt::WindowModal);
        // The kept file stays while the question waits for an answer.
        QTest::keyClicks(field, "x");
        QTest::qWait(RecoveryGuard::IdleMs + 200);
        QVERIFY(fileBytes().contains("@:"));

        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        const QList<Look> after = looks(field->document());
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const Look &a = before.at(i);
            const Look &b = after.at(i);
            QVERIFY2(a == b, qPrintable(QStringLiteral("character %1 '%2': %3 %4 %5 %6 %7 %8 became %9 %10 %11 %12 %13 %14")
                                            .arg(i).arg(a.c).arg(a.families.join(u',')).arg(a.points).arg(a.weight)
                                            .arg(a.italic).arg(a.underline).arg(a.colour.name())
                                            .arg(b.families.join(u',')).arg(b.points).arg(b.weight)
                                            .arg(b.italic).arg(b.underline).arg(b.colour.name())));
        }
        // Restored is where this session starts: undo cannot empty it.
        QVERIFY(!field->document()->isUndoAvailable());
    }

    void offerDiscarded()
    {
        QTest::keyClicks(fieldOf(FntrKlavoria::existing()), "perdu");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        FntrKlavoria *window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnAbandonner"))->click();
        QVERIFY(!TextRecovery::exists());
        QVERIFY(fieldOf(window)->isEmpty());
    }

    void noFileNoOffer()
    {
        FntrKlavoria *window = restart();
        QTest::qWait(100);
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
    }

    void emptyFieldLeavesNothing()
    {
        FntrKlavoria *window = FntrKlavoria::existing();
        QTest::keyClicks(fieldOf(window), "efface");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnToutEffacer")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
    }

    void quitting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("kept");
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("declined") << false << true;
    }

    void quitting()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, kept);
        FntrKlavoria *window = FntrKlavoria::existing();
        QTest::keyClicks(fieldOf(window), "au revoir");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        answerNextQuestion(this, confirm);
        QCOMPARE(window->close(), confirm);
        QCOMPARE(TextRecovery::exists(), kept);
        // Nothing pending writes it back afterwards.
        QTest::qWait(RecoveryGuard::IdleMs + 200);
        QCOMPARE(TextRecovery::exists(), kept);
    }

    void hostileFamiliesAreMadeSafe()
    {
        const QString html = QStringLiteral(
            "<html><body><p>"
            "<span style=\"font-family:'Foo;Bar';\">a</span>"
            "<span style=\"font-family:'Ortavine';\">b</span>"
            "<span style=\"font-family:'Nowhere Sans','OrtavineGB';\">c</span>"
            "<span style=\"font-family:'x&#10;y';\">d</span>"
            "</p></body></html>");
        QDir().mkpath(QFileInfo(TextRecovery::filePath()).path());
        QFile file(TextRecovery::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        file.close();

        FntrKlavoria *window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        const QList<Look> restored = looks(fieldOf(window)->document());
        QCOMPARE(restored.size(), 4);
        for (const Look &look : restored) {
            for (const QString &family : look.families)
                QVERIFY2(FontFamilies::isCarriable(family), qPrintable(family));
        }
        const QStringList installed = QFontDatabase::families();
        const QString replaced = restored.at(0).families.value(0);
        QVERIFY2(installed.contains(replaced) || replaced == FontFamilies::defaultFamily(), qPrintable(replaced));
        // Names Qt can carry stay as written, installed or not.
        QCOMPARE(restored.at(1).families, QStringList{QStringLiteral("Ortavine")});
        QCOMPARE(restored.at(2).families, (QStringList{QStringLiteral("Nowhere Sans"), QStringLiteral("OrtavineGB")}));
        // Made safe on the way in, not as an edit: undo cannot bring the
        // unsafe names back.
        QVERIFY(!fieldOf(window)->document()->isUndoAvailable());
    }

    void unreadableFileIsNoOffer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("empty") << QStringLiteral("empty");
    }

    void unreadableFileIsNoOffer()
    {
        QFETCH(QString, kind);
        const QString path = TextRecovery::filePath();
        QDir().mkpath(QFileInfo(path).path());
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));

        FntrKlavoria *window = restart();
        QTest::qWait(100);
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
        QVERIFY(window->isVisible());
        QDir().rmdir(path);
        QFile::remove(path);
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
