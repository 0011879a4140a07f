// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrKlavoria.h"

#include "keyboard/KeyTable.h"
#include "keyboard/KeyboardBuilder.h"
#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "windows/Accessibility.h"
#include "windows/ControlPlaces.h"
#include "windows/FntrAPropos.h"
#include "windows/FntrGuide.h"
#include "windows/FntrPreferences.h"
#include "windows/FntrTableauAPI.h"
#include "windows/RecoveryGuard.h"
#include "windows/SpeechCommands.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextAttributes.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// The one main window. QPointer turns null once it is destroyed, so obtain() would then build and
// open a new one.
QPointer<FntrKlavoria> &theWindow()
{
    static QPointer<FntrKlavoria> window;
    return window;
}

// Empty until setSetup() is called; obtain() checks for that before calling it.
FntrKlavoria::Setup &setup()
{
    static FntrKlavoria::Setup setup;
    return setup;
}

// The fixed size of the central widget; the places in the table below are in its coordinates.
constexpr QSize ContentSize(720, 520);

// Places of the controls that are not keys, in content-area coordinates.
constexpr ControlPlace ControlPlaces[] = {
    {"ChampTexte", {20, 69, 680, 130}},
    {"GroupBox1", {20, 7, 167, 51}},
    {"BtnPolFra", {29, 30, 73, 20}},
    {"BtnPolAng", {114, 30, 69, 20}},
    {"BtnCopier", {446, 474, 84, 20}},
    {"BtnImprimer", {538, 474, 84, 20}},
    {"MenuPolices", {400, 38, 192, 19}},
    {"MenuTaille", {533, 7, 59, 19}},
    {"MenuCouleur", {604, 7, 96, 19}},
    {"BtnToutEffacer", {199, 8, 98, 20}},
    {"BtnQuitter", {631, 474, 69, 20}},
    {"BtnGras", {604, 34, 24, 24}},
    {"BtnItalique", {640, 34, 24, 24}},
    {"BtnSouligne", {676, 34, 24, 24}},
    {"Label1", {408, 15, 100, 20}},
    {"BtnStandard", {199, 34, 147, 24}},
};

// Binds the shared helper to this file's place table, so each name passed must be one of the
// table's entries.
template<typename T, typename... Args>
T *makeControl(const char *name, QWidget *parent, const QWidget *content, Args &&...args)
{
    return ::makeControl<T>(ControlPlaces, name, parent, content, std::forward<Args>(args)...);
}

} // namespace

FntrKlavoria *FntrKlavoria::obtain()
{
    if (!theWindow()) {
        theWindow() = new FntrKlavoria;
        // Setup runs before open(), so the commands it hands over, such as the transcribe actions,
        // are already there when open() shows a keyboard page and updateTranscribeCommand() runs.
        if (setup())
            setup()(theWindow());
        theWindow()->open();
    }
    return theWindow();
}

FntrKlavoria *FntrKlavoria::existing()
{
    // Returns null when no main window exists; the dialogs take this as their parent and are then
    // top-level.
    return theWindow();
}

void FntrKlavoria::showFront()
{
    showInFront(this);
}

void FntrKlavoria::setSetup(Setup setup)
{
    ::setup() = std::move(setup);
}

// With CustomizeWindowHint, only a title and a minimise button are asked for: no maximise or close
// button.
FntrKlavoria::FntrKlavoria(QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("FntrKlavoria"));
    setWindowTitle(QString());
    Accessibility::install();

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(ContentSize);
    setCentralWidget(content);
    // The fixed size constraint on the main window's layout makes the window follow the fixed
    // content size, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    createControls();
    // Installed on the application, so eventFilter() sees events meant for every object, not only
    // this window's.
    QCoreApplication::instance()->installEventFilter(this);
}

FntrKlavoria::~FntrKlavoria()
{
    // The menu bar belongs to the application and outlives the window; a
    // window adopting another bar would delete it, so take it back first.
    if (QWidget *bar = menuWidget(); bar && bar->parentWidget() == this)
        bar->setParent(nullptr);
}

void FntrKlavoria::createControls()
{
    QWidget *content = centralWidget();

    // The field is created first; the tab chain below starts from it.
    m_champTexte = makeControl<ChampTexte>("ChampTexte", content, content);
    {
        m_champTexte->setAcceptRichText(true);
        m_champTexte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_champTexte->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_champTexte->setLineWrapMode(QTextEdit::WidgetWidth);
        m_champTexte->setTabChangesFocus(true);
        m_champTexte->setFrameShape(QFrame::StyledPanel);
        QPalette palette = m_champTexte->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(254, 254, 254));
            palette.setColor(group, QPalette::Text, QColor(1, 1, 1));
        }
        // The selection stays visible while a key or a popup is used.
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        m_champTexte->setPalette(palette);
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSize(12);
        m_champTexte->setFont(font);
        // The document's default font also covers text that carries no font of its own, not only
        // the widget.
        m_champTexte->document()->setDefaultFont(font);
        connect(m_champTexte, &ChampTexte::keyPressNotice, this, &FntrKlavoria::ChampTexteKeyDown);
    }
    // Made before createKeyboard(), which hands the built keys to m_speech.
    m_speech = new SpeechCommands(m_champTexte, this);

    auto *groupBox1 = makeControl<QGroupBox>("GroupBox1", content, content,
                                             QStringLiteral("Police phonétique"));
    groupBox1->setFont(InterfaceFont::sized(10));
    m_btnPolFra = makeControl<QRadioButton>("BtnPolFra", groupBox1, content,
                                            QStringLiteral("Française"));
    m_btnPolAng = makeControl<QRadioButton>("BtnPolAng", groupBox1, content,
                                            QStringLiteral("Anglaise"));
    for (QRadioButton *radio : {m_btnPolFra, m_btnPolAng}) {
        radio->setFont(InterfaceFont::sized(10));
        radio->setFocusPolicy(Qt::TabFocus);
    }
    // Checked before the toggled connections exist, so no handler runs before the keyboard pages
    // are built further down.
    m_btnPolFra->setChecked(true);
    // Checked by a click, the arrow keys or a screen reader's toggle action,
    // which sends no click.
    connect(m_btnPolFra, &QRadioButton::toggled, this, &FntrKlavoria::BtnPolFraAction);
    // Switching fires toggled on both buttons; each handler acts only when its own button is the
    // checked one.
    connect(m_btnPolAng, &QRadioButton::toggled, this, &FntrKlavoria::BtnPolAngAction);

    auto *btnCopier = makeControl<QPushButton>("BtnCopier", content, content, QStringLiteral("Copier"));
    connect(btnCopier, &QPushButton::clicked, this, &FntrKlavoria::BtnCopierAction);
    auto *btnImprimer = makeControl<QPushButton>("BtnImprimer", content, content,
                                                 QStringLiteral("Imprimer"));
    connect(btnImprimer, &QPushButton::clicked, this, &FntrKlavoria::BtnImprimerAction);

    m_menuPolices = makeControl<QComboBox>("MenuPolices", content, content);
    // activated fires only on a user's choice, so the rows that open() selects by program run no
    // handler.
    connect(m_menuPolices, &QComboBox::activated, this, &FntrKlavoria::MenuPolicesChange);
    m_menuTaille = makeControl<QComboBox>("MenuTaille", content, content);
    for (const int points : TextAttributes::SizeRows)
        m_menuTaille->addItem(QString::number(points));
    // DefaultSizeRow is a row index into SizeRows, not a point size.
    m_menuTaille->setCurrentIndex(int(TextAttributes::DefaultSizeRow));
    connect(m_menuTaille, &QComboBox::activated, this, &FntrKlavoria::MenuTailleChange);
    m_menuCouleur = makeControl<QComboBox>("MenuCouleur", content, content);
    for (const auto &row : TextAttributes::ColourRows)
        m_menuCouleur->addItem(QString::fromUtf8(row.name));
    m_menuCouleur->setCurrentIndex(0);
    connect(m_menuCouleur, &QComboBox::activated, this, &FntrKlavoria::MenuCouleurChange);

    auto *btnToutEffacer = makeControl<QPushButton>("BtnToutEffacer", content, content,
                                                    QStringLiteral("Tout effacer"));
    btnToutEffacer->setToolTip(QStringLiteral("Efface le contenu du champ, sans changer les réglages"));
    connect(btnToutEffacer, &QPushButton::clicked, this, &FntrKlavoria::BtnToutEffacerAction);
    auto *btnQuitter = makeControl<QPushButton>("BtnQuitter", content, content,
                                                QStringLiteral("Quitter"));
    connect(btnQuitter, &QPushButton::clicked, this, &FntrKlavoria::BtnQuitterAction);

    // Clicking a control must not take the focus from the text field.
    for (QWidget *control : std::initializer_list<QWidget *>{
             btnCopier, btnImprimer, m_menuPolices, m_menuTaille, m_menuCouleur, btnToutEffacer,
             btnQuitter})
        control->setFocusPolicy(Qt::TabFocus);

    createKeyboard(content);

    const auto makeToggle = [this, content](const char *name, const QString &caption,
                                            void (FntrKlavoria::*handler)()) {
        auto *toggle = makeControl<QPushButton>(name, content, content, caption);
        toggle->setCheckable(true);
        // NoFocus keeps these toggles out of the Tab order too, unlike the controls above, and
        // they are left out of the tab chain below.
        toggle->setFocusPolicy(Qt::NoFocus);
        connect(toggle, &QPushButton::clicked, this, handler);
        return toggle;
    };
    m_btnGras = makeToggle("BtnGras", QStringLiteral("G"), &FntrKlavoria::BtnGrasAction);
    m_btnItalique = makeToggle("BtnItalique", QStringLiteral("I"), &FntrKlavoria::BtnItaliqueAction);
    m_btnSouligne = makeToggle("BtnSouligne", QStringLiteral("S"), &FntrKlavoria::BtnSouligneAction);
    QFont bold = InterfaceFont::sized(16);
    bold.setBold(true);
    m_btnGras->setFont(bold);
    QFont italic = InterfaceFont::sized(16);
    italic.setItalic(true);
    m_btnItalique->setFont(italic);
    QFont underline = InterfaceFont::sized(16);
    underline.setUnderline(true);
    m_btnSouligne->setFont(underline);

    // open() later finds this label by its object name "Label1" to set its font; findChild would
    // return null if the name changed.
    makeControl<QLabel>("Label1", content, content, QStringLiteral("Police de texte"));

    auto *btnStandard = makeControl<QPushButton>("BtnStandard", content, content,
                                                 QStringLiteral("Réglages par défaut"));
    btnStandard->setToolTip(QStringLiteral("Applique les réglages définis dans le menu Préférences..."));
    btnStandard->setFocusPolicy(Qt::NoFocus);
    connect(btnStandard, &QPushButton::clicked, this, &FntrKlavoria::BtnStandardAction);

    // Tab goes from the field through the radio buttons and the toolbar popups to Quitter; the
    // keys and the toggles are not in this chain.
    QWidget *previous = m_champTexte;
    for (QWidget *next : std::initializer_list<QWidget *>{
             m_btnPolFra, m_btnPolAng, btnCopier, btnImprimer, m_menuPolices, m_menuTaille,
             m_menuCouleur, btnToutEffacer, btnQuitter}) {
        setTabOrder(previous, next);
        previous = next;
    }
    setUpAccess();
}

void FntrKlavoria::createKeyboard(QWidget *content)
{
    const KeyTable::BuiltKeyboard built = KeyTable::buildKeyboard(content);
    m_pagePanel1 = built.pagePanel1;
    m_pagePanel2 = built.pagePanel2;
    // The loop pairs built.keys[i] with KeyTable::Keys[i] to find each key's font, so
    // buildKeyboard must return the keys in the table's order.
    for (std::size_t i = 0; i < built.keys.size(); ++i) {
        QPushButton *key = built.keys[i];
        connect(key, &QPushButton::clicked, this,
                [this, key, font = QString::fromUtf8(KeyTable::Keys[i].font)] {
                    keyClicked(key, font);
                });
    }
    // Called only after every key is connected, so SpeechCommands receives the finished keyboard.
    m_speech->attachKeyboard(built);
}

void FntrKlavoria::open()
{
    // The controls' own opening comes first: the window's steps select rows.
    MenuPolicesOpen();
    MenuTailleOpen();
    // Found by object name; a renamed label makes findChild return null.
    centralWidget()->findChild<QLabel *>(QStringLiteral("Label1"))->setFont(InterfaceFont::sized(10));

    // An empty setting falls back to Helvetica and is written back to Module1, so other readers
    // see the same name.
    if (Module1::PoliceTexte.isEmpty())
        Module1::PoliceTexte = QStringLiteral("Helvetica");
    selectFontRow(Module1::PoliceTexte);
    // Zero counts as unset here and becomes DefaultSizeRow.
    if (Module1::ItemTaillePolice == 0)
        Module1::ItemTaillePolice = TextAttributes::DefaultSizeRow;
    selectSizeRow(Module1::ItemTaillePolice);
    // The first key clicked and the first letter typed take what the
    // popups show.
    m_champTexte->setSelectionAttributes(toolbarAttributes());

    // Set the pages before selecting the button, so the result never depends
    // on whether selecting by program raises the button's action.
    if (!Module1::Orta) {
        showKeyboardPage(KeyTable::pageIndex(KeyTable::Keyboard::English));
        m_btnPolFra->setEnabled(false);
        m_btnPolAng->setChecked(true);
    } else if (!Module1::OrtaGB) {
        showKeyboardPage(KeyTable::pageIndex(KeyTable::Keyboard::French));
        m_btnPolAng->setEnabled(false);
        m_btnPolFra->setChecked(true);
    }

    // Made last, once the field is fully configured.
    m_recovery = new RecoveryGuard(m_champTexte, this);
}

void FntrKlavoria::keyClicked(const QPushButton *key, const QString &font)
{
    // Held until the method returns, so both edits below happen within the same
    // ChampTexte::UndoStep.
    const ChampTexte::UndoStep step(m_champTexte);
    // The key's phonetic font is set on the selection first, so the key's caption replaces it in
    // that font.
    m_champTexte->setSelectionFont(font);
    m_champTexte->replaceSelection(key->text());
}

void FntrKlavoria::BtnPolFraAction()
{
    // toggled also fires when the button is unchecked; the check keeps that signal from switching
    // pages.
    if (m_btnPolFra->isChecked())
        showKeyboardPage(KeyTable::pageIndex(KeyTable::Keyboard::French));
}

void FntrKlavoria::BtnPolAngAction()
{
    if (m_btnPolAng->isChecked())
        showKeyboardPage(KeyTable::pageIndex(KeyTable::Keyboard::English));
}

void FntrKlavoria::showKeyboardPage(int index)
{
    // Both stacks take the same index, so the two panels always show the same keyboard.
    m_pagePanel1->setCurrentIndex(index);
    m_pagePanel2->setCurrentIndex(index);
    // The transcribe command and the phonetic-typing display then follow the newly shown keyboard.
    updateTranscribeCommand();
    showPhoneticTyping();
}

void FntrKlavoria::AideGuide()
{
    // A closed guide has been deleted, so obtain() builds a new one; an open one is only brought
    // to the front.
    FntrGuide::obtain()->showFront();
}

void FntrKlavoria::AProposDe()
{
    FntrAPropos::obtain()->showFront();
}

void FntrKlavoria::FichierPreferences()
{
    FntrPreferences::obtain()->showFront();
}

void FntrKlavoria::PhonetiqueTableauAPI()
{
    FntrTableauAPI::obtain()->showFront();
}

void FntrKlavoria::insertIpaSymbol(const QString &symbol)
{
    // The symbol takes toolbarAttributes(), so it matches the toolbar popups; focus goes back to
    // the field and the caret is scrolled into view.
    m_champTexte->insertIpa(symbol, toolbarAttributes());
    m_champTexte->setFocus(Qt::OtherFocusReason);
    m_champTexte->ensureCursorVisible();
}

void FntrKlavoria::PhonetiqueEcouter()
{
    m_speech->listen();
}

void FntrKlavoria::setListenCommand(QAction *command)
{
    m_speech->setListenCommand(command);
    // From here on, triggering the menu command runs PhonetiqueEcouter().
    connect(command, &QAction::triggered, this, &FntrKlavoria::PhonetiqueEcouter);
}
