// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/Transcription.h"

#include "phonetics/BackgroundWork.h"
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
};

QList<CompiledRule> compile(std::span<const TranscriptionRules::Rule> rules)
{
    QList<CompiledRule> compiled;
    for (const TranscriptionRules::Rule &rule : rules) {
        CompiledRule c{QRegularExpression(QString::fromUtf8(rule.pattern)),
                       QString::fromUtf8(rule.replacement), std::nullopt, std::nullopt};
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
QStringList alignWords(const QStringList &words, const QStringList &tokens, Keyboard keyboard,
                       SpeechEngine &engine)
{
    const qsizetype n = words.size();
    const qsizetype m = tokens.size();
    QStringList alone;
    for (const QString &word : words)
        alone.append(engine.toIpa(word, keyboard));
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

QString applyRules(QStringView engineIpa, QStringView spelling, Keyboard keyboard)
{
    QString ipa = engineIpa.toString().normalized(QString::NormalizationForm_C);
    const QString word = normalizedWord(spelling);
    for (const CompiledRule &rule : rules(keyboard)) {
        if (rule.whenSpelled && !rule.whenSpelled->match(word).hasMatch())
            continue;
        if (rule.unlessSpelled && rule.unlessSpelled->match(word).hasMatch())
            continue;
        ipa.replace(rule.pattern, rule.replacement);
    }
    return ipa.normalized(QString::NormalizationForm_C);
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
    if (text.size() > MaxTranscriptionChars) {
        Transcription refused;
        refused.refusal = tooLongForTranscription();
        return refused;
    }
    const auto stopped = [&] { return endRequested() || (stop && stop()); };
    const QList<QStringList> clauses = clausesOf(text);
    if (!hasLetter(clauses) || !engine.unavailableReason(keyboard).isEmpty())
        return {};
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
            const QStringList ipa = tokens.size() == run.size()
                                      ? tokens
                                      : alignWords(run, tokens, keyboard, engine);
            for (qsizetype i = 0; i < run.size(); ++i) {
                QString word = exceptionFor(run[i], keyboard);
                if (word.isEmpty())
                    word = applyRules(ipa[i], run[i], keyboard);
                word = word.simplified();
                if (!word.isEmpty())
                    words.append(word);
            }
        }
    }
    if (stopped())
        return {};
    Transcription result;
    result.ipa = words.join(QLatin1Char(' '));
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

} // namespace Phonetics
