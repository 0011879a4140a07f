// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting toolbar of the main window, and typing in its text field.

#include "settings/Module1.h"
#include "windows/FntrKlavoria.h"
#include "workspace/ChampTexte.h"
#include "workspace/TextAttributes.h"

#include <QComboBox>
#include <QFontInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCharFormat>

void FntrKlavoria::MenuPolicesOpen()
{
    const QStringList fonts = Module1::installedFonts();
    if (Module1::PoliceTexte.isEmpty() && !fonts.isEmpty())
        Module1::PoliceTexte = fonts.first();
    const QSignalBlocker blocker(m_menuPolices);
    // The system's order, phonetic fonts included: users find fonts where
    // their other programs list them.
    m_menuPolices->addItems(fonts);
    selectFontRow(Module1::PoliceTexte);
}

void FntrKlavoria::MenuTailleOpen()
{
    selectSizeRow(Module1::ItemTaillePolice);
}

void FntrKlavoria::selectFontRow(const QString &family)
{
    int row = m_menuPolices->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0) {
        // An alias such as "Helvetica": show the family that actually draws it.
        const QString drawn = QFontInfo(QFont(family)).family();
        row = m_menuPolices->findText(drawn, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    m_menuPolices->setCurrentIndex(row);
}

void FntrKlavoria::selectSizeRow(qint64 row)
{
    if (TextAttributes::isSizeRow(row))
        m_menuTaille->setCurrentIndex(int(row));
}

qreal FntrKlavoria::selectedPointSize() const
{
    return m_menuTaille->currentText().toDouble();
}

void FntrKlavoria::MenuPolicesChange(int row)
{
    Module1::PoliceTexte = m_menuPolices->itemText(row);
    m_champTexte->setSelectionFont(Module1::PoliceTexte);
}

void FntrKlavoria::MenuTailleChange(int row)
{
    Module1::ItemTaillePolice = row;
    m_champTexte->setSelectionSize(m_menuTaille->itemText(row).toDouble());
}

void FntrKlavoria::MenuCouleurChange(int row)
{
    if (row < 0 || row >= int(TextAttributes::ColourRows.size()))
        return;
    m_champTexte->setSelectionColour(TextAttributes::ColourRows[row].colour());
}

void FntrKlavoria::BtnGrasAction()
{
    m_champTexte->setSelectionBold(m_btnGras->isChecked());
}

void FntrKlavoria::BtnItaliqueAction()
{
    m_champTexte->setSelectionItalic(m_btnItalique->isChecked());
}

void FntrKlavoria::BtnSouligneAction()
{
    m_champTexte->setSelectionUnderline(m_btnSouligne->isChecked());
}

void FntrKlavoria::BtnStandardAction()
{
    Module1::LirePrefs();
    Module1::PoliceTexte = Module1::PoliceDefautPref;
    selectFontRow(Module1::PoliceTexte);
    selectSizeRow(Module1::ItemTailleDefautPref);
    m_menuCouleur->setCurrentIndex(0);
    m_btnGras->setChecked(false);
    m_btnItalique->setChecked(false);
    m_btnSouligne->setChecked(false);
    // Pure black here, unlike the "Noir" row.
    QTextCharFormat defaults = toolbarAttributes();
    defaults.setForeground(QColor(0, 0, 0));
    m_champTexte->setSelectionAttributes(defaults);
}

QTextCharFormat FntrKlavoria::toolbarAttributes() const
{
    QTextCharFormat attributes;
    attributes.setFontFamilies({Module1::PoliceTexte});
    // The size the popup shows, which the preferences window may have left
    // behind ItemTaillePolice.
    if (const qreal points = selectedPointSize(); points > 0)
        attributes.setFontPointSize(points);
    attributes.setFontWeight(m_btnGras->isChecked() ? QFont::Bold : QFont::Normal);
    attributes.setFontItalic(m_btnItalique->isChecked());
    attributes.setFontUnderline(m_btnSouligne->isChecked());
    const int colourRow = m_menuCouleur->currentIndex();
    if (colourRow >= 0 && colourRow < int(TextAttributes::ColourRows.size()))
        attributes.setForeground(TextAttributes::ColourRows[colourRow].colour());
    return attributes;
}

void FntrKlavoria::ChampTexteKeyDown()
{
    // Typed text always comes out in the text font and the toolbar's look,
    // even right after a phonetic symbol.
    m_champTexte->setSelectionAttributes(toolbarAttributes());
}
