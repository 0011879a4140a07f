// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ProgramIcon.h"

#include <QString>

QIcon ProgramIcon::icon()
{
    // Each call builds a QIcon from the image in Qt's resources.
    return QIcon(QStringLiteral(":/klavoria.png"));
}
