// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/KeyButton.h"

#include "keyboard/KeyTable.h"

#include <QEvent>
#include <QHash>
#include <QGlyphRun>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace KeyTable {

namespace {

constexpr int SmallestPixelSize = 8;

// Whether the glyphs' ink stays inside `contents`, the text placed as Qt
// places a centred line: by its line box, not by its ink.
bool fits(const QString &caption, const QFont &font, const QRectF &contents, const QWidget *key)
{
    QTextLayout layout(caption, font, const_cast<QWidget *>(key));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QPointF topLeft(contents.left() + (contents.width() - line.naturalTextWidth()) / 2,
                          contents.top() + (contents.height() - line.height()) / 2);
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF ink = run.rawFont().boundingRect(glyphs.at(i)).translated(topLeft + positions.at(i));
            if (!contents.contains(ink))
                return false;
        }
    }
    return true;
}

} // namespace

KeyButton::KeyButton(const QString &caption, const QString &family, QWidget *parent)
    : QPushButton(caption, parent)
    , m_family(family)
{
}

int KeyButton::fittingPixelSize(const QString &caption, const QString &family, const QSize &keySize,
                                const QStyle *style, const QWidget *key)
{
    QStyleOptionButton option;
    if (key)
        option.initFrom(key);
    option.rect = QRect(QPoint(0, 0), keySize);
    option.text = caption;
    const QRectF contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, key);
    QFont font(family);
    for (int size = CaptionPixelSize; size > SmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (fits(caption, font, contents, key))
            return size;
    }
    return SmallestPixelSize;
}

void KeyButton::fitCaption()
{
    // The same keys are fitted again each time a window is built, and on
    // every resize: laying their captions out once per style is enough.
    static QHash<QString, int> fitted;
    const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6")
                            .arg(text(), m_family)
                            .arg(width())
                            .arg(height())
                            .arg(style()->name())
                            .arg(devicePixelRatioF());
    auto found = fitted.constFind(key);
    if (found == fitted.cend())
        found = fitted.insert(key, fittingPixelSize(text(), m_family, size(), style(), this));
    QFont font(m_family);
    font.setPixelSize(*found);
    if (font != this->font())
        setFont(font);
}

void KeyButton::changeEvent(QEvent *event)
{
    // Another style draws another frame around the caption.
    if (event->type() == QEvent::StyleChange)
        fitCaption();
    QPushButton::changeEvent(event);
}

void KeyButton::resizeEvent(QResizeEvent *event)
{
    fitCaption();
    QPushButton::resizeEvent(event);
}

} // namespace KeyTable
