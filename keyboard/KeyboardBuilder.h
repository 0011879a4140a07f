// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds the on-screen keyboards from KeyTable: the two page panels, the six
// group boxes and the 91 keys, each at its place in the window's content.

#include "keyboard/KeyTable.h"

#include <array>

class QPushButton;
class QStackedWidget;
class QWidget;

namespace KeyTable {

struct BuiltKeyboard
{
    QStackedWidget *pagePanel1 = nullptr; // the keys
    QStackedWidget *pagePanel2 = nullptr; // the delimiter strips
    std::array<QPushButton *, Keys.size()> keys{}; // in the order of Keys
};

// Creates everything as descendants of `content`, in the table's order.
BuiltKeyboard buildKeyboard(QWidget *content);

} // namespace KeyTable
