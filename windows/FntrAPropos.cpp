// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrAPropos.h"

#include "settings/klavoria_config.h"
#include "windows/ControlPlaces.h"
#include "windows/FntrKlavoria.h"
#include "windows/LinkLabel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr QSize WindowSize(427, 232);

// In creation (and tab) order.
constexpr ControlPlace ControlPlaces[] = {
    {"PushButton1", {322, 187, 69, 20}},
    {"StaticText1", {155, 14, 252, 49}},
    {"StaticText2", {163, 96, 236, 59}},
    {"Canvas1", {8, 7, 143, 148}},
    {"StaticText3", {163, 59, 236, 25}},
    {"StaticText4", {28, 185, 151, 24}},
};

// Passes the window as both parent and origin, so each place is taken straight from the window's
// top-left corner.
template<typename T, typename... Args>
T *makeControl(const char *name, QWidget *window, Args &&...args)
{
    return ::makeControl<T>(ControlPlaces, name, window, window, std::forward<Args>(args)...);
}

QPointer<FntrAPropos> &theWindow()
{
    // The QPointer turns null once WA_DeleteOnClose has deleted the window. The next obtain() then
    // builds a new one.
    static QPointer<FntrAPropos> window;
    return window;
}

// Loaded on first use and kept for the run: every window shows this one.
const QPixmap &IcôneKlavoria100()
{
    static const QPixmap picture(QStringLiteral(":/Icône Klavoria 100.png"));
    return picture;
}

} // namespace

FntrAPropos *FntrAPropos::obtain()
{
    if (!theWindow()) {
        // Over the main window and kept above it, without a taskbar entry
        // of its own, yet modeless.
        theWindow() = new FntrAPropos(FntrKlavoria::existing());
        // Runs only for a window just built; an existing one keeps the text it already shows.
        theWindow()->open();
    }
    return theWindow();
}

void FntrAPropos::showFront()
{
    showInFront(this);
}

FntrAPropos::FntrAPropos(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FntrAPropos"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    // The title is empty; assistive technology still needs a name.
    setAccessibleName(QStringLiteral("À propos de Klavoria"));
    setModal(false);
    // Width and height are the place table's reference: every control is placed against this 427
    // by 232 content area.
    setFixedSize(WindowSize);
    createControls();
}

void FntrAPropos::createControls()
{
    auto *vu = makeControl<QPushButton>("PushButton1", this, QStringLiteral("Vu"));
    // As the default button, "Vu" is the one that Return triggers.
    vu->setDefault(true);
    connect(vu, &QPushButton::clicked, this, &FntrAPropos::PushButton1Action);

    // Both credit labels are centred and wrapped inside their fixed rectangles.
    const auto makeCredit = [this](const char *name, const QString &text) {
        auto *label = makeControl<QLabel>(name, this, text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    makeCredit("StaticText1",
               QStringLiteral("Klavoria, le clavier phonétique pour transcrire "
                              "le français et l'anglais."));
    makeCredit("StaticText2",
               QStringLiteral("Merci à toutes les personnes qui ont proposé "
                              "des améliorations."));

    auto *canvas = makeControl<QLabel>("Canvas1", this);
    canvas->setPixmap(IcôneKlavoria100());
    canvas->setAlignment(Qt::AlignCenter);
    // The picture takes no focus, so Tab moves only between the controls that act.
    canvas->setFocusPolicy(Qt::NoFocus);

    // The label and the URL come from the same configured address.
    const QString email = QString::fromUtf8(KlavoriaConfig::ContactEmail);
    auto *link = makeControl<LinkLabel>("StaticText3", this);
    link->setText(email);
    link->setAlignment(Qt::AlignCenter);
    link->setUrl(QUrl(QStringLiteral("mailto:") + email));

    auto *version = makeControl<QLabel>("StaticText4", this);
    QFont italic = version->font();
    italic.setItalic(true);
    version->setFont(italic);
}

void FntrAPropos::open()
{
    // The version label is created empty in createControls(), so this lookup finds it. Its text is
    // set here from the three configured numbers.
    findChild<QLabel *>(QStringLiteral("StaticText4"))
        ->setText(QStringLiteral("Version ") + QString::number(KlavoriaConfig::VersionMajor)
                  + QLatin1Char('.') + QString::number(KlavoriaConfig::VersionMinor)
                  + QLatin1Char('.') + QString::number(KlavoriaConfig::VersionPatch)
                  + QStringLiteral(" (64 bits)"));
}

void FntrAPropos::PushButton1Action()
{
    close();
}

void FntrAPropos::reject()
{
    // QDialog::reject() would only hide the dialog. close() instead lets WA_DeleteOnClose delete
    // it, which clears theWindow().
    close();
}

void FntrAPropos::closeEvent(QCloseEvent *event)
{
    // Closing is always allowed; QDialog's own handler would call reject().
    event->accept();
}
