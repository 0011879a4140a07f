// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules for linking French words in a group, as data: Transcription.cpp
// runs them on the engine's liaisons. Patterns are regular expressions on a
// word's spelling, lower case, matched whole.

#include <span>

namespace Phonetics::FrenchLiaison {

enum class Action {
    Forbid,     // no liaison, even where the engine makes one
    Require,    // a liaison with `consonant`, even where the engine makes none
    Denasalize, // where the liaison n is made, the word's nasal vowel is `oral`
};

struct Rule
{
    Action action;
    const char *word;               // the word that would end in the liaison; null: any
    const char *next;               // the word after it; null: any starting with a vowel
    const char *text = nullptr;     // Require: the consonant; Denasalize: the oral vowel
    const char *previous = nullptr; // the word before `word`; null: any, even none
};

// In their order: the first Forbid that matches wins over any Require.
extern const std::span<const Rule> Rules;

} // namespace Phonetics::FrenchLiaison
