// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fixed layouts make most push buttons 20 points high. Styles with
// generous padding (Adwaita) lay the caption out in what is left inside it,
// less than a line of the interface font, and clip the descenders:
// "Enregistrer" reads "Enreqistrer". A button given here is drawn by its
// style as usual, except that its caption is laid out with a line's room
// around it; it stays centred where the style puts it.

class QPushButton;

namespace ButtonCaptions {

void keepWhole(QPushButton *button);

} // namespace ButtonCaptions
