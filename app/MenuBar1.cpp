// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MenuBar1.h"

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>

namespace {

QKeySequence quitShortcut()
{
    // Some Linux desktops define no standard quit key.
    const QKeySequence standard(QKeySequence::Quit);
    return standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : standard;
}

} // namespace

MenuBar1 *MenuBar1::instance()
{
    static MenuBar1 *bar = new MenuBar1;
    return bar;
}

void MenuBar1::attachToMainWindows()
{
    FntrKlavoria::setSetup([](FntrKlavoria *window) {
        MenuBar1 *bar = instance();
        window->setMenuBar(bar);
        // The window is the context: while only the alert is open, or once
        // the window is gone, these items do nothing.
        connect(bar->item(QStringLiteral("AProposDe")), &QAction::triggered, window,
                &FntrKlavoria::AProposDe);
        connect(bar->item(QStringLiteral("FichierPréférences")), &QAction::triggered, window,
                &FntrKlavoria::FichierPreferences);
        connect(bar->item(QStringLiteral("AideGuide")), &QAction::triggered, window,
                &FntrKlavoria::AideGuide);
        window->setTranscribeCommand(bar->item(QStringLiteral("PhonetiqueTranscrire")));
        window->setTranscribeIpaCommand(bar->item(QStringLiteral("PhonetiqueTranscrireAPI")));
        window->setListenCommand(bar->item(QStringLiteral("PhonetiqueEcouter")));
        QAction *copyUnicode = bar->item(QStringLiteral("PhonetiqueCopierUnicode"));
        connect(copyUnicode, &QAction::triggered, window, &FntrKlavoria::CopierAPIUnicode);
        if (auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte")))
            field->addContextAction(copyUnicode);
        QAction *chart = bar->item(QStringLiteral("PhonetiqueTableauAPI"));
        connect(chart, &QAction::triggered, window, &FntrKlavoria::PhonetiqueTableauAPI);
        if (auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte")))
            field->addContextAction(chart);
        QAction *typing = bar->item(QStringLiteral("SaisiePhonetique"));
        typing->setChecked(window->phoneticTyping());
        connect(typing, &QAction::toggled, window, &FntrKlavoria::setPhoneticTyping);
        connect(window, &FntrKlavoria::phoneticTypingChanged, typing, &QAction::setChecked);
    });
}

QAction *MenuBar1::item(const QString &name) const
{
    return findChild<QAction *>(name);
}

QTextEdit *MenuBar1::editedField() const
{
    // Not a static cast: the focus leaves a field while it is being
    // destroyed, when it is no longer a QTextEdit.
    return qobject_cast<QTextEdit *>(m_field.data());
}

MenuBar1::MenuBar1(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));

    // Where there is no application menu (Linux, Windows), "Fichier" is the
    // only place for these three commands, so it stays visible.
    QMenu *fileMenu = addMenu(QStringLiteral("Fichier"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    // In the order of a platform without an application menu: "Quitter"
    // last and apart, so that a slip onto the first item cannot quit.
    addItem(fileMenu, "AProposDe", QStringLiteral("À propos de Klavoria..."), {},
            QAction::AboutRole);
    addItem(fileMenu, "FichierPréférences", QStringLiteral("Préférences..."), {},
            QAction::PreferencesRole);
    fileMenu->addSeparator();
    QAction *quit = addItem(fileMenu, "FileQuit", QStringLiteral("Quitter"), quitShortcut(),
                            QAction::QuitRole);
    // Qt asks every window whether it may close; the main window may refuse.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });

    QMenu *editMenu = addMenu(QStringLiteral("Edition"));
    editMenu->setObjectName(QStringLiteral("EditMenu"));
    connect(addItem(editMenu, "EditUndo", QStringLiteral("Annuler"), QKeySequence::Undo,
                    QAction::NoRole),
            &QAction::triggered, this, &MenuBar1::EditUndoAction);
    QAction *separator = editMenu->addSeparator();
    separator->setObjectName(QStringLiteral("UntitledSeparator"));
    separator->setMenuRole(QAction::NoRole);
    connect(addItem(editMenu, "EditCut", QStringLiteral("Couper"), QKeySequence::Cut,
                    QAction::NoRole),
            &QAction::triggered, this, &MenuBar1::EditCutAction);
    connect(addItem(editMenu, "EditCopy", QStringLiteral("Copier"), QKeySequence::Copy,
                    QAction::NoRole),
            &QAction::triggered, this, &MenuBar1::EditCopyAction);
    connect(addItem(editMenu, "EditPaste", QStringLiteral("Coller"), QKeySequence::Paste,
                    QAction::NoRole),
            &QAction::triggered, this, &MenuBar1::EditPasteAction);
    connect(addItem(editMenu, "EditClear", QStringLiteral("Effacer"), {}, QAction::NoRole),
            &QAction::triggered, this, &MenuBar1::EditClearAction);

    // Commands that work on phonetic text, after the two standard menus.
    QMenu *phoneticMenu = addMenu(QStringLiteral("Phonétique"));
    phoneticMenu->setObjectName(QStringLiteral("PhonetiqueMenu"));
    // A command the speech engine cannot serve says why in its tooltip.
    phoneticMenu->setToolTipsVisible(true);
    // Run by the main window (setTranscribeCommand).
    addItem(phoneticMenu, "PhonetiqueTranscrire", QStringLiteral("Transcrire"),
            QKeySequence(Qt::CTRL | Qt::Key_T), QAction::NoRole);
    // The same in Unicode IPA, with stress and liaison (the main window's).
    addItem(phoneticMenu, "PhonetiqueTranscrireAPI", QStringLiteral("Transcrire en API"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), QAction::NoRole);
    // The whole text, as "Copier" takes it, for people without the phonetic
    // fonts; the main window handles it.
    addItem(phoneticMenu, "PhonetiqueCopierUnicode", QStringLiteral("Copier en API Unicode"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), QAction::NoRole);
    // Run by the main window (setListenCommand).
    addItem(phoneticMenu, "PhonetiqueEcouter", QStringLiteral("Écouter"),
            QKeySequence(Qt::CTRL | Qt::Key_E), QAction::NoRole);
    // The whole IPA chart, for symbols the keyboards do not have.
    addItem(phoneticMenu, "PhonetiqueTableauAPI", QStringLiteral("Tableau de l'API"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), QAction::NoRole);
    // Checked while typed codes go in as phonetic symbols (the main window's).
    addItem(phoneticMenu, "SaisiePhonetique", QStringLiteral("Saisie phonétique"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), QAction::NoRole)
        ->setCheckable(true);

    // The user's guide, opened by the main window.
    QMenu *helpMenu = addMenu(QStringLiteral("Aide"));
    helpMenu->setObjectName(QStringLiteral("AideMenu"));
    addItem(helpMenu, "AideGuide", QStringLiteral("Guide de Klavoria"),
            QKeySequence(QKeySequence::HelpContents), QAction::NoRole);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { followFocus(now); });
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &MenuBar1::clipboardChanged);
    clipboardChanged(QClipboard::Clipboard);
    connect(editMenu, &QMenu::aboutToShow, this, &MenuBar1::updateEditItems);
    followFocus(QApplication::focusWidget());
}

bool MenuBar1::event(QEvent *event)
{
    // A window that gives the bar up hides it; the next one to adopt it must
    // show it again, or its shortcuts stop working with it.
    if (event->type() == QEvent::ParentChange && parentWidget())
        show();
    return QMenuBar::event(event);
}

QAction *MenuBar1::addItem(QMenu *menu, const char *name, const QString &text,
                           const QKeySequence &shortcut, QAction::MenuRole role)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(shortcut);
    action->setMenuRole(role);
    return action;
}

void MenuBar1::followFocus(QWidget *now)
{
    // Opening a menu may move the focus for a moment: keep the field then.
    if (!now || qobject_cast<QMenu *>(now) || qobject_cast<QMenuBar *>(now)) {
        updateEditItems();
        return;
    }
    auto *field = qobject_cast<QTextEdit *>(now);
    if (field != m_field) {
        for (const QMetaObject::Connection &connection : std::as_const(m_fieldConnections))
            disconnect(connection);
        m_fieldConnections.clear();
        m_field = field;
        if (field) {
            m_fieldConnections = {
                connect(field, &QTextEdit::selectionChanged, this, &MenuBar1::updateEditItems),
                connect(field, &QTextEdit::undoAvailable, this, &MenuBar1::updateEditItems),
                connect(field, &QTextEdit::copyAvailable, this, &MenuBar1::updateEditItems),
                connect(field, &QTextEdit::textChanged, this, &MenuBar1::updateEditItems),
            };
        }
    }
    updateEditItems();
}

void MenuBar1::updateEditItems()
{
    const QTextEdit *field = editedField();
    const bool editable = field && !field->isReadOnly();
    const bool selection = field && field->textCursor().hasSelection();
    item(QStringLiteral("EditUndo"))->setEnabled(editable && field->document()->isUndoAvailable());
    item(QStringLiteral("EditCut"))->setEnabled(editable && selection);
    item(QStringLiteral("EditCopy"))->setEnabled(selection);
    item(QStringLiteral("EditPaste"))->setEnabled(editable && m_clipboardMayPaste);
    item(QStringLiteral("EditClear"))->setEnabled(editable && selection);
}

void MenuBar1::clipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard)
        return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Getting the data object asks nobody; its formats may. Data of ours, or
    // none at all, can be looked at; another program's cannot without
    // waiting for it, and it took the clipboard to put something there.
    const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        m_clipboardMayPaste = false;
    else if (clipboard->ownsClipboard())
        m_clipboardMayPaste = data->hasText() || data->hasHtml();
    else
        m_clipboardMayPaste = true;
    updateEditItems();
}

void MenuBar1::EditUndoAction()
{
    if (QTextEdit *field = editedField())
        field->undo();
}

void MenuBar1::EditCutAction()
{
    if (QTextEdit *field = editedField())
        field->cut();
}

void MenuBar1::EditCopyAction()
{
    if (QTextEdit *field = editedField())
        field->copy();
}

void MenuBar1::EditPasteAction()
{
    if (QTextEdit *field = editedField())
        field->paste();
}

void MenuBar1::EditClearAction()
{
    QTextEdit *field = editedField();
    if (!field)
        return;
    // A copy of the cursor changes nothing until it is set back.
    QTextCursor cursor = field->textCursor();
    cursor.removeSelectedText();
    field->setTextCursor(cursor);
}
