// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/TranscriptionRules.h"

// What is lost, where a symbol has no exact counterpart on the keyboard, is
// said on the rule that maps it. Vowel classes list base letters: a nasal
// vowel is its base letter and U+0303.

namespace Phonetics::TranscriptionRules {

namespace {

constexpr Rule FrenchRules[] = {
    // Stress marks: a French transcription marks none, the keyboard has none.
    {"[ˈˌ]", ""},
    // Length: not distinctive in French, and the keyboard has no mark for it.
    {"ː", ""},
    // The IPA letter for g; the keyboard's g is the plain letter.
    {"ɡ", "g"},
    // The engine links a clitic to its liaison consonant with "-" ("le-z").
    {"-", ""},
    // Words the engine reads in English are marked "(en)...(fr)"; the marks go,
    // their sounds are mapped to the nearest French ones below.
    {"\\([a-z-]+\\)", ""},
    // ɥ before i, always: the engine writes y (huile, nuit, bruit, pluie).
    {"y(?=i)", "ɥ"},
    // ɥ before any other vowel, except after a consonant and a liquid, where
    // the two vowels stay apart (tuer, nuage, juin; but cruel, gluant).
    {"(?<![pbtdkgfv][ʁl])y(?=[aeiouyøœɛɔəɑ])", "ɥ"},
    // A yod between i and a vowel after a consonant and a liquid (crier,
    // oublier), which the engine leaves out.
    {"(?<=[pbtdkgfv][ʁl])i(?=[aeouyøœɛɔəɑ])", "ij"},
    // Spelled "gn" inside a word is ɲ; the engine often writes nj (agneau,
    // champignon, gagner), keeps g n where both are heard (diagnostic).
    {"(?<!g)nj", "ɲ", "\\Bgn"},
    // ...and sometimes a bare n before i (compagnie): only while the word
    // still has no ɲ, so that another n is never touched.
    {"^(?!.*ɲ)(.*?)(?<!g)n(?=i)", "\\1ɲ", "\\Bgni"},
    // Spelled "o" in a syllable that is not the last is open ɔ (soleil,
    // chocolat, joli), where the engine writes o; not before z (poser), and
    // not in words spelled with au, eau or ô, whose o the engine gets right
    // and which a rule on the sound alone cannot tell apart.
    {"o(?!z)(?=.*[aeiouyøœɛɔəɑ])", "ɔ", nullptr, "au|ô|ö"},
    // Closed final o before z is close (rose, chose); the engine opens it.
    {"ɔz$", "oz"},
    // ø in a final syllable closed by a consonant other than z, t or k is
    // open œ (jeune, veuve, peuple), where the engine often keeps ø; not
    // in words spelled eû (jeûne).
    {"ø(?=[pbdgfvlmnɲʁʃʒ]+$)", "œ", nullptr, "eû"},
    // Sounds of words read in English, and any other foreign symbol, to the
    // nearest French symbol. Lost: the English vowel qualities and θ, ð.
    {"ɹ|ɾ|r", "ʁ"},
    {"ɪ|ᵻ", "i"},
    {"ʊ", "u"},
    {"ɒ", "ɔ"},
    {"ʌ|ɜ|ɚ|ɝ", "œ"},
    {"ʏ", "y"},
    {"æ|ɐ", "a"},
    {"θ", "s"},
    {"ð", "z"},
    {"ɫ|ɬ", "l"},
    {"ʍ", "w"},
    {"ç", "ʃ"},
    {"ʎ", "j"},
    // A glottal stop and a syllabic mark have no French symbol: dropped.
    {"ʔ|\u0329", ""},
    // Last, once only French symbols are left: a semi-vowel stands before a
    // vowel; elsewhere the engine's w, ɥ and j (after a consonant) are the
    // vowels u, y and i (jouent, fenouil, kiwi).
    {"w(?![aeiouyøœɛɔəɑ])", "u"},
    {"ɥ(?![aeiouyøœɛɔəɑ])", "y"},
    {"(?<=[pbtdkgfvszʃʒlmnɲʁ])j(?![aeiouyøœɛɔəɑ])", "i"},
};

constexpr Rule EnglishRules[] = {
    // Stress marks: the keyboard has none; Unicode IPA keeps them.
    {"[ˈˌ]", "", nullptr, nullptr, true},
    // The IPA letter for g; the keyboard's g is the plain letter.
    {"ɡ", "g"},
    // Marks of words read in another language ("(fr)...(en)") go; their
    // sounds are mapped below.
    {"\\([a-z-]+\\)", ""},
    {"-", ""},
    // The engine's r is the turned ɹ; British dictionaries and the keyboard
    // write r.
    {"ɹ", "r"},
    // The engine's weak a (about, water) is schwa for the dictionaries.
    {"ɐ", "ə"},
    // The centring diphthongs as the dictionaries write them: near, idea.
    {"iə", "ɪə"},
    // The square vowel: the engine's long ɛː is the dictionaries' eə.
    {"ɛː", "eə"},
    // The dress vowel: British dictionaries and the keyboard write e.
    {"ɛ", "e"},
    // Rhotic vowels of other accents, to their British counterparts.
    {"ɚ", "ə"},
    {"ɝ", "ɜː"},
    // The weak vowel of "roses" in other voices: ɪ.
    {"ᵻ", "ɪ"},
    // Flap and dark l, allophones, to the keyboard's t and l.
    {"ɾ", "t"},
    {"ɫ|ɬ", "l"},
    {"ʍ", "w"},
    // Nearest keyboard symbols for sounds of French or Scottish words. Lost:
    // nasality, the front rounded vowels, the velar fricative.
    {"\u0303", ""},
    {"ʁ|ʀ", "r"},
    {"y", "uː"},
    {"ʏ", "ʊ"},
    {"ø|œ", "ɜː"},
    {"o", "ɔ"},
    {"ɥ", "w"},
    {"ɲ", "nj"},
    {"ʎ", "lj"},
    {"x", "k"},
    {"ç", "h"},
    // A glottal stop and a syllabic mark have no symbol on the keyboard.
    {"ʔ|\u0329", ""},
};

} // namespace

const std::span<const Rule> French(FrenchRules);
const std::span<const Rule> English(EnglishRules);

} // namespace Phonetics::TranscriptionRules
