// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/CompositorSizing.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

const char *const Released = "klavoria_sizeReleased";

// A message box's own flags, before a window-modal one turns into a sheet.
constexpr Qt::WindowFlags MessageBoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool isFixed(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

bool isTopLevelKind(Qt::WindowType kind)
{
    return kind == Qt::Window || kind == Qt::Dialog || kind == Qt::Sheet || kind == Qt::Tool
        || kind == Qt::Drawer;
}

// Lets each window of fixed size go as it is shown, and gives message boxes
// the title bar they have under X11.
class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && isTopLevelKind(widget->windowType()) && isFixed(widget))
                CompositorSizing::letCompositorSize(widget);
        } else if (event->type() == QEvent::ParentChange) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                CompositorSizing::keepDialog(box);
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
    if (onWayland())
        watchWindows();
}

void CompositorSizing::watchWindows()
{
    static QPointer<Watcher> watcher;
    if (!watcher) {
        watcher = new Watcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
}

void CompositorSizing::keepDialog(QMessageBox *box)
{
    // Qt's Wayland plugin draws no title bar on a sheet, so it could be
    // neither moved nor closed; under X11 a sheet is an ordinary dialog.
    if (box->windowType() == Qt::Sheet && !box->isVisible())
        box->setWindowFlags(MessageBoxFlags);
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
