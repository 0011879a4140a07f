// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class ChampTexte;
class QCloseEvent;
class QComboBox;

// The preferences window: default text font and size, with a sample. It
// works on Module1's current pair (PoliceTexte, ItemTaillePolice) in place:
// a pick changes the global at once, "Enregistrer" writes the file, and
// "Annuler" only closes.
class FntrPreferences : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one (which runs its opening) when none is.
    static FntrPreferences *obtain();
    // Makes it visible and brings it to the front.
    void showFront();

    // The sample as written, its line break a carriage return.
    static const QString SampleText;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    explicit FntrPreferences(QWidget *parent = nullptr);

    void createControls();
    void open();

    void MenuPolicePrefChange(int row);
    void MenuTaillePrefChange(int row);
    void BtnEnregistrerPrefsAction();
    void BtnAnnulerPrefsAction();

    QComboBox *m_menuPolicePref = nullptr;
    QComboBox *m_menuTaillePref = nullptr;
    ChampTexte *m_champExemple = nullptr;
};
