// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A key of the phonetic keyboard, built from its definition in KeyTable. All
// captions of a keyboard are drawn at one size, CaptionPixelSize unless the
// key's frame leaves too little room for some caption's glyphs (descenders,
// accents), and on one baseline across the keys of a height: a "p" is as
// large as a "b" and stands on the same line. The key draws its caption
// itself, inside its frame rather than inside the style's label padding,
// which on some styles leaves no room for a 24-pixel glyph.

#include "keyboard/KeyTable.h"

#include <QPushButton>

class QStyle;

namespace KeyTable {

class KeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KeyButton(const KeyDef &definition, QWidget *parent = nullptr);

    const KeyDef &definition() const { return m_definition; }

    // Gives the caption its keyboard's size for the present style. Run on
    // every resize and style change. Like Qt with its own layouts, a key on
    // a page not yet shown is left alone until it is shown: its resize event
    // comes then, before it is first painted.
    void fitCaption();

    // Where the caption may draw in a key of this size: inside its frame.
    static QRectF captionArea(const QSize &keySize, const QStyle *style, const QWidget *key = nullptr);

    // The caption's baseline, from the key's top edge.
    qreal captionBaseline() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const KeyDef &m_definition;
    QString m_family;
    qreal m_baseline = 0;
    qreal m_advance = 0;
};

} // namespace KeyTable
