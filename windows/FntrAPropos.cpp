// SPDX-License-Identifier: GPL-3.0-or-later
// PROVISIONAL: replaced by the real window.
#include "windows/FntrAPropos.h"

#include <QPointer>

FntrAPropos *FntrAPropos::obtain()
{
    static QPointer<FntrAPropos> window;
    if (!window)
        window = new FntrAPropos;
    return window;
}

void FntrAPropos::showFront()
{
    show();
    raise();
}

FntrAPropos::FntrAPropos(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FntrAPropos"));
}
