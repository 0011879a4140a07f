// SPDX-License-Identifier: GPL-3.0-or-later
// Unicode IPA put in the text from the IPA chart: copies carry it as it is,
// with its fonts; "Écouter" says what the speech engine knows of it and skips
// the rest; "Transcrire" leaves it out of its input; recovery restores it.

#include "support/CannedEngine.h"
#include "support/TestSupport.h"

#include "app/MenuBar1.h"
#include "phonetics/PhonemeMnemonics.h"
#include "phonetics/PhoneticText.h"
#include "phonetics/SpeechText.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"
#include "workspace/PhoneticMimeData.h"
#include "workspace/TextRecovery.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

using Phonetics::Keyboard;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QString Fallbacks = u("'Charis SIL','Doulos SIL','Gentium Plus','DejaVu Sans'");

} // namespace

class TestIpaUnicodeRuns : public QObject
{
    Q_OBJECT

private:
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;

    // "le " in the text font, then "ʃʘa" from the chart, then " chat".
    void fill()
    {
        m_field->setContents(QString());
        m_field->setFocus();
        QTest::keyClicks(m_field, u("le "));
        for (const QString &symbol : {u("ʃ"), u("ʘ"), u("a")})
            m_window->insertIpaSymbol(symbol);
        QTest::keyClicks(m_field, u(" chat"));
    }

private Q_SLOTS:
    void init()
    {
        m_window = TestSupport::openMainWindow();
        m_field = m_window->findChild<ChampTexte *>(u("ChampTexte"));
        fill();
        QCOMPARE(m_field->contents(), u("le ʃʘa chat"));
    }

    void cleanupTestCase() { TestSupport::resetProgramState(); }

    void copiesCarryIt()
    {
        for (const auto symbols :
             {PhoneticMimeData::RichSymbols::Codes, PhoneticMimeData::RichSymbols::Unicode}) {
            QTextCursor all(m_field->document());
            all.select(QTextCursor::Document);
            const PhoneticMimeData data(all, symbols);
            QCOMPARE(data.text(), u("le ʃʘa chat"));
            const QString html = data.html();
            QVERIFY2(html.contains(u("ʃʘa")), qPrintable(html));
            QVERIFY2(html.contains(u("font-family:") + Fallbacks), qPrintable(html));
            // Read back, the run keeps its text and its fonts.
            QTextDocument pasted;
            pasted.setHtml(html);
            QCOMPARE(pasted.toPlainText(), u("le ʃʘa chat"));
            QTextCursor run(&pasted);
            run.setPosition(4);
            QCOMPARE(run.charFormat().fontFamilies().toStringList(), Phonetics::ipaFamilies());
        }
    }

    void listeningSkipsWhatTheEngineLacks()
    {
        const QList<Phonetics::SpeechPart> parts =
            Phonetics::speechOf(*m_field->document(), 0, m_field->document()->characterCount() - 1,
                                Keyboard::French);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].kind, Phonetics::SpeechEngine::Input::Text);
        QCOMPARE(parts[0].input, u("le"));
        // ʘ is no phoneme of the voice: left out, the rest said as phonemes.
        QCOMPARE(parts[1].kind, Phonetics::SpeechEngine::Input::Mnemonics);
        QCOMPARE(parts[1].input, Phonetics::toMnemonics(u("ʃa"), Keyboard::French));
        QCOMPARE(parts[2].kind, Phonetics::SpeechEngine::Input::Text);
        QCOMPARE(parts[2].input, u("chat"));

        // Nothing the voice knows: nothing said, nothing failing.
        m_field->setContents(QString());
        m_window->insertIpaSymbol(u("ʘ"));
        m_window->insertIpaSymbol(u("ǁ"));
        QVERIFY(Phonetics::speechOf(*m_field->document(), 0, 2, Keyboard::French).isEmpty());
    }

    void transcriptionLeavesItOut()
    {
        CannedEngine engine;
        engine.answer(Keyboard::French, u("le"), u("lə"));
        engine.answer(Keyboard::French, u("chat"), u("ʃˈa"));
        m_field->selectAll();
        MenuBar1::instance()->item(u("PhonetiqueTranscrire"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isTranscribing(), 10000);
        for (const QString &asked : engine.asked())
            QVERIFY2(!asked.contains(u("ʃ")) && !asked.contains(u("ʘ")), qPrintable(asked));
        QVERIFY(!engine.asked().isEmpty());
    }

    void recoveryRestoresIt()
    {
        QTextDocument restored;
        TextRecovery::restore(restored, m_field->document()->toHtml());
        QCOMPARE(restored.toPlainText(), u("le ʃʘa chat"));
        for (int position : {4, 5, 6}) {
            QTextCursor run(&restored);
            run.setPosition(position);
            QCOMPARE(run.charFormat().fontFamilies().toStringList(), Phonetics::ipaFamilies());
        }
        QTextCursor text(&restored);
        text.setPosition(2);
        QVERIFY(!Phonetics::isIpaFamilies(text.charFormat().fontFamilies().toStringList()));
    }
};

QTEST_MAIN(TestIpaUnicodeRuns)
#include "tst_ipaunicoderuns.moc"
