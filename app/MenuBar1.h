// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's single menu bar: a "Fichier" menu with the application
// commands and an "Edition" menu with the standard editing commands. Items
// are found by their object names (FileQuit, AProposDe, ...).

#include <QMenuBar>

class QAction;

class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    // Built on first request; the main window adopts it when it is created.
    static MenuBar1 *instance();

    QAction *item(const QString &name) const;

private:
    explicit MenuBar1(QWidget *parent = nullptr);
};
