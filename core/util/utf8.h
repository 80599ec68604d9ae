#pragma once

#include <QByteArrayView>

namespace bervasto {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8(QByteArrayView bytes);

} // namespace bervasto
