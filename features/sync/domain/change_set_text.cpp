/*
 * Turns change sets into JSON text and reads them back. ChangeSetWriter writes a range of a set's
 * changes in budgeted pieces through a step machine. lengthOf, valueLength and stringLength
 * compute the same byte counts that writing produces, and plan() uses them to split a set into
 * parts under a size limit. readChangeSetMessage streams bytes from a TextSource through a Reader
 * that follows QJsonDocument's acceptance rules; a syntax error throws Malformed, which becomes no
 * result. Unknown keys are skipped, and a member of the wrong kind makes its set, change or value
 * unusable without failing the text.
 */
#include "features/sync/domain/change_set_text.h"

#include "core/util/utf8.h"

#include <QLocale>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace bervasto {

namespace {

// --- Writing ---

constexpr char kHex[] = "0123456789abcdef";

// Digits of every byte value, their count in the last place.
const std::array<std::array<char, 4>, 256>& byteDigits()
{
    // Built once, on first use: for each value 0–255, its decimal digits, with the digit count in
    // the fourth slot. For example, 42 gives '4', '2', an unused zero and 2.
    static const std::array<std::array<char, 4>, 256> table = [] {
        std::array<std::array<char, 4>, 256> digits {};
        for (int i = 0; i < 256; ++i) {
            const QByteArray text = QByteArray::number(i);
            for (qsizetype d = 0; d < text.size(); ++d)
                digits[size_t(i)][size_t(d)] = text[d];
            digits[size_t(i)][3] = char(text.size());
        }
        return digits;
    }();
    return table;
}

// The size of what appendString writes: two quotes, one extra byte for each of the seven
// two-character escapes, and five extra for any other control byte. For the bytes a, ", b, 0x01
// that is 4+2+1+5 = 12.
qsizetype escapedLength(const QByteArray& utf8)
{
    qsizetype length = utf8.size() + 2;
    for (const char byte : utf8) {
        const auto c = quint8(byte);
        if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f')
            length += 1;
        else if (c < 0x20)
            length += 5;
    }
    return length;
}

// Copies plain runs with one append each and escapes only quote, backslash and bytes below 0x20.
// Bytes 0x80 and above pass through as UTF-8.
void appendString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = quint8(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default: {
            const char escaped[] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15] };
            out.append(escaped, sizeof escaped);
        }
        }
    }
    // The run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(utf8.constData() + plainFrom, utf8.size() - plainFrom);
    out.append('"');
}

qsizetype stringLength(const QString& text)
{
    return escapedLength(text.toUtf8());
}

QByteArray realText(double number)
{
    // JSON has no form for infinities or NaN (and SQLite stores NaN as NULL).
    if (!std::isfinite(number))
        return QByteArrayLiteral("null");
    // The shortest text that reads back as the same double. 12.0 prints as 12 and gets ".0" below,
    // while a value printed with an exponent is left as it is.
    QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    // Keep it a real number for readers that tell 12.0 from 12.
    if (!text.contains('.') && !text.contains('e'))
        text.append(".0");
    return text;
}

// Every value but a byte string.
void appendScalar(QByteArray& out, const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::null: out.append("null"); break;
    case SqlValue::Type::integer: out.append(QByteArray::number(value.integer())); break;
    case SqlValue::Type::real: out.append(realText(value.real())); break;
    case SqlValue::Type::text: appendString(out, value.text()); break;
    // Byte strings are written by appendBytes in slices, so nothing is appended here.
    case SqlValue::Type::blob: break;
    }
}

// Some bytes of a byte string, after `first` of them were written already.
void appendBytes(QByteArray& out, QByteArrayView bytes, bool first)
{
    const auto& digits = byteDigits();
    const qsizetype start = out.size();
    // Reserves four bytes per input byte (at most three digits and a comma), writes through a raw
    // pointer, then shrinks to what was used. Writing 7 and 200 at the start of a string uses 5 of
    // the 8 reserved bytes.
    out.resize(start + bytes.size() * 4);
    char* p = out.data() + start;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto& entry = digits[quint8(bytes[i])];
        // A comma goes before every byte except the very first of the whole string. A slice that
        // continues an earlier one (first false) therefore starts with a comma too.
        if (i || !first)
            *p++ = ',';
        for (int d = 0; d < entry[3]; ++d)
            *p++ = entry[size_t(d)];
    }
    out.resize(p - out.constData());
}

// The size of what writing this value produces. A byte string counts two brackets, a comma between
// bytes and each byte's digits, so 7, 200, 0 gives 2+2+5 = 9 for [7,200,0].
qsizetype valueLength(const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::null: return 4;
    case SqlValue::Type::integer: return QByteArray::number(value.integer()).size();
    case SqlValue::Type::real: return realText(value.real()).size();
    case SqlValue::Type::text: return stringLength(value.text());
    case SqlValue::Type::blob: {
        const QByteArray& bytes = value.blob();
        const auto& digits = byteDigits();
        qsizetype length = 2 + std::max<qsizetype>(bytes.size() - 1, 0);
        for (const char byte : bytes)
            length += digits[quint8(byte)][3];
        return length;
    }
    }
    return 0;
}

const char* changeHeadMiddle(bool deleted)
{
    // The text between a change's hlc and its first value; both forms end by opening the values
    // object.
    return deleted ? ",\"isDeleted\":true,\"values\":{" : ",\"isDeleted\":false,\"values\":{";
}

// --- Reading ---

// Not JSON, or not what the message must hold: the reading stops.
struct Malformed { };

// Containers nested deeper than this are refused, as QJsonDocument refuses them.
constexpr int kMaxDepth = 1024;

// What one member of an object gave, the last of equal keys winning as in QJsonObject.
template <typename T> struct Member {
    // missing means the key never appeared, invalid that it held the wrong kind of value. Only
    // isDeleted tells these apart; the other members only ask present().
    enum class State { missing, invalid, present };
    State state = State::missing;
    T value {};

    void set(T v)
    {
        state = State::present;
        value = std::move(v);
    }
    // Clears the value, so a later equal key with a bad value undoes an earlier good one, and a
    // later good one undoes a refusal.
    void refuse()
    {
        state = State::invalid;
        value = T {};
    }
    bool present() const { return state == State::present; }
};

// Pulls bytes through p_ and end_, which point into the current piece from the source. Every
// syntax error throws Malformed from wherever it occurs. Only what a change set needs is decoded;
// everything else is read past.
class Reader {
public:
    explicit Reader(TextSource& source)
        : source_(source)
    {
    }

    std::optional<ChangeSet> message()
    {
        // QJsonDocument passes over a byte-order mark.
        if (peek() == 0xef) {
            take();
            // A leading 0xef must be followed by 0xbb 0xbf, otherwise the text is malformed.
            if (take() != 0xbb || take() != 0xbf)
                throw Malformed {};
        }
        skipSpace();
        if (take() != '{')
            throw Malformed {};
        // Stays false unless the last "type" member is the string "changeset". A type that is not
        // a string counts as not a change set, not as malformed text.
        Member<bool> isChangeSet;
        Member<std::optional<ChangeSet>> data;
        members(1, [&](const QString& key) {
            if (key == QLatin1String("type")) {
                if (peek() == '"') {
                    isChangeSet.set(string() == QLatin1String("changeset"));
                } else {
                    skipValue(1);
                    isChangeSet.set(false);
                }
            } else if (key == QLatin1String("data")) {
                // Only an object is read as a change set. If changeSet() gives none, data is still
                // present with an empty value, so the message yields none through the return
                // below.
                if (peek() == '{') {
                    take();
                    data.set(changeSet(2));
                } else {
                    skipValue(1);
                    data.refuse();
                }
            } else {
                skipValue(1);
            }
        });
        skipSpace();
        // Anything other than whitespace after the closing brace makes the whole text malformed.
        if (peek() >= 0)
            throw Malformed {};
        // Well-formed JSON that is not a change-set message gives none too, but only after the
        // whole text has been checked.
        if (!isChangeSet.value || !data.present())
            return std::nullopt;
        return std::move(data.value);
    }

private:
    // --- The bytes ---

    int peek()
    {
        // -1 means the source has no more bytes; every caller treats it as a byte that matches
        // nothing.
        if (p_ == end_ && !refill())
            return -1;
        return quint8(*p_);
    }
    int take()
    {
        const int c = peek();
        if (c >= 0)
            ++p_;
        return c;
    }
    bool refill()
    {
        // An empty piece from the source marks the end of the text.
        while (p_ == end_) {
            const QByteArrayView piece = source_.more();
            if (piece.isEmpty())
                return false;
            p_ = piece.data();
            end_ = p_ + piece.size();
        }
        return true;
    }
    void skipSpace()
    {
        for (;;) {
            // Only the four JSON whitespace bytes are skipped, across as many pieces as needed.
            while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
                ++p_;
            if (p_ != end_ || !refill())
                return;
        }
    }
    void expect(char c)
    {
        skipSpace();
        if (take() != quint8(c))
            throw Malformed {};
    }

    // --- Structure ---

    // The elements of a container whose opening was taken, up to `close`; each() reads one.
    template <typename F> void sequence(int depth, char close, F each)
    {
        // depth counts the containers open around this one, starting from 1 for the message
        // object. Beyond kMaxDepth the text is refused before recursing further.
        if (depth > kMaxDepth)
            throw Malformed {};
        skipSpace();
        // An empty container closes at once. A trailing comma, as in [1,], fails because each()
        // then meets the close byte.
        if (peek() == quint8(close)) {
            take();
            return;
        }
        for (;;) {
            skipSpace();
            each();
            skipSpace();
            const int c = take();
            if (c == quint8(close))
                return;
            if (c != ',')
                throw Malformed {};
        }
    }

    // The members of an object whose "{" was taken; onMember reads each value.
    template <typename F> void members(int depth, F onMember)
    {
        sequence(depth, '}', [&] {
            // Keys must be strings; a bare word or number as a key is malformed.
            if (peek() != '"')
                throw Malformed {};
            const QString key = string();
            expect(':');
            skipSpace();
            onMember(key);
        });
    }

    // The elements of an array whose "[" was taken; onElement reads each.
    template <typename F> void elements(int depth, F onElement) { sequence(depth, ']', onElement); }

    void skipValue(int depth)
    {
        // Chooses by the first byte. Anything not opening a container, string or literal is read
        // as a number, so a stray byte fails in number().
        switch (peek()) {
        case '{':
            take();
            members(depth + 1, [&](const QString&) { skipValue(depth + 1); });
            return;
        case '[':
            take();
            elements(depth + 1, [&] { skipValue(depth + 1); });
            return;
        case '"': string(); return;
        case 't': literal("true"); return;
        case 'f': literal("false"); return;
        case 'n': literal("null"); return;
        default: number(); return;
        }
    }

    void literal(const char* word)
    {
        for (const char* c = word; *c; ++c) {
            if (take() != quint8(*c))
                throw Malformed {};
        }
    }

    // --- Strings ---

    // QJsonDocument's reading: control characters pass, an unknown escape stands for the
    // character after the backslash, and a \u escape gives that UTF-16 unit as it is.
    QString string()
    {
        take(); // the opening quote
        QString text;
        run_.clear();
        for (;;) {
            // The plain run up to the next quote or backslash, piece by piece.
            const char* from = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\')
                ++p_;
            // Plain bytes gather in run_ and are decoded only at an escape or the closing quote. A
            // multi-byte character split between pieces is therefore decoded whole.
            run_.append(from, p_ - from);
            if (p_ == end_) {
                if (!refill())
                    throw Malformed {};
                continue;
            }
            const char c = *p_++;
            if (c == '"')
                break;
            // take() may refill, so an escape split across pieces still reads.
            const int escaped = take();
            switch (escaped) {
            case '"': run_.append('"'); break;
            case '\\': run_.append('\\'); break;
            case '/': run_.append('/'); break;
            case 'b': run_.append('\b'); break;
            case 'f': run_.append('\f'); break;
            case 'n': run_.append('\n'); break;
            case 'r': run_.append('\r'); break;
            case 't': run_.append('\t'); break;
            case 'u': {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = take();
                    int v = -1;
                    if (h >= '0' && h <= '9')
                        v = h - '0';
                    else if (h >= 'a' && h <= 'f')
                        v = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F')
                        v = h - 'A' + 10;
                    if (v < 0)
                        throw Malformed {};
                    unit = char16_t(unit * 16 + v);
                }
                flushRun(text);
                text.append(QChar(unit));
                break;
            }
            case -1: throw Malformed {};
            // Any other escaped byte stands for itself, so \q gives q.
            default: run_.append(char(escaped)); break;
            }
        }
        flushRun(text);
        return text;
    }

    void flushRun(QString& text)
    {
        if (run_.isEmpty())
            return;
        // Outside strings no byte above 0x7f is JSON, so checking the strings checks it all.
        if (!isStrictUtf8(run_))
            throw Malformed {};
        text.append(QString::fromUtf8(run_));
        run_.clear();
    }

    // --- Numbers ---

    struct Number {
        bool whole = false;
        qint64 integer = 0;
        double real = 0;
    };

    // QJsonDocument's scan: an optional minus, "0" or any digits, a fraction, an exponent; then
    // a whole number that fits 64 bits is an integer, anything else a finite real.
    Number number()
    {
        digits_.clear();
        bool isInt = true;
        // In a fraction, only a nonzero digit clears isInt. 12.00 keeps it, but the integer parse
        // then stops at '.', and the real path below still makes it the whole number 12.
        auto takeDigits = [&](bool fraction) {
            for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
                if (fraction && c != '0')
                    isInt = false;
                digits_.append(char(take()));
            }
        };
        if (peek() == '-')
            digits_.append(char(take()));
        // A leading 0 takes no more digits. In 012, the 1 is left for the caller, which then finds
        // no comma or close and fails.
        if (peek() == '0')
            digits_.append(char(take()));
        else
            takeDigits(false);
        if (peek() == '.') {
            digits_.append(char(take()));
            takeDigits(true);
        }
        // Any exponent sends the number through the real path, where 1e2 still ends as the whole
        // number 100.
        if (peek() == 'e' || peek() == 'E') {
            isInt = false;
            digits_.append(char(take()));
            if (peek() == '+' || peek() == '-')
                digits_.append(char(take()));
            takeDigits(false);
        }
        const char* first = digits_.constData();
        const char* last = first + digits_.size();
        Number n;
        if (isInt) {
            // Integers are parsed exactly, so 9007199254740993 keeps the last digit that a double
            // would round away.
            const auto [end, error] = std::from_chars(first, last, n.integer);
            if (error == std::errc() && end == last) {
                n.whole = true;
                return n;
            }
        }
        // from_chars takes no "+" and keeps a lone "." out: both are refused anyway.
        const auto [end, error] = std::from_chars(first, last, n.real);
        // An overflow such as 1e400, a bare minus, or a digit missing after '.' or 'e' is
        // malformed.
        if (error != std::errc() || end != last || !std::isfinite(n.real))
            throw Malformed {};
        // Whole reals within qint64 become integers as well. The upper bound is exclusive because
        // 2^63 is no qint64, so 9223372036854775808 stays a real.
        if (n.real >= -9223372036854775808.0 && n.real < 9223372036854775808.0 && n.real == std::trunc(n.real)) {
            n.whole = true;
            n.integer = qint64(n.real);
        }
        return n;
    }

    // --- The change set ---

    std::optional<ChangeSet> changeSet(int depth)
    {
        // Both originDeviceId and changes must end present, otherwise there is no set; other keys
        // are read past.
        Member<QString> origin;
        Member<QList<RowChange>> changes;
        members(depth, [&](const QString& key) {
            if (key == QLatin1String("originDeviceId")) {
                if (peek() == '"') {
                    origin.set(string());
                } else {
                    skipValue(depth);
                    origin.refuse();
                }
            } else if (key == QLatin1String("changes")) {
                if (peek() != '[') {
                    skipValue(depth);
                    changes.refuse();
                    return;
                }
                take();
                QList<RowChange> list;
                bool valid = true;
                // One element that is not an object, or not a valid change, makes the whole list
                // unusable. The remaining elements are still read so the parse keeps its place.
                elements(depth + 1, [&] {
                    if (peek() != '{') {
                        skipValue(depth + 1);
                        valid = false;
                        return;
                    }
                    take();
                    // The array sits at depth+1 and each change object inside it at depth+2.
                    std::optional<RowChange> change = rowChange(depth + 2);
                    if (change && valid)
                        list.append(std::move(*change));
                    else
                        valid = false;
                });
                if (valid)
                    changes.set(std::move(list));
                else
                    changes.refuse();
            } else {
                skipValue(depth);
            }
        });
        if (!origin.present() || !changes.present())
            return std::nullopt;
        return ChangeSet { std::move(origin.value), std::move(changes.value) };
    }

    std::optional<RowChange> rowChange(int depth)
    {
        Member<QString> table;
        Member<QString> id;
        Member<QString> hlc;
        Member<bool> deleted;
        Member<std::pair<SqlRow, QStringList>> values;
        auto text = [&](Member<QString>& member) {
            if (peek() == '"') {
                member.set(string());
            } else {
                skipValue(depth);
                member.refuse();
            }
        };
        members(depth, [&](const QString& key) {
            if (key == QLatin1String("table"))
                text(table);
            else if (key == QLatin1String("id"))
                text(id);
            else if (key == QLatin1String("hlc"))
                text(hlc);
            else if (key == QLatin1String("isDeleted")) {
                const int c = peek();
                // true or false sets the flag. null resets it to missing, so the change counts as
                // not deleted. Any other kind marks it invalid, which discards the change.
                if (c == 't' || c == 'f' || c == 'n') {
                    literal(c == 't' ? "true" : c == 'f' ? "false" : "null");
                    deleted = {};
                    if (c != 'n')
                        deleted.set(c == 't');
                } else {
                    skipValue(depth);
                    deleted.refuse();
                }
            } else if (key == QLatin1String("values")) {
                if (peek() != '{') {
                    skipValue(depth);
                    values.refuse();
                    return;
                }
                take();
                values.set(columns(depth + 1));
            } else {
                skipValue(depth);
            }
        });
        // isDeleted may be absent, but table, id and hlc must be strings and values an object.
        if (!table.present() || !id.present() || !hlc.present() || !values.present()
            || deleted.state == Member<bool>::State::invalid)
            return std::nullopt;
        RowChange change;
        change.table = std::move(table.value);
        change.id = std::move(id.value);
        change.hlc = std::move(hlc.value);
        change.isDeleted = deleted.present() && deleted.value;
        change.values = std::move(values.value.first);
        change.unusable = std::move(values.value.second);
        return change;
    }

    // The members of "values": each a column's value, or a key no column's value can have.
    std::pair<SqlRow, QStringList> columns(int depth)
    {
        SqlRow row;
        QStringList unusable;
        // For a repeated key, what an earlier occurrence gave is dropped first, so the last
        // occurrence decides between a value and an entry in unusable.
        members(depth, [&](const QString& key) {
            std::optional<SqlValue> value = columnValue(depth);
            row.remove(key);
            unusable.removeAll(key);
            if (value)
                row.insert(key, *value);
            else
                unusable.append(key);
        });
        // Sorted so the same keys give the same list whatever their order in the text.
        unusable.sort();
        return { std::move(row), std::move(unusable) };
    }

    // Numbers follow number()'s split, so 3.0 becomes the integer 3. An array is a value only when
    // it holds bytes.
    std::optional<SqlValue> columnValue(int depth)
    {
        switch (peek()) {
        case '"': return SqlValue(string());
        case 't': literal("true"); return SqlValue(true);
        case 'f': literal("false"); return SqlValue(false);
        case 'n': literal("null"); return SqlValue();
        // An object can never be a column value; its key goes to unusable.
        case '{': skipValue(depth); return std::nullopt;
        case '[': {
            take();
            std::optional<QByteArray> bytes = byteArray(depth + 1);
            if (!bytes)
                return std::nullopt;
            return SqlValue(std::move(*bytes));
        }
        default: {
            const Number n = number();
            return n.whole ? SqlValue(n.integer) : SqlValue(n.real);
        }
        }
    }

    // An array whose "[" was taken: its bytes when every element is a whole number 0 to 255.
    std::optional<QByteArray> byteArray(int depth)
    {
        QByteArray bytes;
        qsizetype size = 0;
        bool valid = true;
        // Grows by doubling from 4096 bytes and tracks the used size separately, trimming at the
        // end. A value outside 0–255 marks the array as not bytes, but reading continues to the
        // close.
        auto put = [&](qint64 value) {
            if (value < 0 || value > 255) {
                valid = false;
                return;
            }
            if (size == bytes.size())
                bytes.resize(std::max<qsizetype>(4096, bytes.size() * 2));
            bytes.data()[size++] = char(value);
        };
        // An element the general way: anything but a plain byte value ends the bytes.
        auto element = [&] {
            const int c = peek();
            if (c == '"' || c == '[' || c == '{' || c == 't' || c == 'f' || c == 'n') {
                skipValue(depth);
                valid = false;
                return;
            }
            const Number n = number();
            if (n.whole)
                put(n.integer);
            else
                valid = false;
        };
        // The same steps as elements(), with a loop for what most of a document's text is: one to
        // three plain digits, then "," or "]", within the piece at hand.
        if (depth > kMaxDepth)
            throw Malformed {};
        skipSpace();
        if (peek() == ']') {
            take();
        } else {
            for (bool closed = false; !closed;) {
                // Needs at least four bytes left in the piece so up to three digits and the next
                // byte can be seen without a refill. For [12,255], 12 and then 255 are taken here.
                // Anything else (07, 1234, a space, a sign or a fraction) breaks to the general
                // way, and once the array is known not to be bytes every element goes that way.
                while (valid && end_ - p_ >= 4 && *p_ >= '0' && *p_ <= '9') {
                    int value = *p_ - '0';
                    const char* q = p_ + 1;
                    if (value != 0) {
                        for (int i = 0; i < 2 && *q >= '0' && *q <= '9'; ++i, ++q)
                            value = value * 10 + (*q - '0');
                    }
                    if (*q != ',' && *q != ']')
                        break;
                    put(value);
                    p_ = q + 1;
                    if (*q == ']') {
                        closed = true;
                        break;
                    }
                }
                if (closed)
                    break;
                skipSpace();
                element();
                skipSpace();
                const int c = take();
                if (c == ']')
                    closed = true;
                else if (c != ',')
                    throw Malformed {};
            }
        }
        // The array has been read to its close either way, so the caller goes on after it.
        if (!valid)
            return std::nullopt;
        bytes.resize(size);
        // Gives back the slack left by doubling.
        bytes.squeeze();
        return bytes;
    }

    TextSource& source_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    QByteArray run_;
    QByteArray digits_;
};

// Gives the whole text as one piece and then an empty view, which the Reader takes as the end.
class WholeText final : public TextSource {
public:
    explicit WholeText(QByteArrayView text)
        : text_(text)
    {
    }
    QByteArrayView more() override { return std::exchange(text_, {}); }

private:
    QByteArrayView text_;
};

} // namespace

std::optional<ChangeSet> readChangeSetMessage(TextSource& source)
{
    try {
        // Only Malformed is caught and turned into no result; it can come from any depth of the
        // reading.
        return Reader(source).message();
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::optional<ChangeSet> readChangeSetMessage(QByteArrayView text)
{
    WholeText source(text);
    return readChangeSetMessage(source);
}

// --- ChangeSetWriter ---

ChangeSetWriter::ChangeSetWriter(ChangeSet set, qsizetype from, qsizetype to, QByteArray head, QByteArray tail)
    : set_(std::move(set))
    , to_(to)
    , head_(std::move(head))
    , tail_(std::move(tail))
    , change_(from)
    , from_(from)
{
    // The head given is followed by the set's own opening, and the tail is preceded by kSetTail.
    // length_ adds a comma between each pair of changes in from..to. With a 40-byte head, a 3-byte
    // tail and changes of 50, 60 and 70 bytes, that is 40+3+2+180 = 225.
    head_.append(setHead(set_.originDeviceId));
    tail_.prepend(kSetTail);
    length_ = head_.size() + tail_.size() + std::max<qsizetype>(to - from - 1, 0);
    for (qsizetype i = from; i < to; ++i)
        length_ += lengthOf(set_.changes[i]);
}

QByteArray ChangeSetWriter::setHead(const QString& originDeviceId)
{
    QByteArray head("{\"originDeviceId\":");
    appendString(head, originDeviceId);
    head.append(",\"changes\":[");
    return head;
}

qsizetype ChangeSetWriter::lengthOf(const RowChange& change)
{
    // The fixed keys, three escaped strings, the deleted and values part, the closing "}}", and a
    // comma between values, then each key, its colon and its value.
    qsizetype length = qsizetype(sizeof "{\"table\":,\"id\":,\"hlc\":") - 1 + stringLength(change.table)
        + stringLength(change.id) + stringLength(change.hlc) + qsizetype(strlen(changeHeadMiddle(change.isDeleted))) + 2
        + std::max<qsizetype>(change.values.size() - 1, 0);
    for (auto it = change.values.cbegin(); it != change.values.cend(); ++it)
        length += stringLength(it.key()) + 1 + valueLength(it.value());
    return length;
}

// Writes until out has grown by budget or the text is finished. A step can pass the budget,
// because heads and scalar values are written whole and only byte strings are cut into slices.
// Returns true while text remains, so the caller calls again.
bool ChangeSetWriter::write(QByteArray& out, qsizetype budget)
{
    const qsizetype stop = out.size() + budget;
    while (out.size() < stop) {
        switch (step_) {
        case Step::head:
            out.append(head_);
            // An empty range (from equal to to) goes straight to the tail, giving an empty changes
            // array.
            step_ = change_ < to_ ? Step::changeHead : Step::tail;
            break;
        case Step::changeHead: {
            const RowChange& change = set_.changes[change_];
            // A comma before every change but the first of this writer's range.
            if (change_ > from_)
                out.append(',');
            out.append("{\"table\":");
            appendString(out, change.table);
            out.append(",\"id\":");
            appendString(out, change.id);
            out.append(",\"hlc\":");
            appendString(out, change.hlc);
            out.append(changeHeadMiddle(change.isDeleted));
            value_ = change.values.cbegin();
            step_ = value_ == change.values.cend() ? Step::changeTail : Step::value;
            break;
        }
        case Step::value: {
            if (value_ != set_.changes[change_].values.cbegin())
                out.append(',');
            appendString(out, value_.key());
            out.append(':');
            if (value_.value().type() == SqlValue::Type::blob) {
                out.append('[');
                byteAt_ = 0;
                step_ = Step::bytes;
                break;
            }
            appendScalar(out, value_.value());
            if (++value_ == set_.changes[change_].values.cend())
                step_ = Step::changeTail;
            break;
        }
        case Step::bytes: {
            const QByteArray& bytes = value_.value().blob();
            // At most four characters a byte.
            const qsizetype n = std::min(bytes.size() - byteAt_, std::max<qsizetype>((stop - out.size()) / 4, 1024));
            appendBytes(out, QByteArrayView(bytes).sliced(byteAt_, n), byteAt_ == 0);
            byteAt_ += n;
            if (byteAt_ < bytes.size())
                break;
            out.append(']');
            step_ = ++value_ == set_.changes[change_].values.cend() ? Step::changeTail : Step::value;
            break;
        }
        case Step::changeTail:
            // Closes the values object and then the change.
            out.append("}}");
            step_ = ++change_ < to_ ? Step::changeHead : Step::tail;
            break;
        case Step::tail:
            out.append(tail_);
            step_ = Step::done;
            // Nothing holds the rows any longer than the writing needs them.
            set_ = {};
            return false;
        // Once done, every further call writes nothing and returns false.
        case Step::done: return false;
        }
    }
    return step_ != Step::done;
}

// Groups consecutive changes greedily so each part, with its frame, stays within maxBytes; a
// single change over the limit still gets a part of its own. Part k runs from starts[k] to
// starts[k+1]. With a frame of 40, maxBytes 200 and changes of 100, 50 and 80 bytes, it gives [0,
// 2, 3].
QList<qsizetype> ChangeSetWriter::plan(const ChangeSet& set, qsizetype maxBytes)
{
    QList<qsizetype> starts { 0 };
    // The set head plus kSetTail without its terminating zero.
    const qsizetype frame = setHead(set.originDeviceId).size() + qsizetype(sizeof kSetTail) - 1;
    qsizetype current = frame;
    bool empty = true;
    for (qsizetype i = 0; i < set.changes.size(); ++i) {
        const qsizetype length = lengthOf(set.changes[i]);
        // The +1 is the comma before a change that is not first in its part.
        if (!empty && current + 1 + length > maxBytes) {
            starts.append(i);
            current = frame;
            empty = true;
        }
        current += (empty ? 0 : 1) + length;
        empty = false;
    }
    // An empty set gives [0, 0]: one part with no changes.
    starts.append(set.changes.size());
    return starts;
}

} // namespace bervasto
