// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/OutsideResources.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUrl>

namespace OutsideResources {

namespace {

// data:[<media type>][;base64],<data>, decoded; nothing when it does not
// decode or is larger than the bound.
std::optional<QByteArray> decodeData(const QUrl &url)
{
    // The encoded form is bounded first: decoding never grows it.
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
    // The encoded form may be up to twice MaxDataBytes, so an allowed payload passes this check
    // even in base64: 4 MiB of data is about 5.6 MiB of base64, under the 8 MiB bound.
    if (encoded.size() > MaxDataBytes * 2)
        return std::nullopt;
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray header = encoded.left(comma);
    // Percent-decoding comes before base64, because the base64 text may itself be percent-encoded.
    QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64")) {
        auto decoded = QByteArray::fromBase64Encoding(payload.trimmed());
        if (!decoded)
            return std::nullopt;
        payload = *decoded;
    }
    // Checked again after decoding, since plain percent-encoded data can still exceed the bound.
    if (payload.size() > MaxDataBytes)
        return std::nullopt;
    return payload;
}

// Resources built into the program: small, known, and never outside.
std::optional<QByteArray> ownResource(const QUrl &url)
{
    // The resource system is reached by prefixing ':' to the path, and the size is checked before
    // anything is read.
    QFile file(QLatin1Char(':') + url.path());
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDataBytes)
        return std::nullopt;
    return file.readAll();
}

QImage decodeImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // size() reads only the header, so the pixel count is known before any pixel is decoded: 4096
    // by 4096 passes, 4097 by 4096 is refused.
    const QSize size = reader.size();
    // A few bytes of a compressed image can stand for gigabytes of pixels.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxImagePixels)
        return placeholder();
    // The limit is in MiB: 4096 × 4096 pixels at four bytes each is 64 MiB, and one more gives 65.
    reader.setAllocationLimit(int(MaxImagePixels * 4 / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    return image.isNull() ? placeholder() : image;
}

QVariant refused(int type)
{
    // Each type gets an empty value of the kind Qt expects, never a null QVariant.
    switch (type) {
    case QTextDocument::ImageResource:
        return placeholder();
    case QTextDocument::StyleSheetResource:
    case QTextDocument::HtmlResource:
    case QTextDocument::MarkdownResource:
        return QString();
    default:
        return QByteArray();
    }
}

} // namespace

QImage placeholder()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QVariant load(int type, const QUrl &url)
{
    std::optional<QByteArray> bytes;
    // Lowercased, so "DATA:" or "Qrc:" are taken too; any other scheme leaves bytes empty and is
    // refused.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data"))
        bytes = decodeData(url);
    else if (scheme == QLatin1String("qrc"))
        bytes = ownResource(url);
    if (!bytes)
        return refused(type);
    if (type == QTextDocument::ImageResource)
        return decodeImage(*bytes);
    if (type == QTextDocument::StyleSheetResource || type == QTextDocument::HtmlResource
        || type == QTextDocument::MarkdownResource)
        return QString::fromUtf8(*bytes);
    return *bytes;
}

} // namespace OutsideResources

// Every resource the parsed HTML names goes through the same bounded load as the field's own.
QVariant GuardedDocument::loadResource(int type, const QUrl &name)
{
    return OutsideResources::load(type, name);
}
