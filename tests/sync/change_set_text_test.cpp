// The change-set text read and written in pieces: the reader must take exactly what QJsonDocument
// and ChangeSet::fromJson take, piece boundaries anywhere, and the writer must give the text of
// ChangeSet::toJson, with its length known beforehand.
#include "features/sync/domain/change_set_text.h"

#include "bervasto/base/errors.h"
#include "core/util/utf8.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRandomGenerator>

namespace bervasto::test {
namespace {

// What a message's text gives when read whole with Qt's reader.
std::optional<ChangeSet> referenceRead(const QByteArray& text)
{
    // The reference refuses empty text and text that is not strict UTF-8 before Qt parses
    // anything, so the reader under test must refuse both too, whatever Qt would make of them.
    if (text.isEmpty() || !isStrictUtf8(text))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A parse error, or a document whose top level is an array rather than an object, is no
    // message at all.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    // A non-string "type" turns into an empty string through toString and so fails the comparison;
    // "data" must be an object for ChangeSet::fromJson to be tried.
    if (message.value(QStringLiteral("type")).toString() != QStringLiteral("changeset")
        || !message.value(QStringLiteral("data")).isObject())
        return std::nullopt;
    // A FormatException from ChangeSet::fromJson counts as a refusal, so the reference gives
    // nullopt; any other exception still escapes to the test.
    try {
        return ChangeSet::fromJson(message.value(QStringLiteral("data")).toObject());
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

// The text in pieces of one to `most` bytes.
class Pieces final : public TextSource {
public:
    // The seed makes the cut points the same on every run for the same text.
    Pieces(QByteArray text, int most, quint32 seed)
        : text_(std::move(text))
        , most_(most)
        , random_(seed)
    {
    }
    QByteArrayView more() override
    {
        // bounded(most_) gives 0 to most_-1, so a piece is 1 to most_ bytes, clipped to what is
        // left. For example, with 3 bytes left and most_ 5, a draw of 4 gives n = 3. Once at_
        // reaches the end, n is 0 and every further call returns an empty view.
        const qsizetype n = std::min<qsizetype>(text_.size() - at_, 1 + random_.bounded(most_));
        const QByteArrayView piece = QByteArrayView(text_).sliced(at_, n);
        at_ += n;
        return piece;
    }

private:
    QByteArray text_;
    int most_;
    QRandomGenerator random_;
    // Offset of the first byte not yet handed out.
    qsizetype at_ = 0;
};

// Each text is read whole and again in pieces of 1 to 5 bytes. Both readings must match the
// reference. The seed is the text's size, so different texts are cut differently but reproducibly;
// a failure prints at most the first 300 bytes.
void expectSameReading(const QByteArray& text)
{
    const std::optional<ChangeSet> expected = referenceRead(text);
    EXPECT_EQ(readChangeSetMessage(text), expected) << text.left(300).constData();
    Pieces pieces(text, 5, quint32(text.size()));
    EXPECT_EQ(readChangeSetMessage(pieces), expected) << "in pieces: " << text.left(300).constData();
}

// The values text becomes the "values" of a single change. The extra text lands after that
// change's closing brace, inside the "changes" array, so an extra starting with a comma adds
// further changes.
QByteArray message(const QByteArray& values, const QByteArray& extra = {})
{
    return R"({"type":"changeset","data":{"originDeviceId":"dev","changes":[{"table":"documents","id":"d1",)"
           R"("hlc":"5:0:a","isDeleted":false,"values":)"
        + values + "}" + extra + "]}}";
}

TEST(ChangeSetText, ReadsWhatQtReads)
{
    // 1020 nested arrays; "deeper" below has one level more, so the two sit on either side of the
    // nesting limit once the message's own levels are added.
    const QByteArray deep = QByteArray(1020, '[') + QByteArray(1020, ']');
    // Long runs of plain byte values, broken by the forms that are read the general way.
    QByteArray run;
    // "0,1,...,255," with a trailing comma; every element is a plain byte value.
    for (int i = 0; i < 256; ++i)
        run += QByteArray::number(i) + ',';
    // Each break interrupts a run with a different form: leading space, a real-looking whole
    // number, an out-of-range 256, negative zero, a newline and a space before the comma, or an
    // exponent.
    const QList<QByteArray> breaks { " 7,", "1.0,", "256,", "-0,", "\n3 ,", "2e1," };
    QByteArray runs = "[";
    for (const QByteArray& broken : breaks)
        runs += run + broken;
    // Ending with "9]" closes the array without a trailing comma.
    runs += run + "9]";
    QByteArray plainRuns = runs;
    // Dropping "256," leaves only whole numbers from 0 to 255 in "b", so "b" stays a byte string
    // while "a" keeps 256 and becomes unusable.
    plainRuns.replace("256,", "");
    const QByteArray longRuns = message("{\"a\":" + runs + ",\"b\":" + plainRuns + ",\"c\":[" + run + "255]}");
    // Guards that this message is one the reference accepts, so the comparison checks a real
    // reading and not just two refusals.
    EXPECT_TRUE(referenceRead(longRuns)) << "a message that reads, with byte strings in \"b\" and \"c\"";
    const QByteArray deeper = QByteArray(1021, '[') + QByteArray(1021, ']');
    const QList<QByteArray> texts {
        message(R"({"id":"d1","updated_at":"5:0:a","bytes":[1,2,255],"size_bytes":3})"),
        // Numbers as Qt reads them: whole ones that fit 64 bits are integers, whatever their form.
        message(R"({"a":12.0,"b":1e2,"c":-0,"d":1.,"e":.5,"f":9223372036854775807,"g":9223372036854775808})"),
        message(R"({"a":-9223372036854775808,"b":12.50,"c":1E+2,"d":1.5e-3,"e":100000000000000000000})"),
        message(R"({"a":01})"),
        message(R"({"a":+1})"),
        message(R"({"a":1e400})"),
        message(R"({"a":-})"),
        message(R"({"a":NaN})"),
        message(R"({"a":1e})"),
        // Byte strings: whole numbers 0 to 255 in any form; anything else leaves the key unusable.
        message(R"({"a":[],"b":[0,255,-0,1.0,2e1],"c":[256],"d":[1.5],"e":["x"],"f":[[1]],"g":{"x":1}})"),
        message(R"({"a":[1 , 2 ,3 ],"b":[ ],"c":[1,],"d":[1 2]})"),
        message(R"({"a":[01]})"),
        longRuns,
        // Strings: escapes, unknown escapes, lone surrogates, raw control characters.
        message(R"({"a":"\"\\\/\b\f\n\r\t","b":"\x15\017\U0041","c":"\ud800","d":"\ud800\udc00","e":"\u00e9\u0000"})"),
        message("{\"a\":\"tab\there\",\"b\":\"line\nbreak\x01\x7f\"}"),
        message(R"({"a":"\u004"})"),
        message("{\"a\":\"\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\"}"),
        message("{\"a\":\"\xc0\xaf\"}"),
        message("{\"a\":\"\xed\xa0\x80\"}"),
        message("{\"a\":1}\xff"),
        // Keys: the last of equal keys wins, usable or not.
        message(R"({"a":1,"a":[300],"b":[300],"b":"x"})"),
        // Nesting up to Qt's limit, and one past it.
        message("{\"a\":" + deep + "}"),
        message("{\"a\":" + deeper + "}"),
        // The message around the set.
        R"({"data":{"originDeviceId":"d","changes":[]},"type":"changeset"})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[]},"type":"other"})",
        R"({"type":"other","data":{"originDeviceId":"d","changes":[]},"type":"changeset"})",
        R"({"type":"changeset","data":[]})",
        R"({"type":"changeset","data":{}})",
        R"({"type":7,"data":{}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[]},"data":5})",
        R"({"type":"changeset","data":5,"data":{"originDeviceId":"d","changes":[]}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":{}}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[5]}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[],"changes":[{"id":"x"}]}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[{"id":"x"}],"changes":[]}})",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[]},"extra":[{"x":[1,{}]},null,true]})",
        "\xef\xbb\xbf {\"type\":\"changeset\",\"data\":{\"originDeviceId\":\"d\",\"changes\":[]}}\r\n\t ",
        R"({"type":"changeset","data":{"originDeviceId":"d","changes":[]}} x)",
        R"([1,2])",
        "",
        " ",
        "{",
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":"h","isDeleted":null,"values":{}})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":"h","isDeleted":"yes","values":{}})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":"h","isDeleted":true,"isDeleted":null,"values":{}})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","values":{}})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":5,"values":{}})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":"h","values":[]})"),
        message(R"({"id":"d1"})", R"(,{"table":"t","id":"i","hlc":"h","values":{},"more":[1,2]})"),
    };
    // Every text goes through both whole and piecewise reading against the reference.
    for (const QByteArray& text : texts)
        expectSameReading(text);
}

TEST(ChangeSetText, DamagedTextIsReadAsQtReadsIt)
{
    // The original mixes every kind of value plus a second change, so random edits can land in any
    // kind of token.
    const QByteArray original = message(
        R"({"id":"d1","updated_at":"5:0:a","bytes":[1,20,255,0],"n":-12.5,"t":"a\"b\u00e9","z":null,"f":false})",
        R"(,{"table":"t","id":"i","hlc":"h","isDeleted":true,"values":{"k":[1e1,2]}})");
    // The edit characters are JSON punctuation, number characters, the letters of true/false/null,
    // the backslash, a space, and u and x for escapes.
    const QByteArray alphabet = R"({}[]":,.-+0129eEtrufalsn\ ux)";
    // The fixed seed makes the 3000 damaged texts the same on every run.
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = original;
        // Each round makes 1 to 3 edits. Each edit replaces, inserts or deletes a single byte at a
        // random position in the text as it stands after the previous edits.
        for (int edits = 1 + int(random.bounded(3)); edits > 0; --edits) {
            const qsizetype at = random.bounded(text.size());
            const char c = alphabet[random.bounded(alphabet.size())];
            // bounded(3) yields 0, 1 or 2; 2 falls to the default, which deletes.
            switch (random.bounded(3)) {
            case 0: text[at] = c; break;
            case 1: text.insert(at, c); break;
            default: text.remove(at, 1); break;
            }
        }
        expectSameReading(text);
    }
}

ChangeSet sampleSet()
{
    // 768 bytes, each value from 0 to 255 appearing three times in order, so the byte string
    // covers the whole byte range.
    QByteArray every(qsizetype(256) * 3, Qt::Uninitialized);
    for (qsizetype i = 0; i < every.size(); ++i)
        every[i] = char(i % 256);
    RowChange document;
    document.table = QStringLiteral("documents");
    document.id = QStringLiteral("d1");
    document.hlc = QStringLiteral("5:0:a");
    // The values cover non-ASCII text with a quote, a control character and a backslash, a whole
    // real 12.0, a tiny real, the smallest 64-bit integer, an empty but present byte string, and
    // null.
    document.values = { { QStringLiteral("id"), SqlValue(QStringLiteral("d1")) },
        { QStringLiteral("updated_at"), SqlValue(QStringLiteral("5:0:a")) },
        { QStringLiteral("bytes"), SqlValue(every) }, { QStringLiteral("empty"), SqlValue(QByteArray("")) },
        { QStringLiteral("note"), SqlValue(QStringLiteral("سطر\n\"x\"\x01\\")) },
        { QStringLiteral("amount"), SqlValue(12.0) }, { QStringLiteral("tiny"), SqlValue(1.5e-300) },
        { QStringLiteral("count"), SqlValue(qint64(-9223372036854775807LL - 1)) },
        { QStringLiteral("none"), SqlValue() } };
    RowChange deleted;
    deleted.table = QStringLiteral("cases");
    deleted.id = QStringLiteral("c\"1");
    deleted.hlc = QStringLiteral("6:1:b");
    deleted.isDeleted = true;
    // The copy keeps isDeleted true and the table and hlc, but gets its own id and a single value.
    RowChange empty = deleted;
    empty.id = QStringLiteral("c2");
    empty.values = { { QStringLiteral("id"), SqlValue(QStringLiteral("c2")) } };
    // The origin id holds a tab and quotes so the writer's escaping is tested there too. The
    // document change appears twice, so repeated changes must survive as well.
    return ChangeSet { QStringLiteral("dev\t\"a\""), { document, deleted, empty, document } };
}

TEST(ChangeSetText, WritesInPiecesWhatToJsonGives)
{
    const ChangeSet set = sampleSet();
    // Qt's compact text of toJson is the target the writer must match.
    const QByteArray expected = QJsonDocument(set.toJson()).toJson(QJsonDocument::Compact);
    // Budgets from 1 byte up to 1 MiB: write is called until it returns false, and the assembled
    // text must not depend on the budget.
    for (const qsizetype budget : { qsizetype(1), qsizetype(7), qsizetype(100), qsizetype(1 << 20) }) {
        ChangeSetWriter writer(set, 0, set.changes.size(), "<", ">");
        QByteArray text;
        while (writer.write(text, budget)) { }
        // length(), known before writing, must equal the final size including the prefix and
        // suffix.
        EXPECT_EQ(text.size(), writer.length()) << budget;
        ASSERT_TRUE(text.startsWith('<') && text.endsWith('>'));
        const QByteArray inner = text.mid(1, text.size() - 2);
        // The inner text must equal Qt's output as a document and toJsonBytes byte for byte.
        EXPECT_EQ(QJsonDocument::fromJson(inner), QJsonDocument::fromJson(expected)) << budget;
        EXPECT_EQ(inner, set.toJsonBytes());
    }
    // Read back as a message, in small pieces: the same set.
    ChangeSetWriter writer(set, 0, set.changes.size(), R"({"type":"changeset","data":)", "}");
    QByteArray text;
    while (writer.write(text, 50)) { }
    // Pieces of 1 to 3 bytes, seed 1.
    Pieces pieces(text, 3, 1);
    EXPECT_EQ(readChangeSetMessage(pieces), set);
}

TEST(ChangeSetText, PlanCutsTheSetWhereItsPartsFit)
{
    const ChangeSet set = sampleSet();
    // The written length of the first change alone, used to pick limits around one and two
    // changes.
    const qsizetype one = ChangeSetWriter::lengthOf(set.changes.front());
    // A limit of 10 is below any change, so each part holds one change. The next two limits allow
    // roughly one and two changes per part, and 1 << 30 fits the whole set in one part.
    for (const qsizetype limit : { qsizetype(10), one + 60, 2 * one + 200, qsizetype(1) << 30 }) {
        // plan returns boundaries: part i covers changes starts[i] up to but not including
        // starts[i + 1].
        const QList<qsizetype> starts = ChangeSetWriter::plan(set, limit);
        ASSERT_GE(starts.size(), 2);
        EXPECT_EQ(starts.front(), 0);
        EXPECT_EQ(starts.back(), set.changes.size());
        QList<RowChange> joined;
        for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
            ChangeSetWriter writer(set, starts[i], starts[i + 1]);
            // Each part's text must fit the limit, unless the part holds a single change that is
            // too long on its own.
            EXPECT_TRUE(writer.length() <= limit || starts[i + 1] - starts[i] == 1) << limit;
            QByteArray text;
            while (writer.write(text, 64)) { }
            // Each part is a complete change set carrying the original origin id.
            const ChangeSet part = ChangeSet::fromJsonBytes(text);
            EXPECT_EQ(part.originDeviceId, set.originDeviceId);
            joined.append(part.changes);
        }
        // The parts joined in order give back exactly the original changes.
        EXPECT_EQ(joined, set.changes) << limit;
    }
    // An empty set plans a single empty part, boundaries {0, 0}.
    EXPECT_EQ(ChangeSetWriter::plan(ChangeSet { QStringLiteral("d"), {} }, 100), (QList<qsizetype> { 0, 0 }));
}

} // namespace
} // namespace bervasto::test
