// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text kept for recovery: the field's styled content, written as
// QTextDocument HTML (fonts, sizes, styles and colours survive it exactly) to
// a file in the user's application data folder, so that a crash, a signal or
// a power cut does not lose it. Each running program has a file of its own,
// held by a lock file while it runs: a start offers only what programs that
// no longer run left behind, and never touches another running one's text.
// A kept file is outside input when it is read back: its size and nesting
// are bounded, no resource it names is loaded, and a font family that Qt
// cannot carry is replaced.

#include "settings/SafeFile.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLockFile;
class QTextDocument;

namespace TextRecovery {

// Beyond these a restore would hold the window for more than a second or
// two: such a file is set aside, not restored. Reading HTML into the shown
// field, Qt takes some 9 us per element, 10 us per paragraph and 0.25 s per
// million characters, and far more for many runs in one paragraph, for long
// words and for deep nesting. A million characters of mixed runs, as this
// program writes them, make 7 MiB and some 130,000 elements.
constexpr qint64 MaxFileBytes = 12LL * 1024 * 1024;
constexpr qsizetype MaxTextBytes = 4 * 1024 * 1024;
constexpr qsizetype MaxElements = 250000;
constexpr qsizetype MaxParagraphs = 100000;
constexpr qsizetype MaxRunsPerParagraph = 1000;
constexpr qsizetype MaxWordBytes = 1000;
constexpr int MaxDepth = 64;

// $XDG_DATA_HOME/Klavoria, or empty without a data folder.
QString folderPath();

// This program's own file; its lock is taken on the first call.
QString filePath();

std::optional<SafeFile::Failure> save(const QTextDocument &document);
void remove();
bool exists();

enum class Verdict {
    Text,       // the HTML can be restored
    TooLarge,   // more than MaxFileBytes
    TooComplex, // deeper, more runs or longer words than the limits
    Unreadable, // not a readable regular file, or empty: nothing to offer
};

// What kept bytes are, by one linear scan that does not parse them as HTML.
Verdict check(QByteArrayView bytes);

// A file left by a program that no longer runs, locked so that no other
// start offers it at the same time. Letting go without discarding or
// setting it aside leaves it for the next start.
class LeftBehind
{
public:
    LeftBehind(QString path, std::unique_ptr<QLockFile> lock);
    LeftBehind(LeftBehind &&) noexcept;
    LeftBehind &operator=(LeftBehind &&) noexcept;
    ~LeftBehind();

    QString path() const { return m_path; }
    QDateTime modified() const;

    // The HTML when the verdict is Text.
    Verdict read(QString *html) const;
    // Removes the file; nobody will offer it again.
    void discard();
    // Renames the file so that it is no longer offered but stays for the
    // user; the new path, or empty when it could not be renamed.
    QString setAside();

private:
    void letGo();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The files of programs that no longer run, newest first.
std::vector<LeftBehind> leftBehind();

// Replaces the document's content with html. A run whose families Qt cannot
// carry safely gets FontFamilies::safeFamilies of them instead. The document
// must refuse outside resources (ChampTexte, GuardedDocument).
void restore(QTextDocument &document, const QString &html);

} // namespace TextRecovery
