// SPDX-License-Identifier: GPL-3.0-or-later
// PROVISIONAL: replaced by the real window.
#include "windows/FntrAlerte.h"

#include <QPointer>

FntrAlerte *FntrAlerte::obtain()
{
    static QPointer<FntrAlerte> window;
    if (!window)
        window = new FntrAlerte;
    return window;
}

void FntrAlerte::showFront()
{
    show();
    raise();
}

FntrAlerte::FntrAlerte(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FntrAlerte"));
}
