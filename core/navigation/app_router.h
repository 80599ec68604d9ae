#pragma once

#include "core/navigation/route_table.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <coroutine>

namespace bervasto {

// The page stack of the program. Locations resolve through the route table; a location no route
// knows is ignored. The QML navigator follows the signals and shows one page per entry.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)

public:
    struct Page {
        int key = 0;
        QString location;
        RouteMatch match;
    };

    explicit AppRouter(const QString& initialLocation = QStringLiteral("/"), QObject* parent = nullptr);

    // Pushes the location's page over the current one; returns its key, or 0 when nothing matched.
    Q_INVOKABLE int push(const QString& location);
    // Replaces the whole stack by the location's pages: the location on its route's parents (a
    // record stands on its list). Returns false when nothing matched.
    Q_INVOKABLE bool go(const QString& location);
    Q_INVOKABLE bool canPop() const { return pages_.size() > 1; }
    // The pages from the bottom up, each {key, screenType, arguments}: where a follower starts.
    Q_INVOKABLE QVariantList stack() const;
    // Pops the top page, handing `result` to whoever awaits it.
    Q_INVOKABLE bool pop(const QVariant& result = {});
    // The back action of secondary screens: pop when possible, else go to the fallback.
    Q_INVOKABLE void back(const QString& fallback = QStringLiteral("/"));

    // Pushes and completes with the result the page is popped with (invalid when popped without).
    QCoro::Task<QVariant> pushForResult(QString location);

    int depth() const { return static_cast<int>(pages_.size()); }
    QString location() const { return pages_.isEmpty() ? QString() : pages_.last().location; }
    const QList<Page>& pages() const { return pages_; }

    struct Waiter {
        std::coroutine_handle<> handle;
        QVariant* result = nullptr;
    };

    // The arguments a screen takes, as the QML properties it receives: {"recordId": ...,
    // "presetType": "company"} ("id" cannot name a QML property).
    static QVariantMap arguments(const RouteMatch& match);

signals:
    void pushed(int key, const QString& screenType, const QVariantMap& arguments);
    // After a go: the new stack as stack() gives it. The pages it replaced are announced popped
    // after it.
    void replaced(const QVariantList& pages);
    void popped(int key, const QVariant& result);
    void stackChanged();

private:
    Page makePage(const QString& location, const RouteMatch& match);
    QVariantMap describe(const Page& page) const;

    void resolve(int key, const QVariant& result);

    QList<Page> pages_;
    QHash<int, Waiter> waiters_;
    int nextKey_ = 1;
};

} // namespace bervasto
