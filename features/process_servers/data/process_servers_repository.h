#pragma once

#include "features/common/data/repository.h"
#include "features/process_servers/domain/process_server.h"

namespace bervasto {

class ProcessServersRepository : public Repository<ProcessServer, ProcessServersTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::restore;
    using Repository::upsert;

    // Live entries by name as SQLite compares text: by code point ("123", "Zed", "abc", "أحمد"),
    // no folding of case or letter forms.
    Stream<QList<ProcessServer>> watchAll() const { return watchLive({}, { table().name.asc() }); }
};

} // namespace bervasto
