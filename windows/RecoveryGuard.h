// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps the main window's text for recovery and offers it back at the next
// start. A moment after the text changes (never on every key) its styled
// content is written with TextRecovery to this program's own file; an empty
// field removes that file, and so does a quit the user confirmed, so "Le
// contenu du champ sera perdu." stays true. When the program is ended from
// outside (a signal, the end of the session), the text is written at once
// and kept for the next start. What programs that no longer run left behind
// is offered newest first; a file too large or too deep to restore quickly
// is set aside and the user told where. A write that fails is told once in
// the window, and again when writing works anew.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "workspace/TextRecovery.h"

#include <optional>

class ChampTexte;
class QLabel;
class QMessageBox;

class RecoveryGuard : public QObject
{
    Q_OBJECT

public:
    // Quiet time after a change before the text is written, and the longest
    // a change waits while the user keeps typing. A very long text takes a
    // while to write (half a second for a million characters): the waits then
    // grow, so that writing never takes more than a tenth of the time.
    static constexpr int IdleMs = 1000;
    static constexpr int LongestWaitMs = 5000;
    static constexpr int WritingShare = 10;
    static constexpr int MostIdleMs = 30000;

    // Watches field; the offer is made the first time window is shown.
    RecoveryGuard(ChampTexte *field, QWidget *window);

    // The user confirmed losing the text (or there was none): nothing is
    // left to recover. Does nothing once the program is being ended from
    // outside.
    void textGivenUp();

    // The program is being ended from outside: every guard writes its text
    // now, and from then on keeps it for the next start.
    static void keepForNextStart();
    static bool endingFromOutside();

    // The pending question "Récupérer le texte de la dernière séance ?", if
    // one is shown.
    QMessageBox *offer() const;

    // How long the note that writing works again stays.
    static constexpr int BackNoteMs = 10000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged();
    void writeNow();
    void makeOffer();
    void offerNext();
    void offerAnswered(bool recover);
    void tellSetAside(TextRecovery::Verdict verdict, const QString &asidePath);
    void tellWriting(const std::optional<SafeFile::Failure> &failure);

    ChampTexte *m_field;
    QTimer m_timer;
    QElapsedTimer m_unsavedSince;
    int m_idleMs = IdleMs;
    QPointer<QMessageBox> m_offer;
    std::vector<TextRecovery::LeftBehind> m_leftBehind; // newest first
    QString m_kept;
    bool m_offerMade = false;
    bool m_writingFails = false;
    QLabel *m_note = nullptr;
    QTimer m_noteTimer;
};
