// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/TextRecovery.h"

#include "settings/FontFamilies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace TextRecovery {

namespace {

constexpr char FilePrefix[] = "texte-a-recuperer";
constexpr char AsidePrefix[] = "texte-mis-de-cote";
constexpr char TextSuffix[] = ".html";
constexpr char LockSuffix[] = ".lock";

QString lockPathOf(const QString &textPath)
{
    QString path = textPath;
    if (path.endsWith(QLatin1String(TextSuffix)))
        path.chop(int(sizeof TextSuffix) - 1);
    return path + QLatin1String(LockSuffix);
}

std::unique_ptr<QLockFile> newLock(const QString &textPath)
{
    auto lock = std::make_unique<QLockFile>(lockPathOf(textPath));
    // Only a program that no longer runs lets go of its file, however long
    // ago its lock was taken.
    lock->setStaleLockTime(0);
    return lock;
}

// This program's own file and the lock that says it still runs.
struct Own
{
    QString path;
    std::unique_ptr<QLockFile> lock;

    ~Own()
    {
        // After a quit the program's file is gone: its lock and then the
        // folder, once empty, go too, so that nothing is left behind.
        lock.reset();
        if (!path.isEmpty())
            QDir().rmdir(QFileInfo(path).path());
    }
};

Own &own()
{
    static Own own;
    return own;
}

// Elements with no content, which have no closing tag.
bool isVoid(QByteArrayView name)
{
    static constexpr const char *Void[] = {"area", "base", "br", "col", "embed", "hr", "img",
                                           "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(std::begin(Void), std::end(Void),
                       [name](const char *v) { return name.compare(v, Qt::CaseInsensitive) == 0; });
}

// Elements that begin or end a paragraph of their own.
bool isBlock(QByteArrayView name)
{
    static constexpr const char *Block[] = {"p", "div", "li", "ul", "ol", "dl", "dt", "dd",
                                            "h1", "h2", "h3", "h4", "h5", "h6", "table", "tr",
                                            "td", "th", "body", "html", "head", "blockquote",
                                            "pre", "hr"};
    return std::any_of(std::begin(Block), std::end(Block),
                       [name](const char *b) { return name.compare(b, Qt::CaseInsensitive) == 0; });
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

QString folderPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString filePath()
{
    Own &mine = own();
    if (!mine.path.isEmpty())
        return mine.path;
    const QString folder = folderPath();
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    // A name no other program, running or gone, has used: process ids come
    // back after a restart.
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(QLatin1String(FilePrefix))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch(), 0, 36);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = attempt == 0 ? stem : QStringLiteral("%1-%2").arg(stem).arg(attempt);
        const QString path = QDir(folder).filePath(name + QLatin1String(TextSuffix));
        auto lock = newLock(path);
        if (lock->tryLock(0)) {
            mine.path = path;
            mine.lock = std::move(lock);
            return path;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // The folder cannot take a lock (read-only, full): the name is
            // still this program's, and writing will tell why it fails.
            mine.path = path;
            return path;
        }
    }
    return {};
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

// Neither makes a file name, a lock or the folder when nothing was written.
void remove()
{
    const QString path = own().path;
    if (!path.isEmpty())
        QFile::remove(path);
}

bool exists()
{
    const QString path = own().path;
    return !path.isEmpty() && QFileInfo::exists(path);
}

Verdict check(QByteArrayView html)
{
    if (html.isEmpty())
        return Verdict::Unreadable;
    if (html.size() > MaxFileBytes)
        return Verdict::TooLarge;
    // The names of the open elements; a closing tag closes up to the
    // element it names, and one that names none is ignored, as Qt does.
    QList<QByteArrayView> open;
    qsizetype elements = 0;
    qsizetype runs = 0; // elements since the last paragraph began or ended
    qsizetype word = 0; // bytes since the last space or paragraph
    qsizetype text = 0;
    qsizetype paragraphs = 0;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = html[i];
        if (c != '<') {
            word = (c == ' ' || c == '\n' || c == '\t' || c == '\r') ? 0 : word + 1;
            if (word > MaxWordBytes)
                return Verdict::TooComplex;
            if (++text > MaxTextBytes)
                return Verdict::TooLarge;
            ++i;
            continue;
        }
        ++i;
        if (html.sliced(i).startsWith("!--")) {
            const qsizetype end = html.indexOf("-->", i + 3);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const bool closing = i < n && html[i] == '/';
        if (closing)
            ++i;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(html[i]))
            ++i;
        const QByteArrayView name = html.sliced(nameStart, i - nameStart);
        // The end of the tag, past quoted attribute values.
        char quote = 0;
        while (i < n && (quote || html[i] != '>')) {
            if (quote && html[i] == quote)
                quote = 0;
            else if (!quote && (html[i] == '"' || html[i] == '\''))
                quote = html[i];
            ++i;
        }
        const bool selfClosing = i < n && html[i - 1] == '/';
        ++i;
        if (name.isEmpty())
            continue; // "<!DOCTYPE", "<?xml" or a lone "<"
        if (isBlock(name)) {
            runs = 0;
            word = 0;
            if (!closing && ++paragraphs > MaxParagraphs)
                return Verdict::TooComplex;
        }
        if (closing) {
            for (qsizetype k = open.size() - 1; k >= 0; --k) {
                if (open.at(k).compare(name, Qt::CaseInsensitive) == 0) {
                    open.resize(k);
                    break;
                }
            }
            continue;
        }
        if (++elements > MaxElements || ++runs > MaxRunsPerParagraph)
            return Verdict::TooComplex;
        if (selfClosing || isVoid(name))
            continue;
        open.append(name);
        if (open.size() > MaxDepth)
            return Verdict::TooComplex;
    }
    return Verdict::Text;
}

LeftBehind::LeftBehind(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path))
    , m_lock(std::move(lock))
{
}

LeftBehind::LeftBehind(LeftBehind &&) noexcept = default;
LeftBehind &LeftBehind::operator=(LeftBehind &&) noexcept = default;
LeftBehind::~LeftBehind() = default;

QDateTime LeftBehind::modified() const
{
    return QFileInfo(m_path).lastModified();
}

Verdict LeftBehind::read(QString *html) const
{
    // One byte more than allowed tells a file that is too large without
    // reading all of it; a FIFO or a device is refused without waiting.
    const auto bytes = SafeFile::readRegular(m_path, std::numeric_limits<qint64>::max(),
                                             MaxFileBytes + 1);
    if (!bytes)
        return Verdict::Unreadable;
    const Verdict verdict = check(*bytes);
    if (verdict == Verdict::Text && html)
        *html = QString::fromUtf8(*bytes);
    return verdict;
}

void LeftBehind::discard()
{
    QFile::remove(m_path);
    letGo();
}

QString LeftBehind::setAside()
{
    const QFileInfo info(m_path);
    QString stem = info.completeBaseName();
    stem.replace(0, int(sizeof FilePrefix) - 1, QLatin1String(AsidePrefix));
    QString target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = attempt == 0 ? stem : QStringLiteral("%1-%2").arg(stem).arg(attempt);
        const QString candidate = info.dir().filePath(name + QLatin1String(TextSuffix));
        // rename() would replace a file already at that name.
        if (!QFileInfo::exists(candidate) && QFile::rename(m_path, candidate)) {
            target = candidate;
            break;
        }
    }
    if (!target.isEmpty())
        letGo();
    return target;
}

void LeftBehind::letGo()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

std::vector<LeftBehind> leftBehind()
{
    std::vector<LeftBehind> found;
    const QString folder = folderPath();
    if (folder.isEmpty())
        return found;
    const QString mine = own().path;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QLatin1String(FilePrefix) + QLatin1Char('*') + QLatin1String(TextSuffix)},
        QDir::Files | QDir::System | QDir::Hidden, QDir::Time);
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (path == mine)
            continue;
        // Taken only when its program no longer runs (or never had a lock,
        // as the single file of earlier versions).
        auto lock = newLock(path);
        if (lock->tryLock(0))
            found.emplace_back(path, std::move(lock));
    }
    return found;
}

namespace {

// The families a format names, from either property Qt uses.
QStringList familiesOf(const QTextFormat &format)
{
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (format.hasProperty(QTextFormat::FontFamily)) {
        const QString family = format.stringProperty(QTextFormat::FontFamily);
        if (!families.contains(family))
            families.prepend(family);
    }
    return families;
}

// Carriable families in place of a format's, or nothing when they all are.
// What this program wrote is kept exactly, an alias such as "Helvetica"
// included; only a name Qt cannot carry is replaced.
std::optional<QStringList> replacedFamilies(const QTextFormat &format)
{
    const QStringList families = familiesOf(format);
    if (std::all_of(families.begin(), families.end(), FontFamilies::isCarriable))
        return std::nullopt;
    return FontFamilies::safeFamilies(families);
}

QTextCharFormat withFamilies(QTextCharFormat format, const QStringList &families)
{
    format.clearProperty(QTextFormat::FontFamily);
    format.setFontFamilies(families);
    return format;
}

} // namespace

void restore(QTextDocument &document, const QString &html)
{
    document.setHtml(html);

    struct Change
    {
        int start;
        int end; // -1: the format of the paragraph itself
        QTextCharFormat format;
    };
    // Collected first: changing a fragment may merge it with its neighbours.
    QList<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A paragraph's own format is what text typed into it empty gets.
        if (const auto families = replacedFamilies(block.charFormat()))
            changes.append({block.position(), -1, withFamilies(block.charFormat(), *families)});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (const auto families = replacedFamilies(fragment.charFormat()))
                changes.append({fragment.position(), fragment.position() + fragment.length(),
                                withFamilies(fragment.charFormat(), *families)});
        }
    }
    QTextCursor cursor(&document);
    for (const Change &change : std::as_const(changes)) {
        cursor.setPosition(change.start);
        if (change.end < 0) {
            cursor.setBlockCharFormat(change.format);
            continue;
        }
        cursor.setPosition(change.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    // The restored text is where this session starts: nothing to undo.
    document.clearUndoRedoStacks();
}

} // namespace TextRecovery
