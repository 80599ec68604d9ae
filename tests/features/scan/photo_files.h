#pragma once

// Photos as the scan meets them: a light sheet on a dark desk, in colour (a grey JPEG decodes to
// one byte a pixel and would fit the decode limit where a colour one of the same size does not),
// encoded in the formats the picker offers, and damaged files.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <string>

namespace bervasto::test {

// The sheet covers the middle half of the width and the middle three fifths of the height.
inline QImage sheetOnDesk(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(40, 52, 70));
    QPainter painter(&image);
    painter.fillRect(
        QRect(size.width() / 4, size.height() / 5, size.width() / 2, size.height() * 3 / 5), QColor(236, 232, 222));
    painter.end();
    return image;
}

inline QByteArray encodedAs(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // PNG takes its deflate level from the quality: 80 is a fast level for these large images.
    writer.setQuality(std::string(format) == "png" ? 80 : 90);
    if (!writer.write(image))
        return {};
    return out;
}

// A JPEG that says it must be turned by 90 degrees clockwise to stand upright (EXIF orientation 6).
inline QByteArray turnedJpeg(const QImage& stored)
{
    const QByteArray jpeg = encodedAs(stored, "jpeg");
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    const char ifd[] = { 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0 };
    tiff.append(ifd, sizeof ifd);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = qToBigEndian<quint16>(quint16(payload.size() + 2));
    segment.append(reinterpret_cast<const char*>(&length), 2);
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A PNG whose header is cut short after its signature: a file damaged on its way.
inline QByteArray damagedPng()
{
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x1f", 19) + QByteArray(64, '\xa5');
}

} // namespace bervasto::test
