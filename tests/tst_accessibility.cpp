// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology is told about the program, read through
// QAccessible as a screen reader's bridge reads it: the keys named by their
// symbol and described, the toolbar and popups named, the windows named; and
// a keyboard route to every command of the main window.

#include "support/TestSupport.h"

#include "settings/Module1.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrAlerte.h"
#include "windows/FntrKlavoria.h"
#include "windows/FntrPreferences.h"
#include "workspace/ChampTexte.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// queryAccessibleInterface gives null when no interface exists; callers that dereference it
// directly rely on one being there.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A marker text instead of a null dereference turns a missing interface into a readable comparison
// failure.
QString accessibleText(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(text) : QStringLiteral("<no interface>");
}

// findChild searches all descendants, not only direct children, and gives null when no object has
// that name.
template<typename T>
T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void keys_data();
    void keys();
    void everyKeyListed();
    void controls_data();
    void controls();
    void popupsKeepTheirRow();
    void popupShowsItsList();
    void popupsTellTheirValue_data();
    void popupsTellTheirValue();
    void openListKeepsTheUsersRow();
    void hiddenKeysCannotBePressed_data();
    void hiddenKeysCannotBePressed();
    void windows();
    void alertName_data();
    void alertName();

    void shortcuts_data();
    void shortcuts();
    void standardFromTheKeyboard();
    void radioButtonsFromTheKeyboard();
    void radioButtonsFromAssistiveTechnology();
    void popupsFromTheKeyboard();
    void buttonsFromTheKeyboard();
    void menuBarFromTheKeyboard();

private:
    FntrKlavoria *openFocused();
};

void TestAccessibility::cleanup()
{
    // Deleting a window deletes the top-level lists of its popups too.
    QList<QPointer<QWidget>> windows;
    // The list is taken as QPointers before any deletion. Deleting one window destroys other
    // top-level widgets (its popups' lists), and their pointers then read as null, which
    // qobject_cast passes through as null so they are skipped. The main window is left to
    // resetProgramState.
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows.append(widget);
    for (const QPointer<QWidget> &widget : windows) {
        if (qobject_cast<FntrAPropos *>(widget) || qobject_cast<FntrPreferences *>(widget)
            || qobject_cast<FntrAlerte *>(widget))
            delete widget;
    }
    TestSupport::resetProgramState();
}

// With the focus in the text field, shortcut keys and Tab sequences start where a user typing
// would be.
FntrKlavoria *TestAccessibility::openFocused()
{
    FntrKlavoria *window = TestSupport::openMainWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("main window not active");
    control<ChampTexte>(window, "ChampTexte")->setFocus();
    return window;
}

namespace {

struct KeyRow
{
    // key is the button's object name, name its accessible name (the symbol), and description its
    // accessible description.
    QString key, name, description;
};

// Written out by hand: symbol, example word, phonetic name where one helps,
// and the characters that type the key.
QList<KeyRow> keyRows()
{
    QList<KeyRow> rows;
    // Names are taken from UTF-16 literals so that the IPA symbols can be written as escapes.
    const auto row = [&rows](const char *key, const char16_t *name, const char *description) {
        rows.append({QString::fromUtf8(key), QString::fromUtf16(name),
                     QString::fromUtf8(description)});
    };
    // French keyboard
    row("BevelButton1", u"i", "sour(i)s. Saisie phonétique : i");
    row("BevelButton2", u"e", "m(é)tro, e fermé. Saisie phonétique : é");
    row("BevelButton3", u"\u025B", "r(ei)ne, e ouvert. Saisie phonétique : è");
    row("BevelButton4", u"a", "s(a)c, a antérieur. Saisie phonétique : a");
    row("BevelButton5", u"\u0251", "p(â)te, a postérieur. Saisie phonétique : A majuscule");
    row("BevelButton6", u"\u0254", "p(o)mme, o ouvert. Saisie phonétique : O majuscule");
    row("BevelButton7", u"o", "vél(o), o fermé. Saisie phonétique : o");
    row("BevelButton8", u"u", "p(ou)le, ou. Saisie phonétique : U majuscule");
    row("BevelButton9", u"y", "l(u)ne, u. Saisie phonétique : u");
    row("BevelButton10", u"\u00F8", "f(eu), eu fermé. Saisie phonétique : E majuscule");
    row("BevelButton11", u"\u0153", "fl(eu)r, eu ouvert. Saisie phonétique : F majuscule");
    row("BevelButton12", u"\u0259", "r(e)garder, e muet. Saisie phonétique : e");
    row("BevelButton13", u"\u025B\u0303", "p(ein)ture, nasale in. Saisie phonétique : C majuscule");
    row("BevelButton14", u"\u0251\u0303", "j(am)be, nasale an. Saisie phonétique : B majuscule");
    row("BevelButton15", u"\u0254\u0303", "ball(on), nasale on. Saisie phonétique : I majuscule");
    row("BevelButton16", u"\u0153\u0303", "parf(um), nasale un. Saisie phonétique : D majuscule");
    row("BevelButton17", u"p", "(p)ile. Saisie phonétique : p");
    row("BevelButton18", u"t", "(t)able. Saisie phonétique : t");
    row("BevelButton19", u"k", "(c)adeau. Saisie phonétique : k");
    row("BevelButton20", u"b", "(b)allon. Saisie phonétique : b");
    row("BevelButton21", u"d", "(d)ent. Saisie phonétique : d");
    row("BevelButton22", u"g", "(g)âteau. Saisie phonétique : g");
    row("BevelButton23", u"f", "(f)umée. Saisie phonétique : f");
    row("BevelButton24", u"s", "(c)itron. Saisie phonétique : s");
    row("BevelButton25", u"\u0283", "(ch)at, ch. Saisie phonétique : H majuscule");
    row("BevelButton26", u"v", "(v)alise. Saisie phonétique : v");
    row("BevelButton27", u"z", "mai(s)on. Saisie phonétique : z");
    row("BevelButton28", u"\u0292", "(g)irafe, j. Saisie phonétique : j");
    row("BevelButton29", u"l", "(l)une. Saisie phonétique : l");
    row("BevelButton30", u"m", "(m)ur. Saisie phonétique : m");
    row("BevelButton31", u"n", "(n)id. Saisie phonétique : n");
    row("BevelButton32", u"\u0272", "li(gn)e, gn. Saisie phonétique : G majuscule");
    row("BevelButton33", u"\u0281", "(r)ue, r grasseyé. Saisie phonétique : r");
    row("BevelButton34", u"\u0280", "(r)ue, r roulé. Saisie phonétique : R majuscule");
    row("BevelButton35", u"j", "sole(il), yod. Saisie phonétique : J majuscule");
    row("BevelButton36", u"w", "p(oi)sson, ou semi-voyelle. Saisie phonétique : w");
    row("BevelButton37", u"\u0265", "h(u)ile, u semi-voyelle. Saisie phonétique : V majuscule");
    row("BevelButton38", u"h", "(h)op, h expiré. Saisie phonétique : h");
    row("BevelButton39", u"\u014B", "campi(ng), ng. Saisie phonétique : N majuscule");
    row("BevelButton40", u"x", "(j)ota, jota. Saisie phonétique : x");
    row("BtnCrochetG", u"[", "Saisie phonétique : crochet ouvrant");
    row("BtnCrochetD", u"]", "Saisie phonétique : crochet fermant");
    // English keyboard
    row("BevelButton41", u"\u0259", "(a)rrive, schwa. Saisie phonétique : F majuscule");
    row("BevelButton42", u"\u00E6", "(a)pple. Saisie phonétique : A majuscule");
    row("BevelButton43", u"e", "m(e)n. Saisie phonétique : e");
    row("BevelButton44", u"\u0252", "g(o)t. Saisie phonétique : o");
    row("BevelButton45", u"\u028A", "g(oo)d, ou bref. Saisie phonétique : x");
    // Diphthongs and long vowels have two-character names. Their descriptions give the two typed
    // characters in order, joined by "puis".
    row("BevelButton52", u"\u026A\u0259", "b(ee)r. Saisie phonétique : q puis F majuscule");
    row("BevelButton53", u"e\u026A", "f(a)ce. Saisie phonétique : e puis q");
    row("BevelButton54", u"\u0259\u028A", "g(o). Saisie phonétique : F majuscule puis x");
    row("BevelButton55", u"\u028C", "c(u)t. Saisie phonétique : y");
    row("BevelButton56", u"\u026A", "s(i)t, i bref. Saisie phonétique : q");
    row("BevelButton63", u"\u0254\u02D0", "sp(o)rt, o long. Saisie phonétique : c puis deux-points");
    row("BevelButton64", u"u\u02D0", "y(ou), ou long. Saisie phonétique : u puis deux-points");
    row("BevelButton65", u"\u028A\u0259", "s(u)re. Saisie phonétique : x puis F majuscule");
    row("BevelButton66", u"\u0254\u026A", "(oi)l. Saisie phonétique : c puis q");
    row("BevelButton67", u"a\u028A", "(ou)t. Saisie phonétique : a puis x");
    row("BevelButton74", u"\u0251\u02D0", "c(a)r, a long. Saisie phonétique : à puis deux-points");
    row("BevelButton75", u"i\u02D0", "s(ea)t, i long. Saisie phonétique : i puis deux-points");
    row("BevelButton76", u"\u025C\u02D0",
        "g(i)rl, eu long. Saisie phonétique : E majuscule puis deux-points");
    row("BevelButton77", u"e\u0259", "(ai)r. Saisie phonétique : e puis F majuscule");
    row("BevelButton78", u"a\u026A", "l(i)ne. Saisie phonétique : a puis q");
    // The English consonants follow the vowels and diphthongs, so the rows are not in
    // button-number order. everyKeyListed sorts both lists before comparing.
    row("BevelButton46", u"p", "(p)ark. Saisie phonétique : p");
    row("BevelButton47", u"f", "(f)ace. Saisie phonétique : f");
    row("BevelButton48", u"t", "(t)ime. Saisie phonétique : t");
    row("BevelButton49", u"\u03B8", "(th)ing, th sourd. Saisie phonétique : B majuscule");
    row("BevelButton50", u"t\u0283", "(ch)urch, tch. Saisie phonétique : t puis H majuscule");
    row("BevelButton51", u"s", "(s)ee. Saisie phonétique : s");
    row("BevelButton57", u"\u0283", "(sh)oe, ch. Saisie phonétique : H majuscule");
    row("BevelButton58", u"k", "(c)at. Saisie phonétique : k");
    row("BevelButton59", u"m", "(m)ake. Saisie phonétique : m");
    row("BevelButton60", u"h", "(h)ere. Saisie phonétique : h");
    row("BevelButton61", u"w", "a(w)ay. Saisie phonétique : w");
    row("BevelButton62", u"b", "(b)e. Saisie phonétique : b");
    row("BevelButton68", u"v", "(v)ery. Saisie phonétique : v");
    row("BevelButton69", u"d", "(d)og. Saisie phonétique : d");
    row("BevelButton70", u"\u00F0", "(th)ese, th sonore. Saisie phonétique : D majuscule");
    row("BevelButton71", u"d\u0292", "(j)uice, dj. Saisie phonétique : d puis G majuscule");
    row("BevelButton72", u"z", "(z)oo. Saisie phonétique : z");
    row("BevelButton73", u"\u0292", "vi(s)ion, j. Saisie phonétique : G majuscule");
    row("BevelButton79", u"g", "(g)o. Saisie phonétique : g");
    row("BevelButton80", u"n", "(n)ame. Saisie phonétique : n");
    row("BevelButton81", u"l", "(l)ive. Saisie phonétique : l");
    row("BevelButton82", u"j", "(y)ellow, yod. Saisie phonétique : j");
    row("BevelButton83", u"\u014B", "s(in)g, ng. Saisie phonétique : C majuscule");
    row("BevelButton84", u"r", "(r)ide. Saisie phonétique : r");
    row("BevelButton85", u"[", "Saisie phonétique : crochet ouvrant");
    row("BevelButton86", u"]", "Saisie phonétique : crochet fermant");
    row("BevelButton87", u")", "Saisie phonétique : parenthèse fermante");
    row("BevelButton88", u"(", "Saisie phonétique : parenthèse ouvrante");
    row("BevelButton89", u"/", "Saisie phonétique : barre oblique");
    return rows;
}

} // namespace

void TestAccessibility::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    for (const KeyRow &row : keyRows())
        QTest::newRow(qPrintable(row.key)) << row.key << row.name << row.description;
}

void TestAccessibility::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const FntrKlavoria *window = TestSupport::openMainWindow();
    // The button is searched for in the whole window, whichever keyboard page is shown.
    auto *button = window->findChild<QPushButton *>(key);
    QVERIFY(button);
    QAccessibleInterface *iface = accessible(button);
    QVERIFY(iface);
    // The role must be a plain button even though the description goes beyond the caption.
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
    // The mouse user's tooltip is the example word alone, as before.
    QVERIFY(description.startsWith(button->toolTip()));
    // A key still never takes the focus from the text field.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void TestAccessibility::everyKeyListed()
{
    const FntrKlavoria *window = TestSupport::openMainWindow();
    QStringList inWindow;
    // Only the keys inside the two keyboard panels are collected, so push buttons elsewhere in the
    // window are left out.
    for (const char *name : {"PagePanel1", "PagePanel2"}) {
        const auto *panel = control<QStackedWidget>(window, name);
        for (const QPushButton *button : panel->findChildren<QPushButton *>())
            inWindow.append(button->objectName());
    }
    QStringList listed;
    for (const KeyRow &row : keyRows())
        listed.append(row.key);
    // After sorting, QCOMPARE fails on any key that is in the window but not listed, or listed but
    // absent, and also on a duplicate in either list.
    inWindow.sort();
    listed.sort();
    QCOMPARE(inWindow, listed);
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("control");
    // The role is stored and compared as an int, so the data column needs no registered enum type.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    const auto row = [](const char *control, QAccessible::Role role, const char *name) {
        QTest::newRow(control) << QString::fromUtf8(control) << int(role) << QString::fromUtf8(name);
    };
    row("ChampTexte", QAccessible::EditableText, "Texte");
    row("BtnGras", QAccessible::CheckBox, "Gras");
    row("BtnItalique", QAccessible::CheckBox, "Italique");
    row("BtnSouligne", QAccessible::CheckBox, "Souligné");
    row("MenuPolices", QAccessible::ComboBox, "Police de texte");
    row("MenuTaille", QAccessible::ComboBox, "Taille");
    row("MenuCouleur", QAccessible::ComboBox, "Couleur");
    // Controls whose caption says enough keep it.
    row("BtnStandard", QAccessible::Button, "Réglages par défaut");
    row("BtnPolFra", QAccessible::RadioButton, "Française");
    row("BtnPolAng", QAccessible::RadioButton, "Anglaise");
    row("GroupBox1", QAccessible::Grouping, "Police phonétique");
    row("GroupBox2", QAccessible::Grouping, "Voyelles");
    row("BtnCopier", QAccessible::Button, "Copier");
    row("BtnImprimer", QAccessible::Button, "Imprimer");
    row("BtnToutEffacer", QAccessible::Button, "Tout effacer");
    row("BtnQuitter", QAccessible::Button, "Quitter");
}

void TestAccessibility::controls()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    const FntrKlavoria *window = TestSupport::openMainWindow();
    QWidget *widget = window->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface);
    // Comparing the role as an int makes a failure print both numbers.
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void TestAccessibility::popupsKeepTheirRow()
{
    const FntrKlavoria *window = TestSupport::openMainWindow();
    auto *taille = control<QComboBox>(window, "MenuTaille");
    // The value is the text of the current row. After setCurrentIndex(5) it must follow the new
    // row, while the name stays that of the label.
    QCOMPARE(accessibleText(taille, QAccessible::Value), QStringLiteral("12"));
    taille->setCurrentIndex(5);
    QCOMPARE(accessibleText(taille, QAccessible::Value), QStringLiteral("18"));
    QCOMPARE(accessibleText(taille, QAccessible::Name), QStringLiteral("Taille"));
    auto *couleur = control<QComboBox>(window, "MenuCouleur");
    QCOMPARE(accessibleText(couleur, QAccessible::Value), QStringLiteral("Noir"));

    // The font popup is tied to its label, as screen readers expect.
    auto *polices = control<QComboBox>(window, "MenuPolices");
    auto *label = control<QLabel>(window, "Label1");
    QCOMPARE(label->buddy(), polices);
    // Each Label relation is a pair of an interface and its relation flags. The popup counts as
    // labelled if any labelling interface wraps Label1.
    bool labelled = false;
    for (const auto &[other, relation] : accessible(polices)->relations(QAccessible::Label))
        labelled = labelled || other->object() == label;
    QVERIFY(labelled);
    // Labelling by Label1 must not replace the value: it is still the current text.
    QCOMPARE(accessibleText(polices, QAccessible::Value), polices->currentText());
}

void TestAccessibility::popupShowsItsList()
{
    const FntrKlavoria *window = TestSupport::openMainWindow();
    auto *couleur = control<QComboBox>(window, "MenuCouleur");
    QAccessibleInterface *iface = accessible(couleur);
    // The popup's only accessible child is its list view, and that child must report index 0.
    QCOMPARE(iface->childCount(), 1);
    QCOMPARE(iface->child(0)->object(), couleur->view());
    QCOMPARE(iface->indexOfChild(iface->child(0)), 0);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The show-menu action toggles the list: the first call opens it and the second closes it.
    // QTRY waits because the popup opens and closes asynchronously.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(couleur->view()->isVisible());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(!couleur->view()->isVisible());
}

void TestAccessibility::popupsTellTheirValue_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<bool>("inPreferences");
    QTest::addColumn<QString>("name");
    QTest::newRow("MenuPolices") << QStringLiteral("MenuPolices") << false << QStringLiteral("Police de texte");
    QTest::newRow("MenuTaille") << QStringLiteral("MenuTaille") << false << QStringLiteral("Taille");
    QTest::newRow("MenuCouleur") << QStringLiteral("MenuCouleur") << false << QStringLiteral("Couleur");
    // The Preferences rows open that window first and look for the popup there instead of in the
    // main window.
    QTest::newRow("MenuPolicePref") << QStringLiteral("MenuPolicePref") << true
                                    << QStringLiteral("Police texte par défaut");
    QTest::newRow("MenuTaillePref") << QStringLiteral("MenuTaillePref") << true
                                    << QStringLiteral("Taille de police par défaut");
}

// Named by its label, a popup still tells its current row: as its text, and
// as the one selected item of its list, open or not.
void TestAccessibility::popupsTellTheirValue()
{
    QFETCH(QString, popup);
    QFETCH(bool, inPreferences);
    QFETCH(QString, name);
    const FntrKlavoria *main = TestSupport::openMainWindow();
    const QWidget *window = main;
    if (inPreferences) {
        FntrPreferences *prefs = FntrPreferences::obtain();
        prefs->showFront();
        window = prefs;
    }
    auto *combo = window->findChild<QComboBox *>(popup);
    QVERIFY(combo);
    // At least three rows are needed, because the test moves to row 1 and then to row 2.
    QVERIFY(combo->count() > 2);
    // A failing QVERIFY or QCOMPARE inside the lambda returns from the lambda only, so the later
    // calls still run, but the row is marked failed. The when text tells which stage failed.
    const auto check = [&](const QString &when) {
        QAccessibleInterface *iface = accessible(combo);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY2(text, qPrintable(when));
        QCOMPARE(text->text(0, text->characterCount()), combo->currentText());
        QCOMPARE(text->characterCount(), int(combo->currentText().size()));
        // The list's selected cells must be exactly one, whose name is the current text. Zero or
        // two selected items both fail with the count in the message.
        QAccessibleTableInterface *list = iface->child(0)->tableInterface();
        QVERIFY2(list, qPrintable(when));
        const QList<QAccessibleInterface *> selected = list->selectedCells();
        QVERIFY2(selected.size() == 1, qPrintable(when + QStringLiteral(": %1 selected").arg(selected.size())));
        const QString item = selected.first()->text(QAccessible::Name);
        QVERIFY2(item == combo->currentText(),
                 qPrintable(QStringLiteral("%1: item \"%2\" selected, row %3 \"%4\" current")
                                .arg(when, item).arg(combo->currentIndex()).arg(combo->currentText())));
    };
    check(QStringLiteral("at opening"));
    // By program, as "Réglages par défaut" does, and as a user's pick.
    combo->setCurrentIndex(1);
    check(QStringLiteral("row 1"));
    // Down on the closed popup moves the current row from 1 to 2 without opening the list.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), 2);
    check(QStringLiteral("after Down"));
}

// While the list is open, a screen reader reading the popup must not move
// the row the user is on back to the current one.
void TestAccessibility::openListKeepsTheUsersRow()
{
    const FntrKlavoria *window = TestSupport::openMainWindow();
    auto *taille = control<QComboBox>(window, "MenuTaille");
    QAccessibleInterface *iface = accessible(taille);
    // QTRY waits for the popup list, which is shown asynchronously.
    taille->showPopup();
    QTRY_VERIFY(taille->view()->isVisible());
    // Down inside the open list moves only the view's row. The combo's current index stays at its
    // opening row until a choice is confirmed, which the next line checks as current plus one.
    QTest::keyClick(taille->view(), Qt::Key_Down);
    const int onRow = taille->view()->currentIndex().row();
    QCOMPARE(onRow, taille->currentIndex() + 1);
    // -1 as the end offset asks for the whole text. The value is still that of the committed row,
    // not the row under the user.
    QCOMPARE(iface->textInterface()->text(0, -1), QStringLiteral("12"));
    QCOMPARE(iface->child(0)->object(), taille->view());
    // Reading the text and the child must not have reset the view's row.
    QCOMPARE(taille->view()->currentIndex().row(), onRow);
    taille->hidePopup();
}

void TestAccessibility::hiddenKeysCannotBePressed_data()
{
    QTest::addColumn<bool>("englishFont");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("shown");
    // ɪə with the French keyboard shown; θ when OrtavineGB is missing.
    QTest::newRow("both fonts") << true << QStringLiteral("BevelButton52") << QStringLiteral("BevelButton1");
    QTest::newRow("only Ortavine") << false << QStringLiteral("BevelButton49") << QStringLiteral("BevelButton13");
}

void TestAccessibility::hiddenKeysCannotBePressed()
{
    QFETCH(bool, englishFont);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    TestSupport::loadPhoneticFonts();
    // The window is built by hand instead of by openMainWindow, so that the font list can lack one
    // phonetic family. LirePrefs is not called here.
    TestSupport::resetProgramState();
    QStringList fonts = TestSupport::workingFontList();
    if (!englishFont)
        fonts.removeAll(QStringLiteral("OrtavineGB"));
    TestSupport::useFontList(fonts);
    // TestPolices runs on the reduced list, so the window opens as it would on a machine missing
    // that font.
    Module1::TestPolices();
    FntrKlavoria *window = FntrKlavoria::obtain();
    window->showFront();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *field = control<ChampTexte>(window, "ChampTexte");

    auto *hiddenKey = window->findChild<QPushButton *>(hidden);
    QVERIFY(hiddenKey && !hiddenKey->isVisible());
    QAccessibleActionInterface *actions = accessible(hiddenKey)->actionInterface();
    QVERIFY(actions);
    // A hidden key must not offer the press action; the action names are printed on failure.
    QVERIFY2(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
             qPrintable(actions->actionNames().join(QLatin1Char(','))));
    // The press is still attempted, to prove that it types nothing.
    actions->doAction(QAccessibleActionInterface::pressAction());

    // Pressed next, the shown key's click comes after the hidden one's
    // would have: the field then holds its code alone.
    auto *shownKey = window->findChild<QPushButton *>(shown);
    QAccessibleActionInterface *shownActions = accessible(shownKey)->actionInterface();
    QVERIFY(shownActions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    shownActions->doAction(QAccessibleActionInterface::pressAction());
    // QTRY waits because the shown key's click may arrive after the action returns. The field must
    // then equal that key's text alone, which also proves the hidden press added nothing.
    QTRY_VERIFY(!field->toPlainText().isEmpty());
    QCOMPARE(field->toPlainText(), shownKey->text());
}

void TestAccessibility::windows()
{
    FntrKlavoria *main = TestSupport::openMainWindow();
    // Each window has an empty title yet a non-empty accessible name.
    QCOMPARE(main->windowTitle(), QString());
    QCOMPARE(accessibleText(main, QAccessible::Name), QStringLiteral("Klavoria"));

    FntrAPropos *about = FntrAPropos::obtain();
    about->showFront();
    QCOMPARE(about->windowTitle(), QString());
    QCOMPARE(accessibleText(about, QAccessible::Name), QStringLiteral("À propos de Klavoria"));
    // The about window is presented as a dialog.
    QCOMPARE(accessible(about)->role(), QAccessible::Dialog);

    FntrPreferences *prefs = FntrPreferences::obtain();
    prefs->showFront();
    QCOMPARE(accessibleText(prefs, QAccessible::Name), QStringLiteral("Préférences"));
    // Its two popups are named by their labels.
    QCOMPARE(accessibleText(control<QComboBox>(prefs, "MenuPolicePref"), QAccessible::Name),
             QStringLiteral("Police texte par défaut"));
    QCOMPARE(accessibleText(control<QComboBox>(prefs, "MenuTaillePref"), QAccessible::Name),
             QStringLiteral("Taille de police par défaut"));
}

void TestAccessibility::alertName_data()
{
    QTest::addColumn<bool>("orta");
    QTest::addColumn<bool>("ortaGB");
    QTest::addColumn<QString>("name");
    QTest::newRow("neither")
        << false << false
        << QStringLiteral("Les polices Ortavine et OrtavineGB ne sont pas installées!");
    QTest::newRow("only Ortavine") << true << false
                                   << QStringLiteral("La police OrtavineGB n'est pas installée!");
    QTest::newRow("only OrtavineGB") << false << true
                                     << QStringLiteral("La police Ortavine n'est pas installée!");
}

void TestAccessibility::alertName()
{
    QFETCH(bool, orta);
    QFETCH(bool, ortaGB);
    QFETCH(QString, name);
    TestSupport::loadPhoneticFonts();
    // The flags are set directly, without opening the main window. cleanup resets them and deletes
    // the alert afterwards.
    Module1::Orta = orta;
    Module1::OrtaGB = ortaGB;
    FntrAlerte *alert = FntrAlerte::obtain();
    alert->showFront();
    QCOMPARE(alert->windowTitle(), QString());
    QAccessibleInterface *iface = accessible(alert);
    // Shown as an alert, so that a screen reader reads it out at once.
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // At least four children must be readable beyond the alert's name.
    QVERIFY(iface->childCount() >= 4);
}

void TestAccessibility::shortcuts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("property");
    // property is a QTextFormat property id stored as an int, which is the kind of key hasProperty
    // and property take.
    QTest::newRow("Gras") << QStringLiteral("BtnGras") << (Qt::CTRL | Qt::Key_G)
                          << int(QTextFormat::FontWeight);
    QTest::newRow("Italique") << QStringLiteral("BtnItalique") << (Qt::CTRL | Qt::Key_I)
                              << int(QTextFormat::FontItalic);
    QTest::newRow("Souligné") << QStringLiteral("BtnSouligne") << (Qt::CTRL | Qt::Key_U)
                              << int(QTextFormat::TextUnderlineStyle);
}

// The three toggles never take the focus: their keys press them while the
// text field keeps it, and act as a click does.
void TestAccessibility::shortcuts()
{
    QFETCH(QString, button);
    QFETCH(QKeyCombination, keys);
    QFETCH(int, property);
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    auto *toggle = window->findChild<QPushButton *>(button);
    QCOMPARE(toggle->focusPolicy(), Qt::NoFocus);
    // Each toggle must start unchecked, as the state reset before the window opened leaves it.
    QVERIFY(!toggle->isChecked());

    QTest::keyClick(field, keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(toggle->isChecked());
    QVERIFY(field->hasFocus());
    // Typing after the toggle applies its format to new text.
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTextCursor cursor(field->document());
    // A cursor's char format at position 2 is that of the character before it, the typed "b".
    cursor.setPosition(2);
    const QTextCharFormat format = cursor.charFormat();
    // The value must differ from every off state the three properties can have: 0, false and
    // normal weight. Bold weight, italic true and any underline style pass.
    QVERIFY2(format.hasProperty(property) && format.property(property) != QVariant(0)
                 && format.property(property) != QVariant(false)
                 && format.property(property) != QVariant(int(QFont::Normal)),
             qPrintable(format.property(property).toString()));

    // The same key unchecks the toggle again.
    QTest::keyClick(field, keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(!toggle->isChecked());
    // The key is a command: it typed nothing.
    QCOMPARE(field->toPlainText(), QStringLiteral("ab"));
}

void TestAccessibility::standardFromTheKeyboard()
{
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    // Colour row 2 and bold are set first, so that the reset has something to undo.
    control<QComboBox>(window, "MenuCouleur")->setCurrentIndex(2);
    control<QPushButton>(window, "BtnGras")->setChecked(true);
    // Ctrl+M acts as the default-settings button: the colour goes back to row 0, bold goes off,
    // the focus stays in the field and nothing is typed.
    QTest::keyClick(field, Qt::Key_M, Qt::ControlModifier);
    QTRY_COMPARE(control<QComboBox>(window, "MenuCouleur")->currentIndex(), 0);
    QVERIFY(!control<QPushButton>(window, "BtnGras")->isChecked());
    QVERIFY(field->hasFocus());
    QVERIFY(field->toPlainText().isEmpty());
}

void TestAccessibility::radioButtonsFromTheKeyboard()
{
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    auto *fra = control<QRadioButton>(window, "BtnPolFra");
    auto *ang = control<QRadioButton>(window, "BtnPolAng");
    auto *panel1 = control<QStackedWidget>(window, "PagePanel1");
    auto *panel2 = control<QStackedWidget>(window, "PagePanel2");

    QTest::keyClick(field, Qt::Key_Tab);
    // Tab from the field must land on the French button first.
    QTRY_VERIFY(fra->hasFocus());
    // An arrow key inside the radio group moves to the next button and checks it. Both keyboard
    // panels must then show page 1.
    QTest::keyClick(fra, Qt::Key_Right);
    QTRY_VERIFY(ang->isChecked());
    QCOMPARE(panel1->currentIndex(), 1);
    QCOMPARE(panel2->currentIndex(), 1);
    // Shift+Tab must lead straight back to the field.
    QTest::keyClick(ang, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Tab);
    // Tab enters an exclusive radio group at its checked button, so this time the English button
    // takes the focus.
    QTRY_VERIFY(ang->hasFocus());
    QTest::keyClick(ang, Qt::Key_Left);
    QTRY_VERIFY(fra->isChecked());
    QCOMPARE(panel1->currentIndex(), 0);
    QCOMPARE(panel2->currentIndex(), 0);
}

// A screen reader chooses the keyboard through the button's own actions,
// which check it without a click.
void TestAccessibility::radioButtonsFromAssistiveTechnology()
{
    const QString action = QAccessibleActionInterface::toggleAction();
    FntrKlavoria *window = openFocused();
    auto *fra = control<QRadioButton>(window, "BtnPolFra");
    auto *ang = control<QRadioButton>(window, "BtnPolAng");
    auto *panel1 = control<QStackedWidget>(window, "PagePanel1");
    auto *panel2 = control<QStackedWidget>(window, "PagePanel2");

    // Toggling the English button and then the French one checks both directions. Each step must
    // move both panels to the page paired with that button.
    for (const auto &[button, page] : {std::pair{ang, 1}, std::pair{fra, 0}}) {
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(button)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(action));
        actions->doAction(action);
        QTRY_VERIFY(button->isChecked());
        QCOMPARE(panel1->currentIndex(), page);
        QCOMPARE(panel2->currentIndex(), page);
    }
}

void TestAccessibility::popupsFromTheKeyboard()
{
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    auto *taille = control<QComboBox>(window, "MenuTaille");
    auto *couleur = control<QComboBox>(window, "MenuCouleur");
    QWidget *focused = field;
    // Each Tab goes to whichever widget holds the focus now. The bound of 10 ends the loop if the
    // size popup is never reached, and the QVERIFY below then fails.
    for (int i = 0; i < 10 && !taille->hasFocus(); ++i) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    QVERIFY(taille->hasFocus());
    // Down on the focused, closed popup moves from "12" to "14". The Module1 global follows the
    // new row at once, without a confirmation.
    QTest::keyClick(taille, Qt::Key_Down);
    QCOMPARE(taille->currentText(), QStringLiteral("14"));
    QCOMPARE(Module1::ItemTaillePolice, 3);
    // The colour popup must come right after the size popup in Tab order.
    QTest::keyClick(taille, Qt::Key_Tab);
    QVERIFY(couleur->hasFocus());
    QTest::keyClick(couleur, Qt::Key_Down);
    QCOMPARE(couleur->currentText(), QStringLiteral("Bleu"));

    // Back in the field, typed text takes both.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a"));
    QTextCursor cursor(field->document());
    cursor.setPosition(1);
    // The character before position 1, the typed "a", must carry both the size and the colour
    // chosen from the keyboard.
    QCOMPARE(cursor.charFormat().fontPointSize(), 14.0);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
}

void TestAccessibility::buttonsFromTheKeyboard()
{
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    QTest::keyClicks(field, QStringLiteral("abc"));
    auto *clear = control<QPushButton>(window, "BtnToutEffacer");
    QWidget *focused = field;
    // The text is typed first so that clearing it can be checked. The Tab loop is bounded at 12 in
    // the same way as for the popups.
    for (int i = 0; i < 12 && !clear->hasFocus(); ++i) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    QVERIFY(clear->hasFocus());
    // Space presses a focused push button, which must empty the field.
    QTest::keyClick(clear, Qt::Key_Space);
    QVERIFY(field->toPlainText().isEmpty());
}

void TestAccessibility::menuBarFromTheKeyboard()
{
    FntrKlavoria *window = openFocused();
    auto *field = control<ChampTexte>(window, "ChampTexte");
    auto *bar = qobject_cast<QMenuBar *>(window->menuWidget());
    QVERIFY(bar);
    // F10 must open the first menu of the bar, not just highlight its title. QTRY waits for the
    // popup to appear.
    QTest::keyClick(field, Qt::Key_F10);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->objectName(), QStringLiteral("FileMenu"));

    // Down to "À propos de Klavoria..." and Return, as a user would.
    for (int i = 0; i < menu->actions().size()
                    && (!menu->activeAction()
                        || menu->activeAction()->objectName() != QLatin1String("AProposDe"));
         ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("AProposDe"));
    QTest::keyClick(menu, Qt::Key_Return);
    // The about window is created asynchronously after Return. cleanup deletes it.
    QTRY_VERIFY(!TestSupport::windowsOf<FntrAPropos>().isEmpty());
}

// One QApplication serves every test slot of this file, which is why cleanup removes the windows
// and resets the globals after each row.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
