// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/PhoneticMimeData.h"

#include "phonetics/PhoneticText.h"

#include <QTextCursor>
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

PhoneticMimeData::PhoneticMimeData(const QTextCursor &selection, RichSymbols symbols)
    : m_text(Phonetics::documentToUnicode(*selection.document(), selection.selectionStart(),
                                          selection.selectionEnd()))
    , m_symbols(symbols)
    , m_defaultFont(selection.document()->defaultFont())
    , m_fragment(selection)
{
    setText(m_text);
}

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
    QString html;
    if (m_symbols == RichSymbols::Codes) {
        html = m_fragment.toHtml();
    } else {
        QTextDocument copy;
        copy.setUndoRedoEnabled(false);
        copy.setDefaultFont(m_defaultFont);
        QTextCursor(&copy).insertFragment(m_fragment);
        const std::unique_ptr<QTextDocument> unicode =
            Phonetics::documentAsUnicode(copy, 0, copy.characterCount() - 1);
        html = QTextDocumentFragment(unicode.get()).toHtml();
    }
    // Written as fragments, like Qt's copy: receivers keep only what lies
    // between the fragment marks.
    const_cast<PhoneticMimeData *>(this)->setData(htmlType(), html.toUtf8());
    m_fragment = QTextDocumentFragment();
    m_htmlWritten = true;
}
