// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's shared settings. They are plain globals on purpose: the
// windows read and write them directly, and nothing is notified of a change.

#include "settings/SafeFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Module1 {

inline QString PoliceTexte;               // current text font
inline qint64 ItemTaillePolice = 0;       // current size row
inline QString PoliceDefautPref;          // font last read from the preferences file
inline qint64 ItemTailleDefautPref = 0;   // size row last read from the preferences file
inline std::optional<QString> PrefsFolder;
inline bool Orta = false;                 // "Ortavine" is installed
inline bool OrtaGB = false;               // "OrtavineGB" is installed

inline constexpr char FrenchPhoneticFont[] = "Ortavine";
inline constexpr char EnglishPhoneticFont[] = "OrtavineGB";

// Installed font families in the system's order. Tests replace the source
// with their own list; an empty function restores the real one.
using FontListSource = std::function<QStringList()>;
void setInstalledFontSource(FontListSource source);
QStringList installedFonts();

bool TestPolices();
// A font name read from the file is data: it reaches PoliceTexte only as a
// family the text can carry (FontFamilies::safeFamily).
void LirePrefs();
// Returns why the file could not be written, if it could not; the old file
// is then untouched.
std::optional<SafeFile::Failure> EcrirePrefs();

// Where the preferences file lives; empty while PrefsFolder is absent.
QString prefsFilePath();

// Returns every global to its state at program start (for tests).
void resetForTesting();

} // namespace Module1
