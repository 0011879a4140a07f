// SPDX-License-Identifier: GPL-3.0-or-later
// PROVISIONAL: replaced by the real window.
#include "windows/FntrPreferences.h"

#include <QPointer>

FntrPreferences *FntrPreferences::obtain()
{
    static QPointer<FntrPreferences> window;
    if (!window)
        window = new FntrPreferences;
    return window;
}

void FntrPreferences::showFront()
{
    show();
    raise();
}

FntrPreferences::FntrPreferences(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FntrPreferences"));
}
