// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/TextRecovery.h"

#include <QDir>
#include <QFontDatabase>
#include <QTest>
#include <QWidget>

#include <grp.h>
#include <unistd.h>

namespace TestSupport {

bool loadPhoneticFonts()
{
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const QDir dir(QStringLiteral(KLAVORIA_BUILT_FONTS_DIR));
        for (const QString &file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
        InterfaceFont::apply();
    }
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Ortavine"))
        && families.contains(QStringLiteral("OrtavineGB"));
}

void useFontList(const QStringList &fonts)
{
    Module1::setInstalledFontSource([fonts] { return fonts; });
}

QStringList workingFontList()
{
    QStringList fonts = QFontDatabase::families();
    for (const QString &phonetic : {QStringLiteral("Ortavine"), QStringLiteral("OrtavineGB")}) {
        if (!fonts.contains(phonetic))
            fonts.append(phonetic);
    }
    return fonts;
}

void resetProgramState()
{
    delete FntrKlavoria::existing();
    // A text kept by one test would be offered to the next window.
    TextRecovery::remove();
    Module1::resetForTesting();
    Module1::setInstalledFontSource({});
    // As the application does at start: every main window gets the menu bar.
    MenuBar1::attachToMainWindows();
}

FntrKlavoria *openMainWindow()
{
    loadPhoneticFonts();
    resetProgramState();
    useFontList(workingFontList());
    Module1::TestPolices();
    Module1::LirePrefs();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    return window;
}

QRect contentRect(const QWidget *widget)
{
    const QWidget *content = widget->window()->findChild<QWidget *>(QStringLiteral("content"));
    return QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
}

Unprivileged::Unprivileged()
{
    constexpr uid_t Nobody = 65534;
    if (geteuid() == 0) {
        m_groups.resize(std::size_t(std::max(getgroups(0, nullptr), 0)));
        if (getgroups(int(m_groups.size()), m_groups.data()) < 0)
            m_groups.clear();
        m_dropped = true;
        if (setgroups(0, nullptr) != 0 || setegid(Nobody) != 0 || seteuid(Nobody) != 0)
            qWarning("cannot drop privileges fully");
    }
    m_ok = geteuid() != 0 && getegid() != 0;
}

Unprivileged::~Unprivileged()
{
    if (m_dropped
        && (seteuid(0) != 0 || setegid(0) != 0 || setgroups(m_groups.size(), m_groups.data()) != 0))
        qFatal("cannot become root again");
}

} // namespace TestSupport
