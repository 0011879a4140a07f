// SPDX-License-Identifier: GPL-3.0-or-later
// How fast "Écouter" starts to speak, in the main window, through the real
// speech engine: the time from the command to the first samples ready to be
// heard. The samples are kept instead of played (no sound device is needed,
// and the sound output starts only once they are ready).
//
//   klavoria_bench_listen [--reps N]
//
// Prints "RESULT <case> <median ms> <max ms> <target ms>" per case:
//   first      the very first command: the engine loads its data and voice
//   word       a one-word selection in the text font, after the first use
//   phonetic   a one-word selection in "Ortavine", said as its phonemes
//   long       the whole of a 10,000-character text
//   afterstop  a one-word selection right after stopping the long text

#include "app/App.h"
#include "app/MenuBar1.h"
#include "phonetics/AudioOutput.h"
#include "phonetics/SpeechPlayer.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "windows/SpeechCommands.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontDatabase>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double TargetMs = 100;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const char *name, const std::vector<double> &times)
{
    std::printf("RESULT %s %.2f %.2f %.0f\n", name, median(times),
                *std::max_element(times.begin(), times.end()), TargetMs);
    std::fflush(stdout);
}

class Bench
{
public:
    Bench()
        : m_window(FntrKlavoria::obtain())
        , m_field(m_window->findChild<ChampTexte *>(QStringLiteral("ChampTexte")))
        , m_command(MenuBar1::instance()->item(QStringLiteral("PhonetiqueEcouter")))
        , m_player(m_window->speechCommands()->player())
    {
        m_window->showFront();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The text: a sentence in the text font, then a word in Ortavine.
    void fill(const QString &text)
    {
        m_field->setContents(QString());
        m_field->setSelectionFont(QStringLiteral("Helvetica"));
        m_field->replaceSelection(text + QStringLiteral(" "));
        m_field->setSelectionFont(QString::fromUtf8(Module1::FrenchPhoneticFont));
        m_field->replaceSelection(QStringLiteral("[bIjUr]"));
    }

    void select(int from, int length)
    {
        m_field->setSelectionStart(from);
        m_field->setSelectionLength(length);
    }

    // Milliseconds from the command to the first samples; -1 on a timeout.
    double timeCommand(const std::function<void()> &command)
    {
        QElapsedTimer timer;
        qint64 ready = -1;
        const QMetaObject::Connection connection =
            QObject::connect(m_player, &Phonetics::SpeechPlayer::samplesReady, m_player,
                             [&] { ready = timer.nsecsElapsed(); });
        timer.start();
        command();
        while (ready < 0 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(connection);
        return ready < 0 ? -1 : double(ready) / 1e6;
    }

    double listen() { return timeCommand([this] { m_command->trigger(); }); }

    void waitSilent()
    {
        QElapsedTimer timer;
        timer.start();
        while (m_player->isSpeaking() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Phonetics::SpeechPlayer *player() { return m_player; }

private:
    FntrKlavoria *m_window;
    ChampTexte *m_field;
    QAction *m_command;
    Phonetics::SpeechPlayer *m_player;
};

} // namespace

int main(int argc, char **argv)
{
    App::prepare();
    App app(argc, argv);
    int reps = 21;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--reps"))
            reps = args.at(++i).toInt();
    }
    if (!QFontDatabase::families().contains(QString::fromUtf8(Module1::FrenchPhoneticFont))) {
        std::fprintf(stderr, "klavoria_bench_listen: the phonetic fonts are not installed "
                             "(set FONTCONFIG_FILE as bench/run.sh does)\n");
        return 2;
    }
    Module1::TestPolices();
    Module1::LirePrefs();
    Phonetics::AudioRecorder recorder;
    Phonetics::setAudioOutputFactory(recorder.factory());
    Bench bench;

    const QString sentence = QStringLiteral("Bonjour");
    bench.fill(sentence);
    bench.select(0, int(sentence.size()));
    const double first = bench.listen();
    if (first < 0) {
        std::fprintf(stderr, "klavoria_bench_listen: no samples (is espeak-ng-data installed?)\n");
        return 1;
    }
    report("first", {first});
    bench.waitSilent();

    std::vector<double> word, phonetic;
    for (int i = 0; i < reps; ++i) {
        bench.select(0, int(sentence.size()));
        word.push_back(bench.listen());
        bench.waitSilent();
        bench.select(int(sentence.size()) + 1, 7);
        phonetic.push_back(bench.listen());
        bench.waitSilent();
    }
    report("word", word);
    report("phonetic", phonetic);

    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("Une phrase assez longue pour durer un bon moment. ");
    text.truncate(10000);
    bench.fill(text);
    std::vector<double> longText, afterStop;
    for (int i = 0; i < std::max(3, reps / 3); ++i) {
        bench.select(0, 0);
        longText.push_back(bench.listen());
        bench.player()->stop();
        bench.select(int(text.size()) + 1, 7);
        afterStop.push_back(bench.listen());
        bench.waitSilent();
    }
    report("long", longText);
    report("afterstop", afterStop);
    return 0;
}
