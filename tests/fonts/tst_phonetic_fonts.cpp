// SPDX-License-Identifier: GPL-3.0-or-later
// The built phonetic fonts as the program meets them: found by name through
// fontconfig (a private configuration that holds only the build's fonts
// besides the system's), and drawing every key code of the key table as the
// symbol of its sound, with no two codes joined into one glyph.

#include "keyboard/KeyTable.h"
#include "settings/Module1.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

const QString French = QStringLiteral("Ortavine");
const QString English = QStringLiteral("OrtavineGB");

// What each code stands for, written from the sounds of the tooltips, apart
// from the font build's own data file. Codes that are absent stand for
// themselves.
const QHash<QString, QHash<QChar, QString>> &expectedSymbols()
{
    static const QHash<QString, QHash<QChar, QString>> table = {
        {French,
         {{u'é', QStringLiteral("e")}, {u'è', QStringLiteral("ɛ")}, {u'A', QStringLiteral("ɑ")},
          {u'O', QStringLiteral("ɔ")}, {u'U', QStringLiteral("u")}, {u'u', QStringLiteral("y")},
          {u'E', QStringLiteral("ø")}, {u'F', QStringLiteral("œ")}, {u'e', QStringLiteral("ə")},
          {u'C', QStringLiteral("ɛ̃")}, {u'B', QStringLiteral("ɑ̃")}, {u'I', QStringLiteral("ɔ̃")},
          {u'D', QStringLiteral("œ̃")}, {u'H', QStringLiteral("ʃ")}, {u'j', QStringLiteral("ʒ")},
          {u'G', QStringLiteral("ɲ")}, {u'r', QStringLiteral("ʁ")}, {u'R', QStringLiteral("ʀ")},
          {u'J', QStringLiteral("j")}, {u'V', QStringLiteral("ɥ")}, {u'N', QStringLiteral("ŋ")}}},
        {English,
         {{u'F', QStringLiteral("ə")}, {u'A', QStringLiteral("æ")}, {u'o', QStringLiteral("ɒ")},
          {u'x', QStringLiteral("ʊ")}, {u'y', QStringLiteral("ʌ")}, {u'q', QStringLiteral("ɪ")},
          {u'c', QStringLiteral("ɔ")}, {u'à', QStringLiteral("ɑ")}, {u'E', QStringLiteral("ɜ")},
          {u':', QStringLiteral("ː")}, {u'B', QStringLiteral("θ")}, {u'H', QStringLiteral("ʃ")},
          {u'D', QStringLiteral("ð")}, {u'G', QStringLiteral("ʒ")}, {u'C', QStringLiteral("ŋ")}}},
    };
    return table;
}

const QStringList &styles()
{
    static const QStringList list = {QStringLiteral("Regular"), QStringLiteral("Bold"),
                                     QStringLiteral("Italic"), QStringLiteral("BoldItalic")};
    return list;
}

QRawFont openFont(const QString &path)
{
    return QRawFont(path, 24);
}

QRawFont builtFont(const QString &family, const QString &style)
{
    return openFont(QStringLiteral(KLAVORIA_BUILT_FONTS_DIR "/%1-%2.ttf").arg(family, style));
}

QRawFont sourceFont(const QString &style)
{
    return openFont(QStringLiteral(KLAVORIA_SOURCE_FONTS_DIR "/CharisSIL-%1.ttf").arg(style));
}

quint32 glyphOf(const QRawFont &font, char32_t codePoint)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    return glyphs.size() == 1 ? glyphs.first() : 0;
}

quint32 glyphCount(const QRawFont &font)
{
    const QByteArray maxp = font.fontTable("maxp");
    if (maxp.size() < 6)
        return 0;
    return (quint32(quint8(maxp.at(4))) << 8) | quint8(maxp.at(5));
}

// The glyphs that text layout (the same shaping the text field uses) gives
// the text in the family found by name, with the family of every run.
QList<quint32> shapedGlyphs(const QString &text, const QString &family, QStringList *runFamilies)
{
    QFont font(family);
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        glyphs += run.glyphIndexes();
        runFamilies->append(run.rawFont().familyName());
    }
    return glyphs;
}

QStringList codesOf(KeyTable::Keyboard keyboard)
{
    QStringList codes;
    for (const KeyTable::KeyDef &key : KeyTable::Keys) {
        if (key.keyboard != keyboard)
            continue;
        for (const char32_t c : QString::fromUtf8(key.caption).toUcs4()) {
            const QString code = QString::fromUcs4(&c, 1);
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

} // namespace

class TestPhoneticFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontconfigFindsBothFamilies();
    void keyCodesDrawTheirSymbols_data();
    void keyCodesDrawTheirSymbols();
    void nasalVowelsHaveGlyphsOfTheirOwn_data();
    void nasalVowelsHaveGlyphsOfTheirOwn();
    void noTwoCodesAreJoined_data();
    void noTwoCodesAreJoined();
    void otherCharactersKeepTheirGlyphs();
    void unicodeIpaDrawsAsInTheSource_data();
    void unicodeIpaDrawsAsInTheSource();
    void nasalVowelsAsTwoCharacters_data();
    void nasalVowelsAsTwoCharacters();
};

void TestPhoneticFonts::fontconfigFindsBothFamilies()
{
    const QStringList families = QFontDatabase::families();
    QVERIFY(families.contains(French));
    QVERIFY(families.contains(English));
    QCOMPARE(QFontInfo(QFont(French)).family(), French);
    QCOMPARE(QFontInfo(QFont(English)).family(), English);
    for (const QString &family : {French, English}) {
        for (const bool bold : {false, true}) {
            for (const bool italic : {false, true}) {
                QFont font(family);
                font.setBold(bold);
                font.setItalic(italic);
                const QFontInfo info(font);
                QCOMPARE(info.family(), family);
                QCOMPARE(info.bold(), bold);
                QCOMPARE(info.italic(), italic);
            }
        }
    }

    // The program's own check, on the real font list.
    Module1::setInstalledFontSource({});
    QVERIFY(Module1::TestPolices());
    QVERIFY(Module1::Orta);
    QVERIFY(Module1::OrtaGB);
}

void TestPhoneticFonts::keyCodesDrawTheirSymbols_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("caption");
    for (const KeyTable::KeyDef &key : KeyTable::Keys)
        QTest::newRow(key.name) << QString::fromUtf8(key.font) << QString::fromUtf8(key.caption);
}

void TestPhoneticFonts::keyCodesDrawTheirSymbols()
{
    QFETCH(QString, family);
    QFETCH(QString, caption);
    QVERIFY(expectedSymbols().contains(family));
    const QHash<QChar, QString> &symbols = expectedSymbols()[family];

    QList<quint32> expectedRegular;
    for (const QString &style : styles()) {
        const QRawFont built = builtFont(family, style);
        const QRawFont source = sourceFont(style);
        QVERIFY2(built.isValid(), qPrintable(style));
        QVERIFY2(source.isValid(), qPrintable(style));
        for (const QChar code : caption) {
            const QString symbol = symbols.value(code, QString(code));
            const quint32 glyph = glyphOf(built, code.unicode());
            QVERIFY2(glyph != 0, qPrintable(style + u' ' + code));
            if (symbol.size() == 1) {
                QCOMPARE(glyph, glyphOf(source, symbol.at(0).unicode()));
            } else {
                // A nasal vowel: a glyph the source font has no code for.
                QVERIFY2(glyph >= glyphCount(source), qPrintable(style + u' ' + code));
            }
            if (style == QLatin1String("Regular"))
                expectedRegular.append(glyph);
        }
    }

    // Found by name and shaped: one glyph per code, from the phonetic font.
    QStringList runFamilies;
    QCOMPARE(shapedGlyphs(caption, family, &runFamilies), expectedRegular);
    runFamilies.removeDuplicates();
    QCOMPARE(runFamilies, QStringList{family});
}

void TestPhoneticFonts::nasalVowelsHaveGlyphsOfTheirOwn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("base");
    QTest::newRow("C ɛ̃") << QStringLiteral("C") << QStringLiteral("ɛ");
    QTest::newRow("B ɑ̃") << QStringLiteral("B") << QStringLiteral("ɑ");
    QTest::newRow("I ɔ̃") << QStringLiteral("I") << QStringLiteral("ɔ");
    QTest::newRow("D œ̃") << QStringLiteral("D") << QStringLiteral("œ");
}

void TestPhoneticFonts::nasalVowelsHaveGlyphsOfTheirOwn()
{
    QFETCH(QString, code);
    QFETCH(QString, base);
    for (const QString &style : styles()) {
        const QRawFont built = builtFont(French, style);
        const QRawFont source = sourceFont(style);
        const quint32 nasal = glyphOf(built, code.at(0).unicode());
        const quint32 vowel = glyphOf(source, base.at(0).unicode());
        const quint32 tilde = glyphOf(source, U'\u0303');
        QVERIFY(nasal != 0 && vowel != 0 && tilde != 0);
        // Not any glyph the source maps a character to (not the letter itself,
        // not the bare vowel).
        QVERIFY(nasal != glyphOf(source, code.at(0).unicode()));
        QVERIFY(nasal != vowel);

        // Drawn as the vowel with the tilde over it: as wide as the vowel,
        // its outline the vowel's plus the tilde above it, drawn taller (up
        // to twice) from the tilde's own bottom.
        const QRectF nasalBox = built.pathForGlyph(nasal).boundingRect();
        const QRectF vowelBox = source.pathForGlyph(vowel).boundingRect();
        const QRectF tildeBox = source.pathForGlyph(tilde).boundingRect();
        QCOMPARE(built.advancesForGlyphIndexes(QList<quint32>{nasal}),
                 source.advancesForGlyphIndexes(QList<quint32>{vowel}));
        QCOMPARE(nasalBox.bottom(), vowelBox.bottom());
        QVERIFY2(nasalBox.top() <= tildeBox.top()
                     && nasalBox.top() >= tildeBox.top() - tildeBox.height(),
                 qPrintable(style));
        QVERIFY2(tildeBox.bottom() < vowelBox.top() + vowelBox.height() / 2,
                 qPrintable(style));
        QVERIFY(nasalBox.left() <= vowelBox.left() && nasalBox.right() >= vowelBox.right());
    }
}

void TestPhoneticFonts::noTwoCodesAreJoined_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("French") << French << codesOf(KeyTable::Keyboard::French);
    QTest::newRow("English") << English << codesOf(KeyTable::Keyboard::English);
}

void TestPhoneticFonts::noTwoCodesAreJoined()
{
    QFETCH(QString, family);
    QFETCH(QStringList, codes);
    const QRawFont built = builtFont(family, QStringLiteral("Regular"));
    QVERIFY(codes.size() > 20);
    // Every ordered pair, and the usual ligature triples of the source.
    QStringList texts;
    for (const QString &first : codes) {
        for (const QString &second : codes)
            texts.append(first + second);
    }
    texts << QStringLiteral("ffi") << QStringLiteral("ffl");
    for (const QString &text : std::as_const(texts)) {
        QList<quint32> expected;
        for (const QChar c : text)
            expected.append(glyphOf(built, c.unicode()));
        QStringList runFamilies;
        const QList<quint32> shaped = shapedGlyphs(text, family, &runFamilies);
        QVERIFY2(shaped == expected, qPrintable(family + u' ' + text));
    }
}

void TestPhoneticFonts::otherCharactersKeepTheirGlyphs()
{
    const QString others = QStringLiteral("KLMPQSTWXYZcqyàâçêëîïôûù0123456789.,;!?'-ɛɑɔœəʃʒɲʁʀɥŋæɒʊʌɪɜːθðø");
    for (const QString &family : {French, English}) {
        const QHash<QChar, QString> &symbols = expectedSymbols()[family];
        const QStringList codes = codesOf(family == French ? KeyTable::Keyboard::French
                                                     : KeyTable::Keyboard::English);
        for (const QString &style : styles()) {
            const QRawFont built = builtFont(family, style);
            const QRawFont source = sourceFont(style);
            for (const QChar c : others) {
                if (codes.contains(QString(c)) || symbols.contains(c))
                    continue;
                QVERIFY2(glyphOf(built, c.unicode()) == glyphOf(source, c.unicode()),
                         qPrintable(family + u' ' + style + u' ' + c));
            }
        }
    }
}

// Real IPA pasted into the field, or copied back in from "Copier en API
// Unicode": every character that is no code of the font keeps the glyph of
// the font it is drawn from. The letters that are codes are drawn as their
// symbols: written here by hand, from the keyboards.
void TestPhoneticFonts::unicodeIpaDrawsAsInTheSource_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("ipa");       // every character of the keyboard's symbols
    QTest::addColumn<QString>("redrawn");   // those drawn as another symbol...
    QTest::addColumn<QString>("asSymbols"); // ...and as which
    QTest::newRow("Ortavine") << French << QStringLiteral("ieɛaɑɔouyøœə\u0303ptkbdgfsʃvzʒlmnɲʁʀjwɥhŋx[]")
                              << QStringLiteral("euj") << QStringLiteral("əyʒ");
    QTest::newRow("OrtavineGB") << English
                                << QStringLiteral("əæeɒʊʌɪɔuɑiɜaːpftθsʃkmhwbvdðzʒgnljŋr[]()/")
                                << QString() << QString();
}

void TestPhoneticFonts::unicodeIpaDrawsAsInTheSource()
{
    QFETCH(QString, family);
    QFETCH(QString, ipa);
    QFETCH(QString, redrawn);
    QFETCH(QString, asSymbols);
    for (const QString &style : styles()) {
        const QRawFont built = builtFont(family, style);
        const QRawFont source = sourceFont(style);
        for (const QChar c : ipa) {
            const qsizetype at = redrawn.indexOf(c);
            const QChar drawnAs = at < 0 ? c : asSymbols.at(at);
            const quint32 glyph = glyphOf(built, c.unicode());
            QVERIFY2(glyph != 0 && glyph == glyphOf(source, drawnAs.unicode()),
                     qPrintable(family + u' ' + style + u' ' + c));
        }
    }
    // Found by name and shaped: drawn by the phonetic font itself, with no
    // fallback to another font.
    QStringList runFamilies;
    QString text = ipa;
    for (const QChar c : redrawn)
        text.remove(c);
    const QList<quint32> shaped = shapedGlyphs(text, family, &runFamilies);
    runFamilies.removeDuplicates();
    QCOMPARE(runFamilies, QStringList{family});
    QVERIFY(!shaped.contains(0));
}

void TestPhoneticFonts::nasalVowelsAsTwoCharacters_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("nasal");
    for (const QString &family : {French, English}) {
        for (const char *vowel : {"ɛ", "ɑ", "ɔ", "œ"}) {
            const QString nasal = QString::fromUtf8(vowel) + QChar(0x0303);
            QTest::addRow("%s %s", qPrintable(family), qPrintable(nasal)) << family << nasal;
        }
    }
}

// Written as the vowel and U+0303, as "Copier en API Unicode" and
// dictionaries write it: the fonts have no substitution table, so the tilde
// is not drawn as the nasal vowel's own glyph. It must still sit over the
// vowel, where the source font puts it.
void TestPhoneticFonts::nasalVowelsAsTwoCharacters()
{
    QFETCH(QString, family);
    QFETCH(QString, nasal);
    struct Drawn
    {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QRectF vowel, tilde;
        QString family;
    };
    const auto draw = [&nasal](const QString &name) {
        QFont font(name);
        font.setPixelSize(96);
        QTextLayout layout(nasal, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        Drawn drawn;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1)
            return drawn;
        const QRawFont raw = runs.first().rawFont();
        drawn.family = raw.familyName();
        drawn.glyphs = runs.first().glyphIndexes();
        drawn.positions = runs.first().positions();
        if (drawn.glyphs.size() == 2) {
            drawn.vowel = raw.pathForGlyph(drawn.glyphs[0]).boundingRect().translated(drawn.positions[0]);
            drawn.tilde = raw.pathForGlyph(drawn.glyphs[1]).boundingRect().translated(drawn.positions[1]);
        }
        return drawn;
    };
    const Drawn built = draw(family);
    QCOMPARE(built.family, family);
    QCOMPARE(built.glyphs.size(), 2);
    QCOMPARE(built.glyphs[0], glyphOf(builtFont(family, QStringLiteral("Regular")), nasal[0].unicode()));
    QCOMPARE(built.glyphs[1], glyphOf(builtFont(family, QStringLiteral("Regular")), 0x0303));

    // Above the vowel and centred on it...
    QVERIFY2(built.tilde.bottom() <= built.vowel.top() + 2, qPrintable(nasal));
    const qreal offCentre = built.tilde.center().x() - built.vowel.center().x();
    QVERIFY2(qAbs(offCentre) <= built.vowel.width() * 0.15, qPrintable(QString::number(offCentre)));
    // ...exactly where the font they are drawn from puts it.
    const Drawn source = draw(QStringLiteral("Charis SIL"));
    QCOMPARE(source.family, QStringLiteral("Charis SIL"));
    QCOMPARE(source.glyphs.size(), 2);
    QCOMPARE(built.positions, source.positions);
}

QTEST_MAIN(TestPhoneticFonts)
#include "tst_phonetic_fonts.moc"
