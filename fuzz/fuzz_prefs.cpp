// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the program as its preferences file and follows
// the name wherever it goes: decoding, the main window's opening state, the
// preferences window's popup and sample, a typed letter, a key, "Réglages par
// défaut", and the attributes a screen reader would read of every character.
// What must hold for any input: no crash, no sanitizer finding, a family Qt
// can carry on every character, and the codec's own round trip.

#include "settings/FontFamilies.h"
#include "settings/Module1.h"
#include "settings/PrefsFile.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_prefs: %s\n", what);
        std::abort();
    }
}

void checkCodec(QByteArrayView bytes)
{
    const auto record = PrefsFile::decode(bytes);
    const bool longEnough = !bytes.isEmpty() && bytes.size() >= 3 + quint8(bytes[0]);
    check(record.has_value() == longEnough, "decode length rule");
    if (record) {
        const QByteArray written = PrefsFile::encode(record->fontName, record->sizeRow);
        check(written.size() == 3 + static_cast<quint8>(written.at(0)), "encoded size");
        const auto reread = PrefsFile::decode(written);
        check(reread.has_value() && reread->sizeRow == record->sizeRow, "row round trip");
        // Names that fit come back unchanged; longer ones (invalid bytes grow
        // into three-byte U+FFFD) come back as a prefix of whole characters.
        if (record->fontName.toUtf8().size() <= PrefsFile::MaxNameBytes)
            check(reread->fontName == record->fontName, "name round trip");
        else
            check(record->fontName.startsWith(reread->fontName), "name cut");
    }
    const QString text = QString::fromUtf8(bytes);
    const QByteArray stored = PrefsFile::storedName(text);
    check(stored.size() <= PrefsFile::MaxNameBytes, "stored size");
    check(text.toUtf8().startsWith(stored), "stored prefix");
    check(QString::fromUtf8(stored).toUtf8() == stored, "stored whole characters");
}

// Qt 6.4's accessibility bridge cuts a character's attributes at ";" and
// each part at ":", and reads the second piece of every part unchecked.
void checkScreenReaderView(QTextEdit *field)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    check(accessible && accessible->textInterface(), "text field accessible");
    QAccessibleTextInterface *text = accessible->textInterface();
    for (int offset = 0; offset < text->characterCount(); ++offset) {
        int start = 0;
        int end = 0;
        const QString attributes = text->attributes(offset, &start, &end);
        for (const QString &part : attributes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            check(part.split(QLatin1Char(':'), Qt::SkipEmptyParts).size() >= 2, "attribute a screen reader cannot read");
    }
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString &family : it.fragment().charFormat().fontFamilies().toStringList())
                check(FontFamilies::isCarriable(family), "family Qt cannot carry");
        }
    }
}

void typeLetter(QWidget *field, char letter)
{
    const QString text(QLatin1Char{letter});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

QTemporaryDir *g_home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: its end at exit would outlive the thread storage Qt uses.
    new QApplication(*argc, *argv);
    g_home = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("data"))));
    QDir().mkpath(g_home->filePath(QStringLiteral("config")));
#ifdef KLAVORIA_BUILT_FONTS_DIR
    const QDir fonts(QStringLiteral(KLAVORIA_BUILT_FONTS_DIR));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkCodec(bytes);

    {
        QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QString::fromUtf8(PrefsFile::FileName)));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "write the file");
        file.write(bytes.data(), bytes.size());
    }
    Module1::resetForTesting();
    Module1::Orta = true;
    Module1::OrtaGB = true;
    Module1::LirePrefs();
    check(FontFamilies::isCarriable(Module1::PoliceTexte), "name read from the file");

    FntrKlavoria *window = FntrKlavoria::obtain();
    auto *field = window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
    typeLetter(field, 'a');
    window->findChild<QPushButton *>(QStringLiteral("BevelButton1"))->click();
    typeLetter(field, 'b');

    FntrPreferences *prefs = FntrPreferences::obtain();
    checkScreenReaderView(prefs->findChild<ChampTexte *>(QStringLiteral("ChampExemple")));
    delete prefs;

    window->findChild<QPushButton *>(QStringLiteral("BtnStandard"))->click();
    typeLetter(field, 'c');
    check(field->contents().size() == 4, "typed text");
    checkScreenReaderView(field);
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
