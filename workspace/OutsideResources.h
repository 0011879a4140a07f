// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What HTML from outside (pasted, dropped, recovered) may make a document
// load: only data: URLs of a bounded size and the program's own resources.
// Anything else, a local file above all, is never opened: a name such as
// /dev/zero or a FIFO would exhaust memory or block the window for ever, and
// an ordinary file would be read into the text. Left to itself, Qt reads the
// file a URL names, and for an image it finds no data for, reads it again
// by name; so a refused image is an empty placeholder, never nothing.

#include <QTextDocument>
#include <QVariant>

namespace OutsideResources {

// Decoded data: content above this is refused, and so is an image of more
// pixels than MaxImagePixels.
constexpr qsizetype MaxDataBytes = 4 * 1024 * 1024;
constexpr qint64 MaxImagePixels = 4096LL * 4096;

// A resource for a QTextDocument::ResourceType; never a null QVariant, so
// that Qt does not go looking for it itself.
QVariant load(int type, const QUrl &url);

// The image that stands for one that is refused or cannot be read.
QImage placeholder();

} // namespace OutsideResources

// A document that loads no resource from outside, for HTML that is parsed
// before it reaches the field.
class GuardedDocument : public QTextDocument
{
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
