// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget *parent)
    : QLabel(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    setPalette(palette);
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
}

void LinkLabel::setUrl(const QUrl &url)
{
    m_url = url;
}

QUrl LinkLabel::url() const
{
    return m_url;
}

void LinkLabel::changeEvent(QEvent *event)
{
    // A font set by the window must not lose the link's underline.
    if (event->type() == QEvent::FontChange && !font().underline()) {
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
    }
    QLabel::changeEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes the matching release come here.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    QDesktopServices::openUrl(m_url);
    Q_EMIT opened(m_url);
}
