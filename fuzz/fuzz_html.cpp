// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the two ways HTML from outside reaches the text
// field: as a file a stopped program left for recovery (read, checked
// against the limits, restored when within them) and as text/html pasted
// into the field. The field is laid out and drawn, so every image and style
// sheet the HTML names is asked for. What must hold for any input: no crash,
// no sanitizer finding, no file outside opened (a FIFO that the seeds name
// in every way HTML can name a file reports any reader), a family Qt can
// carry on every character, and a restore only of what passes the limits.

#include "settings/FontFamilies.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextRecovery.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_html: %s\n", what);
        std::abort();
    }
}

// The seeds name this FIFO as images, backgrounds, style sheets and imports.
constexpr char WatchedFifo[] = "/tmp/klavoria-fuzz-fifo";
std::atomic<bool> g_fifoOpened{false};

void watchFifo()
{
    ::unlink(WatchedFifo);
    check(::mkfifo(WatchedFifo, 0600) == 0, "FIFO made");
    std::thread([] {
        for (;;) {
            // Succeeds only while someone has the FIFO open for reading; it
            // also lets a reader that waits in open() go on to an empty read.
            const int fd = ::open(WatchedFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                g_fifoOpened = true;
                ::close(fd);
            }
            ::usleep(200);
        }
    }).detach();
}

class Field : public ChampTexte
{
public:
    using ChampTexte::insertFromMimeData;
};

void checkFormat(const QTextFormat &format)
{
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (format.hasProperty(QTextFormat::FontFamily))
        families.append(format.stringProperty(QTextFormat::FontFamily));
    for (const QString &family : families)
        check(FontFamilies::isCarriable(family), "family Qt cannot carry");
}

// On every character and every paragraph's own format.
void checkFamilies(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        checkFormat(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            checkFormat(it.fragment().charFormat());
    }
}

// Lays the text out and draws it: images are asked for then.
void showAll(Field *field)
{
    field->document()->documentLayout()->documentSize();
    field->grab();
    QCoreApplication::processEvents();
}

QTemporaryDir *g_home = nullptr;
Field *g_field = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: its end at exit would outlive the thread storage Qt uses.
    new QApplication(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("Klavoria"));
    g_home = new QTemporaryDir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("data"))));
#ifdef KLAVORIA_BUILT_FONTS_DIR
    const QDir fonts(QStringLiteral(KLAVORIA_BUILT_FONTS_DIR));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
#endif
    g_field = new Field;
    g_field->resize(680, 130);
    g_field->show();
    watchFifo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // As a file left for recovery.
    const QString folder = TextRecovery::folderPath();
    QDir().mkpath(folder);
    {
        QFile file(QDir(folder).filePath(QStringLiteral("texte-a-recuperer-fuzz.html")));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "write the file");
        file.write(bytes);
    }
    std::vector<TextRecovery::LeftBehind> left = TextRecovery::leftBehind();
    check(left.size() == 1, "the file is left behind");
    QString html;
    const TextRecovery::Verdict verdict = left.front().read(&html);
    check(verdict == TextRecovery::check(bytes), "read as checked");
    check((verdict == TextRecovery::Verdict::Text) == !html.isEmpty(), "text only when within limits");
    if (verdict == TextRecovery::Verdict::Text) {
        TextRecovery::restore(*g_field->document(), html);
        showAll(g_field);
        checkFamilies(g_field->document());
        left.front().discard();
    } else if (verdict != TextRecovery::Verdict::Unreadable) {
        const QString aside = left.front().setAside();
        check(!aside.isEmpty() && QFile::exists(aside), "set aside");
        QFile::remove(aside);
    } else {
        left.front().discard();
    }
    left.clear();

    // As pasted text/html, into the middle of some text.
    g_field->setPlainText(QStringLiteral("avant après"));
    QTextCursor cursor = g_field->textCursor();
    cursor.setPosition(5);
    g_field->setTextCursor(cursor);
    QMimeData pasted;
    pasted.setHtml(QString::fromUtf8(bytes));
    g_field->insertFromMimeData(&pasted);
    showAll(g_field);
    checkFamilies(g_field->document());
    const QString text = g_field->toPlainText();
    check(text.startsWith(QStringLiteral("avant")) && text.endsWith(QStringLiteral("après")),
          "the text around a paste");

    check(!g_fifoOpened, "a file outside was opened");
    g_field->clear();
    return 0;
}
