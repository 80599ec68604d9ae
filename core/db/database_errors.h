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
