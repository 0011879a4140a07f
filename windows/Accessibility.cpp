// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Accessibility.h"

#include "keyboard/KeyButton.h"
#include "keyboard/KeyDescriptions.h"
#include "windows/FntrAlerte.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>

namespace {

// The same tree and actions as Qt's own popup interface; only the name
// differs. Since the name no longer carries the current row, the row is the
// popup's text, and the selected item of its list even while it is closed,
// which is where screen readers look for a popup's value. Popups here are
// never editable.
class NamedPopup : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit NamedPopup(QComboBox *popup)
        : QAccessibleWidget(popup, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
        // QComboBox selects the row in its list only when the list opens.
        // Rows chosen by program with signals blocked (when a window opens)
        // are caught up whenever assistive technology asks.
        selectCurrentRow(popup);
        QObject::connect(popup, &QComboBox::currentIndexChanged, popup,
                         [popup] { selectCurrentRow(popup); });
    }

    static void selectCurrentRow(QComboBox *popup)
    {
        // While the list is open the user moves its selection: leave it.
        QAbstractItemView *list = popup->view();
        if (!list || !list->selectionModel() || list->isVisible())
            return;
        const QModelIndex current = popup->model()->index(popup->currentIndex(),
                                                          popup->modelColumn(),
                                                          popup->rootModelIndex());
        if (current.isValid())
            list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        else
            list->selectionModel()->clearSelection();
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The current row, read-only.
    QString text(int start, int end) const override
    {
        selectCurrentRow(popup());
        const QString value = popup()->currentText();
        start = qBound(0, start, int(value.size()));
        end = end < 0 ? int(value.size()) : qBound(start, end, int(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return int(popup()->currentText().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = 0;
        *end = qMax(offset, 0);
        return {};
    }

    QComboBox *popup() const { return static_cast<QComboBox *>(object()); }

    int childCount() const override { return popup()->view() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (index != 0 || !popup()->view())
            return nullptr;
        selectCurrentRow(popup());
        return QAccessible::queryAccessibleInterface(popup()->view());
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == popup()->view() ? 0 : -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            // The accessible name, else the label the popup is the buddy of.
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? popup()->currentText() : name;
        }
        case QAccessible::Value:
            selectCurrentRow(popup());
            return popup()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction()};
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return;
        if (popup()->view()->isVisible())
            popup()->hidePopup();
        else
            popup()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A key as Qt shows a push button, named and described from its definition
// when assistive technology asks: setting the texts on all 91 keys of every
// new window would make Qt build and keep an interface for each at once,
// screen reader or not.
class Key : public QAccessibleWidget
{
public:
    explicit Key(KeyTable::KeyButton *key)
        : QAccessibleWidget(key, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    KeyTable::KeyButton *key() const { return static_cast<KeyTable::KeyButton *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        // Names given by program still come first, as for any widget.
        switch (t) {
        case QAccessible::Name:
            if (const QString name = key()->accessibleName(); !name.isEmpty())
                return name;
            return KeyTable::accessibleName(key()->definition());
        case QAccessible::Description:
            if (const QString description = key()->accessibleDescription(); !description.isEmpty())
                return description;
            return KeyTable::accessibleDescription(key()->definition());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (key()->isDown())
            state.pressed = true;
        return state;
    }

    // A key of the keyboard not shown cannot be clicked, and must not be
    // pressed by assistive technology either: its code is in the other
    // keyboard's font, which may not even be installed.
    bool pressable() const
    {
        return key()->isEnabled() && key()->isVisibleTo(key()->window());
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (pressable())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (!pressable())
            return;
        if (actionName == pressAction())
            key()->animateClick();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction() && !key()->shortcut().isEmpty())
            return {key()->shortcut().toString(QKeySequence::NativeText)};
        return {};
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String(KeyTable::KeyButton::staticMetaObject.className())) {
        if (auto *key = qobject_cast<KeyTable::KeyButton *>(object))
            return new Key(key);
    } else if (className == QLatin1String("QComboBox")) {
        auto *popup = qobject_cast<QComboBox *>(object);
        if (popup && !popup->isEditable())
            return new NamedPopup(popup);
    } else if (className == QLatin1String(FntrAlerte::staticMetaObject.className())) {
        if (auto *alert = qobject_cast<FntrAlerte *>(object))
            return new QAccessibleWidget(alert, QAccessible::AlertMessage);
    }
    return nullptr;
}

} // namespace

namespace Accessibility {

void install()
{
    // Factories installed later are asked first, so this one comes before
    // Qt's own, which the application object installs.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Accessibility
