// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/SpeechPlayer.h"

#include "phonetics/AudioOutput.h"
#include "phonetics/BackgroundWork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>
#include <atomic>

namespace Phonetics {

namespace {

// A piece holds the engine a fraction of a second, so "Transcrire" never
// waits long behind a long reading.
constexpr qsizetype PieceChars = 200;
// Two hundred characters of any text are said in well under this; a piece
// that runs longer (a long number read out) is cut here, so that one
// piece never fills memory nor holds the engine for long.
constexpr int PieceSeconds = 30;
// How far synthesis may run ahead of what the output took: bounds memory
// on a long text.
constexpr int AheadSeconds = 4;
constexpr int FeedMilliseconds = 15;
// An output that never says it ran dry is let go this long after the last
// samples went to it.
constexpr int DrainMilliseconds = 2000;

QString engineFailed()
{
    return QStringLiteral("Le moteur vocal (espeak-ng) n'a pas pu lire ce texte.");
}

bool endsSentence(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c == QLatin1Char('\n'))
        return true;
    const bool mark = c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')
                   || c == QChar(0x2026) || c == QLatin1Char(';');
    return mark && (i + 1 == text.size() || text[i + 1].isSpace());
}

// Where a word longer than maxChars is cut, at most there: never inside a
// character nor before its marks, and in mnemonics before a letter, so that
// a phoneme's marks ("O~", "a:") stay with it.
qsizetype wordCut(QStringView word, qsizetype maxChars, SpeechEngine::Input kind)
{
    const auto fits = [&](qsizetype at) {
        const QChar c = word[at];
        if (c.isLowSurrogate() || c.isMark())
            return false;
        return kind == SpeechEngine::Input::Text || c.isLetter();
    };
    for (qsizetype cut = maxChars; cut > 0; --cut) {
        if (fits(cut))
            return cut;
    }
    // Nothing but marks: any cut that keeps characters whole.
    if (word[maxChars].isLowSurrogate())
        return maxChars > 1 ? maxChars - 1 : maxChars + 1;
    return maxChars;
}

} // namespace

// Where the workers report: the player, until it goes. A report is posted
// under the lock, so the player cannot go while one is on its way.
struct SpeechPlayer::Link
{
    QMutex mutex;
    SpeechPlayer *player = nullptr;

    template<typename Call>
    void post(Call call)
    {
        const QMutexLocker lock(&mutex);
        if (player)
            QMetaObject::invokeMethod(
                player, [player = player, call = std::move(call)] { call(player); },
                Qt::QueuedConnection);
    }
};

struct SpeechPlayer::Request
{
    QMutex mutex;
    QWaitCondition taken;
    QList<qint16> samples; // from `read` on, not yet given to the output
    qsizetype read = 0;
    int rate = 0;
    bool done = false;
    std::atomic<bool> cancelled = false;

    qsizetype pending() const { return samples.size() - read; }
};

SpeechPlayer::SpeechPlayer(QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<Link>())
{
    m_link->player = this;
    m_feedTimer.setInterval(FeedMilliseconds);
    connect(&m_feedTimer, &QTimer::timeout, this, &SpeechPlayer::feed);
}

SpeechPlayer::~SpeechPlayer()
{
    stop();
    // Never waits for the worker, which may be inside a long engine call: a
    // cancelled request ends at its next block of samples, reporting to no one.
    const QMutexLocker lock(&m_link->mutex);
    m_link->player = nullptr;
}

void SpeechPlayer::speak(const QList<SpeechPart> &parts)
{
    stop();
    if (parts.isEmpty())
        return;
    auto request = std::make_shared<Request>();
    m_request = request;
    // A cancelled request ahead of this one ends at its next block of
    // samples; the engine runs one call at a time anyway.
    backgroundPool()->start([link = m_link, request, parts] { work(link, request, parts); });
    Q_EMIT speakingChanged(true);
}

void SpeechPlayer::stop()
{
    if (!m_request)
        return;
    {
        const QMutexLocker lock(&m_request->mutex);
        m_request->cancelled = true;
        m_request->taken.wakeAll();
    }
    end(true);
}

void SpeechPlayer::end(bool interrupted)
{
    m_feedTimer.stop();
    if (m_output && interrupted)
        m_output->stop();
    m_output.reset();
    m_request.reset();
    Q_EMIT speakingChanged(false);
}

QStringList SpeechPlayer::pieces(QStringView input, SpeechEngine::Input kind, qsizetype maxChars)
{
    // Units that must stay whole: sentences of text, words of mnemonics.
    QList<QStringView> units;
    qsizetype start = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const bool cut = kind == SpeechEngine::Input::Text ? endsSentence(input, i)
                                                          : input[i].isSpace();
        if (cut) {
            // The white space after a sentence goes with it.
            qsizetype end = i + 1;
            while (end < input.size() && input[end].isSpace())
                ++end;
            units.append(input.mid(start, end - start));
            start = end;
            i = end - 1;
        }
    }
    units.append(input.mid(start));

    QStringList pieces;
    QString piece;
    const auto add = [&](QStringView unit) {
        if (!piece.isEmpty() && piece.size() + unit.size() > maxChars) {
            pieces.append(piece);
            piece.clear();
        }
        piece += unit;
    };
    for (QStringView unit : std::as_const(units)) {
        // A sentence too long for one piece goes word by word, and a word
        // too long for one piece in parts.
        while (unit.size() > maxChars) {
            qsizetype cut = maxChars;
            while (cut > 0 && !unit[cut - 1].isSpace())
                --cut;
            if (cut == 0)
                cut = wordCut(unit, maxChars, kind);
            add(unit.first(cut));
            unit = unit.sliced(cut);
        }
        add(unit);
    }
    if (!piece.trimmed().isEmpty())
        pieces.append(piece);
    pieces.removeIf([](const QString &p) { return p.trimmed().isEmpty(); });
    return pieces;
}

// On a worker thread. Reports go to the UI thread as queued calls while the
// player lives; the player never waits for its worker.
void SpeechPlayer::work(const std::shared_ptr<Link> &link, const std::shared_ptr<Request> &request,
                        const QList<SpeechPart> &parts)
{
    const BackgroundTask task;
    const auto cancelled = [&] { return request->cancelled || endRequested(); };
    const auto finish = [&] {
        {
            const QMutexLocker lock(&request->mutex);
            request->done = true;
        }
        link->post([request](SpeechPlayer *player) { player->workDone(request); });
    };
    if (cancelled())
        return finish();

    SpeechEngine &engine = speechEngine();
    for (const SpeechPart &part : parts) {
        const QString reason = engine.unavailableReason(part.language);
        if (!reason.isEmpty()) {
            link->post([request, language = part.language, reason](SpeechPlayer *player) {
                player->unavailable(request, language, reason);
            });
            return finish();
        }
    }
    const int rate = engine.sampleRate();
    {
        const QMutexLocker lock(&request->mutex);
        request->rate = rate;
    }

    bool first = true;
    qint64 pieceSamples = 0;
    const qint64 mostPieceSamples = qint64(rate) * PieceSeconds;
    const auto sink = [&](const qint16 *samples, qsizetype count, const QList<SpeechEngine::Phoneme> &) {
        if (cancelled())
            return false;
        if (samples && count > 0) {
            count = qsizetype(qMin<qint64>(count, mostPieceSamples - pieceSamples));
            pieceSamples += count;
            {
                const QMutexLocker lock(&request->mutex);
                request->samples.append(QList<qint16>(samples, samples + count));
            }
            if (first) {
                first = false;
                link->post([request](SpeechPlayer *player) { player->firstSamples(request); });
            }
        }
        return !cancelled() && pieceSamples < mostPieceSamples;
    };
    for (const SpeechPart &part : parts) {
        for (const QString &piece : pieces(part.input, part.kind, PieceChars)) {
            {
                QMutexLocker lock(&request->mutex);
                while (!cancelled() && request->pending() > qsizetype(rate) * AheadSeconds)
                    request->taken.wait(&request->mutex, 100);
            }
            if (cancelled())
                return finish();
            pieceSamples = 0;
            if (!engine.synthesize(piece, part.kind, part.language, sink) && !cancelled()) {
                QString reason = engine.unavailableReason(part.language);
                if (reason.isEmpty())
                    reason = engineFailed();
                link->post([request, language = part.language, reason](SpeechPlayer *player) {
                    player->unavailable(request, language, reason);
                });
                return finish();
            }
        }
    }
    finish();
}

void SpeechPlayer::firstSamples(const std::shared_ptr<Request> &request)
{
    if (request != m_request)
        return;
    int rate = 0;
    {
        const QMutexLocker lock(&request->mutex);
        rate = request->rate;
    }
    m_output = createAudioOutput();
    QString reason = m_output->start(rate);
    if (reason.isEmpty())
        reason = m_output->failure();
    if (!reason.isEmpty()) {
        m_output.reset();
        stop();
        Q_EMIT noAudioOutput(reason);
        return;
    }
    Q_EMIT samplesReady();
    // The signal's receivers may have stopped or replaced the request.
    if (request != m_request)
        return;
    feed();
    m_feedTimer.start();
}

void SpeechPlayer::workDone(const std::shared_ptr<Request> &request)
{
    // Without an output nothing was ever heard, so nothing is left to play.
    if (request == m_request && !m_output)
        end(false);
}

void SpeechPlayer::unavailable(const std::shared_ptr<Request> &request, Keyboard language,
                               const QString &reason)
{
    if (request != m_request)
        return;
    stop();
    Q_EMIT engineUnavailable(language, reason);
}

void SpeechPlayer::feed()
{
    if (!m_request || !m_output)
        return;
    // A sound server that does not answer: nothing will be heard.
    if (const QString reason = m_output->failure(); !reason.isEmpty()) {
        m_output.reset();
        stop();
        Q_EMIT noAudioOutput(reason);
        return;
    }
    Request &request = *m_request;
    QList<qint16> batch;
    bool allTaken = false;
    {
        const QMutexLocker lock(&request.mutex);
        const qsizetype count = qMin(request.pending(), m_output->room());
        if (count > 0) {
            batch = request.samples.mid(request.read, count);
            request.read += count;
            // Keep the buffer from growing with everything already played.
            if (request.read > request.samples.size() / 2) {
                request.samples.remove(0, request.read);
                request.read = 0;
            }
            request.taken.wakeAll();
        }
        allTaken = request.done && request.pending() == 0;
    }
    if (!batch.isEmpty()) {
        m_output->write(batch.constData(), batch.size());
        m_sinceLastWrite.start();
    }
    if (allTaken
        && (m_output->isDrained()
            || (m_sinceLastWrite.isValid() && m_sinceLastWrite.elapsed() > DrainMilliseconds)))
        end(false);
}

} // namespace Phonetics
