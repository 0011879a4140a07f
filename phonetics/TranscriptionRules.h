// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules that bring the speech engine's IPA of one word to a keyboard's
// symbols, in the order they apply. Data only: Transcription.cpp runs them.

#include <span>

namespace Phonetics::TranscriptionRules {

struct Rule
{
    const char *pattern;     // a regular expression on the word's IPA
    const char *replacement; // may use \1...
    const char *whenSpelled = nullptr;   // only for words whose spelling matches
    const char *unlessSpelled = nullptr; // never for words whose spelling matches
    bool codesOnly = false; // for the keyboard's codes, not for Unicode IPA
};

extern const std::span<const Rule> French;
extern const std::span<const Rule> English;

} // namespace Phonetics::TranscriptionRules
