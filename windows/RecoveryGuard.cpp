// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/RecoveryGuard.h"

#include "windows/ControlPlaces.h"
#include "workspace/ChampTexte.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

bool g_endingFromOutside = false;

// In the main window's content: the free strip below the bottom buttons and
// right of the delimiter keys, so that no fixed control moves.
constexpr ControlPlace NotePlaces[] = {
    {"AvisSauvegarde", {300, 497, 400, 19}},
};

QList<QPointer<RecoveryGuard>> &guards()
{
    static QList<QPointer<RecoveryGuard>> list;
    return list;
}

} // namespace

RecoveryGuard::RecoveryGuard(ChampTexte *field, QWidget *window)
    : QObject(window)
    , m_field(field)
{
    setObjectName(QStringLiteral("RecoveryGuard"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryGuard::writeNow);
    connect(field->document(), &QTextDocument::contentsChanged, this, &RecoveryGuard::textChanged);
    window->installEventFilter(this);
    guards().removeAll(nullptr);
    guards().append(this);

    // The field's parent is the window's content, where places are counted.
    QWidget *content = field->parentWidget() ? field->parentWidget() : window;
    m_note = makeControl<QLabel>(NotePlaces, "AvisSauvegarde", content, content);
    m_note->setWordWrap(false);
    m_note->hide();
    m_noteTimer.setSingleShot(true);
    connect(&m_noteTimer, &QTimer::timeout, m_note, &QWidget::hide);
}

void RecoveryGuard::textGivenUp()
{
    if (g_endingFromOutside)
        return;
    m_timer.stop();
    m_unsavedSince.invalidate();
    TextRecovery::remove();
}

void RecoveryGuard::keepForNextStart()
{
    g_endingFromOutside = true;
    for (const QPointer<RecoveryGuard> &guard : std::as_const(guards())) {
        if (guard)
            guard->writeNow();
    }
}

bool RecoveryGuard::endingFromOutside()
{
    return g_endingFromOutside;
}

QMessageBox *RecoveryGuard::offer() const
{
    return m_offer;
}

bool RecoveryGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !m_offerMade) {
        m_offerMade = true;
        // Once the window is on the screen, so that the question sits on it.
        QTimer::singleShot(0, this, &RecoveryGuard::makeOffer);
    }
    return QObject::eventFilter(watched, event);
}

void RecoveryGuard::textChanged()
{
    // While the last session's text waits for an answer, its file must stay.
    if (m_offer)
        return;
    if (!m_unsavedSince.isValid())
        m_unsavedSince.start();
    const qint64 longest = qint64(m_idleMs) * LongestWaitMs / IdleMs;
    const qint64 left = longest - m_unsavedSince.elapsed();
    m_timer.start(int(std::clamp<qint64>(left, 0, m_idleMs)));
}

void RecoveryGuard::writeNow()
{
    m_timer.stop();
    m_unsavedSince.invalidate();
    if (m_offer)
        return;
    if (m_field->isEmpty()) {
        TextRecovery::remove();
        return;
    }
    QElapsedTimer writing;
    writing.start();
    const auto failure = TextRecovery::save(*m_field->document());
    if (failure)
        qWarning("The text cannot be kept for recovery in %s: %s", qPrintable(failure->path),
                 qPrintable(failure->reason));
    tellWriting(failure);
    m_idleMs = int(std::clamp<qint64>(writing.elapsed() * WritingShare, IdleMs, MostIdleMs));
}

void RecoveryGuard::tellWriting(const std::optional<SafeFile::Failure> &failure)
{
    // Once when it starts failing, once when it works again: a note that
    // comes back at every write would be noise the user learns to ignore.
    if (failure.has_value() == m_writingFails)
        return;
    m_writingFails = failure.has_value();
    if (m_writingFails) {
        m_noteTimer.stop();
        m_note->setText(QStringLiteral("Attention : le texte n'est plus gardé en cas d'arrêt."));
        // Why and where, for whoever looks closer; the strip is short.
        const QString why = failure->path.isEmpty()
            ? failure->reason
            : QStringLiteral("%1\n%2").arg(failure->reason, QDir::toNativeSeparators(failure->path));
        m_note->setToolTip(why);
        m_note->setAccessibleDescription(why);
        m_note->setStyleSheet(QStringLiteral("color: #b00000;"));
    } else {
        m_note->setText(QStringLiteral("Le texte est de nouveau gardé en cas d'arrêt."));
        m_note->setToolTip(QString());
        m_note->setAccessibleDescription(QString());
        m_note->setStyleSheet(QString());
        m_noteTimer.start(BackNoteMs);
    }
    m_note->show();
}

void RecoveryGuard::makeOffer()
{
    m_leftBehind = TextRecovery::leftBehind();
    offerNext();
}

void RecoveryGuard::offerNext()
{
    while (!m_leftBehind.empty()) {
        // Read before asking: a file that cannot be read (a FIFO, a device)
        // is no text to offer; it stays where it is.
        const TextRecovery::Verdict verdict = m_leftBehind.front().read(&m_kept);
        if (verdict == TextRecovery::Verdict::Text)
            break;
        if (verdict != TextRecovery::Verdict::Unreadable) {
            const QString aside = m_leftBehind.front().setAside();
            m_leftBehind.erase(m_leftBehind.begin());
            tellSetAside(verdict, aside);
            return; // the next one once this is read
        }
        m_leftBehind.erase(m_leftBehind.begin());
    }
    if (m_leftBehind.empty())
        return;
    auto *window = qobject_cast<QWidget *>(parent());
    m_offer = new QMessageBox(window);
    m_offer->setObjectName(QStringLiteral("RecuperationTexte"));
    m_offer->setAttribute(Qt::WA_DeleteOnClose);
    m_offer->setWindowModality(Qt::WindowModal);
    m_offer->setIcon(QMessageBox::Question);
    m_offer->setText(QStringLiteral("Récupérer le texte de la dernière séance ?"));
    m_offer->setInformativeText(
        QStringLiteral("Klavoria s'est arrêté sans que son texte ait été effacé."));
    QPushButton *recover = m_offer->addButton(QStringLiteral("Récupérer"), QMessageBox::AcceptRole);
    recover->setObjectName(QStringLiteral("BtnRecuperer"));
    QPushButton *discard = m_offer->addButton(QStringLiteral("Abandonner"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("BtnAbandonner"));
    // No escape button: a key pressed by mistake must not throw the text away.
    m_offer->setDefaultButton(recover);
    connect(m_offer, &QMessageBox::buttonClicked, this,
            [this, recover](QAbstractButton *button) { offerAnswered(button == recover); });
    m_offer->open();
}

void RecoveryGuard::tellSetAside(TextRecovery::Verdict verdict, const QString &asidePath)
{
    auto *window = qobject_cast<QWidget *>(parent());
    m_offer = new QMessageBox(window);
    m_offer->setObjectName(QStringLiteral("TexteMisDeCote"));
    m_offer->setAttribute(Qt::WA_DeleteOnClose);
    m_offer->setWindowModality(Qt::WindowModal);
    m_offer->setIcon(QMessageBox::Warning);
    m_offer->setText(QStringLiteral("Le texte de la dernière séance ne peut pas être récupéré."));
    const QString why = verdict == TextRecovery::Verdict::TooLarge
        ? QStringLiteral("Il est trop long pour être rouvert sans bloquer Klavoria.")
        : QStringLiteral("Sa mise en forme est trop complexe pour être rouverte sans bloquer "
                         "Klavoria.");
    const QString where = asidePath.isEmpty()
        ? QStringLiteral("Il reste dans le dossier :\n%1").arg(QDir::toNativeSeparators(TextRecovery::folderPath()))
        : QStringLiteral("Il a été mis de côté, sans être effacé, dans le fichier :\n%1")
              .arg(QDir::toNativeSeparators(asidePath));
    m_offer->setInformativeText(why + QStringLiteral("\n\n") + where);
    m_offer->addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("BtnOK"));
    connect(m_offer, &QMessageBox::finished, this, [this] {
        m_offer = nullptr;
        QTimer::singleShot(0, this, [this] {
            offerNext();
            if (!m_offer)
                textChanged(); // what was typed meanwhile
        });
    });
    m_offer->open();
}

void RecoveryGuard::offerAnswered(bool recover)
{
    m_offer = nullptr;
    TextRecovery::LeftBehind answered = std::move(m_leftBehind.front());
    m_leftBehind.erase(m_leftBehind.begin());
    if (recover) {
        TextRecovery::restore(*m_field->document(), m_kept);
        // Kept in this program's own file before the other one goes.
        writeNow();
    }
    // Should this program's own file fail, the other stays for the next start.
    if (!recover || !m_writingFails)
        answered.discard();
    m_kept.clear();
    // Another text waits only if there is room for it in the field; if not,
    // the next start offers it.
    if (m_field->isEmpty()) {
        // Once the answered question has closed.
        QTimer::singleShot(0, this, [this] {
            offerNext();
            if (!m_offer)
                textChanged();
        });
    } else {
        m_leftBehind.clear();
    }
    // From here on the file follows this session's text.
    textChanged();
}
