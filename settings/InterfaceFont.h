// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The interface font. The windows are laid out in fixed places drawn for a
// narrow Helvetica-like face at 13 pixels; captions given a size in the
// layouts use it as a pixel size, so that they keep fitting their controls.

#include <QFont>

namespace InterfaceFont {

inline constexpr int StandardPixelSize = 13;

QFont standard();
QFont sized(int pixelSize);
// Makes standard() the application's font.
void apply();

} // namespace InterfaceFont
