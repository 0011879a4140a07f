// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FntrAlerte.h"

#include "settings/InterfaceFont.h"
#include "settings/Module1.h"
#include "settings/klavoria_config.h"
#include "windows/Accessibility.h"
#include "windows/ControlPlaces.h"
#include "windows/FntrKlavoria.h"
#include "windows/LinkLabel.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<FntrAlerte> &theWindow()
{
    // Null while no alert exists. It clears itself when WA_DeleteOnClose deletes the window, which
    // is what existing() reports.
    static QPointer<FntrAlerte> window;
    return window;
}

constexpr QSize WindowSize(523, 240);
constexpr QRect StaticText1Place(36, 53, 462, 105);
constexpr QRect StaticText2Place(183, 170, 156, 19);
constexpr QRect PushButton1Place(399, 201, 99, 20);
constexpr QRect StaticText3Place(36, 14, 419, 38);
// A pixel size, not a point size, so the width check in linkFont does not vary with the screen's
// resolution.
constexpr int LinkPixelSize = 12;

enum class Missing { Both, English, French };

// Both when neither Module1::Orta nor Module1::OrtaGB is set. Otherwise English when Module1::Orta
// is set and French when it is not, which names the OrtavineGB or the Ortavine font in the
// heading.
Missing missingFonts()
{
    if (!Module1::Orta && !Module1::OrtaGB)
        return Missing::Both;
    return Module1::Orta ? Missing::English : Missing::French;
}

QString heading(Missing missing)
{
    switch (missing) {
    case Missing::Both:
        return QStringLiteral("Les polices Ortavine et OrtavineGB ne sont pas installées!");
    case Missing::English:
        return QStringLiteral("La police OrtavineGB n'est pas installée!");
    case Missing::French:
        return QStringLiteral("La police Ortavine n'est pas installée!");
    }
    Q_UNREACHABLE();
}

QString message(Missing missing)
{
    QStringList lines;
    switch (missing) {
    case Missing::Both:
        lines = {
            QStringLiteral("KlavoriaX a besoin de ces polices phonétiques pour fonctionner."),
            QStringLiteral("Vous les trouverez dans le dossier Polices phonétiques du disque "
                           "d'installation."),
            QStringLiteral("Pour les installer, faites un double-clic sur les polices puis "
                           "confirmez en cliquant sur «Installer la police»"),
            QStringLiteral("Vous pouvez également les télécharger sur le site"),
        };
        break;
    case Missing::English:
    case Missing::French:
        lines = {
            missing == Missing::English
                ? QStringLiteral("Vous ne pourrez utiliser que le clavier français.")
                : QStringLiteral("Vous ne pourrez utiliser que le clavier anglais."),
            QStringLiteral("Vous la trouverez dans le dossier Polices phonétiques du disque "
                           "d'installation."),
            QStringLiteral("Pour l'installer, faites un double-clic sur la police puis "
                           "confirmez en cliquant sur «Installer la police»"),
            QStringLiteral("Vous pouvez également la télécharger sur le site"),
        };
        break;
    }
    // The lines are joined with newlines, so each one starts its own line in the word-wrapped
    // label.
    return lines.join(QLatin1Char('\n'));
}

// The link is drawn in "Geneva", a face that Linux does not have: fontconfig
// substitutes a wider one, so fall back to the narrow interface face when the
// address would not fit.
QFont linkFont(const QString &address)
{
    // QFontInfo gives the family that is actually used, so the width below is measured with the
    // substitute and not the requested name.
    QFont geneva(QFontInfo(QFont(QStringLiteral("Geneva"))).family());
    geneva.setPixelSize(LinkPixelSize);
    geneva.setUnderline(true);
    // The address keeps Geneva only if it fits in the label's 156 pixels.
    if (QFontMetrics(geneva).horizontalAdvance(address) <= StaticText2Place.width())
        return geneva;
    QFont narrow = InterfaceFont::sized(LinkPixelSize);
    narrow.setUnderline(true);
    return narrow;
}

// The label keeps its place unless a long configured address needs more
// room: then it grows around its centre, so the whole address stays visible.
QRect linkPlace(const QFont &font, const QString &address)
{
    // The extra pixel leaves room for the last glyph's ink at the edge.
    const int needed = QFontMetrics(font).horizontalAdvance(address) + 1;
    if (needed <= StaticText2Place.width())
        return StaticText2Place;
    const int width = qMin(needed, WindowSize.width());
    // The label is re-centred on x = 260, then kept inside the window. An address of 300 pixels
    // gives left 260 − 150 = 110. An address of 600 is capped at 523 wide, and 260 − 261 = −1 is
    // clamped to 0.
    const int left = qBound(0, StaticText2Place.center().x() - width / 2,
                            WindowSize.width() - width);
    return QRect(left, StaticText2Place.top(), width, StaticText2Place.height());
}

// A plain window means nothing to a screen reader ("filler", no name): the
// alert presents itself as one, named by its heading.
QAccessibleInterface *alertInterface(const QString &className, QObject *object)
{
    // For every other class it returns null, so Qt goes on to its other factories and its own
    // interfaces.
    if (className == QLatin1String("FntrAlerte") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

FntrAlerte *FntrAlerte::obtain()
{
    // A new alert has its texts filled once by open(). An alert already open is returned as it
    // stands.
    if (!theWindow()) {
        theWindow() = new FntrAlerte;
        theWindow()->open();
    }
    return theWindow();
}

FntrAlerte *FntrAlerte::existing()
{
    return theWindow();
}

void FntrAlerte::showFront()
{
    showInFront(this);
}

FntrAlerte::FntrAlerte(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FntrAlerte"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    // Called at each construction; only its first call in the process installs anything.
    Accessibility::install();
    setFixedSize(WindowSize);
    // The lambda runs once per process, however many alerts are built, so the factory is
    // registered only once.
    static const bool accessible = [] {
        QAccessible::installFactory(alertInterface);
        return true;
    }();
    Q_UNUSED(accessible);
    createControls();
}

void FntrAlerte::createControls()
{
    // Creation order is the tab order.
    m_staticText1 = new QLabel(this);
    m_staticText1->setObjectName(QStringLiteral("StaticText1"));
    m_staticText1->setGeometry(StaticText1Place);
    m_staticText1->setWordWrap(true);
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QString address = QString::fromUtf8(KlavoriaConfig::FontsUrl);
    m_staticText2 = new LinkLabel(this);
    m_staticText2->setObjectName(QStringLiteral("StaticText2"));
    m_staticText2->setFont(linkFont(address));
    m_staticText2->setText(address);
    m_staticText2->setUrl(QUrl(address));
    m_staticText2->setGeometry(linkPlace(m_staticText2->font(), address));

    m_pushButton1 = new QPushButton(this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setGeometry(PushButton1Place);
    // The button's caption is set later in open(); the filter only changes how that caption is
    // painted.
    keepCaptionWhole(m_pushButton1);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &FntrAlerte::PushButton1Action);

    m_staticText3 = new QLabel(this);
    m_staticText3->setObjectName(QStringLiteral("StaticText3"));
    m_staticText3->setGeometry(StaticText3Place);
    m_staticText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = m_staticText3->font();
    bold.setBold(true);
    m_staticText3->setFont(bold);

    // With the focus on the button, Space and Return act on it from the start.
    m_pushButton1->setFocus();
}

void FntrAlerte::open()
{
    const Missing missing = missingFonts();
    // The heading depends only on which fonts are missing, worked out again each time the alert
    // opens.
    m_staticText3->setText(heading(missing));
    // The title is empty: assistive technology announces the heading.
    setAccessibleName(heading(missing));
    m_staticText1->setText(message(missing));
    setAccessibleName(m_staticText3->text());
    setAccessibleDescription(m_staticText1->text());
    // With both fonts missing the program cannot go on, so the button quits; with one missing it
    // continues.
    m_pushButton1->setText(missing == Missing::Both ? QStringLiteral("Quitter")
                                                    : QStringLiteral("Continuer"));
}

void FntrAlerte::keyPressEvent(QKeyEvent *event)
{
    // Outside a dialog Qt has no default button: Return reaches the window
    // when the button itself does not have the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_pushButton1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FntrAlerte::PushButton1Action()
{
    // The fonts are checked again at the click, in the same way as when the alert opened.
    if (missingFonts() == Missing::Both) {
        // The alert is the only window: the program ends, status 0.
        QCoreApplication::quit();
        return;
    }
    // The main window is shown before the alert closes, so a window of the program stays open
    // throughout.
    FntrKlavoria::obtain()->showFront();
    close();
}
