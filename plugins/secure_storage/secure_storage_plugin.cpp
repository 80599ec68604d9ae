#include "secure_storage/secure_storage_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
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

// What a call came to, carried from the keyring's thread back to the thread that answers.
struct Outcome {
    bool ok = true;
    QVariant value;
    QString code;
    QString message;
};

Outcome failure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StoreError& e) {
        return { false, {}, e.code(), e.message() };
    } catch (const AppException& e) {
        return { false, {}, QString::fromLatin1(proto::failed), e.message() };
    } catch (const std::exception& e) {
        return { false, {}, QString::fromLatin1(proto::failed), QString::fromUtf8(e.what()) };
    } catch (...) {
        return { false, {}, QString::fromLatin1(proto::failed), QStringLiteral("Unknown failure") };
    }
}

void throwIfLocked(int locked)
{
    if (locked > 0)
        throw StoreError(QString::fromLatin1(proto::locked), QStringLiteral("The keyring is locked"));
}

QCoro::Task<Outcome> readEntry(QString service, QString key)
{
    try {
        JobAwaiter job(makeJob<QKeychain::ReadPasswordJob>(service, key));
        const JobResult result = co_await job;
        if (result.error == QKeychain::NoError)
            co_return Outcome { true, result.value, {}, {} };
        if (result.error != QKeychain::EntryNotFound)
            throwFor(result, QStringLiteral("Reading \"%1\" from the keyring").arg(key));
        const int locked = co_await lockedMatches(service, key);
        throwIfLocked(locked);
        co_return Outcome {};
    } catch (...) {
        co_return failure(std::current_exception());
    }
}

QCoro::Task<Outcome> writeEntry(QString service, QString key, QString value)
{
    try {
        auto* write = makeJob<QKeychain::WritePasswordJob>(service, key);
        write->setTextData(value);
        JobAwaiter job(write);
        const JobResult result = co_await job;
        if (result.error != QKeychain::NoError)
            throwFor(result, QStringLiteral("Writing \"%1\" to the keyring").arg(key));
        co_return Outcome {};
    } catch (...) {
        co_return failure(std::current_exception());
    }
}

QCoro::Task<Outcome> removeEntry(QString service, QString key)
{
    try {
        JobAwaiter job(makeJob<QKeychain::DeletePasswordJob>(service, key));
        const JobResult result = co_await job;
        if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
            throwFor(result, QStringLiteral("Deleting \"%1\" from the keyring").arg(key));
        // A locked keyring reports success without deleting anything.
        const int locked = co_await lockedMatches(service, key);
        throwIfLocked(locked);
        co_return Outcome {};
    } catch (...) {
        co_return failure(std::current_exception());
    }
}

enum class Operation { read, write, remove };

QCoro::Task<Outcome> perform(Operation operation, QString service, QString key, QString value)
{
    switch (operation) {
    case Operation::read: return readEntry(std::move(service), std::move(key));
    case Operation::write: return writeEntry(std::move(service), std::move(key), std::move(value));
    case Operation::remove: return removeEntry(std::move(service), std::move(key));
    }
    return removeEntry(std::move(service), std::move(key));
}

// The keyring's own thread, one for the process: QtKeychain and libsecret do their D-Bus work and
// run their callbacks there, so a UI thread busy with its first frames or with making QML never
// holds a read up. One for all plug-ins, because QtKeychain queues every job in the thread that
// used it first. It ends with the process.
class KeyringThread {
public:
    static QObject* context()
    {
        static KeyringThread instance;
        return instance.context_;
    }

private:
    KeyringThread()
    {
        thread_.setObjectName(QStringLiteral("keyring"));
        context_ = new QObject;
        context_->moveToThread(&thread_);
        thread_.start();
    }
    ~KeyringThread()
    {
        thread_.quit();
        thread_.wait();
        delete context_;
    }

    QThread thread_;
    QObject* context_ = nullptr;
};

} // namespace

QObject* SecureStoragePlugin::keyringContext()
{
    return KeyringThread::context();
}

// Where the keyring's outcomes go back to: the plug-in, on its own thread, while it lives. The lock
// keeps the plug-in from going between the check and the post; the replies themselves never leave
// the plug-in's thread.
struct SecureStoragePlugin::Answers {
    QMutex mutex;
    SecureStoragePlugin* plugin = nullptr;

    void post(quint64 id, bool ok, QVariant value, QString code, QString message)
    {
        const QMutexLocker lock(&mutex);
        if (!plugin)
            return;
        QMetaObject::invokeMethod(
            plugin->context_.get(),
            [plugin = plugin, id, ok, value = std::move(value), code = std::move(code), message = std::move(message)] {
                plugin->answer(id, ok, value, code, message);
            },
            Qt::QueuedConnection);
    }
};

// On the keyring's thread: does the call and sends its outcome back.
QCoro::Task<void> SecureStoragePlugin::run(
    std::shared_ptr<Answers> answers, quint64 id, int operation, QString service, QString key, QString value)
{
    QCoro::Task<Outcome> work = perform(static_cast<Operation>(operation), service, key, value);
    Outcome outcome = co_await work;
    answers->post(id, outcome.ok, std::move(outcome.value), std::move(outcome.code), std::move(outcome.message));
}

void SecureStoragePlugin::answer(
    quint64 id, bool ok, const QVariant& value, const QString& code, const QString& message)
{
    const auto found = pending_.find(id);
    if (found == pending_.end())
        return;
    const channels::MethodReply reply = found->second;
    pending_.erase(found);
    if (ok)
        reply.success(value);
    else
        reply.error(code, message);
}

SecureStoragePlugin::SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow*, QString service)
    : channel_(messenger, QString::fromLatin1(proto::channel))
    , service_(std::move(service))
    , answers_(std::make_shared<Answers>())
    , context_(std::make_unique<QObject>())
{
    answers_->plugin = this;
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
        const QVariantMap args = call.arguments.toMap();
        const QVariant key = args.value(QString::fromLatin1(proto::key));
        const QVariant value = args.value(QString::fromLatin1(proto::value));
        if (key.typeId() != QMetaType::QString || key.toString().isEmpty()) {
            reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("A key text is needed"));
            return;
        }
        if (call.method == QLatin1String(proto::write) && value.typeId() != QMetaType::QString) {
            reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("A value text is needed"));
            return;
        }
        Operation operation = Operation::read;
        if (call.method == QLatin1String(proto::write)) {
            operation = Operation::write;
        } else if (call.method == QLatin1String(proto::remove)) {
            operation = Operation::remove;
        } else if (call.method != QLatin1String(proto::read)) {
            reply.notImplemented();
            return;
        }
        // Calls start in the order they came; the keyring's thread runs them.
        const quint64 id = ++lastId_;
        pending_.emplace(id, reply);
        QMetaObject::invokeMethod(
            KeyringThread::context(),
            [answers = answers_, id, operation, service = service_, key = key.toString(), value = value.toString()] {
                run(answers, id, int(operation), service, key, value);
            },
            Qt::QueuedConnection);
    });
}

SecureStoragePlugin::~SecureStoragePlugin()
{
    channel_.setMethodCallHandler({});
    {
        const QMutexLocker lock(&answers_->mutex);
        answers_->plugin = nullptr;
    }
    // Calls still out are answered now, as unanswered; their outcomes, when they come, go nowhere.
    pending_.clear();
}

} // namespace bervasto::plugins
