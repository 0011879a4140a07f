// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/RecoveryGuard.h"

#include "workspace/ChampTexte.h"
#include "workspace/TextRecovery.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

bool g_endingFromOutside = false;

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
    if (const auto failure = TextRecovery::save(*m_field->document()))
        qWarning("The text cannot be kept for recovery in %s: %s", qPrintable(failure->path),
                 qPrintable(failure->reason));
    m_idleMs = int(std::clamp<qint64>(writing.elapsed() * WritingShare, IdleMs, MostIdleMs));
}

void RecoveryGuard::makeOffer()
{
    // Read before asking: a file that cannot be read (a FIFO, a device, too
    // large) is no text to offer.
    m_kept = TextRecovery::load();
    if (!m_kept)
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

void RecoveryGuard::offerAnswered(bool recover)
{
    m_offer = nullptr;
    if (recover)
        TextRecovery::restore(*m_field->document(), *m_kept);
    else
        TextRecovery::remove();
    m_kept.reset();
    // From here on the file follows this session's text.
    textChanged();
}
