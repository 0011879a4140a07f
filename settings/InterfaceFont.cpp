// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/InterfaceFont.h"

#include <QApplication>
#include <QFontInfo>

namespace InterfaceFont {

QFont standard()
{
    return sized(StandardPixelSize);
}

QFont sized(int pixelSize)
{
    // "Helvetica" is only an alias on Linux: use the family it resolves to.
    static const QString family = QFontInfo(QFont(QStringLiteral("Helvetica"))).family();
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void apply()
{
    QApplication::setFont(standard());
}

} // namespace InterfaceFont
