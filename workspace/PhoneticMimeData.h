// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the text field puts on the clipboard. Plain-text receivers get the
// text with its phonetic runs as Unicode IPA; rich-text receivers get the
// styled runs as HTML, written only when one asks for it, as Qt's own copy
// does. No OpenDocument flavour (Qt writes every run of it in one font, so
// the phonetic fonts would be lost) and no Markdown (it would carry the
// phonetic codes, not the symbols).

#include <QMimeData>
#include <QTextDocumentFragment>
#include <memory>

class QTextDocument;

class PhoneticMimeData : public QMimeData
{
    Q_OBJECT

public:
    PhoneticMimeData(const QString &text, const QTextDocumentFragment &rich);
    PhoneticMimeData(const QString &text, std::unique_ptr<QTextDocument> rich);
    ~PhoneticMimeData() override;

    const QString &plainText() const { return m_text; }

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    void writeHtml() const;

    QString m_text;
    mutable QTextDocumentFragment m_fragment;
    mutable std::unique_ptr<QTextDocument> m_document;
    mutable bool m_htmlWritten = false;
};
