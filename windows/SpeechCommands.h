// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Écouter" for the main window: the menu command (and the same item in the
// text field's context menu) says the selection, or the whole text; the
// context menu of a key says its example word. Escape, or a new request,
// silences what is being said.
//
// The speech engine is first used by the first request, never at start-up.
// When it turns out unable to speak a language, the commands for that
// language are disabled and say why; when there is no sound output, the
// user is told once and the program carries on.

#include "keyboard/KeyboardBuilder.h"
#include "phonetics/SpeechPlayer.h"

#include <QObject>
#include <QPointer>

class ChampTexte;
class QAction;
class QPushButton;
class QShortcut;
class QStackedWidget;

class SpeechCommands : public QObject
{
    Q_OBJECT

public:
    // Speaks for `window`, whose text field is `field`.
    SpeechCommands(ChampTexte *field, QWidget *window);

    // The keys, and the panel that tells which keyboard is shown.
    void attachKeyboard(const KeyTable::BuiltKeyboard &keyboard);
    // The menu bar's "Écouter", also offered in the field's context menu.
    void setListenCommand(QAction *command);

    // The selection, or the whole text when nothing is selected.
    void listen();
    // A key's example word, with its keyboard's voice.
    void listenToExample(const KeyTable::KeyDef &key);

    Phonetics::SpeechPlayer *player() { return &m_player; }

    // The text of a key's context-menu item.
    static QString exampleItemText(const KeyTable::KeyDef &key);

private:
    void showKeyMenu(QPushButton *key, const KeyTable::KeyDef &def, const QPoint &place);
    Phonetics::Keyboard shownKeyboard() const;
    void updateListenCommand();
    void engineUnavailable(Phonetics::Keyboard language, const QString &reason);
    void noAudioOutput(const QString &reason);
    void tellOnce(bool &told, const QString &reason);

    Phonetics::SpeechPlayer m_player;
    ChampTexte *m_field;
    QWidget *m_window;
    QStackedWidget *m_keyboardPanel = nullptr;
    QPointer<QAction> m_listenCommand;
    QShortcut *m_silence;
    QString m_unavailable[2]; // by keyboard page: why the engine cannot speak it
    bool m_toldUnavailable = false;
    bool m_toldNoOutput = false;
};
