// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program knows about phonetic symbols. A phonetic font draws a
// keyboard's codes (plain characters such as "I") as phonetic symbols ("ɔ̃");
// the code table that says which is resources/phonetic-symbols.tsv, the same
// file that builds the fonts. These conversions turn codes into real Unicode
// IPA and back, so that text can leave the program readable everywhere.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace Phonetics {

enum class Keyboard { French, English };

// The phonetic font that draws a keyboard's codes.
QString fontName(Keyboard keyboard);
// The keyboard a family belongs to; nullopt for any other family.
std::optional<Keyboard> keyboardOfFont(QStringView family);
// The same for a character format's family list: its first family decides.
std::optional<Keyboard> keyboardOfFamilies(const QStringList &families);

// The symbol one code stands for on a keyboard (NFC), or nullopt when the
// character is not one of its codes.
std::optional<QString> symbolOf(QChar code, Keyboard keyboard);

// Codes typed with a keyboard, as Unicode IPA in NFC. A two-code key gives
// its two symbols ("à:" gives "ɑː"); characters that are not codes of the
// keyboard are kept as they are.
QString toUnicode(QStringView codes, Keyboard keyboard);

struct CodesResult
{
    QString codes;       // a symbol the keyboard lacks is kept as it stands
    QStringList missing; // those symbols (NFC), each once, in order
    bool complete() const { return missing.isEmpty(); }
};

// Unicode IPA as the codes of one keyboard. White space is kept; every
// other character that is no symbol of that keyboard is reported, never
// replaced by a code of the other keyboard. "ɡ" (U+0261), the IPA letter,
// is read as the keyboards' "g".
CodesResult toCodes(QStringView unicode, Keyboard keyboard);

// The characters [from, to) of a styled document, in order, a run of one
// format at a time with the keyboard of its phonetic font (nullopt for any
// other font; a run without a family of its own is in the document's default
// font); paragraph and line breaks come as "\n".
using RunVisitor = std::function<void(QStringView text, std::optional<Keyboard> phonetic)>;
void visitRuns(const QTextDocument &document, int from, int to, const RunVisitor &visit);

// The same, also telling whether a run is Unicode IPA from the IPA chart
// (isIpaFamilies), which is neither ordinary text nor codes.
using IpaRunVisitor =
    std::function<void(QStringView text, std::optional<Keyboard> phonetic, bool ipa)>;
void visitRunsWithIpa(const QTextDocument &document, int from, int to, const IpaRunVisitor &visit);

// The characters [from, to) of a styled document as Unicode text: runs in a
// phonetic font converted by that font's table, every other run unchanged,
// paragraph and line breaks as "\n". A run without a family of its own is in
// the document's default font.
QString documentToUnicode(const QTextDocument &document, int from, int to);

// Whether the keyboard's phonetic font draws the keyboard's Unicode IPA as it
// stands: no symbol holds a character that is a code for another symbol.
// True of OrtavineGB; Ortavine draws the letters e, u and j of French IPA
// as ə, y and ʒ.
bool fontDrawsUnicode(Keyboard keyboard);

// Installed fonts that draw every symbol of both keyboards, for receivers
// that do not have the phonetic fonts.
const QStringList &ipaFamilies();

// Whether a run's families are those the IPA chart gives what it inserts:
// such a run is a transcription already, in Unicode.
bool isIpaFamilies(const QStringList &families);

// The font list for Unicode IPA typed with a keyboard: its phonetic font
// first where that font draws it right, then ipaFamilies().
QStringList unicodeFamilies(Keyboard keyboard);

// The characters [from, to) of a styled document as a new document whose
// phonetic runs hold Unicode IPA in unicodeFamilies(); sizes, styles,
// colours and paragraphs are kept. Its text is documentToUnicode()'s.
std::unique_ptr<QTextDocument> documentAsUnicode(const QTextDocument &document, int from, int to);

} // namespace Phonetics
