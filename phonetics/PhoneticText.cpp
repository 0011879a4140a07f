// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/PhoneticText.h"

#include "settings/Module1.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <array>
#include <vector>

namespace Phonetics {

namespace {

constexpr char16_t CombiningTilde = 0x0303;
constexpr char16_t ScriptG = 0x0261; // IPA's own "ɡ"

// One keyboard's table. Every code is a Latin-1 character, so a code's
// symbol is found by indexing, which keeps converting long texts cheap.
struct Table
{
    std::array<QString, 256> symbolOfCode;
    QHash<QString, QChar> codeOfSymbol; // symbols in NFD
    int longestSymbol = 1;              // in UTF-16 units, NFD
};

struct Tables
{
    Table french;
    Table english;
    int longestUnicode = 1; // of both, in UTF-16 units, NFC
};

Tables load()
{
    Tables tables;
    QFile file(QStringLiteral(":/phonetic-symbols.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("The phonetic code table is missing from the program's resources");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The font build refuses a malformed table, so this cannot ship.
        Q_ASSERT(fields.size() == 3 && fields[1].size() == 1 && fields[1][0].unicode() < 256);
        if (fields.size() != 3 || fields[1].size() != 1 || fields[1][0].unicode() >= 256)
            continue;
        Table *table = fields[0] == QLatin1String(Module1::FrenchPhoneticFont) ? &tables.french
                     : fields[0] == QLatin1String(Module1::EnglishPhoneticFont) ? &tables.english
                                                                               : nullptr;
        if (!table)
            continue;
        const QChar code = fields[1][0];
        const QString decomposed = fields[2].normalized(QString::NormalizationForm_D);
        table->symbolOfCode[code.unicode()] = fields[2].normalized(QString::NormalizationForm_C);
        table->codeOfSymbol.insert(decomposed, code);
        table->longestSymbol = qMax(table->longestSymbol, int(decomposed.size()));
        tables.longestUnicode =
            qMax(tables.longestUnicode, int(table->symbolOfCode[code.unicode()].size()));
    }
    return tables;
}

const Tables &tables()
{
    static const Tables loaded = load();
    return loaded;
}

const Table &table(Keyboard keyboard)
{
    return keyboard == Keyboard::French ? tables().french : tables().english;
}

// Room for the Unicode of `length` characters of any text.
QString unicodeBuffer(qsizetype length)
{
    return QString(qMax<qsizetype>(0, length) * tables().longestUnicode, Qt::Uninitialized);
}

// Long texts are converted straight into a buffer made large enough by
// unicodeBuffer(): appending symbol by symbol costs several times more.
// A line break inside a paragraph is a new line for plain-text receivers.
constexpr QChar PlainLineBreak = u'\n';

QChar *writePlain(QChar *out, QStringView text)
{
    for (const QChar c : text)
        *out++ = c == QChar::LineSeparator ? PlainLineBreak : c;
    return out;
}

QChar *writeUnicode(QChar *out, QStringView codes, const Table &table,
                    QChar lineBreak = PlainLineBreak)
{
    for (const QChar c : codes) {
        const QString *symbol = c.unicode() < 256 ? &table.symbolOfCode[c.unicode()] : nullptr;
        if (symbol && !symbol->isEmpty())
            out = std::copy(symbol->cbegin(), symbol->cend(), out);
        else
            *out++ = c == QChar::LineSeparator ? lineBreak : c;
    }
    return out;
}

QString finished(QString &buffer, const QChar *end)
{
    buffer.truncate(end - buffer.constData());
    buffer.squeeze();
    return std::move(buffer);
}

bool isMark(QChar c)
{
    return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
        || c.category() == QChar::Mark_Enclosing;
}

// Calls onBreak(block) for the paragraph break before each block that starts
// in [from, to), and onRun(text, fragment, keyboard) for each piece of a
// fragment in range; keyboard is that of the piece's phonetic font, if any.
// Copies of long texts go through here: the document's text is taken at once
// (far cheaper than paragraph by paragraph), and each character format is
// looked at once.
template<typename OnBreak, typename OnRun>
void forEachRun(const QTextDocument &document, int from, int to, OnBreak onBreak, OnRun onRun)
{
    const std::optional<Keyboard> ofDefault = keyboardOfFont(document.defaultFont().family());
    enum : signed char { Unknown = -1, None, French, English };
    std::vector<signed char> ofFormat;
    const auto keyboardOf = [&](const QTextFragment &fragment) -> std::optional<Keyboard> {
        const int index = fragment.charFormatIndex();
        if (index < 0)
            return ofDefault;
        if (size_t(index) >= ofFormat.size())
            ofFormat.resize(index + 1, Unknown);
        if (ofFormat[index] == Unknown) {
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            const auto keyboard = families.isEmpty() ? ofDefault : keyboardOfFamilies(families);
            ofFormat[index] = !keyboard ? None : *keyboard == Keyboard::French ? French : English;
        }
        if (ofFormat[index] == None)
            return std::nullopt;
        return ofFormat[index] == French ? Keyboard::French : Keyboard::English;
    };

    // Its indexes are the document's positions.
    const QString raw = document.toRawText();
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        // Fragments follow each other: their places are counted here, not
        // asked of the document, which walks its tree for each.
        int position = block.position();
        if (position > from) {
            // The break before this block counts when its separator is in range.
            if (position - 1 >= to)
                break;
            onBreak(block);
        }
        if (position >= to)
            break;
        for (auto it = block.begin(); !it.atEnd() && position < to; ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = qMax(from, position);
            position += fragment.length();
            const int end = qMin(to, position);
            if (start < end)
                onRun(QStringView(raw).mid(start, end - start), fragment, keyboardOf(fragment));
        }
    }
}

} // namespace

QString fontName(Keyboard keyboard)
{
    return QString::fromLatin1(keyboard == Keyboard::French ? Module1::FrenchPhoneticFont
                                                            : Module1::EnglishPhoneticFont);
}

std::optional<Keyboard> keyboardOfFont(QStringView family)
{
    if (family == QLatin1String(Module1::FrenchPhoneticFont))
        return Keyboard::French;
    if (family == QLatin1String(Module1::EnglishPhoneticFont))
        return Keyboard::English;
    return std::nullopt;
}

std::optional<Keyboard> keyboardOfFamilies(const QStringList &families)
{
    if (families.isEmpty())
        return std::nullopt;
    return keyboardOfFont(families.first());
}

std::optional<QString> symbolOf(QChar code, Keyboard keyboard)
{
    if (code.unicode() >= 256)
        return std::nullopt;
    const QString &symbol = table(keyboard).symbolOfCode[code.unicode()];
    if (symbol.isEmpty())
        return std::nullopt;
    return symbol;
}

QString toUnicode(QStringView codes, Keyboard keyboard)
{
    QString out = unicodeBuffer(codes.size());
    return finished(out, writeUnicode(out.data(), codes, table(keyboard)));
}

CodesResult toCodes(QStringView unicode, Keyboard keyboard)
{
    const Table &t = table(keyboard);
    QString text = unicode.toString().normalized(QString::NormalizationForm_D);
    text.replace(QChar(ScriptG), QLatin1Char('g'));
    CodesResult result;
    result.codes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            result.codes += text[i++];
            continue;
        }
        // The longest symbol first: a nasal vowel before its bare vowel.
        bool found = false;
        for (int length = int(qMin<qsizetype>(t.longestSymbol, text.size() - i)); length > 0;
             --length) {
            const auto code = t.codeOfSymbol.constFind(text.mid(i, length));
            // A bare vowel followed by a mark it does not own is no match.
            if (code != t.codeOfSymbol.cend()
                && !(i + length < text.size() && isMark(text[i + length]))) {
                result.codes += *code;
                i += length;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        // Not a symbol of this keyboard: the character with its marks.
        qsizetype end = i + 1;
        while (end < text.size() && isMark(text[end]))
            ++end;
        if (text[i].isHighSurrogate() && end < text.size() && text[end].isLowSurrogate())
            ++end;
        const QString unknown = text.mid(i, end - i).normalized(QString::NormalizationForm_C);
        result.codes += unknown;
        if (!result.missing.contains(unknown))
            result.missing.append(unknown);
        i = end;
    }
    return result;
}

void visitRuns(const QTextDocument &document, int from, int to, const RunVisitor &visit)
{
    forEachRun(
        document, from, to, [&visit](const QTextBlock &) { visit(u"\n", std::nullopt); },
        [&visit](QStringView part, const QTextFragment &, std::optional<Keyboard> keyboard) {
            if (!part.contains(QChar::LineSeparator))
                return visit(part, keyboard);
            QString text = part.toString();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            visit(text, keyboard);
        });
}

void visitRunsWithIpa(const QTextDocument &document, int from, int to, const IpaRunVisitor &visit)
{
    std::vector<signed char> ipaOfFormat; // -1 not known yet, else 0 or 1
    forEachRun(
        document, from, to, [&visit](const QTextBlock &) { visit(u"\n", std::nullopt, false); },
        [&](QStringView part, const QTextFragment &fragment, std::optional<Keyboard> keyboard) {
            bool ipa = false;
            const int index = fragment.charFormatIndex();
            if (!keyboard && index >= 0) {
                if (size_t(index) >= ipaOfFormat.size())
                    ipaOfFormat.resize(index + 1, -1);
                if (ipaOfFormat[index] < 0)
                    ipaOfFormat[index] =
                        isIpaFamilies(fragment.charFormat().fontFamilies().toStringList()) ? 1 : 0;
                ipa = ipaOfFormat[index] == 1;
            }
            if (!part.contains(QChar::LineSeparator))
                return visit(part, keyboard, ipa);
            QString text = part.toString();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            visit(text, keyboard, ipa);
        });
}

QString documentToUnicode(const QTextDocument &document, int from, int to)
{
    QString out = unicodeBuffer(to - from);
    QChar *end = out.data();
    forEachRun(
        document, from, to, [&end](const QTextBlock &) { *end++ = u'\n'; },
        [&end](QStringView part, const QTextFragment &, std::optional<Keyboard> keyboard) {
            end = keyboard ? writeUnicode(end, part, table(*keyboard)) : writePlain(end, part);
        });
    return finished(out, end);
}

bool fontDrawsUnicode(Keyboard keyboard)
{
    const Table &t = table(keyboard);
    for (const QString &symbol : t.symbolOfCode) {
        for (const QChar c : symbol) {
            const QString &drawn = c.unicode() < 256 ? t.symbolOfCode[c.unicode()] : QString();
            if (!drawn.isEmpty() && drawn != c)
                return false;
        }
    }
    return true;
}

const QStringList &ipaFamilies()
{
    // Debian: fonts-sil-charis, fonts-sil-doulos, fonts-sil-gentiumplus,
    // fonts-dejavu-core. Charis first: the phonetic fonts are drawn from it.
    static const QStringList families = {QStringLiteral("Charis SIL"), QStringLiteral("Doulos SIL"),
                                         QStringLiteral("Gentium Plus"),
                                         QStringLiteral("DejaVu Sans")};
    return families;
}

bool isIpaFamilies(const QStringList &families)
{
    // The whole list, as the chart sets it: a text font chosen in the
    // toolbar names one family, even when it is an IPA font.
    return families == ipaFamilies();
}

QStringList unicodeFamilies(Keyboard keyboard)
{
    static const bool french = fontDrawsUnicode(Keyboard::French);
    static const bool english = fontDrawsUnicode(Keyboard::English);
    if (!(keyboard == Keyboard::French ? french : english))
        return ipaFamilies();
    return QStringList{fontName(keyboard)} + ipaFamilies();
}

std::unique_ptr<QTextDocument> documentAsUnicode(const QTextDocument &document, int from, int to)
{
    auto copy = std::make_unique<QTextDocument>();
    copy->setUndoRedoEnabled(false);
    copy->setDefaultFont(document.defaultFont());
    QTextCursor cursor(copy.get());
    const QTextBlock first = document.findBlock(from);
    if (first.isValid() && from < to) {
        cursor.setBlockFormat(first.blockFormat());
        cursor.setBlockCharFormat(first.charFormat());
    }
    const QStringList french = unicodeFamilies(Keyboard::French);
    const QStringList english = unicodeFamilies(Keyboard::English);
    // The runs of documentToUnicode(), each written out as it comes: one
    // pass, no edit of a copied document.
    forEachRun(
        document, from, to,
        [&cursor](const QTextBlock &block) {
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        },
        [&](QStringView part, const QTextFragment &fragment, std::optional<Keyboard> keyboard) {
            QTextCharFormat format = fragment.charFormat();
            if (!keyboard) {
                cursor.insertText(part.toString(), format);
                return;
            }
            QString buffer = unicodeBuffer(part.size());
            const QString unicode = finished(
                buffer, writeUnicode(buffer.data(), part, table(*keyboard), QChar::LineSeparator));
            format.setFontFamilies(*keyboard == Keyboard::French ? french : english);
            cursor.insertText(unicode, format);
        });
    return copy;
}

} // namespace Phonetics
