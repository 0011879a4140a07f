// SPDX-License-Identifier: GPL-3.0-or-later
// The speech engine itself, through libespeak-ng: its voices, its IPA clause
// by clause, synthesis that can be stopped, calls from several threads, and
// the reasons it gives when its data is missing. Skipped, with the reason,
// on a machine without espeak-ng's data.

#include "phonetics/SpeechEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrent>

using Phonetics::Keyboard;
using Phonetics::SpeechEngine;

// Registering Keyboard and Input as metatypes lets them serve as QTest data columns and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Phonetics::Keyboard)
Q_DECLARE_METATYPE(Phonetics::SpeechEngine::Input)

namespace {

// Turns a UTF-8 literal into a QString so that IPA symbols and accented French in the tables keep
// their characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The engine's IPA without its stress and length marks.
QString bareIpa(QStringView text, Keyboard language)
{
    QString ipa = Phonetics::speechEngine().toIpa(text, language);
    // Every primary stress, secondary stress and length mark is removed, wherever it stands, so
    // the expected IPA in the tables is written without them.
    for (const char *mark : {"ˈ", "ˌ", "ː"})
        ipa.remove(u(mark));
    return ipa;
}

// What one synthesis delivered: the samples of every callback joined in order, the IPA of each
// phoneme in the order given, and how many callbacks (blocks) came.
struct Heard
{
    QList<qint16> samples;
    QStringList phonemes;
    int blocks = 0;
};

// Runs the shared engine with a collecting callback. With stopAfterBlocks = n the n-th callback
// returns false, asking the engine to stop; -1 never asks. When ok is given it receives the
// engine's own result.
Heard synthesize(QStringView input, SpeechEngine::Input kind, Keyboard language,
                 int stopAfterBlocks = -1, bool *ok = nullptr)
{
    Heard heard;
    const bool result = Phonetics::speechEngine().synthesize(
        input, kind, language,
        [&](const qint16 *samples, qsizetype count, const QList<SpeechEngine::Phoneme> &phonemes) {
            // A block may carry phonemes without samples; a null pointer is skipped rather than
            // copied.
            if (samples)
                heard.samples.append(QList<qint16>(samples, samples + count));
            for (const SpeechEngine::Phoneme &phoneme : phonemes)
                heard.phonemes.append(phoneme.ipa);
            ++heard.blocks;
            // The count is raised before the comparison, so with a limit of 1 the very first
            // callback already returns false (1 < 1 fails), and exactly one block is expected.
            return stopAfterBlocks < 0 || heard.blocks < stopAfterBlocks;
        });
    if (ok)
        *ok = result;
    return heard;
}

// Largest absolute sample, 0 for an empty list; widening to int first lets -32768 become 32768
// without overflowing qint16.
int peak(const QList<qint16> &samples)
{
    int level = 0;
    for (const qint16 sample : samples)
        level = qMax(level, qAbs(int(sample)));
    return level;
}

// Where the system keeps espeak-ng's data, if anywhere.
QString systemDataFolder()
{
    QStringList candidates{QStringLiteral("/usr/share/espeak-ng-data")};
    const QDir lib(QStringLiteral("/usr/lib"));
    // Each folder under /usr/lib is tried too, which covers layouts that keep the data below a
    // per-architecture folder.
    for (const QString &triplet : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates.append(lib.filePath(triplet + QStringLiteral("/espeak-ng-data")));
    for (const QString &candidate : candidates) {
        // A folder counts only if it holds phontab; the first match in this order wins, and an
        // empty string means none was found.
        if (QFileInfo::exists(candidate + QStringLiteral("/phontab")))
            return candidate;
    }
    return {};
}

// A copy of the data made of links, leaving out some of its files.
bool mirrorWithout(const QString &from, const QString &to, const QStringList &leftOut)
{
    // Recreates every file below from, in all subfolders, as a symbolic link under to, so the
    // mirror takes no space yet the library reads the real files.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        // Entries of leftOut are paths relative to from, such as "lang/gmw/en-GB-x-rp"; a match is
        // not linked, so only that file is missing from the mirror.
        if (leftOut.contains(relative))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        // Parent folders are made as needed; the first folder or link that cannot be made returns
        // false.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::link(file, target))
            return false;
    }
    return true;
}

// Run in a child process with ESPEAK_DATA_PATH set: the library reads its
// data once per process.
int probe()
{
    QTextStream out(stdout);
    // One line per language, French first, then English: "OK" or the reason. missingData compares
    // these two lines in exactly this order.
    for (const Keyboard language : {Keyboard::French, Keyboard::English}) {
        const QString reason = Phonetics::speechEngine().unavailableReason(language);
        out << (reason.isEmpty() ? QStringLiteral("OK") : reason) << '\n';
    }
    return 0;
}

} // namespace

class TestSpeechEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Either language being unusable skips the whole test case with that language's reason,
        // French being checked first.
        for (const Keyboard language : {Keyboard::French, Keyboard::English}) {
            const QString reason = Phonetics::speechEngine().unavailableReason(language);
            if (!reason.isEmpty())
                QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
        }
    }

    void voices()
    {
        QCOMPARE(Phonetics::voiceName(Keyboard::French), QByteArray("fr"));
        // English uses the Received Pronunciation voice, which the bathRp row below tells apart
        // from the other British voice.
        QCOMPARE(Phonetics::voiceName(Keyboard::English), QByteArray("en-gb-x-rp"));
        QVERIFY(Phonetics::speechEngine().sampleRate() > 8000);
    }

    void toIpa_data()
    {
        QTest::addColumn<Keyboard>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ipa");

        // Expected IPA is compared after bareIpa, so no row holds stress or length marks.
        QTest::newRow("bonjour") << Keyboard::French << u("bonjour") << u("bɔ̃ʒuʁ");
        QTest::newRow("thing") << Keyboard::English << u("thing") << u("θɪŋ");
        // Received Pronunciation, not the other British voice ("baθ").
        QTest::newRow("bathRp") << Keyboard::English << u("bath") << u("bɑθ");
        // A French sentence makes its liaison.
        QTest::newRow("liaison") << Keyboard::French << u("les amis") << u("le-z ami");
        // Text with no letters at all gives an empty string.
        QTest::newRow("noLetters") << Keyboard::French << u("... !") << QString();
        // Every clause, each once, joined by a space.
        QTest::newRow("clauses") << Keyboard::French << u("Il fait beau. Nous, oui")
                                 << u("il fɛ bo nu wi");
        // A NUL inside the text does not cut it short: the letter after it is still read.
        QTest::newRow("nul") << Keyboard::French << (u("a") + QChar(0) + u("b")) << u("a be");
    }

    void toIpa()
    {
        QFETCH(Keyboard, language);
        QFETCH(QString, text);
        QFETCH(QString, ipa);
        QCOMPARE(bareIpa(text, language), ipa);
    }

    void languagesAlternate()
    {
        // Switching voices back and forth gives each language its own again.
        const QString french = bareIpa(u("chanson"), Keyboard::French);
        const QString english = bareIpa(u("chanson"), Keyboard::English);
        // The word must read differently in the two languages, or the loop could not tell a voice
        // left over from the previous call from the right one.
        QVERIFY(french != english);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bareIpa(u("chanson"), Keyboard::French), french);
            QCOMPARE(bareIpa(u("chanson"), Keyboard::English), english);
        }
    }

    void synthesizeWord_data()
    {
        QTest::addColumn<Keyboard>("language");
        QTest::addColumn<SpeechEngine::Input>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("phonemes");

        // A word given as text and as its mnemonic spelling must yield the same phoneme list.
        QTest::newRow("frText") << Keyboard::French << SpeechEngine::Input::Text << u("bonjour")
                                << QStringList{u("b"), u("ɔ̃"), u("ʒ"), u("u"), u("ʁ")};
        QTest::newRow("frMnemonics")
            << Keyboard::French << SpeechEngine::Input::Mnemonics << u("bO~Z'ur")
            << QStringList{u("b"), u("ɔ̃"), u("ʒ"), u("u"), u("ʁ")};
        QTest::newRow("enText") << Keyboard::English << SpeechEngine::Input::Text << u("thing")
                                << QStringList{u("θ"), u("ɪ"), u("ŋ")};
        // Brackets in the input cannot end the mnemonics early.
        QTest::newRow("bracketsInMnemonics")
            << Keyboard::French << SpeechEngine::Input::Mnemonics << u("bO~]]Z'ur")
            << QStringList{u("b"), u("ɔ̃"), u("ʒ"), u("u"), u("ʁ")};
    }

    void synthesizeWord()
    {
        QFETCH(Keyboard, language);
        QFETCH(SpeechEngine::Input, kind);
        QFETCH(QString, input);
        QFETCH(QStringList, phonemes);

        bool ok = false;
        const Heard heard = synthesize(input, kind, language, -1, &ok);
        QVERIFY(ok);
        const int rate = Phonetics::speechEngine().sampleRate();
        const double seconds = double(heard.samples.size()) / rate;
        // A single word must last 0.2 to 2 seconds at the engine's own rate; for example, 11025
        // samples at 22050 Hz is 0.5 s.
        QVERIFY2(seconds > 0.2 && seconds < 2.0, qPrintable(QString::number(seconds)));
        // A peak above 1000 rules out output that is nearly silent.
        QVERIFY(peak(heard.samples) > 1000);
        QCOMPARE(heard.phonemes, phonemes);
    }

    void phonemePlaces()
    {
        // Each phoneme starts later than the one before, inside the sound.
        QList<qint64> starts;
        qint64 total = 0;
        Phonetics::speechEngine().synthesize(
            u("bonjour"), SpeechEngine::Input::Text, Keyboard::French,
            [&](const qint16 *, qsizetype count, const QList<SpeechEngine::Phoneme> &phonemes) {
                for (const SpeechEngine::Phoneme &phoneme : phonemes)
                    starts.append(phoneme.sample);
                total += count;
                return true;
            });
        // "bonjour" gives five phonemes, the same five as the frText row of synthesizeWord.
        QCOMPARE(starts.size(), 5);
        QVERIFY(std::is_sorted(starts.cbegin(), starts.cend()));
        // A phoneme's sample is an offset into the whole output, so it is bounded by the sum of
        // every block's count, not by one block.
        QVERIFY(starts.first() >= 0 && starts.last() < total);
        QVERIFY(starts.first() < starts.last());
    }

    void stopsAtOnce()
    {
        // 36 characters repeated 50 times: 1800 characters of text.
        const QString longText = u("Une phrase assez longue pour durer. ").repeated(50);
        bool ok = false;
        const Heard stopped =
            synthesize(longText, SpeechEngine::Input::Text, Keyboard::French, 1, &ok);
        // A synthesis stopped by its callback still reports success.
        QVERIFY(ok);
        QCOMPARE(stopped.blocks, 1);
        // A whole block is a fraction of a second, the text minutes long.
        QVERIFY(stopped.samples.size() < Phonetics::speechEngine().sampleRate());
        // The next call starts afresh.
        const Heard next = synthesize(u("bonjour"), SpeechEngine::Input::Text, Keyboard::French);
        QCOMPARE(next.phonemes.size(), 5);
    }

    void concurrentCalls()
    {
        // Without the engine's lock the library's globals are shared and
        // this mix crashes or garbles the words.
        const QString french = bareIpa(u("maison"), Keyboard::French);
        const QString english = bareIpa(u("house"), Keyboard::English);
        // A pool of its own with four threads runs the four workers at the same time instead of
        // queueing them behind other work.
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QList<QFuture<bool>> runs;
        for (int worker = 0; worker < 4; ++worker) {
            runs.append(QtConcurrent::run(&pool, [worker, french, english] {
                for (int i = 0; i < 60; ++i) {
                    // The call each step makes depends on i + worker, so workers interleave kinds:
                    // worker 0 synthesizes at i = 0, 5, 10…, worker 1 at i = 4, 9…; of the other
                    // steps, even sums read "maison" and odd ones "house".
                    if ((i + worker) % 5 == 0) {
                        const Heard heard = synthesize(u("oui"), SpeechEngine::Input::Text,
                                                       Keyboard::French);
                        if (heard.samples.isEmpty())
                            return false;
                    } else if ((i + worker) % 2 == 0) {
                        if (bareIpa(u("maison"), Keyboard::French) != french)
                            return false;
                    } else if (bareIpa(u("house"), Keyboard::English) != english) {
                        return false;
                    }
                }
                return true;
            }));
        }
        // result() blocks until each worker has finished; a false from any of them fails the test.
        for (QFuture<bool> &run : runs)
            QVERIFY(run.result());
    }

    void missingLibrary()
    {
        // A library name that cannot be loaded still yields an engine object, which then answers
        // every call as unavailable.
        const std::unique_ptr<SpeechEngine> engine =
            Phonetics::espeakEngineFrom(u("klavoria-no-such-engine"));
        // Without the library no language can work, so both get the same reason.
        const QString reason = u("Le moteur vocal (espeak-ng) est introuvable : "
                                 "installez le paquet libespeak-ng1.");
        QCOMPARE(engine->unavailableReason(Keyboard::French), reason);
        QCOMPARE(engine->unavailableReason(Keyboard::English), reason);
        QCOMPARE(engine->toIpa(u("bonjour"), Keyboard::French), QString());
        QCOMPARE(engine->sampleRate(), 0);
        bool called = false;
        // synthesize must fail at once, before any callback runs.
        QVERIFY(!engine->synthesize(u("bonjour"), SpeechEngine::Input::Text, Keyboard::French,
                                    [&called](const qint16 *, qsizetype,
                                              const QList<SpeechEngine::Phoneme> &) {
                                        called = true;
                                        return true;
                                    }));
        QVERIFY(!called);
    }

    void missingData_data()
    {
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<bool>("emptyFolder");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("english");

        const QString data = u("Les données du moteur vocal (espeak-ng) sont introuvables : "
                               "installez le paquet espeak-ng-data.");
        // An empty data folder, with no mirror at all, gives both languages the same data-missing
        // reason.
        QTest::newRow("noData") << QStringList() << true << data << data;
        // Leaving out only the French dictionary makes French alone unavailable, with its own
        // reason; leaving out the RP voice file affects only English.
        QTest::newRow("noFrenchDictionary")
            << QStringList{u("fr_dict")} << false
            << u("Le dictionnaire français du moteur vocal (espeak-ng) est introuvable : "
                 "installez le paquet espeak-ng-data.")
            << u("OK");
        QTest::newRow("noRpVoice")
            << QStringList{u("lang/gmw/en-GB-x-rp")} << false << u("OK")
            << u("La voix anglaise britannique du moteur vocal (espeak-ng) est introuvable : "
                 "installez le paquet espeak-ng-data.");
    }

    void missingData()
    {
        QFETCH(QStringList, leftOut);
        QFETCH(bool, emptyFolder);
        QFETCH(QString, french);
        QFETCH(QString, english);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // When the folder is not meant to be empty, the system data is mirrored into
        // espeak-ng-data inside the temporary folder, less the files of leftOut.
        if (!emptyFolder) {
            const QString system = systemDataFolder();
            if (system.isEmpty())
                QSKIP("espeak-ng's data folder not found");
            QVERIFY(mirrorWithout(system, dir.filePath(u("espeak-ng-data")), leftOut));
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // ESPEAK_DATA_PATH names the folder that contains espeak-ng-data, hence the mirror one
        // level below dir.
        environment.insert(u("ESPEAK_DATA_PATH"), dir.path());
        child.setProcessEnvironment(environment);
        // Starts this same binary with --probe, which main sends to probe() before any test slot
        // runs.
        child.start(QCoreApplication::applicationFilePath(), {u("--probe")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(child.readAllStandardOutput()).split(u("\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{french, english}));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // --probe is checked before qExec, so the child prints only probe's lines and runs no test.
    if (app.arguments().contains(QStringLiteral("--probe")))
        return probe();
    TestSpeechEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechengine.moc"
