// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ControlPlaces.h"

#include "windows/ButtonCaptions.h"

#include <QPushButton>

void placeControl(QWidget *widget, const QRect &rect, const QWidget *origin)
{
    const QWidget *parent = widget->parentWidget();
    // The parent's origin, taken in `origin`'s coordinates, is subtracted from the place. With the
    // parent at (10, 20) in the window, a place at (30, 40) becomes (20, 20).
    const QPoint offset = parent == origin ? QPoint(0, 0) : parent->mapTo(origin, QPoint(0, 0));
    widget->setGeometry(rect.translated(-offset));
}

QRect findPlace(std::span<const ControlPlace> places, const char *name)
{
    for (const ControlPlace &place : places) {
        if (qstrcmp(place.name, name) == 0)
            return place.rect;
    }
    // An unknown name fails the assertion in debug builds; otherwise the control gets a null rect.
    Q_ASSERT_X(false, "findPlace", name);
    return QRect();
}

void keepCaptionWhole(QWidget *control)
{
    if (auto *button = qobject_cast<QPushButton *>(control))
        ButtonCaptions::keepWhole(button);
}

void showInFront(QWidget *window)
{
    window->show();
    // Raising before activating puts the window on top before it takes the keyboard focus.
    window->raise();
    window->activateWindow();
}
