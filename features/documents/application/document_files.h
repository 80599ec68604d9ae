#pragma once

// The rules of the documents section that need no screen: the type of a picked file, its row
// icon and size text, the name of a scan, and reading a file no larger than a limit.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

// The MIME type of a file name's extension (the text after its last ".", in lower case):
// pdf, jpg/jpeg, png, doc and docx; nothing for any other.
std::optional<QString> mimeForFileName(const QString& fileName);

// The icon (a Material Symbols name) of a row by its MIME type.
QString iconForMimeType(const std::optional<QString>& mimeType);

// The size text: bytes below 1 KiB, whole kilobytes below 1 MiB, megabytes with one decimal;
// Arabic-Indic digits.
QString humanSize(qint64 bytes);

// "مسح-" + the milliseconds of `now` since 1970 in ASCII digits + ".png".
QString scanFileName(const QDateTime& now);

// A file read whole when it is within a size limit, or the reason it was not.
struct LimitedFile {
    enum class Outcome { read, tooLarge, unreadable };
    Outcome outcome = Outcome::unreadable;
    QString name; // without its folder
    QByteArray bytes;
};

// Reads the file only when its size is within `limit` (by default the documents' limit); one that
// grows past it while being read counts as too large.
LimitedFile readLimitedFile(const QString& path, qint64 limit = -1);

} // namespace bervasto
