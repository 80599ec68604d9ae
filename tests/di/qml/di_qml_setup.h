#pragma once

// The QObjects of the QML test, kept to Qt headers only so moc never parses the container.

#include <QObject>
#include <QVariantList>

#include <memory>

class QQmlEngine;

namespace bervasto {

// Lets the QML test drive the providers' sources.
class Feeder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void pushNumber(int n);
    Q_INVOKABLE void pushItems(const QVariantList& rows);
    Q_INVOKABLE void release(int code);
    Q_INVOKABLE int numberListeners() const;
};

class Setup : public QObject {
    Q_OBJECT
public:
    Setup();
    ~Setup() override;

public slots: // NOLINT(readability-redundant-access-specifiers): moc finds slots by this section.
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    struct World;
    std::unique_ptr<World> world_;
};

} // namespace bervasto
