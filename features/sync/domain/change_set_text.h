#pragma once

// The JSON text of change sets, read and written in pieces: an export with documents is hundreds
// of megabytes of text (a byte is up to four characters), which is never held whole, and no JSON
// tree of it is ever built. The text is exactly what RowChange::toJson and ChangeSet::toJson give,
// and the reader takes what QJsonDocument and ChangeSet::fromJson take.

#include "features/sync/domain/row_change.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace bervasto {

// Where a reader takes its text from, one piece after the other.
class TextSource {
public:
    virtual ~TextSource() = default;
    // The next piece; empty at the end. It stays valid until the next call.
    virtual QByteArrayView more() = 0;
};

// A "changeset" message ({"type": "changeset", "data": a change set}, members in any order). Nothing
// when the text is not strict UTF-8, not JSON, not an object, of another type, or when its "data"
// is no change set that ChangeSet::fromJson reads. It stops reading at the first fault.
std::optional<ChangeSet> readChangeSetMessage(TextSource& source);
std::optional<ChangeSet> readChangeSetMessage(QByteArrayView text);

// The text of some of a set's changes as one change set, written piece by piece. `head` comes
// before it and `tail` after it (a message around the set).
class ChangeSetWriter {
public:
    ChangeSetWriter(ChangeSet set, qsizetype from, qsizetype to, QByteArray head = {}, QByteArray tail = {});

    // The whole text's length in bytes, known before any of it is written.
    qsizetype length() const { return length_; }
    // Appends the next piece, about `budget` bytes (a change's head and each value but a byte
    // string are not cut); false once everything is written.
    bool write(QByteArray& out, qsizetype budget);

    // The length of one change's text.
    static qsizetype lengthOf(const RowChange& change);
    // The text of a set's start, up to and including the "[" of its changes.
    static QByteArray setHead(const QString& originDeviceId);
    static constexpr char kSetTail[] = "]}";

    // Where the changes are cut into sets of at most maxBytes of text each (unless one change is
    // longer alone): the index of each set's first change, then the number of changes. At least
    // one set, so an empty export still goes out.
    static QList<qsizetype> plan(const ChangeSet& set, qsizetype maxBytes);

private:
    ChangeSet set_;
    qsizetype to_;
    QByteArray head_;
    QByteArray tail_;
    qsizetype length_ = 0;
    // Where writing stands.
    enum class Step { head, changeHead, value, bytes, changeTail, tail, done };
    Step step_ = Step::head;
    qsizetype change_ = 0;
    qsizetype from_ = 0;
    SqlRow::const_iterator value_ {};
    qsizetype byteAt_ = 0;
};

} // namespace bervasto
