// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCloseEvent;

// The about window: picture, credits, contact link and version.
class FntrAPropos : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one (which runs its opening) when none is.
    static FntrAPropos *obtain();
    // Makes it visible and brings it to the front.
    void showFront();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    explicit FntrAPropos(QWidget *parent = nullptr);

    void createControls();
    void open();

    void PushButton1Action();
};
