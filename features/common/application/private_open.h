#pragma once

// Stored files leave the database only through here: a picked file is read once its size is
// known to fit, and a stored file is opened from a copy in a folder only this user can enter.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "core/util/errors.h"

#include <optional>

namespace bervasto {

// A private copy that could not be made (the folder is a link, the disk is full, ...).
class PrivateFileException : public AppException {
public:
    using AppException::AppException;
};

struct PickedFile {
    QString fileName; // the final path component
    QByteArray bytes;
};

// The file at `path`, read whole. Over kMaxDocumentBytes it throws DocumentTooLargeException
// before a byte is read (and again if the file grew while it was read); an unreadable file or a
// folder gives nothing.
std::optional<PickedFile> readPickedFile(const QString& path);

// The name a copy is written under: the final component of `fileName` (either slash), without
// control characters; "", "." and ".." become `fallback` (the record's id).
QString privateFileName(const QString& fileName, const QString& fallback);

// Whether the system opener would run the file rather than show it (scripts, programs, launchers).
bool isLauncherType(const QString& fileName);

// The per-user folder the copies go to (0700), under the program's data folder.
QString privateOpenFolder();

// Writes `bytes` into `folder` (made 0700 when missing) under privateFileName(), replacing an
// earlier copy of that name; the file is created exclusively, so a planted link is never
// followed, and is never executable. Gives the path, or nothing for a launcher type. Throws
// PrivateFileException when the folder is a link or the file cannot be written.
std::optional<QString> writePrivateCopy(
    const QString& folder, const QByteArray& bytes, const QString& fileName, const QString& fallback);

// Opens a stored file with the system's default application from a private copy. False when
// nothing was handed over (empty bytes, a launcher type, or the opener refused it).
QCoro::Task<bool> openPrivately(QByteArray bytes, QString fileName, QString fallback);

} // namespace bervasto
