// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Module1.h"

#include "settings/PrefsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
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
    // QFileInfo follows links: a dangling link or a folder counts as no file.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The two fields never exceed 258 bytes; the rest is ignored unread.
    return PrefsFile::decode(file.read(1 + PrefsFile::MaxNameBytes + 2));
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
        PoliceTexte = record->fontName;
        ItemTaillePolice = record->sizeRow;
    } else {
        // Missing, unreadable or truncated: the same defaults as no file.
        PoliceTexte = QStringLiteral("Helvetica");
        ItemTaillePolice = 2;
    }
    PoliceDefautPref = PoliceTexte;
    ItemTailleDefautPref = ItemTaillePolice;
}

void EcrirePrefs()
{
    if (!PrefsFolder)
        PrefsFolder = userPreferencesFolder();
    if (!PrefsFolder)
        return;
    QDir().mkpath(*PrefsFolder);

    // QSaveFile writes a new file and renames it over the old one. It does
    // so beside the file that a link designates, so the link stays a link.
    QSaveFile file(prefsFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(PrefsFile::encode(PoliceTexte, ItemTaillePolice));
    // On any failure the previous file stays as it was.
    file.commit();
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
