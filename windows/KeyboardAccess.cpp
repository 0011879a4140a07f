// SPDX-License-Identifier: GPL-3.0-or-later
// The main window for people who work from the keyboard or with a screen
// reader: what assistive technology calls the controls whose caption says
// too little, the keys that press the buttons that never take the focus,
// and phonetic typing, the keyboard's way to the 91 keys.

#include "windows/FntrKlavoria.h"

#include "keyboard/KeyDescriptions.h"
#include "keyboard/KeyTable.h"
#include "settings/InterfaceFont.h"
#include "workspace/ChampTexte.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <optional>

namespace {

struct ControlAccess
{
    const char *name;
    const char *accessibleName; // UTF-8; null keeps the caption
    QKeyCombination shortcut;   // none for controls that take the focus
};

constexpr ControlAccess ControlAccesses[] = {
    {"ChampTexte", "Texte", {}},
    {"MenuTaille", "Taille", {}},
    {"MenuCouleur", "Couleur", {}},
    // The usual keys of French word processors.
    {"BtnGras", "Gras", Qt::CTRL | Qt::Key_G},
    {"BtnItalique", "Italique", Qt::CTRL | Qt::Key_I},
    {"BtnSouligne", "Souligné", Qt::CTRL | Qt::Key_U},
    {"BtnStandard", nullptr, Qt::CTRL | Qt::Key_M},
};

// Around the text field while phonetic typing is on. The band lies in the
// free margin between the toolbar and the keyboard: nothing moves.
constexpr int TypingFrameWidth = 3;
constexpr QRgb TypingFrameColour = qRgb(230, 110, 0);
// Its name, under the band's right end, in the margin above the keyboard
// (over the keyboard panel's empty top, which shows its parent through);
// and the letters that type each key, in the key's top-right corner. Both
// in a darker orange, readable on the window's grey.
constexpr QRgb TypingTextColour = qRgb(160, 70, 0);
constexpr int TypingLabelPixelSize = 10;
constexpr int TypingLabelHeight = 14;
constexpr int KeyHintPixelSize = 9;
constexpr int KeyHintInset = 2;

KeyTable::Keyboard keyboardOfPage(int page)
{
    return page == KeyTable::pageIndex(KeyTable::Keyboard::French) ? KeyTable::Keyboard::French
                                                                   : KeyTable::Keyboard::English;
}

} // namespace

// Draws the band on the field's parent, so that it adds no widget to what
// assistive technology sees (the mode is announced on the field itself).
class PhoneticTypingFrame : public QObject
{
public:
    explicit PhoneticTypingFrame(QWidget *field)
        : QObject(field)
        , m_field(field)
    {
        field->parentWidget()->installEventFilter(this);
    }

    void setShown(bool shown)
    {
        m_shown = shown;
        m_field->parentWidget()->update(band().united(label()));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_shown && event->type() == QEvent::Paint && watched == m_field->parentWidget()) {
            QPainter painter(m_field->parentWidget());
            painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
            const QRect outer = band();
            const QRegion ring = QRegion(outer).subtracted(QRegion(m_field->geometry()));
            for (const QRect &part : ring)
                painter.fillRect(part, QColor(TypingFrameColour));
            painter.setFont(InterfaceFont::sized(TypingLabelPixelSize));
            painter.setPen(QColor(TypingTextColour));
            painter.drawText(label(), Qt::AlignRight | Qt::AlignVCenter, LabelText());
        }
        return false;
    }

public:
    static QString LabelText() { return QStringLiteral("Saisie phonétique"); }

    // Where the mode's name is drawn, in the field's parent.
    QRect label() const
    {
        const QRect outer = band();
        return QRect(outer.left(), outer.bottom() + 1, outer.width(), TypingLabelHeight);
    }

private:
    QRect band() const
    {
        return m_field->geometry().adjusted(-TypingFrameWidth, -TypingFrameWidth,
                                            TypingFrameWidth, TypingFrameWidth);
    }

    QWidget *m_field;
    bool m_shown = false;
};

// Draws on each key, after the key has drawn itself, the characters that type
// it. Keys stay as they are for assistive technology, which already hears
// those characters in the key's description.
class KeyTypingHints : public QObject
{
public:
    explicit KeyTypingHints(QWidget *window)
        : QObject(window)
    {
        for (const KeyTable::KeyDef &key : KeyTable::Keys) {
            auto *button = window->findChild<QPushButton *>(QLatin1String(key.name));
            m_keys.append({button, QString::fromUtf8(key.caption)});
            button->installEventFilter(this);
        }
    }

    void setShown(bool shown)
    {
        m_shown = shown;
        for (const Key &key : std::as_const(m_keys))
            key.button->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_shown || m_painting || event->type() != QEvent::Paint)
            return false;
        auto *button = static_cast<QPushButton *>(watched);
        // The key first paints itself, then the hint goes over it.
        m_painting = true;
        QCoreApplication::sendEvent(button, event);
        m_painting = false;
        for (const Key &key : std::as_const(m_keys)) {
            if (key.button != button)
                continue;
            QPainter painter(button);
            painter.setFont(InterfaceFont::sized(KeyHintPixelSize));
            painter.setPen(QColor(TypingTextColour));
            painter.drawText(button->rect().adjusted(KeyHintInset, KeyHintInset - 1,
                                                     -KeyHintInset - 1, -KeyHintInset),
                             Qt::AlignRight | Qt::AlignTop, key.code);
        }
        return true;
    }

private:
    struct Key
    {
        QPushButton *button;
        QString code;
    };
    QList<Key> m_keys;
    bool m_shown = false;
    bool m_painting = false;
};

void FntrKlavoria::setUpAccess()
{
    setAccessibleName(QStringLiteral("Klavoria"));
    for (const ControlAccess &access : ControlAccesses) {
        auto *control = centralWidget()->findChild<QWidget *>(QLatin1String(access.name));
        if (access.accessibleName)
            control->setAccessibleName(QString::fromUtf8(access.accessibleName));
        if (auto *button = qobject_cast<QPushButton *>(control);
            button && access.shortcut != QKeyCombination())
            button->setShortcut(access.shortcut);
    }
    // The label names the font popup for assistive technology.
    centralWidget()->findChild<QLabel *>(QStringLiteral("Label1"))->setBuddy(m_menuPolices);

    // F10 opens the menu bar, as in GNOME and KDE programs; Qt has no key
    // of its own for it on Linux.
    auto *openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("OuvrirMenus"));
    openMenus->setShortcut(Qt::Key_F10);
    addAction(openMenus);
    connect(openMenus, &QAction::triggered, this, [this] {
        if (auto *bar = qobject_cast<QMenuBar *>(menuWidget()); bar && !bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });

    m_typingFrame = new PhoneticTypingFrame(m_champTexte);
    m_champTexte->setTypingFilter([this](const QString &typed) { return typePhonetic(typed); });
}

bool FntrKlavoria::phoneticTyping() const
{
    return m_phoneticTyping;
}

void FntrKlavoria::setPhoneticTyping(bool on)
{
    if (on == m_phoneticTyping)
        return;
    m_phoneticTyping = on;
    showPhoneticTyping();
    Q_EMIT phoneticTypingChanged(on);
}

bool FntrKlavoria::typePhonetic(const QString &typed)
{
    if (!m_phoneticTyping)
        return false;
    // Anything but codes of the shown keyboard (space, digits, Return,
    // Backspace) is typed as usual, in the toolbar's attributes.
    const KeyTable::Keyboard keyboard = keyboardOfPage(m_pagePanel1->currentIndex());
    for (const QChar c : typed) {
        if (!Phonetics::symbolOf(c, keyboard))
            return false;
    }
    // What a click on the key does. Without a selection, no edit block: the
    // document merges successive codes into one undo step, as it does typed
    // letters.
    std::optional<ChampTexte::UndoStep> step;
    if (m_champTexte->textCursor().hasSelection())
        step.emplace(m_champTexte);
    m_champTexte->setSelectionFont(Phonetics::fontName(keyboard));
    m_champTexte->replaceSelection(typed);
    return true;
}

void FntrKlavoria::showPhoneticTyping()
{
    m_typingFrame->setShown(m_phoneticTyping);
    // Made the first time the mode is on: start-up does not pay for it.
    if (m_phoneticTyping && !m_keyHints)
        m_keyHints = new KeyTypingHints(centralWidget());
    if (m_keyHints)
        m_keyHints->setShown(m_phoneticTyping);
    // A screen reader speaks a changed description of the focused field.
    QString description;
    if (m_phoneticTyping) {
        description = keyboardOfPage(m_pagePanel1->currentIndex()) == KeyTable::Keyboard::French
                          ? QStringLiteral("Saisie phonétique, clavier français")
                          : QStringLiteral("Saisie phonétique, clavier anglais");
    }
    m_champTexte->setAccessibleDescription(description);
}
