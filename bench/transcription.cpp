// SPDX-License-Identifier: GPL-3.0-or-later
// How often "Transcrire" suggests what a phonetics teacher writes, and how
// fast: every word of the hand-made reference lists (tests/data) through the
// real speech engine.
//
//   klavoria_bench_transcription [--misses] [REFERENCE_DIR]
//
// Prints, per language, the share of words whose suggestion is one of the
// accepted transcriptions: from the engine's output with only its marks
// removed, after the rules, and after the rules and the exceptions list;
// then the time of the first transcription, of one word after it, and of a
// 10,000-character text. The held-out lists were kept apart from the making
// of the rules and the exceptions: their shares estimate unseen words.
//
// Then the teacher's IPA (Phonetics::teacherIpa) on French groups (liaison,
// h aspiré, denasalisation) and English words with stress, each with its
// held-out list. French: the sounds (spaces and ‿ ignored, so that the
// engine's liaison consonant may stay on either word), and the whole text
// as written with ‿. English: the stress (the primary mark before the right
// syllable, vowels and consonants taken as classes) and the whole word;
// secondary stress is optional in both.

#include "phonetics/SpeechEngine.h"
#include "phonetics/Transcription.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <sys/resource.h>

using Phonetics::Keyboard;

namespace {

struct Entry
{
    QString text;
    QStringList accepted; // NFC
    bool phrase = false;  // compared without spaces
};

QList<Entry> readReference(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return entries;
    }
    bool phrases = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("# phrases")))
            phrases = true;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 2)
            continue;
        Entry entry{fields[0], {}, phrases};
        for (const QString &variant : fields[1].split(QLatin1Char('|')))
            entry.accepted.append(variant.normalized(QString::NormalizationForm_C));
        entries.append(entry);
    }
    return entries;
}

bool accepted(const Entry &entry, QString ipa)
{
    ipa = ipa.normalized(QString::NormalizationForm_C);
    if (entry.phrase)
        ipa.remove(QLatin1Char(' '));
    return entry.accepted.contains(ipa);
}

// The engine's output with nothing but its marks taken off.
QString marksOnly(const QString &engineIpa, Keyboard keyboard)
{
    QString ipa = engineIpa;
    for (const char *mark : {"ˈ", "ˌ", "-"})
        ipa.remove(QString::fromUtf8(mark));
    if (keyboard == Keyboard::French)
        ipa.remove(QString::fromUtf8("ː"));
    ipa.replace(QString::fromUtf8("ɡ"), QStringLiteral("g"));
    return ipa;
}

// Rules alone: single words only, where the clause is the word.
QString rulesOnly(const Entry &entry, Keyboard keyboard)
{
    Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
    if (entry.phrase) {
        const QString exception = Phonetics::exceptionFor(entry.text, keyboard);
        return exception.isEmpty()
                 ? Phonetics::transcribe(entry.text, keyboard, engine).ipa
                 : QString(); // never happens with the lists as they are
    }
    return Phonetics::toUnicode(
        Phonetics::toCodes(Phonetics::applyRules(engine.toIpa(entry.text, keyboard), entry.text,
                                                 keyboard),
                           keyboard)
            .codes,
        keyboard);
}

QString withoutSecondary(QString ipa)
{
    return ipa.remove(QChar(0x02CC));
}

// Where the primary stress stands among the word's vowels and consonants.
QString stressShape(const QString &ipa)
{
    static const QString vowels = QString::fromUtf8("iɪeɛæaɑɒɔoʊuʌɜəɐᵻyøœɚɝː");
    QString shape;
    for (const QChar c : ipa) {
        if (c == QChar(0x02C8)) {
            shape += c;
        } else if (c == QChar(0x02CC) || c.isSpace() || c.isMark()) {
            continue;
        } else if (vowels.contains(c)) {
            if (!shape.endsWith(QLatin1Char('V')))
                shape += QLatin1Char('V');
        } else {
            shape += QLatin1Char('C');
        }
    }
    return shape;
}

QString soundsOnly(QString ipa)
{
    ipa.remove(QLatin1Char(' '));
    ipa.remove(QChar(0x203F));
    return ipa.normalized(QString::NormalizationForm_C);
}

bool anyAccepted(const Entry &entry, const std::function<QString(const QString &)> &form,
                 const QString &suggestion)
{
    const QString mine = form(suggestion.normalized(QString::NormalizationForm_C));
    for (const QString &variant : entry.accepted) {
        if (form(variant) == mine)
            return true;
    }
    return false;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool showMisses = arguments.removeAll(QStringLiteral("--misses")) > 0;
    const QString folder =
        arguments.isEmpty() ? QStringLiteral(KLAVORIA_REFERENCE_DIR) : arguments.first();

    Phonetics::SpeechEngine &engine = Phonetics::speechEngine();

    // The first transcription pays for loading the engine and its voice.
    QElapsedTimer timer;
    timer.start();
    const Phonetics::Transcription first =
        Phonetics::transcribe(QStringLiteral("bonjour"), Keyboard::French, engine);
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    if (first.isEmpty()) {
        std::fprintf(stderr, "speech engine unavailable: %s\n",
                     qPrintable(engine.unavailableReason(Keyboard::French)));
        return 1;
    }
    std::printf("RESULT first_transcription_ms %.2f (process start to result: %.2f)\n", firstMs,
                double(sinceStart.nsecsElapsed()) / 1e6);

    struct Language
    {
        Keyboard keyboard;
        const char *name;
        const char *file;
    };
    const Language lists[] = {
        {Keyboard::French, "French", "transcription-reference-fr.tsv"},
        {Keyboard::English, "English", "transcription-reference-en.tsv"},
        {Keyboard::French, "French-heldout", "transcription-heldout-fr.tsv"},
        {Keyboard::English, "English-heldout", "transcription-heldout-en.tsv"},
    };
    for (const Language &language : lists) {
        const QList<Entry> entries = readReference(folder + QLatin1Char('/') + QString::fromUtf8(language.file));
        int words = 0, phrases = 0;
        int raw = 0, ruled = 0, full = 0, phrasesFull = 0, excepted = 0;
        QList<double> perWord;
        for (const Entry &entry : entries) {
            QString engineIpa = engine.toIpa(entry.text, language.keyboard);
            timer.restart();
            const Phonetics::Transcription suggestion =
                Phonetics::transcribe(entry.text, language.keyboard, engine);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const bool ok = accepted(entry, suggestion.ipa);
            if (entry.phrase) {
                ++phrases;
                phrasesFull += ok;
            } else {
                ++words;
                perWord.append(ms);
                full += ok;
                raw += accepted(entry, marksOnly(engineIpa, language.keyboard));
                ruled += accepted(entry, rulesOnly(entry, language.keyboard));
                excepted += !Phonetics::exceptionFor(entry.text, language.keyboard).isEmpty();
            }
            if (showMisses && !ok)
                std::printf("MISS %s\t%s\t%s\t%s\n", language.name, qPrintable(entry.text),
                            qPrintable(suggestion.ipa), qPrintable(entry.accepted.join(QLatin1Char('|'))));
        }
        const auto share = [](int n, int of) { return of ? 100.0 * n / of : 0.0; };
        std::printf("RESULT %s words %d engine_only %.1f%% rules %.1f%% rules_and_exceptions %.1f%% "
                    "(%d reference words are in the exceptions list)\n",
                    language.name, words, share(raw, words), share(ruled, words),
                    share(full, words), excepted);
        if (phrases)
            std::printf("RESULT %s phrases %d agreed %d\n", language.name, phrases, phrasesFull);
        // The first word of a list may switch the engine's voice (a few ms, once).
        if (!perWord.isEmpty())
            perWord.removeFirst();
        double total = 0;
        for (const double ms : std::as_const(perWord))
            total += ms;
        std::printf("RESULT %s ms_per_word median %.3f mean %.3f max %.3f\n", language.name,
                    median(perWord), perWord.isEmpty() ? 0.0 : total / double(perWord.size()),
                    perWord.isEmpty() ? 0.0 : *std::max_element(perWord.cbegin(), perWord.cend()));
    }

    // The teacher's IPA: groups and words with stress.
    const Language teacherLists[] = {
        {Keyboard::French, "French-groups", "transcription-groups-fr.tsv"},
        {Keyboard::French, "French-groups-heldout", "transcription-groups-heldout-fr.tsv"},
        {Keyboard::English, "English-stress", "transcription-stress-en.tsv"},
        {Keyboard::English, "English-stress-heldout", "transcription-stress-heldout-en.tsv"},
    };
    const auto same = [](const QString &ipa) { return withoutSecondary(ipa); };
    for (const Language &language : teacherLists) {
        const bool french = language.keyboard == Keyboard::French;
        const QList<Entry> entries =
            readReference(folder + QLatin1Char('/') + QString::fromUtf8(language.file));
        // French: sounds, then whole; English: stress, then whole word.
        const auto first = french ? std::function<QString(const QString &)>(soundsOnly)
                                  : std::function<QString(const QString &)>(stressShape);
        int engineFirst = 0, engineWhole = 0, rulesFirst = 0, rulesWhole = 0;
        QList<double> perEntry;
        for (const Entry &entry : entries) {
            QString raw = engine.toIpa(entry.text, language.keyboard);
            raw.replace(QString::fromUtf8("ɡ"), QStringLiteral("g"));
            if (french) {
                raw = marksOnly(raw, language.keyboard);
            }
            timer.restart();
            const QString ipa =
                Phonetics::teacherIpa(entry.text, language.keyboard, engine).ipa;
            perEntry.append(double(timer.nsecsElapsed()) / 1e6);
            engineFirst += anyAccepted(entry, first, raw);
            engineWhole += anyAccepted(entry, same, raw);
            const bool firstOk = anyAccepted(entry, first, ipa);
            const bool wholeOk = anyAccepted(entry, same, ipa);
            rulesFirst += firstOk;
            rulesWhole += wholeOk;
            if (showMisses && (!firstOk || !wholeOk))
                std::printf("MISS %s\t%s\t%s\t%s\n", language.name, qPrintable(entry.text),
                            qPrintable(ipa), qPrintable(entry.accepted.join(QLatin1Char('|'))));
        }
        const int n = int(entries.size());
        const auto share = [n](int agreed) { return n ? 100.0 * agreed / n : 0.0; };
        std::printf("RESULT %s %s %d %s engine_only %.1f%% with_rules %.1f%%; whole engine_only "
                    "%.1f%% with_rules %.1f%%\n",
                    language.name, french ? "groups" : "words", n, french ? "sounds" : "stress",
                    share(engineFirst), share(rulesFirst), share(engineWhole), share(rulesWhole));
        if (!perEntry.isEmpty())
            perEntry.removeFirst();
        std::printf("RESULT %s ms_per_%s median %.3f max %.3f\n", language.name,
                    french ? "group" : "word", median(perEntry),
                    perEntry.isEmpty() ? 0.0
                                       : *std::max_element(perEntry.cbegin(), perEntry.cend()));
    }

    // A long selection, as the command would get it: about 10,000 characters.
    const QString sentence = QStringLiteral(
        "Les enfants sont arrivés à l'école avec leurs cahiers, et la maîtresse a souri. ");
    const QString text = sentence.repeated(10000 / int(sentence.size()) + 1).left(10000);
    timer.restart();
    const Phonetics::Transcription long_ = Phonetics::transcribe(text, Keyboard::French, engine);
    std::printf("RESULT long_text_10000_chars_ms %.1f (%lld characters of codes)\n",
                double(timer.nsecsElapsed()) / 1e6, static_cast<long long>(long_.codes.size()));

    // English words without punctuation, one clause as long as a request
    // may be, then ten times that, which is refused; with the peak memory.
    const QString words = QStringLiteral("the cat sat on the mat and looked at the birds ");
    for (const qsizetype size : {Phonetics::MaxTranscriptionChars, qsizetype(1'000'000)}) {
        const QString unpunctuated = words.repeated(int(size / words.size()) + 1).left(size);
        timer.restart();
        const Phonetics::Transcription result =
            Phonetics::transcribe(unpunctuated, Keyboard::English, engine);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("RESULT unpunctuated_english_%lld_chars_ms %.1f (%s; peak memory %.0f MiB)\n",
                    static_cast<long long>(size), double(timer.nsecsElapsed()) / 1e6,
                    result.refusal.isEmpty()
                        ? qPrintable(QStringLiteral("%1 characters of codes").arg(result.codes.size()))
                        : "refused",
                    double(usage.ru_maxrss) / 1024.0);
    }
    return 0;
}
