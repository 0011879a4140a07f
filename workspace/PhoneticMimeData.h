// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the text field puts on the clipboard. Plain-text receivers get the
// text with its phonetic runs as Unicode IPA; rich-text receivers get the
// styled runs as HTML, with the phonetic symbols either as codes in their
// phonetic fonts or as Unicode IPA in fonts that draw it. Like Qt's own copy,
// it keeps a copy of the selection and writes each flavour only when a
// receiver first asks for it. No OpenDocument flavour (Qt writes every run of
// it in one font, so the phonetic fonts would be lost) and no Markdown (it
// would carry the phonetic codes).

#include <QMimeData>
#include <memory>

class QTextCursor;

class PhoneticMimeData : public QMimeData
{
    Q_OBJECT

public:
    enum class RichSymbols { Codes, Unicode };

    PhoneticMimeData(const QTextCursor &selection, RichSymbols symbols);
    ~PhoneticMimeData() override;

    // The same copy's plain text alone, for X11's primary selection: worked
    // out once for both, when either is first asked for it.
    QMimeData *plainTextOnly() const;

    QString plainText() const;

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    struct Copy;

    void writeText() const;
    void writeHtml() const;

    std::shared_ptr<Copy> m_copy;
    RichSymbols m_symbols;
    mutable bool m_textWritten = false;
    mutable bool m_htmlWritten = false;
};
