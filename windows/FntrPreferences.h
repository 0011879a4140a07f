// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The preferences window: default text font and size, with a sample.
class FntrPreferences : public QWidget
{
    Q_OBJECT

public:
    static FntrPreferences *obtain();
    void showFront();

private:
    explicit FntrPreferences(QWidget *parent = nullptr);
};
