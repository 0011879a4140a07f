// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The speech engine behind transcription and listening: text to IPA, and
// text or the engine's own phoneme mnemonics to sound.
//
// The program's engine is libespeak-ng, loaded on first use, never at
// start-up: the library itself (with its sound libraries) is opened then,
// so start-up does not pay for it and a missing library is only a reason
// the commands give. That library is not re-entrant, so the engine object runs one
// call at a time: any thread may call it, and a call waits while another
// runs. Long calls (a long text, any synthesis) belong off the UI thread.
// Tests put an engine with canned output in its place (setSpeechEngine).

#include "phonetics/PhoneticText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

namespace Phonetics {

class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // Why the engine cannot serve a keyboard's language, in French, fit for
    // a tooltip or a message box; empty when it can. Loads the engine.
    virtual QString unavailableReason(Keyboard language) = 0;

    // The text as the engine writes it in IPA, with the language's voice:
    // its own symbols, stress and length marks, words mostly separated by
    // spaces (it runs some unstressed words together), clauses joined by a
    // space. Empty when the language is unavailable. Where one clause ends
    // and the next starts is not reported: split the text first to know.
    virtual QString toIpa(QStringView text, Keyboard language) = 0;

    enum class Input {
        Text,      // ordinary text, read in the language
        Mnemonics, // the engine's phoneme mnemonics ("bO~Z'ur"), spoken as written
    };
    struct Phoneme
    {
        QString ipa;       // as the engine reports it synthesised it
        qint64 sample = 0; // where it starts, counted from the first sample
    };
    // Gets the samples as they are made, with the phonemes that start in
    // them; returns false to stop the synthesis. It runs while the engine is
    // busy: it must not call the engine.
    using SampleSink = std::function<bool(const qint16 *samples, qsizetype count,
                                          const QList<Phoneme> &phonemes)>;
    // Mono 16-bit samples at sampleRate(), ending with the pause that ends
    // a sentence. False when the language is unavailable or the engine
    // failed; true when it ended or was stopped.
    virtual bool synthesize(QStringView input, Input kind, Keyboard language,
                            const SampleSink &sink) = 0;
    // Samples a second of synthesize(); 0 when the engine is unavailable.
    virtual int sampleRate() = 0;
};

// The engine the program uses: libespeak-ng, unless a test set another.
SpeechEngine &speechEngine();
// Puts another engine in its place (tests); nullptr gives libespeak-ng back.
// The caller keeps ownership and must outlive every use.
void setSpeechEngine(SpeechEngine *engine);

// Tests: an engine that would load libespeak-ng from another library name
// (one that does not exist shows what a missing engine does). The real
// library is process-wide: only ever use the one from speechEngine().
std::unique_ptr<SpeechEngine> espeakEngineFrom(const QString &library);

// The engine's voice for a keyboard: "fr", or "en-gb-x-rp" (Received
// Pronunciation, the English keyboard's inventory).
QByteArray voiceName(Keyboard language);

} // namespace Phonetics
