#pragma once

// A file the user picked, read once its size is known to fit.

#include <QByteArray>
#include <QString>

#include <optional>

namespace bervasto {

struct PickedFile {
    QString fileName; // the final path component
    QByteArray bytes;
};

// The file at `path`, read whole. Over the document limit it throws DocumentTooLargeException
// before a byte is read (and again if the file grew while it was read); an unreadable file or a
// folder gives nothing.
std::optional<PickedFile> readPickedFile(const QString& path);

} // namespace bervasto
