// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/PhoneticMimeData.h"

#include "phonetics/PhoneticText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <functional>
#include <optional>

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

// What was selected, as it was when copied, and what is worked out of it.
// Shared by a copy and its plain-text twin; nothing is worked out that no
// receiver asks for.
struct PhoneticMimeData::Copy
{
    QTextDocumentFragment fragment;
    QFont defaultFont; // of the field: a run without a family is in it
    std::unique_ptr<QTextDocument> document; // the fragment, while still needed
    std::optional<QString> text;
    bool htmlWritten = false;

    const QTextDocument &asDocument()
    {
        if (!document) {
            document = std::make_unique<QTextDocument>();
            document->setUndoRedoEnabled(false);
            document->setDefaultFont(defaultFont);
            QTextCursor(document.get()).insertFragment(fragment);
        }
        return *document;
    }

    const QString &plainText()
    {
        if (!text) {
            const QTextDocument &copied = asDocument();
            text = Phonetics::documentToUnicode(copied, 0, copied.characterCount() - 1);
            forgetWhenDone();
        }
        return *text;
    }

    void forgetWhenDone()
    {
        if (text && htmlWritten) {
            fragment = QTextDocumentFragment();
            document.reset();
        }
    }
};

namespace {

// Plain text only, on the primary selection.
class PlainTextMimeData : public QMimeData
{
public:
    explicit PlainTextMimeData(std::function<QString()> text)
        : m_text(std::move(text))
    {
    }

    QStringList formats() const override { return {plainType()}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == plainType() && !m_written) {
            const_cast<PlainTextMimeData *>(this)->setText(m_text());
            m_written = true;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<QString()> m_text;
    mutable bool m_written = false;
};

} // namespace

PhoneticMimeData::PhoneticMimeData(const QTextCursor &selection, RichSymbols symbols)
    : m_copy(std::make_shared<Copy>())
    , m_symbols(symbols)
{
    m_copy->fragment = QTextDocumentFragment(selection);
    m_copy->defaultFont = selection.document()->defaultFont();
}

PhoneticMimeData::~PhoneticMimeData() = default;

QMimeData *PhoneticMimeData::plainTextOnly() const
{
    return new PlainTextMimeData([copy = m_copy] { return copy->plainText(); });
}

QString PhoneticMimeData::plainText() const
{
    return m_copy->plainText();
}

QStringList PhoneticMimeData::formats() const
{
    return {plainType(), htmlType()};
}

QVariant PhoneticMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == plainType())
        writeText();
    else if (mimeType == htmlType())
        writeHtml();
    return QMimeData::retrieveData(mimeType, type);
}

void PhoneticMimeData::writeText() const
{
    if (m_textWritten)
        return;
    const_cast<PhoneticMimeData *>(this)->setText(m_copy->plainText());
    m_textWritten = true;
}

void PhoneticMimeData::writeHtml() const
{
    if (m_htmlWritten)
        return;
    QString html;
    if (m_symbols == RichSymbols::Codes) {
        html = m_copy->fragment.toHtml();
    } else {
        const QTextDocument &copied = m_copy->asDocument();
        const std::unique_ptr<QTextDocument> unicode =
            Phonetics::documentAsUnicode(copied, 0, copied.characterCount() - 1);
        html = QTextDocumentFragment(unicode.get()).toHtml();
    }
    // Written as fragments, like Qt's copy: receivers keep only what lies
    // between the fragment marks.
    const_cast<PhoneticMimeData *>(this)->setData(htmlType(), html.toUtf8());
    m_htmlWritten = true;
    m_copy->htmlWritten = true;
    m_copy->forgetWhenDone();
}
