// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's icon (a key with a phonetic symbol), for the windows and
// the desktop.
namespace ProgramIcon {
QIcon icon();
}
