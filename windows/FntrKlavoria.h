// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window, and the only working window of the program.
//
// How the pieces meet:
// - The window owns every control (Qt parent-child); they are found by their
//   object names. keyboard/ builds the 91 keys, their panels and group boxes
//   from KeyTable; the other controls come from the place table in
//   FntrKlavoria.cpp.
// - Shared settings are the Module1 globals (PoliceTexte, ItemTaillePolice,
//   Orta, OrtaGB...), read and written directly, without notification.
// - All character formatting goes through ChampTexte's operations
//   (workspace/).
// - The window's behaviour is split by subject: opening, keys and radio
//   buttons (FntrKlavoria.cpp), the toolbar and typing (Formatting.cpp), copy
//   and print (CopyPrint.cpp), clearing and the quit confirmation
//   (ClearQuit.cpp), the suggested transcription (Transcrire.cpp), names
//   for assistive technology, keyboard routes and phonetic typing
//   (KeyboardAccess.cpp); "Écouter" and the keys' context menus are
//   SpeechCommands'. The IPA chart (FntrTableauAPI, a child window built on
//   first use) inserts through insertIpaSymbol().
//   RecoveryGuard keeps the text for recovery after a crash and offers it
//   back at the next start. The menu bar (app/MenuBar1) is the application's: it is
//   given to the window through setSetup().
// - Every quit request asks this window first, since only it holds what can
//   be lost; closing it from the window manager is a quit request.

#include <QMainWindow>
#include <QPointer>
#include <QTextCursor>
#include <functional>

class ChampTexte;
class PhoneticTypingFrame;
class KeyTypingHints;
class QAction;
class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class SpeechCommands;
class QTextCharFormat;
class RecoveryGuard;

class FntrKlavoria : public QMainWindow
{
    Q_OBJECT

public:
    // The single main window, created (and opened) on first request.
    static FntrKlavoria *obtain();
    // The window if it exists, without creating it.
    static FntrKlavoria *existing();
    void showFront();

    // How printing asks the user for a printer; returns false on cancel.
    // Tests replace it to print to a file without any dialog.
    using PrintDialog = std::function<bool(QPrinter &)>;
    static void setPrintDialog(PrintDialog dialog);

    // What the application does to every new main window before it opens:
    // give it the menu bar and wire the menu commands to the handlers below.
    using Setup = std::function<void(FntrKlavoria *)>;
    static void setSetup(Setup setup);

    // Menu commands
    void AProposDe();
    // Opens the user's guide, or brings it to the front.
    void AideGuide();
    void FichierPreferences();
    void CopierAPIUnicode();
    void PhonetiqueTranscrire();
    // The same in Unicode IPA as teachers write it, in the IPA font.
    void PhonetiqueTranscrireAPI();

    // The "Transcrire" and "Transcrire en API" commands of the menu bar: the
    // window runs them, shows them in the text field's context menu, and
    // disables them with the reason when the speech engine cannot serve the
    // shown keyboard's language.
    void setTranscribeCommand(QAction *command);
    void setTranscribeIpaCommand(QAction *command);
    // True while a transcription is being worked out off the UI thread.
    bool isTranscribing() const;

    void PhonetiqueEcouter();
    // "Tableau de l'API" (windows/FntrTableauAPI), built on first use.
    void PhonetiqueTableauAPI();
    // A symbol of the chart at the caret, in the IPA font and the toolbar's
    // look; the field stays this window's focus.
    void insertIpaSymbol(const QString &symbol);

    // The menu bar's "Écouter": the window runs it and offers it in the text
    // field's context menu.
    void setListenCommand(QAction *command);
    SpeechCommands *speechCommands() const { return m_speech; }

    // Phonetic typing: while it is on, a typed character that is a code of
    // the shown keyboard goes into the field in that keyboard's phonetic
    // font, as a click on its key would.
    bool phoneticTyping() const;
    void setPhoneticTyping(bool on);

    ~FntrKlavoria() override;

Q_SIGNALS:
    void phoneticTypingChanged(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FntrKlavoria(QWidget *parent = nullptr);

    void createControls();
    void createKeyboard(QWidget *content);
    void setUpAccess();
    void showPhoneticTyping();
    bool typePhonetic(const QString &typed);
    void open();

    // Keyboard
    void keyClicked(const QPushButton *key, const QString &font);
    void BtnPolFraAction();
    void BtnPolAngAction();
    void showKeyboardPage(int index);

    // Formatting toolbar and typing
    void MenuPolicesOpen();
    void MenuTailleOpen();
    void MenuPolicesChange(int row);
    void MenuTailleChange(int row);
    void MenuCouleurChange(int row);
    void BtnGrasAction();
    void BtnItaliqueAction();
    void BtnSouligneAction();
    void BtnStandardAction();
    void ChampTexteKeyDown();
    void selectFontRow(const QString &family);
    void selectSizeRow(qint64 row);
    qreal selectedPointSize() const;
    QTextCharFormat toolbarAttributes() const;

    // Copy, print, clear, quit
    void copyWholeText(void (ChampTexte::*copy)());
    void BtnCopierAction();
    void BtnImprimerAction();
    void BtnToutEffacerAction();
    void BtnQuitterAction();
    bool mayClose();
    bool closeForQuit();

    // Transcription
    enum class TranscriptionKind { Codes, Ipa };
    void transcribeSelection(TranscriptionKind kind);
    void transcriptionDone(int page, const QString &reason, const QString &transcription,
                           TranscriptionKind kind);
    void updateTranscribeCommand();
    int shownPage() const;

    ChampTexte *m_champTexte = nullptr;
    RecoveryGuard *m_recovery = nullptr;
    QRadioButton *m_btnPolFra = nullptr;
    QRadioButton *m_btnPolAng = nullptr;
    QStackedWidget *m_pagePanel1 = nullptr;
    QStackedWidget *m_pagePanel2 = nullptr;
    QComboBox *m_menuPolices = nullptr;
    QComboBox *m_menuTaille = nullptr;
    QComboBox *m_menuCouleur = nullptr;
    QPushButton *m_btnGras = nullptr;
    QPushButton *m_btnItalique = nullptr;
    QPushButton *m_btnSouligne = nullptr;
    bool m_phoneticTyping = false;
    PhoneticTypingFrame *m_typingFrame = nullptr;
    KeyTypingHints *m_keyHints = nullptr;
    bool m_askingToQuit = false;

    QPointer<QAction> m_transcribeCommand;
    QPointer<QAction> m_transcribeIpaCommand;
    QString m_unavailable[2]; // why the engine cannot transcribe, by page
    bool m_transcribing = false;
    QTextCursor m_transcribed; // follows the words being transcribed
    QString m_transcribedText;
    SpeechCommands *m_speech = nullptr;
};
