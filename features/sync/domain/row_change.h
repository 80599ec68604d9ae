#pragma once

// One table row in transit (between devices, or into and out of a backup) and a batch of them,
// with their JSON forms. These forms are what peers exchange: keep them exactly as they are.

#include "core/db/sql_value.h"
#include "core/sync/hlc.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace bervasto {

// One whole row: its table, id, stamp, deleted flag and every column by SQL name.
struct RowChange {
    QString table;
    QString id;
    QString hlc; // the row's updated_at
    bool isDeleted = false;
    SqlRow values;
    // Members of a received "values" that can be no column's value (an array that is not bytes 0
    // to 255, an object): they are left out of `values`, and such a change is never written.
    QStringList unusable;

    // The parsed stamp; throws FormatException when `hlc` is not one.
    HlcTimestamp timestamp() const { return HlcTimestamp::parse(hlc); }

    // A row as "SELECT *" gives it; throws FormatException when its id or stamp is not text.
    static RowChange fromRow(const QString& table, SqlRow row);

    // {"table", "id", "hlc", "isDeleted", "values"}; a byte string as an array of its byte values.
    QJsonObject toJson() const;
    // Throws FormatException at the first missing key or member of the wrong type. "isDeleted" may
    // be absent or null (false); members of "values" beside these keys are read as they come.
    static RowChange fromJson(const QJsonObject& json);

    // Whole numbers and real numbers of the same value are equal (a JSON reader may not tell
    // 12.0 from 12); everything else compares by type and value.
    friend bool operator==(const RowChange& a, const RowChange& b);
    // A hidden friend, so that it does not hide Qt's qHash overloads inside our namespace.
    friend size_t qHash(const RowChange& change, size_t seed = 0) { return change.hash(seed); }

private:
    size_t hash(size_t seed) const;
};

// A batch of rows, in the order a receiver applies them. "backup" is the origin of an import.
struct ChangeSet {
    QString originDeviceId;
    QList<RowChange> changes;

    QJsonObject toJson() const;
    // Throws FormatException at the first missing key, member of the wrong type, or element of
    // "changes" that is not a valid row change.
    static ChangeSet fromJson(const QJsonObject& json);

    // The same JSON as compact UTF-8 text, written straight from the values: a 5 MiB document is
    // some 19 MB of text, and no JSON tree of it is built.
    QByteArray toJsonBytes() const;
    // The changes as JSON texts of several sets of this origin, in order, each at most maxBytes
    // long unless one change alone is longer (it then travels in a set of its own). Always at
    // least one set, so an empty export still goes out.
    QList<QByteArray> toJsonParts(qsizetype maxBytes) const;
    // Reads JSON text; throws FormatException when it is no JSON object or no valid change set.
    static ChangeSet fromJsonBytes(const QByteArray& json);

    friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

} // namespace bervasto
