// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A label that works as a link: it claims the mouse press and opens its URL
// on the release, wherever the button is released. A press that started
// elsewhere opens nothing. It is drawn red and underlined, whatever font it
// is given.

#include <QLabel>
#include <QUrl>

class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    void setUrl(const QUrl &url);
    QUrl url() const;

Q_SIGNALS:
    void opened(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QUrl m_url;
    bool m_pressed = false;
};
