// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Phonetic text as the speech engine's own phoneme mnemonics, so that a
// transcription is heard as it is written ("bIjUr" sounds "bonjour", a wrong
// symbol sounds wrong). The mapping is a table, one row per symbol of a
// keyboard, checked against the engine's voices "fr" and "en-gb-x-rp".

#include "phonetics/PhoneticText.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace Phonetics {

// Unicode IPA made of one keyboard's symbols (toUnicode's output) as the
// engine's mnemonics for that keyboard's voice, ready for
// SpeechEngine::Input::Mnemonics. Words stay apart; phonemes within a word
// are kept apart with "|" so that two never merge into another one. A
// French word is stressed on its last vowel. Delimiters and white space
// separate words; any other character is no phoneme and is left out. A run
// of codes far longer than any word is cut into words the engine can take.
QString toMnemonics(QStringView ipa, Keyboard language);

// The same from a keyboard's codes.
QString mnemonicsOfCodes(QStringView codes, Keyboard keyboard);

// One IPA symbol said alone: the voice that has it (French first) and its
// mnemonics; nullopt when neither voice has that phoneme.
struct SymbolSound
{
    Keyboard language;
    QString mnemonics;
};
std::optional<SymbolSound> soundOfSymbol(QStringView ipa);

} // namespace Phonetics
