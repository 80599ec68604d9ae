// The documents section's rules, its actions over a real encrypted database, the corner editor's
// geometry and the scan screen's session, also when the screen closes while a worker runs.

#include "features/documents/application/document_files.h"
#include "features/documents/application/document_sources.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/application/scan_work.h"
#include "features/documents/presentation/documents_qml.h"
#include "features/documents/presentation/quad_geometry.h"
#include "features/documents/presentation/scan_session.h"

#include "feature_test_support.h"
#include "features/scan/photo_files.h"
#include "support/fake_document_sources.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/stat.h>

namespace bervasto {
namespace {

// The table fixes how mimeForFileName reads a name: the case of the suffix does not matter
// ("REPORT.PDF", "b.JPG"), only the last suffix counts ("x.tar.pdf"), and a bare "pdf" still maps
// to PDF. "README", "archive.zip" and "trailing." (a dot with nothing after it) map to no type.
TEST(DocumentFilesTest, MimeTypesAndIcons)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> table { { "REPORT.PDF",
                                                                                  QStringLiteral("application/pdf") },
        { "a.jpeg", QStringLiteral("image/jpeg") }, { "b.JPG", QStringLiteral("image/jpeg") },
        { "c.png", QStringLiteral("image/png") }, { "d.doc", QStringLiteral("application/msword") },
        { "e.docx", QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") },
        { "README", std::nullopt }, { "archive.zip", std::nullopt }, { "pdf", QStringLiteral("application/pdf") },
        { "x.tar.pdf", QStringLiteral("application/pdf") }, { "trailing.", std::nullopt } };
    for (const auto& [name, mime] : table)
        EXPECT_EQ(mimeForFileName(QString::fromUtf8(name)), mime) << name;
    // A missing type gets the generic "draft" icon. PDF, image and Word types each get their own
    // icon name.
    EXPECT_EQ(iconForMimeType(std::nullopt), QStringLiteral("draft"));
    EXPECT_EQ(iconForMimeType(QStringLiteral("application/pdf")), QStringLiteral("picture_as_pdf"));
    EXPECT_EQ(iconForMimeType(QStringLiteral("image/png")), QStringLiteral("image"));
    EXPECT_EQ(iconForMimeType(QStringLiteral("application/msword")), QStringLiteral("description"));
}

// humanSize writes Arabic-Indic digits. Below 1024 it gives exact bytes, and below 1 MiB it gives
// whole kilobytes with halves rounded up: 1535/1024 ≈ 1.499 gives 1, and 1536/1024 = 1.5 gives 2.
// 1,048,575 bytes still shows as 1024 kilobytes. From 1,048,576 it shows megabytes with one
// decimal, so 1,572,864 / 1,048,576 = 1.5.
TEST(DocumentFilesTest, SizeTexts)
{
    const std::vector<std::pair<qint64, const char*>> table { { 0, "٠ ب" }, { 1023, "١٠٢٣ ب" }, { 1024, "١ ك.ب" },
        { 1536, "٢ ك.ب" }, { 1535, "١ ك.ب" }, { 1'048'575, "١٠٢٤ ك.ب" }, { 1'048'576, "١.٠ م.ب" },
        { 1'572'864, "١.٥ م.ب" }, { 5'242'880, "٥.٠ م.ب" } };
    for (const auto& [bytes, text] : table)
        EXPECT_EQ(humanSize(bytes), QString::fromUtf8(text)) << bytes;
}

// The limit is 5,242,880 bytes (5 × 1024 × 1024). A scan of exactly that size becomes a PNG
// document stamped with the given time. One byte more returns nullopt.
TEST(DocumentFilesTest, ScanNamesAndTheLimit)
{
    // The time has non-zero milliseconds, so the expected name shows the scan name keeps the full
    // millisecond count and not only the seconds.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'123'456);
    EXPECT_EQ(scanFileName(now), QStringLiteral("مسح-1700000123456.png"));
    const std::optional<Document> atLimit = scanDocumentFor(QStringLiteral("c"), QByteArray(5'242'880, 'x'), now);
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(atLimit->sizeBytes, 5'242'880);
    EXPECT_EQ(atLimit->mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(atLimit->addedAt, now);
    EXPECT_FALSE(scanDocumentFor(QStringLiteral("c"), QByteArray(5'242'881, 'x'), now).has_value());
}

// readLimitedFile must decide on size before reading. The cases at the limit, one byte over and
// far over show that an oversized file yields tooLarge with empty bytes.
TEST(DocumentFilesTest, PickedFilesAreMeasuredBeforeTheyAreRead)
{
    QTemporaryDir dir;
    // QFile::resize grows the empty file without writing data. On file systems with sparse files,
    // even the 6 GB case costs almost no disk.
    const auto fileOf = [&dir](const char* name, qint64 size) {
        QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    const LimitedFile atLimit = readLimitedFile(fileOf("at.pdf", 5'242'880));
    EXPECT_EQ(atLimit.outcome, LimitedFile::Outcome::read);
    EXPECT_EQ(atLimit.bytes.size(), 5'242'880);
    EXPECT_EQ(atLimit.name, QStringLiteral("at.pdf"));
    const LimitedFile over = readLimitedFile(fileOf("over.pdf", 5'242'881));
    EXPECT_EQ(over.outcome, LimitedFile::Outcome::tooLarge);
    EXPECT_TRUE(over.bytes.isEmpty());
    // A sparse 6 GB file is refused at once, never loaded.
    EXPECT_EQ(readLimitedFile(fileOf("huge.bin", 6LL << 30)).outcome, LimitedFile::Outcome::tooLarge);
    // A missing path and a directory both report unreadable, not tooLarge or read.
    EXPECT_EQ(readLimitedFile(dir.filePath(QStringLiteral("missing"))).outcome, LimitedFile::Outcome::unreadable);
    EXPECT_EQ(readLimitedFile(dir.path()).outcome, LimitedFile::Outcome::unreadable);
}

// --- the corner editor ---------------------------------------------------------------------

TEST(QuadGeometryTest, FitsThePhotoInsideTheMargins)
{
    // The box is 456×356 with a 28-pixel margin on each side, which leaves 400×300. An 800×400
    // photo scales by 0.5 to 400×200 and is centred vertically at 28 + (300 − 200) / 2 = 78.
    EXPECT_EQ(quad::fit({ 456, 356 }, { 800, 400 }), QRectF(28, 78, 400, 200));
    // A 300×600 photo in the same 400×300 area scales by 0.5 to 150×300. It is centred
    // horizontally at 28 + (400 − 150) / 2 = 153.
    EXPECT_EQ(quad::fit({ 456, 356 }, { 300, 600 }), QRectF(78 + 75, 28, 150, 300));
    // A box smaller than its margins keeps a usable size of one pixel.
    EXPECT_EQ(quad::fit({ 10, 10 }, { 100, 100 }), QRectF(28, 28, 1, 1));
}

// Corners are normalised (x, y) pairs inside the photo rect. Default corner 0 at (0.1, 0.1) sits
// at 28 + 0.1 × 400 = 68 and 28 + 0.1 × 200 = 48. A touch 56 pixels away still grabs it, and 57
// misses, in either direction.
TEST(QuadGeometryTest, GrabRadiusAndTies)
{
    const QRectF rect(28, 28, 400, 200);
    const scan::Corners corners = scan::kDefaultCorners; // corner 0 at (68, 48)
    EXPECT_EQ(quad::pick(rect, corners, { 68 + 56, 48 }), 0);
    EXPECT_EQ(quad::pick(rect, corners, { 68 + 57, 48 }), std::nullopt);
    EXPECT_EQ(quad::pick(rect, corners, { 68, 48 - 56 }), 0);
    // Halfway between corners 0 and 1 at the same distance: the lower index.
    const scan::Corners close { 0.1, 0.1, 0.2, 0.1, 0.9, 0.9, 0.1, 0.9 }; // 0 at 68, 1 at 108
    // Corner 0 is at x = 68 and corner 1 at 28 + 0.2 × 400 = 108, so 88 is 20 from each. The tie
    // goes to index 0, and 88.5 is nearer to corner 1.
    EXPECT_EQ(quad::pick(rect, close, { 88, 48 }), 0);
    EXPECT_EQ(quad::pick(rect, close, { 88.5, 48 }), 1);
    // Between corners 2 and 3 (index order), equal distance: 2.
    const scan::Corners bottom { 0.1, 0.1, 0.9, 0.1, 0.6, 0.9, 0.4, 0.9 }; // 2 at 268, 3 at 188
    // Corner 2 is at x = 28 + 0.6 × 400 = 268 and corner 3 at 28 + 0.4 × 400 = 188, both at y = 28
    // + 0.9 × 200 = 208. The point 228 is 40 from each, inside the radius.
    EXPECT_EQ(quad::pick(rect, bottom, { 228, 208 }), 2);
}

// move maps the pointer back into normalised coordinates: (228 − 28) / 400 = 0.5 and (128 − 28) /
// 200 = 0.5 for corner 2's x and y. It returns a new array and leaves the input as it was.
TEST(QuadGeometryTest, DragsFollowThePointerPinnedToTheImage)
{
    const QRectF rect(28, 28, 400, 200);
    const scan::Corners start = scan::kDefaultCorners;
    const scan::Corners moved = quad::move(rect, start, 2, { 228, 128 });
    EXPECT_DOUBLE_EQ(moved[4], 0.5);
    EXPECT_DOUBLE_EQ(moved[5], 0.5);
    EXPECT_EQ(start, scan::kDefaultCorners); // a copy
    // A pointer far outside the photo is clamped to the rect's edges, here x = 1 and y = 0.
    const scan::Corners past = quad::move(rect, start, 1, { 1000, -50 });
    EXPECT_DOUBLE_EQ(past[2], 1);
    EXPECT_DOUBLE_EQ(past[3], 0);
    // The pointer at (5, 240) lies in the margin: (5 − 28) / 400 is negative and clamps to 0, and
    // (240 − 28) / 200 = 1.06 clamps to 1.
    const scan::Corners margin = quad::move(rect, start, 3, { 5, 240 });
    EXPECT_DOUBLE_EQ(margin[6], 0);
    EXPECT_DOUBLE_EQ(margin[7], 1);
    // An empty rect leaves the corners exactly as they were.
    EXPECT_EQ(quad::move(QRectF(), start, 0, { 1, 1 }), start);
}

// fromVariantList accepts only eight finite numbers. Too few values, a string or an infinity give
// nullopt, and a round trip through toVariantList keeps the default corners.
TEST(QuadGeometryTest, CornerListsFromQml)
{
    EXPECT_EQ(quad::fromVariantList(quad::toVariantList(scan::kDefaultCorners)), scan::kDefaultCorners);
    EXPECT_FALSE(quad::fromVariantList({ 1, 2, 3 }).has_value());
    EXPECT_FALSE(quad::fromVariantList({ 0, 0, 1, 0, 1, 1, 0, QStringLiteral("x") }).has_value());
    EXPECT_FALSE(quad::fromVariantList({ 0, 0, 1, 0, 1, 1, 0, qInf() }).has_value());
}

// --- actions and the scan session over a real database -------------------------------------

using FakeSources = test::FakeDocumentSources;

// Builds a dark photo with a light rectangle over the middle half of each side, encoded as PNG.
// For 200×160 the light area covers columns 50..149 and rows 40..119, which gives the expected
// corners 0.25, 149/200 and 119/160 below.
QByteArray photoBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(25, 25, 25));
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            image.setPixelColor(x, y, QColor(235, 235, 235));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return out;
}

// Each test gets the provider container of ProviderTest with the document sources replaced by the
// fake. Tests then choose the picked file, the picked image and whether opening succeeds through
// sources.
class SectionTest : public test::ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        sources = std::make_shared<FakeSources>();
        container->overrideWith(
            documentSourcesProvider, [s = sources](di::Ref) -> std::shared_ptr<const DocumentSources> { return s; });
        // Opened copies are expected under this temporary runtime folder. The XDG base directory
        // rules require the folder to have mode 0700.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    }
    void TearDown() override
    {
        // Workers of a closed screen finish and drop their results before the database goes.
        QThreadPool::globalInstance()->waitForDone();
        // Gives events queued by finished workers time to be delivered while the container still
        // exists.
        test::settle(100);
        ProviderTest::TearDown();
    }
    // Takes the first list the repository's watch emits for the case, as it stands when called.
    QList<Document> documents() { return test::firstValue(documentsRepository()->watchByCase(kCase)); }
    std::shared_ptr<DocumentsRepository> documentsRepository() { return container->read(documentsRepositoryProvider); }
    // Unlike the sparse files above, this writes real bytes, since the actions read them into the
    // database.
    QString fileOfSize(const char* name, qint64 size)
    {
        QString path = files.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'p'));
        return path;
    }
    // The spy exists before start runs, so a finished signal emitted during start is still
    // counted. The result is false when spinUntil gives up without one.
    bool runAction(CaseDocumentActions& actions, const std::function<void()>& start)
    {
        QSignalSpy finished(&actions, &CaseDocumentActions::finished);
        start();
        return test::spinUntil([&] { return finished.count() > 0; });
    }

    // The case's documents once a file attached now is stored: a result that a closed screen still
    // stored would have been written before it.
    QList<Document> documentsAfterALaterAttach()
    {
        CaseDocumentActions actions(*container);
        actions.setCaseId(kCase);
        // A 10-byte file sorts no earlier than any document stored before it, so the returned list
        // lists it alone when nothing else was stored.
        sources->file = fileOfSize("later.pdf", 10);
        EXPECT_TRUE(runAction(actions, [&] { actions.attach(); }));
        return documents();
    }
    static QStringList namesOf(const QList<Document>& documents)
    {
        QStringList names;
        for (const Document& d : documents)
            names.append(d.fileName);
        return names;
    }

    // The single case id every document in these tests belongs to.
    const QString kCase = QStringLiteral("case-1");
    std::shared_ptr<FakeSources> sources;
    QTemporaryDir files;
    QTemporaryDir runtime;
};

TEST_F(SectionTest, AttachesAFileAtTheLimitAndRefusesOneByteMore)
{
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    QSignalSpy tooLarge(&actions, &CaseDocumentActions::tooLarge);

    sources->file = fileOfSize("REPORT.PDF", 5'242'880);
    // The attach reads the picked file, names it after the file and derives the type from its
    // suffix.
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    QList<Document> stored = documents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].fileName, QStringLiteral("REPORT.PDF"));
    EXPECT_EQ(stored[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(stored[0].sizeBytes, 5'242'880);
    // The stored time matches the test clock's start, compared at second precision.
    EXPECT_EQ(stored[0].addedAt.toSecsSinceEpoch(), test::kStartMillis / 1000);

    sources->file = fileOfSize("big.pdf", 5'242'881);
    // The oversized pick still finishes the action, raises tooLarge once and stores nothing.
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    EXPECT_EQ(tooLarge.count(), 1);
    EXPECT_EQ(documents().size(), 1);

    // No picked file stands for a cancelled dialog. The action still finishes and stores nothing.
    sources->file.reset(); // cancelled
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    clock->advanceMillis(2000); // a later second: listed first
    sources->file = fileOfSize("README", 3);
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    stored = documents();
    ASSERT_EQ(stored.size(), 2);
    // The README, added 2 s later, comes first in the list. Having no suffix, it has no type.
    EXPECT_EQ(stored[0].mimeType, std::nullopt);
}

// A document added through the controller opens as a copy written under the runtime folder and is
// passed to the fake's launcher.
TEST_F(SectionTest, OpensThroughThePrivateFolderAndDeletes)
{
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    // A name from another device with folder parts is written under its last part.
    const Document document = Document::create(
        kCase, QStringLiteral("..\\..\\عقد.pdf"), 4, clock->now(), QStringLiteral("application/pdf"));
    test::await(container->read(documentsControllerProvider)->add(document, QByteArray("%PDF")));

    ASSERT_TRUE(runAction(actions, [&] { actions.open(document.id, document.fileName); }));
    ASSERT_EQ(sources->launched.size(), 1);
    // The backslash folder parts are dropped, so the copy keeps only "عقد.pdf" and stays inside
    // the runtime folder.
    EXPECT_TRUE(sources->launched[0].endsWith(QStringLiteral("/عقد.pdf")));
    EXPECT_TRUE(sources->launched[0].startsWith(runtime.path()));
    QFile copy(sources->launched[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds exactly the bytes stored in the database.
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF"));

    ASSERT_TRUE(runAction(actions, [&] { actions.remove(document.id); }));
    EXPECT_TRUE(documents().isEmpty());
    // The row still on screen opens nothing: its bytes are gone.
    ASSERT_TRUE(runAction(actions, [&] { actions.open(document.id, document.fileName); }));
    EXPECT_EQ(sources->launched.size(), 1);
}

// A path that no longer exists reaches the attach as a picked file, which is the unreadable case
// of readLimitedFile.
TEST_F(SectionTest, AnAttachmentThatCannotBeReadSaysSo)
{
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    QSignalSpy attachFailed(&actions, &CaseDocumentActions::attachFailed);
    // The picked file went away before it was read.
    sources->file = files.filePath(QStringLiteral("gone.pdf"));
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    EXPECT_EQ(attachFailed.count(), 1);
    EXPECT_TRUE(documents().isEmpty());
    // A cancelled dialog is no failure.
    sources->file.reset();
    ASSERT_TRUE(runAction(actions, [&] { actions.attach(); }));
    EXPECT_EQ(attachFailed.count(), 1);
}

TEST_F(SectionTest, ADocumentNothingOpensSaysSo)
{
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    // noOpener and openFailed are separate signals. The test expects only the first when the
    // system has no application for the file.
    QSignalSpy openFailed(&actions, &CaseDocumentActions::openFailed);
    QSignalSpy noOpener(&actions, &CaseDocumentActions::noOpener);
    // An .odt name with no type given, stored as four bytes.
    const Document document = Document::create(kCase, QStringLiteral("مذكرة.odt"), 4, clock->now(), std::nullopt);
    test::await(container->read(documentsControllerProvider)->add(document, QByteArray("odt!")));

    // Nothing on the system opens it.
    sources->opens = false;
    ASSERT_TRUE(runAction(actions, [&] { actions.open(document.id, document.fileName); }));
    EXPECT_EQ(noOpener.count(), 1);
    EXPECT_EQ(openFailed.count(), 0);
}

// No case id is set. Picking an image only reads it and hands its bytes on through imagePicked.
TEST_F(SectionTest, PickedImagesAndTheirFailures)
{
    CaseDocumentActions actions(*container);
    QSignalSpy picked(&actions, &CaseDocumentActions::imagePicked);
    QSignalSpy failed(&actions, &CaseDocumentActions::pickFailed);
    const QString photo = files.filePath(QStringLiteral("photo.png"));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photoBytes(40, 30));
    }
    sources->image = photo;
    ASSERT_TRUE(runAction(actions, [&] { actions.pickImage(); }));
    ASSERT_EQ(picked.count(), 1);
    // The signal carries the file's bytes unchanged, compared with a fresh encoding of the same
    // image.
    EXPECT_EQ(picked[0][0].toByteArray(), photoBytes(40, 30));

    sources->image = files.filePath(QStringLiteral("gone.jpg"));
    ASSERT_TRUE(runAction(actions, [&] { actions.pickImage(); }));
    ASSERT_EQ(failed.count(), 1);
    // A vanished image gives pickFailed with a non-empty message instead of imagePicked.
    EXPECT_FALSE(failed[0][0].toString().isEmpty());
}

TEST_F(SectionTest, ScanSavesThePageNamedByTheClock)
{
    // componentComplete starts loading the image and detecting the sheet on workers. The test
    // spins until the image is shown and detection has ended.
    ScanSession session(*container);
    session.setCaseId(kCase);
    session.setImageBytes(photoBytes(200, 160));
    session.componentComplete();
    ASSERT_TRUE(test::spinUntil([&] { return session.imageShown() && !session.detecting(); }));
    // Detection found the sheet in the middle of the photo.
    const std::optional<scan::Corners> corners = quad::fromVariantList(session.corners());
    ASSERT_TRUE(corners.has_value());
    // Corner 0's x is 50 / 200 = 0.25 and corner 2's x is 149 / 200, the edges of the light
    // rectangle from photoBytes.
    EXPECT_DOUBLE_EQ((*corners)[0], 0.25);
    EXPECT_DOUBLE_EQ((*corners)[4], 149.0 / 200);
    // Switching to grayscale changes only the filter; the detected frame stays.
    session.setMode(int(scan::ScanMode::grayscale));
    EXPECT_EQ(quad::fromVariantList(session.corners()), corners); // the filter leaves the corners

    QSignalSpy saved(&session, &ScanSession::saved);
    session.save();
    // The second call arrives while the first save runs and is ignored. Only one document is
    // expected.
    session.save(); // one at a time
    EXPECT_TRUE(session.saving());
    ASSERT_TRUE(test::spinUntil([&] { return saved.count() > 0; }));
    const QList<Document> stored = documents();
    ASSERT_EQ(stored.size(), 1);
    // The name uses the test clock's milliseconds, as scanFileName does.
    EXPECT_EQ(stored[0].fileName, QStringLiteral("مسح-%1.png").arg(test::kStartMillis));
    EXPECT_EQ(stored[0].mimeType, QStringLiteral("image/png"));
    // The stored size matches the length of the stored bytes.
    const std::optional<QByteArray> bytes = test::await(documentsRepository()->bytesOf(stored[0].id));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(stored[0].sizeBytes, bytes->size());
    const QImage page = QImage::fromData(*bytes, "PNG");
    // The corners are (50, 40), (149, 40), (149, 119) and (50, 119). The top and bottom sides are
    // 99 long and the left and right sides 79, which sets the straightened page size.
    EXPECT_EQ(page.size(), QSize(99, 79)); // the sheet's mean sides in the photo's pixels
    // allGray confirms the grayscale mode reached the saved page.
    EXPECT_TRUE(page.allGray());
}

TEST_F(SectionTest, DetectionReplacesAFrameDraggedBeforeIt)
{
    ScanSession session(*container);
    session.setImageBytes(photoBytes(200, 160));
    session.componentComplete();
    // A frame set by hand before detection ends is overwritten by the detected one.
    session.setCorners(quad::toVariantList({ 0, 0, 1, 0, 1, 1, 0.5, 0.5 }));
    ASSERT_TRUE(test::spinUntil([&] { return session.imageShown() && !session.detecting(); }));
    EXPECT_DOUBLE_EQ(session.corners()[0].toDouble(), 0.25);
    // Index 7 is corner 3's y: row 119 of 160, the bottom edge of the light rectangle.
    EXPECT_DOUBLE_EQ(session.corners()[7].toDouble(), 119.0 / 160);
}

// A uniformly grey photo has no sheet to find, so detection leaves the default corners in place.
TEST_F(SectionTest, APhotoWithoutAPageKeepsTheDefaultFrame)
{
    ScanSession session(*container);
    QImage plain(64, 48, QImage::Format_RGB888);
    plain.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(plain);
    session.setImageBytes(bytes);
    session.componentComplete();
    ASSERT_TRUE(test::spinUntil([&] { return session.imageShown() && !session.detecting(); }));
    EXPECT_EQ(quad::fromVariantList(session.corners()), scan::kDefaultCorners);
}

// Plain text and a damaged PNG both end in the same fixed load error. imageChanged is never
// emitted and a save request does not start saving.
TEST_F(SectionTest, AnUndecodablePhotoSaysSoAndNeverOffersSave)
{
    for (const QByteArray& bytes : { QByteArray("not an image"), test::damagedPng() }) {
        ScanSession session(*container);
        QSignalSpy imageChanged(&session, &ScanSession::imageChanged);
        session.setImageBytes(bytes);
        session.componentComplete();
        ASSERT_TRUE(test::spinUntil([&] { return !session.loadError().isEmpty(); }));
        EXPECT_EQ(session.loadError(), QStringLiteral("الملف ليس صورة يمكن قراءتها"));
        EXPECT_FALSE(session.imageShown());
        EXPECT_EQ(imageChanged.count(), 0);
        session.save();
        EXPECT_FALSE(session.saving());
    }
}

// The photos the picker offers, of any size, through the picker's reading and the scan screen's
// loading, and one straightened and stored; a damaged file is refused at the picker.
TEST_F(SectionTest, PhotosOfAnySizeOpenInTheScanScreen)
{
    // Each expected shown size keeps the photo's aspect ratio. 8000×6000 shows at 0.3 scale and
    // 5000×7000 at 0.48, while the 1600×1200 and 1200×1600 photos show at full size.
    const std::vector<std::tuple<const char*, QByteArray, QSize>> photos {
        { "photo.jpg", test::encodedAs(test::sheetOnDesk({ 8000, 6000 }), "jpeg"), { 2400, 1800 } },
        { "scan.png", test::encodedAs(test::sheetOnDesk({ 5000, 7000 }), "png"), { 2400, 3360 } },
        { "photo.webp", test::encodedAs(test::sheetOnDesk({ 1600, 1200 }), "webp"), { 1600, 1200 } },
        { "scan.tiff", test::encodedAs(test::sheetOnDesk({ 1200, 1600 }), "tiff"), { 1200, 1600 } },
    };
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    QSignalSpy picked(&actions, &CaseDocumentActions::imagePicked);
    QSignalSpy failed(&actions, &CaseDocumentActions::pickFailed);
    int stored = 0;
    for (const auto& [name, bytes, shownSize] : photos) {
        SCOPED_TRACE(name);
        // encodedAs gives empty bytes when the build has no encoder for the format, and the
        // message names the file.
        ASSERT_FALSE(bytes.isEmpty()) << "no encoder for " << name;
        const QString path = files.filePath(QString::fromLatin1(name));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        picked.clear();
        sources->image = path;
        ASSERT_TRUE(runAction(actions, [&] { actions.pickImage(); }));
        // On failure, the picker's message is printed.
        ASSERT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
        ASSERT_EQ(picked.count(), 1);

        ScanSession session(*container);
        session.setCaseId(kCase);
        session.setImageBytes(picked[0][0].toByteArray());
        session.componentComplete();
        ASSERT_TRUE(test::spinUntil(
            [&] { return (session.imageShown() && !session.detecting()) || !session.loadError().isEmpty(); }));
        ASSERT_EQ(session.loadError(), QString());
        EXPECT_EQ(session.image().size(), shownSize);
        // The sheet was found: the frame left its default place.
        EXPECT_NEAR(session.corners()[0].toDouble(), 0.25, 0.01);

        // Only the JPEG is saved, so the case should end with one document.
        if (std::string(name) == "photo.jpg") {
            QSignalSpy saved(&session, &ScanSession::saved);
            session.save();
            ASSERT_TRUE(test::spinUntil([&] { return saved.count() > 0; }));
            ++stored;
        }
    }
    EXPECT_EQ(documents().size(), stored);

    // A damaged file is refused by the picker with the same message the scan screen uses, and no
    // imagePicked is emitted.
    const QString damaged = files.filePath(QStringLiteral("damaged.png"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::damagedPng());
    }
    picked.clear();
    sources->image = damaged;
    ASSERT_TRUE(runAction(actions, [&] { actions.pickImage(); }));
    EXPECT_EQ(picked.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("الملف ليس صورة يمكن قراءتها"));
}

TEST(PickerTest, OffersExactlyThePhotoFormatsThatDecode)
{
    // One small image of each photo format the picker may offer; GIF is read only, so a known one.
    const QImage sample = test::sheetOnDesk({ 64, 48 });
    // The GIF is given with an explicit length of 43 because it contains NUL bytes, which would
    // otherwise end the QByteArray at the first one.
    const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,\0\0\0\0"
                         "\x01\0\x01\0\0\x02\x02\x44\x01\0;",
        43);
    const std::vector<std::pair<QString, QByteArray>> candidates {
        { QStringLiteral("jpg"), test::encodedAs(sample, "jpeg") },
        { QStringLiteral("jpeg"), test::encodedAs(sample, "jpeg") },
        { QStringLiteral("png"), test::encodedAs(sample, "png") },
        { QStringLiteral("webp"), test::encodedAs(sample, "webp") },
        { QStringLiteral("bmp"), test::encodedAs(sample, "bmp") },
        { QStringLiteral("gif"), gif },
        { QStringLiteral("tif"), test::encodedAs(sample, "tiff") },
        { QStringLiteral("tiff"), test::encodedAs(sample, "tiff") },
    };
    QStringList decoding;
    // Keeps the candidate order, since the comparison with pickableImageSuffixes below is
    // order-sensitive.
    for (const auto& [suffix, bytes] : candidates)
        if (!scan::decodeUpright(bytes).isNull())
            decoding.append(suffix);
    EXPECT_EQ(pickableImageSuffixes(), decoding);
    // This build decodes every one of them: the image format plug-ins are part of it.
    EXPECT_EQ(decoding.size(), qsizetype(candidates.size())) << decoding.join(u' ').toStdString();
}

// The screen closed while its workers run: their results are dropped, nothing is touched.
TEST_F(SectionTest, ClosedWhileDetectionRuns)
{
    // A 2400×1800 photo keeps the workers busy long enough for the session to be deleted at 0, 5
    // and 40 ms into its loading and detection.
    const QByteArray photo = photoBytes(2400, 1800);
    for (int delayMs : { 0, 5, 40 }) {
        auto* session = new ScanSession(*container);
        session->setCaseId(kCase);
        session->setImageBytes(photo);
        session->componentComplete();
        test::settle(delayMs);
        delete session;
    }
    // Waits for every worker before checking that nothing besides the later attach reached the
    // database.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(namesOf(documentsAfterALaterAttach()), QStringList { QStringLiteral("later.pdf") });
}

// Closed but kept (the screen hidden): what comes back afterwards is not applied or stored.
TEST_F(SectionTest, DismissedWhileItsWorkersRun)
{
    // The session is dismissed from its own detectingChanged handler as soon as detection starts.
    // The detection result that comes back is then not applied.
    ScanSession session(*container);
    session.setCaseId(kCase);
    session.setImageBytes(photoBytes(2400, 1800));
    QSignalSpy corners(&session, &ScanSession::cornersChanged);
    bool detectionStarted = false;
    QObject::connect(&session, &ScanSession::detectingChanged, &session, [&] {
        if (session.detecting()) {
            detectionStarted = true;
            session.dismiss();
        }
    });
    session.componentComplete();
    ASSERT_TRUE(test::spinUntil([&] { return detectionStarted && !session.detecting(); }));
    EXPECT_EQ(corners.count(), 0);
    // No cornersChanged was emitted, the frame is still the default and a save request starts
    // nothing.
    EXPECT_EQ(quad::fromVariantList(session.corners()), scan::kDefaultCorners);
    session.save();
    EXPECT_FALSE(session.saving());

    // A second session shows the same for a save: dismissed while saving, it stops saving without
    // emitting saved or storing a page.
    ScanSession saving(*container);
    saving.setCaseId(kCase);
    saving.setImageBytes(photoBytes(400, 300));
    saving.componentComplete();
    ASSERT_TRUE(test::spinUntil([&] { return saving.imageShown() && !saving.detecting(); }));
    QSignalSpy saved(&saving, &ScanSession::saved);
    saving.save();
    ASSERT_TRUE(saving.saving());
    saving.dismiss();
    ASSERT_TRUE(test::spinUntil([&] { return !saving.saving(); }));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(documents().isEmpty());
}

// The session is deleted right after the save starts. The worker's result arrives with no session
// to apply it.
TEST_F(SectionTest, ClosedWhileASaveRuns)
{
    auto* session = new ScanSession(*container);
    session->setCaseId(kCase);
    session->setImageBytes(photoBytes(2400, 1800));
    session->componentComplete();
    ASSERT_TRUE(test::spinUntil([&] { return session->imageShown() && !session->detecting(); }));
    session->setMode(int(scan::ScanMode::color));
    session->save();
    delete session;
    QThreadPool::globalInstance()->waitForDone();
    // The result came after the screen had gone.
    EXPECT_EQ(namesOf(documentsAfterALaterAttach()), QStringList { QStringLiteral("later.pdf") });
}

TEST_F(SectionTest, ActionsGoneBeforeTheirEnd)
{
    sources->file = fileOfSize("a.pdf", 10);
    // The actions object is deleted while its attach is in flight.
    auto* actions = new CaseDocumentActions(*container);
    actions->setCaseId(kCase);
    actions->attach();
    delete actions;
    // The attach was under way: it still stores the file, and touches no freed element. Waiting
    // for the row lets its flow run to its end within the test, however slow the machine.
    EXPECT_TRUE(test::spinUntil([&] { return documents().size() == 1; }));
    // Lets any remaining queued events of the finished flow run before TearDown.
    test::settle(50);
}

} // namespace
} // namespace bervasto
