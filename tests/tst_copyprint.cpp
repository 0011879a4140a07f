// SPDX-License-Identifier: GPL-3.0-or-later
// "Copier" and "Imprimer": the whole styled text on the clipboard and on paper.

#include "support/TestSupport.h"

#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One word from pdftotext's bounding-box output. The tests treat yMin as the word's top and yMax
// as its bottom, measured down from the top of the page in points.
struct Word
{
    QString text;
    // Declared in the same order as the aggregate initialiser in pdfWords: regex captures 1 to 4
    // fill xMin, yMin, xMax and yMax, and capture 5 fills text.
    qreal xMin, yMin, xMax, yMax;
};

// Words of the first page with their boxes, in points, from pdftotext -bbox.
QList<Word> pdfWords(const QString &pdf)
{
    // Only standard output is read, and the exit code is not checked, so a PDF with no words and a
    // run that printed nothing both give an empty list.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The pattern expects the four attributes in exactly this order. The text is captured as it
    // stands in the HTML, so any entities in it are not decoded. The static regex is compiled once
    // and shared by every call.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    // globalMatch walks the output in document order, so the words come out in the order pdftotext
    // lists them.
    for (const auto &match : word.globalMatch(html))
        words.append({match.captured(5), match.captured(1).toDouble(), match.captured(2).toDouble(),
                      match.captured(3).toDouble(), match.captured(4).toDouble()});
    return words;
}

// Runs a poppler tool with the PDF as its only argument and returns its standard output as UTF-8.
// Standard error and the exit status are ignored.
QString runTool(const QString &tool, const QString &pdf)
{
    QProcess process;
    process.start(tool, {pdf});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Before each test, init opens the main window and finds its text field. The print tests swap the
// print dialog for a hook set through FntrKlavoria::setPrintDialog, so printing goes straight to a
// PDF in m_dir.
class TestCopyPrint : public QObject
{
    Q_OBJECT

private:
    // Set again by init before every test function.
    FntrKlavoria *m_window = nullptr;
    ChampTexte *m_field = nullptr;
    // Holds every PDF printed during the run. It is removed when the test object is destroyed,
    // unless initTestCase turned auto-removal off.
    QTemporaryDir m_dir;

    // Looks the widget up by object name anywhere under the main window, and returns null if no
    // child matches.
    template<typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    // A real mouse click, so the button's clicked handler runs as it would for a user.
    void clickButton(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    // Installs a hook that sends output to a PDF named name in m_dir and returns true, which
    // counts as an accepted dialog. It then clicks "Imprimer" and returns the path whether or not
    // a file was written. The hook stays installed until it is replaced.
    QString printToPdf(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // Captures path by value, because the hook is still called after printToPdf has returned.
        FntrKlavoria::setPrintDialog([path](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        clickButton("BtnImprimer");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keep the printed pages for a look when asked to.
        if (qEnvironmentVariableIsSet("KLAVORIA_KEEP_TEST_OUTPUT")) {
            // With auto-removal off, the directory and its PDFs remain after the run, at the path
            // logged just below.
            m_dir.setAutoRemove(false);
            qInfo("printed pages in %s", qPrintable(m_dir.path()));
        }
    }

    // Runs before each test. The clipboard is first filled with a known text so that copyWholeText
    // can tell when a copy left it untouched.
    void init()
    {
        m_window = TestSupport::openMainWindow();
        m_field = child<ChampTexte>("ChampTexte");
        m_field->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("ancien contenu"));
    }

    // The empty hook lets the system's print dialog come up again, as printDialogProposesNamedFile
    // relies on.
    void cleanupTestCase()
    {
        FntrKlavoria::setPrintDialog({});
        TestSupport::resetProgramState();
    }

    // Each row's field holds length + 2 characters, the two symbols then the 'o's. Example: "four
    // selected from 5" has 10 characters with 5 to 9 selected, yet all 10 are copied and the caret
    // ends at 5. "past the limit" has 256102 characters and copies only the first 256000.
    void copyWholeText_data()
    {
        QTest::addColumn<bool>("unicode");  // "Copier en API Unicode" instead of "Copier"
        QTest::addColumn<int>("length");    // of the ordinary text typed after the symbols
        // anchor and position build the selection before copying; when they are equal there is no
        // selection, only a caret.
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("copied");    // characters expected on the clipboard, -1: untouched
        QTest::addColumn<int>("caret");
        // Both commands take the same text by the same rules.
        for (const bool unicode : {false, true}) {
            // Returns the QTestData reference so each row's further << calls add its columns. The
            // "unicode, " prefix keeps row names unique across the two passes.
            const auto row = [unicode](const char *name) -> QTestData & {
                return QTest::addRow("%s%s", unicode ? "unicode, " : "", name) << unicode;
            };
            row("empty field") << 0 << 0 << 0 << -1 << 0;
            row("caret in the middle") << 8 << 5 << 5 << 10 << 5;
            row("four selected from 5") << 8 << 5 << 9 << 10 << 5;
            row("backward selection") << 8 << 9 << 5 << 10 << 5;
            row("past the limit") << 256100 << 7 << 7 << 256000 << 7;
        }
    }

    void copyWholeText()
    {
        QFETCH(bool, unicode);
        QFETCH(int, length);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(int, copied);
        QFETCH(int, caret);
        // The "empty field" row types nothing, so the copy sees an empty field.
        if (length > 0) {
            // Two phonetic symbols, then ordinary text in the text font.
            QTest::mouseClick(child<QPushButton>("BevelButton25"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>("BevelButton4"), Qt::LeftButton);
            // Sets the font for what is typed next, so only the 'o's get Liberation Serif; the
            // HTML check below relies on this.
            m_field->setSelectionFont(QStringLiteral("Liberation Serif"));
            m_field->replaceSelection(QString(length, QLatin1Char('o')));
        }
        // Setting position with KeepAnchor after anchor gives a backward selection when position
        // is less than anchor, as in the "backward selection" row.
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_field->setTextCursor(cursor);

        // The Unicode copy is triggered by calling the window's slot directly, not through a
        // button.
        if (unicode)
            m_window->CopierAPIUnicode();
        else
            clickButton("BtnCopier");

        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // -1 means no copy should happen, so the text set in init must still be there.
        if (copied < 0) {
            QCOMPARE(mime->text(), QStringLiteral("ancien contenu"));
        } else {
            // Plain-text receivers get the symbols ("H" is ʃ); no flavour
            // that would lose the phonetic fonts or carry the codes.
            QCOMPARE(mime->formats(), QStringList({QStringLiteral("text/plain"), QStringLiteral("text/html")}));
            // The whole text is copied, not just the selection: for length 8, that is 8 + 2 = 10
            // characters.
            QCOMPARE(mime->text().size(), copied);
            QVERIFY(mime->text().startsWith(QStringLiteral("ʃaoo")));
            const QString html = mime->html();
            QVERIFY(html.contains(QStringLiteral("font-family:'Liberation Serif'")));
            // The Unicode copy writes the symbols in the HTML as Unicode in Charis SIL, with no
            // Ortavine. The plain copy keeps the stored codes "Ha" in Ortavine.
            if (unicode) {
                QVERIFY2(html.contains(QStringLiteral(">ʃa<")), qPrintable(html.left(2000)));
                QVERIFY(html.contains(QStringLiteral("font-family:'Charis SIL',")));
                QVERIFY(!html.contains(QStringLiteral("Ortavine")));
            } else {
                QVERIFY2(html.contains(QStringLiteral(">Ha<")), qPrintable(html.left(2000)));
                QVERIFY(html.contains(QStringLiteral("font-family:'Ortavine';")));
            }
        }
        // In every row, copying drops the selection and leaves the caret at the selection's start,
        // the lower of anchor and position.
        QCOMPARE(m_field->textCursor().position(), caret);
        QVERIFY(!m_field->textCursor().hasSelection());
        // Copying never changes the field: it still holds the two symbols and the typed 'o's.
        QCOMPARE(m_field->toPlainText().size(), length > 0 ? length + 2 : 0);
    }

    // Spaces and line breaks are text: "Copier" copies them.
    void copyBlankText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces") << QStringLiteral("   ");
        QTest::newRow("a line break") << QStringLiteral("\n");
        QTest::newRow("both") << QStringLiteral(" \n \n");
    }

    // On an empty field, replaceSelection simply inserts the text, so field and clipboard must
    // both hold it unchanged.
    void copyBlankText()
    {
        QFETCH(QString, text);
        m_field->replaceSelection(text);
        clickButton("BtnCopier");
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), text);
        QCOMPARE(m_field->toPlainText(), text);
    }

    // "Copier" leaves the text scrolled where the user left it.
    void copyKeepsTheView()
    {
        // 300,000 characters in lines, the caret at the start, the view at the end.
        QString text;
        // Lines are added until the text reaches 300000 characters, above the 256000 that a copy
        // takes.
        for (int i = 0; text.size() < 300000; ++i)
            text += QStringLiteral("ligne %1 de la transcription\n").arg(i, 6, 10, QLatin1Char('0'));
        m_field->setPlainText(text);
        m_field->moveCursor(QTextCursor::Start);
        QScrollBar *bar = m_field->verticalScrollBar();
        // Waits until the document's layout gives the scroll bar a range, since scrolling to the
        // end means nothing before that.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        clickButton("BtnCopier");

        // The copy stops at 256000 characters, even though the caret is at the start.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text().size(), 256000);
        QCOMPARE(m_field->textCursor().position(), 0);
        QVERIFY(!m_field->textCursor().hasSelection());
        QCOMPARE(bar->value(), scrolled);
    }

    // Receivers ask for the copy's flavours only when they paste: what they
    // get is still what was selected when "Copier" was clicked.
    void copyIsTakenWhenCopied()
    {
        // Types a phonetic symbol, then "mot". The copy is made and the field is changed before
        // the clipboard is read.
        QTest::mouseClick(child<QPushButton>("BevelButton25"), Qt::LeftButton);
        m_field->replaceSelection(QStringLiteral("mot"));
        m_field->selectAll();
        clickButton("BtnCopier");
        m_field->selectAll();
        m_field->replaceSelection(QStringLiteral("autre chose"));

        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // Plain text gives the symbol as Unicode, while the HTML keeps the stored code "H"
        // followed by "mot".
        QCOMPARE(mime->text(), QStringLiteral("ʃmot"));
        QVERIFY2(mime->html().contains(QStringLiteral(">Hmot<")), qPrintable(mime->html().left(2000)));
        QVERIFY(!mime->html().contains(QStringLiteral("autre")));
        // Asked again, after the HTML: the same text.
        QCOMPARE(mime->text(), QStringLiteral("ʃmot"));
    }

    // The colour and bold set after the symbol apply only to the "mot" typed next.
    void copiedTextPastesWithItsFonts()
    {
        QTest::mouseClick(child<QPushButton>("BevelButton13"), Qt::LeftButton);
        m_field->setSelectionColour(QColor(255, 0, 0));
        m_field->setSelectionBold(true);
        m_field->replaceSelection(QStringLiteral("mot"));
        clickButton("BtnCopier");

        // A plain QTextEdit pastes the HTML flavour, so fonts, colour and weight arrive only if
        // the HTML carries them.
        QTextEdit other;
        other.paste();
        QCOMPARE(other.toPlainText(), QStringLiteral("Cmot"));
        QTextCursor probe(other.document());
        // A cursor's charFormat describes the character before it: position 1 reads "C" and
        // position 3 reads the "o" of "mot".
        probe.setPosition(1);
        QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Ortavine"));
        probe.setPosition(3);
        QCOMPARE(probe.charFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    }

    void printedPage()
    {
        // Each print test that reads the PDF skips when its poppler tool is absent, rather than
        // failing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // Forty short paragraphs at 24 points: far more than 720 points.
        QTest::mouseClick(child<QPushButton>("BevelButton25"), Qt::LeftButton);
        // Size and font apply to what is typed after the symbol: "Tout" and every "ligneN" line,
        // in 24-point Liberation Sans.
        m_field->setSelectionFont(QStringLiteral("Liberation Sans"));
        m_field->setSelectionSize(24);
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("ligne%1").arg(i);
        // QTextDocument treats QChar::ParagraphSeparator as a paragraph break, so each "ligneN"
        // becomes its own paragraph.
        m_field->replaceSelection(QStringLiteral("Tout ") + lines.join(QChar::ParagraphSeparator));

        const QString pdf = printToPdf(QStringLiteral("page.pdf"));

        // Exactly one page, even though the text runs far past one page's height.
        QVERIFY(runTool(QStringLiteral("pdfinfo"), pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // pdffonts lists the fonts embedded in the PDF: both the phonetic font and the text font
        // must appear.
        const QString fonts = runTool(QStringLiteral("pdffonts"), pdf);
        QVERIFY2(fonts.contains(QStringLiteral("Ortavine")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));

        const QList<Word> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        // The text's top-left corner: the leftmost and topmost word boxes.
        qreal left = 1e9;
        qreal top = 1e9;
        for (const Word &word : words) {
            left = qMin(left, word.xMin);
            top = qMin(top, word.yMin);
        }
        // Both edges must lie within 1 point of 10, the margin the printout keeps from the paper's
        // edge.
        QVERIFY2(qAbs(left - 10) <= 1, qPrintable(QString::number(left)));
        QVERIFY2(qAbs(top - 10) <= 1, qPrintable(QString::number(top)));

        // Only whole lines that end within 720 points of the top.
        QStringList printed;
        // Every word's bottom must be at or above 10 + 720 = 730 points, so no line is cut off at
        // the foot of the page.
        for (const Word &word : words) {
            QVERIFY2(word.yMax <= 10 + 720, qPrintable(QStringLiteral("%1 ends at %2").arg(word.text).arg(word.yMax)));
            printed << word.text;
        }
        QVERIFY(printed.contains(QStringLiteral("ligne2")));
        QVERIFY(printed.contains(QStringLiteral("ligne20")));
        QVERIFY(!printed.contains(QStringLiteral("ligne40")));
        // The highest N among the printed "ligneN" words; mid(5) drops "ligne", so "ligne26" gives
        // 26.
        int last = 0;
        for (const QString &text : printed) {
            if (text.startsWith(QStringLiteral("ligne")))
                last = qMax(last, text.mid(5).toInt());
        }
        // Each 24-point line is about 27.6 points high: 26 of them fit.
        QVERIFY2(last >= 24 && last <= 27, qPrintable(QString::number(last)));
    }

    // A paragraph longer than a line wraps at the 504-point width: its lines
    // end near the right edge, 10 + 504 points from the paper's edge.
    void longParagraphWraps()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // With a single unbroken word, the line breaks depend only on the width, at 70 letters per
        // line.
        m_field->setSelectionFont(QStringLiteral("Liberation Mono"));
        m_field->setSelectionSize(12);
        // Monospaced 12-point letters are 7.2 points wide: exactly 70 of
        // them fill a line of a word too long for one.
        m_field->replaceSelection(QString(1400, QLatin1Char('x')));

        // 1400 letters at 70 per line make 20 lines, hence at least 20 words.
        const QList<Word> printed = pdfWords(printToPdf(QStringLiteral("wrapped.pdf")));
        QVERIFY(printed.size() >= 20);
        qreal right = 0;
        for (const Word &word : printed) {
            // No line may end past 10 + 504 = 514 points, with 1 point of tolerance; the widest
            // must reach 513.
            QVERIFY2(word.xMax <= 514 + 1, qPrintable(QStringLiteral("%1 ends at %2").arg(word.text).arg(word.xMax)));
            right = qMax(right, word.xMax);
        }
        QVERIFY2(right >= 514 - 1, qPrintable(QString::number(right)));
    }

    // Printing an empty field still yields one page, and pdftotext finds no words on it.
    void emptyFieldPrintsAnEmptyPage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        const QString pdf = printToPdf(QStringLiteral("empty.pdf"));
        QVERIFY(runTool(QStringLiteral("pdfinfo"), pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QVERIFY(pdfWords(pdf).isEmpty());
    }

    // A hook that returns false acts as a cancelled dialog. It records the job's document name
    // before printing is called off.
    void printJobNamedKlavoria()
    {
        QString named;
        FntrKlavoria::setPrintDialog([&named](QPrinter &printer) {
            named = printer.docName();
            return false;
        });
        clickButton("BtnImprimer");
        QCOMPARE(named, QStringLiteral("Klavoria"));
    }

    // The system's own dialog proposes a file to print to, not a folder: Qt
    // names it after the document only under X11.
    void printDialogProposesNamedFile()
    {
        // An empty hook brings up the real QPrintDialog, which runs its own modal loop inside the
        // click.
        FntrKlavoria::setPrintDialog({});
        QString proposed;
        bool shown = false;
        // The timer fires from inside the dialog's event loop, since clickButton does not return
        // while the dialog is open. It polls every 20 ms for the dialog.
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QPrintDialog *>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                shown = true;
                // Looks for the dialog's file-name field by its object name. If it is not there,
                // proposed stays empty and the file-name check below fails.
                if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                    proposed = file->text();
                watch.stop();
                // Stopping the timer first keeps it from firing again. Rejecting the dialog ends
                // its loop, so clickButton returns.
                dialog->reject();
            }
        });
        watch.start();
        clickButton("BtnImprimer"); // returns once the dialog is closed
        QVERIFY(shown);
        const QFileInfo file(proposed);
        QCOMPARE(file.fileName(), QStringLiteral("Klavoria.pdf"));
        // The proposed file's folder must exist: a bare file name with no usable folder does not
        // pass.
        QVERIFY2(file.dir().exists(), qPrintable(proposed));
    }

    // The hook gives a PDF path but returns false, so printing is cancelled: no file is written
    // and the field keeps its text.
    void cancelledPrintWritesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("never.pdf"));
        FntrKlavoria::setPrintDialog([path](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return false;
        });
        m_field->replaceSelection(QStringLiteral("texte"));
        clickButton("BtnImprimer");
        QVERIFY(!QFile::exists(path));
        QCOMPARE(m_field->toPlainText(), QStringLiteral("texte"));
    }
};

QTEST_MAIN(TestCopyPrint)
#include "tst_copyprint.moc"
