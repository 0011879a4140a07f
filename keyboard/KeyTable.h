// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The 91 keys of the two phonetic keyboards and their delimiter strips, with
// the page panels and group boxes that hold them. Places are in content-area
// coordinates of the main window, whatever the key's parent.

#include "phonetics/PhoneticText.h"

#include <QRect>
#include <QString>
#include <array>
#include <span>

namespace KeyTable {

using Keyboard = Phonetics::Keyboard;
enum class Panel { Keys, Delimiters }; // PagePanel1, PagePanel2
enum class Group { None, GroupBox2, GroupBox3, GroupBox4, GroupBox5, GroupBox6, GroupBox7 };

struct Place
{
    int left, top, width, height;
    constexpr QRect rect() const { return QRect(left, top, width, height); }
};

struct KeyDef
{
    const char *name;
    Keyboard keyboard;
    Panel panel;
    int page; // 1 French, 2 English
    Group group;
    const char *caption; // UTF-8
    const char *tooltip; // UTF-8, empty for the delimiter strips
    const char *font;
    Place place;
};

struct GroupDef
{
    Group group;
    const char *name;
    int page;
    const char *caption;
    Place place;
};

struct PanelDef
{
    Panel panel;
    const char *name;
    Place place;
};

inline constexpr int CaptionPixelSize = 24;
inline constexpr int PageCount = 2;

// In creation order: PagePanel2 before PagePanel1, as the window builds them.
extern const std::array<PanelDef, 2> Panels;
// In creation order (by number).
extern const std::array<GroupDef, 6> Groups;
// In creation order: each container's keys right after it, by key number.
extern const std::array<KeyDef, 91> Keys;

// 0 shows the French keyboard, 1 the English one, on both panels.
constexpr int pageIndex(Keyboard keyboard) { return keyboard == Keyboard::French ? 0 : 1; }

const GroupDef &groupDef(Group group);
const PanelDef &panelDef(Panel panel);

// The word a key's tooltip shows, without the parentheses around its sound
// ("sour(i)s" gives "souris"); empty for the delimiter strips.
QString exampleWord(const KeyDef &key);

} // namespace KeyTable
