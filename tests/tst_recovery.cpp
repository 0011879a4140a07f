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
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Searches the whole widget tree under the window for the object named ChampTexte and returns null
// if there is none, so every caller here relies on the main window always holding one.
ChampTexte *fieldOf(const QWidget *window)
{
    return window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
}

// Reads the kept file in one go. A missing or unreadable file gives an empty array, so a
// contains() check on it simply fails instead of stopping the test.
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
    // Taken from fontPointSize(), which reads 0 when the format sets no size, so a size lost on
    // restore shows up as 0 against the original.
    qreal points;
    int weight;
    bool italic;
    bool underline;
    QColor colour;
    // The defaulted equality compares every field, colour included, so one changed property on one
    // character makes the pair differ.
    bool operator==(const Look &) const = default;
};

// Builds one Look per character of the plain text. A paragraph break appears there as a newline
// and gets a Look too.
QList<Look> looks(const QTextDocument *document)
{
    QList<Look> result;
    // QTextCursor takes a non-const document. The cursor here only moves and reads formats, never
    // edits.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    const QString text = document->toPlainText();
    for (int i = 0; i < text.size(); ++i) {
        // A cursor's charFormat is the format of the character just before it, so position i + 1
        // reads character i. For "ab", position 1 gives the format of 'a'.
        cursor.setPosition(i + 1);
        const QTextCharFormat f = cursor.charFormat();
        result.append({text.at(i), f.fontFamilies().toStringList(), f.fontPointSize(),
                       f.fontWeight(), f.fontItalic(), f.fontUnderline(), f.foreground().color()});
    }
    return result;
}

// Where a program that stopped left its text.
QString stoppedPath(const char *name = "texte-a-recuperer-arrete.html")
{
    // Other file names in the same folder stand for the texts of other programs, as the live, old
    // and recent files in the tests below show.
    return QDir(TextRecovery::folderPath()).filePath(QString::fromLatin1(name));
}

// The same read as fileBytes(), for any path.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first, so the write also works on a fresh folder. A failed or
    // short write only warns, and the test then fails on the content it expects.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

// The window a new start would open, once this program's text is left as a
// program that stopped leaves it (a new start is another program).
FntrKlavoria *restart()
{
    // Deleting the window skips the quit path, so nothing removes the kept file, just as after a
    // crash.
    delete FntrKlavoria::existing(); // as a crash would: the file stays
    // The rename gives this program's text the name the tests treat as a stopped program's file,
    // which is what the next start is expected to find and offer.
    if (TextRecovery::exists())
        QFile::rename(TextRecovery::filePath(), stoppedPath());
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    // A window that is never exposed only warns here. The later checks on the offer or the field
    // then fail instead.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    return window;
}

// Polls for up to 5 s and returns null when no box named RecuperationTexte is visible. When
// several exist, the last visible one found wins, so a box already answered but not yet deleted is
// passed over.
QMessageBox *offerOf(const QWidget *window)
{
    QMessageBox *box = nullptr;
    // The one on screen: an answered one may not be deleted yet.
    QTest::qWaitFor([&] {
        for (QMessageBox *shown : window->findChildren<QMessageBox *>(QStringLiteral("RecuperationTexte"))) {
            if (shown->isVisible())
                box = shown;
        }
        return box != nullptr;
    }, 5000);
    return box;
}

// Answers the next modal question with the given button role.
void answerNextQuestion(QObject *context, bool confirm)
{
    // The timer is a child of context, so it is destroyed with the test object even if it never
    // fires.
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    // ticks is captured by value into a mutable lambda, so each timer counts its own polls.
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, context, [timer, confirm, ticks]() mutable {
        // close() runs the question in its own modal loop and does not return until it is
        // answered. A timer started before the call is what acts inside that loop, every 10 ms.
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

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. Each
// test therefore starts from an open main window and an empty folder of kept texts.
class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TestSupport::openMainWindow();
        // A kept file left over from an earlier test fails the next test at once, instead of
        // turning into a surprise offer.
        QVERIFY(!TextRecovery::exists());
    }
    void cleanup()
    {
        TestSupport::resetProgramState();
        QDir kept(TextRecovery::folderPath());
        // System entries are listed too, so a fifo is removed. remove() fails on a folder, so
        // folders such as the one made at the file's name are removed recursively.
        for (const QString &name : kept.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (!kept.remove(name))
                QDir(kept.filePath(name)).removeRecursively();
        }
    }

    void keptAMomentAfterAChange()
    {
        ChampTexte *field = fieldOf(FntrKlavoria::existing());
        // Every file these tests create and delete is under the data folder that XDG_DATA_HOME
        // names for this run.
        QVERIFY(TextRecovery::filePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QTest::keyClicks(field, "bonjour");
        // Checked right after the keys: a write on the key itself would already have made the
        // file.
        QVERIFY(!TextRecovery::exists()); // not on the key itself
        // Twice the longest wait, so a write put off to its latest allowed moment still passes.
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        QVERIFY(fileBytes().contains("bonjour"));
        // The group and other read and write bits must all be clear: only the owner can read or
        // change the kept text.
        QCOMPARE(QFileInfo(TextRecovery::filePath()).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        QTest::keyClick(field, 's');
        // The second change is not written at once either; the file still holds the earlier text.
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
        // The loop ends at the first write or after three longest waits, whichever comes first,
        // and exists() is looked at only once per 200 ms key.
        while (!TextRecovery::exists() && typing.elapsed() < RecoveryGuard::LongestWaitMs * 3) {
            QTest::keyClick(field, 'a');
            ++keys;
            QTest::qWait(200);
        }
        QVERIFY(TextRecovery::exists());
        // The extra 1000 ms covers the 200 ms between checks and the time the key clicks take.
        QVERIFY2(typing.elapsed() <= RecoveryGuard::LongestWaitMs + 1000, qPrintable(QString::number(typing.elapsed())));
        // More than one key shows that typing went on before the write and did not pause for it.
        QVERIFY(keys > 1);
    }

    // Three runs with different family, size, weight, slant, underline and colour. Only the
    // properties changed before each replaceSelection are set, so the later runs take the rest
    // from the calls before them.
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
        // The leading newline makes two paragraphs, so the restore must keep the paragraph
        // boundary as well as the formats.
        field->replaceSelection(QStringLiteral("\n@:"));
        const QList<Look> before = looks(field->document());
        // Waits for the last run to reach the file, so the whole text is kept before the restart.
        QVERIFY(QTest::qWaitFor([] { return fileBytes().contains("@:"); }, RecoveryGuard::LongestWaitMs * 2));

        window = restart();
        field = fieldOf(window);
        // Nothing is restored before the question is answered.
        QVERIFY(field->isEmpty());
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        QCOMPARE(offer->text(), QStringLiteral("Récupérer le texte de la dernière séance ?"));
        // WindowModal blocks only the main window, so the typing below still reaches the field.
        QCOMPARE(offer->windowModality(), Qt::WindowModal);
        // The kept file stays while the question waits for an answer.
        QTest::keyClicks(field, "x");
        // Waiting past IdleMs gives the typed "x" time to be written, yet the stopped program's
        // file must still hold its text.
        QTest::qWait(RecoveryGuard::IdleMs + 200);
        QVERIFY(bytesOf(stoppedPath()).contains("@:"));

        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        // The same count as before shows that the typed "x" is not in the field after the restore.
        const QList<Look> after = looks(field->document());
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const Look &a = before.at(i);
            const Look &b = after.at(i);
            // The message lists every property on both sides, so a failure shows which one changed
            // on which character.
            QVERIFY2(a == b, qPrintable(QStringLiteral("character %1 '%2': %3 %4 %5 %6 %7 %8 became %9 %10 %11 %12 %13 %14")
                                            .arg(i).arg(a.c).arg(a.families.join(u',')).arg(a.points).arg(a.weight)
                                            .arg(a.italic).arg(a.underline).arg(a.colour.name())
                                            .arg(b.families.join(u',')).arg(b.points).arg(b.weight)
                                            .arg(b.italic).arg(b.underline).arg(b.colour.name())));
        }
        // Restored is where this session starts: undo cannot empty it.
        QVERIFY(!field->document()->isUndoAvailable());
        // Now this program's own text; the stopped one's file is gone.
        QVERIFY(fileBytes().contains("@:"));
        // After the restore, the recovered text is written as this program's own kept text, and
        // the stopped program's file is removed.
        QVERIFY(!QFile::exists(stoppedPath()));
    }

    void offerDiscarded()
    {
        QTest::keyClicks(fieldOf(FntrKlavoria::existing()), "perdu");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        FntrKlavoria *window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        // Discarding removes the stopped program's file and writes nothing of this program's own,
        // since its field is still empty.
        offer->findChild<QPushButton *>(QStringLiteral("BtnAbandonner"))->click();
        QVERIFY(!QFile::exists(stoppedPath()));
        QVERIFY(!TextRecovery::exists());
        QVERIFY(fieldOf(window)->isEmpty());
    }

    void noFileNoOffer()
    {
        FntrKlavoria *window = restart();
        // The short wait gives a late offer time to appear before checking that there is none.
        QTest::qWait(100);
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
    }

    void emptyFieldLeavesNothing()
    {
        FntrKlavoria *window = FntrKlavoria::existing();
        QTest::keyClicks(fieldOf(window), "efface");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        // Emptying the field removes the kept file within the wait; it is not left as an empty
        // file.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnToutEffacer")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
    }

    void quitting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("kept");
        // A confirmed quit removes the kept text. A declined one keeps the file, since the program
        // goes on.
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
        // Must be set up before close(), which blocks in the question's modal loop until the timer
        // answers.
        answerNextQuestion(this, confirm);
        // close() succeeds only when the quit is confirmed.
        QCOMPARE(window->close(), confirm);
        QCOMPARE(TextRecovery::exists(), kept);
        // Nothing pending writes it back afterwards.
        QTest::qWait(RecoveryGuard::IdleMs + 200);
        QCOMPARE(TextRecovery::exists(), kept);
    }

    void hostileFamiliesAreMadeSafe()
    {
        // Family names include one with a semicolon, one with an encoded newline, and a list whose
        // first name is not installed. The empty paragraph carries a family of its own in its
        // block format.
        const QString html = QStringLiteral(
            "<html><body><p>"
            "<span style=\"font-family:'Foo;Bar';\">a</span>"
            "<span style=\"font-family:'Ortavine';\">b</span>"
            "<span style=\"font-family:'Nowhere Sans','OrtavineGB';\">c</span>"
            "<span style=\"font-family:'x&#10;y';\">d</span>"
            "</p><p style=\"font-family:'Evil;Para';\"></p></body></html>");
        // Written under the stopped program's name, so the restart offers it.
        writeFile(stoppedPath(), html.toUtf8());

        FntrKlavoria *window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        const QList<Look> restored = looks(fieldOf(window)->document());
        // Four letters plus the newline that toPlainText gives for the second paragraph.
        QCOMPARE(restored.size(), 5); // a, b, c, d and the paragraph break
        // What is typed into the empty paragraph takes its own format.
        for (QTextBlock block = fieldOf(window)->document()->begin(); block.isValid(); block = block.next()) {
            // Block formats are checked as well, because they set the format of what is typed into
            // an empty paragraph.
            for (const QString &family : block.charFormat().fontFamilies().toStringList())
                QVERIFY2(FontFamilies::isCarriable(family), qPrintable(family));
            // The single-string FontFamily property is checked too, since it can be set while
            // fontFamilies() stays empty.
            QVERIFY(!block.charFormat().hasProperty(QTextFormat::FontFamily)
                    || FontFamilies::isCarriable(block.charFormat().stringProperty(QTextFormat::FontFamily)));
        }
        for (const Look &look : restored) {
            for (const QString &family : look.families)
                QVERIFY2(FontFamilies::isCarriable(family), qPrintable(family));
        }
        const QStringList installed = QFontDatabase::families();
        const QString replaced = restored.at(0).families.value(0);
        // The first character's name, which the rule does not accept, is replaced by an installed
        // family or by the default family.
        QVERIFY2(installed.contains(replaced) || replaced == FontFamilies::defaultFamily(), qPrintable(replaced));
        // Names Qt can carry stay as written, installed or not.
        QCOMPARE(restored.at(1).families, QStringList{QStringLiteral("Ortavine")});
        // The list keeps its order and its uninstalled first name.
        QCOMPARE(restored.at(2).families, (QStringList{QStringLiteral("Nowhere Sans"), QStringLiteral("OrtavineGB")}));
        // Made safe on the way in, not as an edit: undo cannot bring the
        // unsafe names back.
        QVERIFY(!fieldOf(window)->document()->isUndoAvailable());
    }

    void unreadableFileIsNoOffer_data()
    {
        QTest::addColumn<QString>("kind");
        // Each kind is something the start-up must not read as text. A fifo waits for a writer
        // when opened for reading, and the link leads to a device with no end.
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("empty") << QStringLiteral("empty");
    }

    void unreadableFileIsNoOffer()
    {
        QFETCH(QString, kind);
        const QString path = stoppedPath();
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
        // The window stays open, so start-up goes on past a file it cannot read.
        QVERIFY(window->isVisible());
        // One of these two calls fails harmlessly, depending on whether the path is a folder or a
        // file.
        QDir().rmdir(path);
        QFile::remove(path);
    }

    void runningProgramsTextIsLeftAlone()
    {
        // Another program that runs: its lock is held (here by this process,
        // which runs), and its text must be neither offered nor touched.
        const QString live = stoppedPath("texte-a-recuperer-vivant.html");
        QDir().mkpath(TextRecovery::folderPath());
        QLockFile lock(QDir(TextRecovery::folderPath()).filePath(QStringLiteral("texte-a-recuperer-vivant.lock")));
        // tryLock(0) takes the lock without waiting. The lock's name matches the live text's name,
        // which marks that text as belonging to a program that still runs.
        QVERIFY(lock.tryLock(0));
        writeFile(live, "<p>vivant</p>");

        FntrKlavoria *window = restart();
        QTest::qWait(200);
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
        QTest::keyClicks(fieldOf(window), "moi");
        QVERIFY(QTest::qWaitFor([] { return TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        // This program writes its own file and never reuses the live one's name.
        QVERIFY(TextRecovery::filePath() != live);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnToutEffacer")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return !TextRecovery::exists(); }, RecoveryGuard::LongestWaitMs * 2));
        // With an empty field, close() asks nothing and succeeds.
        QVERIFY(window->close()); // empty: no question
        // After writing, emptying and quitting, the live text is unchanged byte for byte.
        QCOMPARE(bytesOf(live), QByteArray("<p>vivant</p>"));

        // Once it has stopped, its text is offered.
        lock.unlock();
        writeFile(live, "<p>vivant</p>");
        window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        // contents() gives plain text, so the HTML tags of the file are gone.
        QCOMPARE(fieldOf(window)->contents(), QStringLiteral("vivant"));
    }

    void newestFirst()
    {
        const QString older = stoppedPath("texte-a-recuperer-ancien.html");
        const QString newer = stoppedPath("texte-a-recuperer-recent.html");
        writeFile(older, "<p>ancien</p>");
        writeFile(newer, "<p>recent</p>");
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moving the modification time back an hour makes "ancien" the older file whatever order
        // the writes happened in.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();

        FntrKlavoria *window = restart();
        QMessageBox *offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnAbandonner"))->click();
        // Discarding removes only the file that was offered, the newest one.
        QVERIFY(!QFile::exists(newer));
        QVERIFY(QFile::exists(older));
        // The field is still empty: the next one is offered.
        offer = offerOf(window);
        QVERIFY(offer);
        offer->findChild<QPushButton *>(QStringLiteral("BtnRecuperer"))->click();
        QCOMPARE(fieldOf(window)->contents(), QStringLiteral("ancien"));
        QVERIFY(!QFile::exists(older));
        // The recovered text becomes this program's own kept text.
        QVERIFY(fileBytes().contains("ancien"));
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<TextRecovery::Verdict>("verdict");
        // The nesting counts the paragraph as one level. nested(3) gives "<p><b><b>x</b></b></p>",
        // which is three levels deep.
        const auto nested = [](int depth) {
            return "<p>" + QByteArray("<b>").repeated(depth - 1) + "x" + QByteArray("</b>").repeated(depth - 1) + "</p>";
        };
        // Empty bytes are unreadable, not an empty text.
        QTest::newRow("empty") << QByteArray() << TextRecovery::Verdict::Unreadable;
        QTest::newRow("deepest allowed") << nested(TextRecovery::MaxDepth) << TextRecovery::Verdict::Text;
        QTest::newRow("one deeper") << nested(TextRecovery::MaxDepth + 1) << TextRecovery::Verdict::TooComplex;
        // 200 sibling runs never go deeper than two levels.
        QTest::newRow("siblings are not depth")
            << QByteArray("<p>" + QByteArray("<b>x</b>").repeated(200) + "</p>") << TextRecovery::Verdict::Text;
        // Qt ignores a closing tag that closes nothing: so must the count.
        QTest::newRow("stray closing tags") << QByteArray("<p>" + QByteArray("<b></i>").repeated(100) + "</p>")
                                            << TextRecovery::Verdict::TooComplex;
        // Each block opens 60 bold tags that only its closing tags end. If those closes were not
        // counted, three blocks would stack 180 levels, more than the 100 that make the
        // stray-closing-tags row too complex.
        QTest::newRow("closing an outer element closes the inner ones")
            << QByteArray("<div><p>" + QByteArray("<b>").repeated(60) + "</p></div>").repeated(3)
            << TextRecovery::Verdict::Text;
        // The 70 bold tags carry a '>' inside quotes. Ending a tag at that '>' would miscount the
        // nesting.
        QTest::newRow("a quoted > is no end of tag")
            << QByteArray("<p title=\"a>b\">" + QByteArray("<b title='>'>").repeated(70) + "</p>")
            << TextRecovery::Verdict::TooComplex;
        // A br opens nothing, so 500 of them add no depth.
        QTest::newRow("void elements") << QByteArray("<p>" + QByteArray("x<br>").repeated(500) + "</p>")
                                       << TextRecovery::Verdict::Text;
        // A word exactly MaxWordBytes long, followed by a space, is still accepted.
        QTest::newRow("longest word") << QByteArray("<p>" + QByteArray(TextRecovery::MaxWordBytes, 'a') + " b</p>")
                                      << TextRecovery::Verdict::Text;
        QTest::newRow("longer word") << QByteArray("<p>" + QByteArray(TextRecovery::MaxWordBytes + 1, 'a') + "</p>")
                                     << TextRecovery::Verdict::TooComplex;
        // Tags do not end a word. With a limit of 10, three runs of "aaaa" make 12 letters and no
        // space.
        QTest::newRow("a word across runs")
            << QByteArray("<p>" + QByteArray("<b>aaaa</b>").repeated(TextRecovery::MaxWordBytes / 4 + 1) + "</p>")
            << TextRecovery::Verdict::TooComplex;
        // Runs are counted per paragraph: MaxRunsPerParagraph paragraphs of two runs each pass.
        QTest::newRow("runs in paragraphs")
            << QByteArray("<p><b>a</b> <i>b</i></p>").repeated(TextRecovery::MaxRunsPerParagraph)
            << TextRecovery::Verdict::Text;
        QTest::newRow("runs in one paragraph")
            << QByteArray("<p>" + QByteArray("<b>a</b> ").repeated(TextRecovery::MaxRunsPerParagraph + 1) + "</p>")
            << TextRecovery::Verdict::TooComplex;
        QTest::newRow("too many paragraphs") << QByteArray("<p>a</p>").repeated(TextRecovery::MaxParagraphs + 1)
                                             << TextRecovery::Verdict::TooComplex;
        // Each "abcd " is 5 bytes, so limit / 5 + 1 repeats go past MaxTextBytes of text.
        QTest::newRow("too much text")
            << QByteArray("<p>" + QByteArray("abcd ").repeated(TextRecovery::MaxTextBytes / 5 + 1) + "</p>")
            << TextRecovery::Verdict::TooLarge;
        // A comment of MaxFileBytes dashes holds almost no text, so the verdict comes from the
        // file's byte count alone.
        QTest::newRow("too many bytes")
            << QByteArray("<p>" + QByteArray("<!--").append(QByteArray(TextRecovery::MaxFileBytes, '-')) + "--></p>")
            << TextRecovery::Verdict::TooLarge;
    }

    void check()
    {
        QFETCH(QByteArray, html);
        QFETCH(TextRecovery::Verdict, verdict);
        // check() is called directly on bytes, with no window or file involved.
        QCOMPARE(TextRecovery::check(html), verdict);
    }

    void beyondTheLimitsIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("100,000 nested") << QByteArray("<p>" + QByteArray("<b>").repeated(100000) + "x"
                                                      + QByteArray("</b>").repeated(100000) + "</p>");
        QByteArray runs = "<html><body><p>";
        // Each span is about 40 bytes (39 or 41), so left(20000 * 40) below cuts about 20,000 runs
        // out of this paragraph.
        for (int i = 0; i < 1000000; ++i)
            runs += i % 2 ? "<span style=\"font-weight:700;\">a</span>" : "<span style=\"font-style:italic;\">b</span>";
        QTest::newRow("1,000,000 runs") << runs + "</p></body></html>";
        QTest::newRow("20,000 runs in a paragraph") << runs.left(20000 * 40) + "</p></body></html>";
        QTest::newRow("a word of 1 MiB") << QByteArray("<p>" + QByteArray(1 << 20, 'a') + "</p>");
        // 10 bytes repeated 10,500,000 times is 105,000,000 bytes of text.
        QTest::newRow("105 MB") << QByteArray("<p>" + QByteArray("abcdefghi ").repeated(10500000) + "</p>");
    }

    void beyondTheLimitsIsSetAside()
    {
        QFETCH(QByteArray, html);
        writeFile(stoppedPath(), html);
        FntrKlavoria *window = restart();
        QMessageBox *note = nullptr;
        // A file beyond the limits brings up a note named TexteMisDeCote instead of the offer.
        QVERIFY(QTest::qWaitFor([&] {
            note = window->findChild<QMessageBox *>(QStringLiteral("TexteMisDeCote"));
            return note && note->isVisible();
        }, 5000));
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
        QCOMPARE(note->text(), QStringLiteral("Le texte de la dernière séance ne peut pas être récupéré."));
        // Kept aside, whole, where the note says; no longer offered.
        QVERIFY(!QFile::exists(stoppedPath()));
        // The text is set aside exactly once, under a name starting with texte-mis-de-cote, and
        // the note's informative text names that path.
        const QStringList aside = QDir(TextRecovery::folderPath()).entryList({QStringLiteral("texte-mis-de-cote*")});
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QDir(TextRecovery::folderPath()).filePath(aside.first());
        QVERIFY2(note->informativeText().contains(asidePath), qPrintable(note->informativeText()));
        // The file set aside holds the input whole, byte for byte.
        QCOMPARE(bytesOf(asidePath), html);
        note->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        QVERIFY(fieldOf(window)->isEmpty());
        // After OK the window is enabled and its field is empty.
        QVERIFY(window->isEnabled());

        // On the next start, the text set aside is neither offered nor reported again.
        window = restart();
        QTest::qWait(200);
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("RecuperationTexte")));
        QVERIFY(!window->findChild<QMessageBox *>(QStringLiteral("TexteMisDeCote")));
    }

    void failedWriteIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder at the name") << QStringLiteral("folder");
        // Every write past nothing fails, as on a full disk.
        QTest::newRow("file size limit") << QStringLiteral("limit");
    }

    void failedWriteIsTold()
    {
        QFETCH(QString, kind);
        FntrKlavoria *window = FntrKlavoria::existing();
        ChampTexte *field = fieldOf(window);
        auto *note = window->findChild<QLabel *>(QStringLiteral("AvisSauvegarde"));
        QVERIFY(note);
        QVERIFY(!note->isVisible());
        // The note takes free space: it covers no other control.
        for (const QWidget *other : note->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != note && other->isVisible())
                QVERIFY2(!other->geometry().intersects(note->geometry()), qPrintable(other->objectName()));
        }

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // With a file size limit, a write past it raises SIGXFSZ, whose default action ends the
        // process. Ignoring the signal turns it into a failed write.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (kind == QLatin1String("folder")) {
            // A folder at the file's path makes every open for writing fail.
            QVERIFY(QDir().mkpath(TextRecovery::filePath()));
        } else {
            // Only the soft limit drops to 0. The hard limit stays, so the old limit can be set
            // again.
            const rlimit none{0, old.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
        }
        QTest::keyClicks(field, "perdu");
        // The result is stored, not checked yet: a failed QVERIFY returns at once and would leave
        // the file size limit and the signal handler in place.
        const bool told = QTest::qWaitFor([note] { return note->isVisible(); }, RecoveryGuard::LongestWaitMs * 2);
        const QString failed = note->text();
        // Typing goes on, and the note stays as it is.
        QTest::keyClicks(field, " encore");
        // Two idle periods give further writes time to be tried while they still fail.
        QTest::qWait(RecoveryGuard::IdleMs * 2);
        const QString still = note->text();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        // Removes the folder made at the file's name in the folder row.
        QDir(TextRecovery::filePath()).removeRecursively();
        QVERIFY(told);
        QCOMPARE(failed, QStringLiteral("Attention : le texte n'est plus gardé en cas d'arrêt."));
        QVERIFY(!note->toolTip().isEmpty()); // why, and where
        QCOMPARE(still, failed);
        QCOMPARE(field->contents(), QStringLiteral("perdu encore"));
        // The failure is told only by the label. No modal box stops the typing.
        QVERIFY(!QApplication::activeModalWidget());

        // With writing possible again, one more key leads to a write that succeeds, and the note
        // changes to say so.
        QTest::keyClicks(field, "!");
        QVERIFY(QTest::qWaitFor([note] { return note->text() == QStringLiteral("Le texte est de nouveau gardé en cas d'arrêt."); },
                                RecoveryGuard::LongestWaitMs * 2));
        QVERIFY(fileBytes().contains("perdu encore!"));
    }
};

// QTEST_MAIN makes the application object and runs every private slot of TestRecovery in turn.
QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
