// SPDX-License-Identifier: GPL-3.0-or-later
// Saying text aloud, through outputs that keep the samples instead of
// playing them: what a styled text is read as, the pieces a long text is
// synthesised in, requests that replace and stop each other, the engine or
// the sound output missing; then the real engine: every key's example word,
// a long text stopped at once, and one word of each language written to a
// WAV file in the build folder, since nobody can listen on these machines.

#include "support/CannedEngine.h"
#include "support/SilentMachineOutput.h"

#include "keyboard/KeyTable.h"
#include "phonetics/AudioOutput.h"
#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/SpeechPlayer.h"
#include "phonetics/SpeechText.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <cmath>

using Phonetics::AudioRecorder;
using Phonetics::Keyboard;
using Phonetics::SpeechEngine;
using Phonetics::SpeechPart;
using Phonetics::SpeechPlayer;

// Registering Keyboard and Input as metatypes lets them serve as QTest data columns and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Phonetics::Keyboard)
Q_DECLARE_METATYPE(Phonetics::SpeechEngine::Input)

namespace {

// Turns a UTF-8 literal into a QString so that accented French, marks and emoji in the tables keep
// their characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A sound output like one whose server stopped answering: its start, or
// every write, waits until the test lets it go.
class HangingOutput final : public Phonetics::AudioOutput
{
public:
    // Start blocks inside start() until the gate opens; Takes lets start() return at once but
    // reports no room, so nothing can ever be written.
    enum class Hang { Start, Takes };
    // Shared by the test and every output its factory makes: the test releases open to free a
    // start() that waits, and entered records that start() was reached; it is atomic because
    // start() runs on another thread.
    struct Gate
    {
        QSemaphore open;
        std::atomic<bool> entered = false;
    };

    HangingOutput(Hang hang, std::shared_ptr<Gate> gate)
        : m_hang(hang)
        , m_gate(std::move(gate))
    {}

    QString start(int) override
    {
        // Set before blocking, so the test sees that start() was reached while it still waits.
        m_gate->entered = true;
        if (m_hang == Hang::Start)
            m_gate->open.acquire();
        return {};
    }
    // No room under Takes means no sample ever fits; otherwise 1 << 20, that is 1,048,576 samples,
    // are always free.
    qsizetype room() const override { return m_hang == Hang::Takes ? 0 : 1 << 20; }
    void write(const qint16 *, qsizetype) override {}
    // Always false: this output never reports that its sound has played out.
    bool isDrained() const override { return false; }
    void stop() override {}

private:
    Hang m_hang;
    std::shared_ptr<Gate> m_gate;
};

// A run of a styled text: its font family ("" for the text font, a final
// "*" for bold) and its text; "\n" alone starts a paragraph.
using Runs = QList<QPair<QString, QString>>;

// Inserts the runs in order at one cursor, so consecutive runs share a paragraph unless a "\n" run
// starts a block; for example {"", "Un"}, {"", "\n"}, {"", "Deux"} give two paragraphs.
void fill(QTextDocument &document, const Runs &runs)
{
    QTextCursor cursor(&document);
    for (const auto &[family, text] : runs) {
        if (text == QLatin1String("\n")) {
            cursor.insertBlock();
            continue;
        }
        QTextCharFormat format;
        // An empty family means plain text and is set as Helvetica; "X*" becomes family X in bold
        // once the star is chopped.
        QString name = family.isEmpty() ? QStringLiteral("Helvetica") : family;
        if (name.endsWith(QLatin1Char('*'))) {
            name.chop(1);
            format.setFontWeight(QFont::Bold);
        }
        format.setFontFamilies({name});
        cursor.insertText(text, format);
    }
}

// "T fr text" or "M en mnemonics", one line per part.
QStringList describe(const QList<SpeechPart> &parts)
{
    // For example a Mnemonics part in English holding "h|E|l|oU" prints as "M en h|E|l|oU"; any
    // language other than French prints "en".
    QStringList lines;
    for (const SpeechPart &part : parts) {
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(part.kind == SpeechEngine::Input::Text ? u("T") : u("M"),
                              part.language == Keyboard::French ? u("fr") : u("en"),
                              part.input));
    }
    return lines;
}

// Recorded engine calls go through the same printer as requested parts, so the two compare as
// lists of lines.
QStringList describe(const QList<CannedEngine::Said> &calls)
{
    QList<SpeechPart> parts;
    for (const CannedEngine::Said &call : calls)
        parts.append({call.kind, call.language, call.input});
    return describe(parts);
}

int peak(const QList<qint16> &samples)
{
    int level = 0;
    for (const qint16 sample : samples)
        level = qMax(level, qAbs(int(sample)));
    return level;
}

// Root mean square, 0 for an empty list; for example {3, -4} gives sqrt((9 + 16) / 2), about 3.54.
double rms(const QList<qint16> &samples)
{
    double sum = 0;
    for (const qint16 sample : samples)
        sum += double(sample) * sample;
    return samples.isEmpty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// What the player made of one request: waits until it is done.
bool waitDone(SpeechPlayer &player)
{
    // Polls isSpeaking while the event loop runs, for up to 20 s; false if the player is still
    // speaking then.
    return QTest::qWaitFor([&] { return !player.isSpeaking(); }, 20000);
}

// A player saying through the canned engine into a recorder. The player
// goes first, once its worker is done with the engine.
struct Canned
{
    // The recorder's factory is installed once all three members exist; cleanup() clears it after
    // each test.
    Canned() { Phonetics::setAudioOutputFactory(recorder.factory()); }

    // Starts a text that goes on until stopped; false if nothing came.
    bool startLong()
    {
        // The spy exists before speak(), so samplesReady is caught even if it comes at once.
        QSignalSpy ready(&player, &SpeechPlayer::samplesReady);
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, QStringLiteral("long texte")}});
        return ready.wait(5000);
    }

    const QList<AudioRecorder::Take> &takes() const { return recorder.takes(); }

    // Members are destroyed in reverse order of declaration, so the player, declared last, goes
    // before the engine and the recorder it uses.
    CannedEngine engine;
    AudioRecorder recorder;
    SpeechPlayer player;
};

// One word said by a player of its own, as it was kept; nullopt if it never
// ended.
std::optional<AudioRecorder::Take> sayWord(Keyboard language, const QString &word)
{
    // A recorder and player of its own, so earlier takes cannot count; exactly one take is
    // required, and it is copied out before the recorder is destroyed.
    AudioRecorder recorder;
    Phonetics::setAudioOutputFactory(recorder.factory());
    SpeechPlayer player;
    player.speak({{SpeechEngine::Input::Text, language, word}});
    if (!waitDone(player) || recorder.takes().size() != 1)
        return std::nullopt;
    return recorder.takes().first();
}

// 16-bit mono PCM, written whole or not at all.
bool writeWav(const QString &path, const QList<qint16> &samples, int rate)
{
    // QSaveFile replaces the file only on commit, so a failed write leaves no half-written file at
    // path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // For example 22050 samples give 44100 data bytes and a RIFF size of 36 + 44100 = 44136, the
    // file length less the 8 bytes of "RIFF" and the size itself.
    const quint32 dataBytes = quint32(samples.size()) * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: size 16, format 1 (PCM), one channel, the rate, bytes per second rate * 2,
    // block alignment 2, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (const qint16 sample : samples)
        out << sample;
    // The file replaces path only if the stream had no error and commit succeeds.
    return out.status() == QDataStream::Ok && file.commit();
}

struct Wav
{
    int rate = 0;
    QList<qint16> samples;
};

// Reads back only what writeWav writes, checking every field on the way.
std::optional<Wav> readWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // 44 bytes is the header alone; anything shorter, or without "RIFF" and "WAVEfmt " where
    // writeWav puts them, is refused before parsing.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return std::nullopt;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 riffSize, fmtSize, rate, byteRate, dataSize;
    quint16 format, channels, align, bits;
    // Skips "RIFF" before its size, then "WAVEfmt " before the fmt fields.
    in.skipRawData(4);
    in >> riffSize;
    in.skipRawData(8);
    in >> fmtSize >> format >> channels >> rate >> byteRate >> align >> bits;
    char data[4];
    in.readRawData(data, 4);
    in >> dataSize;
    // Every field must equal what writeWav writes for 16-bit mono PCM and both sizes must match
    // the real length; a 44144-byte file needs a RIFF size of 44136 and a data size of 44100.
    if (riffSize != quint32(bytes.size()) - 8 || fmtSize != 16 || format != 1 || channels != 1
        || byteRate != rate * 2 || align != 2 || bits != 16 || QByteArray(data, 4) != "data"
        || dataSize != quint32(bytes.size()) - 44)
        return std::nullopt;
    Wav wav;
    wav.rate = int(rate);
    // One sample per two data bytes; every byte after the header is read.
    wav.samples.resize(dataSize / 2);
    for (qint16 &sample : wav.samples)
        in >> sample;
    return wav;
}

} // namespace

// Lets Hang serve as a data column of serverStopsAnswering.
Q_DECLARE_METATYPE(HangingOutput::Hang)

class TestSpeechPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No sound server can answer, even on a machine that has one: the
        // sound output is then in the CI's case, and never plays.
        qputenv("PULSE_SERVER", "unix:/nonexistent/klavoria-test");
        // The reason is kept instead of skipping here, so the canned tests still run and only
        // those needing the real engine skip; if both languages fail, the English reason, checked
        // last, is kept.
        for (const Keyboard language : {Keyboard::French, Keyboard::English}) {
            const QString reason = Phonetics::speechEngine().unavailableReason(language);
            if (!reason.isEmpty())
                m_noRealEngine = u("espeak-ng unusable here: ") + reason;
        }
    }

    // Clears the factory after each test, so no later player gets the recorder of a test that has
    // already ended.
    void cleanup() { Phonetics::setAudioOutputFactory({}); }

    void speechOf_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: to the end
        QTest::addColumn<Keyboard>("shown");
        QTest::addColumn<QStringList>("parts");

        const Keyboard fr = Keyboard::French;
        const Keyboard en = Keyboard::English;
        QTest::newRow("text") << Runs{{u(""), u("Bonjour à tous")}} << 0 << -1 << fr
                              << QStringList{u("T fr Bonjour à tous")};
        QTest::newRow("textInShownLanguage") << Runs{{u(""), u("Hello")}} << 0 << -1 << en
                                             << QStringList{u("T en Hello")};
        // Phonetic runs become Mnemonics parts whose language follows their font, not the shown
        // keyboard; the text around them keeps its words, loses the spaces at the joins, and a
        // lone "." adds nothing.
        QTest::newRow("mixed") << Runs{{u(""), u("Le mot ")},
                                       {u("Ortavine"), u("[bIjUr]")},
                                       {u(""), u(" se dit ")},
                                       {u("OrtavineGB"), u("/helFx/")},
                                       {u(""), u(".")}}
                               << 0 << -1 << fr
                               << QStringList{u("T fr Le mot"), u("M fr b|O~|Z|'u|r"),
                                              u("T fr se dit"), u("M en h|E|l|oU")};
        // The English keyboard shown changes only how text is read.
        QTest::newRow("mixedShownEnglish") << Runs{{u(""), u("say ")},
                                                   {u("Ortavine"), u("[wi]")}}
                                           << 0 << -1 << en
                                           << QStringList{u("T en say"), u("M fr w|'i")};
        // A phonetic word split between a plain and a bold run of the same font stays one part.
        QTest::newRow("formatsInAWord") << Runs{{u("Ortavine"), u("bI")},
                                                {u("Ortavine*"), u("jUr")}}
                                        << 0 << -1 << fr
                                        << QStringList{u("M fr b|O~|Z|'u|r")};
        // A two-code key typed in two formats is still its one vowel.
        QTest::newRow("twoCodeKeySplit") << Runs{{u("OrtavineGB"), u("bq")},
                                                 {u("OrtavineGB*"), u("F")}}
                                         << 0 << -1 << en << QStringList{u("M en b|i@")};
        // A text-font space between two phonetic runs does not split them: they join as one part,
        // separated by a space.
        QTest::newRow("spaceInTextFont") << Runs{{u("Ortavine"), u("bIjUr")},
                                                 {u(""), u(" ")},
                                                 {u("Ortavine"), u("madam")}}
                                         << 0 << -1 << fr
                                         << QStringList{u("M fr b|O~|Z|'u|r m|a|d|'a|m")};
        // A bracketed group holding only a space yields no part, and the text runs on either side
        // join into one.
        QTest::newRow("silentCodesBetween") << Runs{{u(""), u("Avant ")},
                                                    {u("Ortavine"), u("[ ]")},
                                                    {u(""), u(" après")}}
                                            << 0 << -1 << fr
                                            << QStringList{u("T fr Avant après")};
        // A paragraph break is kept as "\n" inside a single text part.
        QTest::newRow("paragraphs") << Runs{{u(""), u("Un")}, {u(""), u("\n")}, {u(""), u("Deux")}}
                                    << 0 << -1 << fr << QStringList{u("T fr Un\nDeux")};
        // "Le mot [bIjUr]", characters 3 to 10: "mot [bIj".
        QTest::newRow("selection") << Runs{{u(""), u("Le mot ")}, {u("Ortavine"), u("[bIjUr]")}}
                                   << 3 << 11 << fr
                                   << QStringList{u("T fr mot"), u("M fr b|'O~|Z")};
        // Delimiters alone, punctuation alone or an empty document give no parts at all.
        QTest::newRow("delimitersOnly") << Runs{{u("Ortavine"), u("[]")}} << 0 << -1 << fr
                                        << QStringList();
        QTest::newRow("punctuationOnly") << Runs{{u(""), u(" ... !")}} << 0 << -1 << fr
                                         << QStringList();
        QTest::newRow("empty") << Runs{} << 0 << -1 << fr << QStringList();
    }

    void speechOf()
    {
        QFETCH(Runs, runs);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Keyboard, shown);
        QFETCH(QStringList, parts);
        QTextDocument document;
        fill(document, runs);
        // characterCount() counts a final paragraph separator, so "Hello" gives 6 and to becomes
        // 5.
        if (to < 0)
            to = document.characterCount() - 1;
        QCOMPARE(describe(Phonetics::speechOf(document, from, to, shown)), parts);
    }

    void pieces_data()
    {
        QTest::addColumn<SpeechEngine::Input>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QStringList>("pieces");

        const auto text = SpeechEngine::Input::Text;
        QTest::newRow("short") << text << u("Bonjour.") << 200 << QStringList{u("Bonjour.")};
        // "Un. Deux. " is exactly 10 characters (4 + 6), so the cut falls after the second
        // sentence, with its trailing space.
        QTest::newRow("sentences") << text << u("Un. Deux. Trois.") << 10
                                   << QStringList{u("Un. Deux. "), u("Trois.")};
        QTest::newRow("question") << text << u("Vraiment? Oui.") << 10
                                  << QStringList{u("Vraiment? "), u("Oui.")};
        QTest::newRow("lines") << text << u("Un\nDeux") << 200 << QStringList{u("Un\nDeux")};
        // Without a sentence end the cut falls between words: "aaa bbb " is exactly 8 characters.
        QTest::newRow("longSentence") << text << u("aaa bbb ccc ddd") << 8
                                      << QStringList{u("aaa bbb "), u("ccc ddd")};
        // A word longer than maxChars is cut every maxChars characters.
        QTest::newRow("hugeWord") << text << u("abcdefghij") << 4
                                  << QStringList{u("abcd"), u("efgh"), u("ij")};
        // A million digits with no break give 1,000,000 / 200 = 5000 pieces of 200.
        QTest::newRow("hugeNumber") << text << u("1").repeated(1'000'000) << 200
                                    << QStringList(5000, u("1").repeated(200));
        // "ab " goes alone because "ab cdef" would exceed 4; the long word after it is then cut
        // every 4 characters.
        QTest::newRow("wordThenHugeWord") << text << u("ab cdefgh") << 4
                                          << QStringList{u("ab "), u("cdef"), u("gh")};
        // Never inside a character, nor between a letter and its accent.
        QTest::newRow("surrogates") << text << u("a\U0001F600\U0001F600") << 2
                                    << QStringList{u("a"), u("\U0001F600"), u("\U0001F600")};
        // e plus a combining accent is two QChars; a cut after "abe" would part them, so the first
        // piece stops at "ab".
        QTest::newRow("marks") << text << u("abe\u0301cd") << 3
                               << QStringList{u("ab"), u("e\u0301c"), u("d")};
        // Cuts in mnemonics never split a two-character code such as "O~".
        QTest::newRow("hugePhoneticWord")
            << SpeechEngine::Input::Mnemonics << u("bO~O~O~O~") << 4
            << QStringList{u("bO~"), u("O~O~"), u("O~")};
        // Whitespace alone gives no pieces.
        QTest::newRow("blank") << text << u("   \n ") << 200 << QStringList();
        // Each word takes 5 characters with its space, and two would exceed 8, so each goes alone.
        QTest::newRow("mnemonicsByWord")
            << SpeechEngine::Input::Mnemonics << u("b|'a m|'a p|'a") << 8
            << QStringList{u("b|'a "), u("m|'a "), u("p|'a")};
    }

    void pieces()
    {
        QFETCH(SpeechEngine::Input, kind);
        QFETCH(QString, input);
        QFETCH(int, maxChars);
        QFETCH(QStringList, pieces);
        QCOMPARE(SpeechPlayer::pieces(input, kind, maxChars), pieces);
    }

    void speaksPartsInOrder()
    {
        Canned canned;
        QSignalSpy ready(&canned.player, &SpeechPlayer::samplesReady);
        QSignalSpy speaking(&canned.player, &SpeechPlayer::speakingChanged);
        const QList<SpeechPart> parts = {
            {SpeechEngine::Input::Text, Keyboard::French, u("Le mot")},
            {SpeechEngine::Input::Mnemonics, Keyboard::French, u("b|O~|Z|'u|r")},
            {SpeechEngine::Input::Mnemonics, Keyboard::English, u("h|E|l|oU")},
        };
        canned.player.speak(parts);
        // isSpeaking is already true when speak() returns, before any samples.
        QVERIFY(canned.player.isSpeaking());
        QVERIFY(waitDone(canned.player));
        QCOMPARE(describe(canned.engine.said()), describe(parts));
        // All parts of one request go into a single take, SamplesPerCall for each engine call.
        QCOMPARE(canned.takes().size(), 1);
        QCOMPARE(canned.takes()[0].sampleRate, CannedEngine::Rate);
        QCOMPARE(canned.takes()[0].samples.size(), 3 * CannedEngine::SamplesPerCall);
        QVERIFY(!canned.takes()[0].stopped);
        QCOMPARE(ready.count(), 1);
        // speakingChanged fires exactly twice: true at the start, false at the end.
        QCOMPARE(speaking.count(), 2);
        QCOMPARE(speaking[0][0].toBool(), true);
        QCOMPARE(speaking[1][0].toBool(), false);
    }

    void longTextInPieces()
    {
        Canned canned;
        QString text;
        for (int i = 0; text.size() < 10000; ++i)
            text += QStringLiteral("Voici la phrase numéro %1, qui dit peu de chose. ").arg(i);
        // The text is cut to 10000 characters and trimmed, so joining the pieces again must give
        // it back exactly.
        text = text.left(10000).trimmed();
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, text}});
        QVERIFY(waitDone(canned.player));
        QString again;
        const QList<CannedEngine::Said> calls = canned.engine.said();
        // Pieces of at most 200 characters need about 50 calls or more for this text; more than 10
        // is all that is asked.
        QVERIFY(calls.size() > 10);
        for (const CannedEngine::Said &call : calls) {
            QVERIFY2(call.input.size() <= 200, qPrintable(call.input));
            again += call.input;
        }
        // Joined in order, the pieces give back the text: splitting neither drops nor adds
        // characters.
        QCOMPARE(again, text);
        QCOMPARE(canned.takes().size(), 1);
        QCOMPARE(canned.takes()[0].samples.size(), calls.size() * CannedEngine::SamplesPerCall);
    }

    void stopsAtOnce()
    {
        Canned canned;
        QVERIFY(canned.startLong());
        // Waits until the engine is inside its synthesis, so the stop reaches it there.
        QTRY_VERIFY(canned.engine.isInLongSynthesis());
        canned.player.stop();
        QVERIFY(!canned.player.isSpeaking());
        // The take is marked stopped by the time stop() returns.
        QVERIFY(canned.takes()[0].stopped);
        // The synthesis itself ends, not only the sound.
        QTRY_COMPARE(canned.engine.stoppedLong(), 1);
        // Only the first call's samples were kept.
        QCOMPARE(canned.takes()[0].samples.size(), CannedEngine::SamplesPerCall);
    }

    void newRequestStopsThePrevious()
    {
        Canned canned;
        QVERIFY(canned.startLong());
        // A second request while the first still runs.
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("court")}});
        QVERIFY(waitDone(canned.player));
        QCOMPARE(canned.engine.stoppedLong(), 1);
        // Two takes: the stopped long one, then the new one said whole.
        QCOMPARE(canned.takes().size(), 2);
        QVERIFY(canned.takes()[0].stopped);
        QVERIFY(!canned.takes()[1].stopped);
        QCOMPARE(canned.takes()[1].samples.size(), CannedEngine::SamplesPerCall);
        QCOMPARE(canned.engine.said().last().input, u("court"));
    }

    void engineUnavailable()
    {
        Canned canned;
        // English is made unavailable while the request holds a French part first, then an English
        // one.
        canned.engine.setUnavailable(Keyboard::English, u("Pas d'anglais ici."));
        QSignalSpy unavailable(&canned.player, &SpeechPlayer::engineUnavailable);
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("oui")},
                             {SpeechEngine::Input::Mnemonics, Keyboard::English, u("j|E|s")}});
        QVERIFY(unavailable.wait(5000));
        // The signal carries the language first, then its reason.
        QCOMPARE(unavailable[0][0].value<Keyboard>(), Keyboard::English);
        QCOMPARE(unavailable[0][1].toString(), u("Pas d'anglais ici."));
        QVERIFY(!canned.player.isSpeaking());
        // Nothing half said: the languages are checked before any sound.
        QVERIFY(canned.engine.said().isEmpty());
        QVERIFY(canned.takes().isEmpty());
    }

    void noAudioOutput()
    {
        Canned canned;
        // The silent output replaces the recorder's factory that Canned installed.
        Phonetics::setAudioOutputFactory([] { return std::make_unique<SilentMachineOutput>(); });
        QSignalSpy noOutput(&canned.player, &SpeechPlayer::noAudioOutput);
        QSignalSpy ready(&canned.player, &SpeechPlayer::samplesReady);
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("long texte")}});
        QVERIFY(noOutput.wait(5000));
        QCOMPARE(noOutput[0][0].toString(), SilentMachineOutput::reason());
        QVERIFY(!canned.player.isSpeaking());
        // No samplesReady came, since no output ever opened.
        QCOMPARE(ready.count(), 0);
        // Nobody can hear it: the synthesis stops too.
        QTRY_COMPARE(canned.engine.stoppedLong(), 1);
        // The player is as good as new for the next request.
        Phonetics::setAudioOutputFactory(canned.recorder.factory());
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("oui")}});
        QVERIFY(waitDone(canned.player));
        // One take only: the attempt through the silent output left nothing in the recorder.
        QCOMPARE(canned.takes().size(), 1);
    }

    void noSoundServer()
    {
        // The program's own sound output, with no sound server to talk to:
        // it opens on a thread of its own and tells why it cannot.
        const std::unique_ptr<Phonetics::AudioOutput> output = Phonetics::createAudioOutput();
        // start() gives no reason at once; the failure shows up later through failure(), polled
        // for up to 5 s.
        QCOMPARE(output->start(22050), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!output->failure().isEmpty(), 5000);
        const QString reason = output->failure();
        QCOMPARE(reason, Phonetics::noSoundOutput());
        // A failed output takes no samples.
        QCOMPARE(output->room(), 0);
        output->stop();

        CannedEngine engine;
        SpeechPlayer player;
        QSignalSpy noOutput(&player, &SpeechPlayer::noAudioOutput);
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("oui")}});
        QVERIFY(noOutput.wait(5000));
        // The player reports the same reason as the bare output did.
        QCOMPARE(noOutput[0][0].toString(), reason);
        QVERIFY(!player.isSpeaking());
    }

    void serverStopsAnswering_data()
    {
        QTest::addColumn<HangingOutput::Hang>("hang");
        QTest::newRow("atOpen") << HangingOutput::Hang::Start;
        QTest::newRow("takesNothing") << HangingOutput::Hang::Takes;
    }

    void serverStopsAnswering()
    {
        // The output is opened and fed on a thread of its own: the player
        // never waits on it, tells there is no sound output, and is free
        // for the next request.
        QFETCH(HangingOutput::Hang, hang);
        CannedEngine engine;
        auto gate = std::make_shared<HangingOutput::Gate>();
        // Each output the player asks for is made through offThread around a HangingOutput, every
        // one sharing the same gate.
        Phonetics::setAudioOutputFactory([hang, gate] {
            return Phonetics::offThread([hang, gate] {
                return std::make_unique<HangingOutput>(hang, gate);
            }, 300, 300);
        });
        SpeechPlayer player;
        QSignalSpy noOutput(&player, &SpeechPlayer::noAudioOutput);
        // A timer on this thread counts every 10 ms while the request is running.
        int ticks = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticking.start(10);
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("oui")}});
        QVERIFY(noOutput.wait(5000));
        QCOMPARE(noOutput[0][0].toString(), Phonetics::noSoundOutput());
        // entered shows the output was really reached, so noAudioOutput came from the wait and not
        // from some earlier failure.
        QVERIFY(gate->entered);
        QVERIFY(!player.isSpeaking());
        // The window's loop ran all along.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        // Enough permits for any start() still waiting, from this request or a later one, to
        // return and let its thread end.
        gate->open.release(100);

        // A fresh recorder: the same player must say the next request.
        AudioRecorder recorder;
        Phonetics::setAudioOutputFactory(recorder.factory());
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("non")}});
        QVERIFY(waitDone(player));
        QCOMPARE(recorder.takes().size(), 1);
    }

    void pieceSamplesBounded()
    {
        // A piece the engine would go on saying for ever is cut short, and
        // what follows it is still said.
        Canned canned;
        canned.player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("endless")},
                             {SpeechEngine::Input::Mnemonics, Keyboard::French, u("bOZur")}});
        QVERIFY(waitDone(canned.player));
        QCOMPARE(canned.takes().size(), 1);
        const qsizetype made = canned.takes()[0].samples.size();
        // Between 10 and 60 seconds of samples at CannedEngine::Rate must have been made.
        QVERIFY2(made <= qsizetype(60) * CannedEngine::Rate, qPrintable(QString::number(made)));
        QVERIFY2(made >= qsizetype(10) * CannedEngine::Rate, qPrintable(QString::number(made)));
        // Both parts reached the engine, the second after the one that was cut short.
        QCOMPARE(canned.engine.said().size(), 2);
        QCOMPARE(canned.engine.said()[1].input, u("bOZur"));
    }

    void exampleWords_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("word");
        // One row per key with a non-empty example word, named after the key.
        for (const KeyTable::KeyDef &key : KeyTable::Keys) {
            const QString word = KeyTable::exampleWord(key);
            if (!word.isEmpty())
                QTest::newRow(key.name) << key.keyboard << word;
        }
    }

    void exampleWords()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, word);
        // The skip comes after QFETCH, so each row is still listed, with the reason.
        if (!m_noRealEngine.isEmpty())
            QSKIP(qPrintable(m_noRealEngine));
        const std::optional<AudioRecorder::Take> said = sayWord(keyboard, word);
        QVERIFY(said);
        const AudioRecorder::Take &take = *said;
        const double seconds = double(take.samples.size()) / take.sampleRate;
        // Each example word must last 0.2 to 2 seconds and peak above 2000.
        QVERIFY2(seconds >= 0.2 && seconds <= 2.0, qPrintable(QString::number(seconds)));
        QVERIFY2(peak(take.samples) > 2000, qPrintable(QString::number(peak(take.samples))));
    }

    void longTextStopsAtOnce()
    {
        if (!m_noRealEngine.isEmpty())
            QSKIP(qPrintable(m_noRealEngine));
        AudioRecorder recorder;
        Phonetics::setAudioOutputFactory(recorder.factory());
        QString text;
        while (text.size() < 10000)
            text += u("Une phrase assez longue pour durer un moment. ");
        // Cut to exactly 10000 characters.
        text.truncate(10000);
        {
            SpeechPlayer player;
            QSignalSpy ready(&player, &SpeechPlayer::samplesReady);
            player.speak({{SpeechEngine::Input::Text, Keyboard::French, text}});
            QVERIFY(ready.wait(10000));
            player.stop();
            QVERIFY(!player.isSpeaking());
            QVERIFY(recorder.takes()[0].stopped);
        } // the player waits for its worker here
        // Ten thousand characters last many minutes; a few seconds were made.
        QVERIFY(recorder.takes()[0].samples.size() < 20 * recorder.takes()[0].sampleRate);
    }

    void oddInputs_data()
    {
        QTest::addColumn<SpeechEngine::Input>("kind");
        QTest::addColumn<Keyboard>("language");
        QTest::addColumn<QString>("input");
        const auto text = SpeechEngine::Input::Text;
        const auto mnemonics = SpeechEngine::Input::Mnemonics;
        // 5000 letters in one word.
        QTest::newRow("hugeWord") << text << Keyboard::French << u("a").repeated(5000);
        QTest::newRow("hugePhoneticWord")
            << mnemonics << Keyboard::French
            << Phonetics::mnemonicsOfCodes(u("ba").repeated(1500), Keyboard::French);
        // A control character, a zero-width space, an emoji, a line separator and a tab in one
        // text.
        QTest::newRow("controlsAndEmoji")
            << text << Keyboard::English << u("a\u0001b\u200b\U0001F600 c\u2028d\tf");
        QTest::newRow("otherScripts") << text << Keyboard::French << u("שלום мир 你好");
        // Stray brackets before the mnemonics.
        QTest::newRow("bracketsInMnemonics") << mnemonics << Keyboard::English << u("]] [[ b|a");
    }

    void oddInputs()
    {
        // Whatever a field may hold is said, or skipped, and never hangs.
        QFETCH(SpeechEngine::Input, kind);
        QFETCH(Keyboard, language);
        QFETCH(QString, input);
        if (!m_noRealEngine.isEmpty())
            QSKIP(qPrintable(m_noRealEngine));
        AudioRecorder recorder;
        Phonetics::setAudioOutputFactory(recorder.factory());
        SpeechPlayer player;
        QSignalSpy unavailable(&player, &SpeechPlayer::engineUnavailable);
        player.speak({{kind, language, input}});
        QVERIFY(waitDone(player));
        // Done within 20 s, and no language reported unavailable.
        QCOMPARE(unavailable.count(), 0);
    }

    void wavFile_data()
    {
        QTest::addColumn<Keyboard>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("file");
        QTest::newRow("fr") << Keyboard::French << u("bonjour") << u("ecouter-fr-bonjour.wav");
        QTest::newRow("en") << Keyboard::English << u("hello") << u("ecouter-en-hello.wav");
    }

    void wavFile()
    {
        QFETCH(Keyboard, language);
        QFETCH(QString, word);
        QFETCH(QString, file);
        if (!m_noRealEngine.isEmpty())
            QSKIP(qPrintable(m_noRealEngine));
        const std::optional<AudioRecorder::Take> said = sayWord(language, word);
        QVERIFY(said);
        const AudioRecorder::Take &take = *said;
        // Written next to the test binary, in the build folder.
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + file;
        QVERIFY(writeWav(path, take.samples, take.sampleRate));

        const std::optional<Wav> wav = readWav(path);
        QVERIFY(wav);
        // The file read back must match the take sample for sample, rate included.
        QCOMPARE(wav->rate, take.sampleRate);
        QCOMPARE(wav->samples, take.samples);
        const double seconds = double(wav->samples.size()) / wav->rate;
        // A single word must last 0.3 to 1.5 seconds.
        QVERIFY2(seconds >= 0.3 && seconds <= 1.5, qPrintable(QString::number(seconds)));
        // Loud enough to hear, not clipped all along, and not silence.
        QVERIFY2(peak(wav->samples) > 4000, qPrintable(QString::number(peak(wav->samples))));
        // The RMS must lie between 500 and 16000: above silence, and below sound that stays near
        // full scale (32767).
        QVERIFY2(rms(wav->samples) > 500 && rms(wav->samples) < 16000,
                 qPrintable(QString::number(rms(wav->samples))));
        qInfo("%s: %.2f s, peak %d, RMS %.0f", qPrintable(path), seconds, peak(wav->samples),
              rms(wav->samples));
    }

private:
    // Empty when the real engine can be used.
    QString m_noRealEngine; // why the real engine cannot be used, if so
};

QTEST_MAIN(TestSpeechPlayer)

#include "tst_speechplayer.moc"
