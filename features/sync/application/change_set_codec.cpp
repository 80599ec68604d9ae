#include "features/sync/application/change_set_codec.h"

#include "features/common/application/background.h"

namespace bervasto {

QCoro::Task<QByteArray> encodeChangeSet(ChangeSet set)
{
    return inBackground([set = std::move(set)] { return set.toJsonBytes(); });
}

QCoro::Task<ChangeSet> decodeChangeSet(QByteArray json)
{
    return inBackground([json = std::move(json)] { return ChangeSet::fromJsonBytes(json); });
}

} // namespace bervasto
