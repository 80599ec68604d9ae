#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace bervasto {

// One running program per profile (per database file). The first start holds a lock file and
// listens on a local socket, both in the user's private runtime folder; a later start finds the
// lock held, asks the running program over the socket to show its window, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        primary, // this is the running program; activationRequested() follows later starts
        handedOver, // another program runs and was asked to show its window
        unreachable, // another program holds the lock but did not answer
    };

    // `folder`: where the lock and the socket live (private to the user); `profile`: what tells
    // profiles apart (the database file's path).
    SingleInstance(const QString& folder, const QString& profile, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    static QString lockPath(const QString& folder, const QString& profile);
    // Why the claim came to nothing (unreachable), for the one line on standard error.
    const QString& problem() const { return problem_; }

signals:
    void activationRequested();

private:
    void listen();
    bool handOver();

    QString socketPath_;
    QString lockPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    QString problem_;
};

} // namespace bervasto
