// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/CompositorSizing.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

namespace {

const char *const Released = "klavoria_sizeReleased";

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool isFixed(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

// Lets each window of fixed size go as it is shown.
class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::WindowType kind = widget->windowType();
            if (widget->isWindow() && (kind == Qt::Window || kind == Qt::Dialog) && isFixed(widget))
                CompositorSizing::letCompositorSize(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

// A message box fixes its size to its text again at each layout request,
// which would shrink it while maximized; its layout still follows the size.
class MessageBoxKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::LayoutRequest || QObject::eventFilter(watched, event);
    }
};

MessageBoxKeeper *messageBoxKeeper()
{
    static MessageBoxKeeper *const keeper = new MessageBoxKeeper(QCoreApplication::instance());
    return keeper;
}

} // namespace

void CompositorSizing::install()
{
    static bool installed = false;
    if (installed || !onWayland())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new Watcher(QCoreApplication::instance()));
}

void CompositorSizing::letCompositorSize(QWidget *window)
{
    if (window->property(Released).toBool())
        return;
    window->setProperty(Released, true);
    // A layout that sizes its window would fix the size again at each pass.
    if (QLayout *layout = window->layout(); layout && layout->sizeConstraint() != QLayout::SetNoConstraint)
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    const QSize size = window->size();
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
    if (qobject_cast<QMessageBox *>(window))
        window->installEventFilter(messageBoxKeeper());
}
