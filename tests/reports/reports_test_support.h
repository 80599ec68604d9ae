#pragma once

// Shared pieces of the report tests: a GUI application for fonts and dialogs, the shipped font's
// bytes, and rows written as one line each ("line:label|value") so failures read as the page does.

#include "bervasto/protocol/page_document.h"
#include "support/run.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace bervasto::test {

inline QByteArray cairoBytes()
{
    QFile file(QStringLiteral(BERVASTO_ASSETS_DIR "/fonts/Cairo.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the shipped font is missing");
    return file.readAll();
}

inline QString rowText(const print::PageRow& row)
{
    switch (row.kind) {
    case print::RowKind::Title: return QStringLiteral("title:") + row.start + u'|' + row.end;
    case print::RowKind::Line: return QStringLiteral("line:") + row.start + u'|' + row.end;
    case print::RowKind::Heading: return QStringLiteral("heading:") + row.start;
    case print::RowKind::Text: return QStringLiteral("text:") + row.start;
    case print::RowKind::Bullet: return QStringLiteral("bullet:") + row.start;
    case print::RowKind::Divider: return QStringLiteral("divider");
    }
    return {};
}

inline QStringList rowTexts(const print::PageDocument& document)
{
    QStringList texts;
    for (const print::PageRow& row : document.rows)
        texts.append(rowText(row));
    return texts;
}

} // namespace bervasto::test
