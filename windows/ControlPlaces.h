// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's windows have fixed layouts: each control has a place given in
// points (one pixel each) from the top-left corner of its window's content,
// whatever container it sits in. These helpers put controls at those places.

#include <QRect>
#include <QWidget>
#include <span>

struct ControlPlace
{
    const char *name;
    QRect rect;
};

// Sets the geometry from coordinates relative to `origin`, an ancestor.
void placeControl(QWidget *widget, const QRect &rect, const QWidget *origin);

QRect findPlace(std::span<const ControlPlace> places, const char *name);

// A push button's caption is never clipped, however the style pads it
// (ButtonCaptions); other controls are left as they are.
void keepCaptionWhole(QWidget *control);

// Creates a control as a child of `parent`, named `name` and placed as its
// row of `places` says, in `origin`'s coordinates.
template<typename T, typename... Args>
T *makeControl(std::span<const ControlPlace> places, const char *name, QWidget *parent,
               const QWidget *origin, Args &&...args)
{
    auto *widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromUtf8(name));
    placeControl(widget, findPlace(places, name), origin);
    keepCaptionWhole(widget);
    return widget;
}

// Makes a window visible and brings it to the front.
void showInFront(QWidget *window);
