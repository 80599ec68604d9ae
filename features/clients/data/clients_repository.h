#pragma once

#include "features/clients/domain/client.h"
#include "features/common/data/repository.h"

namespace bervasto {

// Names are ordered as SQLite compares text: byte by byte over UTF-8, no collation or folding.
class ClientsRepository : public Repository<Client, ClientsTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    Stream<QList<Client>> watchAll() const { return watchLive({}, { table().name.asc() }); }
    Stream<QList<Client>> watchCompanies() const
    {
        return watchLive(table().type.equals(ClientType::company), { table().name.asc() });
    }
    Stream<QList<Client>> watchStarred() const
    {
        return watchLive(table().isStarred.equals(true), { table().name.asc() });
    }
};

} // namespace bervasto
