// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/AudioOutput.h"

#include "phonetics/BackgroundWork.h"
#include "phonetics/SoundOutputModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <limits>

namespace Phonetics {

namespace {

AudioOutputFactory &replacement()
{
    static AudioOutputFactory factory;
    return factory;
}

QString moduleMissing()
{
    return QStringLiteral("La sortie audio de Klavoria ne peut pas se charger : "
                          "réinstallez Klavoria et le paquet libqt6multimedia6.");
}

// Stands for the sound output when its module cannot be loaded: says why
// and plays nothing.
class MissingOutput final : public AudioOutput
{
public:
    QString start(int) override { return moduleMissing(); }
    qsizetype room() const override { return 0; }
    void write(const qint16 *, qsizetype) override {}
    bool isDrained() const override { return true; }
    void stop() override {}
};

// The module's folder: in the build tree while the program runs from it,
// otherwise where it is installed beside the program.
QString moduleFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString buildTree = QStringLiteral(KLAVORIA_BUILD_DIR);
    if (programFolder == buildTree || programFolder.startsWith(buildTree + QLatin1Char('/')))
        return QStringLiteral(KLAVORIA_AUDIO_MODULE_BUILD_DIR);
    return QDir::cleanPath(programFolder + QLatin1Char('/')
                           + QStringLiteral(KLAVORIA_AUDIO_MODULE_RELATIVE_DIR));
}

KlavoriaCreateSoundOutput loadModule()
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static bool tried = false;
    static KlavoriaCreateSoundOutput create = nullptr;
    if (!tried) {
        tried = true;
        // Never unloaded: its code runs until the program ends.
        static QLibrary module;
        module.setFileName(moduleFolder() + QStringLiteral("/" KLAVORIA_AUDIO_MODULE_FILE));
        module.setLoadHints(QLibrary::PreventUnloadHint);
        if (module.load())
            create = reinterpret_cast<KlavoriaCreateSoundOutput>(
                module.resolve(KlavoriaSoundOutputEntry));
        if (!create)
            qWarning("Sound output unavailable: %s", qPrintable(module.errorString()));
    }
    return create;
}

// The caller's side of an output that lives on a thread of its own. The
// caller only ever takes the lock below, which the thread never holds
// while it calls its output.
class ThreadedOutput final : public AudioOutput
{
public:
    ThreadedOutput(AudioOutputFactory make, int openMilliseconds, int stallMilliseconds)
        : m_make(std::move(make))
        , m_openMilliseconds(openMilliseconds)
        , m_stallMilliseconds(stallMilliseconds)
    {}

    ~ThreadedOutput() override { stop(); }

    QString start(int sampleRate) override
    {
        if (m_started)
            return {};
        m_started = true;
        {
            const QMutexLocker lock(&m_shared->mutex);
            // A short queue here, so that a stop is heard at once.
            m_shared->capacity = qMax<qsizetype>(sampleRate / QueueFraction, 256);
        }
        m_sinceStart.start();
        QThread *thread = QThread::create(&ThreadedOutput::run, m_shared, m_make, sampleRate);
        thread->setObjectName(QStringLiteral("klavoria-sound"));
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
        return {};
    }

    QString failure() const override
    {
        const QMutexLocker lock(&m_shared->mutex);
        if (!m_shared->failure.isEmpty())
            return m_shared->failure;
        if (!m_started || m_shared->stopped)
            return {};
        if (!m_shared->opened && m_sinceStart.elapsed() > m_openMilliseconds)
            return noSoundOutput();
        if (m_shared->opened && !m_shared->queue.isEmpty()
            && m_shared->sinceProgress.elapsed() > m_stallMilliseconds)
            return noSoundOutput();
        return {};
    }

    qsizetype room() const override
    {
        const QMutexLocker lock(&m_shared->mutex);
        // Nothing is taken before the output opened: a word said to a server
        // that never answers must not pass for heard.
        if (!m_shared->opened || m_shared->stopped || !m_shared->failure.isEmpty())
            return 0;
        return qMax<qsizetype>(0, m_shared->capacity - m_shared->queue.size());
    }

    void write(const qint16 *samples, qsizetype count) override
    {
        const QMutexLocker lock(&m_shared->mutex);
        if (!m_shared->stopped)
            m_shared->queue.append(QList<qint16>(samples, samples + count));
    }

    bool isDrained() const override
    {
        const QMutexLocker lock(&m_shared->mutex);
        return m_shared->opened && m_shared->queue.isEmpty() && !m_shared->writing
            && m_shared->outputDrained;
    }

    void stop() override
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->stopped = true;
        m_shared->queue.clear();
    }

private:
    // A queue of a quarter of a second.
    static constexpr int QueueFraction = 4;
    static constexpr int TickMilliseconds = 10;

    struct Shared
    {
        QMutex mutex;
        QList<qint16> queue; // written by the caller, not yet given to the output
        qsizetype capacity = 0;
        bool opened = false;
        bool stopped = false;
        bool writing = false; // samples taken from the queue, not yet in the output
        bool outputDrained = true;
        QString failure;
        QElapsedTimer sinceProgress; // since the output last took samples or had none waiting
    };

    // On the output's own thread: everything that may wait on the server.
    static void run(std::shared_ptr<Shared> shared, AudioOutputFactory make, int sampleRate)
    {
        const BackgroundTask task;
        std::unique_ptr<AudioOutput> output = make();
        const QString reason = output->start(sampleRate);
        {
            const QMutexLocker lock(&shared->mutex);
            if (!reason.isEmpty()) {
                shared->failure = reason;
                return;
            }
            shared->opened = true;
            shared->sinceProgress.start();
        }
        // The output's own events (its state as it plays) need a loop here.
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(TickMilliseconds);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            {
                const QMutexLocker lock(&shared->mutex);
                if (shared->stopped || endRequested()) {
                    loop.quit();
                    return;
                }
            }
            const qsizetype room = output->room();
            QList<qint16> batch;
            {
                const QMutexLocker lock(&shared->mutex);
                batch = shared->queue.first(qMin(room, shared->queue.size()));
                shared->queue.remove(0, batch.size());
                shared->writing = !batch.isEmpty();
                if (!batch.isEmpty() || shared->queue.isEmpty())
                    shared->sinceProgress.restart();
            }
            if (!batch.isEmpty())
                output->write(batch.constData(), batch.size());
            const bool drained = output->isDrained();
            const QString failure = output->failure();
            const QMutexLocker lock(&shared->mutex);
            shared->writing = false;
            shared->outputDrained = drained;
            if (shared->failure.isEmpty())
                shared->failure = failure;
        });
        tick.start();
        loop.exec();
        output->stop();
    }

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    AudioOutputFactory m_make;
    int m_openMilliseconds;
    int m_stallMilliseconds;
    bool m_started = false;
    QElapsedTimer m_sinceStart;
};

class RecordingOutput final : public AudioOutput
{
public:
    explicit RecordingOutput(std::shared_ptr<QList<AudioRecorder::Take>> takes)
        : m_takes(std::move(takes))
    {}

    QString start(int sampleRate) override
    {
        m_takes->append({sampleRate, {}, false});
        m_take = m_takes->size() - 1;
        return {};
    }
    qsizetype room() const override { return std::numeric_limits<int>::max(); }
    void write(const qint16 *samples, qsizetype count) override
    {
        if (m_take >= 0 && m_take < m_takes->size())
            (*m_takes)[m_take].samples.append(QList<qint16>(samples, samples + count));
    }
    bool isDrained() const override { return true; }
    void stop() override
    {
        if (m_take >= 0 && m_take < m_takes->size())
            (*m_takes)[m_take].stopped = true;
    }

private:
    std::shared_ptr<QList<AudioRecorder::Take>> m_takes;
    qsizetype m_take = -1;
};

} // namespace

std::unique_ptr<AudioOutput> createAudioOutput()
{
    if (replacement())
        return replacement()();
    return offThread([]() -> std::unique_ptr<AudioOutput> {
        if (const KlavoriaCreateSoundOutput create = loadModule())
            return std::unique_ptr<AudioOutput>(create());
        return std::make_unique<MissingOutput>();
    });
}

std::unique_ptr<AudioOutput> offThread(AudioOutputFactory make, int openMilliseconds,
                                       int stallMilliseconds)
{
    return std::make_unique<ThreadedOutput>(std::move(make), openMilliseconds, stallMilliseconds);
}

void setAudioOutputFactory(AudioOutputFactory factory)
{
    replacement() = std::move(factory);
}

AudioOutputFactory AudioRecorder::factory() const
{
    return [takes = m_takes] { return std::make_unique<RecordingOutput>(takes); };
}

} // namespace Phonetics
