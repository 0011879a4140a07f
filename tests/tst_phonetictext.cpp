// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic codes as Unicode IPA and back. The expected symbols are written
// here by hand, from the sound each key's example word stands for.

#include "keyboard/KeyTable.h"
#include "phonetics/PhoneticText.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using Phonetics::Keyboard;

Q_DECLARE_METATYPE(Phonetics::Keyboard)

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every key caption of one keyboard, delimiters included.
QStringList captions(Keyboard keyboard)
{
    QStringList found;
    for (const KeyTable::KeyDef &key : KeyTable::Keys) {
        if (key.keyboard == keyboard)
            found.append(QString::fromUtf8(key.caption));
    }
    return found;
}

} // namespace

class TestPhoneticText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyToUnicode_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("expected");

        const auto fr = [](const char *codes, const char *ipa) {
            QTest::addRow("fr %s", codes) << Keyboard::French << u(codes) << u(ipa);
        };
        const auto gb = [](const char *codes, const char *ipa) {
            QTest::addRow("gb %s", codes) << Keyboard::English << u(codes) << u(ipa);
        };
        // French vowels: souris, métro, reine, sac, pâte, pomme, vélo, poule,
        // lune, feu, fleur, regarder, peinture, jambe, ballon, parfum.
        fr("i", "i"); fr("é", "e"); fr("è", "ɛ"); fr("a", "a"); fr("A", "ɑ");
        fr("O", "ɔ"); fr("o", "o"); fr("U", "u"); fr("u", "y"); fr("E", "ø");
        fr("F", "œ"); fr("e", "ə");
        fr("C", "ɛ\u0303"); fr("B", "ɑ\u0303"); fr("I", "ɔ\u0303"); fr("D", "œ\u0303");
        // French consonants, semi-consonants and others.
        fr("p", "p"); fr("t", "t"); fr("k", "k"); fr("b", "b"); fr("d", "d"); fr("g", "g");
        fr("f", "f"); fr("s", "s"); fr("H", "ʃ"); fr("v", "v"); fr("z", "z"); fr("j", "ʒ");
        fr("l", "l"); fr("m", "m"); fr("n", "n"); fr("G", "ɲ"); fr("r", "ʁ"); fr("R", "ʀ");
        fr("J", "j"); fr("w", "w"); fr("V", "ɥ"); fr("h", "h"); fr("N", "ŋ"); fr("x", "x");
        fr("[", "["); fr("]", "]");
        // English vowels, the two-code keys as their two symbols.
        gb("F", "ə"); gb("A", "æ"); gb("e", "e"); gb("o", "ɒ"); gb("x", "ʊ");
        gb("qF", "ɪə"); gb("eq", "eɪ"); gb("Fx", "əʊ"); gb("y", "ʌ"); gb("q", "ɪ");
        gb("c:", "ɔː"); gb("u:", "uː"); gb("xF", "ʊə"); gb("cq", "ɔɪ"); gb("ax", "aʊ");
        gb("à:", "ɑː"); gb("i:", "iː"); gb("E:", "ɜː"); gb("eF", "eə"); gb("aq", "aɪ");
        // English consonants and delimiters.
        gb("p", "p"); gb("f", "f"); gb("t", "t"); gb("B", "θ"); gb("tH", "tʃ"); gb("s", "s");
        gb("H", "ʃ"); gb("k", "k"); gb("m", "m"); gb("h", "h"); gb("w", "w"); gb("b", "b");
        gb("v", "v"); gb("d", "d"); gb("D", "ð"); gb("dG", "dʒ"); gb("z", "z"); gb("G", "ʒ");
        gb("g", "g"); gb("n", "n"); gb("l", "l"); gb("j", "j"); gb("C", "ŋ"); gb("r", "r");
        gb("[", "["); gb("]", "]"); gb(")", ")"); gb("(", "("); gb("/", "/");
        // Words, and characters that are no codes.
        fr("[bIjUr]", "[bɔ\u0303ʒuʁ]");
        gb("/BqC/", "/θɪŋ/");
        gb("/cq à:/", "/ɔɪ ɑː/");
        fr("", "");
        fr("1 ?", "1 ?");
        gb("é", "é");
    }

    void keyToUnicode()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, codes);
        QFETCH(QString, expected);

        const QString unicode = Phonetics::toUnicode(codes, keyboard);
        QCOMPARE(unicode, expected);
        QCOMPARE(unicode, unicode.normalized(QString::NormalizationForm_C));
    }

    void everyCaptionConverts()
    {
        // No key types a code that its own keyboard leaves unconverted.
        for (const Keyboard keyboard : {Keyboard::French, Keyboard::English}) {
            for (const QString &caption : captions(keyboard)) {
                for (const QChar code : caption)
                    QVERIFY2(Phonetics::symbolOf(code, keyboard), qPrintable(caption));
            }
        }
    }

    void unicodeToCodes_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("missing");

        QTest::newRow("bonjour") << Keyboard::French << u("bɔ̃ʒuʁ") << u("bIjUr") << QStringList();
        QTest::newRow("precomposedStillNasal")
            << Keyboard::French << u("ɑ̃").normalized(QString::NormalizationForm_C) << u("B")
            << QStringList();
        QTest::newRow("thing") << Keyboard::English << u("/θɪŋ/") << u("/BqC/") << QStringList();
        QTest::newRow("car") << Keyboard::English << u("kɑː") << u("kà:") << QStringList();
        QTest::newRow("spaceKept") << Keyboard::French << u("lə ʃa") << u("le Ha") << QStringList();
        QTest::newRow("ipaG") << Keyboard::French << u("ɡato") << u("gato") << QStringList();
        QTest::newRow("empty") << Keyboard::English << QString() << QString() << QStringList();
        // What a keyboard lacks is reported, never taken from the other one.
        QTest::newRow("englishThOnFrench")
            << Keyboard::French << u("θe") << u("θé") << QStringList{u("θ")};
        QTest::newRow("frenchROnEnglish")
            << Keyboard::English << u("ʁʁə") << u("ʁʁF") << QStringList{u("ʁ")};
        QTest::newRow("nasalOnEnglish")
            << Keyboard::English << u("ɔ̃") << u("ɔ̃") << QStringList{u("ɔ̃")};
        QTest::newRow("vowelWithOtherMark")
            << Keyboard::French << u("ɑ́") << u("ɑ́").normalized(QString::NormalizationForm_C)
            << QStringList{u("ɑ́").normalized(QString::NormalizationForm_C)};
        QTest::newRow("stressMark")
            << Keyboard::English << u("ˈkæt") << u("ˈkAt") << QStringList{u("ˈ")};
    }

    void unicodeToCodes()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, unicode);
        QFETCH(QString, codes);
        QFETCH(QStringList, missing);

        const Phonetics::CodesResult result = Phonetics::toCodes(unicode, keyboard);
        QCOMPARE(result.codes, codes);
        QCOMPARE(result.missing, missing);
        QCOMPARE(result.complete(), missing.isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::newRow("french") << Keyboard::French;
        QTest::newRow("english") << Keyboard::English;
    }

    void roundTrip()
    {
        // Every sequence of up to three keys the keyboard can type.
        QFETCH(Keyboard, keyboard);
        const QStringList keys = captions(keyboard);
        QStringList sequences = keys;
        for (const QString &a : keys) {
            for (const QString &b : keys) {
                sequences.append(a + b);
                for (const QString &c : keys)
                    sequences.append(a + b + c);
            }
        }
        for (const QString &codes : std::as_const(sequences)) {
            const Phonetics::CodesResult back =
                Phonetics::toCodes(Phonetics::toUnicode(codes, keyboard), keyboard);
            if (back.codes != codes || !back.complete())
                QFAIL(qPrintable(codes + u(" came back as ") + back.codes));
        }
    }

    void fonts()
    {
        QCOMPARE(Phonetics::fontName(Keyboard::French), u("Ortavine"));
        QCOMPARE(Phonetics::fontName(Keyboard::English), u("OrtavineGB"));
        QCOMPARE(Phonetics::keyboardOfFont(u("Ortavine")), Keyboard::French);
        QCOMPARE(Phonetics::keyboardOfFont(u("OrtavineGB")), Keyboard::English);
        QVERIFY(!Phonetics::keyboardOfFont(u("ortavine")));
        QVERIFY(!Phonetics::keyboardOfFont(u("Ortavine Bold")));
        QVERIFY(!Phonetics::keyboardOfFamilies({}));
        QCOMPARE(Phonetics::keyboardOfFamilies({u("OrtavineGB"), u("Charis SIL")}),
                 Keyboard::English);
    }

    void document_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");

        // The fixture: "Bonjour [bIjUr], thing /BqC/\nfin" (see document()).
        QTest::newRow("all") << 0 << 32 << u("Bonjour [bɔ̃ʒuʁ], thing /θɪŋ/\nfin");
        QTest::newRow("empty") << 5 << 5 << QString();
        QTest::newRow("ordinaryOnly") << 0 << 7 << u("Bonjour");
        QTest::newRow("insidePhoneticRun") << 9 << 11 << u("bɔ̃");
        QTest::newRow("acrossRuns") << 6 << 10 << u("r [b");
        QTest::newRow("codeLetterInOrdinaryFont") << 17 << 23 << u("thing ");
        QTest::newRow("endsWithTheBreak") << 23 << 29 << u("/θɪŋ/\n");
        QTest::newRow("startsAfterTheBreak") << 29 << 32 << u("fin");
    }

    void document()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);

        QTextDocument document;
        QTextCursor cursor(&document);
        const auto insert = [&cursor](const QString &text, const char *family) {
            QTextCharFormat format;
            format.setFontFamilies({u(family)});
            cursor.insertText(text, format);
        };
        insert(u("Bonjour "), "Liberation Sans");
        insert(u("[bIjUr]"), "Ortavine");
        insert(u(", thing "), "Liberation Sans");
        insert(u("/BqC/"), "OrtavineGB");
        cursor.insertBlock();
        insert(u("fin"), "Liberation Sans");
        QCOMPARE(document.characterCount(), 33);

        QCOMPARE(Phonetics::documentToUnicode(document, from, to), expected);
    }
};

QTEST_MAIN(TestPhoneticText)
#include "tst_phonetictext.moc"
