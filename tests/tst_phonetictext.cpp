// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic codes as Unicode IPA and back. The expected symbols are written
// here by hand, from the sound each key's example word stands for.

#include "keyboard/KeyTable.h"
#include "phonetics/PhoneticText.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using Phonetics::Keyboard;

// Lets Keyboard be a test data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Phonetics::Keyboard)

namespace {

// Keeps non-ASCII codes and IPA symbols intact when they are written as UTF-8 literals.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every key caption of one keyboard, delimiters included.
QStringList captions(Keyboard keyboard)
{
    // Captions are collected in key-table order. A caption may hold two codes, such as "tH", which
    // is why callers walk each caption character by character.
    QStringList found;
    for (const KeyTable::KeyDef &key : KeyTable::Keys) {
        if (key.keyboard == keyboard)
            found.append(QString::fromUtf8(key.caption));
    }
    return found;
}

// "Bonjour [bIjUr], thing /BqC/": a French and an English transcription
// among ordinary text.
void insertGreeting(QTextCursor &cursor)
{
    // Only the family is set, so every other attribute of each run stays at its default.
    const auto insert = [&cursor](const QString &text, const char *family) {
        QTextCharFormat format;
        format.setFontFamilies({u(family)});
        cursor.insertText(text, format);
    };
    insert(u("Bonjour "), "Liberation Sans");
    insert(u("[bIjUr]"), "Ortavine");
    insert(u(", thing "), "Liberation Sans");
    insert(u("/BqC/"), "OrtavineGB");
}

} // namespace

// Tests of code-to-IPA conversion both ways, of font-to-keyboard lookup and of converting a
// rich-text range to plain IPA or to a styled IPA document.
class TestPhoneticText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a keyboard, its codes and the exact IPA expected.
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
        // Nasal vowels are expected as the base letter followed by the combining tilde U+0303, in
        // the NFC form keyToUnicode checks for.
        fr("C", "ɛ\u0303"); fr("B", "ɑ\u0303"); fr("I", "ɔ\u0303"); fr("D", "œ\u0303");
        // French consonants, semi-consonants and others.
        fr("p", "p"); fr("t", "t"); fr("k", "k"); fr("b", "b"); fr("d", "d"); fr("g", "g");
        fr("f", "f"); fr("s", "s"); fr("H", "ʃ"); fr("v", "v"); fr("z", "z"); fr("j", "ʒ");
        fr("l", "l"); fr("m", "m"); fr("n", "n"); fr("G", "ɲ"); fr("r", "ʁ"); fr("R", "ʀ");
        fr("J", "j"); fr("w", "w"); fr("V", "ɥ"); fr("h", "h"); fr("N", "ŋ"); fr("x", "x");
        fr("[", "["); fr("]", "]");
        // English vowels, the two-code keys as their two symbols.
        gb("F", "ə"); gb("A", "æ"); gb("e", "e"); gb("o", "ɒ"); gb("x", "ʊ");
        // A two-code key yields two symbols. The ":" half becomes the length mark ː, so "c:" gives
        // "ɔː".
        gb("qF", "ɪə"); gb("eq", "eɪ"); gb("Fx", "əʊ"); gb("y", "ʌ"); gb("q", "ɪ");
        gb("c:", "ɔː"); gb("u:", "uː"); gb("xF", "ʊə"); gb("cq", "ɔɪ"); gb("ax", "aʊ");
        gb("à:", "ɑː"); gb("i:", "iː"); gb("E:", "ɜː"); gb("eF", "eə"); gb("aq", "aɪ");
        // English consonants and delimiters.
        gb("p", "p"); gb("f", "f"); gb("t", "t"); gb("B", "θ"); gb("tH", "tʃ"); gb("s", "s");
        gb("H", "ʃ"); gb("k", "k"); gb("m", "m"); gb("h", "h"); gb("w", "w"); gb("b", "b");
        gb("v", "v"); gb("d", "d"); gb("D", "ð"); gb("dG", "dʒ"); gb("z", "z"); gb("G", "ʒ");
        gb("g", "g"); gb("n", "n"); gb("l", "l"); gb("j", "j"); gb("C", "ŋ"); gb("r", "r");
        // Delimiters pass through unchanged on both keyboards.
        gb("[", "["); gb("]", "]"); gb(")", ")"); gb("(", "("); gb("/", "/");
        // Words, and characters that are no codes.
        fr("[bIjUr]", "[bɔ\u0303ʒuʁ]");
        gb("/BqC/", "/θɪŋ/");
        // A space inside the transcription is kept between the converted keys.
        gb("/cq à:/", "/ɔɪ ɑː/");
        fr("", "");
        // Characters that are not codes are copied as typed: digits and punctuation here, and
        // below the French "é" typed on the English keyboard.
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
        // The result must already be in NFC, so normalising it changes nothing.
        QCOMPARE(unicode, unicode.normalized(QString::NormalizationForm_C));
    }

    // Every character of every caption must have a symbol on the keyboard that owns the key, the
    // ":" of two-code captions included; a failure names the caption.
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

    // "missing" lists the IPA symbols the keyboard cannot type; those symbols are also copied into
    // the codes unchanged.
    void unicodeToCodes_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("missing");

        // The input holds ɔ̃ as base letter plus combining tilde, and it must still become the
        // single code I.
        QTest::newRow("bonjour") << Keyboard::French << u("bɔ̃ʒuʁ") << u("bIjUr") << QStringList();
        QTest::newRow("precomposedStillNasal")
            << Keyboard::French << u("ɑ̃").normalized(QString::NormalizationForm_C) << u("B")
            << QStringList();
        QTest::newRow("thing") << Keyboard::English << u("/θɪŋ/") << u("/BqC/") << QStringList();
        // The length mark ː comes back as ":", so "kɑː" gives "kà:".
        QTest::newRow("car") << Keyboard::English << u("kɑː") << u("kà:") << QStringList();
        QTest::newRow("spaceKept") << Keyboard::French << u("lə ʃa") << u("le Ha") << QStringList();
        // The IPA letter ɡ is accepted as the code g.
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
        // complete() must be true exactly when nothing is missing.
        QCOMPARE(result.complete(), missing.isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::newRow("french") << Keyboard::French;
        QTest::newRow("english") << Keyboard::English;
    }

    // With n captions this builds n + n² + n³ strings; n = 10 would give 1110. Sequences matter
    // because adjacent keys can form another key's symbols: "t" then "H" gives "tʃ", the same IPA
    // as the key "tH", and both must come back as the codes "tH".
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
            // The first failing sequence stops the test and names what came back.
            if (back.codes != codes || !back.complete())
                QFAIL(qPrintable(codes + u(" came back as ") + back.codes));
        }
    }

    void fonts()
    {
        // Family names must match exactly: a different case or a style suffix yields no keyboard.
        QCOMPARE(Phonetics::fontName(Keyboard::French), u("Ortavine"));
        QCOMPARE(Phonetics::fontName(Keyboard::English), u("OrtavineGB"));
        QCOMPARE(Phonetics::keyboardOfFont(u("Ortavine")), Keyboard::French);
        QCOMPARE(Phonetics::keyboardOfFont(u("OrtavineGB")), Keyboard::English);
        QVERIFY(!Phonetics::keyboardOfFont(u("ortavine")));
        QVERIFY(!Phonetics::keyboardOfFont(u("Ortavine Bold")));
        // An empty family list yields no keyboard; a list containing OrtavineGB alongside another
        // family yields English.
        QVERIFY(!Phonetics::keyboardOfFamilies({}));
        QCOMPARE(Phonetics::keyboardOfFamilies({u("OrtavineGB"), u("Charis SIL")}),
                 Keyboard::English);
    }

    // from and to are document positions with "to" exclusive. The fixture puts the paragraph break
    // at 28 and "fin" at 29-31, so 0 to 32 covers everything.
    void document_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");

        // The fixture: "Bonjour [bIjUr], thing /BqC/\nfin" (see document()).
        QTest::newRow("all") << 0 << 32 << u("Bonjour [bɔ̃ʒuʁ], thing /θɪŋ/\nfin");
        QTest::newRow("empty") << 5 << 5 << QString();
        QTest::newRow("ordinaryOnly") << 0 << 7 << u("Bonjour");
        // Positions 9 and 10 hold "bI", which becomes "bɔ̃"; the bracket at 8 lies outside the
        // range.
        QTest::newRow("insidePhoneticRun") << 9 << 11 << u("bɔ̃");
        QTest::newRow("acrossRuns") << 6 << 10 << u("r [b");
        // The code letters of "thing" are in an ordinary font, so they stay as typed.
        QTest::newRow("codeLetterInOrdinaryFont") << 17 << 23 << u("thing ");
        // The paragraph break at 28 comes out as "\n".
        QTest::newRow("endsWithTheBreak") << 23 << 29 << u("/θɪŋ/\n");
        QTest::newRow("startsAfterTheBreak") << 29 << 32 << u("fin");
    }

    // Builds the greeting, a paragraph break, then "fin" in an ordinary font, and converts the
    // requested range.
    void document()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);

        QTextDocument document;
        QTextCursor cursor(&document);
        insertGreeting(cursor);
        cursor.insertBlock();
        QTextCharFormat plain;
        plain.setFontFamilies({u("Liberation Sans")});
        cursor.insertText(u("fin"), plain);
        // 32 characters of text plus the document's final paragraph separator. Asserting the count
        // keeps every position in the data rows valid.
        QCOMPARE(document.characterCount(), 33);

        QCOMPARE(Phonetics::documentToUnicode(document, from, to), expected);
    }

    // The first run sets no family, so it takes the document's default Ortavine and converts. The
    // second run, in an ordinary font, stays as typed; together they span positions 0-10.
    void runWithoutFamilyIsInTheDefaultFont()
    {
        // A document whose default font is phonetic draws such a run as symbols.
        QTextDocument document;
        document.setDefaultFont(QFont(u("Ortavine")));
        QTextCursor cursor(&document);
        cursor.insertText(u("bIjUr"));
        QTextCharFormat ordinary;
        ordinary.setFontFamilies({u("Liberation Sans")});
        cursor.insertText(u(" bIjUr"), ordinary);
        QCOMPARE(Phonetics::documentToUnicode(document, 0, 11), u("bɔ̃ʒuʁ bIjUr"));
    }

    void unicodeFamilies()
    {
        // Ortavine draws the letters e, u and j as ə, y and ʒ: French IPA
        // that holds them ("bɔ̃ʒuʁ") would read wrong in it. OrtavineGB draws
        // every letter of English IPA as itself.
        QVERIFY(!Phonetics::fontDrawsUnicode(Keyboard::French));
        QVERIFY(Phonetics::fontDrawsUnicode(Keyboard::English));
        const QStringList fallbacks = {u("Charis SIL"), u("Doulos SIL"), u("Gentium Plus"),
                                       u("DejaVu Sans")};
        // The fallback families must come in exactly this order.
        QCOMPARE(Phonetics::ipaFamilies(), fallbacks);
        QCOMPARE(Phonetics::unicodeFamilies(Keyboard::French), fallbacks);
        // English IPA can use OrtavineGB ahead of the fallbacks; French IPA uses only the
        // fallbacks.
        QCOMPARE(Phonetics::unicodeFamilies(Keyboard::English), QStringList{u("OrtavineGB")} + fallbacks);
    }

    // Each expected run is a pair: the fragment text, then its families joined by commas.
    void documentAsUnicode_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Each run: its text, then its families joined by ",".
        QTest::addColumn<QStringList>("runs");

        // The unicode fixture is the greeting (0-27), a break at 28, then "[Ha]" at 29-32.
        const QString fallbacks = u("Charis SIL,Doulos SIL,Gentium Plus,DejaVu Sans");
        // The fixture: "Bonjour [bIjUr], thing /BqC/\n[Ha]" (see unicodeFixture()).
        QTest::newRow("all") << 0 << 33
                             << QStringList{u("Bonjour "), u("Liberation Sans"),
                                            u("[bɔ̃ʒuʁ]"), fallbacks,
                                            u(", thing "), u("Liberation Sans"),
                                            u("/θɪŋ/"), u("OrtavineGB,") + fallbacks,
                                            u("\n"), QString(),
                                            u("[ʃa]"), fallbacks};
        // Positions 10 and 11 hold "Ij", which becomes "ɔ̃ʒ".
        QTest::newRow("inside a run") << 10 << 12 << QStringList{u("ɔ̃ʒ"), fallbacks};
        QTest::newRow("ordinary only") << 0 << 7 << QStringList{u("Bonjour"), u("Liberation Sans")};
        QTest::newRow("from the break")
            << 28 << 31 << QStringList{u("\n"), QString(), u("[ʃ"), fallbacks};
        // An empty range produces a document with no fragments.
        QTest::newRow("empty") << 5 << 5 << QStringList();
    }

    // Walks every block of the converted document. Each block boundary is recorded as a "\n" with
    // no family, then each fragment as its text and families.
    void documentAsUnicode()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, runs);

        QTextDocument source;
        unicodeFixture(source);
        const std::unique_ptr<QTextDocument> unicode = Phonetics::documentAsUnicode(source, from, to);
        QVERIFY(unicode);

        QStringList found;
        for (QTextBlock block = unicode->begin(); block.isValid(); block = block.next()) {
            if (block != unicode->begin())
                found << u("\n") << QString();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                found << fragment.text()
                      << fragment.charFormat().fontFamilies().toStringList().join(QLatin1Char(','));
            }
        }
        QCOMPARE(found, runs);

        // The plain text is the one "Copier" gives, and copying the result
        // again (pasted back into the field) gives it once more: no run keeps
        // a phonetic font that would draw its IPA as other symbols.
        const QString expected = Phonetics::documentToUnicode(source, from, to);
        QCOMPARE(unicode->toPlainText(), expected);
        QCOMPARE(Phonetics::documentToUnicode(*unicode, 0, unicode->characterCount() - 1), expected);
    }

    // U+2028 is a line separator inside one block: plain text turns it into "\n", while the styled
    // copy keeps it as U+2028 within a single block.
    void lineBreaksInsideParagraphs()
    {
        // Shift+Return: a new line for plain text, still a line break in the
        // styled copy, in ordinary and phonetic runs alike.
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat phonetic;
        phonetic.setFontFamilies({u("Ortavine")});
        cursor.insertText(u("a\u2028b "));
        cursor.insertText(u("I\u2028r"), phonetic);
        QCOMPARE(document.blockCount(), 1);
        // Positions 0-3 hold "a", the separator, "b" and a space; 4-6 hold "I", the separator and
        // "r" in the phonetic font.
        QCOMPARE(Phonetics::documentToUnicode(document, 0, 7), u("a\nb ɔ̃\nʁ"));
        const std::unique_ptr<QTextDocument> unicode = Phonetics::documentAsUnicode(document, 0, 7);
        QCOMPARE(unicode->blockCount(), 1);
        QCOMPARE(unicode->firstBlock().text(), u("a\u2028b ɔ̃\u2028ʁ"));
    }

    // The styled copy must keep block alignment and every character attribute of a converted run,
    // and it must start with no undo history.
    void documentAsUnicodeKeepsTheAttributes()
    {
        QTextDocument source;
        unicodeFixture(source);
        const std::unique_ptr<QTextDocument> unicode = Phonetics::documentAsUnicode(source, 0, 33);
        const QTextBlock second = unicode->lastBlock();
        QCOMPARE(second.text(), u("[ʃa]"));
        QCOMPARE(second.blockFormat().alignment(), Qt::AlignHCenter);
        const QTextCharFormat format = second.begin().fragment().charFormat();
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QVERIFY(format.fontItalic());
        QVERIFY(format.fontUnderline());
        QCOMPARE(format.fontPointSize(), 18.0);
        QCOMPARE(format.foreground().color(), QColor(255, 0, 0));
        QVERIFY(!unicode->isUndoAvailable());
    }

private:
    // "Bonjour [bIjUr], thing /BqC/" then a centred paragraph "[Ha]" in
    // bold, italic, underlined 18-point red.
    static void unicodeFixture(QTextDocument &document)
    {
        QTextCursor cursor(&document);
        insertGreeting(cursor);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.insertBlock(centred);
        QTextCharFormat styled;
        styled.setFontFamilies({u("Ortavine")});
        styled.setFontWeight(QFont::Bold);
        styled.setFontItalic(true);
        styled.setFontUnderline(true);
        styled.setFontPointSize(18);
        styled.setForeground(QColor(255, 0, 0));
        cursor.insertText(u("[Ha]"), styled);
        // 28 greeting characters, the break, the 4 characters of "[Ha]" and the final separator
        // make 34; the data rows' positions depend on this count.
        QCOMPARE(document.characterCount(), 34);
    }
};

// A full application is used because these tests build fonts and text documents.
QTEST_MAIN(TestPhoneticText)
#include "tst_phonetictext.moc"
