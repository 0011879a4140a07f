// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/SpeechText.h"

#include "phonetics/PhonemeMnemonics.h"


namespace Phonetics {

namespace {

// One run being gathered: codes are converted once the run is whole, so a
// two-code key split across formats still makes its one phoneme.
struct Run
{
    std::optional<Keyboard> phonetic; // nullopt for ordinary text
    bool ipa = false;                 // Unicode IPA from the chart
    QString text;
};

bool hasSomethingToSay(QStringView text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

void flush(QList<SpeechPart> &parts, Run &run, Keyboard textLanguage)
{
    SpeechPart part;
    if (run.phonetic) {
        part = {SpeechEngine::Input::Mnemonics, *run.phonetic,
                mnemonicsOfCodes(run.text, *run.phonetic)};
        if (part.input.isEmpty())
            part = {};
    } else if (run.ipa) {
        // Said in the voice of the text; symbols it lacks are left out.
        part = {SpeechEngine::Input::Mnemonics, textLanguage, toMnemonics(run.text, textLanguage)};
        if (part.input.isEmpty())
            part = {};
    } else if (hasSomethingToSay(run.text)) {
        part = {SpeechEngine::Input::Text, textLanguage, run.text.trimmed()};
    }
    run.text.clear();
    if (part.input.isEmpty())
        return;
    if (!parts.isEmpty() && parts.last().kind == part.kind
        && parts.last().language == part.language) {
        // Only white space or silent codes came between them.
        parts.last().input += QLatin1Char(' ') + part.input;
        return;
    }
    parts.append(part);
}

} // namespace

QList<SpeechPart> speechOf(const QTextDocument &document, int from, int to, Keyboard textLanguage)
{
    QList<SpeechPart> parts;
    Run run;
    visitRunsWithIpa(document, from, to, [&](QStringView text, std::optional<Keyboard> phonetic, bool ipa) {
        // A break between paragraphs only separates, whatever the runs.
        if (text == u"\n") {
            run.text += text;
            return;
        }
        if (phonetic != run.phonetic || ipa != run.ipa) {
            flush(parts, run, textLanguage);
            run.phonetic = phonetic;
            run.ipa = ipa;
        }
        run.text += text;
    });
    flush(parts, run, textLanguage);
    return parts;
}

} // namespace Phonetics
