#pragma once

// The QML elements of Bervasto.Starred: the starred cases, clients and tasks in their groups.

#include "core/db/row_list.h"
#include "core/di/qml/qml_elements.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

struct Client;
struct LegalCase;
struct Task;

// One line of the starred screen: a group's header or one item.
struct StarredRow {
    QString kind; // "header", "cases", "clients" or "tasks"
    QString id;
    QString title;
    QString subtitle;
    // Cases: the card's labels; the client's name, empty when the client is not among the live ones.
    QString status;
    QString courtLabel;
    QString caseTypeLabel;
    QString clientName;
    // Clients: the avatar.
    QString initial;
    QString avatarColor;
    // Tasks.
    bool done = false;

    QString key() const { return kind + u':' + (kind == u"header" ? title : id); }
    friend bool operator==(const StarredRow&, const StarredRow&) = default;
};

// The groups in their order, each with its header, empty groups left out.
QList<StarredRow> starredRows(const RowList<LegalCase>& cases, const RowList<Client>& clients, const QList<Task>& tasks,
    const RowList<Client>& liveClients);

// The rows, following the four lists (one loading or failed counts as empty).
class StarredItems : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    // Stores the item with its star cleared; nobody waits, nothing is asked.
    Q_INVOKABLE void unstar(const QString& kind, const QString& id);

protected:
    // The view picks each row's delegate by its kind, and does not pick again when a row changes.
    bool changesRowsInPlace() const override { return false; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    di::ProviderContainer* container_ = nullptr;
};

void setUpStarredFeature(QQmlEngine& engine);

} // namespace bervasto
