// The change-set reader over any text: it either refuses with FormatException or gives a set that
// reads back equal from both of its written forms (less what can be no column's value).
#include "bervasto/base/errors.h"
#include "features/sync/domain/row_change.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace bervasto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    ChangeSet set;
    try {
        set = ChangeSet::fromJsonBytes(text);
    } catch (const FormatException&) {
        return 0;
    }
    // Members that can be no column's value are not written out again.
    for (RowChange& change : set.changes)
        change.unusable.clear();
    try {
        if (ChangeSet::fromJsonBytes(set.toJsonBytes()) != set)
            std::abort();
        if (ChangeSet::fromJson(set.toJson()) != set)
            std::abort();
    } catch (const FormatException&) {
        std::abort(); // what we wrote must read back
    }
    return 0;
}
