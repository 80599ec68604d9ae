#pragma once

#include <QString>

#include <ostream>

// Readable GoogleTest output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
