// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's single menu bar: a "Fichier" menu with the application
// commands, an "Edition" menu with the standard editing commands and a
// "Phonétique" menu with the commands on phonetic text, then "Aide" with the
// user's guide. Items are found by
// their object names (FileQuit, AProposDe, ...).
//
// The about, preferences, "Transcrire", "Transcrire en API" and "Copier en API
// Unicode" items go
// to the main window's own handlers (the last two are in the text field's
// context menu too); quitting and editing are handled here. The editing items act on the
// text field that has the focus and are enabled only when they can act.

#include <QClipboard>
#include <QMenuBar>
#include <QPointer>

class QAction;
class QTextEdit;

class MenuBar1 : public QMenuBar
{
    Q_OBJECT

public:
    // Built on first request.
    static MenuBar1 *instance();
    // Every main window created from now on adopts the bar, with the about
    // and preferences items wired to its own handlers.
    static void attachToMainWindows();

    QAction *item(const QString &name) const;

    // The text field the editing items act on, if any.
    QTextEdit *editedField() const;

protected:
    bool event(QEvent *event) override;

private:
    explicit MenuBar1(QWidget *parent = nullptr);

    QAction *addItem(QMenu *menu, const char *name, const QString &text,
                     const QKeySequence &shortcut, QAction::MenuRole role);

    void followFocus(QWidget *now);
    void updateEditItems();
    void clipboardChanged(QClipboard::Mode mode);

    void EditUndoAction();
    void EditCutAction();
    void EditCopyAction();
    void EditPasteAction();
    void EditClearAction();

    QPointer<QWidget> m_field; // a QTextEdit: see editedField()
    // Whether the clipboard may hold something to paste, as last told by
    // QClipboard::changed: asking the owner on every edit would make each
    // keystroke wait for another program.
    bool m_clipboardMayPaste = false;
    QList<QMetaObject::Connection> m_fieldConnections;
};
