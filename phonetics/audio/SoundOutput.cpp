// SPDX-License-Identifier: GPL-3.0-or-later
// The default sound output through Qt Multimedia, built as a module of its
// own and loaded on first use (see AudioOutput.h). Its calls may wait on the
// sound server: the program makes and uses it on a thread of its own.

#include "phonetics/AudioOutput.h"
#include "phonetics/SoundOutputModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

// Short enough that a stop is heard at once, long enough to ride over a
// busy moment of the UI thread, which feeds it.
constexpr int BufferMilliseconds = 250;

class SoundOutput final : public Phonetics::AudioOutput
{
public:
    ~SoundOutput() override { stop(); }

    QString start(int sampleRate) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return Phonetics::noSoundOutput();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return Phonetics::noSoundOutput();
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setBufferSize(format.bytesForDuration(BufferMilliseconds * 1000));
        m_device = m_sink->start();
        if (!m_device || m_sink->error() != QAudio::NoError) {
            stop();
            return Phonetics::noSoundOutput();
        }
        return {};
    }

    qsizetype room() const override
    {
        return m_sink && m_device ? m_sink->bytesFree() / qsizetype(sizeof(qint16)) : 0;
    }

    void write(const qint16 *samples, qsizetype count) override
    {
        if (m_device)
            m_device->write(reinterpret_cast<const char *>(samples),
                            count * qsizetype(sizeof(qint16)));
    }

    bool isDrained() const override
    {
        // Writing makes the sink active; it falls idle once it ran dry.
        return !m_sink || m_sink->state() != QAudio::ActiveState;
    }

    void stop() override
    {
        if (m_sink)
            m_sink->stop();
        m_device = nullptr;
        m_sink.reset();
    }

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr; // the sink's
};

} // namespace

extern "C" Q_DECL_EXPORT Phonetics::AudioOutput *klavoriaCreateSoundOutput()
{
    return new SoundOutput;
}
