// SPDX-License-Identifier: GPL-3.0-or-later
// The phonetic keyboard: where every key stands, what a click types, and the
// switch between the French and English keyboards.

#include "support/TestSupport.h"

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>

namespace {

// The layout rule, written out independently of the program's key table:
// each group is a list of rows; a row lists its keys left to right.
struct GroupRule
{
    // The delimiter strips have no caption; keyPlaces compares it with the key's parent group box
    // title.
    QString caption;       // the group box caption, empty for a delimiter strip
    // Top edge of each row, one entry per element of rows.
    QList<int> rowTops;
    // One entry per row; rows in the same group can start at different lefts.
    QList<int> firstLefts; // left of the first key of each row
    // Every key of a group shares this size.
    QSize keySize;
    // Object names of the keys, row by row, from left to right.
    QList<QStringList> rows;
    // Parallel to rows: the caption expected on each key.
    QList<QStringList> captions;
};

// Distance between the left edges of neighbouring keys in a row: a 40-wide key plus 12 of gap.
constexpr int Pitch = 52;

// Inclusive range: names(1, 5) gives BevelButton1 to BevelButton5.
QStringList names(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("BevelButton%1").arg(i);
    return list;
}

// Splits on single spaces, so a two-character caption such as "tH" stays one key.
QStringList chars(const QString &spaced)
{
    return spaced.split(QLatin1Char(' '));
}

// The French groups come first, then the English ones. Keys 41 to 89 belong to the English groups.
QList<GroupRule> layoutRules()
{
    const QSize square(40, 40);
    const QSize flat(40, 32);
    return {
        {QStringLiteral("Voyelles"), {245, 296, 347, 398}, {36, 62, 88, 62}, square,
         {names(1, 5), names(6, 9), names(10, 12), names(13, 16)},
         {chars(QStringLiteral("i é è a A")), chars(QStringLiteral("O o U u")),
          chars(QStringLiteral("E F e")), chars(QStringLiteral("C B I D"))}},
        {QStringLiteral("Consonnes"), {245, 289, 333}, {378, 378, 378}, flat,
         {names(17, 22), names(23, 28), names(29, 34)},
         {chars(QStringLiteral("p t k b d g")), chars(QStringLiteral("f s H v z j")),
          chars(QStringLiteral("l m n G r R"))}},
        {QStringLiteral("Semi-consonnes"), {405}, {366}, flat, {names(35, 37)},
         {chars(QStringLiteral("J w V"))}},
        {QStringLiteral("Autres"), {405}, {544}, flat, {names(38, 40)},
         {chars(QStringLiteral("h N x"))}},
        {QString(), {470}, {36}, flat,
         {{QStringLiteral("BtnCrochetG"), QStringLiteral("BtnCrochetD")}},
         {chars(QStringLiteral("[ ]"))}},
        {QStringLiteral("Vowels"), {245, 296, 347, 398}, {36, 36, 36, 36}, square,
         {names(41, 45), names(52, 56), names(63, 67), names(74, 78)},
         {chars(QStringLiteral("F A e o x")), chars(QStringLiteral("qF eq Fx y q")),
          chars(QStringLiteral("c: u: xF cq ax")), chars(QStringLiteral("à: i: E: eF aq"))}},
        {QStringLiteral("Consonants"), {245, 296, 347, 398}, {378, 378, 378, 378}, square,
         {names(46, 51), names(57, 62), names(68, 73), names(79, 84)},
         {chars(QStringLiteral("p f t B tH s")), chars(QStringLiteral("H k m h w b")),
          chars(QStringLiteral("v d D dG z G")), chars(QStringLiteral("g n l j C r"))}},
        {QString(), {470}, {36}, flat, {names(85, 89)}, {chars(QStringLiteral("[ ] ) ( /"))}},
    };
}

// Same offset + 1 rule as the cursor's charFormat. value(0) gives an empty string when no family
// is set.
QString familyAt(const QTextDocument *document, int offset)
{
    // QTextCursor takes a non-const document; the cursor here only reads.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(offset + 1);
    return cursor.charFormat().fontFamilies().toStringList().value(0);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    QPushButton *key(const QString &name) const
    {
        return m_window->findChild<QPushButton *>(name);
    }

    // A token "@Fra" or "@Ang" selects a keyboard; any other is a key name.
    void click(const QString &token)
    {
        // "@Fra" clicks the radio button "BtnPolFra", and "@Ang" clicks "BtnPolAng".
        if (token.startsWith(QLatin1Char('@'))) {
            const QString radio = QStringLiteral("BtnPol") + token.mid(1);
            QTest::mouseClick(m_window->findChild<QRadioButton *>(radio), Qt::LeftButton);
            return;
        }
        QPushButton *button = key(token);
        // A key on the hidden keyboard page cannot be clicked, so visibility is required as well
        // as existence.
        QVERIFY2(button && button->isVisible(), qPrintable(token));
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    // One main window serves the whole test case; init resets its state between tests.
    void initTestCase()
    {
        m_window = TestSupport::openMainWindow();
        m_field = m_window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
    }

    void init()
    {
        // Each test starts with an empty field on the French keyboard, whatever the previous test
        // left. Focus may arrive late, hence QTRY_VERIFY.
        m_field->clear();
        click(QStringLiteral("@Fra"));
        m_field->setFocus();
        QTRY_VERIFY(m_field->hasFocus());
    }

    void cleanupTestCase() { TestSupport::resetProgramState(); }

    // The expected rectangle is firstLefts[row] + Pitch * place across and rowTops[row] down. For
    // example, BevelButton19 (Consonnes row 0, place 2) is at 378 + 104 = 482, top 245, size 40 by
    // 32.
    void keyPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("groupCaption");
        for (const GroupRule &group : layoutRules()) {
            for (int row = 0; row < group.rows.size(); ++row) {
                for (int place = 0; place < group.rows[row].size(); ++place) {
                    const QString &name = group.rows[row][place];
                    const QRect expected(QPoint(group.firstLefts[row] + Pitch * place, group.rowTops[row]),
                                         group.keySize);
                    QTest::newRow(qPrintable(name)) << name << expected << group.captions[row][place]
                                                    << group.caption;
                }
            }
        }
    }

    void keyPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        QFETCH(QString, caption);
        QFETCH(QString, groupCaption);
        const QPushButton *button = key(name);
        QVERIFY(button);
        QCOMPARE(TestSupport::contentRect(button), expected);
        QCOMPARE(button->text(), caption);
        // Keys take no focus, so a click leaves the caret in the field; clicksType checks that the
        // field keeps focus.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->font().pixelSize(), 24);
        // A key whose parent is not a group box is compared with an empty caption, as the
        // delimiter strips are.
        const QGroupBox *box = qobject_cast<QGroupBox *>(button->parentWidget());
        QCOMPARE(box ? box->title() : QString(), groupCaption);
        // The delimiter strips show no tooltip; every sound key has its example word.
        QCOMPARE(button->toolTip().isEmpty(), groupCaption.isEmpty());
    }

    // Each key's example word, as the keyboards are documented for users:
    // key number, tooltip; the delimiter strips have none.
    void tooltips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tooltip");
        // Keys 85 to 89 and the two bracket keys are expected to have an empty tooltip.
        static const char *const Tooltips[][2] = {
            {"1", "sour(i)s"}, {"2", "m(é)tro"}, {"3", "r(ei)ne"}, {"4", "s(a)c"}, {"5", "p(â)te"},
            {"6", "p(o)mme"}, {"7", "vél(o)"}, {"8", "p(ou)le"}, {"9", "l(u)ne"}, {"10", "f(eu)"},
            {"11", "fl(eu)r"}, {"12", "r(e)garder"}, {"13", "p(ein)ture"}, {"14", "j(am)be"},
            {"15", "ball(on)"}, {"16", "parf(um)"}, {"17", "(p)ile"}, {"18", "(t)able"},
            {"19", "(c)adeau"}, {"20", "(b)allon"}, {"21", "(d)ent"}, {"22", "(g)âteau"},
            {"23", "(f)umée"}, {"24", "(c)itron"}, {"25", "(ch)at"}, {"26", "(v)alise"},
            {"27", "mai(s)on"}, {"28", "(g)irafe"}, {"29", "(l)une"}, {"30", "(m)ur"}, {"31", "(n)id"},
            {"32", "li(gn)e"}, {"33", "(r)ue"}, {"34", "(r)ue"}, {"35", "sole(il)"}, {"36", "p(oi)sson"},
            {"37", "h(u)ile"}, {"38", "(h)op"}, {"39", "campi(ng)"}, {"40", "(j)ota"},
            {"41", "(a)rrive"}, {"42", "(a)pple"}, {"43", "m(e)n"}, {"44", "g(o)t"}, {"45", "g(oo)d"},
            {"46", "(p)ark"}, {"47", "(f)ace"}, {"48", "(t)ime"}, {"49", "(th)ing"},
            {"50", "(ch)urch"}, {"51", "(s)ee"}, {"52", "b(ee)r"}, {"53", "f(a)ce"}, {"54", "g(o)"},
            {"55", "c(u)t"}, {"56", "s(i)t"}, {"57", "(sh)oe"}, {"58", "(c)at"}, {"59", "(m)ake"},
            {"60", "(h)ere"}, {"61", "a(w)ay"}, {"62", "(b)e"}, {"63", "sp(o)rt"}, {"64", "y(ou)"},
            {"65", "s(u)re"}, {"66", "(oi)l"}, {"67", "(ou)t"}, {"68", "(v)ery"}, {"69", "(d)og"},
            {"70", "(th)ese"}, {"71", "(j)uice"}, {"72", "(z)oo"}, {"73", "vi(s)ion"}, {"74", "c(a)r"},
            {"75", "s(ea)t"}, {"76", "g(i)rl"}, {"77", "(ai)r"}, {"78", "l(i)ne"}, {"79", "(g)o"},
            {"80", "(n)ame"}, {"81", "(l)ive"}, {"82", "(y)ellow"}, {"83", "s(in)g"}, {"84", "(r)ide"},
            {"85", ""}, {"86", ""}, {"87", ""}, {"88", ""}, {"89", ""},
        };
        for (const auto &row : Tooltips)
            QTest::newRow(row[0]) << QStringLiteral("BevelButton%1").arg(QLatin1String(row[0]))
                                  << QString::fromUtf8(row[1]);
        QTest::newRow("BtnCrochetG") << QStringLiteral("BtnCrochetG") << QString();
        QTest::newRow("BtnCrochetD") << QStringLiteral("BtnCrochetD") << QString();
    }

    void tooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, tooltip);
        const QPushButton *button = key(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tooltip);
    }

    // A key over selected 36-point text keeps that size: a key sets only
    // the font.
    void keyClickKeepsSize_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("over a selection") << true;
        QTest::newRow("after the text") << false;
    }

    // Text is typed at 36 points, then one key is clicked either over the whole selection or after
    // the text. The key's character must carry the key font and still be 36 points.
    void keyClickKeepsSize()
    {
        QFETCH(bool, selection);
        m_field->setSelectionSize(36);
        m_field->replaceSelection(QStringLiteral("mots"));
        if (selection)
            m_field->selectAll();
        click(QStringLiteral("BevelButton1"));
        // Over the selection, the key's character replaces "mots" at offset 0; otherwise it
        // follows the text at offset 4.
        const int offset = selection ? 0 : 4;
        QCOMPARE(familyAt(m_field->document(), offset), QStringLiteral("Ortavine"));
        QTextCursor probe(m_field->document());
        probe.setPosition(offset + 1);
        QCOMPARE(probe.charFormat().fontPointSize(), 36.0);
    }

    void keyFontsFollowTheirKeyboard()
    {
        const QList<QPushButton *> keys = m_window->findChildren<QPushButton *>(
            QRegularExpression(QStringLiteral("^(BevelButton\\d+|BtnCrochet[GD])$")));
        // 89 numbered keys plus the two bracket keys.
        QCOMPARE(keys.size(), 91);
        for (const QPushButton *button : keys) {
            const int number = button->objectName().mid(11).toInt(); // 0 for BtnCrochet*
            // Keys numbered 41 and above are the English keyboard and use OrtavineGB; the others,
            // the brackets included, use Ortavine.
            const QString font = number >= 41 ? QStringLiteral("OrtavineGB") : QStringLiteral("Ortavine");
            QCOMPARE(button->font().family(), font);
        }
    }

    void clicksType_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("text");
        // One font per UTF-16 character: "à:dG" comes from two keys but has four characters, so
        // four fonts are listed.
        QTest::addColumn<QStringList>("fonts"); // one per character

        const QString fr = QStringLiteral("Ortavine");
        const QString en = QStringLiteral("OrtavineGB");
        QTest::newRow("french vowels") << QStringList{QStringLiteral("BevelButton1"), QStringLiteral("BevelButton2"),
                                                      QStringLiteral("BevelButton16")}
                                       << QStringLiteral("iéD") << QStringList{fr, fr, fr};
        // French key 11 and English key 41 type the same code "F"; only the font tells them apart.
        QTest::newRow("same code, two fonts")
            << QStringList{QStringLiteral("BevelButton11"), QStringLiteral("@Ang"), QStringLiteral("BevelButton41")}
            << QStringLiteral("FF") << QStringList{fr, en};
        QTest::newRow("two-character codes")
            << QStringList{QStringLiteral("@Ang"), QStringLiteral("BevelButton74"), QStringLiteral("BevelButton71")}
            << QStringLiteral("à:dG") << QStringList{en, en, en, en};
        QTest::newRow("delimiters around a word")
            << QStringList{QStringLiteral("BtnCrochetG"), QStringLiteral("BevelButton25"), QStringLiteral("BevelButton4"),
                           QStringLiteral("BtnCrochetD")}
            << QStringLiteral("[Ha]") << QStringList{fr, fr, fr, fr};
        QTest::newRow("english strip order")
            << QStringList{QStringLiteral("@Ang"), QStringLiteral("BevelButton87"), QStringLiteral("BevelButton88"),
                           QStringLiteral("BevelButton89")}
            << QStringLiteral(")(/") << QStringList{en, en, en};
        QTest::newRow("r and R keep their own codes")
            << QStringList{QStringLiteral("BevelButton33"), QStringLiteral("BevelButton34")} << QStringLiteral("rR")
            << QStringList{fr, fr};
    }

    void clicksType()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, text);
        QFETCH(QStringList, fonts);
        for (const QString &token : clicks)
            click(token);
        // Beyond the text and fonts, the caret must end after the text with no selection, and the
        // field must keep focus.
        QCOMPARE(m_field->toPlainText(), text);
        for (int i = 0; i < text.size(); ++i)
            QCOMPARE(familyAt(m_field->document(), i), fonts[i]);
        QCOMPARE(m_field->textCursor().position(), text.size());
        QVERIFY(!m_field->textCursor().hasSelection());
        QVERIFY(m_field->hasFocus());
    }

    void clickReplacesSelection_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The caret ends one place past where the selection or caret began, after the single
        // inserted code. A backward selection gives the same result as a forward one.
        QTest::newRow("caret in the middle") << 3 << 3 << QStringLiteral("abcHdef") << 4;
        QTest::newRow("forward selection") << 1 << 4 << QStringLiteral("aHef") << 2;
        QTest::newRow("backward selection") << 4 << 1 << QStringLiteral("aHef") << 2;
        QTest::newRow("everything") << 0 << 6 << QStringLiteral("H") << 1;
    }

    void clickReplacesSelection()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        // Typed through keystrokes, so "abcdef" keeps the field's text font; the neighbour check
        // relies on this.
        QTest::keyClicks(m_field, QStringLiteral("abcdef"));
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);

        click(QStringLiteral("BevelButton25"));

        QCOMPARE(m_field->toPlainText(), expected);
        QCOMPARE(m_field->textCursor().position(), caret);
        // The inserted character carries the key font, while a following neighbour keeps the text
        // font.
        QCOMPARE(familyAt(m_field->document(), caret - 1), QStringLiteral("Ortavine"));
        // The neighbours keep the text font.
        if (caret < expected.size())
            QVERIFY(familyAt(m_field->document(), caret) != QStringLiteral("Ortavine"));
        QVERIFY(m_field->hasFocus());
    }

    // The key's replacement of the selection undoes in one step, bringing back both "ab" and its
    // text font.
    void keyClickIsOneUndoStep()
    {
        QTest::keyClicks(m_field, QStringLiteral("ab"));
        m_field->selectAll();
        click(QStringLiteral("BevelButton1"));
        QCOMPARE(m_field->toPlainText(), QStringLiteral("i"));
        m_field->undo();
        QCOMPARE(m_field->toPlainText(), QStringLiteral("ab"));
        QVERIFY(familyAt(m_field->document(), 0) != QStringLiteral("Ortavine"));
    }

    // Clicking the radio button already selected changes nothing, so every row ends on the page of
    // its last click.
    void radioButtonsSwitchBothPanels_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("page");
        QTest::newRow("english") << QStringList{QStringLiteral("@Ang")} << 1;
        QTest::newRow("back to french") << QStringList{QStringLiteral("@Ang"), QStringLiteral("@Fra")} << 0;
        QTest::newRow("french again") << QStringList{QStringLiteral("@Fra")} << 0;
        QTest::newRow("english twice") << QStringList{QStringLiteral("@Ang"), QStringLiteral("@Ang")} << 1;
    }

    void radioButtonsSwitchBothPanels()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, page);
        for (const QString &token : clicks)
            click(token);
        const auto *panel1 = m_window->findChild<QStackedWidget *>(QStringLiteral("PagePanel1"));
        const auto *panel2 = m_window->findChild<QStackedWidget *>(QStringLiteral("PagePanel2"));
        // Both stacked panels follow the same keyboard choice.
        QCOMPARE(panel1->currentIndex(), page);
        QCOMPARE(panel2->currentIndex(), page);
        QCOMPARE(key(QStringLiteral("BevelButton1"))->isVisible(), page == 0);
        QCOMPARE(key(QStringLiteral("BevelButton41"))->isVisible(), page == 1);
        QCOMPARE(key(QStringLiteral("BtnCrochetG"))->isVisible(), page == 0);
        QCOMPARE(key(QStringLiteral("BevelButton85"))->isVisible(), page == 1);
        // Switching keyboards types nothing into the field.
        QVERIFY(m_field->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
