// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/TextRecovery.h"

#include "settings/FontFamilies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace TextRecovery {

namespace {

// Far above any transcription (a million characters of mixed runs make a
// few tens of MiB of HTML), far below what would exhaust memory.
constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

constexpr char FileName[] = "texte-a-recuperer.html";

} // namespace

QString filePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromLatin1(FileName));
}

std::optional<SafeFile::Failure> save(const QTextDocument &document)
{
    const QString path = filePath();
    if (path.isEmpty())
        return SafeFile::Failure{QString(), QStringLiteral("Aucun dossier de données n'est connu.")};
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return SafeFile::Failure{folder, QStringLiteral("Le dossier ne peut pas être créé.")};
    // The user's text: for the user's eyes only.
    return SafeFile::writeWhole(path, document.toHtml().toUtf8(), SafeFile::Readers::OwnerOnly);
}

void remove()
{
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}

bool exists()
{
    const QString path = filePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::optional<QString> load()
{
    const QString path = filePath();
    if (path.isEmpty())
        return std::nullopt;
    const auto bytes = SafeFile::readRegular(path, MaxFileBytes, MaxFileBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void restore(QTextDocument &document, const QString &html)
{
    document.setHtml(html);

    struct Change
    {
        int start;
        int end;
        QStringList families;
    };
    // Collected first: changing a fragment may merge it with its neighbours.
    QList<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::FontFamilies))
                continue;
            // What this program wrote is kept exactly, an alias such as
            // "Helvetica" included; only a name Qt cannot carry is replaced.
            const QStringList families = format.fontFamilies().toStringList();
            if (!std::all_of(families.begin(), families.end(), FontFamilies::isCarriable))
                changes.append({fragment.position(), fragment.position() + fragment.length(),
                                FontFamilies::safeFamilies(families)});
        }
    }
    QTextCursor cursor(&document);
    for (const Change &change : std::as_const(changes)) {
        QTextCharFormat format;
        format.setFontFamilies(change.families);
        cursor.setPosition(change.start);
        cursor.setPosition(change.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    // The restored text is where this session starts: nothing to undo.
    document.clearUndoRedoStacks();
}

} // namespace TextRecovery
