// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The preferences file: one length byte, the font name in UTF-8, then the
// size row as a signed 16-bit little-endian integer. Trailing bytes are
// ignored. Kept as pure functions of bytes so that they can be fuzzed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace PrefsFile {

inline constexpr char FileName[] = "Prefs Klavoria.klav";
inline constexpr int MaxNameBytes = 255;
// A larger file is not a preferences file: it is not read at all.
inline constexpr qint64 MaxFileBytes = 64 * 1024;

struct Record
{
    QString fontName;
    qint16 sizeRow = 0;
};

// nullopt when the bytes are shorter than their two fields.
std::optional<Record> decode(QByteArrayView bytes);
QByteArray encode(const QString &fontName, qint64 sizeRow);

// The name as stored: UTF-8, cut after the last whole character that fits.
QByteArray storedName(const QString &fontName);

} // namespace PrefsFile
