// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What "Écouter" says of a styled text: ordinary runs are read as text in
// the language of the keyboard shown; runs in a phonetic font are said as
// the phonemes they write, in that font's language.

#include "phonetics/PhoneticText.h"
#include "phonetics/SpeechEngine.h"

#include <QList>
#include <QString>

class QTextDocument;

namespace Phonetics {

struct SpeechPart
{
    SpeechEngine::Input kind = SpeechEngine::Input::Text;
    Keyboard language = Keyboard::French;
    QString input; // text, or mnemonics (toMnemonics)

    friend bool operator==(const SpeechPart &, const SpeechPart &) = default;
};

// The characters [from, to) of a document, in order, as parts to speak.
// Neighbouring runs of the same kind and language make one part; runs with
// nothing to say (white space, or codes that are no phoneme) make none.
// Paragraphs of ordinary text stay apart as lines.
QList<SpeechPart> speechOf(const QTextDocument &document, int from, int to, Keyboard textLanguage);

} // namespace Phonetics
