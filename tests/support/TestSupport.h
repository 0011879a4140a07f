// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <sys/types.h>
#include <vector>

class FntrKlavoria;
class QWidget;

namespace TestSupport {

// Registers the phonetic fonts built with the program, when they exist.
// Returns whether both are now known to Qt.
bool loadPhoneticFonts();

// Makes Module1 see exactly this font list.
void useFontList(const QStringList &fonts);

// The installed families plus both phonetic fonts, as on a working machine.
QStringList workingFontList();

// Resets every global and destroys the main window, if any.
void resetProgramState();

// Opens the main window as a fresh start with both fonts would, and shows it.
FntrKlavoria *openMainWindow();

// Top-left corner of a widget in the main window's content-area coordinates.
QRect contentRect(const QWidget *widget);

// The program's top-level windows of one class that still exist.
template<typename W>
QList<W *> windowsOf()
{
    QList<W *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<W *>(widget))
            found.append(window);
    }
    return found;
}

// Runs the pending deletions (WA_DeleteOnClose), then tells whether the
// window is gone.
template<typename W>
bool isGone(const QPointer<W> &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

// Permission checks do not apply to root, so a root test run does the
// guarded step as "nobody" (effective user, group and no supplementary
// groups, all given back at the end). ok() is false when that is impossible.
class Unprivileged
{
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_dropped = false;
    bool m_ok = false;
    std::vector<gid_t> m_groups;
};

} // namespace TestSupport
