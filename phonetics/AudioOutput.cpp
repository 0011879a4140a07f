// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/AudioOutput.h"

#include "phonetics/SoundOutputModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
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
    if (const KlavoriaCreateSoundOutput create = loadModule())
        return std::unique_ptr<AudioOutput>(create());
    return std::make_unique<MissingOutput>();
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
