// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the preferences decoder and checks what must hold
// for any input: no crash, and whatever decodes survives a write and a read.

#include "settings/PrefsFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto record = PrefsFile::decode(bytes);
    const bool longEnough = size >= 1 && size >= 3 + size_t(data[0]);
    check(record.has_value() == longEnough);
    if (record) {
        const QByteArray written = PrefsFile::encode(record->fontName, record->sizeRow);
        check(written.size() == 3 + static_cast<quint8>(written.at(0)));
        const auto reread = PrefsFile::decode(written);
        check(reread.has_value());
        check(reread->sizeRow == record->sizeRow);
        // Names that fit come back unchanged; longer ones (invalid bytes grow
        // into three-byte U+FFFD) come back as a prefix of whole characters.
        if (record->fontName.toUtf8().size() <= PrefsFile::MaxNameBytes)
            check(reread->fontName == record->fontName);
        else
            check(record->fontName.startsWith(reread->fontName));
    }

    // Any text, cut to the name field, keeps whole characters only.
    const QString text = QString::fromUtf8(bytes);
    const QByteArray stored = PrefsFile::storedName(text);
    const QByteArray full = text.toUtf8();
    check(stored.size() <= PrefsFile::MaxNameBytes);
    check(full.startsWith(stored));
    check(QString::fromUtf8(stored).toUtf8() == stored);
    if (full.size() <= PrefsFile::MaxNameBytes)
        check(stored == full);
    else
        check(stored.size() >= PrefsFile::MaxNameBytes - 3);
    return 0;
}
