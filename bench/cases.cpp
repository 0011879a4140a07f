// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process benchmarks: each case times the program's own path and the
// plain Qt doing the same work, alternately (A B A B) in the same process, so
// that the drift of a busy machine touches both alike.
//
//   klavoria_bench --case NAME [--reps N] [--warmup N] [--chars N]
//
// Prints "RESULT <case> <program median ms> <baseline median ms> <median of
// the pair ratios>" and a few "INFO" lines about the fixture.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "keyboard/KeyTable.h"
#include "phonetics/PhoneticText.h"
#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "phonetics/IpaChart.h"
#include "windows/FntrPreferences.h"
#include "windows/FntrTableauAPI.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextRecovery.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr QPoint FieldPlace(20, 69);
constexpr QSize FieldSize(680, 130);
constexpr QSize ContentSize(720, 520);
constexpr QPoint BaselinePlace(760, 0); // beside the main window, never over it

// Smaller fixtures for profiling under valgrind (--chars N); 0 keeps the
// sizes of the cases.
int charactersOverride = 0;
int fixtureSize(int characters)
{
    return charactersOverride > 0 ? charactersOverride : characters;
}

// What one side runs in a sample, and what it does untimed just before.
struct Side
{
    std::function<void()> prepare = [] {};
    std::function<void()> run;
};

void settle()
{
    // Layout, repaint and flush to the screen belong to the cost of an action.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keys and clicks reach a field that has the keyboard focus, and only then
// does Qt keep the input method informed: give it to the side about to run.
void focusField(QWidget *field)
{
    QApplication::setActiveWindow(field->window());
    field->setFocus(Qt::OtherFocusReason);
    settle();
}

// A window counts as open once the display has exposed it and it is painted.
void waitExposed(QWidget *window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())
           && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One instantiation per side, so that a profile tells their costs apart.
template<char Which>
[[gnu::noinline]] double timeRun(const std::function<void()> &run)
{
    // Keeps the two bodies apart, or the linker folds them into one.
    static volatile char side;
    side = Which;
    (void)side;
    QElapsedTimer timer;
    timer.start();
    run();
    settle();
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(const char *name, const Side &program, const Side &baseline, int reps, int warmup)
{
    std::vector<double> a, b, ratios;
    for (int i = 0; i < warmup + reps; ++i) {
        program.prepare();
        const double ta = timeRun<'A'>(program.run);
        baseline.prepare();
        const double tb = timeRun<'B'>(baseline.run);
        if (i < warmup)
            continue;
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(ta / tb);
    }
    std::printf("RESULT %s %.4f %.4f %.3f\n", name, median(a), median(b), median(ratios));
    std::fflush(stdout);
}

// A transcription as users write it: French words in the text font, now and
// then a run of phonetic codes in "Ortavine", a paragraph every few words.
void fillMixed(QTextEdit *field, int characters, int wordsPerParagraph = 12)
{
    static const char *const Words[] = {"le", "petit", "chat", "dort", "sur", "la", "fenêtre",
                                        "quand", "il", "pleut", "beaucoup", "été", "dehors"};
    QStringList codes;
    for (const KeyTable::KeyDef &key : KeyTable::Keys) {
        if (key.panel == KeyTable::Panel::Keys && key.keyboard == KeyTable::Keyboard::French)
            codes.append(QString::fromUtf8(key.caption));
    }

    // Built apart and inserted at once: a shown field would lay out every word.
    QTextDocument built;
    built.setDefaultFont(field->document()->defaultFont());
    QTextCursor cursor(&built);
    QTextCharFormat text = field->currentCharFormat();
    text.setFontFamilies({Module1::PoliceTexte.isEmpty() ? QStringLiteral("Helvetica")
                                                         : Module1::PoliceTexte});
    text.setFontPointSize(12);
    QTextCharFormat phonetic = text;
    phonetic.setFontFamilies({QString::fromUtf8(Module1::FrenchPhoneticFont)});

    int count = 0;
    int word = 0;
    while (count < characters) {
        QString piece;
        QTextCharFormat format = text;
        if (word % 4 == 3) {
            for (int i = 0; i < 3 + word % 4; ++i)
                piece += codes.at((word * 7 + i * 13) % codes.size());
            format = phonetic;
        } else {
            piece = QString::fromUtf8(Words[(word * 5) % std::size(Words)]);
        }
        piece.truncate(characters - count);
        cursor.insertText(piece, format);
        count += int(piece.size());
        ++word;
        if (count < characters) {
            if (word % wordsPerParagraph == 0)
                cursor.insertBlock();
            else
                cursor.insertText(QStringLiteral(" "), text);
            ++count;
        }
    }
    QTextCursor all(field->document());
    all.select(QTextCursor::Document);
    all.insertFragment(QTextDocumentFragment(&built));
    field->document()->clearUndoRedoStacks();
    field->moveCursor(QTextCursor::End);
    // Lay the whole text out now, not while a sample is timed.
    field->document()->documentLayout()->documentSize();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

// The plain Qt counterpart of the text field, at the same place in a window
// of the same size, so that repainting it costs the same.
class PlainField
{
public:
    PlainField()
        : m_window(std::make_unique<QMainWindow>())
    {
        auto *content = new QWidget(m_window.get());
        content->setFixedSize(ContentSize);
        m_window->setCentralWidget(content);
        m_field = new QTextEdit(content);
        m_field->setGeometry(QRect(FieldPlace, FieldSize));
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSize(12);
        m_field->setFont(font);
        m_field->document()->setDefaultFont(font);
        m_window->move(BaselinePlace);
        m_window->show();
    }

    QTextEdit *get() const { return m_field; }
    QTextEdit *operator->() const { return m_field; }

private:
    std::unique_ptr<QMainWindow> m_window;
    QTextEdit *m_field = nullptr;
};

// What a key click does, in plain Qt: the code in the phonetic font.
void plainKeyClick(QTextEdit *plain, const QString &code)
{
    QTextCursor cursor = plain->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setFontFamilies({QString::fromUtf8(Module1::FrenchPhoneticFont)});
    cursor.insertText(code, format);
    plain->setTextCursor(cursor);
}

FntrKlavoria *openMainWindow()
{
    Module1::TestPolices();
    Module1::LirePrefs();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->move(0, 0);
    window->showFront();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return window;
}

ChampTexte *champTexte(FntrKlavoria *window)
{
    return window->findChild<ChampTexte *>(QStringLiteral("ChampTexte"));
}

void sendKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void keyClickCase(int reps, int warmup)
{
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(100000));
    auto *key = window->findChild<QPushButton *>(QStringLiteral("BevelButton1"));
    const QString code = key->text();

    const PlainField plain;
    fillMixed(plain.get(), fixtureSize(100000));

    measure("keyclick",
            Side{.prepare = [field] { focusField(field); }, .run = [key] { key->click(); }},
            Side{.prepare = [&plain] { focusField(plain.get()); },
                 .run = [&plain, code] { plainKeyClick(plain.get(), code); }},
            reps, warmup);
}

// A letter typed after letters, the common case; or right after a phonetic
// key, where the toolbar turns the insertion back to the text font. Plain Qt
// would keep the phonetic font there: to do the same work it merges the
// toolbar's attributes, once, before the key.
void typedCase(int reps, int warmup, bool afterPhoneticKey)
{
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(100000));
    auto *key = window->findChild<QPushButton *>(QStringLiteral("BevelButton1"));
    const PlainField plain;
    fillMixed(plain.get(), fixtureSize(100000));

    measure(afterPhoneticKey ? "typedafterkey" : "typed",
            Side{.prepare =
                     [=] {
                         focusField(field);
                         if (afterPhoneticKey) {
                             key->click();
                             settle();
                         }
                     },
                 .run = [field] { sendKey(field, Qt::Key_A, QStringLiteral("a")); }},
            Side{.prepare =
                     [&plain, afterPhoneticKey] {
                         focusField(plain.get());
                         if (afterPhoneticKey) {
                             QTextCursor cursor = plain->textCursor();
                             QTextCharFormat format = cursor.charFormat();
                             format.setFontFamilies(
                                 {QString::fromUtf8(Module1::FrenchPhoneticFont)});
                             cursor.insertText(QStringLiteral("i"), format);
                             plain->setTextCursor(cursor);
                             settle();
                         }
                     },
                 .run =
                     [&plain, afterPhoneticKey] {
                         if (afterPhoneticKey) {
                             QTextCharFormat toolbar;
                             toolbar.setFontFamilies({Module1::PoliceTexte});
                             toolbar.setFontPointSize(12);
                             toolbar.setFontWeight(QFont::Normal);
                             toolbar.setFontItalic(false);
                             toolbar.setFontUnderline(false);
                             toolbar.setForeground(QColor(1, 1, 1));
                             plain->mergeCurrentCharFormat(toolbar);
                         }
                         sendKey(plain.get(), Qt::Key_A, QStringLiteral("a"));
                     }},
            reps, warmup);
}

// A run of typed letters, then one undo that takes the whole run back, as
// in any editor: the toolbar is re-applied before each letter, and the run
// must still be one undo step.
void typingRunCase(int reps, int warmup)
{
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(100000));
    const PlainField plain;
    fillMixed(plain.get(), fixtureSize(100000));

    const auto typeRun = [](QWidget *target) {
        for (int i = 0; i < 100; ++i) {
            const QChar letter(u'a' + i % 26);
            sendKey(target, Qt::Key(Qt::Key_A + i % 26), QString(letter));
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &release);
    };
    const int before = field->document()->characterCount();
    measure("typingrun",
            Side{.prepare = [field] { focusField(field); }, .run = [field, typeRun] { typeRun(field); }},
            Side{.prepare = [&plain] { focusField(plain.get()); },
                 .run = [&plain, typeRun] { typeRun(plain.get()); }},
            reps, warmup);
    // One undo took each run back whole.
    std::printf("INFO typingrun characters before=%d after=%d baseline after=%d\n", before,
                field->document()->characterCount(), plain->document()->characterCount());
}


// "Copier", or "Copier en API Unicode" from its menu item, against plain Qt
// copying the same text. Neither side writes its rich text until a receiver
// asks for it. The menu bar's enabling, which reads the clipboard's text
// whenever it changes, is detached for both: it would make plain Qt's copy
// write all its flavours at once (HTML, OpenDocument...) and the program's
// copy look cheap beside it.
void copyCase(int reps, int warmup, bool unicode)
{
    QObject::disconnect(QGuiApplication::clipboard(), nullptr, MenuBar1::instance(), nullptr);
    std::printf("INFO copy menu bar detached from the clipboard for both sides\n");
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(256000));
    auto *copier = window->findChild<QPushButton *>(QStringLiteral("BtnCopier"));
    QAction *copierUnicode = MenuBar1::instance()->item(QStringLiteral("PhonetiqueCopierUnicode"));
    const PlainField plain;
    fillMixed(plain.get(), fixtureSize(256000));
    std::printf("INFO copy characters program=%d baseline=%d\n",
                int(field->toPlainText().size()), int(plain->toPlainText().size()));

    measure(unicode ? "copyunicode" : "copy",
            Side{.prepare = [field] { focusField(field); },
                 .run =
                     [=] {
                         if (unicode)
                             copierUnicode->trigger();
                         else
                             copier->click();
                     }},
            Side{.prepare =
                     [&plain] {
                         focusField(plain.get());
                         plain->selectAll();
                         settle();
                     },
                 .run = [&plain] { plain->copy(); }},
            reps, warmup);
}

// Pages of a PDF written by Qt, whose page objects are not compressed.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

// The most characters of the fixture that both print on exactly one page:
// the program's 720-point block and QTextDocument::print's own page.
int fullPageCharacters(QTextEdit *probe, const QString &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const qreal scale = printer.logicalDpiY() / 72.0;
    int best = 0;
    for (int characters = 1000; characters <= 8000; characters += 100) {
        fillMixed(probe, characters, 40);
        std::unique_ptr<QTextDocument> copy(probe->document()->clone());
        copy->documentLayout()->setPaintDevice(&printer);
        copy->setDocumentMargin(0);
        copy->setTextWidth(504 * scale);
        if (copy->size().height() > 720 * scale)
            break;
        probe->document()->print(&printer);
        if (pdfPages(pdf) != 1)
            break;
        best = characters;
    }
    return best;
}

void printCase(int reps, int warmup)
{
    QTemporaryDir dir;
    const QString programPdf = dir.filePath(QStringLiteral("program.pdf"));
    const QString baselinePdf = dir.filePath(QStringLiteral("baseline.pdf"));
    FntrKlavoria::setPrintDialog([programPdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(programPdf);
        return true;
    });

    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    const PlainField plain;
    const int characters = fullPageCharacters(plain.get(), baselinePdf);
    fillMixed(field, characters, 40);
    fillMixed(plain.get(), characters, 40);
    auto *imprimer = window->findChild<QPushButton *>(QStringLiteral("BtnImprimer"));
    std::printf("INFO print characters=%d\n", characters);

    measure("print", Side{.run = [imprimer] { imprimer->click(); }},
            Side{.run = [&plain, baselinePdf] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(baselinePdf);
                plain->document()->print(&printer);
            }},
            reps, warmup);
    std::printf("INFO print pages program=%d baseline=%d\n", pdfPages(programPdf),
                pdfPages(baselinePdf));
}

QStringList generatedFonts(int count)
{
    // Real families first, as the system lists them, then generated names.
    QStringList fonts = QFontDatabase::families();
    fonts = fonts.mid(0, qMin(int(fonts.size()), count / 10));
    for (const char *phonetic : {Module1::FrenchPhoneticFont, Module1::EnglishPhoneticFont}) {
        if (!fonts.contains(QString::fromUtf8(phonetic)))
            fonts.append(QString::fromUtf8(phonetic));
    }
    for (int i = 0; fonts.size() < count; ++i)
        fonts.append(QStringLiteral("Police générée %1").arg(i, 4, 10, QLatin1Char('0')));
    return fonts;
}

// What a window holds, control by control, as plain Qt classes: the
// baseline builds the same number of controls of the same kinds, at the same
// places, with the same texts, fonts, rows, scroll bars and colours.
struct Control
{
    enum Kind { Widget, Stack, GroupBox, Label, PushButton, RadioButton, ComboBox, TextEdit };
    Kind kind = Widget;
    int parent = -1; // index in the blueprint, -1 for the window's content
    QRect geometry{};
    QString text{};
    QFont font{};
    QStringList rows{};
    int row = -1;
    QString toolTip{};
    bool checkable = false;
    // A text field's scroll bars: one always shown is one more control to paint.
    Qt::ScrollBarPolicy verticalScrollBar = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy horizontalScrollBar = Qt::ScrollBarAsNeeded;
    bool readOnly = false;
    std::optional<QPalette> palette{}; // where the control has colours of its own
};

void recordChildren(const QWidget *widget, int parent, std::vector<Control> &blueprint)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || qobject_cast<QMenuBar *>(child))
            continue;
        Control control{.kind = Control::Widget,
                        .parent = parent,
                        .geometry = child->geometry(),
                        .font = child->font(),
                        .toolTip = child->toolTip()};
        bool recurse = false;
        if (auto *radio = qobject_cast<QRadioButton *>(child)) {
            control.kind = Control::RadioButton;
            control.text = radio->text();
        } else if (auto *button = qobject_cast<QPushButton *>(child)) {
            control.kind = Control::PushButton;
            control.text = button->text();
            control.checkable = button->isCheckable();
        } else if (auto *combo = qobject_cast<QComboBox *>(child)) {
            control.kind = Control::ComboBox;
            for (int i = 0; i < combo->count(); ++i)
                control.rows.append(combo->itemText(i));
            control.row = combo->currentIndex();
        } else if (auto *box = qobject_cast<QGroupBox *>(child)) {
            control.kind = Control::GroupBox;
            control.text = box->title();
            recurse = true;
        } else if (auto *label = qobject_cast<QLabel *>(child)) {
            control.kind = Control::Label;
            control.text = label->text();
        } else if (auto *edit = qobject_cast<QTextEdit *>(child)) {
            control.kind = Control::TextEdit;
            control.text = edit->toPlainText();
            control.verticalScrollBar = edit->verticalScrollBarPolicy();
            control.horizontalScrollBar = edit->horizontalScrollBarPolicy();
            control.readOnly = edit->isReadOnly();
        } else if (qobject_cast<QStackedWidget *>(child)) {
            control.kind = Control::Stack;
            recurse = true;
        } else {
            recurse = true;
        }
        if (child->testAttribute(Qt::WA_SetPalette))
            control.palette = child->palette();
        blueprint.push_back(control);
        if (recurse)
            recordChildren(child, int(blueprint.size()) - 1, blueprint);
    }
}

std::vector<Control> blueprintOf(const QWidget *content)
{
    std::vector<Control> blueprint;
    recordChildren(content, -1, blueprint);
    return blueprint;
}

// The same menus with the same items as the program's menu bar, made once,
// as the program makes its own when it starts.
std::unique_ptr<QMenuBar> copyOf(const QMenuBar *bar)
{
    auto copy = std::make_unique<QMenuBar>();
    for (const QAction *entry : bar->actions()) {
        if (!entry->menu())
            continue;
        QMenu *menu = copy->addMenu(entry->text());
        for (const QAction *item : entry->menu()->actions()) {
            if (item->isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction *made = menu->addAction(item->text());
            made->setShortcut(item->shortcut());
            made->setCheckable(item->isCheckable());
        }
    }
    return copy;
}

// Shown as the program shows its windows: in front, and active.
void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void build(const std::vector<Control> &blueprint, QWidget *content)
{
    std::vector<QWidget *> made;
    made.reserve(blueprint.size());
    for (const Control &control : blueprint) {
        QWidget *parent = control.parent < 0 ? content : made[size_t(control.parent)];
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        QWidget *widget = nullptr;
        switch (control.kind) {
        case Control::Widget:
            widget = new QWidget(parent);
            break;
        case Control::Stack:
            widget = new QStackedWidget(parent);
            break;
        case Control::GroupBox:
            widget = new QGroupBox(control.text, parent);
            break;
        case Control::Label:
            widget = new QLabel(control.text, parent);
            break;
        case Control::PushButton: {
            auto *button = new QPushButton(control.text, parent);
            button->setCheckable(control.checkable);
            widget = button;
            break;
        }
        case Control::RadioButton:
            widget = new QRadioButton(control.text, parent);
            break;
        case Control::ComboBox: {
            auto *combo = new QComboBox(parent);
            combo->addItems(control.rows);
            combo->setCurrentIndex(control.row);
            widget = combo;
            break;
        }
        case Control::TextEdit: {
            auto *edit = new QTextEdit(parent);
            edit->setVerticalScrollBarPolicy(control.verticalScrollBar);
            edit->setHorizontalScrollBarPolicy(control.horizontalScrollBar);
            edit->setReadOnly(control.readOnly);
            edit->setPlainText(control.text);
            widget = edit;
            break;
        }
        }
        if (stack)
            stack->addWidget(widget);
        else
            widget->setGeometry(control.geometry);
        widget->setFont(control.font);
        if (control.palette)
            widget->setPalette(*control.palette);
        if (!control.toolTip.isEmpty())
            widget->setToolTip(control.toolTip);
        made.push_back(widget);
    }
}

void windowsCase(int reps, int warmup, int fontCount)
{
    const QStringList fonts = generatedFonts(fontCount);
    Module1::setInstalledFontSource([fonts] { return fonts; });
    Module1::TestPolices();
    Module1::LirePrefs();
    std::printf("INFO windows font names=%d\n", int(fonts.size()));

    const auto openProgram = [] {
        FntrKlavoria *window = FntrKlavoria::obtain();
        window->move(0, 0);
        window->showFront();
        FntrPreferences *preferences = FntrPreferences::obtain();
        preferences->move(800, 0);
        preferences->showFront();
        waitExposed(window);
        waitExposed(preferences);
        return std::pair{window, preferences};
    };
    const auto closeProgram = [] {
        // The preferences window is the main window's child.
        delete FntrKlavoria::existing();
        settle();
    };

    // The controls the program's windows hold once open.
    const auto [window, preferences] = openProgram();
    const std::vector<Control> mainControls = blueprintOf(window->centralWidget());
    const std::vector<Control> dialogControls = blueprintOf(preferences);
    const QSize dialogSize = preferences->size();
    const std::unique_ptr<QMenuBar> plainBar = copyOf(window->menuBar());
    closeProgram();
    std::printf("INFO windows controls main=%d preferences=%d menus=%d\n", int(mainControls.size()),
                int(dialogControls.size()), int(plainBar->actions().size()));

    std::unique_ptr<QMainWindow> plainMain;
    std::unique_ptr<QDialog> plainDialog;
    const auto closeBaseline = [&] {
        plainDialog.reset();
        // The bar outlives its windows, as the program's does.
        if (plainMain)
            plainMain->menuBar()->setParent(nullptr);
        plainMain.reset();
        settle();
    };

    const QString name = QStringLiteral("windows%1").arg(fontCount);
    measure(name.toUtf8().constData(),
            Side{.prepare =
                     [&] {
                         closeProgram();
                         Module1::PoliceTexte = Module1::PoliceDefautPref;
                         Module1::ItemTaillePolice = Module1::ItemTailleDefautPref;
                     },
                 .run = [&] { openProgram(); }},
            Side{.prepare = closeBaseline,
                 .run =
                     [&] {
                         plainMain = std::make_unique<QMainWindow>();
                         auto *content = new QWidget(plainMain.get());
                         content->setFixedSize(ContentSize);
                         plainMain->setCentralWidget(content);
                         plainMain->setMenuBar(plainBar.get());
                         build(mainControls, content);
                         plainMain->move(0, 0);
                         bringToFront(plainMain.get());
                         plainDialog = std::make_unique<QDialog>(plainMain.get());
                         plainDialog->setFixedSize(dialogSize);
                         build(dialogControls, plainDialog.get());
                         plainDialog->move(800, 0);
                         bringToFront(plainDialog.get());
                         waitExposed(plainMain.get());
                         waitExposed(plainDialog.get());
                     }},
            reps, warmup);
    closeProgram();
    closeBaseline();
}

// Typing while another program owns the clipboard and does not answer (it
// is stopped), against typing while it answers: the menu bar must not ask.
void typedHungClipboardCase(int reps, int warmup)
{
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(100000));

    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!owner.waitForStarted()) {
        std::fprintf(stderr, "klavoria_bench: xclip is needed for this case\n");
        std::exit(2);
    }
    owner.write("du presse-papiers");
    owner.closeWriteChannel();
    QElapsedTimer wait;
    wait.start();
    while (QGuiApplication::clipboard()->ownsClipboard() == false
           && QGuiApplication::clipboard()->text() != QLatin1String("du presse-papiers")
           && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto pid = pid_t(owner.processId());

    measure("typedhung",
            Side{.prepare = [field, pid] { ::kill(pid, SIGSTOP); focusField(field); },
                 .run = [field] { sendKey(field, Qt::Key_A, QStringLiteral("a")); }},
            Side{.prepare = [field, pid] { ::kill(pid, SIGCONT); focusField(field); },
                 .run = [field] { sendKey(field, Qt::Key_A, QStringLiteral("a")); }},
            reps, warmup);
    ::kill(pid, SIGKILL);
    ::kill(pid, SIGCONT);
    owner.waitForFinished();
}

// A very long text: a key click, a typed letter, "Copier", "Tout effacer"
// and its undo, each against plain Qt doing the same, and each checked for
// loss: what the field holds afterwards is what it held before, plus the
// typed characters. Also how long keeping the text for recovery takes.
void largeTextCase(int reps, int warmup)
{
    constexpr int Characters = 1000000;
    FntrKlavoria *window = openMainWindow();
    ChampTexte *field = champTexte(window);
    fillMixed(field, fixtureSize(Characters));
    const PlainField plain;
    fillMixed(plain.get(), fixtureSize(Characters));
    auto *key = window->findChild<QPushButton *>(QStringLiteral("BevelButton1"));
    auto *copier = window->findChild<QPushButton *>(QStringLiteral("BtnCopier"));
    auto *effacer = window->findChild<QPushButton *>(QStringLiteral("BtnToutEffacer"));
    const QString code = key->text();
    int lost = 0;
    const auto expect = [&lost](bool kept, const char *what) {
        if (!kept) {
            ++lost;
            std::printf("INFO large lost after %s\n", what);
        }
    };
    std::printf("INFO large characters=%d\n", int(field->toPlainText().size()));

    measure("large-keyclick",
            Side{.prepare = [field] { focusField(field); }, .run = [key] { key->click(); }},
            Side{.prepare = [&plain] { focusField(plain.get()); },
                 .run = [&plain, code] { plainKeyClick(plain.get(), code); }},
            reps, warmup);
    measure("large-typed",
            Side{.prepare = [field] { focusField(field); },
                 .run = [field] { sendKey(field, Qt::Key_A, QStringLiteral("a")); }},
            Side{.prepare = [&plain] { focusField(plain.get()); },
                 .run = [&plain] { sendKey(plain.get(), Qt::Key_A, QStringLiteral("a")); }},
            reps, warmup);
    const QString before = field->toPlainText();
    expect(before.size() == fixtureSize(Characters) + (reps + warmup) * (code.size() + 1), "typing");

    measure("large-copy",
            Side{.prepare = [field] { focusField(field); }, .run = [copier] { copier->click(); }},
            Side{.prepare = [&plain] { focusField(plain.get()); plain->selectAll(); settle(); },
                 .run = [&plain] { plain->copy(); }},
            reps, warmup);
    // "Copier" takes the text up to its 256,000th character, by design, and
    // gives plain-text receivers the phonetic runs as Unicode IPA.
    copier->click();
    settle();
    const int copied = qMin(256000, field->document()->characterCount() - 1);
    expect(QGuiApplication::clipboard()->text()
               == Phonetics::documentToUnicode(*field->document(), 0, copied),
           "Copier");
    expect(field->toPlainText() == before, "Copier (field)");

    measure("large-clearundo",
            Side{.prepare = [field] { focusField(field); },
                 .run = [field, effacer, &expect, &before] {
                effacer->click();
                expect(field->isEmpty(), "Tout effacer");
                field->undo();
                expect(field->toPlainText() == before, "undo of Tout effacer");
            }},
            Side{.prepare = [&plain] { focusField(plain.get()); },
                 .run = [&plain] {
                plain->selectAll();
                plain->textCursor().removeSelectedText();
                plain->undo();
            }},
            reps, warmup);

    std::vector<double> saves;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (TextRecovery::save(*field->document()))
            expect(false, "keeping the text for recovery");
        saves.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("INFO large keeping-for-recovery ms=%.1f bytes=%lld\n", median(saves),
                static_cast<long long>(QFileInfo(TextRecovery::filePath()).size()));

    // Reading the kept text back and laying it out in the shown field, as
    // "Récupérer" does: it must stay within the recovery limits and quick.
    QFile kept(TextRecovery::filePath());
    const QByteArray keptBytes = kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
    expect(TextRecovery::check(keptBytes) == TextRecovery::Verdict::Text, "recovery limits");
    const QString keptHtml = QString::fromUtf8(keptBytes);
    std::vector<double> restores;
    for (int i = 0; i < 3; ++i) {
        field->clear();
        settle();
        QElapsedTimer timer;
        timer.start();
        TextRecovery::restore(*field->document(), keptHtml);
        field->document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        restores.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    expect(field->toPlainText() == before, "restoring the kept text");
    std::printf("INFO large restoring-kept-text ms=%.1f\n", median(restores));
    TextRecovery::remove();
    std::printf("INFO large lost=%d\n", lost);
    if (lost)
        std::exit(1);
}

// "Tableau de l'API" opened (built, shown, exposed) against a plain dialog
// holding as many buttons in the same font, in a grid.
void chartCase(int reps, int warmup)
{
    Module1::TestPolices();
    Module1::LirePrefs();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->move(0, 0);
    window->showFront();
    waitExposed(window);
    const auto &symbols = Phonetics::ipaChart().symbols;
    std::printf("INFO chart symbols=%d\n", int(symbols.size()));
    QFont font;
    font.setFamilies(Phonetics::ipaFamilies());
    font.setPointSize(16);

    // The baseline window takes the chart window's size: as many pixels.
    FntrTableauAPI::obtain()->showFront();
    waitExposed(FntrTableauAPI::existing());
    const QSize size = FntrTableauAPI::existing()->size();
    std::printf("INFO chart window=%dx%d\n", size.width(), size.height());

    std::unique_ptr<QDialog> plain;
    measure("chart",
            Side{.prepare = [] { delete FntrTableauAPI::existing(); settle(); },
                 .run =
                     [] {
                         FntrTableauAPI *chart = FntrTableauAPI::obtain();
                         chart->move(BaselinePlace);
                         chart->showFront();
                         waitExposed(chart);
                     }},
            Side{.prepare = [&plain] { plain.reset(); settle(); },
                 .run =
                     [&] {
                         plain = std::make_unique<QDialog>(window);
                         plain->setFont(font);
                         auto *grid = new QGridLayout(plain.get());
                         for (int i = 0; i < symbols.size(); ++i)
                             grid->addWidget(new QPushButton(symbols[i].shown()), i / 16, i % 16);
                         plain->resize(size);
                         plain->move(BaselinePlace);
                         bringToFront(plain.get());
                         waitExposed(plain.get());
                     }},
            reps, warmup);
    // Where the time goes: building the window, then showing it.
    delete FntrTableauAPI::existing();
    settle();
    QElapsedTimer timer;
    timer.start();
    FntrTableauAPI *chart = FntrTableauAPI::obtain();
    const double built = double(timer.nsecsElapsed()) / 1e6;
    chart->showFront();
    waitExposed(chart);
    settle();
    std::printf("INFO chart build ms=%.2f shown ms=%.2f\n", built,
                double(timer.nsecsElapsed()) / 1e6 - built);
    delete FntrTableauAPI::existing();
    plain.reset();
    delete FntrKlavoria::existing();
    settle();
}

// One key typed in the chart's search field, the matches shown, against a
// QSortFilterProxyModel filtering the same names and keywords as a list view
// shows them.
void chartSearchCase(int reps, int warmup)
{
    Module1::TestPolices();
    Module1::LirePrefs();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    FntrTableauAPI *chart = FntrTableauAPI::obtain();
    chart->showFront();
    waitExposed(chart);
    auto *search = chart->findChild<QLineEdit *>(QStringLiteral("ChampRecherche"));

    QStandardItemModel items;
    for (const Phonetics::IpaSymbol &symbol : Phonetics::ipaChart().symbols) {
        auto *item = new QStandardItem(symbol.shown() + QStringLiteral("\u2003") + symbol.french);
        item->setData(symbol.french + QLatin1Char(' ') + symbol.english + QLatin1Char(' ')
                          + symbol.keywords.join(QLatin1Char(' ')),
                      Qt::UserRole);
        items.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&items);
    proxy.setFilterRole(Qt::UserRole);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QDialog plain;
    auto *layout = new QVBoxLayout(&plain);
    auto *plainSearch = new QLineEdit(&plain);
    auto *plainList = new QListView(&plain);
    plainList->setModel(&proxy);
    plainList->setUniformItemSizes(true);
    layout->addWidget(plainSearch);
    layout->addWidget(plainList);
    QObject::connect(plainSearch, &QLineEdit::textChanged, &proxy,
                     &QSortFilterProxyModel::setFilterFixedString);
    plain.resize(chart->size());
    plain.move(BaselinePlace);
    bringToFront(&plain);
    waitExposed(&plain);

    const QString typed = QStringLiteral("fricative bilabial");
    measure("chartsearch",
            Side{.prepare = [&] { search->setText(typed); focusField(search); },
                 .run = [&] { sendKey(search, Qt::Key_E, QStringLiteral("e")); }},
            Side{.prepare = [&] { plainSearch->setText(typed); focusField(plainSearch); },
                 .run = [&] { sendKey(plainSearch, Qt::Key_E, QStringLiteral("e")); }},
            reps, warmup);
    std::printf("INFO chartsearch matches program=%d baseline=%d\n",
                chart->findChild<QListView *>(QStringLiteral("ListeResultats"))->model()->rowCount(),
                proxy.rowCount());
    delete FntrTableauAPI::existing();
    delete FntrKlavoria::existing();
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    // Text kept for recovery goes to a folder of this run's own: a case
    // never finds another's text to offer back, nor leaves any behind.
    const QTemporaryDir data;
    if (!data.isValid()) {
        std::fprintf(stderr, "klavoria_bench: no temporary folder\n");
        return 2;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    App::prepare();
    App app(argc, argv);

    QString which;
    int reps = 21;
    int warmup = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--case"))
            which = args.at(++i);
        else if (args.at(i) == QLatin1String("--reps"))
            reps = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--warmup"))
            warmup = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--chars"))
            charactersOverride = args.at(++i).toInt();
    }

    const QStringList families = QFontDatabase::families();
    if (!families.contains(QString::fromUtf8(Module1::FrenchPhoneticFont))
        || !families.contains(QString::fromUtf8(Module1::EnglishPhoneticFont))) {
        std::fprintf(stderr, "klavoria_bench: the phonetic fonts are not installed "
                             "(set FONTCONFIG_FILE as bench/run.sh does)\n");
        return 2;
    }

    if (which == QLatin1String("keyclick"))
        keyClickCase(reps, warmup);
    else if (which == QLatin1String("typed"))
        typedCase(reps, warmup, false);
    else if (which == QLatin1String("typedafterkey"))
        typedCase(reps, warmup, true);
    else if (which == QLatin1String("typingrun"))
        typingRunCase(reps, warmup);
    else if (which == QLatin1String("copy"))
        copyCase(reps, warmup, false);
    else if (which == QLatin1String("copyunicode"))
        copyCase(reps, warmup, true);
    else if (which == QLatin1String("print"))
        printCase(reps, warmup);
    else if (which == QLatin1String("windows"))
        windowsCase(reps, warmup, 1000);
    else if (which == QLatin1String("windows10"))
        windowsCase(reps, warmup, 10);
    else if (which == QLatin1String("typedhung"))
        typedHungClipboardCase(reps, warmup);
    else if (which == QLatin1String("large"))
        largeTextCase(reps, warmup);
    else if (which == QLatin1String("chart"))
        chartCase(reps, warmup);
    else if (which == QLatin1String("chartsearch"))
        chartSearchCase(reps, warmup);
    else {
        std::fprintf(stderr, "usage: klavoria_bench --case keyclick|typed|typedafterkey|typingrun|copy|copyunicode|print|windows"
                             "|windows10|typedhung|large|chart|chartsearch [--reps N] [--warmup N] [--chars N]\n");
        return 2;
    }
    return 0;
}
