// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Font family names that come from outside the program (the preferences
// file, a paste, a drop) are data: before text is given one, it goes through
// safeFamily(), so that only a family Qt can carry safely reaches the text.

#include <QString>
#include <QStringList>

namespace FontFamilies {

// Whether Qt can carry the name anywhere: Qt 6.4's accessibility bridge
// crashes when a screen reader reads the attributes of text whose family
// holds a ";", and control characters have no place in a name.
bool isCarriable(const QString &family);

// The family to give text whose family name came from outside: an installed
// family as it stands; otherwise the installed family that draws the name;
// otherwise defaultFamily().
QString safeFamily(const QString &requested);

// The same for a list of families (a run may name fallbacks): the installed
// ones, in order; when none is installed, the safe family of the first.
QStringList safeFamilies(const QStringList &requested);

// The installed family that draws "Helvetica", the default text font; the
// application's font family when none does.
QString defaultFamily();

} // namespace FontFamilies
