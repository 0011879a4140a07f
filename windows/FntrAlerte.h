// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class LinkLabel;
class QLabel;
class QPushButton;

// The missing-font alert, shown at start instead of the main window when a
// phonetic font is missing. Its texts and its button follow Module1::Orta and
// OrtaGB, which are final before it is created.
class FntrAlerte : public QWidget
{
    Q_OBJECT

public:
    // The single alert, created (and opened) on first request.
    static FntrAlerte *obtain();
    // The alert if it exists, without creating it.
    static FntrAlerte *existing();
    void showFront();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit FntrAlerte(QWidget *parent = nullptr);

    void createControls();
    void open();
    void PushButton1Action();

    QLabel *m_staticText1 = nullptr;
    LinkLabel *m_staticText2 = nullptr;
    QPushButton *m_pushButton1 = nullptr;
    QLabel *m_staticText3 = nullptr;
};
