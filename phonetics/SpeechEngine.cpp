// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonetics/SpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cstring>
#include <optional>

namespace Phonetics {

namespace {

QString libraryMissing()
{
    return QStringLiteral("Le moteur vocal (espeak-ng) est introuvable : "
                          "installez le paquet libespeak-ng1.");
}

QString dataMissing()
{
    return QStringLiteral("Les données du moteur vocal (espeak-ng) sont introuvables : "
                          "installez le paquet espeak-ng-data.");
}

QString voiceMissing(Keyboard language)
{
    return language == Keyboard::French
             ? QStringLiteral("La voix française du moteur vocal (espeak-ng) est introuvable : "
                              "installez le paquet espeak-ng-data.")
             : QStringLiteral("La voix anglaise britannique du moteur vocal (espeak-ng) est "
                              "introuvable : installez le paquet espeak-ng-data.");
}

QString dictionaryMissing(Keyboard language)
{
    return language == Keyboard::French
             ? QStringLiteral("Le dictionnaire français du moteur vocal (espeak-ng) est "
                              "introuvable : installez le paquet espeak-ng-data.")
             : QStringLiteral("Le dictionnaire anglais du moteur vocal (espeak-ng) est "
                              "introuvable : installez le paquet espeak-ng-data.");
}

// A word every dictionary knows: a voice whose dictionary failed to load
// still sets itself, and then writes nothing at all.
const char *probeWord(Keyboard language)
{
    return language == Keyboard::French ? "bonjour" : "hello";
}

int index(Keyboard language)
{
    return language == Keyboard::French ? 0 : 1;
}

// libespeak-ng keeps its state in globals: one object for the whole
// process, every call under its lock.
class Espeak final : public SpeechEngine
{
public:
    explicit Espeak(const QString &library)
        : m_library(library, 1)
    {
    }

    QString unavailableReason(Keyboard language) override
    {
        const QMutexLocker lock(&m_mutex);
        return useVoice(language);
    }

    QString toIpa(QStringView text, Keyboard language) override
    {
        const QMutexLocker lock(&m_mutex);
        if (!useVoice(language).isEmpty())
            return {};
        return ipaOf(text);
    }

    bool synthesize(QStringView input, Input kind, Keyboard language,
                    const SampleSink &sink) override
    {
        const QMutexLocker lock(&m_mutex);
        if (!useVoice(language).isEmpty())
            return false;
        QString text = input.toString();
        text.replace(QChar::Null, QLatin1Char(' '));
        // With the pause that ends a sentence: a text said piece by piece
        // keeps its pauses, and a word said alone does not end clipped.
        unsigned flags = espeakCHARS_UTF8 | espeakENDPAUSE;
        if (kind == Input::Mnemonics) {
            // The mnemonics must not close their own brackets early.
            text.remove(QStringLiteral("[["));
            text.remove(QStringLiteral("]]"));
            text = QStringLiteral("[[") + text + QStringLiteral("]]");
            flags |= espeakPHONEMES;
        }
        const QByteArray utf8 = text.toUtf8();
        Synthesis synthesis{&sink, m_rate};
        s_synthesis = &synthesis;
        const espeak_ERROR result = m_api.synth(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                                POS_CHARACTER, 0, flags, nullptr, nullptr);
        s_synthesis = nullptr;
        return result == EE_OK;
    }

    int sampleRate() override
    {
        const QMutexLocker lock(&m_mutex);
        return load().isEmpty() ? m_rate : 0;
    }

private:
    struct Synthesis
    {
        const SampleSink *sink;
        int rate;
        bool stopped = false;
    };

    // The library's functions, resolved when it is first used: loading it
    // with the program would cost every start-up its sound libraries.
    struct Api
    {
        decltype(&espeak_Initialize) initialize = nullptr;
        decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
        decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
        decltype(&espeak_TextToPhonemes) textToPhonemes = nullptr;
        decltype(&espeak_Synth) synth = nullptr;
    };

    template<typename F>
    bool resolve(F &function, const char *name)
    {
        function = reinterpret_cast<F>(m_library.resolve(name));
        return function != nullptr;
    }

    // Loads the library and its data once; the reason it failed, or empty.
    QString load()
    {
        if (!m_loaded) {
            m_loaded = true;
            if (!m_library.load() || !resolve(m_api.initialize, "espeak_Initialize")
                || !resolve(m_api.setSynthCallback, "espeak_SetSynthCallback")
                || !resolve(m_api.setVoiceByName, "espeak_SetVoiceByName")
                || !resolve(m_api.textToPhonemes, "espeak_TextToPhonemes")
                || !resolve(m_api.synth, "espeak_Synth")) {
                m_failure = libraryMissing();
                return m_failure;
            }
            // Synchronous: no thread of the library's own; phoneme events
            // with IPA names tell what was synthesised. Even so the library
            // probes the sound server for a device it never uses here, and a
            // server that stopped answering would hold it, and with it every
            // later call, for ever: it is shown a server that is not there.
            // Nothing else talks to the sound server before the engine has
            // made its first samples.
            const bool serverSet = qEnvironmentVariableIsSet("PULSE_SERVER");
            const QByteArray server = qgetenv("PULSE_SERVER");
            qputenv("PULSE_SERVER", "unix:/nonexistent/klavoria-engine");
            m_rate = m_api.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                      espeakINITIALIZE_DONT_EXIT | espeakINITIALIZE_PHONEME_EVENTS
                                          | espeakINITIALIZE_PHONEME_IPA);
            if (serverSet)
                qputenv("PULSE_SERVER", server);
            else
                qunsetenv("PULSE_SERVER");
            if (m_rate > 0)
                m_api.setSynthCallback(&Espeak::receive);
            else
                m_failure = dataMissing();
        }
        return m_failure;
    }

    // Makes the language's voice current; the reason it cannot, or empty.
    QString useVoice(Keyboard language)
    {
        if (const QString failure = load(); !failure.isEmpty())
            return failure;
        std::optional<QString> &known = m_reasons[index(language)];
        if (known && !known->isEmpty())
            return *known;
        if (m_voice == language)
            return {};
        m_voice.reset();
        // Never go on with a voice that failed: the library then crashes on
        // the next text.
        if (m_api.setVoiceByName(voiceName(language).constData()) != EE_OK) {
            known = voiceMissing(language);
            return *known;
        }
        if (!known) {
            const void *probe = probeWord(language);
            const char *ipa =
                m_api.textToPhonemes(&probe, espeakCHARS_UTF8, espeakPHONEMES_IPA);
            if (!ipa || !*ipa) {
                known = dictionaryMissing(language);
                return *known;
            }
            known = QString();
        }
        m_voice = language;
        return {};
    }

    QString ipaOf(QStringView text) const
    {
        QString input = text.toString();
        input.replace(QChar::Null, QLatin1Char(' '));
        const QByteArray utf8 = input.toUtf8();
        // The library reads one clause a call and moves the pointer on, not
        // always to the clause's exact end, so only the whole is reported.
        QStringList clauses;
        const void *next = utf8.constData();
        const void *before = nullptr;
        while (next && next != before) {
            before = next;
            const char *ipa = m_api.textToPhonemes(&next, espeakCHARS_UTF8, espeakPHONEMES_IPA);
            if (ipa && *ipa)
                clauses.append(QString::fromUtf8(ipa));
        }
        return clauses.join(QLatin1Char(' '));
    }

    static int receive(short *samples, int count, espeak_EVENT *events)
    {
        Synthesis *synthesis = s_synthesis;
        if (!synthesis)
            return 1;
        QList<Phoneme> phonemes;
        for (const espeak_EVENT *event = events; event && event->type != espeakEVENT_LIST_TERMINATED;
             ++event) {
            if (event->type != espeakEVENT_PHONEME)
                continue;
            const QString name =
                QString::fromUtf8(event->id.string, qsizetype(strnlen(event->id.string, 8)));
            if (!name.isEmpty())
                phonemes.append({name, qint64(event->audio_position) * synthesis->rate / 1000});
        }
        if (synthesis->stopped)
            return 1;
        if ((count > 0 && samples) || !phonemes.isEmpty()) {
            if (!(*synthesis->sink)(samples ? samples : nullptr, samples ? count : 0, phonemes))
                synthesis->stopped = true;
        }
        return synthesis->stopped ? 1 : 0;
    }

    QMutex m_mutex;
    QLibrary m_library;
    Api m_api;
    bool m_loaded = false;
    QString m_failure;
    int m_rate = 0;
    std::optional<Keyboard> m_voice;
    // Per language: nullopt until tried, then the reason or empty.
    std::optional<QString> m_reasons[2];
    // The synthesis under way; only ever set under the lock.
    static inline Synthesis *s_synthesis = nullptr;
};

std::atomic<SpeechEngine *> replacement = nullptr;

} // namespace

SpeechEngine &speechEngine()
{
    if (SpeechEngine *engine = replacement.load())
        return *engine;
    // Never destroyed: a worker may still be using it while the program ends.
    static Espeak *const espeak = new Espeak(QStringLiteral("espeak-ng"));
    return *espeak;
}

std::unique_ptr<SpeechEngine> espeakEngineFrom(const QString &library)
{
    return std::make_unique<Espeak>(library);
}

void setSpeechEngine(SpeechEngine *engine)
{
    replacement.store(engine);
}

QByteArray voiceName(Keyboard language)
{
    return language == Keyboard::French ? QByteArrayLiteral("fr")
                                        : QByteArrayLiteral("en-gb-x-rp");
}

} // namespace Phonetics
