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

    Stream<RowList<Client>> watchAll() const { return watchLiveRows({}, { table().name.asc() }); }
    Stream<RowList<Client>> watchCompanies() const
    {
        return watchLiveRows(table().type.equals(ClientType::company), { table().name.asc() });
    }
    Stream<RowList<Client>> watchStarred() const
    {
        return watchLiveRows(table().isStarred.equals(true), { table().name.asc() });
    }
};

} // namespace bervasto
