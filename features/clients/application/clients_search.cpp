#include "features/clients/application/clients_search.h"

namespace bervasto {

QList<Client> searchClients(const QList<Client>& clients, const QString& text)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return clients;
    QList<Client> found;
    for (const Client& client : clients) {
        if (client.name.contains(needle, Qt::CaseSensitive)
            || (client.phone && client.phone->contains(needle, Qt::CaseSensitive)))
            found.append(client);
    }
    return found;
}

} // namespace bervasto
