// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology says about each key of KeyTable. A key's caption
// is a code that only its phonetic font draws as the symbol, so a screen
// reader that reads the caption says "I" for "ɔ̃": keys are named by their
// symbol in Unicode IPA instead, and described by their example word, a
// short phonetic name where the symbol alone is not enough, and the
// characters that type the key in phonetic typing.

#include "keyboard/KeyTable.h"

#include <QString>

namespace KeyTable {

// The key's symbol in Unicode IPA (NFC): "ɔ̃", "ɪə", "[".
QString accessibleName(const KeyDef &key);

// For example "(r)ue, r grasseyé. Saisie phonétique : r".
QString accessibleDescription(const KeyDef &key);

// Which characters type the key in phonetic typing:
// "Saisie phonétique : q puis F majuscule".
QString typingHint(const KeyDef &key);

// How the characters of a code are said: "I majuscule", "à puis deux-points".
QString spokenCode(QStringView code);

} // namespace KeyTable
