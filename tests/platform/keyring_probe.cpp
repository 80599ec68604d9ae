// One secure-store operation in a process of its own, through the real plug-in:
//   keyring_probe read KEY | write KEY VALUE | delete KEY
// prints "value=<text>", "absent", "ok" or "error=<code>".

#include "bervasto/channels/channel_hub.h"
#include "core/platform/secure_key_store.h"
#include "secure_storage/secure_storage_plugin.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> run(bervasto::SecureKeyStore& store, QStringList args)
{
    try {
        const QString op = args.value(1);
        if (op == QLatin1String("read")) {
            const auto value = co_await store.read(args.value(2));
            std::printf("%s\n", value ? ("value=" + value->toUtf8()).constData() : "absent");
        } else if (op == QLatin1String("write")) {
            co_await store.write(args.value(2), args.value(3));
            std::printf("ok\n");
        } else {
            co_await store.remove(args.value(2));
            std::printf("ok\n");
        }
    } catch (const bervasto::SecureStoreException& e) {
        std::printf("error=%s\n", qPrintable(e.code()));
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bervasto::channels::ChannelHub hub;
    // The tests' own service, unless the program's own entries are to be read.
    const QString service = qEnvironmentVariableIsSet("BERVASTO_PROBE_PROGRAM_SERVICE")
        ? QString::fromLatin1(bervasto::plugins::SecureStoragePlugin::defaultService)
        : QStringLiteral("bervasto-test");
    bervasto::plugins::SecureStoragePlugin plugin(hub.platform(), nullptr, service);
    bervasto::SecureKeyStore store(hub.module());
    auto task = run(store, app.arguments());
    QTimer::singleShot(20000, &app, []() { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
