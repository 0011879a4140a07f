// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text kept for recovery: the field's styled content, written as
// QTextDocument HTML (fonts, sizes, styles and colours survive it exactly) to
// a file of its own in the user's application data folder, so that a crash,
// a signal or a power cut does not lose it. The file is outside input when it
// is read back: its size is bounded and a font family that Qt cannot carry is
// replaced.

#include "settings/SafeFile.h"

#include <QString>
#include <optional>

class QTextDocument;

namespace TextRecovery {

// $XDG_DATA_HOME/Klavoria/texte-a-recuperer.html, or empty without a folder.
QString filePath();

std::optional<SafeFile::Failure> save(const QTextDocument &document);
void remove();
bool exists();

// The kept content, if a readable one is there.
std::optional<QString> load();

// Replaces the document's content with html. A run whose families Qt cannot
// carry safely gets FontFamilies::safeFamilies of them instead.
void restore(QTextDocument &document, const QString &html);

} // namespace TextRecovery
