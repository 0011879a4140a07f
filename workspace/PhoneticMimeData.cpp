// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/PhoneticMimeData.h"

#include <QTextDocument>

namespace {

QString plainType()
{
    return QStringLiteral("text/plain");
}

QString htmlType()
{
    return QStringLiteral("text/html");
}

} // namespace

PhoneticMimeData::PhoneticMimeData(const QString &text, const QTextDocumentFragment &rich)
    : m_text(text)
    , m_fragment(rich)
{
    setText(text);
}

PhoneticMimeData::PhoneticMimeData(const QString &text, std::unique_ptr<QTextDocument> rich)
    : m_text(text)
    , m_document(std::move(rich))
{
    setText(text);
}

PhoneticMimeData::~PhoneticMimeData() = default;

QStringList PhoneticMimeData::formats() const
{
    return {plainType(), htmlType()};
}

QVariant PhoneticMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == htmlType())
        writeHtml();
    return QMimeData::retrieveData(mimeType, type);
}

void PhoneticMimeData::writeHtml() const
{
    if (m_htmlWritten)
        return;
    // Written as a fragment, like Qt's copy: receivers keep only what lies
    // between the fragment marks.
    const QString html = m_document ? QTextDocumentFragment(m_document.get()).toHtml()
                                    : m_fragment.toHtml();
    const_cast<PhoneticMimeData *>(this)->setData(htmlType(), html.toUtf8());
    m_fragment = QTextDocumentFragment();
    m_document.reset();
    m_htmlWritten = true;
}
