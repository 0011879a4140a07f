// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FontFamilies.h"

#include "settings/Module1.h"

#include <QApplication>
#include <QFontInfo>

namespace FontFamilies {

namespace {

bool isInstalled(const QString &family, const QStringList &installed)
{
    // A name with a forbidden character counts as not installed, even when the installed list
    // holds it.
    return isCarriable(family) && installed.contains(family);
}

QString drawnFamily(const QString &family)
{
    return QFontInfo(QFont(family)).family();
}

QString safeFamily(const QString &requested, const QStringList &installed)
{
    if (isInstalled(requested, installed))
        return requested;
    // The name itself never reaches fontconfig unless it is carriable.
    if (isCarriable(requested)) {
        // QFontInfo reports the family the font matcher actually picks for the name, so an alias
        // or near-miss can resolve to a real installed family.
        const QString drawn = drawnFamily(requested);
        if (isInstalled(drawn, installed))
            return drawn;
    }
    return defaultFamily();
}

} // namespace

bool isCarriable(const QString &family)
{
    if (family.isEmpty())
        return false;
    for (const QChar c : family) {
        // Besides ";", Unicode line and paragraph separators are refused because their category is
        // not Other_Control.
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

QString safeFamily(const QString &requested)
{
    return safeFamily(requested, Module1::installedFonts());
}

QStringList safeFamilies(const QStringList &requested)
{
    const QStringList installed = Module1::installedFonts();
    QStringList kept;
    for (const QString &family : requested) {
        // Duplicates are dropped; the first occurrence keeps its place.
        if (isInstalled(family, installed) && !kept.contains(family))
            kept.append(family);
    }
    if (kept.isEmpty())
        kept.append(safeFamily(requested.value(0), installed));
    return kept;
}

QString defaultFamily()
{
    const QStringList installed = Module1::installedFonts();
    const QString helvetica = drawnFamily(QStringLiteral("Helvetica"));
    // The resolved name must itself pass isInstalled, or the application font is used.
    if (isInstalled(helvetica, installed))
        return helvetica;
    return QApplication::font().family();
}

} // namespace FontFamilies
