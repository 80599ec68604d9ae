#pragma once

#include "bervasto/base/errors.h"

namespace bervasto {

// An error reported by SQLite. The text is SQLite's own message ("file is not a database",
// "NOT NULL constraint failed: cases.court"): it never holds a key or a bound value.
class DatabaseException : public AppException {
public:
    DatabaseException(QString message, int code)
        : AppException(std::move(message))
        , code_(code)
    {
    }
    // SQLite's extended result code.
    int code() const { return code_; }

private:
    int code_;
};

// The device's database cannot be read or written for a reason the user can act on: the key does
// not open the file (or its first page is damaged: the two look the same), the file is damaged
// further in, or the Documents folder takes no writes (read-only, or full). The message is the
// Arabic note the screens show, with what to do; code() stays SQLite's.
class UnreadableDatabaseException : public DatabaseException {
public:
    enum class Kind { keyOrFirstPage, damaged, folderReadOnly, folderFull, unreadable };

    UnreadableDatabaseException(Kind kind, int code)
        : DatabaseException(noteFor(kind), code)
        , kind_(kind)
    {
    }
    Kind kind() const { return kind_; }
    // The folder's: once it is put right, the next statement opens the file again.
    bool passing() const { return kind_ == Kind::folderReadOnly || kind_ == Kind::folderFull; }

    static QString noteFor(Kind kind);

private:
    Kind kind_;
};

// The database cannot serve statements in its present state: encryption missing, closed, or a
// result of an unexpected shape.
class DatabaseStateException : public AppException {
public:
    using AppException::AppException;
};

// A NULL (or no value at all) where a row needs one.
class MissingValueException : public AppException {
public:
    using AppException::AppException;
};

// Values a table does not accept: a failed integrity check, or a stored value of the wrong type.
class InvalidDataException : public AppException {
public:
    using AppException::AppException;
};

} // namespace bervasto
