/*
 * Matches clients by a plain, case-sensitive substring of the name or phone. A blank text returns
 * the input list unchanged, in its order.
 */
#include "features/clients/application/clients_search.h"

namespace bervasto {

RowList<Client> searchClients(const RowList<Client>& clients, const QString& text)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return clients;
    return filterRows(clients, [&needle](const Client& client) {
        return client.name.contains(needle, Qt::CaseSensitive)
            || (client.phone && client.phone->contains(needle, Qt::CaseSensitive));
    });
}

} // namespace bervasto
