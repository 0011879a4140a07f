// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Tableau de l'API": the whole IPA chart, built from phonetics/IpaChart.
// A symbol clicked, or chosen with Return, goes into the main window's text
// field at its caret (ChampTexte::insertIpa, through FntrKlavoria). The
// search field filters the same data into a list of matches. The window is
// modeless, above the main window, built on first use and kept hidden once
// closed; it forgets its search when closed.

#include <QDialog>
#include <QList>

class QLineEdit;
class QListView;
class QModelIndex;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace Phonetics {
class IpaChartFilter;
class IpaChartModel;
}

class FntrTableauAPI : public QDialog
{
    Q_OBJECT

public:
    // The window, created on first request.
    static FntrTableauAPI *obtain();
    // The window if it exists, without creating it.
    static FntrTableauAPI *existing();
    // Makes it visible, in front, with the search field focused.
    void showFront();

    // Why the speech engine cannot say a symbol, or empty when it can.
    static QString whyNotListenable(const QString &symbol);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    explicit FntrTableauAPI(QWidget *parent = nullptr);

    void createControls();
    QWidget *createChart();
    QToolButton *symbolButton(int row, QWidget *parent);

    void ChampRechercheChange(const QString &text);
    void insertRow(int row, bool fromMouse);
    void insertMatch(const QModelIndex &index);
    bool moveAmongSymbols(QToolButton *from, int key);
    void makeTabStop(QToolButton *button);
    void showSymbolMenu(int row, QWidget *over, const QPoint &place);

    Phonetics::IpaChartModel *m_model = nullptr;
    Phonetics::IpaChartFilter *m_filter = nullptr;
    QLineEdit *m_champRecherche = nullptr;
    QStackedWidget *m_pages = nullptr;
    QScrollArea *m_chartArea = nullptr;
    QListView *m_results = nullptr;
    QList<QToolButton *> m_buttons; // by row of the chart
    QToolButton *m_tabStop = nullptr;
};
