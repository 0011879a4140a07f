// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The missing-font alert, shown at start instead of the main window when a
// phonetic font is missing. Its texts follow Module1::Orta and OrtaGB.
class FntrAlerte : public QWidget
{
    Q_OBJECT

public:
    static FntrAlerte *obtain();
    void showFront();

private:
    explicit FntrAlerte(QWidget *parent = nullptr);
};
