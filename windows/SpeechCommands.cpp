// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/SpeechCommands.h"

#include "workspace/ChampTexte.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

using Phonetics::Keyboard;

namespace {

// A no-break space on each side keeps the guillemets on the same line as the example word.
constexpr QChar NoBreakSpace(0x00A0);

QString listenTip()
{
    // The tooltip of an enabled "Écouter"; updateListenCommand shows the engine's reason in its
    // place when the shown language cannot be spoken.
    return QStringLiteral("Fait entendre la sélection, ou tout le texte : le texte ordinaire est "
                          "lu, la transcription phonétique est dite telle qu'elle est écrite");
}

} // namespace

SpeechCommands::SpeechCommands(ChampTexte *field, QWidget *window)
    : QObject(window)
    , m_field(field)
    , m_window(window)
    , m_silence(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    // Escape belongs to the speech only while there is something to stop.
    m_silence->setContext(Qt::WindowShortcut);
    // Off until speakingChanged(true) turns it on, and speakingChanged(false) turns it off again,
    // so Escape reaches the window's other handlers while nothing is said.
    m_silence->setEnabled(false);
    connect(m_silence, &QShortcut::activated, &m_player, &Phonetics::SpeechPlayer::stop);
    connect(&m_player, &Phonetics::SpeechPlayer::speakingChanged, m_silence,
            &QShortcut::setEnabled);
    // The player reports trouble only through these two signals; both end in tellOnce, and an
    // unavailable language also disables its commands.
    connect(&m_player, &Phonetics::SpeechPlayer::engineUnavailable, this,
            &SpeechCommands::engineUnavailable);
    connect(&m_player, &Phonetics::SpeechPlayer::noAudioOutput, this,
            &SpeechCommands::noAudioOutput);
}

QString SpeechCommands::exampleItemText(const KeyTable::KeyDef &key)
{
    return QStringLiteral("Écouter «") + NoBreakSpace + KeyTable::exampleWord(key) + NoBreakSpace
         + QStringLiteral("»");
}

void SpeechCommands::attachKeyboard(const KeyTable::BuiltKeyboard &keyboard)
{
    m_keyboardPanel = keyboard.pagePanel1;
    // Switching keyboard pages changes the language "Écouter" would use, so its availability is
    // checked again.
    connect(m_keyboardPanel, &QStackedWidget::currentChanged, this,
            &SpeechCommands::updateListenCommand);
    for (std::size_t i = 0; i < keyboard.keys.size(); ++i) {
        // Buttons and definitions are paired by index, so keyboard.keys must follow the order of
        // KeyTable::Keys. def points into that table rather than at a copy, so the lambda below
        // can keep it.
        const KeyTable::KeyDef *def = &KeyTable::Keys[i];
        QPushButton *key = keyboard.keys[i];
        // The delimiters have no example word, so no menu.
        if (KeyTable::exampleWord(*def).isEmpty()) {
            key->setContextMenuPolicy(Qt::NoContextMenu);
            continue;
        }
        key->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(key, &QWidget::customContextMenuRequested, this,
                [this, key, def](const QPoint &place) { showKeyMenu(key, *def, place); });
    }
}

void SpeechCommands::setListenCommand(QAction *command)
{
    m_listenCommand = command;
    // The same action sits in the menu bar and the field's context menu, so one setEnabled or
    // setToolTip covers both. The update here gives it the current state at once.
    m_field->addContextAction(command);
    updateListenCommand();
}

void SpeechCommands::listen()
{
    const QTextCursor cursor = m_field->textCursor();
    const QTextDocument &document = *m_field->document();
    int from = 0;
    // characterCount includes the final paragraph separator, so minus one is the end of the text.
    int to = document.characterCount() - 1;
    if (cursor.hasSelection()) {
        from = cursor.selectionStart();
        to = cursor.selectionEnd();
    }
    // Even with nothing to say, the request silences the one before.
    m_player.speak(Phonetics::speechOf(document, from, to, shownKeyboard()));
}

void SpeechCommands::listenToExample(const KeyTable::KeyDef &key)
{
    // One Text input in the key's own language, whatever page is shown.
    m_player.speak({{Phonetics::SpeechEngine::Input::Text, key.keyboard,
                     KeyTable::exampleWord(key)}});
}

void SpeechCommands::showKeyMenu(QPushButton *key, const KeyTable::KeyDef &def,
                                 const QPoint &place)
{
    auto *menu = new QMenu(m_window);
    menu->setObjectName(QStringLiteral("MenuTouche"));
    // A new menu is built on each right-click, and it deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction *item = menu->addAction(exampleItemText(def));
    item->setObjectName(QStringLiteral("EcouterExemple"));
    // The item follows the key's keyboard, not the shown one: a key of a refused language gets a
    // disabled item whose tooltip gives the reason.
    const QString &reason = m_unavailable[KeyTable::pageIndex(def.keyboard)];
    item->setEnabled(reason.isEmpty());
    item->setToolTip(reason);
    connect(item, &QAction::triggered, this, [this, &def] { listenToExample(def); });
    menu->popup(key->mapToGlobal(place));
}

Keyboard SpeechCommands::shownKeyboard() const
{
    // With no panel attached, or on any page but English, French is assumed.
    return m_keyboardPanel
                && m_keyboardPanel->currentIndex() == KeyTable::pageIndex(Keyboard::English)
             ? Keyboard::English
             : Keyboard::French;
}

void SpeechCommands::updateListenCommand()
{
    if (!m_listenCommand)
        return;
    const QString &reason = m_unavailable[KeyTable::pageIndex(shownKeyboard())];
    m_listenCommand->setEnabled(reason.isEmpty());
    m_listenCommand->setToolTip(reason.isEmpty() ? listenTip() : reason);
}

void SpeechCommands::engineUnavailable(Keyboard language, const QString &reason)
{
    // The reason stays stored for that page, so later menus and the command stay disabled.
    m_unavailable[KeyTable::pageIndex(language)] = reason;
    updateListenCommand();
    tellOnce(m_toldUnavailable, reason);
}

void SpeechCommands::noAudioOutput(const QString &reason)
{
    tellOnce(m_toldNoOutput, reason);
}

void SpeechCommands::tellOnce(bool &told, const QString &reason)
{
    // One flag per kind of failure: each kind is told at most once for the life of this object,
    // and later reports only update the commands.
    if (told)
        return;
    told = true;
    // Window-modal and opened, not run: speech never holds the window up.
    auto *box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("AlerteEcouter"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Klavoria ne peut rien faire entendre."));
    box->setInformativeText(reason);
    box->setStandardButtons(QMessageBox::Ok);
    // open() returns at once, unlike exec().
    box->open();
}
