// SPDX-License-Identifier: GPL-3.0-or-later
// The IPA chart's data: each section holds exactly the symbols of the chart,
// each in its place, with a French and an English name, drawn by the IPA
// font itself; and search by name, keyword, symbol and code point.

#include "phonetics/IpaChart.h"
#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/PhoneticText.h"
#include "phonetics/SpeechEngine.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <QSet>
#include <QTest>

using Phonetics::IpaCategory;
using Phonetics::ipaChart;

// Registers IpaCategory with the metatype system, so addColumn<IpaCategory> and QFETCH can hold it
// in data rows.
Q_DECLARE_METATYPE(Phonetics::IpaCategory)

namespace {

// Turns a UTF-8 literal into a QString, so IPA symbols can be written as they look in the source.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps the chart's own order. sections() compares whole lists, so a symbol that is misplaced or
// appears twice fails as much as a missing one.
QStringList symbolsOf(IpaCategory category)
{
    QStringList found;
    for (const Phonetics::IpaSymbol &symbol : ipaChart().symbols) {
        if (symbol.category == category)
            found.append(symbol.symbol);
    }
    return found;
}

// Returns the first symbol whose text equals the given one exactly, with no normalization, or null
// if there is none.
const Phonetics::IpaSymbol *find(const QString &text)
{
    for (const Phonetics::IpaSymbol &symbol : ipaChart().symbols) {
        if (symbol.symbol == text)
            return &symbol;
    }
    return nullptr;
}

// The pulmonic grid as the chart prints it, one manner a line, one cell a
// place (voiceless, voiced; "." for an empty half, "#" for a shaded one).
// t d n r ɾ ɬ ɮ ɹ l span dental, alveolar and postalveolar: they stand in
// the alveolar cell.
const char *const PulmonicGrid[][12] = {
    {"plosive", "p b", ". .", ". .", "t d", ". .", "ʈ ɖ", "c ɟ", "k ɡ", "q ɢ", "# #", "ʔ #"},
    {"nasal", ". m", ". ɱ", ". .", ". n", ". .", ". ɳ", ". ɲ", ". ŋ", ". ɴ", "# #", "# #"},
    {"trill", ". ʙ", ". .", ". .", ". r", ". .", ". .", ". .", "# #", ". ʀ", ". .", "# #"},
    {"tap", ". .", ". ⱱ", ". .", ". ɾ", ". .", ". ɽ", ". .", "# #", ". .", ". .", "# #"},
    {"fricative", "ɸ β", "f v", "θ ð", "s z", "ʃ ʒ", "ʂ ʐ", "ç ʝ", "x ɣ", "χ ʁ", "ħ ʕ", "h ɦ"},
    {"lateral-fricative", "# #", "# #", ". .", "ɬ ɮ", ". .", ". .", ". .", ". .", ". .", "# #", "# #"},
    {"approximant", ". .", ". ʋ", ". .", ". ɹ", ". .", ". ɻ", ". j", ". ɰ", ". .", ". .", ". ."},
    {"lateral-approximant", "# #", "# #", ". .", ". l", ". .", ". ɭ", ". ʎ", ". ʟ", ". .", "# #", "# #"},
};
// The eleven places, in the order of columns 1 to 11 of each PulmonicGrid line. Column 0 of a line
// is its manner.
const char *const Places[] = {"bilabial", "labiodental", "dental", "alveolar", "postalveolar",
                              "retroflex", "palatal", "velar", "uvular", "pharyngeal", "glottal"};

// The vowels: height, backness, then the unrounded and rounded symbols.
const char *const VowelPlaces[][4] = {
    {"close", "front", "i", "y"},           {"close", "central", "ɨ", "ʉ"},
    {"close", "back", "ɯ", "u"},            {"near-close", "near-front", "ɪ", "ʏ"},
    {"near-close", "near-back", ".", "ʊ"},  {"close-mid", "front", "e", "ø"},
    {"close-mid", "central", "ɘ", "ɵ"},     {"close-mid", "back", "ɤ", "o"},
    {"mid", "central", "ə", "."},           {"open-mid", "front", "ɛ", "œ"},
    {"open-mid", "central", "ɜ", "ɞ"},      {"open-mid", "back", "ʌ", "ɔ"},
    {"near-open", "front", "æ", "."},       {"near-open", "central", "ɐ", "."},
    {"open", "front", "a", "ɶ"},            {"open", "back", "ɑ", "ɒ"},
};

} // namespace

// Each slot checks one property of ipaChart() or of its search. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestIpaChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data();
    void sections();
    void everySymbolNamed();
    void pulmonicPlaces();
    void vowelPlaces();
    void names_data();
    void names();
    void drawnByTheIpaFont();
    void search_data();
    void search();
    void filterModel();
    void soundsHeardAsWritten();
};

void TestIpaChart::sections_data()
{
    // Expected symbols are separated by single spaces and split in sections(), so no symbol may
    // contain a space.
    QTest::addColumn<IpaCategory>("category");
    QTest::addColumn<QString>("expected");
    // Written from the printed chart, in its reading order.
    QTest::newRow("pulmonic") << IpaCategory::Pulmonic
                              << u("p b t d ʈ ɖ c ɟ k ɡ q ɢ ʔ m ɱ n ɳ ɲ ŋ ɴ ʙ r ʀ ⱱ ɾ ɽ "
                                   "ɸ β f v θ ð s z ʃ ʒ ʂ ʐ ç ʝ x ɣ χ ʁ ħ ʕ h ɦ ɬ ɮ "
                                   "ʋ ɹ ɻ j ɰ l ɭ ʎ ʟ");
    QTest::newRow("non-pulmonic") << IpaCategory::NonPulmonic << u("ʘ ǀ ǃ ǂ ǁ ɓ ɗ ʄ ɠ ʛ ʼ");
    // The combining marks are written as escapes so that they do not join the character or space
    // before them in the source.
    QTest::newRow("other") << IpaCategory::Other
                           << u("ʍ w ɥ ʜ ʢ ʡ ɕ ʑ ɺ ɧ \u0361 \u035C");
    QTest::newRow("vowels") << IpaCategory::Vowel
                            << u("i y ɨ ʉ ɯ u ɪ ʏ ʊ e ø ɘ ɵ ɤ o ə ɛ œ ɜ ɞ ʌ ɔ æ ɐ a ɶ ɑ ɒ");
    QTest::newRow("suprasegmentals") << IpaCategory::Suprasegmental
                                     << u("ˈ ˌ ː ˑ \u0306 | ‖ . ‿");
    QTest::newRow("diacritics")
        << IpaCategory::Diacritic
        << u("\u0325 \u030A \u032C ʰ \u0339 \u031C \u031F \u0320 \u0308 \u033D \u0329 \u030D "
             "\u032F ˞ \u0324 \u0330 \u033C ʷ ʲ ˠ ˤ \u0334 \u031D \u031E \u0318 \u0319 \u032A "
             "\u033A \u033B \u0303 ⁿ ˡ \u031A");
    QTest::newRow("tones") << IpaCategory::Tone
                           << u("\u030B \u0301 \u0304 \u0300 \u030F ˥ ˦ ˧ ˨ ˩ ꜜ ꜛ \u030C \u0302 "
                                "\u1DC4 \u1DC5 \u1DC8 ↗ ↘");
    QTest::newRow("extipa") << IpaCategory::ExtIpa
                            << u("ʬ ʭ ¡ ʪ ʫ ʩ 𝼀 ꞎ 𝼅 𝼆 𝼄 𝼃 𝼁 𝼇 \u0348 \u0349 \u0346 \u0347 "
                                 "\u034D \u034A \u034B \u034C \u034E \u0362 ˭ ↓ ↑ \\");
}

void TestIpaChart::sections()
{
    QFETCH(IpaCategory, category);
    QFETCH(QString, expected);
    // QStringList comparison checks both order and count, so any extra, missing or misplaced
    // symbol fails the row.
    QCOMPARE(symbolsOf(category), expected.split(QLatin1Char(' ')));
}

void TestIpaChart::everySymbolNamed()
{
    QSet<QString> symbols;
    QSet<QString> french;
    for (const Phonetics::IpaSymbol &symbol : ipaChart().symbols) {
        QVERIFY2(!symbol.french.isEmpty() && !symbol.english.isEmpty(), qPrintable(symbol.symbol));
        // The sets catch a symbol or a French name used twice. Checks and inserts happen in chart
        // order, so the message names the second use.
        QVERIFY2(!symbols.contains(symbol.symbol), qPrintable(symbol.symbol));
        symbols.insert(symbol.symbol);
        // A screen reader tells symbols apart by their names alone.
        QVERIFY2(!french.contains(symbol.french), qPrintable(symbol.french));
        french.insert(symbol.french);
        // Each symbol must already be in NFC. find() and search by symbol compare exact strings,
        // so a decomposed form would not match what a user types.
        QCOMPARE(symbol.symbol, symbol.symbol.normalized(QString::NormalizationForm_C));
    }
}

void TestIpaChart::pulmonicPlaces()
{
    int cells = 0;
    QSet<QString> impossible;
    // Expands a cell marked "both" into its two halves. For example, a cell with row "plosive",
    // column "pharyngeal" and side "both" adds "plosive pharyngeal voiceless" and "plosive
    // pharyngeal voiced", matching the grid's "# #" there.
    for (const Phonetics::ImpossibleCell &cell : ipaChart().impossible) {
        const QStringList sides = cell.side == QLatin1String("both")
            ? QStringList{u("voiceless"), u("voiced")}
            : QStringList{cell.side};
        for (const QString &side : sides)
            impossible.insert(cell.row + u(" ") + cell.column + u(" ") + side);
    }
    QSet<QString> expectedImpossible;
    for (const auto &line : PulmonicGrid) {
        const QString manner = u(line[0]);
        // place runs from 0 to 10 over Places, while the cell is read from line[place + 1] because
        // line[0] holds the manner.
        for (int place = 0; place < 11; ++place) {
            const QStringList halves = u(line[place + 1]).split(QLatin1Char(' '));
            // Each cell must have exactly two halves, or the grid itself is malformed.
            QCOMPARE(halves.size(), 2);
            for (int half = 0; half < 2; ++half) {
                const QString side = half == 0 ? u("voiceless") : u("voiced");
                const QString where = manner + u(" ") + u(Places[place]) + u(" ") + side;
                // A shaded half goes into expectedImpossible and is not looked up as a symbol. An
                // empty half is simply skipped.
                if (halves[half] == u("#")) {
                    expectedImpossible.insert(where);
                    continue;
                }
                if (halves[half] == u("."))
                    continue;
                const Phonetics::IpaSymbol *symbol = find(halves[half]);
                QVERIFY2(symbol, qPrintable(halves[half]));
                QCOMPARE(symbol->category, IpaCategory::Pulmonic);
                QCOMPARE(symbol->row, manner);
                // In the alveolar cell only, a symbol whose column contains ".." is taken as
                // alveolar. This lets t, d, n and the others that span several places pass the
                // comparison below.
                const QString column =
                    u(Places[place]) == u("alveolar") && symbol->column.contains(u(".."))
                    ? u("alveolar")
                    : symbol->column;
                QCOMPARE(column, u(Places[place]));
                // A sound without a voiceless counterpart sits in the voiced half.
                QCOMPARE(symbol->side, side);
                ++cells;
            }
        }
    }
    // Every pulmonic symbol in the chart must fill one of the grid's cells, and the count catches
    // any that the grid does not place. Symbols are unique, as everySymbolNamed checks.
    QCOMPARE(cells, symbolsOf(IpaCategory::Pulmonic).size());
    // The chart's impossible cells must equal the grid's shaded halves, with none extra and none
    // missing.
    QCOMPARE(impossible, expectedImpossible);
}

void TestIpaChart::vowelPlaces()
{
    int placed = 0;
    for (const auto &line : VowelPlaces) {
        for (int half = 0; half < 2; ++half) {
            // An empty half ("."), such as the unrounded half of near-close near-back, has no
            // symbol to check.
            if (u(line[2 + half]) == u("."))
                continue;
            const Phonetics::IpaSymbol *symbol = find(u(line[2 + half]));
            QVERIFY2(symbol, line[2 + half]);
            QCOMPARE(symbol->row, u(line[0]));
            QCOMPARE(symbol->column, u(line[1]));
            // A vowel alone in its cell may leave its side empty. For example, ə has "." in the
            // rounded half, so an empty side passes, but a side that is set must still be
            // "unrounded".
            const bool single = u(line[3 - half]) == u(".") && symbol->side.isEmpty();
            if (!single)
                QCOMPARE(symbol->side, half == 0 ? u("unrounded") : u("rounded"));
            ++placed;
        }
    }
    // The count ensures that every vowel in the chart is placed by VowelPlaces.
    QCOMPARE(placed, symbolsOf(IpaCategory::Vowel).size());
}

void TestIpaChart::names_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::newRow("ɸ") << u("ɸ") << u("fricative bilabiale sourde") << u("voiceless bilabial fricative");
    QTest::newRow("ʎ") << u("ʎ") << u("spirante latérale palatale") << u("palatal lateral approximant");
    QTest::newRow("ǀ") << u("ǀ") << u("clic dental") << u("dental click");
    QTest::newRow("ring") << u("\u0325") << u("dévoisé") << u("voiceless");
    QTest::newRow("ˈ") << u("ˈ") << u("accent primaire") << u("primary stress");
    QTest::newRow("ɡ") << u("ɡ") << u("occlusive vélaire voisée") << u("voiced velar plosive");
    QTest::newRow("ə") << u("ə") << u("voyelle moyenne centrale") << u("mid central vowel");
    QTest::newRow("y") << u("y") << u("voyelle fermée antérieure arrondie") << u("close front rounded vowel");
    QTest::newRow("æ") << u("æ") << u("voyelle pré-ouverte antérieure non arrondie")
                       << u("near-open front unrounded vowel");
    QTest::newRow("ɓ") << u("ɓ") << u("implosive bilabiale voisée") << u("voiced bilabial implosive");
    QTest::newRow("˥") << u("˥") << u("lettre de ton extra-haut") << u("extra high tone letter");
    QTest::newRow("ʭ") << u("ʭ") << u("percussive bidentale") << u("bidental percussive");
}

void TestIpaChart::names()
{
    QFETCH(QString, symbol);
    QFETCH(QString, french);
    QFETCH(QString, english);
    const Phonetics::IpaSymbol *found = find(symbol);
    QVERIFY(found);
    QCOMPARE(found->french, french);
    QCOMPARE(found->english, english);
}

void TestIpaChart::drawnByTheIpaFont()
{
    // Under the tests' own fontconfig file, which holds Charis SIL.
    const QString family = Phonetics::ipaFamilies().first();
    // The resolved family must be the one asked for, so no substitute font is drawing the symbols.
    QCOMPARE(QFontInfo(QFont(family)).family(), family);
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    QVERIFY(raw.isValid());
    for (const Phonetics::IpaSymbol &symbol : ipaChart().symbols) {
        // Every code point of the symbol, combining marks included, must be in the font's
        // character map, and a failure names it by code points and French name.
        for (const char32_t code : symbol.symbol.toUcs4())
            QVERIFY2(raw.supportsCharacter(code), qPrintable(symbol.codePoints() + u(" ") + symbol.french));
        // Combining marks too must have a glyph of their own, with an ink.
        const QList<quint32> glyphs = raw.glyphIndexesForString(symbol.symbol);
        // Glyph index 0 is the font's missing glyph, so the first glyph of each symbol must be a
        // real one.
        QVERIFY2(!glyphs.isEmpty() && glyphs.first() != 0, qPrintable(symbol.codePoints()));
        // An empty bounding rect would mean a glyph with no ink. The two tie bars are the only
        // symbols allowed to have one.
        QVERIFY2(!raw.boundingRect(glyphs.first()).isEmpty() || symbol.symbol == u("\u035C")
                     || symbol.symbol == u("\u0361"),
                 qPrintable(symbol.codePoints()));
    }
}

void TestIpaChart::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // the symbols found, in chart order

    QTest::newRow("french name") << u("fricative bilabiale sourde") << u("ɸ");
    QTest::newRow("any order") << u("sourde bilabiale fricative") << u("ɸ");
    // Words match at their beginnings, so "fric bilab" finds both bilabial fricatives, and every
    // word of the query must match.
    QTest::newRow("word beginnings") << u("fric bilab") << u("ɸ β");
    QTest::newRow("accents omitted") << u("velaire voisee occlusive") << u("ɡ");
    QTest::newRow("case ignored") << u("CLIC DENTAL") << u("ǀ");
    QTest::newRow("english name") << u("voiceless bilabial fricative") << u("ɸ");
    QTest::newRow("english any order") << u("click lateral") << u("ǁ");
    QTest::newRow("keyword schwa") << u("schwa") << u("ə");
    QTest::newRow("keyword coup de glotte") << u("coup de glotte") << u("ʔ ʕ");
    QTest::newRow("keyword approximante") << u("approximante latérale palatale") << u("ʎ");
    QTest::newRow("stress") << u("accent primaire") << u("ˈ");
    // The hyphen in "pré-fermée" splits it into two words, so "pre" and "fermee" each match a word
    // beginning once accents are ignored.
    QTest::newRow("hyphenated word") << u("pre fermee arrondie") << u("ɪ ʏ ʊ");
    QTest::newRow("devoiced") << u("dévoisé") << u("\u0325 \u030A");
    QTest::newRow("symbol") << u("ʃ") << u("ʃ ɧ");
    QTest::newRow("combining symbol") << u("\u0303") << u("\u0303");
    QTest::newRow("code point U+") << u("U+0283") << u("ʃ");
    QTest::newRow("code point lower") << u("u+283") << u("ʃ");
    QTest::newRow("code point bare") << u("0283") << u("ʃ");
    QTest::newRow("astral code point") << u("U+1DF04") << u("𝼄");
    QTest::newRow("no match") << u("zzyzx") << QString();
    QTest::newRow("one word missing") << u("fricative bilabiale tonale") << QString();
    // "labiale" occurs only inside "bilabiale", and a match in the middle of a word does not
    // count.
    QTest::newRow("inside a word is no match") << u("labiale") << QString();
}

void TestIpaChart::search()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    // The query is parsed once, and matches(i) takes an index into ipaChart().symbols, so found
    // keeps chart order.
    const Phonetics::IpaQuery parsed(query);
    QStringList found;
    for (int i = 0; i < ipaChart().symbols.size(); ++i) {
        if (parsed.matches(i))
            found.append(ipaChart().symbols[i].symbol);
    }
    // The join of an empty list is an empty string, which equals the QString() of the no-match
    // rows.
    QCOMPARE(found.join(QLatin1Char(' ')), expected);
}

void TestIpaChart::filterModel()
{
    Phonetics::IpaChartModel model;
    Phonetics::IpaChartFilter filter;
    filter.setSourceModel(&model);
    // With no query set, the filter lets every row of the model through.
    QCOMPARE(filter.rowCount(), ipaChart().symbols.size());
    filter.setQuery(u("nasale"));
    QStringList found;
    for (int row = 0; row < filter.rowCount(); ++row)
        found.append(filter.index(row, 0).data(Phonetics::IpaChartModel::SymbolRole).toString());
    // "nasale" also matches diacritics and extIPA entries whose names contain that word, listed
    // after the pulmonic nasals in chart order.
    QCOMPARE(found.join(QLatin1Char(' ')), u("m ɱ n ɳ ɲ ŋ ɴ \u0303 𝼇 \u034B"));
    const QModelIndex first = filter.index(0, 0);
    // The tooltip and the accessible text give the French name, while the accessible description
    // gives the symbol itself.
    QCOMPARE(first.data(Qt::ToolTipRole).toString(), u("nasale bilabiale"));
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), u("nasale bilabiale"));
    QCOMPARE(first.data(Qt::AccessibleDescriptionRole).toString(), u("m"));
    filter.setQuery(QString());
    QCOMPARE(filter.rowCount(), ipaChart().symbols.size());
}

void TestIpaChart::soundsHeardAsWritten()
{
    // Each symbol the chart offers to hear, through the real engine: the
    // phonemes it reports it said are the symbol (a length mark may follow).
    Phonetics::SpeechEngine &engine = Phonetics::speechEngine();
    // The whole test is skipped when the engine cannot speak either language, and the skip message
    // gives the engine's reason.
    for (const auto language : {Phonetics::Keyboard::French, Phonetics::Keyboard::English}) {
        const QString reason = engine.unavailableReason(language);
        if (!reason.isEmpty())
            QSKIP(qPrintable(u("espeak-ng unusable here: ") + reason));
    }
    // Said with the nearest sound the voice has, as the keyboards' table says.
    const QSet<QString> nearest = {u("ʀ"), u("ɥ"), u("ɜ"), u("ɑ")};
    int heard = 0;
    for (const Phonetics::IpaSymbol &symbol : ipaChart().symbols) {
        // Symbols for which soundOfSymbol() gives no sound are not spoken or counted.
        const auto sound = Phonetics::soundOfSymbol(symbol.symbol);
        if (!sound)
            continue;
        ++heard;
        QString said;
        // The callback ignores the audio samples and appends the IPA of each reported phoneme to
        // said.
        QVERIFY(engine.synthesize(sound->mnemonics, Phonetics::SpeechEngine::Input::Mnemonics,
                                  sound->language,
                                  [&said](const qint16 *, qsizetype,
                                          const QList<Phonetics::SpeechEngine::Phoneme> &phonemes) {
                                      for (const auto &phoneme : phonemes)
                                          said += phoneme.ipa;
                                      return true;
                                  }));
        // Removes both code points from what was said, so marks reported along with the sound,
        // such as the trailing length mark the comment above allows, do not fail the comparison.
        said.remove(QChar(0x02C8)).remove(QChar(0x02D0));
        if (nearest.contains(symbol.symbol))
            continue;
        QVERIFY2(said == symbol.symbol, qPrintable(symbol.symbol + u(" said ") + said));
    }
    // The keyboards' sounds and the chart's own ones.
    QVERIFY2(heard >= 60, qPrintable(QString::number(heard)));
}

QTEST_MAIN(TestIpaChart)
#include "tst_ipachart.moc"
