// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own sound output against a real sound server: a private
// PulseAudio with a null sink, whose monitor is recorded. What the player
// says must reach the sink whole, the player must not call it done before
// it was heard, and a stop must silence it. A server that stops answering
// (SIGSTOP) must never hold up the caller's thread: the player tells there
// is no sound output instead. Skipped, with the reason, where
// PulseAudio's server or its recorder (pulseaudio, pulseaudio-utils) is not
// installed.

#include "phonetics/AudioOutput.h"
#include "phonetics/BackgroundWork.h"
#include "phonetics/SpeechPlayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <thread>

using Phonetics::Keyboard;
using Phonetics::SpeechEngine;
using Phonetics::SpeechPlayer;

namespace {

constexpr int Rate = 22050;
// A sample counts as sound above this level (16-bit).
constexpr int Audible = 1000;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Seconds of the recording from the first audible sample to the last.
double audibleSeconds(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (qAbs(int(samples[i])) > Audible) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0 : double(last - first) / Rate;
}

} // namespace

class TestSoundOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString server = QStandardPaths::findExecutable(u("pulseaudio"));
        const QString recorder = QStandardPaths::findExecutable(u("parec"));
        if (server.isEmpty() || recorder.isEmpty())
            QSKIP("pulseaudio or parec not installed");
        const QString reason = Phonetics::speechEngine().unavailableReason(Keyboard::French);
        if (!reason.isEmpty())
            QSKIP(qPrintable(u("espeak-ng unusable here: ") + reason));
        QVERIFY(m_dir.isValid());
        const QString runtime = m_dir.filePath(u("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = runtime + u("/pulse-socket");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u("HOME"), m_dir.path());
        environment.insert(u("XDG_RUNTIME_DIR"), runtime);
        environment.insert(u("XDG_CONFIG_HOME"), m_dir.filePath(u("config")));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(server, {u("-n"), u("--daemonize=no"), u("--exit-idle-time=-1"),
                                u("--use-pid-file=no"), u("--disable-shm=yes"),
                                u("--log-target=stderr"), u("--log-level=error"),
                                u("-L"), u("module-null-sink sink_name=klavoria rate=22050"),
                                u("-L"),
                                u("module-native-protocol-unix auth-anonymous=1 socket=")
                                    + m_socket});
        // A server that cannot run here says nothing about the program.
        if (!m_server.waitForStarted()
            || !QTest::qWaitFor([this] { return QFileInfo::exists(m_socket); }, 10000))
            QSKIP("the private PulseAudio server did not start");
        // Before Qt Multimedia first looks for a sound server.
        qputenv("PULSE_SERVER", (u("unix:") + m_socket).toUtf8());
        m_recorderPath = recorder;
    }

    void cleanupTestCase()
    {
        // A sound thread left waiting on the stopped server must be done
        // before the program ends, or the sound library's teardown aborts
        // under it: the server was let go on, so it comes back.
        QVERIFY2(Phonetics::endBackgroundWork(20000), "a sound thread is still waiting");
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }

    void init()
    {
        m_recording.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u("PULSE_SERVER"), u("unix:") + m_socket);
        m_recorder.setProcessEnvironment(environment);
        connect(&m_recorder, &QProcess::readyReadStandardOutput, this,
                [this] { m_recording += m_recorder.readAllStandardOutput(); });
        m_recorder.start(m_recorderPath, {u("-d"), u("klavoria.monitor"), u("--raw"),
                                          u("--format=s16le"), u("--rate=22050"),
                                          u("--channels=1"), u("--latency-msec=20")});
        QVERIFY(m_recorder.waitForStarted());
        // The recording runs once silence comes through.
        QTRY_VERIFY_WITH_TIMEOUT(m_recording.size() > Rate / 10, 10000);
    }

    void cleanup()
    {
        m_recorder.disconnect(this);
        m_recorder.terminate();
        if (!m_recorder.waitForFinished(5000))
            m_recorder.kill();
    }

    void heardWhole()
    {
        SpeechPlayer player;
        QSignalSpy ready(&player, &SpeechPlayer::samplesReady);
        QSignalSpy noOutput(&player, &SpeechPlayer::noAudioOutput);
        const QString sentence = u("Bonjour à tous, voici une phrase entendue jusqu'au bout.");
        QElapsedTimer sinceReady;
        connect(&player, &SpeechPlayer::samplesReady, this, [&] { sinceReady.start(); });
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, sentence}});
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!player.isSpeaking(), 20000);
        const double played = sinceReady.elapsed() / 1000.0;
        QCOMPARE(noOutput.count(), 0);

        // Wait for the monitor to pass the end of the sound on.
        const qsizetype recorded = m_recording.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_recording.size() > recorded + Rate, 10000);
        const double heard = audibleSeconds(m_recording);
        qInfo("heard %.2f s of sound; the player was done %.2f s after its first samples",
              heard, played);
        QVERIFY2(heard > 2.0, qPrintable(QString::number(heard)));
        // Done only once the sound was out, and not long after.
        QVERIFY2(played >= heard - 0.3 && played < heard + 2.5,
                 qPrintable(QStringLiteral("%1 %2").arg(played).arg(heard)));
    }

    void stopSilences()
    {
        QString text;
        while (text.size() < 10000)
            text += u("Une phrase assez longue pour durer un bon moment. ");
        SpeechPlayer player;
        QSignalSpy ready(&player, &SpeechPlayer::samplesReady);
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, text}});
        QVERIFY(ready.wait(10000));
        // Let a second of speech reach the sink.
        QTRY_VERIFY_WITH_TIMEOUT(audibleSeconds(m_recording) > 1.0, 10000);
        player.stop();
        QVERIFY(!player.isSpeaking());
        const qsizetype atStop = m_recording.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_recording.size() > atStop + 2 * Rate, 10000);
        // After the stop, only what the sink's short buffer held.
        const double after = audibleSeconds(m_recording.mid(atStop));
        qInfo("%.2f s of sound after the stop", after);
        QVERIFY2(after < 0.6, qPrintable(QString::number(after)));
    }

    void serverStopsAnswering()
    {
        const qint64 server = m_server.processId();
        QCOMPARE(::kill(pid_t(server), SIGSTOP), 0);
        // Lets the server go on after a while whatever happens, so that a
        // player that waits on it fails here rather than hangs.
        QSemaphore done;
        std::thread watchdog([&done, server] {
            done.tryAcquire(1, 15000);
            ::kill(pid_t(server), SIGCONT);
        });
        const auto resume = qScopeGuard([&] {
            done.release();
            watchdog.join();
        });

        SpeechPlayer player;
        QSignalSpy noOutput(&player, &SpeechPlayer::noAudioOutput);
        // The longest the caller's event loop went without a turn.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&] {
            longestGap = qMax(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        ticking.start(10);
        player.speak({{SpeechEngine::Input::Text, Keyboard::French, u("Bonjour à tous.")}});
        longestGap = qMax(longestGap, sinceTick.elapsed());
        QVERIFY(noOutput.wait(10000));
        QCOMPARE(noOutput[0][0].toString(), Phonetics::noSoundOutput());
        QVERIFY(!player.isSpeaking());
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
    }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QString m_recorderPath;
    QProcess m_server;
    QProcess m_recorder;
    QByteArray m_recording;
};

QTEST_GUILESS_MAIN(TestSoundOutput)

#include "tst_soundoutput.moc"
