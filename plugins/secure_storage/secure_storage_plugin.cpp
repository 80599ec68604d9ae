#include "secure_storage/secure_storage_plugin.h"

#include "bervasto/plugins/protocol.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <qt6keychain/keychain.h>

#include <coroutine>

namespace bervasto::plugins {

namespace proto = protocol::secure_storage;

namespace {

class StoreError : public AppException {
public:
    StoreError(QString code, QString message)
        : AppException(std::move(message))
        , code_(std::move(code))
    {
    }
    const QString& code() const { return code_; }

private:
    QString code_;
};

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString value;
};

// Starts a keychain job and resumes when it has finished; the job deletes itself afterwards.
class JobAwaiter {
public:
    explicit JobAwaiter(QKeychain::Job* job)
        : job_(job)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(job_, &QKeychain::Job::finished, job_, [this, handle](QKeychain::Job* job) {
            result_.error = job->error();
            result_.errorText = job->errorString();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job); read && job->error() == QKeychain::NoError)
                result_.value = read->textData();
            handle.resume();
        });
        job_->start();
    }
    JobResult await_resume() { return std::move(result_); }

private:
    QKeychain::Job* job_;
    JobResult result_;
};

template <typename JobType> JobType* makeJob(const QString& service, const QString& key)
{
    auto* job = new JobType(service);
    job->setKey(key);
    job->setAutoDelete(true);
    // Never store secrets in a plain file when the keyring is missing.
    job->setInsecureFallback(false);
    return job;
}

[[noreturn]] void throwFor(const JobResult& result, const QString& action)
{
    const QString detail = result.errorText.isEmpty() ? QStringLiteral("unknown error") : result.errorText;
    const QString message = QStringLiteral("%1 failed: %2").arg(action, detail);
    switch (result.error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: throw StoreError(QString::fromLatin1(proto::denied), message);
    case QKeychain::NoBackendAvailable: throw StoreError(QString::fromLatin1(proto::unavailable), message);
    default: throw StoreError(QString::fromLatin1(proto::failed), message);
    }
}

const QString secretsService = QStringLiteral("org.freedesktop.secrets");

// How many items of the Secret Service match the key and sit in a locked collection. The keychain
// library cannot tell a locked entry from a missing one: both read as "not found". Without a
// Secret Service (another keychain backend) there is nothing to ask: -1.
QCoro::Task<int> lockedMatches(QString service, QString key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsService, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto& [name, value] :
        { std::pair { QStringLiteral("user"), key }, std::pair { QStringLiteral("server"), service } }) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            co_return -1;
        throw StoreError(QString::fromLatin1(proto::failed),
            QStringLiteral("Checking the keyring failed: %1").arg(reply.errorMessage()));
    }
    const QList<QVariant> args = reply.arguments();
    if (args.size() != 2)
        throw StoreError(QString::fromLatin1(proto::failed), QStringLiteral("Checking the keyring failed: bad answer"));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(args.at(1));
    co_return int(locked.size());
}

void answerError(const channels::MethodReply& reply, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StoreError& e) {
        reply.error(e.code(), e.message());
    } catch (const AppException& e) {
        reply.error(QString::fromLatin1(proto::failed), e.message());
    } catch (const std::exception& e) {
        reply.error(QString::fromLatin1(proto::failed), QString::fromUtf8(e.what()));
    } catch (...) {
        reply.error(QString::fromLatin1(proto::failed), QStringLiteral("Unknown failure"));
    }
}

void throwIfLocked(int locked)
{
    if (locked > 0)
        throw StoreError(QString::fromLatin1(proto::locked), QStringLiteral("The keyring is locked"));
}

} // namespace

SecureStoragePlugin::SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow*, QString service)
    : channel_(messenger, QString::fromLatin1(proto::channel))
    , service_(std::move(service))
{
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
        const QVariantMap args = call.arguments.toMap();
        const QVariant key = args.value(QString::fromLatin1(proto::key));
        const QVariant value = args.value(QString::fromLatin1(proto::value));
        if (key.typeId() != QMetaType::QString || key.toString().isEmpty()) {
            reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("A key text is needed"));
            return;
        }
        if (call.method == QLatin1String(proto::read)) {
            read(key.toString(), reply);
        } else if (call.method == QLatin1String(proto::write)) {
            if (value.typeId() != QMetaType::QString) {
                reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("A value text is needed"));
                return;
            }
            write(key.toString(), value.toString(), reply);
        } else if (call.method == QLatin1String(proto::remove)) {
            remove(key.toString(), reply);
        } else {
            reply.notImplemented();
        }
    });
}

SecureStoragePlugin::~SecureStoragePlugin()
{
    channel_.setMethodCallHandler({});
}

QCoro::Task<void> SecureStoragePlugin::read(QString key, channels::MethodReply reply)
{
    const QString service = service_;
    try {
        const JobResult result = co_await JobAwaiter(makeJob<QKeychain::ReadPasswordJob>(service, key));
        if (result.error == QKeychain::NoError) {
            reply.success(result.value);
            co_return;
        }
        if (result.error != QKeychain::EntryNotFound)
            throwFor(result, QStringLiteral("Reading \"%1\" from the keyring").arg(key));
        throwIfLocked(co_await lockedMatches(service, key));
        reply.success(QVariant());
    } catch (...) {
        answerError(reply, std::current_exception());
    }
}

QCoro::Task<void> SecureStoragePlugin::write(QString key, QString value, channels::MethodReply reply)
{
    const QString service = service_;
    try {
        auto* job = makeJob<QKeychain::WritePasswordJob>(service, key);
        job->setTextData(value);
        const JobResult result = co_await JobAwaiter(job);
        if (result.error != QKeychain::NoError)
            throwFor(result, QStringLiteral("Writing \"%1\" to the keyring").arg(key));
        reply.success(QVariant());
    } catch (...) {
        answerError(reply, std::current_exception());
    }
}

QCoro::Task<void> SecureStoragePlugin::remove(QString key, channels::MethodReply reply)
{
    const QString service = service_;
    try {
        const JobResult result = co_await JobAwaiter(makeJob<QKeychain::DeletePasswordJob>(service, key));
        if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
            throwFor(result, QStringLiteral("Deleting \"%1\" from the keyring").arg(key));
        // A locked keyring reports success without deleting anything.
        throwIfLocked(co_await lockedMatches(service, key));
        reply.success(QVariant());
    } catch (...) {
        answerError(reply, std::current_exception());
    }
}

} // namespace bervasto::plugins
