// SPDX-License-Identifier: GPL-3.0-or-later
// Suggested transcriptions: the rules that bring the engine's IPA to a
// keyboard's symbols, the cutting of a text into clauses and words with an
// engine of canned output, and a few dozen words and French groups through
// the real engine (skipped, with the reason, where espeak-ng's data is
// missing), as "Transcrire" writes them and as the teacher's IPA; English
// stress moved before its syllable. Expected transcriptions are written by
// hand, as dictionaries give them.

#include "support/CannedEngine.h"

#include "phonetics/SpeechEngine.h"
#include "phonetics/Transcription.h"

#include <QTest>

using Phonetics::Keyboard;

// Tests the Phonetics transcription functions directly, without a window. The covered functions
// are the rules that turn engine IPA into a keyboard's IPA given the spelling, and the conversions
// between IPA and keyboard codes. Also covered are the cutting of text into clauses and words for
// an engine, the teacher's dictionary-style IPA, and the moving of English stress marks. Most
// cases use a CannedEngine, which maps request text to IPA and records every request in order, so
// tests can check exactly what was asked. Tests on the real espeak-ng engine skip with its reason
// when a voice is unusable, and MeasuringEngine wraps that engine to bound the size of each
// request.
Q_DECLARE_METATYPE(Phonetics::Keyboard)

namespace {

QString u(const char *utf8)
{
    // Every literal is brought to NFC, so a tilde or accent written apart and its composed form
    // compare as equal.
    return QString::fromUtf8(utf8).normalized(QString::NormalizationForm_C);
}

// The program's engine, noting the longest text it is asked to read.
class MeasuringEngine final : public Phonetics::SpeechEngine
{
public:
    // Largest number of space-separated words in any one request; longClauseInBoundedRuns requires
    // it to stay at 100 or below.
    qsizetype longestWords = 0;
    int asked = 0;

    // Delegates to the real engine, so transcribe sees the same availability it would see there.
    QString unavailableReason(Keyboard language) override
    {
        return Phonetics::speechEngine().unavailableReason(language);
    }
    // Splits on spaces and skips empty parts, so "on the" counts 2 and runs of spaces add nothing;
    // the real engine's IPA is returned unchanged.
    QString toIpa(QStringView text, Keyboard language) override
    {
        ++asked;
        longestWords = qMax(longestWords, text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        return Phonetics::speechEngine().toIpa(text, language);
    }
    // Sound is never produced: synthesis reports failure and the rate is 0, since only
    // transcription is exercised.
    bool synthesize(QStringView, Input, Keyboard, const SampleSink &) override { return false; }
    int sampleRate() override { return 0; }
};

} // namespace

class TestTranscription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("expected");

        // Rows give the keyboard, the engine's IPA, the word's spelling and the expected IPA on
        // that keyboard; the spelling lets a rule tell apart cases the engine writes alike.
        const auto fr = [](const char *name, const char *engine, const char *spelling,
                           const char *expected) {
            QTest::newRow(name) << Keyboard::French << u(engine) << u(spelling) << u(expected);
        };
        const auto en = [](const char *name, const char *engine, const char *spelling,
                           const char *expected) {
            QTest::newRow(name) << Keyboard::English << u(engine) << u(spelling) << u(expected);
        };
        // French drops stress and length marks, so "mˈɛːʁ" gives "mɛʁ".
        fr("frStressLength", "mˈɛːʁ", "mère", "mɛʁ");
        fr("frScriptG", "ɡato", "gâteau", "gato");
        // The hyphen the engine puts before a liaison consonant is removed, giving "lez".
        fr("frCliticHyphen", "le-z", "les", "lez");
        // y before i becomes ɥ, and so does y before another vowel or at the start of a word;
        // after consonant plus liquid and at the end it stays y.
        fr("frHuiBeforeI", "bʁyˈi", "bruit", "bʁɥi");
        fr("frHuiBeforeVowel", "nyˈaʒ", "nuage", "nɥaʒ");
        fr("frHuiInitial", "yˈil", "huile", "ɥil");
        fr("frYAfterObstruentLiquid", "kʁyˈɛl", "cruel", "kʁyɛl");
        fr("frYAtEnd", "ʁˈy", "rue", "ʁy");
        // After a liquid, i before a vowel takes a yod: "ubliˈe" gives "ublije", while "pjˈe" is
        // left alone.
        fr("frYodAfterLiquid", "ubliˈe", "oublier", "ublije");
        fr("frNoYodElsewhere", "pjˈe", "pied", "pje");
        fr("frFinalW", "ʒw", "jouent", "ʒu");
        fr("frWBeforeConsonant", "fənwj", "fenouil", "fənuj");
        fr("frJBetweenConsonants", "kjwˈi", "kiwi", "kiwi");
        fr("frFinalJAfterVowel", "fˈij", "fille", "fij");
        // The engine writes nj for gagner and n alone for compagnie; the "gn" in the spelling
        // turns both into ɲ, while "panier" keeps nj.
        fr("frGnAsNj", "ɡanjˈe", "gagner", "gaɲe");
        fr("frGnAsBareN", "kɔ̃panˈi", "compagnie", "kɔ̃paɲi");
        // With "gn" spelt but both sounds heard by the engine, g and n stay.
        fr("frGnBothHeard", "djaɡnɔstˈik", "diagnostic", "djagnɔstik");
        fr("frNjSpelledNi", "panjˈe", "panier", "panje");
        // o becomes open ɔ in soleil and chocolat but stays close at the end, before z and for the
        // "au" spelling; rose is closed again.
        fr("frOpenO", "solˈɛj", "soleil", "sɔlɛj");
        fr("frOpenOTwice", "ʃokolˈa", "chocolat", "ʃɔkɔla");
        fr("frCloseOFinal", "velˈo", "vélo", "velo");
        fr("frCloseOBeforeZ", "pozˈe", "poser", "poze");
        fr("frCloseOSpelledAu", "otobˈys", "autobus", "otobys");
        fr("frRoseClosed", "ʁˈɔz", "rose", "ʁoz");
        // ø opens to œ before v and before a consonant cluster such as pl, and stays close before
        // t, in an open syllable and for "eû".
        fr("frOpenOeClosed", "vˈøv", "veuve", "vœv");
        fr("frOpenOeCluster", "pˈøpl", "peuple", "pœpl");
        fr("frCloseOeBeforeT", "nˈøtʁ", "neutre", "nøtʁ");
        fr("frCloseOeOpenSyllable", "ʒødˈi", "jeudi", "ʒødi");
        fr("frCloseOeSpelledCircumflex", "ʒˈøn", "jeûne", "ʒøn");
        // The language markers around an English word are removed and its sounds brought to French
        // ones: ɑː loses its length, ɪ becomes i.
        fr("frEnglishWord", "(en)pˈɑːkɪŋ(fr)", "parking", "pɑkiŋ");
        fr("frForeignNearest", "θˈɪŋ", "thing", "siŋ");
        // English drops stress marks and writes ɹ as r and ɛ as e, but keeps length marks, as the
        // water row shows.
        en("enStress", "ɹˈɛd", "red", "red");
        en("enWeakA", "ɐbˈaʊt", "about", "əbaʊt");
        en("enNear", "nˈiə", "near", "nɪə");
        en("enSquareLong", "hˈɛː", "hair", "heə");
        en("enLengthKept", "wˈɔːtɐ", "water", "wɔːtə");
        en("enScriptG", "ɡˌəʊ", "go", "gəʊ");
        en("enSecondaryStress", "fˈəʊtəɡɹˌɑːf", "photograph", "fəʊtəgrɑːf");
        // The nasal tilde goes, and the velar fricative x becomes k.
        en("enNasalDropped", "ʒˈɑ̃ɹə", "genre", "ʒɑrə");
        en("enVelarFricative", "lˈɒx", "loch", "lɒk");
        // French sounds in English text map to the nearest English ones: ʁ to r, y to uː.
        en("enFrenchSounds", "ʁuʒ ʁy", "rouge rue", "ruʒ ruː");
    }

    void rules()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, engine);
        QFETCH(QString, spelling);
        QFETCH(QString, expected);
        QCOMPARE(Phonetics::applyRules(engine, spelling, keyboard), expected);
    }

    void foreignSymbolsStayOnTheKeyboard_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        // Symbols the engine writes for either language, and a few of other
        // voices: after the rules each must be a code of the keyboard asked
        // for, never of the other one, or be left out.
        const QString symbols = u("a ɑ ɐ æ e ɛ ə ɜ ɚ ɝ i ɪ ᵻ o ɔ ɒ u ʊ ʌ y ʏ ø œ ɑ̃ ɛ̃ ɔ̃ œ̃ ɒ̃ "
                                  "p b t d k ɡ g f v θ ð s z ʃ ʒ x ç h m n ɲ ŋ l ɫ ɬ r ɹ ɾ ʁ ʀ "
                                  "j w ɥ ʍ ʎ ʔ ː ˈ ˌ n̩ l̩");
        for (const Keyboard keyboard : {Keyboard::French, Keyboard::English}) {
            QTest::newRow(keyboard == Keyboard::French ? "french" : "english") << keyboard;
        }
        // The symbol list is the same for both rows, so it is kept in m_symbols; QTest runs this
        // data function before the test function that reads it.
        m_symbols = symbols.split(QLatin1Char(' '));
    }

    void foreignSymbolsStayOnTheKeyboard()
    {
        QFETCH(Keyboard, keyboard);
        for (const QString &symbol : std::as_const(m_symbols)) {
            // A one-letter dummy spelling, so only the symbol itself is ruled.
            const QString ruled = Phonetics::applyRules(symbol, QStringLiteral("x"), keyboard);
            const Phonetics::CodesResult codes = Phonetics::toCodes(ruled, keyboard);
            // complete() fails when any symbol maps to no code; the message names the symbol and
            // what is missing.
            QVERIFY2(codes.complete(),
                     qPrintable(symbol + QStringLiteral(" -> ") + codes.missing.join(u(","))));
        }
    }

    void exceptions()
    {
        // Exceptions match whatever the case of the first letter, apply to French only, and an
        // unknown word gives an empty string.
        QCOMPARE(Phonetics::exceptionFor(u("fils"), Keyboard::French), u("fis"));
        QCOMPARE(Phonetics::exceptionFor(u("Fils"), Keyboard::French), u("fis"));
        QCOMPARE(Phonetics::exceptionFor(u("fils"), Keyboard::English), QString());
        QCOMPARE(Phonetics::exceptionFor(u("maison"), Keyboard::French), QString());
    }

    void canned_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("answers"); // text=ipa
        QTest::addColumn<QString>("expected");    // IPA
        QTest::addColumn<QStringList>("asked");

        // A single word with stress marks removed; the engine is asked once, with the word as
        // typed.
        QTest::newRow("word") << Keyboard::French << u("bonjour")
                              << QStringList{u("bonjour=bɔ̃ʒˈuʁ")} << u("bɔ̃ʒuʁ")
                              << QStringList{u("bonjour")};
        // Each clause alone, so that its words meet their own IPA; the
        // liaison consonant starts the next word.
        QTest::newRow("clauses")
            << Keyboard::French << u("Bonjour, les amis !")
            << QStringList{u("Bonjour=bɔ̃ʒˈuʁ"), u("les amis=le-z amˈi")} << u("bɔ̃ʒuʁ le zami")
            << QStringList{u("Bonjour"), u("les amis")};
        // Line breaks and runs of spaces collapse, so the request is "oui non".
        QTest::newRow("linesAndSpaces")
            << Keyboard::French << u("  oui\n\nnon  ") << QStringList{u("oui non=wˈi nˈɔ̃")}
            << u("wi nɔ̃") << QStringList{u("oui non")};
        // The curly apostrophe is sent as a plain one, and y before i becomes ɥi by the rules.
        QTest::newRow("apostrophe")
            << Keyboard::French << u("aujourd’hui") << QStringList{u("aujourd'hui=oʒuʁdyˈi")}
            << u("oʒuʁdɥi") << QStringList{u("aujourd'hui")};
        // Words the engine runs together are found again through their own
        // forms, the weak forms of the sentence kept.
        QTest::newRow("mergedWords")
            << Keyboard::English << u("sat on the mat")
            << QStringList{u("sat on the mat=sˈæt ɒnðə mˈæt"), u("sat=sˈæt"), u("on=ˈɒn"),
                           u("the=ðə"), u("mat=mˈæt")}
            << u("sæt ɒn ðə mæt")
            << QStringList{u("sat on the mat"), u("sat"), u("on"), u("the"), u("mat")};
        // In the row above, three IPA words stand for four written ones, so every word is also
        // asked alone and the sentence forms are kept; here "wʌzɐ" matches no single forms, so the
        // words' own answers, wɒz and eɪ, are used.
        QTest::newRow("mergedUnsplittable")
            << Keyboard::English << u("was a cat")
            << QStringList{u("was a cat=wʌzɐ kˈæt"), u("was=wˈɒz"), u("a=ˈeɪ"), u("cat=kˈæt")}
            << u("wɒz eɪ kæt")
            << QStringList{u("was a cat"), u("was"), u("a"), u("cat")};
        // One written word, several spoken ones.
        QTest::newRow("number")
            << Keyboard::French << u("22 ans")
            << QStringList{u("22 ans=vˈɛ̃t dˈøz ˈɑ̃"), u("22=vˈɛ̃t dˈø"), u("ans=ˈɑ̃")}
            << u("vɛ̃t dø zɑ̃") << QStringList{u("22 ans"), u("22"), u("ans")};
        // The exception for "fils" replaces the engine's "fil" even inside a clause.
        QTest::newRow("exception") << Keyboard::French << u("Mon fils")
                                   << QStringList{u("Mon fils=mɔ̃ fˈil")} << u("mɔ̃ fis")
                                   << QStringList{u("Mon fils")};
        // Without letters, and likewise for empty text, nothing is asked and the IPA is empty.
        QTest::newRow("noLetters") << Keyboard::French << u("... 12 !") << QStringList()
                                   << QString() << QStringList();
        QTest::newRow("empty") << Keyboard::English << QString() << QStringList() << QString()
                               << QStringList();
        // A symbol with no nearest one is left out, never kept as a stray
        // character in the phonetic font.
        QTest::newRow("unknownSymbol") << Keyboard::French << u("ba")
                                       << QStringList{u("ba=bʘa")} << u("ba")
                                       << QStringList{u("ba")};
    }

    void canned()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, text);
        QFETCH(QStringList, answers);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);

        CannedEngine engine;
        for (const QString &answer : answers) {
            // Each answer splits at its first '=': request text before it, engine IPA after it.
            const qsizetype at = answer.indexOf(QLatin1Char('='));
            engine.answer(keyboard, answer.left(at), answer.mid(at + 1));
        }
        const Phonetics::Transcription result = Phonetics::transcribe(text, keyboard, engine);
        QCOMPARE(result.ipa, expected);
        // The codes must be exactly those of the expected IPA on the same keyboard.
        QCOMPARE(result.codes, Phonetics::toCodes(expected, keyboard).codes);
        // asked() keeps the requests in order, so this pins which clauses and words were sent, and
        // how often.
        QCOMPARE(engine.asked(), asked);
    }

    void dropped()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("ba"), u("bʘa"));
        const Phonetics::Transcription result =
            Phonetics::transcribe(u("ba"), Keyboard::French, engine);
        // The unknown symbol is listed in dropped, while the codes keep only b and a.
        QCOMPARE(result.dropped, QStringList{u("ʘ")});
        QCOMPARE(result.codes, u("ba"));
    }

    void unavailable()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("oui"), u("wi"));
        engine.setUnavailable(Keyboard::French, u("pas de voix"));
        // An unavailable voice gives an empty result even though an answer is stored.
        QVERIFY(Phonetics::transcribe(u("oui"), Keyboard::French, engine).isEmpty());
    }

    void longClauseInBoundedRuns()
    {
        // Thousands of words with no punctuation, and the engine running
        // small words together ("on the"), so that words and its IPA must be
        // aligned: the engine is only ever asked a bounded run of them.
        const QString reason = Phonetics::speechEngine().unavailableReason(Keyboard::English);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
        const QString sentence = u("the cat sat on the mat and looked at the birds ");
        // 11 words times 300 copies give 3300 words in one clause, with no punctuation to cut at.
        const QString text = sentence.repeated(300);
        const qsizetype wordCount = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        MeasuringEngine engine;
        const Phonetics::Transcription result =
            Phonetics::transcribe(text, Keyboard::English, engine);
        // No request may hold more than 100 words; the count is in the failure message.
        QVERIFY2(engine.longestWords <= 100, qPrintable(QString::number(engine.longestWords)));
        // One transcription for every word, the words as said alone.
        const QStringList words = result.ipa.split(QLatin1Char(' '));
        // Every written word yields one IPA word, even where the engine joins "on the".
        QCOMPARE(words.size(), wordCount);
        // The first and last 11 words match the words said alone, so the alignment has not drifted
        // over the many runs.
        QCOMPARE(words.mid(0, 11).join(QLatin1Char(' ')),
                 u("ðə kæt sæt ɒn ðə mæt ænd lʊkt æt ðə bɜːdz"));
        QCOMPARE(words.mid(words.size() - 11).join(QLatin1Char(' ')),
                 u("ðə kæt sæt ɒn ðə mæt ænd lʊkt æt ðə bɜːdz"));
    }

    void refusedBeyondTheLimit_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("refused");
        // Exactly MaxTranscriptionChars characters are accepted; one more is refused.
        QTest::addRow("at the limit") << Phonetics::MaxTranscriptionChars << false;
        QTest::addRow("one more") << Phonetics::MaxTranscriptionChars + 1 << true;
        QTest::addRow("a million") << qsizetype(1'000'000) << true;
    }

    void refusedBeyondTheLimit()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, refused);
        CannedEngine engine;
        // size / 5 + 1 copies of the five-character "chat " reach at least size characters, cut to
        // exactly size; a million needs 200001 copies.
        const QString text = u("chat ").repeated(size / 5 + 1).left(size);
        const Phonetics::Transcription result =
            Phonetics::transcribe(text, Keyboard::French, engine);
        // A refusal comes with no request at all, and an accepted text is asked at least once.
        QCOMPARE(!result.refusal.isEmpty(), refused);
        QCOMPARE(engine.asked().isEmpty(), refused);
        if (refused) {
            QVERIFY(result.isEmpty());
            QVERIFY2(result.refusal.startsWith(u("La sélection est trop longue")),
                     qPrintable(result.refusal));
        }
    }

    void stopsBetweenRuns()
    {
        CannedEngine engine;
        // 5000 copies make 25000 characters and 5000 words.
        const QString text = u("chat ").repeated(5000);
        // Stopped once the engine read its first run of words (each of which
        // it then reads alone, as its answer does not align).
        const Phonetics::Transcription result = Phonetics::transcribe(
            text, Keyboard::French, engine, [&] { return !engine.asked().isEmpty(); });
        // A stopped transcription is empty with no refusal, which tells it apart from a refused
        // one; fewer than 200 requests show it did not go on through all 5000 words.
        QVERIFY(result.isEmpty());
        QVERIFY(result.refusal.isEmpty());
        QVERIFY2(engine.asked().size() < 200, qPrintable(QString::number(engine.asked().size())));
    }

    // French groups through the real engine, as both commands write them:
    // the keyboard's IPA (liaison consonant at the start of the next word)
    // and the teacher's IPA (joined with ‿).
    void frenchGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("teacher");
        const auto row = [](const char *name, const char *text, const char *codes,
                            const char *teacher) {
            QTest::newRow(name) << u(text) << u(codes) << u(teacher);
        };
        // Obligatory liaisons.
        row("determinerNoun", "les enfants", "le zɑ̃fɑ̃", "lez‿ɑ̃fɑ̃");
        // The keyboard IPA starts the next word with the liaison consonant, while the teacher's
        // IPA ends the word with it and adds ‿.
        row("possessiveNoun", "mon ami", "mɔ̃ nami", "mɔ̃n‿ami");
        row("pronounVerb", "nous avons", "nu zavɔ̃", "nuz‿avɔ̃");
        row("pronounVerbIls", "ils ont", "il zɔ̃", "ilz‿ɔ̃");
        row("tres", "très important", "tʁɛ zɛ̃pɔʁtɑ̃", "tʁɛz‿ɛ̃pɔʁtɑ̃");
        row("chez", "chez eux", "ʃe zø", "ʃez‿ø");
        row("en", "en avril", "ɑ̃ navʁil", "ɑ̃n‿avʁil");
        row("dans", "dans une", "dɑ̃ zyn", "dɑ̃z‿yn");
        row("sans", "sans argent", "sɑ̃ zaʁʒɑ̃", "sɑ̃z‿aʁʒɑ̃");
        // Two liaisons in a row, each joined on its own.
        row("sous", "sous un arbre", "su zœ̃ naʁbʁ", "suz‿œ̃n‿aʁbʁ");
        row("cestUn", "c'est un ami", "sɛ tœ̃ nami", "sɛt‿œ̃n‿ami");
        row("deux", "deux amis", "dø zami", "døz‿ami");
        row("trois", "trois ans", "tʁwa zɑ̃", "tʁwaz‿ɑ̃");
        row("six", "six enfants", "si zɑ̃fɑ̃", "siz‿ɑ̃fɑ̃");
        row("dix", "dix heures", "di zœʁ", "diz‿œʁ");
        row("neufAns", "neuf ans", "nœ vɑ̃", "nœv‿ɑ̃");
        row("cent", "cent ans", "sɑ̃ tɑ̃", "sɑ̃t‿ɑ̃");
        row("adjectiveNoun", "un grand arbre", "œ̃ gʁɑ̃ taʁbʁ", "œ̃ gʁɑ̃t‿aʁbʁ");
        row("hMuet", "les hommes", "le zɔm", "lez‿ɔm");
        // A consonant the word always has is no liaison.
        row("enchainement", "sept ans", "sɛt ɑ̃", "sɛt ɑ̃");
        row("enchainementR", "pour elle", "puʁ ɛl", "puʁ ɛl");
        // Forbidden liaisons.
        row("afterEt", "toi et elle", "twa e ɛl", "twa e ɛl");
        row("pluralNounVerb", "Les enfants aiment beaucoup le chocolat chaud",
            "le zɑ̃fɑ̃ ɛm boku lə ʃɔkɔla ʃo", "lez‿ɑ̃fɑ̃ ɛm boku lə ʃɔkɔla ʃo");
        row("determinerAfterDeterminer", "un des enfants", "œ̃ de zɑ̃fɑ̃", "œ̃ dez‿ɑ̃fɑ̃");
        row("centUn", "cent un", "sɑ̃ œ̃", "sɑ̃ œ̃");
        row("nounAfterAdjective", "les petits enfants aiment", "le pəti zɑ̃fɑ̃ ɛm",
            "le pətiz‿ɑ̃fɑ̃ ɛm");
        row("singularNoun", "un enfant aimable", "œ̃ nɑ̃fɑ̃ ɛmabl", "œ̃n‿ɑ̃fɑ̃ ɛmabl");
        row("nounBeforeEt", "trois heures et demie", "tʁwa zœʁ e dəmi", "tʁwaz‿œʁ e dəmi");
        row("hAspireHaricots", "les haricots", "le aʁiko", "le aʁiko");
        row("hAspireHeros", "les héros", "le eʁo", "le eʁo");
        row("hAspireEnHaut", "en haut", "ɑ̃ o", "ɑ̃ o");
        row("hAspireHache", "la hache", "la aʃ", "la aʃ");
        row("hAspireHibou", "les hiboux", "le ibu", "le ibu");
        row("hAspireHonte", "la honte", "la ɔ̃t", "la ɔ̃t");
        row("hAspireHasard", "les hasards", "le azaʁ", "le azaʁ");
        row("onze", "les onze", "le ɔ̃z", "le ɔ̃z");
        row("oui", "mais oui", "mɛ wi", "mɛ wi");
        row("yaourt", "des yaourts", "de jauʁt", "de jauʁt");
        row("hAspireNoDenasal", "un héros", "œ̃ eʁo", "œ̃ eʁo");
        // Denasalisation where the liaison is made.
        row("bonAnniversaire", "bon anniversaire", "bɔ nanivɛʁsɛʁ", "bɔn‿anivɛʁsɛʁ");
        row("enPleinAir", "en plein air", "ɑ̃ plɛ nɛʁ", "ɑ̃ plɛn‿ɛʁ");
        row("certainAge", "un certain âge", "œ̃ sɛʁtɛ naʒ", "œ̃ sɛʁtɛn‿aʒ");
        row("moyenAge", "le Moyen Âge", "lə mwajɛ naʒ", "lə mwajɛn‿aʒ");
        row("ancienAmi", "un ancien ami", "œ̃ nɑ̃sjɛ nami", "œ̃n‿ɑ̃sjɛn‿ami");
        row("divinEnfant", "le divin enfant", "lə divi nɑ̃fɑ̃", "lə divin‿ɑ̃fɑ̃");
        // un keeps its nasal vowel with liaison, unlike bon, certain and ancien in the rows above.
        row("unStaysNasal", "un ami", "œ̃ nami", "œ̃n‿ami");
        row("adjectiveBeforeEt", "il est ancien et sage", "il ɛ tɑ̃sjɛ̃ e saʒ", "il ɛt‿ɑ̃sjɛ̃ e saʒ");
        // No liaison after moyen before "efficace", so the vowel stays nasal.
        row("moyenNotAge", "un moyen efficace", "œ̃ mwajɛ̃ efikas", "œ̃ mwajɛ̃ efikas");
        // ɥ before i.
        row("huitre", "une huître", "yn ɥitʁ", "yn ɥitʁ");
        row("nuit", "les nuits", "le nɥi", "le nɥi");
    }

    void frenchGroups()
    {
        QFETCH(QString, text);
        QFETCH(QString, codes);
        QFETCH(QString, teacher);
        Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
        const QString reason = engine.unavailableReason(Keyboard::French);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
        // Three views of one text: the keyboard IPA, the codes turned back into Unicode, which
        // must give the same string, and the teacher's IPA.
        const Phonetics::Transcription keyboard =
            Phonetics::transcribe(text, Keyboard::French, engine);
        QCOMPARE(keyboard.ipa, codes);
        QCOMPARE(Phonetics::toUnicode(keyboard.codes, Keyboard::French), codes);
        QCOMPARE(Phonetics::teacherIpa(text, Keyboard::French, engine).ipa, teacher);
    }

    // The engine's marks (before the stressed vowel) moved before the
    // syllable, by the longest onset English allows.
    void stress_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *engine, const char *expected) {
            QTest::newRow(name) << u(engine) << u(expected);
        };
        // A word of one syllable loses its mark entirely.
        row("oneSyllableUnmarked", "kˈæt", "kæt");
        row("oneSyllableCluster", "stɹˈiːt", "stɹiːt");
        // The mark moves before h, and a final unstressed ɪ becomes i.
        row("twoInitial", "hˈæpɪ", "ˈhæpi");
        row("twoFinal", "ɐbˈaʊt", "ɐˈbaʊt");
        row("threeMiddle", "kəmpjˈuːtɐ", "kəmˈpjuːtɐ");
        row("fourSecondary", "fətˈɒɡɹəfɪ", "fəˈtɒɡɹəfi");
        // With two primary marks, the first becomes secondary.
        row("fiveTwoPrimaries", "aɪdˈɛntɪfɪkˈeɪʃən", "aɪˌdɛntɪfɪˈkeɪʃən");
        row("fiveSecondaryFirst", "jˌuːnɪvˈɜːsɪtɪ", "ˌjuːnɪˈvɜːsɪti");
        // The mark moves back over stɹ, the longest onset English allows, leaving n in the first
        // syllable.
        row("onsetStr", "ʌnstɹˈɛst", "ʌnˈstɹɛst");
        row("onsetSpl", "ɪksplˈeɪn", "ɪkˈspleɪn");
        row("onsetPj", "ɪmpjˈʊə", "ɪmˈpjʊə");
        row("onsetKw", "ɹɪkwˈaɪə", "ɹɪˈkwaɪə");
        row("onsetSkw", "ɪskwˈɪə", "ɪˈskwɪə");
        // tl is no English onset, so t stays with the syllable before.
        row("codaTStays", "ɐtlˈæntɪk", "ɐtˈlæntɪk");
        row("codaNgStays", "lɒŋˈɛvɪti", "lɒŋˈɛvɪti");
        row("codaNStays", "ɪnvˈeɪd", "ɪnˈveɪd");
        row("prefixByOnset", "dɪslˈaɪk", "dɪˈslaɪk");
        // dʒ moves as one sound, not split between syllables.
        row("affricateWhole", "ɪndʒˈɔɪ", "ɪnˈdʒɔɪ");
        // Two vowels meet with no consonant between, so the mark stays where it is.
        row("hiatus", "kɹiːˈeɪt", "kɹiːˈeɪt");
        row("secondaryKept", "fˈəʊtəɡɹˌɑːf", "ˈfəʊtəˌɡɹɑːf");
        row("happyOnlyUnstressed", "ɹˈɛdi", "ˈɹɛdi");
        // After the vowel ɑː the final ɪ stays, where "happy" would end in i.
        row("happyNotAfterVowel", "kˈæŋkɑːɪ", "ˈkæŋkɑːɪ");
    }

    void stress()
    {
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        QCOMPARE(Phonetics::stressBeforeSyllable(engine), expected);
    }

    // The teacher's IPA of single words from the engine's own output: the
    // normalisations, then the stress.
    void teacherWord_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        const auto en = [](const char *name, const char *engine, const char *expected) {
            QTest::newRow(name) << Keyboard::English << u(engine) << u(expected);
        };
        // The teacher's English writes ɛ as e, ɹ as r and a final ɐ as ə, besides moving the
        // stress.
        en("dressIsE", "bˈɛtɐ", "ˈbetə");
        en("rNotTurned", "ɹˈɛstɹɒnt", "ˈrestrɒnt");
        en("lengthKept", "kəmpjˈuːtɐ", "kəmˈpjuːtə");
        en("happyFinalI", "stɹˈætədʒɪ", "ˈstrætədʒi");
        en("nearVowel", "aɪdˈiə", "aɪˈdɪə");
        // Unstressed uː just before the stressed syllable shortens to u; a stressed uː, as in the
        // next two rows, keeps its length.
        en("weakUBeforeStress", "ˌɛdʒuːkˈeɪʃən", "ˌedʒuˈkeɪʃən");
        en("longUStressed", "kˌæŋɡəɹˈuː", "ˌkæŋgəˈruː");
        en("longUBeforeUnstressed", "jˌuːnɪvˈɜːsɪtɪ", "ˌjuːnɪˈvɜːsɪti");
        // French loses stress and length marks and gets the open ɔ, as the keyboard rules give it.
        QTest::newRow("frenchNoMarks") << Keyboard::French << u("ʃokolˈaː") << u("ʃɔkɔla");
    }

    void teacherWord()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        // A one-letter dummy spelling, as in foreignSymbolsStayOnTheKeyboard.
        QCOMPARE(Phonetics::teacherWordIpa(engine, QStringLiteral("x"), keyboard), expected);
    }

    // English as the dictionaries write it, through the real engine.
    void teacherEnglish_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("accepted");
        const auto row = [](const char *text, const char *accepted) {
            // Alternatives are separated by '|', for words dictionaries write in more than one
            // way.
            QTest::newRow(text) << u(text) << u(accepted).split(QLatin1Char('|'));
        };
        row("cat", "kæt");
        row("street", "striːt");
        row("happy", "ˈhæpi");
        row("better", "ˈbetə");
        row("table", "ˈteɪbəl|ˈteɪbl");
        row("explain", "ɪkˈspleɪn");
        row("unstressed", "ʌnˈstrest");
        row("require", "rɪˈkwaɪə");
        row("computer", "kəmˈpjuːtə");
        row("splendid", "ˈsplendɪd");
        row("strategy", "ˈstrætədʒi");
        row("photography", "fəˈtɒgrəfi");
        row("university", "ˌjuːnɪˈvɜːsɪti|ˌjuːnɪˈvɜːsəti");
        row("identification", "aɪˌdentɪfɪˈkeɪʃən|aɪˌdentɪfɪˈkeɪʃn");
        row("the cat sat on the mat", "ðə kæt sæt ɒn ðə mæt");
    }

    void teacherEnglish()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, accepted);
        Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
        const QString reason = engine.unavailableReason(Keyboard::English);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
        const Phonetics::Transcription result =
            Phonetics::teacherIpa(text, Keyboard::English, engine);
        // The teacher's IPA must be one of the accepted forms, already in NFC, and must carry no
        // keyboard codes.
        QVERIFY2(accepted.contains(result.ipa), qPrintable(result.ipa));
        QCOMPARE(result.ipa, result.ipa.normalized(QString::NormalizationForm_C));
        QVERIFY(result.codes.isEmpty());
    }

    // The same refusals and stops as "Transcrire", with a canned engine.
    void teacherIpaLimits()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("les amis"), u("le-z amˈi"));
        // The liaison is written with ‿ here, where transcribe would start the next word with z.
        QCOMPARE(Phonetics::teacherIpa(u("les amis"), Keyboard::French, engine).ipa,
                 u("lez‿ami"));
        QVERIFY(Phonetics::teacherIpa(u("... !"), Keyboard::French, engine).isEmpty());
        // MaxTranscriptionChars / 5 + 1 copies of a five-character word go past the limit by at
        // least one character.
        const Phonetics::Transcription tooLong = Phonetics::teacherIpa(
            u("chat ").repeated(Phonetics::MaxTranscriptionChars / 5 + 1), Keyboard::French,
            engine);
        QVERIFY(tooLong.isEmpty());
        // The refusal text is the same as tooLongForTranscription().
        QCOMPARE(tooLong.refusal, Phonetics::tooLongForTranscription());
        // A stop callback that is always true gives an empty result with no refusal.
        const Phonetics::Transcription stopped = Phonetics::teacherIpa(
            u("les amis"), Keyboard::French, engine, [] { return true; });
        QVERIFY(stopped.isEmpty());
        QVERIFY(stopped.refusal.isEmpty());
        engine.setUnavailable(Keyboard::French, u("pas de voix"));
        QVERIFY(Phonetics::teacherIpa(u("les amis"), Keyboard::French, engine).isEmpty());
    }

    void realEngine_data()
    {
        QTest::addColumn<Keyboard>("keyboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("accepted");

        const auto fr = [](const char *text, const char *accepted) {
            // Row names start with the language, so the same text can appear for both keyboards.
            QTest::addRow("fr %s", text)
                << Keyboard::French << u(text) << u(accepted).split(QLatin1Char('|'));
        };
        const auto en = [](const char *text, const char *accepted) {
            QTest::addRow("en %s", text)
                << Keyboard::English << u(text) << u(accepted).split(QLatin1Char('|'));
        };
        fr("bonjour", "bɔ̃ʒuʁ");
        fr("huile", "ɥil");
        fr("bruit", "bʁɥi");
        fr("cruel", "kʁyɛl");
        fr("montagne", "mɔ̃taɲ");
        fr("champignon", "ʃɑ̃piɲɔ̃");
        fr("parfum", "paʁfœ̃|paʁfɛ̃");
        fr("femme", "fam");
        fr("fenêtre", "fənɛtʁ|fnɛtʁ");
        fr("samedi", "samdi");
        fr("doigt", "dwa");
        fr("haricot", "aʁiko");
        fr("soleil", "sɔlɛj");
        fr("oiseau", "wazo");
        fr("crier", "kʁije");
        fr("guitare", "gitaʁ");
        fr("les enfants", "le zɑ̃fɑ̃");
        fr("les haricots", "le aʁiko");
        // Two sentences give one IPA string, with nothing written for the full stops.
        fr("Il fait beau. Nous partons.", "il fɛ bo nu paʁtɔ̃");
        en("thing", "θɪŋ");
        en("cat", "kæt");
        en("bed", "bed");
        en("near", "nɪə");
        en("hair", "heə");
        en("cure", "kjʊə|kjɔː");
        en("about", "əbaʊt");
        en("water", "wɔːtə");
        en("red", "red");
        en("bath", "bɑːθ");
        en("house", "haʊs");
        en("boy", "bɔɪ");
        en("go", "gəʊ");
        en("measure", "meʒə");
        en("judge", "dʒʌdʒ");
        en("happy", "hæpi|hæpɪ");
        en("the cat sat on the mat", "ðə kæt sæt ɒn ðə mæt");
    }

    void realEngine()
    {
        QFETCH(Keyboard, keyboard);
        QFETCH(QString, text);
        QFETCH(QStringList, accepted);

        Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
        const QString reason = engine.unavailableReason(keyboard);
        if (!reason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("espeak-ng unusable here: ") + reason));
        const Phonetics::Transcription result = Phonetics::transcribe(text, keyboard, engine);
        // Beyond being accepted, the result must drop no symbol, and its codes must read back as
        // the same IPA.
        QVERIFY2(accepted.contains(result.ipa), qPrintable(result.ipa));
        QVERIFY(result.dropped.isEmpty());
        QCOMPARE(Phonetics::toUnicode(result.codes, keyboard), result.ipa);
    }

private:
    // Symbols set by foreignSymbolsStayOnTheKeyboard_data and read by its test function.
    QStringList m_symbols;
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTranscription)
#include "tst_transcription.moc"
