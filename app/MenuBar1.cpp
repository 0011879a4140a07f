// SPDX-License-Identifier: GPL-3.0-or-later
// PROVISIONAL: replaced by the real menu bar.
#include "app/MenuBar1.h"

#include <QAction>
#include <QMenu>

MenuBar1 *MenuBar1::instance()
{
    static MenuBar1 *bar = new MenuBar1;
    return bar;
}

QAction *MenuBar1::item(const QString &name) const
{
    return findChild<QAction *>(name);
}

MenuBar1::MenuBar1(QWidget *parent)
    : QMenuBar(parent)
{
    QMenu *file = addMenu(QStringLiteral("Fichier"));
    for (const char *name : {"FileQuit", "AProposDe", "FichierPréférences"}) {
        QAction *action = file->addAction(QString::fromUtf8(name));
        action->setObjectName(QString::fromUtf8(name));
        action->setParent(this);
    }
}
