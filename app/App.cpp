// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include "app/InterfaceFont.h"
#include "app/Module1.h"
#include "keyboard/FntrKlavoria.h"
#include "windows/FntrAlerte.h"

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    InterfaceFont::apply();
}

void App::open()
{
    if (Module1::TestPolices()) {
        Module1::LirePrefs();
        FntrKlavoria::obtain()->showFront();
    } else {
        FntrAlerte::obtain()->showFront();
    }
}
