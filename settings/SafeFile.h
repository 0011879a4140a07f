// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing the files the program keeps (preferences, the text
// kept for recovery) without trusting what is at their names and without
// reporting a failed write as a success.

#include <QByteArray>
#include <QString>
#include <optional>

namespace SafeFile {

// The first readBytes bytes of the file at path, following links, or nullopt
// when the name does not lead to a readable regular file of at most maxBytes.
// Never blocks: a FIFO, a device or a file whose read would wait (such as
// /proc/kmsg) is refused on the opened descriptor, not on the name.
std::optional<QByteArray> readRegular(const QString &path, qint64 maxBytes, qint64 readBytes);

// Why a write failed, in words for the user (Qt's error string).
struct Failure
{
    QString path;
    QString reason;
};

// Replaces the file at path with bytes, all or nothing: every step (write,
// flush, commit) is checked and the first failure cancels the write, so the
// old file stays whole (QSaveFile's commit alone can report success after a
// write failed for a full disk). A link at path stays a link. A file that
// holds the user's own text is given permissions for its owner alone.
enum class Readers { Anyone, OwnerOnly };
std::optional<Failure> writeWhole(const QString &path, const QByteArray &bytes,
                                  Readers readers = Readers::Anyone);

} // namespace SafeFile
