// SPDX-License-Identifier: GPL-3.0-or-later
// The main window for people who work from the keyboard or with a screen
// reader: what assistive technology calls the controls whose caption says
// too little, and the keys that press the buttons that never take the focus.

#include "windows/FntrKlavoria.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

namespace {

struct ControlAccess
{
    const char *name;
    const char *accessibleName; // UTF-8; null keeps the caption
    QKeyCombination shortcut;   // none for controls that take the focus
};

constexpr ControlAccess ControlAccesses[] = {
    {"ChampTexte", "Texte", {}},
    {"MenuTaille", "Taille", {}},
    {"MenuCouleur", "Couleur", {}},
    // The usual keys of French word processors.
    {"BtnGras", "Gras", Qt::CTRL | Qt::Key_G},
    {"BtnItalique", "Italique", Qt::CTRL | Qt::Key_I},
    {"BtnSouligne", "Souligné", Qt::CTRL | Qt::Key_U},
    {"BtnStandard", nullptr, Qt::CTRL | Qt::Key_M},
};

} // namespace

void FntrKlavoria::setUpAccess()
{
    setAccessibleName(QStringLiteral("Klavoria"));
    for (const ControlAccess &access : ControlAccesses) {
        auto *control = centralWidget()->findChild<QWidget *>(QLatin1String(access.name));
        if (access.accessibleName)
            control->setAccessibleName(QString::fromUtf8(access.accessibleName));
        if (auto *button = qobject_cast<QPushButton *>(control);
            button && access.shortcut != QKeyCombination())
            button->setShortcut(access.shortcut);
    }
    // The label names the font popup for assistive technology.
    centralWidget()->findChild<QLabel *>(QStringLiteral("Label1"))->setBuddy(m_menuPolices);

    // F10 opens the menu bar, as in GNOME and KDE programs; Qt has no key
    // of its own for it on Linux.
    auto *openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("OuvrirMenus"));
    openMenus->setShortcut(Qt::Key_F10);
    addAction(openMenus);
    connect(openMenus, &QAction::triggered, this, [this] {
        if (auto *bar = qobject_cast<QMenuBar *>(menuWidget()); bar && !bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });
}
