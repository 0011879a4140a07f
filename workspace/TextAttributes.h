// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The size and colour rows shared by the main window and the preferences
// window. A size is stored as its row; its points are the row's text.

#include <QColor>
#include <array>

namespace TextAttributes {

inline constexpr std::array<int, 14> SizeRows = {8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 60, 72};
inline constexpr qint64 DefaultSizeRow = 2;

struct ColourRow
{
    const char *name;
    int red, green, blue;
    QColor colour() const { return QColor(red, green, blue); }
};

// "Noir" is 1, 1, 1: "Réglages par défaut" alone uses pure black.
inline constexpr std::array<ColourRow, 4> ColourRows = {{
    {"Noir", 1, 1, 1},
    {"Bleu", 0, 0, 255},
    {"Rouge", 255, 0, 0},
    {"Vert", 0, 255, 0},
}};

inline bool isSizeRow(qint64 row) { return row >= 0 && row < qint64(SizeRows.size()); }

} // namespace TextAttributes
