// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the text field puts on the clipboard. Plain-text receivers get the
// text with its phonetic runs as Unicode IPA; rich-text receivers get the
// styled runs as HTML, with the phonetic symbols either as codes in their
// phonetic fonts or as Unicode IPA in fonts that draw it. Like Qt's own copy,
// it keeps a copy of the selection and writes the HTML only when a receiver
// asks for it. No OpenDocument flavour (Qt writes every run of it in one
// font, so the phonetic fonts would be lost) and no Markdown (it would carry
// the phonetic codes).

#include <QFont>
#include <QMimeData>
#include <QTextDocumentFragment>

class QTextCursor;

class PhoneticMimeData : public QMimeData
{
    Q_OBJECT

public:
    enum class RichSymbols { Codes, Unicode };

    PhoneticMimeData(const QTextCursor &selection, RichSymbols symbols);

    const QString &plainText() const { return m_text; }

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    void writeHtml() const;

    QString m_text;
    RichSymbols m_symbols;
    QFont m_defaultFont; // of the field: a run without a family is in it
    mutable QTextDocumentFragment m_fragment;
    mutable bool m_htmlWritten = false;
};
