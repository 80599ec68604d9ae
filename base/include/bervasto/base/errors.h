#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace bervasto {

// Base of every exception the program throws itself. The message is user-safe text: it never
// carries a key, a password, a PIN or a bound value.
class AppException : public std::exception {
public:
    explicit AppException(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8())
    {
    }
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Text that does not have the expected form.
class FormatException : public AppException {
public:
    using AppException::AppException;
};

// An argument outside the set of values an operation accepts.
class InvalidArgumentException : public AppException {
public:
    using AppException::AppException;
};

} // namespace bervasto
