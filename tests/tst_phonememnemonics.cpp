// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic text as the speech engine's phoneme input: what every code of both
// keyboards becomes, how words are cut, stressed and kept apart, and a round
// trip through the engine itself: codes, phoneme input, the phonemes the
// engine reports it synthesised, and back to the same codes.

#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/SpeechEngine.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>

using Phonetics::Keyboard;
using Phonetics::SpeechEngine;

// Registering the enum as a metatype lets addColumn<Keyboard> and QFETCH carry a keyboard in each
// data row.
Q_DECLARE_METATYPE(Phonetics::Keyboard)

namespace {

// Converts a UTF-8 literal to QString, so codes such as "é" and "à" and the IPA symbols survive as
// single characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// What the engine reports it said, back to a keyboard's codes: written here
// by hand from listening to the voices' phoneme names, not from the table.
const QHash<QString, QString> &heardAsCodes(Keyboard keyboard)
{
    // French table from the IPA the engine reports to French codes. It has no ɑ and no ɥ, so a
    // word that made the voice report either would fail the round trip. The keys with a tilde are
    // the base letter plus a combining mark, and they must match the engine's spelling exactly.
    static const QHash<QString, QString> french = {
        {u("i"), u("i")}, {u("e"), u("é")}, {u("ɛ"), u("è")}, {u("a"), u("a")},
        {u("ɔ"), u("O")}, {u("o"), u("o")}, {u("u"), u("U")}, {u("y"), u("u")},
        {u("ø"), u("E")}, {u("œ"), u("F")}, {u("ə"), u("e")}, {u("ɛ̃"), u("C")},
        {u("ɑ̃"), u("B")}, {u("ɔ̃"), u("I")}, {u("œ̃"), u("D")}, {u("p"), u("p")},
        {u("t"), u("t")}, {u("k"), u("k")}, {u("b"), u("b")}, {u("d"), u("d")},
        {u("ɡ"), u("g")}, {u("f"), u("f")}, {u("s"), u("s")}, {u("ʃ"), u("H")},
        {u("v"), u("v")}, {u("z"), u("z")}, {u("ʒ"), u("j")}, {u("l"), u("l")},
        {u("m"), u("m")}, {u("n"), u("n")}, {u("ɲ"), u("G")}, {u("ʁ"), u("r")},
        {u("r"), u("R")}, // the rolled r stands for ʀ
        {u("j"), u("J")}, {u("w"), u("w")}, {u("h"), u("h")}, {u("ŋ"), u("N")},
        {u("x"), u("x")},
    };
    // English table. A long vowel maps to its two codes (iː gives "i:") and a diphthong to its
    // code pair (eɪ gives "eq"). Both ɹ and r map back to r. Both tables are static locals, built
    // on the first call and shared by every later call.
    static const QHash<QString, QString> english = {
        {u("ə"), u("F")}, {u("ɐ"), u("F")}, // the voice's schwa at the end of a word
        {u("æ"), u("A")}, {u("ɛ"), u("e")}, {u("ɒ"), u("o")}, {u("ʊ"), u("x")},
        {u("ʌ"), u("y")}, {u("ɪ"), u("q")}, {u("iː"), u("i:")}, {u("ɑː"), u("à:")},
        {u("ɜː"), u("E:")}, {u("uː"), u("u:")}, {u("ɔː"), u("c:")}, {u("iə"), u("qF")},
        {u("eɪ"), u("eq")}, {u("əʊ"), u("Fx")}, {u("ɔɪ"), u("cq")}, {u("aʊ"), u("ax")},
        {u("eə"), u("eF")}, {u("aɪ"), u("aq")}, {u("tʃ"), u("tH")}, {u("dʒ"), u("dG")},
        {u("p"), u("p")}, {u("b"), u("b")}, {u("t"), u("t")}, {u("d"), u("d")},
        {u("k"), u("k")}, {u("ɡ"), u("g")}, {u("f"), u("f")}, {u("v"), u("v")},
        {u("θ"), u("B")}, {u("ð"), u("D")}, {u("s"), u("s")}, {u("z"), u("z")},
        {u("ʃ"), u("H")}, {u("ʒ"), u("G")}, {u("h"), u("h")}, {u("m"), u("m")},
        {u("n"), u("n")}, {u("ŋ"), u("C")}, {u("l"), u("l")}, {u("ɹ"), u("r")},
        {u("r"), u("r")}, {u("j"), u("j")}, {u("w"), u("w")},
    };
    // Any keyboard that is not French gets the English table.
    return keyboard == Keyboard::French ? french : english;
}

} // namespace

// Conversion tests that run without the engine, plus a round trip and a duration check that skip
// themselves when the engine cannot speak the keyboard's voice.
class TestPhonemeMnemonics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per code of each keyboard. The row name is the keyboard prefix plus the codes, so
    // the same code on both keyboards still gives distinct rows, as "fr e" and "en e" do.
    void everyCode_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("mnemonics");
        // Each row carries the keyboard, the codes typed and the mnemonic string the engine is to
        // be fed.
        const auto row = [](Keyboard keyboard, const char *codes, const char *mnemonics) {
            const char *prefix = keyboard == Keyboard::French ? "fr " : "en ";
            QTest::addRow("%s%s", prefix, codes) << keyboard << u(codes) << u(mnemonics);
        };
        const Keyboard fr = Keyboard::French;
        const Keyboard en = Keyboard::English;
        // A French word alone is stressed, even a one-vowel word.
        row(fr, "i", "'i");
        row(fr, "é", "'e");
        row(fr, "è", "'E");
        row(fr, "a", "'a");
        // "A" becomes the long "a:"; longBackA checks that this still sounds different from "a".
        row(fr, "A", "'a:");
        row(fr, "O", "'O");
        row(fr, "o", "'o");
        row(fr, "U", "'u");
        row(fr, "u", "'y");
        row(fr, "E", "'Y");
        row(fr, "F", "'W");
        row(fr, "e", "'@");
        row(fr, "C", "'E~");
        row(fr, "B", "'A~");
        row(fr, "I", "'O~");
        row(fr, "D", "'W~");
        row(fr, "p", "p");
        row(fr, "t", "t");
        row(fr, "k", "k");
        row(fr, "b", "b");
        row(fr, "d", "d");
        row(fr, "g", "g");
        row(fr, "f", "f");
        row(fr, "s", "s");
        row(fr, "H", "S");
        row(fr, "v", "v");
        row(fr, "z", "z");
        row(fr, "j", "Z");
        row(fr, "l", "l");
        row(fr, "m", "m");
        row(fr, "n", "n");
        row(fr, "G", "n^");
        row(fr, "r", "r");
        row(fr, "R", "R");
        row(fr, "J", "j");
        row(fr, "w", "w");
        // "V" comes out unstressed like the consonants, so it does not count as a vowel for
        // stress.
        row(fr, "V", "y");
        row(fr, "h", "h");
        row(fr, "N", "N");
        row(fr, "x", "x");
        // Delimiters produce no phoneme at all.
        row(fr, "[", "");
        row(fr, "]", "");

        // English output never carries a stress mark, vowel or not.
        row(en, "F", "@");
        row(en, "A", "a");
        row(en, "e", "E");
        row(en, "o", "0");
        row(en, "x", "U");
        // A two-code key becomes one mnemonic with no | inside, so "qF" is the single phoneme
        // "i@".
        row(en, "qF", "i@");
        row(en, "eq", "eI");
        row(en, "Fx", "oU");
        row(en, "y", "V");
        row(en, "q", "I");
        row(en, "c:", "O:");
        row(en, "u:", "u:");
        // "xF" is the exception: it stays two phonemes separated by |, as in the "sure" row of
        // words_data.
        row(en, "xF", "U|@");
        row(en, "cq", "OI");
        row(en, "ax", "aU");
        row(en, "à:", "A:");
        row(en, "i:", "i:");
        row(en, "E:", "3:");
        row(en, "eF", "e@");
        row(en, "aq", "aI");
        row(en, "p", "p");
        row(en, "f", "f");
        row(en, "t", "t");
        row(en, "B", "T");
        row(en, "tH", "tS");
        row(en, "s", "s");
        row(en, "H", "S");
        row(en, "k", "k");
        row(en, "m", "m");
        row(en, "h", "h");
        row(en, "w", "w");
        row(en, "b", "b");
        row(en, "v", "v");
        row(en, "d", "d");
        row(en, "D", "D");
        row(en, "dG", "dZ");
        row(en, "z", "z");
        row(en, "G", "Z");
        row(en, "g", "g");
        row(en, "n", "n");
        row(en, "l", "l");
        row(en, "j", "j");
        row(en, "C", "N");
        row(en, "r", "r");
        row(en, "[", "");
        row(en, "]", "");
        row(en, ")", "");
        row(en, "(", "");
        row(en, "/", "");
        // Halves of the two-code keys, typed alone.
        row(en, "c", "O");
        row(en, "u", "u");
        row(en, "à", "A:");
        row(en, "i", "i");
        row(en, "E", "3:");
        row(en, "a", "a");
        row(en, ":", "");
    }

    // Converts one row and compares it exactly, separators and stress marks included.
    void everyCode()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, codes);
        QFETCH(QString, mnemonics);
        QCOMPARE(Phonetics::mnemonicsOfCodes(codes, keyboard), mnemonics);
    }

    // Phonemes of one word are joined by | and words by a single space. In French the ' goes
    // before the word's last full vowel.
    void words_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("mnemonics");

        const Keyboard fr = Keyboard::French;
        const Keyboard en = Keyboard::English;
        // U is the last vowel of bIjUr, so the stress lands on 'u, not on O~.
        QTest::newRow("bonjour") << fr << u("bIjUr") << u("b|O~|Z|'u|r");
        // The enclosing brackets are dropped, so the output matches the unbracketed row.
        QTest::newRow("delimited") << fr << u("[bIjUr]") << u("b|O~|Z|'u|r");
        // The last full vowel, not a final schwa.
        QTest::newRow("fenêtre") << fr << u("fenètre") << u("f|@|n|'E|t|r|@");
        // With no full vowel in the word, the schwa itself takes the stress.
        QTest::newRow("schwaOnly") << fr << u("le") << u("l|'@");
        // Each word is stressed on its own.
        QTest::newRow("twoWords") << fr << u("bIjUr madam") << u("b|O~|Z|'u|r m|a|d|'a|m");
        // A comma, like the line break in the next row, ends the word and becomes the one space
        // between words.
        QTest::newRow("punctuation") << fr << u("wi,nI") << u("w|'i n|'O~");
        QTest::newRow("lineBreak") << fr << u("wi\nnI") << u("w|'i n|'O~");
        // Not codes of the keyboard: no phoneme, and the word stays whole.
        QTest::newRow("strangers") << fr << u("bcIj2Ur") << u("b|O~|Z|'u|r");
        // English words get no stress mark, and each two-code key such as "tH" stays one phoneme.
        QTest::newRow("church") << en << u("tHE:tH") << u("tS|3:|tS");
        QTest::newRow("juice") << en << u("dGu:s") << u("dZ|u:|s");
        QTest::newRow("sure") << en << u("HxF") << u("S|U|@");
        QTest::newRow("face") << en << u("/feqs/") << u("f|eI|s");
        // Kept apart: run together, the voice would read "aa" as its ɑː.
        QTest::newRow("apart") << en << u("AA") << u("a|a");
        // A colon after a consonant lengthens that consonant instead of being dropped.
        QTest::newRow("lengthened") << en << u("s:") << u("s:");
        // A null input gives a null result, not a single space or separator.
        QTest::newRow("empty") << en << QString() << QString();
        // Longer than any word: cut every 50 phonemes, each part stressed.
        QTest::newRow("endless") << fr << u("ba").repeated(30)
                                 << (u("b|a|").repeated(24) + u("b|'a ") + u("b|a|").repeated(4)
                                     + u("b|'a"));
        // Fifty b's fill the first part. The colon after the cut is lost rather than lengthening
        // the 50th b, and the last b starts a new part.
        QTest::newRow("lengthCutOff") << en << (u("b").repeated(50) + u(":b"))
                                      << (u("b|").repeated(49) + u("b b"));
    }

    // The same exact comparison as everyCode, kept separate so word rules and single codes report
    // on their own.
    void words()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, codes);
        QFETCH(QString, mnemonics);
        QCOMPARE(Phonetics::mnemonicsOfCodes(codes, keyboard), mnemonics);
    }

    // Each row is one word whose codes must come back unchanged after passing through the engine.
    void roundTrip_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("codes");

        const auto fr = [](const char *codes) {
            QTest::addRow("fr %s", codes) << Keyboard::French << u(codes);
        };
        const auto en = [](const char *codes) {
            QTest::addRow("en %s", codes) << Keyboard::English << u(codes);
        };
        // Every French symbol but ɑ and ɥ, which the voice says as a and y.
        fr("bIjUr");
        fr("mèzI");
        fr("Hapo");
        fr("lun");
        fr("pwasI");
        fr("flFr");
        fr("fE");
        fr("regardé");
        fr("pCtur");
        fr("jBb");
        fr("parfD");
        fr("liG");
        fr("sOlèJ");
        fr("kBpiN");
        fr("xOta");
        fr("hOp");
        fr("Ru");
        fr("vitr");
        fr("tablo");
        fr("kado");
        fr("dB");
        fr("gato");
        fr("fumé");
        fr("sitrI");
        fr("valiz");
        fr("mUr");
        fr("nid");
        // Every English vowel and diphthong, every consonant.
        en("Fraqv");
        en("ApFl");
        en("men");
        en("got");
        en("gxd");
        en("bqF");
        en("feqs");
        en("gFx");
        en("kyt");
        en("sqt");
        en("spc:t");
        en("ju:");
        en("HxF");
        en("cql");
        en("axt");
        en("kà:");
        en("si:t");
        en("gE:l");
        en("eF");
        en("laqn");
        en("pà:k");
        en("taqm");
        en("BqC");
        en("tHE:tH");
        en("Hu:");
        en("meqk");
        en("hqF");
        en("Fweq");
        en("bi:");
        en("veri:");
        en("dog");
        en("Di:z");
        en("dGu:s");
        en("zu:");
        en("vqGFn");
        en("neqm");
        en("laqv");
        en("jelFx");
        en("sqC");
        en("raqd");
    }

    // Codes become mnemonics and are synthesised. The IPA of every phoneme reported, over all
    // callback calls, is collected in order, mapped back to codes and concatenated, and the result
    // must equal the input codes.
    void roundTrip()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, codes);
        SpeechEngine &engine = Phonetics::speechEngine();
        // An empty reason means the engine can speak this keyboard's voice; otherwise the row is
        // skipped, not failed.
        const QString reason = engine.unavailableReason(keyboard);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));

        const QString input = Phonetics::mnemonicsOfCodes(codes, keyboard);
        QStringList heard;
        // The callback ignores the audio samples and only gathers phoneme names; synthesize itself
        // must report success.
        QVERIFY(engine.synthesize(input, SpeechEngine::Input::Mnemonics, keyboard,
                                  [&](const qint16 *, qsizetype,
                                      const QList<SpeechEngine::Phoneme> &phonemes) {
                                      for (const SpeechEngine::Phoneme &phoneme : phonemes)
                                          heard.append(phoneme.ipa);
                                      return true;
                                  }));
        QString back;
        for (const QString &phoneme : std::as_const(heard)) {
            // value() gives an empty string for a phoneme missing from the table, so the check
            // below catches any sound the table does not cover.
            const QString code = heardAsCodes(keyboard).value(phoneme);
            QVERIFY2(!code.isEmpty(),
                     qPrintable(QStringLiteral("unexpected phoneme %1 in %2 (input %3)")
                                    .arg(phoneme, heard.join(QLatin1Char(' ')), input)));
            // One phoneme can restore two codes: a reported "tʃ" appends "tH".
            back += code;
        }
        // On mismatch the message shows every stage: codes, engine input, phonemes heard and codes
        // rebuilt.
        QVERIFY2(back == codes, qPrintable(QStringLiteral("%1 -> %2 -> %3 -> %4")
                                               .arg(codes, input, heard.join(QLatin1Char(' ')),
                                                    back)));
    }

    // Compares how many samples two words produce, as a proxy for how long they last.
    void longBackA()
    {
        // The voice has no ɑ: "pAt" is said with its long a, so it still
        // sounds apart from "pat".
        SpeechEngine &engine = Phonetics::speechEngine();
        if (!engine.unavailableReason(Keyboard::French).isEmpty())
            QSKIP("espeak-ng unusable here");
        // Sums the sample counts over every callback call for one French word.
        const auto length = [&](const char *codes) {
            qsizetype samples = 0;
            engine.synthesize(Phonetics::mnemonicsOfCodes(u(codes), Keyboard::French),
                              SpeechEngine::Input::Mnemonics, Keyboard::French,
                              [&](const qint16 *, qsizetype count,
                                  const QList<SpeechEngine::Phoneme> &) {
                                  samples += count;
                                  return true;
                              });
            return samples;
        };
        // "pAt" becomes "p|'a:|t", so its long vowel must make it produce more samples than "pat".
        QVERIFY(length("pAt") > length("pat"));
    }
};

// A core application suffices here, since these tests draw nothing.
QTEST_GUILESS_MAIN(TestPhonemeMnemonics)

#include "tst_phonememnemonics.moc"
