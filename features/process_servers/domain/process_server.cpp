/*
 * Builds a new process server entry from a name alone; fields not named keep their defaults.
 */
#include "features/process_servers/domain/process_server.h"

#include "core/util/uuid.h"

namespace bervasto {

ProcessServer ProcessServer::create(QString name)
{
    return ProcessServer {
        .id = newUuid(),
        .name = std::move(name),
        .isStarred = false,
    };
}

} // namespace bervasto
