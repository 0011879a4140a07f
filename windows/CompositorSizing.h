// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows of fixed size on a Wayland desktop.
//
// An X11 window manager honours a window's fixed size. A Wayland compositor
// need not: weston maximizes or fullscreens any window on request, whatever
// its size hints say, and ends the program's connection when the window does
// not then take exactly the size it was given. So under Wayland each window
// of fixed size takes any size it is given once shown, its content keeping
// its own size and place. Nothing changes under X11.
//
// Qt's Wayland plugin draws the title bar itself, and none on a sheet: a
// window-modal message box keeps the dialog title bar it has under X11.

class QMessageBox;
class QWidget;

namespace CompositorSizing {

// Watches the application's windows when it runs on a Wayland compositor.
void install();
// The same, whatever the platform.
void watchWindows();

// What install() does to each window of fixed size as it is shown: the window
// may then take any size, and no later layout pass fixes its size again.
void letCompositorSize(QWidget *window);

// What the watch does to a message box made window-modal, which Qt turns
// into a sheet: it stays a dialog, with a title bar.
void keepDialog(QMessageBox *box);

} // namespace CompositorSizing
