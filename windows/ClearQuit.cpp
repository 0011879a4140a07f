// SPDX-License-Identifier: GPL-3.0-or-later
// Emptying the field, and the confirmation before its text is lost at quit.

#include "windows/FntrKlavoria.h"
#include "windows/RecoveryGuard.h"
#include "workspace/ChampTexte.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

void FntrKlavoria::BtnToutEffacerAction()
{
    // Undoable: one misplaced click must not lose a transcription.
    m_champTexte->setContents(QString());
    // An emptied document forgets its insertion attributes; the next key
    // must still come out as the toolbar shows.
    m_champTexte->setSelectionAttributes(toolbarAttributes());
}

void FntrKlavoria::BtnQuitterAction()
{
    // Qt asks every window whether it may close, ours included.
    QCoreApplication::quit();
}

bool FntrKlavoria::mayClose()
{
    if (m_champTexte->isEmpty())
        return true;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("ConfirmationQuitter"));
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("En êtes-vous sûr•e ?"));
    box.setInformativeText(QStringLiteral("Le contenu du champ sera perdu."));
    // QMessageBox wraps this short explanation onto two lines otherwise.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 2);
    QPushButton *quit = box.addButton(QStringLiteral("Quitter"), QMessageBox::AcceptRole);
    QAbstractButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(quit);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() != cancel;
}

bool FntrKlavoria::closeForQuit()
{
    if (m_askingToQuit)
        return false; // a second request while the first one asks
    m_askingToQuit = true;
    const bool closed = close();
    m_askingToQuit = false;
    return closed;
}

bool FntrKlavoria::eventFilter(QObject *watched, QEvent *event)
{
    // Qt closes the windows of a quitting program in no set order: the
    // preferences or about window could be gone before this one refuses.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && isVisible()
        && !closeForQuit()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FntrKlavoria::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous()) {
        // Alt+F4, or a close button some window managers add anyway: the
        // program works in this window only, so it means quitting, never
        // staying on with the preferences or about window alone.
        event->ignore();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        return;
    }
    // Ended from outside (a signal, the session): the text is kept for the
    // next start, so nothing is asked that could hold up a logout.
    if (RecoveryGuard::endingFromOutside() || mayClose()) {
        if (m_recovery)
            m_recovery->textGivenUp();
        event->accept();
    } else {
        event->ignore();
    }
}
