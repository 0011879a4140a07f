// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/KeyDescriptions.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace KeyTable {

namespace {

struct PhoneticName
{
    const char *key;
    const char *name; // UTF-8
};

// Only where the example word and the symbol leave doubt: keys that share an
// example word, symbols that a speech synthesiser reads as another letter
// ("y" for the sound of "lune"), and symbols it cannot name at all.
constexpr PhoneticName PhoneticNames[] = {
    // French vowels
    {"BevelButton2", "e fermé"},
    {"BevelButton3", "e ouvert"},
    {"BevelButton4", "a antérieur"},
    {"BevelButton5", "a postérieur"},
    {"BevelButton6", "o ouvert"},
    {"BevelButton7", "o fermé"},
    {"BevelButton8", "ou"},
    {"BevelButton9", "u"},
    {"BevelButton10", "eu fermé"},
    {"BevelButton11", "eu ouvert"},
    {"BevelButton12", "e muet"},
    {"BevelButton13", "nasale in"},
    {"BevelButton14", "nasale an"},
    {"BevelButton15", "nasale on"},
    {"BevelButton16", "nasale un"},
    // French consonants, semi-consonants and others
    {"BevelButton25", "ch"},
    {"BevelButton28", "j"},
    {"BevelButton32", "gn"},
    {"BevelButton33", "r grasseyé"},
    {"BevelButton34", "r roulé"},
    {"BevelButton35", "yod"},
    {"BevelButton36", "ou semi-voyelle"},
    {"BevelButton37", "u semi-voyelle"},
    {"BevelButton38", "h expiré"},
    {"BevelButton39", "ng"},
    {"BevelButton40", "jota"},
    // English vowels
    {"BevelButton41", "schwa"},
    {"BevelButton45", "ou bref"},
    {"BevelButton56", "i bref"},
    {"BevelButton63", "o long"},
    {"BevelButton64", "ou long"},
    {"BevelButton74", "a long"},
    {"BevelButton75", "i long"},
    {"BevelButton76", "eu long"},
    // English consonants
    {"BevelButton49", "th sourd"},
    {"BevelButton50", "tch"},
    {"BevelButton57", "ch"},
    {"BevelButton70", "th sonore"},
    {"BevelButton71", "dj"},
    {"BevelButton73", "j"},
    {"BevelButton82", "yod"},
    {"BevelButton83", "ng"},
};

QString phoneticName(const KeyDef &key)
{
    const auto *found = std::find_if(std::begin(PhoneticNames), std::end(PhoneticNames),
                                     [&key](const PhoneticName &entry) {
                                         return std::strcmp(entry.key, key.name) == 0;
                                     });
    return found == std::end(PhoneticNames) ? QString() : QString::fromUtf8(found->name);
}

// Punctuation that speech often leaves out, said in words.
QString spokenCharacter(QChar c)
{
    switch (c.unicode()) {
    case ':':
        return QStringLiteral("deux-points");
    case '[':
        return QStringLiteral("crochet ouvrant");
    case ']':
        return QStringLiteral("crochet fermant");
    case '(':
        return QStringLiteral("parenthèse ouvrante");
    case ')':
        return QStringLiteral("parenthèse fermante");
    case '/':
        return QStringLiteral("barre oblique");
    default:
        break;
    }
    // Case matters: "I" and "i" are different keys.
    if (c.isUpper())
        return QString(c) + QStringLiteral(" majuscule");
    return QString(c);
}

} // namespace

QString accessibleName(const KeyDef &key)
{
    return Phonetics::toUnicode(QString::fromUtf8(key.caption), key.keyboard);
}

QString spokenCode(QStringView code)
{
    QStringList parts;
    for (const QChar c : code)
        parts.append(spokenCharacter(c));
    return parts.join(QStringLiteral(" puis "));
}

QString typingHint(const KeyDef &key)
{
    return QStringLiteral("Saisie phonétique : ") + spokenCode(QString::fromUtf8(key.caption));
}

QString accessibleDescription(const KeyDef &key)
{
    QStringList about;
    if (const QString word = QString::fromUtf8(key.tooltip); !word.isEmpty())
        about.append(word);
    if (const QString name = phoneticName(key); !name.isEmpty())
        about.append(name);
    return about.isEmpty() ? typingHint(key)
                           : about.join(QStringLiteral(", ")) + QStringLiteral(". ") + typingHint(key);
}

} // namespace KeyTable
