// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The about window: picture, credits, contact link and version.
class FntrAPropos : public QWidget
{
    Q_OBJECT

public:
    // The open window, or a new one (which runs its opening) when none is.
    static FntrAPropos *obtain();
    // Makes it visible and brings it to the front.
    void showFront();

private:
    explicit FntrAPropos(QWidget *parent = nullptr);
};
