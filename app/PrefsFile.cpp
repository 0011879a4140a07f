// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PrefsFile.h"

#include "app/Module1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace PrefsFile {

std::optional<Record> decode(QByteArrayView bytes)
{
    if (bytes.size() < 1)
        return std::nullopt;
    const auto length = static_cast<quint8>(bytes[0]);
    if (bytes.size() < 1 + length + 2)
        return std::nullopt;
    Record record;
    // Invalid sequences become U+FFFD: a damaged name is shown, never trusted.
    record.fontName = QString::fromUtf8(bytes.sliced(1, length));
    const auto low = static_cast<quint8>(bytes[1 + length]);
    const auto high = static_cast<quint8>(bytes[2 + length]);
    record.sizeRow = static_cast<qint16>(static_cast<quint16>(low | (high << 8)));
    return record;
}

QByteArray storedName(const QString &fontName)
{
    QByteArray utf8 = fontName.toUtf8();
    if (utf8.size() <= MaxNameBytes)
        return utf8;
    qsizetype cut = MaxNameBytes;
    // Step back over continuation bytes so no character is split.
    while (cut > 0 && (static_cast<quint8>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    utf8.truncate(cut);
    return utf8;
}

QByteArray encode(const QString &fontName, qint64 sizeRow)
{
    const QByteArray name = storedName(fontName);
    const auto row = static_cast<quint16>(sizeRow & 0xFFFF);
    QByteArray bytes;
    bytes.reserve(name.size() + 3);
    bytes.append(static_cast<char>(name.size()));
    bytes.append(name);
    bytes.append(static_cast<char>(row & 0xFF));
    bytes.append(static_cast<char>(row >> 8));
    return bytes;
}

} // namespace PrefsFile

namespace Module1 {

namespace {

std::optional<QString> userPreferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QString prefsPath()
{
    return QDir(*PrefsFolder).filePath(QString::fromUtf8(PrefsFile::FileName));
}

std::optional<PrefsFile::Record> readPrefsFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The two fields never exceed 258 bytes; the rest is ignored unread.
    return PrefsFile::decode(file.read(1 + PrefsFile::MaxNameBytes + 2));
}

} // namespace

void LirePrefs()
{
    PrefsFolder = userPreferencesFolder();
    if (!PrefsFolder)
        return;
    if (const auto record = readPrefsFile(prefsPath())) {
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

    QString path = prefsPath();
    const QFileInfo info(path);
    // Write through a link so the link itself survives the atomic replace.
    if (info.isSymLink())
        path = info.symLinkTarget();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(PrefsFile::encode(PoliceTexte, ItemTaillePolice));
    file.commit();
}

} // namespace Module1
