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

// What the fitted size depends on; cheap to build, since fitting runs for
// every key of every new window.
struct FitKey
{
    QString caption;
    QString family;
    QSize size;
    QString styleName;
    const char *styleClass;
    qreal pixelRatio;

    bool operator==(const FitKey &other) const
    {
        return size == other.size && pixelRatio == other.pixelRatio
            && qstrcmp(styleClass, other.styleClass) == 0 && caption == other.caption
            && family == other.family && styleName == other.styleName;
    }
};

size_t qHash(const FitKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.caption, key.family, key.size.width(), key.size.height(),
                      key.styleName, key.pixelRatio);
}

} // namespace

KeyButton::KeyButton(const KeyDef &definition, QWidget *parent)
    : QPushButton(QString::fromUtf8(definition.caption), parent)
    , m_definition(definition)
    , m_family(QString::fromUtf8(definition.font))
{
    // The full size until the key is fitted, which measuring its glyphs
    // rarely changes.
    QFont font(m_family);
    font.setPixelSize(CaptionPixelSize);
    setFont(font);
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
    static QHash<FitKey, QFont> fitted;
    const QStyle *style = this->style();
    const FitKey key{text(), m_family, size(), style->name(), style->metaObject()->className(),
                     devicePixelRatioF()};
    auto found = fitted.constFind(key);
    if (found == fitted.cend()) {
        QFont font(m_family);
        font.setPixelSize(fittingPixelSize(text(), m_family, size(), style, this));
        found = fitted.insert(key, font);
    }
    if (*found != font())
        setFont(*found);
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
