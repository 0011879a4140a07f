// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/PhoneticText.h"

#include "settings/Module1.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <array>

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
    }
    return tables;
}

const Table &table(Keyboard keyboard)
{
    static const Tables tables = load();
    return keyboard == Keyboard::French ? tables.french : tables.english;
}

void appendUnicode(QString &out, QStringView codes, const Table &table)
{
    for (const QChar c : codes) {
        const QString *symbol = c.unicode() < 256 ? &table.symbolOfCode[c.unicode()] : nullptr;
        if (symbol && !symbol->isEmpty())
            out += *symbol;
        else
            out += c;
    }
}

bool isMark(QChar c)
{
    return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
        || c.category() == QChar::Mark_Enclosing;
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
    QString out;
    out.reserve(codes.size() + codes.size() / 4);
    appendUnicode(out, codes, table(keyboard));
    return out;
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

void forEachRun(const QTextDocument &document, int from, int to, const RunVisitor &visit)
{
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        if (block.position() > from) {
            // The break before this block counts when its separator is in range.
            if (block.position() - 1 >= to)
                break;
            visit(u"\n", std::nullopt);
        }
        if (block.position() >= to)
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = qMax(from, fragment.position());
            const int end = qMin(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            QString text = fragment.text().mid(start - fragment.position(), end - start);
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            visit(text, keyboardOfFamilies(fragment.charFormat().fontFamilies().toStringList()));
        }
    }
}

QString documentToUnicode(const QTextDocument &document, int from, int to)
{
    QString out;
    out.reserve(qMax(0, to - from) + qMax(0, to - from) / 4);
    forEachRun(document, from, to, [&out](QStringView text, std::optional<Keyboard> keyboard) {
        if (keyboard)
            appendUnicode(out, text, table(*keyboard));
        else
            out += text;
    });
    return out;
}

} // namespace Phonetics
