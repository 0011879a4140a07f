// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A key of the phonetic keyboard, built from its definition in KeyTable. Its
// caption is drawn at CaptionPixelSize unless the style leaves too little
// room inside the key for the glyphs (descenders, accents): then at the
// largest size that shows them whole.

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

    // Gives the caption its size for the key's present size and style. Run
    // on every resize and style change. Like Qt with its own layouts, a key
    // on a page not yet shown is left alone until it is shown: its resize
    // event comes then, before it is first painted.
    void fitCaption();

    // The pixel size the caption gets in a key of this size under `style`.
    static int fittingPixelSize(const QString &caption, const QString &family, const QSize &keySize,
                                const QStyle *style, const QWidget *key = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const KeyDef &m_definition;
    QString m_family;
};

} // namespace KeyTable
