// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/KeyButton.h"

#include "keyboard/KeyTable.h"

#include <QEvent>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <cmath>
#include <map>

namespace KeyTable {

namespace {

constexpr int SmallestPixelSize = 8;

struct CaptionInk
{
    QRectF ink;      // relative to the start of the baseline
    qreal advance;   // how far the pen moves
};

CaptionInk measure(const QString &caption, const QFont &font, const QWidget *key)
{
    QTextLayout layout(caption, font, const_cast<QWidget *>(key));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    CaptionInk measured{QRectF(), line.naturalTextWidth()};
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            measured.ink |= run.rawFont().boundingRect(glyphs.at(i))
                                .translated(positions.at(i) - QPointF(0, line.ascent()));
        }
    }
    return measured;
}

// The ink of every caption of a keyboard at one size, the keys grouped by
// height: keys of a height share their baseline.
struct KeyboardInk
{
    std::map<int, QRectF> inkByHeight; // union of the captions' ink
    bool fits = true;
};

KeyboardInk measureKeyboard(Keyboard keyboard, int pixelSize, const QStyle *style, const QWidget *key)
{
    KeyboardInk result;
    for (const KeyDef &def : Keys) {
        if (def.keyboard != keyboard)
            continue;
        QFont font(QString::fromUtf8(def.font));
        font.setPixelSize(pixelSize);
        const CaptionInk caption = measure(QString::fromUtf8(def.caption), font, key);
        const QSize size = def.place.rect().size();
        const QRectF area = KeyButton::captionArea(size, style, key);
        // Centred by its advance, as the key draws it.
        const qreal left = area.left() + (area.width() - caption.advance) / 2;
        if (caption.ink.left() + left < area.left() || caption.ink.right() + left > area.right())
            result.fits = false;
        result.inkByHeight[size.height()] |= caption.ink;
    }
    for (const auto &[height, ink] : result.inkByHeight) {
        const QRectF area = KeyButton::captionArea(QSize(1, height), style, key);
        if (ink.height() > area.height())
            result.fits = false;
    }
    return result;
}

// What the captions' size and baselines depend on.
struct FitKey
{
    Keyboard keyboard;
    QString styleName;
    const char *styleClass;
    qreal pixelRatio;

    bool operator==(const FitKey &other) const
    {
        return keyboard == other.keyboard && pixelRatio == other.pixelRatio
            && qstrcmp(styleClass, other.styleClass) == 0 && styleName == other.styleName;
    }
};

size_t qHash(const FitKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.keyboard), key.styleName, key.pixelRatio);
}

struct Fitted
{
    int pixelSize;
    std::map<int, QRectF> inkByHeight;
};

// Worked out once per keyboard and style: every key of every new window
// asks.
const Fitted &fitted(Keyboard keyboard, const QStyle *style, const QWidget *key)
{
    static QHash<FitKey, Fitted> cache;
    const FitKey fitKey{keyboard, style->name(), style->metaObject()->className(),
                        key ? key->devicePixelRatioF() : 1.0};
    auto found = cache.constFind(fitKey);
    if (found == cache.cend()) {
        int size = CaptionPixelSize;
        KeyboardInk ink = measureKeyboard(keyboard, size, style, key);
        while (!ink.fits && size > SmallestPixelSize)
            ink = measureKeyboard(keyboard, --size, style, key);
        found = cache.insert(fitKey, Fitted{size, ink.inkByHeight});
    }
    return *found;
}

} // namespace

KeyButton::KeyButton(const KeyDef &definition, QWidget *parent)
    : QPushButton(QString::fromUtf8(definition.caption), parent)
    , m_definition(definition)
    , m_family(QString::fromUtf8(definition.font))
{
    // The full size until the key is fitted, which measuring its keyboard's
    // glyphs rarely changes.
    QFont font(m_family);
    font.setPixelSize(CaptionPixelSize);
    setFont(font);
}

QRectF KeyButton::captionArea(const QSize &keySize, const QStyle *style, const QWidget *key)
{
    QStyleOptionButton option;
    if (key)
        option.initFrom(key);
    option.rect = QRect(QPoint(0, 0), keySize);
    // Styles count some air inside the drawn border in their frame width.
    const int margin = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, key);
    return QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
}

qreal KeyButton::captionBaseline() const
{
    return m_baseline;
}

void KeyButton::fitCaption()
{
    const Fitted &fit = fitted(m_definition.keyboard, style(), this);
    QFont font(m_family);
    font.setPixelSize(fit.pixelSize);
    if (font != this->font())
        setFont(font);
    // The keyboard's ink of this height, centred in the caption area, on a
    // whole pixel so that neighbouring keys agree to the pixel.
    const QRectF area = captionArea(size(), style(), this);
    const auto ink = fit.inkByHeight.find(height());
    const QRectF box = ink != fit.inkByHeight.end() ? ink->second
                                                    : measure(text(), font, this).ink;
    m_baseline = std::round(area.top() + (area.height() - box.height()) / 2 - box.top());
    m_advance = measure(text(), font, this).advance;
}

void KeyButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QPointF origin((width() - m_advance) / 2, m_baseline);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        origin += QPointF(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setFont(font());
    painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::ButtonText));
    painter.drawText(origin, caption);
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
