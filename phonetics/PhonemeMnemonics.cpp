// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/PhonemeMnemonics.h"

#include <QHash>
#include <QList>
#include <span>

namespace Phonetics {

namespace {

enum class Kind { Consonant, Vowel, Schwa, Length };

struct Row
{
    const char *ipa;      // UTF-8, NFC, as toUnicode writes it
    const char *mnemonic; // the voice's own phoneme
    Kind kind;
};

// The voice "fr". Rows without a comment are the engine's own phoneme for
// the symbol.
constexpr Row French[] = {
    {"i", "i", Kind::Vowel},
    {"e", "e", Kind::Vowel},
    {"ɛ", "E", Kind::Vowel},
    {"a", "a", Kind::Vowel},
    {"ɑ", "a:", Kind::Vowel},   // the voice has no back a: its "pâte" is a long a
    {"ɔ", "O", Kind::Vowel},
    {"o", "o", Kind::Vowel},
    {"u", "u", Kind::Vowel},
    {"y", "y", Kind::Vowel},
    {"ø", "Y", Kind::Vowel},
    {"œ", "W", Kind::Vowel},
    {"ə", "@", Kind::Schwa},
    {"ɛ̃", "E~", Kind::Vowel},
    {"ɑ̃", "A~", Kind::Vowel},
    {"ɔ̃", "O~", Kind::Vowel},
    {"œ̃", "W~", Kind::Vowel},
    {"p", "p", Kind::Consonant},
    {"t", "t", Kind::Consonant},
    {"k", "k", Kind::Consonant},
    {"b", "b", Kind::Consonant},
    {"d", "d", Kind::Consonant},
    {"g", "g", Kind::Consonant},
    {"f", "f", Kind::Consonant},
    {"s", "s", Kind::Consonant},
    {"ʃ", "S", Kind::Consonant},
    {"v", "v", Kind::Consonant},
    {"z", "z", Kind::Consonant},
    {"ʒ", "Z", Kind::Consonant},
    {"l", "l", Kind::Consonant},
    {"m", "m", Kind::Consonant},
    {"n", "n", Kind::Consonant},
    {"ɲ", "n^", Kind::Consonant},
    {"ʁ", "r", Kind::Consonant},  // the voice's r is the uvular fricative
    {"ʀ", "R", Kind::Consonant},  // no uvular trill: its rolled r, so the two still differ
    {"j", "j", Kind::Consonant},
    {"w", "w", Kind::Consonant},
    {"ɥ", "y", Kind::Consonant},  // no ɥ in the voice: it says "huile" with y
    {"h", "h", Kind::Consonant},
    {"ŋ", "N", Kind::Consonant},
    {"x", "x", Kind::Consonant},
};

// The voice "en-gb-x-rp". Two-symbol rows come before their parts and win
// over them: the voice has a phoneme of its own for each.
constexpr Row English[] = {
    {"ɪə", "i@", Kind::Vowel},
    {"eɪ", "eI", Kind::Vowel},
    {"əʊ", "oU", Kind::Vowel},   // the voice's name for the GOAT diphthong
    {"ɔː", "O:", Kind::Vowel},
    {"uː", "u:", Kind::Vowel},
    {"ʊə", "U|@", Kind::Vowel},  // its own "U@" is said ɔː: the two parts keep ʊə
    {"ɔɪ", "OI", Kind::Vowel},
    {"aʊ", "aU", Kind::Vowel},
    {"ɑː", "A:", Kind::Vowel},
    {"iː", "i:", Kind::Vowel},
    {"ɜː", "3:", Kind::Vowel},
    {"eə", "e@", Kind::Vowel},
    {"aɪ", "aI", Kind::Vowel},
    {"tʃ", "tS", Kind::Consonant},
    {"dʒ", "dZ", Kind::Consonant},
    {"ə", "@", Kind::Schwa},
    {"æ", "a", Kind::Vowel},
    {"e", "E", Kind::Vowel},     // the voice's "e" is closer than the vowel of "men"
    {"ɒ", "0", Kind::Vowel},
    {"ʊ", "U", Kind::Vowel},
    {"ʌ", "V", Kind::Vowel},
    {"ɪ", "I", Kind::Vowel},
    {"ɔ", "O", Kind::Vowel},
    {"u", "u", Kind::Vowel},
    {"ɑ", "A:", Kind::Vowel},    // no short back a in the voice
    {"i", "i", Kind::Vowel},     // the voice's short i, as at the end of "happy"
    {"ɜ", "3:", Kind::Vowel},    // no short ɜ in the voice
    {"a", "a", Kind::Vowel},     // only a diphthong's start: the nearest is æ
    {"ː", ":", Kind::Length},    // lengthens the phoneme before it
    {"p", "p", Kind::Consonant},
    {"f", "f", Kind::Consonant},
    {"t", "t", Kind::Consonant},
    {"θ", "T", Kind::Consonant},
    {"s", "s", Kind::Consonant},
    {"ʃ", "S", Kind::Consonant},
    {"k", "k", Kind::Consonant},
    {"m", "m", Kind::Consonant},
    {"h", "h", Kind::Consonant},
    {"w", "w", Kind::Consonant},
    {"b", "b", Kind::Consonant},
    {"v", "v", Kind::Consonant},
    {"d", "d", Kind::Consonant},
    {"ð", "D", Kind::Consonant},
    {"z", "z", Kind::Consonant},
    {"ʒ", "Z", Kind::Consonant},
    {"g", "g", Kind::Consonant},
    {"n", "n", Kind::Consonant},
    {"l", "l", Kind::Consonant},
    {"j", "j", Kind::Consonant},
    {"ŋ", "N", Kind::Consonant},
    {"r", "r", Kind::Consonant},  // the voice says it ɹ
};

// Sounds of the IPA chart that no keyboard has but a voice does, said alone
// when asked from the chart: the phoneme each voice reports it synthesised
// for the mnemonic is the symbol. French first, as for the keyboards' own.
struct ChartSound
{
    const char *ipa;
    const char *mnemonic;
    Keyboard voice;
    Kind kind;
};
constexpr ChartSound ChartSounds[] = {
    {"ʔ", "?", Keyboard::French, Kind::Consonant},
    {"ɾ", "*", Keyboard::French, Kind::Consonant},
    {"r", "R", Keyboard::French, Kind::Consonant},   // the keyboards' "r" is said ɹ
    {"ɬ", "l#", Keyboard::French, Kind::Consonant},
    {"ç", "C", Keyboard::French, Kind::Consonant},
    {"c", "c", Keyboard::French, Kind::Consonant},
    {"ɟ", "J", Keyboard::French, Kind::Consonant},
    {"q", "q", Keyboard::French, Kind::Consonant},
    {"β", "B", Keyboard::French, Kind::Consonant},
    {"χ", "X", Keyboard::French, Kind::Consonant},
    {"ɣ", "Q", Keyboard::French, Kind::Consonant},
    {"ʝ", "J^", Keyboard::French, Kind::Consonant},
    {"ʑ", "z;", Keyboard::French, Kind::Consonant},
    {"ʎ", "l^", Keyboard::French, Kind::Consonant},
    {"ɳ", "n.", Keyboard::French, Kind::Consonant},
    {"ɭ", "l.", Keyboard::French, Kind::Consonant},
    {"ʂ", "s.", Keyboard::French, Kind::Consonant},
    {"ʐ", "z.", Keyboard::French, Kind::Consonant},
    {"ʍ", "w#", Keyboard::English, Kind::Consonant},
    {"ɐ", "a#", Keyboard::French, Kind::Vowel},
};

struct Lookup
{
    QHash<QString, const Row *> rows;
    qsizetype longest = 1; // in UTF-16 units
};

Lookup makeLookup(std::span<const Row> table)
{
    Lookup lookup;
    for (const Row &row : table) {
        const QString ipa = QString::fromUtf8(row.ipa);
        lookup.rows.insert(ipa, &row);
        lookup.longest = qMax(lookup.longest, ipa.size());
    }
    return lookup;
}

const Lookup &lookup(Keyboard language)
{
    static const Lookup french = makeLookup(French);
    static const Lookup english = makeLookup(English);
    return language == Keyboard::French ? french : english;
}

// Where one word ends and the next begins: white space, the delimiters and
// punctuation that are no symbol of the keyboard.
bool separatesWords(QChar c)
{
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

// The engine falls silent on a word of a few hundred phonemes and crashes on
// a longer one; no real word comes near this.
constexpr qsizetype MaxWordPhonemes = 50;

void appendOneWord(QString &out, QList<const Row *> word, Keyboard language)
{
    // A length mark cut from its phoneme has nothing to lengthen.
    while (!word.isEmpty() && word.first()->kind == Kind::Length)
        word.removeFirst();
    if (word.isEmpty())
        return;
    // French words carry their stress on the last full vowel; English
    // stress is not written on the keyboard, so the voice places it.
    qsizetype stressed = -1;
    if (language == Keyboard::French) {
        for (qsizetype i = word.size() - 1; i >= 0 && stressed < 0; --i) {
            if (word[i]->kind == Kind::Vowel)
                stressed = i;
        }
        for (qsizetype i = word.size() - 1; i >= 0 && stressed < 0; --i) {
            if (word[i]->kind == Kind::Schwa)
                stressed = i;
        }
    }
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (i > 0 && word[i]->kind != Kind::Length)
            out += QLatin1Char('|');
        if (i == stressed)
            out += QLatin1Char('\'');
        out += QLatin1String(word[i]->mnemonic);
    }
}

void appendWord(QString &out, const QList<const Row *> &word, Keyboard language)
{
    for (qsizetype start = 0; start < word.size(); start += MaxWordPhonemes)
        appendOneWord(out, word.mid(start, MaxWordPhonemes), language);
}

} // namespace

QString toMnemonics(QStringView ipa, Keyboard language)
{
    const Lookup &table = lookup(language);
    QString out;
    QList<const Row *> word;
    qsizetype i = 0;
    while (i < ipa.size()) {
        // The longest symbol first: a diphthong before its parts.
        const Row *found = nullptr;
        qsizetype length = qMin(table.longest, ipa.size() - i);
        while (length > 0 && !(found = table.rows.value(ipa.mid(i, length).toString())))
            --length;
        if (found) {
            // A length mark with nothing to lengthen is no phoneme.
            if (found->kind != Kind::Length || !word.isEmpty())
                word.append(found);
            i += length;
            continue;
        }
        if (separatesWords(ipa[i])) {
            appendWord(out, word, language);
            word.clear();
        }
        ++i;
    }
    appendWord(out, word, language);
    return out;
}

std::optional<SymbolSound> soundOfSymbol(QStringView ipa)
{
    QString symbol = ipa.toString().normalized(QString::NormalizationForm_C);
    for (const ChartSound &sound : ChartSounds) {
        // Unstressed: the voice says a stressed ɐ as a.
        if (symbol == QString::fromUtf8(sound.ipa))
            return SymbolSound{sound.voice, QString::fromLatin1(sound.mnemonic)};
    }
    // The tables write IPA's "ɡ" as the keyboards' "g".
    symbol.replace(QChar(0x0261), QLatin1Char('g'));
    for (const Keyboard language : {Keyboard::French, Keyboard::English}) {
        const Row *row = lookup(language).rows.value(symbol);
        // A length mark alone lengthens nothing.
        if (row && row->kind != Kind::Length)
            return SymbolSound{language, toMnemonics(symbol, language)};
    }
    return std::nullopt;
}

QString mnemonicsOfCodes(QStringView codes, Keyboard keyboard)
{
    return toMnemonics(toUnicode(codes, keyboard), keyboard);
}

} // namespace Phonetics
