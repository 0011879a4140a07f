// SPDX-License-Identifier: GPL-3.0-or-later
// "Transcrire": the suggested transcription of the selected words, inserted
// after them in the shown keyboard's codes; "Transcrire en API": the same in
// Unicode IPA as teachers write it (stress, liaison), in the IPA font. The engine works on a worker
// thread, so a long selection never freezes the window; the result comes
// back to the UI thread, which inserts it as one undo step. What the worker
// cannot do (a selection too long, memory lacking) is told, never thrown.

#include "keyboard/KeyTable.h"
#include "phonetics/BackgroundWork.h"
#include "phonetics/SpeechEngine.h"
#include "phonetics/Transcription.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace {

using Phonetics::Keyboard;

struct Outcome
{
    int page;       // the keyboard shown when the command was given
    QString reason; // the engine cannot serve its language
    QString transcription; // codes or IPA; empty when the words had no letters
    QString failure; // why this request gave nothing, in French
};

QString memoryLacking()
{
    return QStringLiteral("La mémoire manque pour transcrire ce texte : "
                          "transcrivez-le par parties.");
}

QString engineFailed()
{
    return QStringLiteral("Le moteur vocal (espeak-ng) n'a pas pu transcrire ce texte.");
}

// Told without holding up typing; the command stays available.
void tellFailure(QWidget *window, const QString &failure)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Transcrire"),
                                QStringLiteral("La transcription est impossible."),
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("AlerteTranscrire"));
    box->setInformativeText(failure);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

// The delimiters a transcription stands between on each keyboard.
struct Delimiters
{
    const char *open;
    const char *close;
};
constexpr Delimiters FrenchDelimiters{"[", "]"};
constexpr Delimiters EnglishDelimiters{"/", "/"};

// The characters [from, to) that are ordinary text: what a phonetic font
// draws, or IPA from the chart, is a transcription already, and stays out of
// the input.
QString ordinaryText(const QTextDocument &document, int from, int to)
{
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        if (block.position() > from)
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = qMax(from, fragment.position());
            const int end = qMin(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QStringList families = fragment.charFormat().fontFamilies().toStringList();
            if (Phonetics::keyboardOfFamilies(families) || Phonetics::isIpaFamilies(families)) {
                text += QLatin1Char(' ');
                continue;
            }
            text += fragment.text().mid(start - fragment.position(), end - start);
        }
    }
    return text;
}

Keyboard keyboardOfPage(int page)
{
    return page == KeyTable::pageIndex(Keyboard::French) ? Keyboard::French : Keyboard::English;
}

} // namespace

void FntrKlavoria::setTranscribeCommand(QAction *command)
{
    m_transcribeCommand = command;
    m_champTexte->addContextAction(command);
    connect(command, &QAction::triggered, this, &FntrKlavoria::PhonetiqueTranscrire);
    updateTranscribeCommand();
}

void FntrKlavoria::setTranscribeIpaCommand(QAction *command)
{
    m_transcribeIpaCommand = command;
    m_champTexte->addContextAction(command);
    connect(command, &QAction::triggered, this, &FntrKlavoria::PhonetiqueTranscrireAPI);
    updateTranscribeCommand();
}

bool FntrKlavoria::isTranscribing() const
{
    return m_transcribing;
}

int FntrKlavoria::shownPage() const
{
    return m_pagePanel1->currentIndex();
}

void FntrKlavoria::updateTranscribeCommand()
{
    const QString &reason = m_unavailable[shownPage()];
    if (m_transcribeCommand) {
        m_transcribeCommand->setEnabled(reason.isEmpty());
        m_transcribeCommand->setToolTip(
            reason.isEmpty() ? QStringLiteral("Suggère la transcription phonétique des mots "
                                              "sélectionnés")
                             : reason);
    }
    if (m_transcribeIpaCommand) {
        m_transcribeIpaCommand->setEnabled(reason.isEmpty());
        m_transcribeIpaCommand->setToolTip(
            reason.isEmpty() ? QStringLiteral("Suggère la transcription des mots sélectionnés "
                                              "en API Unicode, avec accents et liaisons")
                             : reason);
    }
}

void FntrKlavoria::PhonetiqueTranscrire()
{
    transcribeSelection(TranscriptionKind::Codes);
}

void FntrKlavoria::PhonetiqueTranscrireAPI()
{
    transcribeSelection(TranscriptionKind::Ipa);
}

void FntrKlavoria::transcribeSelection(TranscriptionKind kind)
{
    // One at a time: a second request while the first is worked out would
    // insert its result in the middle of the first.
    if (m_transcribing || !m_unavailable[shownPage()].isEmpty())
        return;
    QTextCursor cursor = m_champTexte->textCursor();
    if (!cursor.hasSelection()) {
        cursor.select(QTextCursor::WordUnderCursor);
        if (!cursor.hasSelection())
            return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QString text = ordinaryText(*m_champTexte->document(), start, end);
    if (text.size() > Phonetics::MaxTranscriptionChars) {
        tellFailure(this, Phonetics::tooLongForTranscription());
        return;
    }

    // A cursor on the document follows the words through any edit made
    // while the engine works.
    m_transcribed = QTextCursor(m_champTexte->document());
    m_transcribed.setPosition(start);
    m_transcribed.setPosition(end, QTextCursor::KeepAnchor);
    m_transcribedText = text;
    m_transcribing = true;

    const int page = shownPage();
    const Keyboard keyboard = keyboardOfPage(page);
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, kind] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        transcriptionDone(outcome.page, outcome.reason, outcome.transcription, kind);
        if (!outcome.failure.isEmpty())
            tellFailure(this, outcome.failure);
    });
    // Not Qt's global pool: the program's end would wait for it.
    watcher->setFuture(QtConcurrent::run(Phonetics::backgroundPool(), [page, text, keyboard, kind] {
        const Phonetics::BackgroundTask task;
        try {
            Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
            const QString reason = engine.unavailableReason(keyboard);
            if (!reason.isEmpty())
                return Outcome{page, reason, {}, {}};
            if (kind == TranscriptionKind::Ipa) {
                const Phonetics::Transcription result =
                    Phonetics::teacherIpa(text, keyboard, engine, &Phonetics::endRequested);
                return Outcome{page, {}, result.ipa, result.refusal};
            }
            const Phonetics::Transcription result = Phonetics::transcribe(text, keyboard, engine);
            return Outcome{page, {}, result.codes, result.refusal};
        } catch (const std::bad_alloc &) {
            return Outcome{page, {}, {}, memoryLacking()};
        } catch (...) {
            return Outcome{page, {}, {}, engineFailed()};
        }
    }));
}

void FntrKlavoria::transcriptionDone(int page, const QString &reason,
                                     const QString &transcription, TranscriptionKind kind)
{
    m_transcribing = false;
    const QTextCursor words = m_transcribed;
    m_transcribed = QTextCursor();
    if (!reason.isEmpty()) {
        m_unavailable[page] = reason;
        updateTranscribeCommand();
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Transcrire"),
                                    QStringLiteral("La transcription est impossible."),
                                    QMessageBox::Ok, this);
        box->setInformativeText(reason);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
        return;
    }
    // Nothing to insert, or the words changed while the engine worked.
    if (transcription.isEmpty() || words.isNull()
        || ordinaryText(*m_champTexte->document(), words.selectionStart(), words.selectionEnd())
               != m_transcribedText)
        return;

    // The codes belong to the keyboard they were asked for, even if the user
    // switched keyboards meanwhile.
    const Keyboard keyboard = keyboardOfPage(page);
    const Delimiters delimiters = keyboard == Keyboard::French
                                    ? FrenchDelimiters
                                    : EnglishDelimiters;
    const ChampTexte::UndoStep step(m_champTexte);
    QTextCursor caret = m_champTexte->textCursor();
    caret.setPosition(words.selectionEnd());
    m_champTexte->setTextCursor(caret);
    // The space takes the attributes of the last word, the transcription
    // the phonetic font (or the IPA fonts) over them.
    m_champTexte->replaceSelection(QStringLiteral(" "));
    const QString delimited = QString::fromLatin1(delimiters.open) + transcription
                              + QString::fromLatin1(delimiters.close);
    if (kind == TranscriptionKind::Ipa) {
        m_champTexte->insertIpa(delimited, m_champTexte->textCursor().charFormat());
        return;
    }
    m_champTexte->setSelectionFont(Phonetics::fontName(keyboard));
    m_champTexte->replaceSelection(delimited);
}
