// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QStringList>

class FntrKlavoria;
class QWidget;

namespace TestSupport {

// Registers the phonetic fonts built with the program, when they exist.
// Returns whether both are now known to Qt.
bool loadPhoneticFonts();

// Makes Module1 see exactly this font list.
void useFontList(const QStringList &fonts);

// The installed families plus both phonetic fonts, as on a working machine.
QStringList workingFontList();

// Resets every global and destroys the main window, if any.
void resetProgramState();

// Opens the main window as a fresh start with both fonts would, and shows it.
FntrKlavoria *openMainWindow();

// Top-left corner of a widget in the main window's content-area coordinates.
QRect contentRect(const QWidget *widget);

} // namespace TestSupport
