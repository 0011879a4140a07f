// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/PhoneticMimeData.h"

#include "phonetics/PhoneticText.h"

#include <QGuiApplication>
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

// The other names plain text goes by on a Wayland clipboard. Qt offers
// "text/plain" alone there, while X11 programs reach that clipboard through
// the compositor, which gives them UTF8_STRING as "text/plain;charset=utf-8".
// Qt's X11 clipboard offers these names by itself.
QStringList utf8TextTypes()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return {};
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING")};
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

    QStringList formats() const override { return QStringList{plainType()} + utf8TextTypes(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (utf8TextTypes().contains(mimeType))
            return retrieveData(plainType(), QMetaType(QMetaType::QString)).toString().toUtf8();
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
    return QStringList{plainType()} + utf8TextTypes() + QStringList{htmlType()};
}

QVariant PhoneticMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (utf8TextTypes().contains(mimeType))
        return m_copy->plainText().toUtf8();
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
