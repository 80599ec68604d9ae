#pragma once

#include "bervasto/base/errors.h"

#include <QString>

#include <functional>

namespace bervasto {

// A backup file that cannot be read, copied or written.
class BackupFileException : public AppException {
public:
    using AppException::AppException;
};

// Copies the picked backup into a new file at `to` (which must not exist), readable and writable by
// this user only. What is not a regular file, is empty or not a whole number of database pages, or
// does not fit beside `to`, is refused before a byte is read; no more than the size first seen is
// copied. Throws BackupFileException.
void copyIntoPrivateFile(const QString& from, const QString& to);

// Whether `target` is the database file at `database`, or its "-wal", "-shm" or "-journal": the
// same file by device and inode, or by canonical path (for names that do not exist yet).
bool isDatabaseOrSideFile(const QString& target, const QString& database);

// Puts a copy of `from` at `target` atomically: the target is either as it was or the whole new
// file, also when the program dies in between. `beforeCommit` runs after the bytes are written,
// before they replace the target. The file is readable and writable by this user only (where the
// file system keeps modes). Throws BackupFileException.
void replaceFileAtomically(const QString& from, const QString& target, const std::function<void()>& beforeCommit = {});

// The same for a file that is no longer needed where it is: it is flushed to the disk and renamed
// over the target (no copy) where both are on one file system, else copied as above.
// `beforeCommit` runs once the bytes are on the disk, before they replace the target.
void moveFileAtomically(const QString& from, const QString& target, const std::function<void()>& beforeCommit = {});

} // namespace bervasto
