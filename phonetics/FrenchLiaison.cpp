// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/FrenchLiaison.h"

// The obligatory liaisons the engine already makes (determiner + noun,
// pronoun + verb, "très", "chez", "en", "dans", "sans", "sous", "c'est un",
// "deux", "trois", "six", "dix", "neuf ans") need no rule: only where it
// errs is there one.

namespace Phonetics::FrenchLiaison {

namespace {

// Words starting with an h aspiré, and words starting with a vowel that are
// said as if they did: no liaison and no elision before them. Plurals and
// feminines are matched too.
#define H_ASPIRE                                                                               \
    "(?:haricot|héros|haut|haute|hauteur|hache|hibou|honte|hasard|hamac|hameau|hanche"      \
    "|handicap|hangar|hareng|haine|hall|halte|hamster|hérisson|hernie|hêtre|hockey|homard"  \
    "|hors|houx|hurler|hausse|harpe|hâte|haie|huit|huitième|hollandais|hongrois|héron"      \
    "|hamburger|harnais|hotte|housse|hutte|onze|onzième|oui|yaourt|yoga|yacht|ouate)"        \
    "(?:x|s|es|e)?"

// Determiners: the word after one is a noun unless it is a prenominal
// adjective, and a noun makes no liaison.
#define DETERMINER                                                                             \
    "(?:les|des|ces|mes|tes|ses|nos|vos|leurs|aux|quelques|plusieurs|certains|certaines"     \
    "|le|la|l'|un|une|ce|cet|cette|mon|ton|son|ma|ta|sa|notre|votre|leur|du|au|chaque)"

// The adjectives that come before their noun and link with it.
#define PRENOMINAL                                                                             \
    "(?:petit|grand|gros|bon|mauvais|beau|bel|vieux|vieil|jeune|nouveau|nouvel|autre|ancien" \
    "|premier|dernier|long|haut|moyen|plein|certain|prochain|vilain|divin|malin|faux"        \
    "|deux|trois|six|dix|vingt|cent|quatre|cinq|sept|huit|neuf)(?:e|s|es|x)?"

// Words that follow an adjective without being its noun.
#define NOT_A_NOUN "(?!(?:et|ou|à|au|aux|en|avec|il|elle|on|ils|elles|est|était)$).*"

constexpr Rule FrenchRules[] = {
    // No liaison before an h aspiré, "onze", "oui", "yaourt" (les haricots,
    // en haut, les onze, des yaourts).
    {Action::Forbid, nullptr, H_ASPIRE},
    // No liaison after "et" (toi et elle, vingt et un).
    {Action::Forbid, "et", nullptr},
    // No liaison after a noun, singular or plural (un enfant aimable, les
    // enfants aiment, les heures et demie): a word after a determiner or a
    // prenominal adjective that is not itself one of these.
    {Action::Forbid, "(?!(?:" PRENOMINAL "|" DETERMINER ")$).*", nullptr, nullptr, DETERMINER},
    {Action::Forbid, "(?!(?:" PRENOMINAL "|" DETERMINER ")$).*", nullptr, nullptr, PRENOMINAL},
    // "cent" does not link with "un", "une" (cent un).
    {Action::Forbid, "cent", "une?"},
    // Prenominal adjectives in -n link before their noun, where the engine
    // leaves the vowel nasal and unlinked (un ancien ami, un vilain enfant,
    // le divin enfant); not before a word that cannot be their noun (il est
    // ancien et...).
    {Action::Require, "ancien|vilain|divin", NOT_A_NOUN, "n"},
    // "moyen" links in "Moyen Âge" only: elsewhere it is often a noun.
    {Action::Require, "moyen", "âge", "n"},
    // "cent" links with t before a vowel (cent ans), like "vingt".
    {Action::Require, "cent|vingt", nullptr, "t"},
    // The prenominal adjectives in -n lose their nasal vowel when they link:
    // bon anniversaire [bɔn], en plein air [plɛn], un certain âge, le moyen
    // âge, un ancien ami, le prochain arrêt, un vilain enfant.
    {Action::Denasalize, "bon", nullptr, "ɔ"},
    {Action::Denasalize, "plein|certain|moyen|ancien|prochain|vilain|vain|lointain", nullptr, "ɛ"},
    // ... and in -in, to i: le divin enfant, un malin esprit.
    {Action::Denasalize, "divin|malin|fin", nullptr, "i"},
};

#undef H_ASPIRE
#undef DETERMINER
#undef PRENOMINAL
#undef NOT_A_NOUN

} // namespace

const std::span<const Rule> Rules(FrenchRules);

} // namespace Phonetics::FrenchLiaison
