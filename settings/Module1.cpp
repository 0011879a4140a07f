// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Module1.h"

#include "settings/FontFamilies.h"
#include "settings/PrefsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

namespace Module1 {

namespace {

FontListSource &fontSource()
{
    static FontListSource source;
    return source;
}

std::optional<QString> userPreferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<PrefsFile::Record> readPrefsFile(const QString &path)
{
    // Only a regular file of a plausible size: a link to a FIFO, a device or
    // a huge file means the defaults, at once. The two fields never exceed
    // 258 bytes; the rest is ignored unread.
    const auto bytes = SafeFile::readRegular(path, PrefsFile::MaxFileBytes,
                                             1 + PrefsFile::MaxNameBytes + 2);
    if (!bytes)
        return std::nullopt;
    return PrefsFile::decode(*bytes);
}

} // namespace

void setInstalledFontSource(FontListSource source)
{
    fontSource() = std::move(source);
}

QStringList installedFonts()
{
    if (fontSource())
        return fontSource()();
    return QFontDatabase::families();
}

bool TestPolices()
{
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
    return Orta && OrtaGB;
}

QString prefsFilePath()
{
    if (!PrefsFolder)
        return {};
    return QDir(*PrefsFolder).filePath(QString::fromUtf8(PrefsFile::FileName));
}

void LirePrefs()
{
    PrefsFolder = userPreferencesFolder();
    if (!PrefsFolder)
        return;
    if (const auto record = readPrefsFile(prefsFilePath())) {
        // An empty name means the first installed font, as when the
        // preferences are not read at all; made safe too, since "Réglages
        // par défaut" gives it to the text.
        PoliceTexte = FontFamilies::safeFamily(
            record->fontName.isEmpty() ? installedFonts().value(0) : record->fontName);
        ItemTaillePolice = record->sizeRow;
    } else {
        // Missing, unreadable or truncated: the same defaults as no file.
        PoliceTexte = QStringLiteral("Helvetica");
        ItemTaillePolice = 2;
    }
    PoliceDefautPref = PoliceTexte;
    ItemTailleDefautPref = ItemTaillePolice;
}

std::optional<SafeFile::Failure> EcrirePrefs()
{
    if (!PrefsFolder)
        PrefsFolder = userPreferencesFolder();
    if (!PrefsFolder) {
        return SafeFile::Failure{
            QString(), QStringLiteral("Aucun dossier de préférences n'est connu.")};
    }
    if (!QFileInfo(*PrefsFolder).isDir() && !QDir().mkpath(*PrefsFolder)) {
        return SafeFile::Failure{
            *PrefsFolder, QStringLiteral("Le dossier ne peut pas être créé.")};
    }
    return SafeFile::writeWhole(prefsFilePath(), PrefsFile::encode(PoliceTexte, ItemTaillePolice));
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
