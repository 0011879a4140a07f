// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ButtonCaptions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ButtonCaptions {

namespace {

// What QPushButton tells its style, for a button without a menu.
QStyleOptionButton optionOf(const QPushButton *button)
{
    // The copy of Qt's own button option that the painter draws from, flag for flag. It sets no
    // HasMenu feature, so buttons with a menu are never painted from it.
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->isDown())
        option.state |= QStyle::State_Sunken;
    if (button->isChecked())
        option.state |= QStyle::State_On;
    if (!button->isFlat() && !button->isDown())
        option.state |= QStyle::State_Raised;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

class Painter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Replaces the whole paint of a watched push button. Other events, and buttons with a menu, go
    // on to Qt unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || event->type() != QEvent::Paint || button->menu())
            return false;
        // Bevel first, then caption, then focus frame: each is drawn over the one before.
        QStylePainter painter(button);
        const QStyleOptionButton option = optionOf(button);
        painter.drawControl(QStyle::CE_PushButtonBevel, option);

        // The style's own place for the caption, grown by a line each way:
        // the caption is centred in it as before, with room for its ink.
        QStyleOptionButton caption = option;
        caption.rect = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int line = option.fontMetrics.height();
        // The rect grows by one font height above and one below, so its centre stays put. With a
        // 16-pixel line, a 12-pixel-high contents rect becomes 44 high.
        caption.rect.adjust(0, -line, 0, line);
        painter.drawControl(QStyle::CE_PushButtonLabel, caption);

        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the base QStyleOption part (state, rect, palette, font metrics) into the
            // focus option.
            focus.QStyleOption::operator=(option);
            focus.rect = button->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, button);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
        // Returning true stops QPushButton's own paintEvent, which would draw the caption clipped
        // over this one.
        return true;
    }
};

} // namespace

void keepWhole(QPushButton *button)
{
    // One filter serves every button. It is owned by the application, and the QPointer rebuilds it
    // if it has been destroyed.
    static QPointer<Painter> painter;
    if (!painter)
        painter = new Painter(QCoreApplication::instance());
    button->installEventFilter(painter);
}

} // namespace ButtonCaptions
