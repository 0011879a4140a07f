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
// differs. Popups here are never editable.
class NamedPopup : public QAccessibleWidget
{
public:
    explicit NamedPopup(QComboBox *popup)
        : QAccessibleWidget(popup, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QComboBox *popup() const { return static_cast<QComboBox *>(object()); }

    int childCount() const override { return popup()->view() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && popup()->view() ? QAccessible::queryAccessibleInterface(popup()->view())
                                             : nullptr;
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

    QStringList actionNames() const override
    {
        QStringList names;
        if (key()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (!key()->isEnabled())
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
