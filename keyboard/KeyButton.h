// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A key of the phonetic keyboard. Its caption is drawn at CaptionPixelSize
// unless the style leaves too little room inside the key for the glyphs
// (descenders, accents): then at the largest size that shows them whole.

#include <QPushButton>

class QStyle;

namespace KeyTable {

class KeyButton : public QPushButton
{
    Q_OBJECT

public:
    KeyButton(const QString &caption, const QString &family, QWidget *parent = nullptr);

    // Gives the caption its size for the key's present size and style. Also
    // run on every resize and style change; a hidden key gets no resize
    // event when it is placed, so whoever places one calls it.
    void fitCaption();

    // The pixel size the caption gets in a key of this size under `style`.
    static int fittingPixelSize(const QString &caption, const QString &family, const QSize &keySize,
                                const QStyle *style, const QWidget *key = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_family;
};

} // namespace KeyTable
