#pragma once

#include "core/db/row_list.h"
#include "core/di/container.h"
#include "features/clients/domain/client.h"

#include <QList>
#include <QString>

#include <tuple>

namespace bervasto {

// The search text of the clients list: "" at start, set to the raw field text at every change.
class ClientsSearch : public bervasto::di::Notifier<QString> {
public:
    QString build(di::Ref) override { return {}; }
    void set(QString text) { setState(std::move(text)); }
    static auto operations() { return std::tuple { di::op("set", &ClientsSearch::set) }; }
};

// The clients whose name, or phone when present, holds the text as a contiguous substring,
// compared code unit by code unit (no folding of case, digits or letter forms); every client for
// a text that is empty after trimming. The order is kept.
RowList<Client> searchClients(const RowList<Client>& clients, const QString& text);

} // namespace bervasto
