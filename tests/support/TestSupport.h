// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTimer>

class FntrKlavoria;
class QWidget;

namespace TestSupport {

// Registers the phonetic fonts built with the program, when they exist.
// Returns whether both are now known to Qt.
bool loadPhoneticFonts();

// Makes Module1 see exactly this font list.
void useFontList(const QStringList &fonts);

// The installed families plus both phonetic fonts, as on a working machine.
QStringList workingFontList();

// Resets every global and destroys the main window, if any.
void resetProgramState();

// Opens the main window as a fresh start with both fonts would, and shows it.
FntrKlavoria *openMainWindow();

// Top-left corner of a widget in the main window's content-area coordinates.
QRect contentRect(const QWidget *widget);

// The program's top-level windows of one class that still exist.
template<typename W>
QList<W *> windowsOf()
{
    QList<W *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<W *>(widget))
            found.append(window);
    }
    return found;
}

// Runs the pending deletions (WA_DeleteOnClose), then tells whether the
// window is gone.
template<typename W>
bool isGone(const QPointer<W> &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

// Answers the next message box once it is on screen, by pressing the button
// with the given caption (an empty caption: its escape button), and notes
// what it showed. The box may open later, inside a nested event loop, so it
// looks every few milliseconds for a bounded while; its timer dies with it,
// at the end of the test row at the latest.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QString &caption);
    // The standard button, whatever its caption in the current language.
    explicit BoxAnswerer(QMessageBox::StandardButton button);

    bool answered = false;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    QPointer<QWidget> parent;
    QStringList buttons;

private:
    void look();

    QString m_caption;
    QMessageBox::StandardButton m_standard = QMessageBox::NoButton;
    QTimer m_timer;
    int m_looks = 0;
};

// An X server of the test's own (Xvfb), for the few tests that need a real
// one. Start it before the application object exists. With -displayfd,
// Xvfb picks a free display and tells which once it accepts clients. It
// stops with this object, or with the test process if that dies first.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // ":N", or empty when the server could not start (see problem()).
    QString display() const { return m_display; }
    QString problem() const { return m_problem; }

private:
    QProcess m_process;
    QString m_display;
    QString m_problem;
};

// Ends an event loop that should have ended by itself, with status 99, so
// that a quit that never comes fails the test instead of hanging it.
class LoopWatchdog
{
public:
    explicit LoopWatchdog(int milliseconds = 20000);

private:
    QTimer m_timer;
};

} // namespace TestSupport
