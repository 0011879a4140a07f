// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrPreferences.h"

#include "settings/Module1.h"
#include "windows/Accessibility.h"
#include "windows/ControlPlaces.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextAttributes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr QSize WindowSize(404, 316);

// In creation (and tab) order.
constexpr ControlPlace ControlPlaces[] = {
    {"BtnEnregistrerPrefs", {252, 276, 132, 20}},
    {"BtnAnnulerPrefs", {151, 276, 80, 20}},
    {"MenuPolicePref", {46, 50, 246, 20}},
    {"MenuTaillePref", {46, 116, 80, 20}},
    {"Label1", {46, 20, 153, 20}},
    {"Label2", {46, 84, 178, 20}},
    {"ChampExemple", {20, 158, 364, 100}},
};

template<typename T, typename... Args>
T *makeControl(const char *name, QWidget *window, Args &&...args)
{
    return ::makeControl<T>(ControlPlaces, name, window, window, std::forward<Args>(args)...);
}

QPointer<FntrPreferences> &theWindow()
{
    static QPointer<FntrPreferences> window;
    return window;
}

} // namespace

const QString FntrPreferences::SampleText =
    QStringLiteral("Portez ce whisky au juge blond qui fume.\rà À é É ï  Ï ô Ô ù Ù");

FntrPreferences *FntrPreferences::obtain()
{
    if (!theWindow()) {
        // Over the main window and kept above it, without a taskbar entry
        // of its own, yet modeless.
        theWindow() = new FntrPreferences(FntrKlavoria::existing());
        theWindow()->open();
    }
    return theWindow();
}

void FntrPreferences::showFront()
{
    showInFront(this);
}

FntrPreferences::FntrPreferences(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FntrPreferences"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Préférences"));
    Accessibility::install();
    setModal(false);
    setFixedSize(WindowSize);
    createControls();
}

void FntrPreferences::createControls()
{
    auto *btnEnregistrer = makeControl<QPushButton>("BtnEnregistrerPrefs", this,
                                                    QStringLiteral("Enregistrer"));
    btnEnregistrer->setDefault(true);
    connect(btnEnregistrer, &QPushButton::clicked, this,
            &FntrPreferences::BtnEnregistrerPrefsAction);
    auto *btnAnnuler = makeControl<QPushButton>("BtnAnnulerPrefs", this, QStringLiteral("Annuler"));
    // Escape reaches it through reject().
    connect(btnAnnuler, &QPushButton::clicked, this, &FntrPreferences::BtnAnnulerPrefsAction);

    m_menuPolicePref = makeControl<QComboBox>("MenuPolicePref", this);
    connect(m_menuPolicePref, &QComboBox::activated, this, &FntrPreferences::MenuPolicePrefChange);
    m_menuTaillePref = makeControl<QComboBox>("MenuTaillePref", this);
    for (const int points : TextAttributes::SizeRows)
        m_menuTaillePref->addItem(QString::number(points));
    m_menuTaillePref->setCurrentIndex(int(TextAttributes::DefaultSizeRow));
    connect(m_menuTaillePref, &QComboBox::activated, this, &FntrPreferences::MenuTaillePrefChange);

    // Each label names its popup for assistive technology.
    makeControl<QLabel>("Label1", this, QStringLiteral("Police texte par défaut"))
        ->setBuddy(m_menuPolicePref);
    makeControl<QLabel>("Label2", this, QStringLiteral("Taille de police par défaut"))
        ->setBuddy(m_menuTaillePref);

    m_champExemple = makeControl<ChampTexte>("ChampExemple", this);
    m_champExemple->setReadOnly(true);
    m_champExemple->setFrameShape(QFrame::StyledPanel);
    m_champExemple->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_champExemple->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_champExemple->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    // A selection shows only while the window is active.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    m_champExemple->setPalette(palette);
    // QTextEdit draws a lone carriage return as a box, not as a new line.
    QString shown = SampleText;
    shown.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
    m_champExemple->setPlainText(shown);
}

void FntrPreferences::open()
{
    if (Module1::PoliceTexte.isEmpty()) {
        const QStringList fonts = Module1::installedFonts();
        if (!fonts.isEmpty())
            Module1::PoliceTexte = fonts.first();
    }
    {
        const QSignalBlocker blocker(m_menuPolicePref);
        m_menuPolicePref->setCurrentIndex(-1);
        const QStringList fonts = Module1::installedFonts();
        m_menuPolicePref->addItems(fonts);
        // As if each match were selected when added: the last duplicate wins.
        m_menuPolicePref->setCurrentIndex(int(fonts.lastIndexOf(Module1::PoliceTexte)));
        // A name no installed font has, such as the alias "Helvetica": show
        // the family that draws it, as the main window's popup does, but keep
        // the name until the user picks a row.
        if (m_menuPolicePref->currentText() != Module1::PoliceTexte) {
            const QString drawn = QFontInfo(QFont(Module1::PoliceTexte)).family();
            m_menuPolicePref->setCurrentIndex(
                m_menuPolicePref->findText(drawn, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
    }
    {
        const QSignalBlocker blocker(m_menuTaillePref);
        m_menuTaillePref->setCurrentIndex(TextAttributes::isSizeRow(Module1::ItemTaillePolice)
                                              ? int(Module1::ItemTaillePolice)
                                              : -1);
    }
    // The sample opens as if the selected rows had just been picked.
    if (m_menuPolicePref->currentText() == Module1::PoliceTexte)
        MenuPolicePrefChange(m_menuPolicePref->currentIndex());
    else
        m_champExemple->setFieldFont(Module1::PoliceTexte);
    if (m_menuTaillePref->currentIndex() >= 0)
        MenuTaillePrefChange(m_menuTaillePref->currentIndex());
}

void FntrPreferences::MenuPolicePrefChange(int row)
{
    Module1::PoliceTexte = m_menuPolicePref->itemText(row);
    m_champExemple->setFieldFont(Module1::PoliceTexte);
}

void FntrPreferences::MenuTaillePrefChange(int row)
{
    Module1::ItemTaillePolice = row;
    m_champExemple->setFieldSize(m_menuTaillePref->itemText(row).toInt());
}

void FntrPreferences::BtnEnregistrerPrefsAction()
{
    const auto failure = Module1::EcrirePrefs();
    if (!failure) {
        close();
        return;
    }
    // The window stays open so that the user can try again; the choices made
    // stay in force for this session either way.
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("EchecEnregistrement"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Les préférences n'ont pas pu être enregistrées."));
    QString detail = failure->reason;
    if (!failure->path.isEmpty())
        detail += QStringLiteral("\n\n") + QDir::toNativeSeparators(failure->path);
    box->setInformativeText(detail);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

void FntrPreferences::BtnAnnulerPrefsAction()
{
    close();
}

void FntrPreferences::reject()
{
    BtnAnnulerPrefsAction();
}

void FntrPreferences::closeEvent(QCloseEvent *event)
{
    // Closing is always allowed; QDialog's own handler would call reject().
    event->accept();
}
