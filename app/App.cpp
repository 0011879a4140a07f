// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"

#include "app/MenuBar1.h"
#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "settings/klavoria_config.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/ProgramIcon.h"

#include <QLibraryInfo>

void App::prepare()
{
    // Qt 6 always scales for high-resolution screens; let fractional factors
    // through so that the fixed layouts keep their proportions at 150 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Dark appearance: Qt 6 takes the platform's palette, so nothing to set.
    // The preferences file type is declared by the installed desktop files
    // (a MIME type on Linux), not at run time.
}

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Klavoria"));
    setApplicationVersion(QString::fromUtf8(KlavoriaConfig::Version));
    setOrganizationDomain(QStringLiteral("klavoria.org"));
    // Ties the windows to the installed desktop entry (icon, name, file type).
    setDesktopFileName(QStringLiteral("org.klavoria.Klavoria"));

    // The interface is French whatever the session's language: Qt's own
    // texts (message box buttons, print dialog) must be too.
    if (m_qtTranslator.load(QStringLiteral("qtbase_fr"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);

    InterfaceFont::apply();
    setWindowIcon(ProgramIcon::icon());
    MenuBar1::instance();
    MenuBar1::attachToMainWindows();
}

void App::open()
{
    if (Module1::TestPolices()) {
        Module1::LirePrefs();
        FntrKlavoria::obtain()->showFront();
    } else {
        FntrAlerte *alert = FntrAlerte::obtain();
        // The menu bar belongs to the main window, which does not exist yet:
        // the quit key must work here too.
        alert->addAction(MenuBar1::instance()->item(QStringLiteral("FileQuit")));
        alert->showFront();
    }
}
