// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/Transcription.h"

#include "phonetics/BackgroundWork.h"
#include "phonetics/FrenchLiaison.h"
#include "phonetics/SpeechEngine.h"
#include "phonetics/TranscriptionRules.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <vector>

namespace Phonetics {

namespace {

// The engine gets a long clause in runs of this many words: the alignment
// below is then linear in the clause's length, and a request can stop
// between runs. Longer than any sentence, so that liaisons and the running
// together of small words stay as the engine makes them.
constexpr qsizetype WordsPerRun = 48;

struct CompiledRule
{
    QRegularExpression pattern;
    QString replacement;
    std::optional<QRegularExpression> whenSpelled;
    std::optional<QRegularExpression> unlessSpelled;
    bool codesOnly = false;
};

QList<CompiledRule> compile(std::span<const TranscriptionRules::Rule> rules)
{
    QList<CompiledRule> compiled;
    for (const TranscriptionRules::Rule &rule : rules) {
        CompiledRule c{QRegularExpression(QString::fromUtf8(rule.pattern)),
                       QString::fromUtf8(rule.replacement), std::nullopt, std::nullopt,
                       rule.codesOnly};
        if (rule.whenSpelled)
            c.whenSpelled = QRegularExpression(QString::fromUtf8(rule.whenSpelled));
        if (rule.unlessSpelled)
            c.unlessSpelled = QRegularExpression(QString::fromUtf8(rule.unlessSpelled));
        Q_ASSERT(c.pattern.isValid());
        compiled.append(c);
    }
    return compiled;
}

const QList<CompiledRule> &rules(Keyboard keyboard)
{
    // One copy a thread: a transcription may run on a worker while a test or
    // a benchmark uses the rules on its own thread.
    thread_local const QList<CompiledRule> french = compile(TranscriptionRules::French);
    thread_local const QList<CompiledRule> english = compile(TranscriptionRules::English);
    return keyboard == Keyboard::French ? french : english;
}

QString normalizedWord(QStringView word)
{
    QString key = word.toString().toLower();
    key.replace(QChar(0x2019), QLatin1Char('\''));
    key.replace(QChar(0x2010), QLatin1Char('-'));
    return key.normalized(QString::NormalizationForm_C);
}

QHash<QString, QString> loadExceptions()
{
    QHash<QString, QString> exceptions;
    QFile file(QStringLiteral(":/transcription-exceptions-fr.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return exceptions;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2)
            exceptions.insert(normalizedWord(fields[0]),
                              fields[1].normalized(QString::NormalizationForm_C));
    }
    return exceptions;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isJoiner(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-')
        || c == QChar(0x2010);
}

// The words of each clause: white space separates words, any other
// character that is no part of a word ends a clause, as a pause does.
QList<QStringList> clausesOf(QStringView text)
{
    QList<QStringList> clauses{{}};
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            clauses.last().append(word);
        word.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isWordCharacter(c)) {
            word += c;
        } else if (isJoiner(c) && !word.isEmpty() && i + 1 < text.size()
                   && isWordCharacter(text[i + 1])) {
            word += c;
        } else {
            endWord();
            if (!c.isSpace() && !clauses.last().isEmpty())
                clauses.append(QStringList());
        }
    }
    endWord();
    return clauses;
}

bool hasLetter(const QList<QStringList> &clauses)
{
    for (const QStringList &words : clauses) {
        for (const QString &word : words) {
            for (const QChar c : word) {
                if (c.isLetter())
                    return true;
            }
        }
    }
    return false;
}

// Only the sounds, for comparing the engine's forms of the same words.
QString bare(QStringView ipa)
{
    QString out;
    for (const QChar c : ipa) {
        if (c != QChar(0x02C8) && c != QChar(0x02CC) && c != QChar(0x02D0) && c != QLatin1Char('-')
            && !c.isSpace())
            out += c;
    }
    return out;
}

int distance(QStringView a, QStringView b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1,
                                       diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// Where the sounds of `tail` start at the end of `token`, keeping the
// token's marks with its part; -1 when the token does not end with them.
qsizetype splitBefore(QStringView token, QStringView tail)
{
    const QString tailSounds = bare(tail);
    if (tailSounds.isEmpty())
        return -1;
    qsizetype matched = 0;
    for (qsizetype i = token.size() - 1; i >= 0; --i) {
        const QString sound = bare(token.mid(i, 1));
        if (sound.isEmpty())
            continue;
        if (tailSounds[tailSounds.size() - 1 - matched] != sound[0])
            return -1;
        if (++matched == tailSounds.size()) {
            // Marks just before the tail's first sound belong to it.
            while (i > 0 && bare(token.mid(i - 1, 1)).isEmpty() && token[i - 1] != QLatin1Char('-'))
                --i;
            return i > 0 ? i : -1;
        }
    }
    return -1;
}

// The engine runs some unstressed words together ("on the" → ɒnðə) and
// writes one word as several (numbers): the clause's words and its IPA
// are aligned through each word's own form, the nearest grouping winning.
using AloneForm = std::function<QString(const QString &word)>;

QStringList alignWords(const QStringList &words, const QStringList &tokens,
                       const AloneForm &aloneForm)
{
    const qsizetype n = words.size();
    const qsizetype m = tokens.size();
    QStringList alone;
    for (const QString &word : words)
        alone.append(aloneForm(word));
    constexpr int Most = 3; // words in one token, or tokens for one word
    constexpr int Never = 1 << 28;
    struct Step
    {
        int cost = Never;
        int words = 0;
        int tokens = 0;
    };
    std::vector<std::vector<Step>> best(size_t(n) + 1, std::vector<Step>(size_t(m) + 1));
    best[0][0].cost = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        for (qsizetype j = 0; j <= m; ++j) {
            const int here = best[size_t(i)][size_t(j)].cost;
            if (here == Never)
                continue;
            for (int w = 1; w <= Most && i + w <= n && j < m; ++w) {
                // w words in token j, or (w == 1) one word in k tokens.
                for (int t = 1; t <= (w == 1 ? Most : 1) && j + t <= m; ++t) {
                    QString wordSounds;
                    for (int k = 0; k < w; ++k)
                        wordSounds += bare(alone[i + k]);
                    QString tokenSounds;
                    for (int k = 0; k < t; ++k)
                        tokenSounds += bare(tokens[j + k]);
                    // Grouping costs a little, so that one to one wins ties.
                    const int cost = here + distance(wordSounds, tokenSounds) + (w + t - 2);
                    Step &there = best[size_t(i + w)][size_t(j + t)];
                    if (cost < there.cost)
                        there = {cost, w, t};
                }
            }
        }
    }
    QStringList result(n);
    if (best[size_t(n)][size_t(m)].cost == Never)
        return alone;
    qsizetype i = n;
    qsizetype j = m;
    while (i > 0) {
        const Step step = best[size_t(i)][size_t(j)];
        i -= step.words;
        j -= step.tokens;
        if (step.words == 1) {
            result[i] = tokens.mid(j, step.tokens).join(QLatin1Char(' '));
            continue;
        }
        // Split the token from its end, word by word; each word that cannot
        // be found keeps its own form.
        QString rest = tokens[j];
        for (qsizetype k = i + step.words - 1; k > i; --k) {
            const qsizetype at = splitBefore(rest, alone[k]);
            if (at < 0) {
                for (qsizetype r = i; r <= k; ++r)
                    result[r] = alone[r];
                rest.clear();
                break;
            }
            result[k] = rest.mid(at);
            rest.truncate(at);
        }
        if (!rest.isEmpty())
            result[i] = rest;
    }
    return result;
}

} // namespace

namespace {

QString ruled(QStringView engineIpa, QStringView spelling, Keyboard keyboard, bool forCodes)
{
    QString ipa = engineIpa.toString().normalized(QString::NormalizationForm_C);
    const QString word = normalizedWord(spelling);
    for (const CompiledRule &rule : rules(keyboard)) {
        if (rule.codesOnly && !forCodes)
            continue;
        if (rule.whenSpelled && !rule.whenSpelled->match(word).hasMatch())
            continue;
        if (rule.unlessSpelled && rule.unlessSpelled->match(word).hasMatch())
            continue;
        ipa.replace(rule.pattern, rule.replacement);
    }
    return ipa.normalized(QString::NormalizationForm_C);
}

// A French word of a group: its IPA as the engine wrote it, without the
// liaison consonant, which is said at the start of the next word.
struct Linked
{
    QString spelling;
    QString ipa;
    QString liaison;
};

bool startsLikeAVowel(QStringView ipa)
{
    // A glide links too: les oiseaux, les yeux.
    static const QString vowels = QString::fromUtf8("aeiouyøœɛɔəɑɐwjɥ");
    const QString sounds = bare(ipa);
    return !sounds.isEmpty() && vowels.contains(sounds[0]);
}

QChar lastSound(QStringView ipa)
{
    const QString sounds = bare(ipa);
    return sounds.isEmpty() ? QChar() : sounds.back();
}

struct CompiledLiaison
{
    FrenchLiaison::Action action;
    std::optional<QRegularExpression> word;
    std::optional<QRegularExpression> next;
    std::optional<QRegularExpression> previous;
    QString text;
};

const QList<CompiledLiaison> &liaisonRules()
{
    const auto compiled = [] {
        const auto whole = [](const char *pattern) -> std::optional<QRegularExpression> {
            if (!pattern)
                return std::nullopt;
            QRegularExpression re(
                QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
            Q_ASSERT(re.isValid());
            return re;
        };
        QList<CompiledLiaison> list;
        for (const FrenchLiaison::Rule &rule : FrenchLiaison::Rules)
            list.append({rule.action, whole(rule.word), whole(rule.next), whole(rule.previous),
                         rule.text ? QString::fromUtf8(rule.text) : QString()});
        return list;
    };
    thread_local const QList<CompiledLiaison> rules = compiled();
    return rules;
}

bool matches(const CompiledLiaison &rule, const QString &previous, const QString &word,
             const QString &next)
{
    return (!rule.word || rule.word->match(word).hasMatch())
        && (!rule.next || rule.next->match(next).hasMatch())
        && (!rule.previous || (!previous.isEmpty() && rule.previous->match(previous).hasMatch()));
}

// The liaisons of a run of French words: the engine's, told apart from a
// consonant the word always has by the word said alone, then corrected by
// the rules of FrenchLiaison.cpp.
QList<Linked> linkFrench(const QStringList &words, const QStringList &ipa,
                         const AloneForm &aloneForm)
{
    // Letters a liaison consonant is written with; a digit for numbers.
    static const QString silentEnds = QStringLiteral("sxztdnprfg");
    static const QString liaisonSounds = QString::fromUtf8("zntpʁvk");
    QList<Linked> linked;
    for (qsizetype i = 0; i < words.size(); ++i)
        linked.append({normalizedWord(words[i]), ipa[i], {}});
    for (qsizetype i = 0; i < linked.size(); ++i) {
        Linked &word = linked[i];
        // The engine marks a clitic's liaison: "le-z".
        if (const qsizetype dash = word.ipa.lastIndexOf(QLatin1Char('-')); dash >= 0) {
            const QString after = word.ipa.mid(dash + 1);
            if (after.size() == 1 && liaisonSounds.contains(after[0])) {
                word.liaison = after;
                word.ipa.truncate(dash);
            }
            word.ipa.remove(QLatin1Char('-'));
        }
        if (i + 1 == linked.size() || !startsLikeAVowel(linked[i + 1].ipa)) {
            if (!word.liaison.isEmpty()) {
                word.ipa += word.liaison;
                word.liaison.clear();
            }
            continue;
        }
        const Linked &next = linked[i + 1];
        const QString previous = i > 0 ? linked[i - 1].spelling : QString();
        const QChar last = lastSound(word.ipa);
        const QChar end = word.spelling.isEmpty() ? QChar() : word.spelling.back();
        if (word.liaison.isEmpty() && liaisonSounds.contains(last)
            && (silentEnds.contains(end) || end.isDigit())
            && lastSound(aloneForm(words[i])) != last) {
            word.liaison = last;
            word.ipa.truncate(word.ipa.lastIndexOf(last));
        }
        bool forbidden = false;
        for (const CompiledLiaison &rule : liaisonRules()) {
            if (!matches(rule, previous, word.spelling, next.spelling))
                continue;
            if (rule.action == FrenchLiaison::Action::Forbid) {
                forbidden = true;
                word.liaison.clear();
                break;
            }
            if (rule.action == FrenchLiaison::Action::Require && word.liaison.isEmpty())
                word.liaison = rule.text;
        }
        if (forbidden || word.liaison != QLatin1String("n"))
            continue;
        for (const CompiledLiaison &rule : liaisonRules()) {
            if (rule.action != FrenchLiaison::Action::Denasalize
                || !matches(rule, previous, word.spelling, next.spelling))
                continue;
            // Its last nasal vowel, a base letter and U+0303, becomes oral.
            QString decomposed = word.ipa.normalized(QString::NormalizationForm_D);
            const qsizetype tilde = decomposed.lastIndexOf(QChar(0x0303));
            if (tilde > 0)
                decomposed.replace(tilde - 1, 2, rule.text);
            word.ipa = decomposed.normalized(QString::NormalizationForm_C);
            break;
        }
    }
    return linked;
}

enum class Output { Codes, TeacherIpa };

// Each word of the text in Unicode IPA (the keyboard's symbols, or the
// teacher's IPA), in order; a French liaison consonant at the start of the
// next word for the codes, joined with ‿ for the IPA.
Transcription words(QStringView text, Keyboard keyboard, SpeechEngine &engine,
                    const std::function<bool()> &stop, Output output)
{
    if (text.size() > MaxTranscriptionChars) {
        Transcription refused;
        refused.refusal = tooLongForTranscription();
        return refused;
    }
    const auto stopped = [&] { return endRequested() || (stop && stop()); };
    const QList<QStringList> clauses = clausesOf(text);
    if (!hasLetter(clauses) || !engine.unavailableReason(keyboard).isEmpty())
        return {};
    QHash<QString, QString> aloneForms;
    const AloneForm alone = [&](const QString &word) {
        auto known = aloneForms.constFind(word);
        if (known == aloneForms.cend())
            known = aloneForms.insert(word, engine.toIpa(word, keyboard));
        return *known;
    };
    const auto finish = [&](const QString &engineIpa, const QString &spelling) {
        QString word = output == Output::Codes ? applyRules(engineIpa, spelling, keyboard)
                                               : teacherWordIpa(engineIpa, spelling, keyboard);
        return word.simplified();
    };
    QStringList words;
    for (const QStringList &clause : clauses) {
        for (qsizetype from = 0; from < clause.size(); from += WordsPerRun) {
            if (stopped())
                return {};
            // Cut a long clause where a run ends, each run on its own.
            const QStringList run = clause.mid(from, WordsPerRun);
            QString said = run.join(QLatin1Char(' '));
            said.replace(QChar(0x2019), QLatin1Char('\''));
            const QStringList tokens =
                engine.toIpa(said, keyboard).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList ipa = tokens.size() == run.size() ? tokens
                                                                : alignWords(run, tokens, alone);
            QList<Linked> linked;
            if (keyboard == Keyboard::French) {
                linked = linkFrench(run, ipa, alone);
            } else {
                for (qsizetype i = 0; i < run.size(); ++i)
                    linked.append({run[i], ipa[i], {}});
            }
            QString carried; // the liaison consonant the next word starts with
            for (qsizetype i = 0; i < run.size(); ++i) {
                QString word = exceptionFor(run[i], keyboard);
                if (word.isEmpty())
                    word = finish(linked[i].ipa, run[i]);
                const QString liaison =
                    linked[i].liaison.isEmpty() ? QString() : finish(linked[i].liaison, {});
                if (output == Output::Codes) {
                    word = carried + word;
                    carried = liaison;
                    if (!word.isEmpty())
                        words.append(word);
                } else if (!word.isEmpty()) {
                    if (!carried.isEmpty() && !words.isEmpty())
                        words.last() += carried + QString(QChar(0x203F)) + word;
                    else
                        words.append(word);
                    carried = liaison;
                }
            }
        }
    }
    if (stopped())
        return {};
    Transcription result;
    result.ipa = words.join(QLatin1Char(' '));
    if (output == Output::TeacherIpa)
        return result;
    CodesResult codes = toCodes(result.ipa, keyboard);
    if (!codes.complete()) {
        // Never a code of the other keyboard, nor a stray character in the
        // phonetic font: what has no nearest symbol is left out.
        result.dropped = codes.missing;
        for (const QString &symbol : std::as_const(codes.missing))
            result.ipa.remove(symbol);
        result.ipa = result.ipa.simplified();
        codes = toCodes(result.ipa, keyboard);
    }
    result.codes = codes.codes;
    return result;
}

} // namespace

QString applyRules(QStringView engineIpa, QStringView spelling, Keyboard keyboard)
{
    return ruled(engineIpa, spelling, keyboard, true);
}

QString teacherWordIpa(QStringView engineIpa, QStringView spelling, Keyboard language)
{
    const QString ipa = ruled(engineIpa, spelling, language, false);
    if (language != Keyboard::English)
        return ipa;
    // An unstressed u that ends its syllable just before a stressed one is
    // short for the dictionaries (education, reputation), where the engine
    // writes it long.
    thread_local const QRegularExpression weakU(QString::fromUtf8("uː(?=[ˈˌ])"));
    return stressBeforeSyllable(ipa).replace(weakU, QStringLiteral("u"));
}

QString exceptionFor(QStringView word, Keyboard keyboard)
{
    if (keyboard != Keyboard::French)
        return {};
    static const QHash<QString, QString> exceptions = loadExceptions();
    return exceptions.value(normalizedWord(word));
}

QString tooLongForTranscription()
{
    return QStringLiteral("La sélection est trop longue pour être transcrite en une fois "
                          "(%1 caractères au plus) : transcrivez-la par parties.")
        .arg(QLocale(QLocale::French).toString(MaxTranscriptionChars));
}

Transcription transcribe(QStringView text, Keyboard keyboard, SpeechEngine &engine,
                         const std::function<bool()> &stop)
{
    return words(text, keyboard, engine, stop, Output::Codes);
}

Transcription teacherIpa(QStringView text, Keyboard language, SpeechEngine &engine,
                         const std::function<bool()> &stop)
{
    return words(text, language, engine, stop, Output::TeacherIpa);
}

Transcription teacherIpa(QStringView text, Keyboard language)
{
    return teacherIpa(text, language, speechEngine());
}

} // namespace Phonetics
