// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Qt's own accessibility gets wrong for this program's windows, put
// right for screen readers:
// - on Linux a popup is named after its current row, whatever its accessible
//   name or label: a screen reader says "12" with no word of what is 12
//   points. Here a popup is named by its accessible name or its label (the
//   current row when it has neither) and keeps its row as its value, its
//   text and the selected item of its list;
// - the missing-font alert is a plain window, which assistive technology
//   shows as a nameless filler: it is shown as an alert, so that its message
//   is read out when it appears;
// - a key's caption is a code, not the symbol a screen reader must say: keys
//   are named and described from their definition (KeyDescriptions), when
//   asked.

namespace Accessibility {

// Safe to call more than once; needs the application object.
void install();

} // namespace Accessibility
