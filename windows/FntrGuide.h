// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QTextBrowser;

// "Guide de Klavoria": the French user's guide, a resource page shown in a
// browser with links between its sections, and a search bar (Ctrl+F).
// Modeless, over the main window, one at a time.
class FntrGuide : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one when none is.
    static FntrGuide *obtain();
    void showFront();

    // The guide's page, with the tables of the letters that type each key.
    static QString html();

private:
    explicit FntrGuide(QWidget *parent = nullptr);

    void startSearch();
    void findNext(bool backwards);

    QTextBrowser *m_browser;
    QLineEdit *m_search;
};
