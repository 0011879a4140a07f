// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Module1.h"

#include <QFontDatabase>

namespace Module1 {

namespace {
FontListSource &fontSource()
{
    static FontListSource source;
    return source;
}
} // namespace

void setInstalledFontSource(FontListSource source)
{
    fontSource() = std::move(source);
}

QStringList installedFonts()
{
    // An empty source falls back to the system's font families; the benchmark sets one to list
    // generated names instead.
    if (fontSource())
        return fontSource()();
    return QFontDatabase::families();
}

bool TestPolices()
{
    // Fetched once, so a source that builds its list on each call runs only once here.
    const QStringList fonts = installedFonts();
    // Two full passes, whole-name equality: "OrtavineGB" must not count as
    // "Ortavine".
    for (const QString &name : fonts) {
        if (name == QLatin1String(FrenchPhoneticFont))
            Orta = true;
    }
    for (const QString &name : fonts) {
        if (name == QLatin1String(EnglishPhoneticFont))
            OrtaGB = true;
    }
    // Orta and OrtaGB are only set to true here, never cleared, so a true from an earlier call
    // stays until resetForTesting.
    return Orta && OrtaGB;
}

void resetForTesting()
{
    PoliceTexte.clear();
    ItemTaillePolice = 0;
    PoliceDefautPref.clear();
    ItemTailleDefautPref = 0;
    PrefsFolder.reset();
    Orta = false;
    OrtaGB = false;
}

} // namespace Module1
