// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A suggested phonetic transcription of ordinary text, in a keyboard's codes.
// The speech engine writes its own IPA; rules (TranscriptionRules.cpp) bring
// it to what a phonetics teacher writes with that keyboard's symbols, and a
// list of French words the engine gets wrong and no rule fixes overrides it
// (resources/transcription-exceptions-fr.tsv).

#include "phonetics/PhoneticText.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace Phonetics {

class SpeechEngine;

struct Transcription
{
    QString codes;       // the keyboard's codes, words separated by spaces
    QString ipa;         // the same as Unicode IPA (teacherIpa(): the IPA)
    QStringList dropped; // engine symbols with no nearest symbol on the keyboard
    QString refusal;     // why the text was not transcribed, in French
    bool isEmpty() const { return codes.isEmpty() && ipa.isEmpty(); }
};

// The most characters one request transcribes: beyond, the result would
// take the window seconds to insert, and the user a long wait.
inline constexpr qsizetype MaxTranscriptionChars = 100'000;

// Why a text longer than that is refused, in French.
QString tooLongForTranscription();

// The text read as French (French keyboard) or as British English, Received
// Pronunciation (English keyboard), clause by clause, so that the engine
// sees each word among its neighbours; French liaisons are then corrected
// by the rules of FrenchLiaison.cpp, and a liaison consonant starts the
// word it is heard with ("le zɑ̃fɑ̃"): the keyboard has no ‿. Empty when the text has no letters or the engine
// cannot serve the language, or when `stop` (checked between calls to the
// engine) or the program's end stopped it; refused with the reason beyond
// MaxTranscriptionChars. Time and memory grow linearly with the text.
// Calls the engine: keep long texts off the UI thread.
Transcription transcribe(QStringView text, Keyboard keyboard, SpeechEngine &engine,
                         const std::function<bool()> &stop = {});

// The text as a phonetics teacher writes it in Unicode IPA (NFC), for the
// IPA font rather than a keyboard's codes. English: British RP as the
// dictionaries write it, primary ˈ and secondary ˌ stress before their
// syllable (none on a word of one syllable), length marks kept. French: no
// stress nor length marks, and a liaison consonant stays with its word,
// joined to the next by ‿ ("lez‿ɑ̃fɑ̃"). Otherwise as transcribe(): empty,
// or refused with the reason in `refusal`; `dropped` is always empty.
Transcription teacherIpa(QStringView text, Keyboard language, SpeechEngine &engine,
                         const std::function<bool()> &stop = {});
// The same with the program's engine.
Transcription teacherIpa(QStringView text, Keyboard language);

// One word as the engine wrote it, as teacherIpa() writes it (no liaison:
// that needs the words around it).
QString teacherWordIpa(QStringView engineIpa, QStringView spelling, Keyboard language);

// The English stress marks of one word's IPA (ˈ ˌ before a vowel, as the
// engine writes them) moved before their syllable, found by the maximal
// onset English allows; a single primary stress, the last one the engine
// gave, earlier ones secondary; no mark on one syllable; a final unstressed
// ɪ after a consonant is the i of "happy".
QString stressBeforeSyllable(QStringView ipa);

// One word as the engine wrote it, brought to the keyboard's symbols by the
// rules; the spelling decides the rules that depend on it. The exceptions
// list is not consulted.
QString applyRules(QStringView engineIpa, QStringView spelling, Keyboard keyboard);

// The transcription the exceptions list gives a word (any case), or empty.
QString exceptionFor(QStringView word, Keyboard keyboard);

} // namespace Phonetics
