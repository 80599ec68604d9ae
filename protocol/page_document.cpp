/*
 * Turns a PageDocument into the channel's map form and back, checking every value on the way in,
 * and draws it on any paged device. The font bytes are registered once per distinct content in a
 * process-wide cache that painting and checkFont share. RowPainter lays each row out with
 * QTextLayout in device units, then draws it. paintDocument stacks the rows down the content area
 * and opens new pages as they fill. writePdf drives paintDocument on an A4 PDF/A-1b writer with
 * its own XMP packet, so a valid font is required before any page is started.
 */
#include "bervasto/protocol/page_document.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace bervasto::print {

namespace {

// Keys of the channel form.
constexpr char kTitle[] = "title";
constexpr char kMargin[] = "margin";
constexpr char kDefaultSize[] = "defaultSize";
constexpr char kSinglePage[] = "singlePage";
constexpr char kFont[] = "font";
constexpr char kRows[] = "rows";
constexpr char kKind[] = "kind";
constexpr char kStart[] = "start";
constexpr char kEnd[] = "end";
constexpr char kStartSize[] = "startSize";
constexpr char kEndSize[] = "endSize";
constexpr char kBold[] = "bold";
constexpr char kSpaceAbove[] = "spaceAbove";
constexpr char kSpaceBelow[] = "spaceBelow";

// kMaxRows caps the row list fromVariant accepts; kMaxLength caps every length it reads;
// kColumnGap is the space between a Line's two columns, and kRuleWidth is a Divider's height, both
// in points.
constexpr int kMaxRows = 100000;
constexpr qreal kMaxLength = 400; // points: sizes, spaces and margins beyond are no document
constexpr qreal kColumnGap = 12;
constexpr qreal kRuleWidth = 0.8;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A missing key gives the fallback. A value that does not convert to a number, is infinite or NaN,
// is below 0 or is above 400 throws, so 0 and 400 pass and 400.5 fails.
qreal lengthOf(const QVariantMap& map, const char* name, qreal fallback)
{
    const QVariant value = map.value(key(name));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qreal number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0 || number > kMaxLength)
        throw PrintException(QStringLiteral("The document has an invalid length: ") + key(name));
    return number;
}

// Each distinct font is registered once for the whole run and kept: a preview replays its pages
// later, by family name, and must find the same face then.
QString familyOf(const QByteArray& font)
{
    // Keyed by the SHA-256 of the bytes, so two documents carrying the same font share one
    // registration. A font that fails is never cached, so every later attempt tries again and
    // throws again.
    static QHash<QByteArray, QString> families;
    const QByteArray digest = QCryptographicHash::hash(font, QCryptographicHash::Sha256);
    if (const auto found = families.constFind(digest); found != families.constEnd())
        return *found;
    // Empty bytes skip registration: id stays -1, names stay empty, and the call throws.
    const int id = font.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(font);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        // A font that registered but yields no family is removed again before throwing, so it does
        // not stay in the database.
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
        throw PrintException(QStringLiteral("The font of the document is not a usable font"));
    }
    families.insert(digest, names.constFirst());
    return names.constFirst();
}

// Mixed texts keep the direction they were typed in: the first strong letter decides, and a text
// without one follows the page (right to left).
Qt::LayoutDirection directionOf(const QString& text)
{
    // Digits and punctuation are not strong, so "123 abc" reads left to right because of the 'a',
    // while "123" alone falls through to right to left.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return Qt::RightToLeft;
}

// Every length is in device units, because block() lays the text out on the target device.
struct Block {
    std::unique_ptr<QTextLayout> layout;
    qreal width = 0; // the widest line's natural width
    qreal height = 0;
    // 62% of the first line's ascent below the block's top, where draw() centres a bullet.
    qreal firstLineMiddle = 0;
};

// A print preview records its pages as pictures, which keep each run of text as a string and shape
// it anew when the page is shown: the spaces at the edges of runs (between Arabic and digits) were
// lost there. On such a device the laid-out glyphs are drawn as their outlines, so the preview shows
// exactly the glyphs and places the PDF has; every other device gets the text itself.
void drawBlock(QPainter& painter, const Block& block, QPointF at)
{
    // Any engine other than a picture's, or no engine at all, draws the text directly.
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Picture) {
        block.layout->draw(&painter, at);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QGlyphRun& run : block.layout->glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QPainterPath outlines;
        // Stops at the shorter of the two lists, so a run whose glyph and position counts differ
        // never reads past either.
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            outlines.addPath(font.pathForGlyph(glyphs.at(i)).translated(at + positions.at(i)));
        painter.drawPath(outlines);
    }
    painter.restore();
}

class RowPainter {
public:
    // Device units per point on each axis: a device with 720 logical dots per inch gives 10 units
    // per point.
    RowPainter(QString family, qreal defaultSize, QPaintDevice& device)
        : family_(std::move(family))
        , defaultSize_(defaultSize)
        , device_(&device)
        , xScale_(device.logicalDpiX() / 72.0)
        , yScale_(device.logicalDpiY() / 72.0)
    {
    }

    qreal x(qreal points) const { return points * xScale_; }
    qreal y(qreal points) const { return points * yScale_; }

    // One face for every row: with merging off no fallback font can slip in, and with the normal
    // weight no bold is synthesised.
    QFont font(qreal size) const
    {
        QFont font(family_);
        // Both flags must be combined into one strategy, because setStyleStrategy replaces the
        // whole value.
        font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
        font.setWeight(QFont::Normal);
        font.setHintingPreference(QFont::PreferNoHinting);
        // A size of 0 (the row default) takes the document's size.
        font.setPointSizeF(size > 0 ? size : defaultSize_);
        return font;
    }

    // atStart aligns to the absolute right edge, the start of a right-to-left page, and the end
    // side aligns to the left. Lines are stacked one under another at the running height.
    Block block(const QString& text, qreal size, qreal width, bool atStart) const
    {
        Block block;
        block.layout = std::make_unique<QTextLayout>(text, font(size), device_);
        QTextOption option(Qt::AlignAbsolute | (atStart ? Qt::AlignRight : Qt::AlignLeft));
        option.setTextDirection(directionOf(text));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        block.layout->setTextOption(option);
        block.layout->setCacheEnabled(true);
        block.layout->beginLayout();
        for (QTextLine line = block.layout->createLine(); line.isValid(); line = block.layout->createLine()) {
            // A width of at least 1 keeps the layout going when a caller's width reaches 0 or
            // less.
            line.setLineWidth(std::max<qreal>(width, 1));
            line.setPosition(QPointF(0, block.height));
            if (line.lineNumber() == 0)
                block.firstLineMiddle = line.ascent() * 0.62;
            block.height += line.height();
            block.width = std::max(block.width, line.naturalTextWidth());
        }
        block.layout->endLayout();
        return block;
    }

    // The row's own height in device units (without its spaces), and how to draw it at a top-left
    // corner of the content area.
    struct Laid {
        qreal height = 0;
        Block start;
        Block end;
        qreal startX = 0;
        qreal endY = 0;
        qreal startY = 0;
    };

    // Title and Line first measure both texts at the full width, then split it. With a width of
    // 500, a gap of 12 and a scale of 1: start 100 and end 300 fit (412), so start gets 101 and
    // end gets 387. Start 300 and end 300 do not fit, so start gets min(300, max(188, 250)) = 250
    // and end gets 238, wrapping the end.
    Laid lay(const PageRow& row, qreal width) const
    {
        Laid laid;
        switch (row.kind) {
        case RowKind::Title:
        case RowKind::Line: {
            const qreal gap = x(kColumnGap);
            const qreal startNatural = block(row.start, row.startSize, width, true).width;
            const qreal endNatural = block(row.end, row.endSize, width, false).width;
            qreal startWidth = startNatural + 1; // room for rounding, so it lays out as measured
            // Too wide for one line each: the label keeps at most half, the value wraps.
            if (startNatural + gap + endNatural > width)
                startWidth = std::min(startNatural, std::max(width - gap - endNatural, width * 0.5));
            startWidth = std::max<qreal>(startWidth, 1);
            laid.start = block(row.start, row.startSize, startWidth, true);
            laid.end = block(row.end, row.endSize, std::max<qreal>(width - gap - startWidth, 1), false);
            laid.height = std::max(laid.start.height, laid.end.height);
            // The start column is pushed to the right edge and the end column stays at x = 0. Each
            // is centred vertically within the taller of the two.
            laid.startX = width - startWidth;
            laid.startY = (laid.height - laid.start.height) / 2;
            laid.endY = (laid.height - laid.end.height) / 2;
            break;
        }
        case RowKind::Heading:
        case RowKind::Text:
            laid.start = block(row.start, row.startSize, width, true);
            laid.height = laid.start.height;
            break;
        case RowKind::Bullet: {
            // The text is narrowed by 1.1 times the row's size, leaving a strip at the right for
            // the circle that draw() places there.
            const qreal indent = y(row.startSize > 0 ? row.startSize : defaultSize_) * 1.1;
            laid.start = block(row.start, row.startSize, width - indent, true);
            laid.height = laid.start.height;
            break;
        }
        // A Divider carries no text; its height is the rule width converted to device units.
        case RowKind::Divider: laid.height = y(kRuleWidth); break;
        }
        return laid;
    }

    void draw(QPainter& painter, const PageRow& row, const Laid& laid, QPointF at, qreal width) const
    {
        painter.setPen(Qt::black);
        switch (row.kind) {
        case RowKind::Title:
        case RowKind::Line:
            drawBlock(painter, laid.start, at + QPointF(laid.startX, laid.startY));
            drawBlock(painter, laid.end, at + QPointF(0, laid.endY));
            break;
        case RowKind::Heading:
        case RowKind::Text: drawBlock(painter, laid.start, at); break;
        case RowKind::Bullet: {
            const qreal size = y(row.startSize > 0 ? row.startSize : defaultSize_);
            const qreal radius = size * 0.16;
            drawBlock(painter, laid.start, at);
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.setRenderHint(QPainter::Antialiasing);
            // The circle's centre is 0.55 × size in from the right edge, on the first line's
            // middle, with a radius of 0.16 × size. At size 12 and a scale of 1, that is 6.6 units
            // in, with a radius of 1.92.
            painter.drawEllipse(at + QPointF(width - size * 0.55, laid.start.firstLineMiddle), radius, radius);
            painter.restore();
            break;
        }
        case RowKind::Divider:
            // The rule fills the whole content width in mid grey.
            painter.fillRect(QRectF(at, QSizeF(width, laid.height)), QColor(0x9e, 0x9e, 0x9e));
            break;
        }
    }

private:
    QString family_;
    qreal defaultSize_;
    QPaintDevice* device_;
    qreal xScale_;
    qreal yScale_;
};

} // namespace

QVariant toVariant(const PageDocument& document)
{
    QVariantList rows;
    rows.reserve(document.rows.size());
    for (const PageRow& row : document.rows) {
        // The kind travels as its enum position, so reordering RowKind changes what every stored
        // or sent document means.
        rows.append(QVariantMap { { key(kKind), int(row.kind) }, { key(kStart), row.start }, { key(kEnd), row.end },
            { key(kStartSize), row.startSize }, { key(kEndSize), row.endSize }, { key(kBold), row.bold },
            { key(kSpaceAbove), row.spaceAbove }, { key(kSpaceBelow), row.spaceBelow } });
    }
    return QVariantMap { { key(kTitle), document.title }, { key(kMargin), document.margin },
        { key(kDefaultSize), document.defaultSize }, { key(kSinglePage), document.singlePage },
        { key(kFont), document.font }, { key(kRows), rows } };
}

PageDocument fromVariant(const QVariant& value)
{
    // Only a QVariantMap is accepted; any other variant type throws before a field is read.
    if (value.typeId() != QMetaType::QVariantMap)
        throw PrintException(QStringLiteral("A document must be a map"));
    const QVariantMap map = value.toMap();
    PageDocument document;
    document.title = map.value(key(kTitle)).toString();
    document.margin = lengthOf(map, kMargin, document.margin);
    document.defaultSize = lengthOf(map, kDefaultSize, document.defaultSize);
    // A missing size keeps the default of 12, and negative values have already thrown, so this
    // rejects only an explicit 0.
    if (document.defaultSize <= 0)
        throw PrintException(QStringLiteral("The document has no text size"));
    document.singlePage = map.value(key(kSinglePage)).toBool();
    // The font must arrive as a byte array; a string or a missing key is refused here, and whether
    // the bytes form a font is checked only when painting or by checkFont.
    if (map.value(key(kFont)).typeId() != QMetaType::QByteArray)
        throw PrintException(QStringLiteral("The document carries no font"));
    document.font = map.value(key(kFont)).toByteArray();
    const QVariant rows = map.value(key(kRows));
    if (rows.typeId() != QMetaType::QVariantList)
        throw PrintException(QStringLiteral("The document has no rows"));
    const QVariantList list = rows.toList();
    if (list.size() > kMaxRows)
        throw PrintException(QStringLiteral("The document has too many rows"));
    for (const QVariant& item : list) {
        if (item.typeId() != QMetaType::QVariantMap)
            throw PrintException(QStringLiteral("A row must be a map"));
        const QVariantMap fields = item.toMap();
        bool ok = false;
        // The kind must convert to an integer from 0 (Title) to 5 (Divider).
        const int kind = fields.value(key(kKind)).toInt(&ok);
        if (!ok || kind < int(RowKind::Title) || kind > int(RowKind::Divider))
            throw PrintException(QStringLiteral("A row has an unknown kind"));
        PageRow row;
        row.kind = RowKind(kind);
        row.start = fields.value(key(kStart)).toString();
        row.end = fields.value(key(kEnd)).toString();
        // Row sizes and spaces default to 0; for sizes, 0 means the document's default size.
        row.startSize = lengthOf(fields, kStartSize, 0);
        row.endSize = lengthOf(fields, kEndSize, 0);
        row.bold = fields.value(key(kBold)).toBool();
        row.spaceAbove = lengthOf(fields, kSpaceAbove, 0);
        row.spaceBelow = lengthOf(fields, kSpaceBelow, 0);
        document.rows.append(std::move(row));
    }
    return document;
}

// Validation works by registering the font, so a font that passes is cached and ready for
// painting.
void checkFont(const QByteArray& font)
{
    familyOf(font);
}

int paintDocument(const PageDocument& document, QPainter& painter, QPagedPaintDevice& device)
{
    // Resolving the family first means an unusable font throws before anything is drawn or a page
    // is added.
    const RowPainter rows(familyOf(document.font), document.defaultSize, device);
    const QRectF paper = device.pageLayout().fullRect(QPageLayout::Point);
    // Margins are in points and converted to device units. On A4 (595.28 × 841.89 pt) with a
    // margin of 32, the content is 531.28 × 777.89 pt; margins wider than half the paper still
    // leave 1 point.
    const QRectF content(rows.x(document.margin), rows.y(document.margin),
        rows.x(std::max<qreal>(paper.width() - 2 * document.margin, 1)),
        rows.y(std::max<qreal>(paper.height() - 2 * document.margin, 1)));
    // The device already has its first page, so an empty row list still reports 1.
    int pages = 1;
    qreal top = 0;
    bool pageHasRows = false;
    for (const PageRow& row : document.rows) {
        const RowPainter::Laid laid = rows.lay(row, content.width());
        const qreal above = rows.y(row.spaceAbove);
        const qreal total = above + laid.height + rows.y(row.spaceBelow);
        // A row goes to a new page only when something is already on the current one, so a row
        // taller than the page is drawn once rather than opening pages endlessly. With top 700 and
        // a row of 100 on a 777.89 pt page, a new page starts. In single-page mode, the first row
        // that does not fit ends the drawing, including every row after it, even if it is small.
        if (pageHasRows && top + total > content.height()) {
            if (document.singlePage)
                break;
            if (!device.newPage())
                throw PrintException(QStringLiteral("The device refused a new page"));
            ++pages;
            top = 0;
        }
        // A row taller than a page is drawn once, cut at the page's edge; the next row starts a page.
        painter.save();
        // The clip keeps a row that overflows from drawing into the margins; save and restore drop
        // it again for the next row.
        painter.setClipRect(content);
        rows.draw(painter, row, laid, content.topLeft() + QPointF(0, top + above), content.width());
        painter.restore();
        // The row's space above is kept even on the first row of a new page.
        top += total;
        pageHasRows = true;
    }
    return pages;
}

namespace {

// The document's XMP packet for PDF/A-1b: what Qt would write for that version (producer, title,
// creator, dates, the PDF/A identification), with the document's language, Arabic, which Qt has
// no setting for. Dated now, as Qt dates the information dictionary it writes beside it.
QByteArray xmpMetadata(const QString& title, const QString& creator)
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    const QString zone = offset == 0
        ? QStringLiteral("Z")
        : QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) / 60 % 60);
    const QString date = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + zone;
    const QString producer = QStringLiteral("Qt " QT_VERSION_STR);
    // %4, the date, fills all three XMP dates. The producer, title and creator are escaped, so a
    // title holding & or < keeps the packet well-formed XML.
    return QStringLiteral(
        "<?xpacket begin='\uFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
        "<pdf:Producer>%1</pdf:Producer></rdf:Description>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:title>"
        "<dc:language><rdf:Bag><rdf:li>ar</rdf:li></rdf:Bag></dc:language>"
        "<dc:format>application/pdf</dc:format></rdf:Description>\n"
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
        "<xmp:CreatorTool>%3</xmp:CreatorTool><xmp:CreateDate>%4</xmp:CreateDate>"
        "<xmp:ModifyDate>%4</xmp:ModifyDate><xmp:MetadataDate>%4</xmp:MetadataDate></rdf:Description>\n"
        "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>"
        "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>")
        .arg(producer.toHtmlEscaped(), title.toHtmlEscaped(), creator.toHtmlEscaped(), date)
        .toUtf8();
}

} // namespace

QByteArray writePdf(const PageDocument& document)
{
    // A bad font throws here, before the writer and painter exist.
    checkFont(document.font);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own scope, so it is destroyed before the buffer's bytes are
        // read.
        QPdfWriter writer(&buffer);
        // Archivable: PDF/A-1b, its language Arabic.
        const QString creator = QStringLiteral("Bervasto");
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setTitle(document.title);
        writer.setCreator(creator);
        writer.setDocumentXmpMetadata(xmpMetadata(document.title, creator));
        // Zero margins put the painter's origin at the paper's corner, as paintDocument requires.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw PrintException(QStringLiteral("The PDF cannot be written"));
        // The painter is ended before the exception leaves, so it is not still active on the
        // writer when the writer is destroyed.
        try {
            paintDocument(document, painter, writer);
        } catch (...) {
            painter.end();
            throw;
        }
        // end() finishes the PDF; a failure there throws rather than returning partial bytes.
        if (!painter.end())
            throw PrintException(QStringLiteral("The PDF cannot be written"));
    }
    return buffer.data();
}

} // namespace bervasto::print
