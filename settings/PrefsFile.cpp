// SPDX-License-Identifier: GPL-3.0-or-later
// Only QtCore and bytes here: the fuzzer builds this file on its own.
#include "settings/PrefsFile.h"

namespace PrefsFile {

std::optional<Record> decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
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
    // utf8[cut] is the first byte left out: while it continues a character,
    // that character would be split, so leave it out whole.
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
