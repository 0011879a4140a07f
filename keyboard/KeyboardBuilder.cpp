// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/KeyboardBuilder.h"

#include "keyboard/KeyButton.h"
#include "settings/InterfaceFont.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>

namespace KeyTable {

namespace {

// The table's places are in content coordinates, whatever the parent.
void place(QWidget *widget, const Place &place, const QWidget *content)
{
    // The parent's own offset within content is taken off, since setGeometry is relative to the
    // parent. For example, a key placed at (30, 50) whose parent sits at (10, 20) in content gets
    // (20, 30). The parent has to be content or one of its descendants for mapTo to give that
    // offset.
    const QWidget *parent = widget->parentWidget();
    const QPoint offset = parent == content ? QPoint(0, 0) : parent->mapTo(content, QPoint(0, 0));
    widget->setGeometry(place.rect().translated(-offset));
}

} // namespace

BuiltKeyboard buildKeyboard(QWidget *content)
{
    BuiltKeyboard built;
    // Panels lists PagePanel2 first, so the delimiter panel is made before the keys panel.
    for (const PanelDef &panelDef : Panels) {
        auto *panel = new QStackedWidget(content);
        panel->setObjectName(QLatin1String(panelDef.name));
        place(panel, panelDef.place, content);
        for (int page = 0; page < PageCount; ++page)
            panel->addWidget(new QWidget(panel));
        (panelDef.panel == Panel::Keys ? built.pagePanel1 : built.pagePanel2) = panel;

        // Containers first, each followed by its keys, in table order.
        if (panelDef.panel != Panel::Keys)
            continue;
        // Only the keys panel gets group boxes: the delimiter panel left the loop above through
        // continue. Each box goes on the page its table entry names.
        for (const GroupDef &groupDef : Groups) {
            QWidget *pageWidget = panel->widget(groupDef.page - 1);
            auto *box = new QGroupBox(QString::fromUtf8(groupDef.caption), pageWidget);
            box->setObjectName(QLatin1String(groupDef.name));
            box->setFont(InterfaceFont::standard());
            place(box, groupDef.place, content);
        }
    }

    // Keys are made only after both panels and every group box exist, so that the findChild below
    // can find a key's box. Index i is kept, so built.keys[i] always matches Keys[i].
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const KeyDef &def = Keys[i];
        QStackedWidget *panel = def.panel == Panel::Keys ? built.pagePanel1 : built.pagePanel2;
        // Pages in the table are numbered from 1, while the stack's widgets are numbered from 0.
        QWidget *parent = panel->widget(def.page - 1);
        if (def.group != Group::None)
            parent = parent->findChild<QGroupBox *>(QLatin1String(groupDef(def.group).name));
        auto *key = new KeyButton(def, parent);
        key->setObjectName(QLatin1String(def.name));
        place(key, def.place, content);
        key->setToolTip(QString::fromUtf8(def.tooltip));
        // With no focus policy, a click never moves keyboard focus onto the key. With autoDefault
        // off, it never becomes a dialog's default button either.
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        built.keys[i] = key;
    }
    return built;
}

} // namespace KeyTable
