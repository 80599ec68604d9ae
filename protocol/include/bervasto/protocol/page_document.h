#pragma once

// A printed document as rows: what the PDF builders produce, what travels over the printing
// channel, and what one painter draws on any paged device (the PDF writer, the printer, the
// preview). Units are typographic points.

#include "bervasto/base/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QPagedPaintDevice;
class QPainter;

namespace bervasto::print {

// Font bytes that are not a usable font, or a document that cannot be drawn.
class PrintException : public AppException {
public:
    using AppException::AppException;
};

enum class RowKind {
    Title, // `start` in its size at the start, `end` in its size at the end
    Line, // label (`start`) at the start, value (`end`) at the end, vertically centred
    Heading, // `start` alone
    Text, // `start` alone
    Bullet, // a filled circle, then `start`
    Divider, // a horizontal rule across the width
};

struct PageRow {
    RowKind kind = RowKind::Text;
    QString start {};
    QString end {};
    qreal startSize = 0; // 0: the document's default size
    qreal endSize = 0;
    bool bold = false; // drawn with the one face: the font is its own bold
    qreal spaceAbove = 0;
    qreal spaceBelow = 0;

    bool operator==(const PageRow&) const = default;
};

struct PageDocument {
    QString title; // the job name of a printout
    qreal margin = 32; // on all four sides of an A4 page, portrait
    qreal defaultSize = 12;
    bool singlePage = false; // rows past the first page are left out instead of flowing on
    QByteArray font; // TrueType bytes, used for every row
    QList<PageRow> rows;

    bool operator==(const PageDocument&) const = default;
};

// The document in the channel's value form, and back. fromVariant throws PrintException for
// anything that is not a document.
QVariant toVariant(const PageDocument& document);
PageDocument fromVariant(const QVariant& value);

// Throws PrintException unless the font bytes load as a font.
void checkFont(const QByteArray& font);

// Draws the document on a device whose painter is active and whose origin is the paper's corner
// (a printer in full-page mode, a writer without margins). Starts new pages on the device as the
// rows need. Returns the number of pages drawn. Throws PrintException for an unusable font.
int paintDocument(const PageDocument& document, QPainter& painter, QPagedPaintDevice& device);

// The whole document as PDF bytes (A4, the font embedded). Throws PrintException.
QByteArray writePdf(const PageDocument& document);

} // namespace bervasto::print
