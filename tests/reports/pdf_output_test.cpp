// The produced files read back with poppler's tools: A4, their page counts, exactly one embedded
// font, every printed line in the text; and the print and preview dialog of the printing plug-in
// over the same painter. The sample files stay in <build>/pdf for a look.

#include "bervasto/channels/channel_hub.h"
#include "bervasto/protocol/channels.h"
#include "core/platform/printing_client.h"
#include "features/cases/domain/legal_case.h"
#include "features/documents/domain/document.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/domain/payment.h"
#include "features/reports/application/office_pdfs.h"
#include "features/sessions/domain/session.h"
#include "printing/printing_plugin.h"

#include "reports_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::cairoBytes;
using ::testing::HasSubstr;
using ::testing::Not;

const QDateTime kOutputTime(QDate(2026, 1, 5), QTime(9, 15), Qt::LocalTime);

QString outputDir()
{
    QString dir = QStringLiteral(BERVASTO_PDF_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + u' ' + arguments.join(u' ') + QStringLiteral(" failed: ")
            + QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file of the produced bytes, kept (and replaced on every run) in the output folder.
QString keep(const QString& name, const QByteArray& bytes)
{
    QString path = QDir(outputDir()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

int pageCount(const QString& path)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), { path }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The fonts pdffonts lists, one line each, without its two heading lines.
QStringList fontsOf(const QString& path)
{
    QStringList lines = run(QStringLiteral("pdffonts"), { path }).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

// The text as pdftotext lays it out, in compatibility form (Qt writes the shaped presentation
// forms), without what extraction scatters: blanks and line ends (it splits words where glyphs join),
// direction marks and vowel marks.
QString flatText(const QString& text)
{
    QString flat;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (c.isSpace() || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Other_Format)
            continue;
        flat.append(c);
    }
    return flat;
}

QString textOf(const QString& path)
{
    return flatText(run(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") }));
}

// Extraction reads a negative amount in visual order: its minus after the digits.
QStringList readings(const QString& flat)
{
    QStringList forms { flat };
    if (flat.startsWith(u'-')) {
        qsizetype digits = 1;
        while (digits < flat.size() && (flat.at(digits).isDigit() || flat.at(digits) == u'.'))
            ++digits;
        forms.append(flat.mid(1, digits - 1) + u'-' + flat.mid(digits));
    }
    return forms;
}

bool mixesDirections(const QString& text)
{
    const auto has = [&](std::initializer_list<QChar::Direction> directions) {
        return std::any_of(text.begin(), text.end(), [&](QChar c) {
            return std::find(directions.begin(), directions.end(), c.direction()) != directions.end();
        });
    };
    return has({ QChar::DirL }) && has({ QChar::DirR, QChar::DirAL });
}

// Every row is in the text; a line's value stands right before its label (left of it on the page).
// Extraction reorders the runs of a text that mixes directions, so its words are looked up one by one.
void expectRowsIn(const QString& text, const print::PageDocument& document)
{
    for (const print::PageRow& row : document.rows) {
        if (row.kind == print::RowKind::Divider)
            continue;
        bool found = false;
        if (mixesDirections(row.start) || mixesDirections(row.end)) {
            const QStringList words
                = (row.start + u' ' + row.end).split(QRegularExpression(QStringLiteral("[\\s.]+")), Qt::SkipEmptyParts);
            found = std::all_of(
                words.begin(), words.end(), [&](const QString& word) { return text.contains(flatText(word)); });
        } else {
            const QString start = flatText(row.start);
            for (const QString& end : readings(flatText(row.end)))
                found = found || text.contains(end + start);
        }
        EXPECT_TRUE(found) << "missing: " << test::rowText(row).toStdString();
    }
}

void expectA4WithOneEmbeddedCairo(const QString& path)
{
    EXPECT_THAT(run(QStringLiteral("pdfinfo"), { path }).toStdString(), HasSubstr("(A4)"));
    const QStringList fonts = fontsOf(path);
    ASSERT_EQ(fonts.size(), 1) << fonts.join(u'\n').toStdString();
    EXPECT_THAT(fonts.constFirst().toStdString(), HasSubstr("Cairo"));
    // name, type, encoding, then emb sub uni: the font is embedded.
    EXPECT_THAT(fonts.constFirst().toStdString(), ::testing::ContainsRegex("yes +(yes|no) +(yes|no) +[0-9]+ +[0-9]+"));
}

// PDF/A-1b in Arabic, as pdfinfo reads it: the version and the information dictionary, and the
// XMP packet with the PDF/A identification, the language and the same title and creator.
void expectPdfA1bInArabic(const QString& path, const QString& title)
{
    const std::string info = run(QStringLiteral("pdfinfo"), { path }).toStdString();
    EXPECT_THAT(info, ::testing::ContainsRegex("PDF version: +1\\.4\n"));
    if (!title.isEmpty()) {
        EXPECT_THAT(info, ::testing::ContainsRegex("Title: +" + title.toStdString() + "\n"));
    }
    EXPECT_THAT(info, ::testing::ContainsRegex("Creator: +Bervasto\n"));
    const std::string meta = run(QStringLiteral("pdfinfo"), { QStringLiteral("-meta"), path }).toStdString();
    EXPECT_THAT(meta, HasSubstr("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"));
    EXPECT_THAT(meta, HasSubstr("<dc:language><rdf:Bag><rdf:li>ar</rdf:li></rdf:Bag></dc:language>"));
    EXPECT_THAT(meta, HasSubstr("<rdf:li xml:lang='x-default'>" + title.toHtmlEscaped().toStdString() + "</rdf:li>"));
    EXPECT_THAT(meta, HasSubstr("<xmp:CreatorTool>Bervasto</xmp:CreatorTool>"));
    // A plain PDF 1.4 reads the same to pdfinfo; PDF/A-1b adds the colour output intent, which
    // stands in the document's catalog as written, uncompressed.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const std::string bytes = file.readAll().toStdString();
    for (const char* mark : { "/OutputIntents [", "/S/GTS_PDFA1" })
        EXPECT_NE(bytes.find(mark), std::string::npos) << path.toStdString() << " has no " << mark;
}

// A page of the file as an image beside it, for a look.
void keepPicture(const QString& path)
{
    QString stem = path;
    stem.chop(4);
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), path, stem });
    EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".png")));
}

struct SampleCase {
    LegalCase legalCase = LegalCase::create().copyWith({ .court = Court::family,
        .caseType = CaseType::personalStatus,
        .clientRole = ClientRole::plaintiff,
        .status = CaseStatus::underReview,
        .fileNumber = QStringLiteral("F-77/2024"),
        .caseNumber = QStringLiteral("318"),
        .year = QStringLiteral("2025"),
        .circuit = QStringLiteral("12"),
        .subject = QStringLiteral("نفقة زوجية"),
        .opponentName = QStringLiteral("Mahmoud Co. للتجارة"),
        .feeAmount = 5000.0 });
    QList<Session> sessions;
    QList<Expense> expenses {
        Expense::create(QStringLiteral("c"), 350).copyWith({ .category = ExpenseCategory::courtFees }),
        Expense::create(QStringLiteral("c"), 12.5).copyWith({ .category = ExpenseCategory::stampDuty })
    };
    QList<Payment> payments { Payment::create(QStringLiteral("c"), 2000) };
    QList<Document> documents { Document::create(
                                    QStringLiteral("c"), QStringLiteral("صحيفة الدعوى.pdf"), 1, kOutputTime, {}),
        Document::create(QStringLiteral("c"), QStringLiteral("receipt 7.jpg"), 1, kOutputTime, {}) };

    explicit SampleCase(int sessionCount)
    {
        for (int i = 0; i < sessionCount; ++i) {
            const QDate day = QDate(2025, 11, 9).addDays(-7 * qint64(i));
            sessions.append(Session::create(QStringLiteral("c"), QDateTime(day, QTime(10, 30)))
                                .copyWith({ .decision = SessionDecision(i % 6) }));
        }
    }
    CaseFileContent content() const
    {
        return { legalCase, QStringLiteral("سعاد عبد الرحمن"), sessions, expenses, payments, documents };
    }
};

ReportSummary sampleSummary()
{
    ReportSummary summary;
    summary.casesCount = 14;
    summary.clientsCount = 9;
    summary.sessionsThisMonth = 6;
    summary.totalExpenses = 112.5;
    summary.agreedFees = 1000;
    summary.collectedFees = 1500;
    summary.remainingFees = -500;
    summary.casesByStatus = { { CaseStatus::underReview, 10 }, { CaseStatus::judged, 4 } };
    summary.openTasks = 3;
    summary.doneTasks = 8;
    summary.now = kOutputTime;
    return summary;
}

TEST(PdfFiles, CaseFileFlowsOverPagesWithOneEmbeddedFontAndEveryLine)
{
    const SampleCase sample(60);
    const QString path
        = keep(QStringLiteral("case-file.pdf"), buildCasePdf(sample.content(), cairoBytes(), kOutputTime));
    expectA4WithOneEmbeddedCairo(path);
    expectPdfA1bInArabic(path, caseFileDocument(sample.content(), {}, kOutputTime).title);
    EXPECT_GT(pageCount(path), 1);
    const QString text = textOf(path);
    expectRowsIn(text, caseFileDocument(sample.content(), {}, kOutputTime));
    // Dates without the time; the circuit in Arabic-Indic digits, the file number as typed.
    EXPECT_THAT(text.toStdString(), HasSubstr("٩/١١/٢٠٢٥"));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("10:30")));
    EXPECT_THAT(text.toStdString(), HasSubstr("F-77/2024"));
    keepPicture(path);
}

TEST(PdfFiles, ShortCaseFileIsOnePage)
{
    const SampleCase sample(2);
    const QString path = QDir(outputDir()).filePath(QStringLiteral("case-file-short.pdf"));
    keep(QStringLiteral("case-file-short.pdf"), buildCasePdf(sample.content(), cairoBytes(), kOutputTime));
    EXPECT_EQ(pageCount(path), 1);
}

TEST(PdfFiles, OfficeReportIsOnePageWithOrWithoutTheMoney)
{
    for (const bool finance : { true, false }) {
        const QString name
            = finance ? QStringLiteral("office-report.pdf") : QStringLiteral("office-report-no-finance.pdf");
        const QString path = keep(name, buildReportPdf(sampleSummary(), cairoBytes(), finance, kOutputTime));
        SCOPED_TRACE(name.toStdString());
        expectA4WithOneEmbeddedCairo(path);
        expectPdfA1bInArabic(path, reportDocument(sampleSummary(), {}, finance, kOutputTime).title);
        EXPECT_EQ(pageCount(path), 1);
        const QString text = textOf(path);
        expectRowsIn(text, reportDocument(sampleSummary(), {}, finance, kOutputTime));
        EXPECT_EQ(text.contains(flatText(QStringLiteral("إجمالي المصاريف"))), finance);
        EXPECT_EQ(text.contains(flatText(QStringLiteral("الأتعاب"))), finance);
        keepPicture(path);
    }
}

TEST(PdfFiles, TextTheFontLacksNeverBringsInASecondFont)
{
    print::PageDocument document;
    document.font = cairoBytes();
    document.rows
        = { { .kind = print::RowKind::Line, .start = QStringLiteral("اسم"), .end = QStringLiteral("漢字 ✓ Ωmega") },
              { .kind = print::RowKind::Text, .start = QStringLiteral("😀 Русский") } };
    const QString path = keep(QStringLiteral("fallback-check.pdf"), print::writePdf(document));
    EXPECT_EQ(fontsOf(path).size(), 1);
}

TEST(PdfFiles, ARowTallerThanAPageIsDrawnOnceAndCut)
{
    print::PageDocument document;
    document.font = cairoBytes();
    document.rows = { { .kind = print::RowKind::Text, .start = QStringLiteral("سطر ").repeated(6000) },
        { .kind = print::RowKind::Text, .start = QStringLiteral("بعده") } };
    const QString path = keep(QStringLiteral("tall-row.pdf"), print::writePdf(document));
    EXPECT_EQ(pageCount(path), 2) << "the tall row on one page, the next row on the next";
    document.singlePage = true;
    EXPECT_EQ(pageCount(keep(QStringLiteral("tall-row.pdf"), print::writePdf(document))), 1);
}

TEST(PdfFiles, BytesThatAreNoFontFailTheBuild)
{
    const SampleCase sample(1);
    for (const QByteArray& bytes :
        { QByteArray(), QByteArray("not a font at all"), QByteArray(4096, '\x01'), cairoBytes().left(2000) }) {
        EXPECT_THROW(buildCasePdf(sample.content(), bytes, kOutputTime), print::PrintException);
        EXPECT_THROW(buildReportPdf(sampleSummary(), bytes, true, kOutputTime), print::PrintException);
    }
}

TEST(PageDocumentForm, GoesOverTheChannelUnchangedAndRefusesWhatIsNoDocument)
{
    const SampleCase sample(3);
    const print::PageDocument document = caseFileDocument(sample.content(), QByteArray("bytes"), kOutputTime);
    EXPECT_EQ(print::fromVariant(print::toVariant(document)), document);

    QVariantMap valid = print::toVariant(document).toMap();
    const auto withRow = [&](const QString& key, const QVariant& value) {
        QVariantMap broken = valid;
        QVariantList rows = broken.value(QStringLiteral("rows")).toList();
        QVariantMap row = rows.first().toMap();
        row.insert(key, value);
        rows[0] = row;
        broken.insert(QStringLiteral("rows"), rows);
        return QVariant(broken);
    };
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap broken = valid;
        broken.insert(key, value);
        return QVariant(broken);
    };
    for (const QVariant& bad : { QVariant(), QVariant(QStringLiteral("x")), with(QStringLiteral("font"), QString()),
             with(QStringLiteral("rows"), 3), with(QStringLiteral("margin"), -1),
             with(QStringLiteral("defaultSize"), 0), withRow(QStringLiteral("kind"), 99),
             withRow(QStringLiteral("startSize"), std::numeric_limits<double>::infinity()),
             withRow(QStringLiteral("spaceAbove"), 1e9) }) {
        EXPECT_THROW(print::fromVariant(bad), print::PrintException);
    }
}

// The ink of each line of text on a page image, as the share of the page's width from its left
// edge to the line's leftmost and rightmost dark pixel.
struct InkLine {
    double left = 0;
    double right = 0;
};

QList<InkLine> inkLines(const QImage& page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    QList<InkLine> lines;
    bool inLine = false;
    int left = gray.width();
    int right = -1;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        int rowLeft = gray.width();
        int rowRight = -1;
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] < 128) {
                rowLeft = std::min(rowLeft, x);
                rowRight = x;
            }
        }
        if (rowRight >= 0) {
            inLine = true;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (inLine) {
            lines.append({ double(left) / gray.width(), double(right + 1) / gray.width() });
            inLine = false;
            left = gray.width();
            right = -1;
        }
    }
    return lines;
}

// The white paper of the first page in a picture of a preview page (the page's shadow and the
// view's background are not white).
QImage paperOf(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QRect paper;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) == qRgb(255, 255, 255))
                paper |= QRect(x, y, 1, 1);
    return rgb.copy(paper);
}

// The first page as the print preview shows it: the plug-in's painter on the preview's printer,
// the page item of the preview's scene drawn at `width` pixels.
QImage previewPage(const print::PageDocument& document, int width)
{
    std::unique_ptr<QPrinter> printer = plugins::makeA4Printer();
    QPrintPreviewWidget preview(printer.get());
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, [&](QPrinter* target) {
        QPainter painter(target);
        print::paintDocument(document, painter, *target);
    });
    preview.resize(600, 800);
    preview.show();
    preview.updatePreview();
    if (!test::spinUntil([&] { return preview.pageCount() > 0; }))
        throw std::runtime_error("the preview made no page");
    auto* view = preview.findChild<QGraphicsView*>();
    if (!view || !view->scene())
        throw std::runtime_error("the preview has no page view");
    QGraphicsItem* first = nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (!first || item->sceneBoundingRect().top() < first->sceneBoundingRect().top())
            first = item;
    if (!first)
        throw std::runtime_error("the preview has no page item");
    const QRectF area = first->sceneBoundingRect();
    QImage picture(QSize(width, qRound(width * area.height() / area.width())), QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    view->scene()->render(&painter, QRectF(picture.rect()), area);
    painter.end();
    return paperOf(picture).scaledToWidth(width, Qt::SmoothTransformation);
}

// The preview paints what the PDF shows: each line of a page that mixes Arabic, digits and
// Latin letters spans the same part of the page in the preview as in poppler's picture of the
// PDF. A space lost next to the digits ("دعوى٤٥١٢") moves a line's edge by a space's width.
TEST(PrintPreviewPage, PaintsWhatThePdfShows)
{
    print::PageDocument document;
    document.font = cairoBytes();
    document.defaultSize = 24;
    document.margin = 40;
    for (const QString& text : { QStringLiteral("دعوى ٤٥١٢ لسنة ٢٠٢٣"), QStringLiteral("٣٥٠.٥٠ ج.م"),
             QStringLiteral("رسوم قضائية ١٢ ج.م"), QStringLiteral("\u2066مسح\u200E-1797483153297.png\u2069") })
        document.rows.append({ .kind = print::RowKind::Text, .start = text, .spaceBelow = 24 });
    document.rows.append({ .kind = print::RowKind::Line,
        .start = QStringLiteral("المصاريف"),
        .end = QStringLiteral("٣٥٠.٥٠ ج.م"),
        .spaceBelow = 24 });

    const QString pdf = keep(QStringLiteral("preview-against-pdf.pdf"), print::writePdf(document));
    QString stem = pdf;
    stem.chop(4);
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem });
    const QImage printed(stem + QStringLiteral(".png"));
    ASSERT_FALSE(printed.isNull());
    const QImage shown = previewPage(document, printed.width());
    shown.save(QDir(outputDir()).filePath(QStringLiteral("preview-against-pdf-preview.png")));

    const QList<InkLine> expected = inkLines(printed);
    const QList<InkLine> actual = inkLines(shown);
    ASSERT_EQ(expected.size(), 5);
    ASSERT_EQ(actual.size(), expected.size());
    // Three pixels of 1240: rendering noise; a space at 24 points is about thirteen.
    const double slack = 3.0 / printed.width();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].left, expected[i].left, slack) << "line " << i;
        EXPECT_NEAR(actual[i].right, expected[i].right, slack) << "line " << i;
    }
}

// The plug-in's dialog over a channel hub, as the program reaches it.
class PrintPreview : public ::testing::Test {
protected:
    QPrintPreviewWidget* preview() const
    {
        return plugin.dialog() ? plugin.dialog()->findChild<QPrintPreviewWidget*>() : nullptr;
    }

    channels::ChannelHub hub;
    plugins::PrintingPlugin plugin { hub.platform(), nullptr };
};

TEST_F(PrintPreview, OpensWithThePagesPaintedAndAnswersWhenClosed)
{
    const SampleCase sample(60);
    const platform::PrintingClient client(hub.module());
    std::optional<bool> printed;
    std::exception_ptr failure;
    auto job = [&]() -> QCoro::Task<void> {
        try {
            printed = co_await client.print(caseFileDocument(sample.content(), cairoBytes(), kOutputTime));
        } catch (...) {
            failure = std::current_exception();
        }
    }();
    ASSERT_TRUE(test::spinUntil([&] { return preview() && preview()->pageCount() > 1; }));
    keep(QStringLiteral("preview.png"), [&] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        plugin.dialog()->grab().save(&buffer, "PNG");
        return png;
    }());

    // A second document while the dialog is open is refused; the first stays.
    EXPECT_THROW(test::await(client.print(reportDocument(sampleSummary(), cairoBytes(), true, kOutputTime))),
        channels::PlatformException);

    plugin.dialog()->reject();
    ASSERT_TRUE(test::spinUntil([&] { return printed.has_value() || failure; }));
    EXPECT_FALSE(failure);
    EXPECT_EQ(printed, false);
}

TEST_F(PrintPreview, ADocumentWithoutAUsableFontIsRefusedWithoutADialog)
{
    const platform::PrintingClient client(hub.module());
    try {
        test::await(client.print(reportDocument(sampleSummary(), QByteArray("garbage"), true, kOutputTime)));
        FAIL() << "a garbage font was accepted";
    } catch (const channels::PlatformException& e) {
        EXPECT_EQ(e.code(), QString::fromLatin1(protocol::printing::badDocument));
    }
    EXPECT_EQ(plugin.dialog(), nullptr);
}

} // namespace
} // namespace bervasto
