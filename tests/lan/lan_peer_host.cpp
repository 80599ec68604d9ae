// Our endpoint for the reference peer: listens (with a pairing code on offer, or a device paired
// before) or dials (pairing with an entered code, or a device paired before), sends a change set on
// every link and reports on standard output:
//   id <own id> / port <port> / link <peer id> / changeset <json> / dialled ok|none
// and, when standard input ends: paired <stored devices or null>, pending yes|no.
#include "lan_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

using namespace bervasto;

namespace {

// Writes one report line. The flush makes each line reach a reading process at once, since a piped
// stdout is otherwise buffered.
void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Starts the device, then prints its id and listening port. It dials only when an address was
// given: with no code it dials as a device paired before, and with a code it pairs by entering
// that code.
QCoro::Task<void> run(test::LanDevice& device, QString dialAddress, QString code)
{
    co_await device.start();
    say(QStringLiteral("id ") + device.id);
    say(QStringLiteral("port ") + QString::number(device.endpoint->port()));
    if (!dialAddress.isEmpty()) {
        std::shared_ptr<PeerLink> link;
        if (code.isEmpty())
            link = co_await device.dial(dialAddress);
        else
            link = co_await device.pairByEntering(code, dialAddress);
        // A null link from either call prints "dialled none".
        say(link ? QStringLiteral("dialled ok") : QStringLiteral("dialled none"));
    }
}

QCoro::Task<void> report(test::LanDevice& device)
{
    // The paired-devices text is read straight from the key store. An absent key prints "null",
    // while a present but empty value prints nothing after "paired ".
    const std::optional<QString> stored = device.keyStore->values.contains(PairedDevicesStore::kKey)
        ? std::optional<QString>(device.keyStore->values.value(PairedDevicesStore::kKey))
        : std::nullopt;
    say(QStringLiteral("paired ") + (stored ? *stored : QStringLiteral("null")));
    // The answer is yes while code() still holds a value.
    say(QStringLiteral("pending ") + (device.pending->code() ? QStringLiteral("yes") : QStringLiteral("no")));
    // With no suspension point, the whole body runs when report is called, before main asks the
    // loop to exit.
    co_return;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Each option takes one value. The id and the name fall back to the defaults given here when
    // they are not passed.
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("own device id"), QStringLiteral("id"),
        QStringLiteral("0b6f3d7e-host-4e1a-9c2d-5f8e7a6b4c3d"));
    const QCommandLineOption name(
        QStringLiteral("name"), QStringLiteral("own name"), QStringLiteral("name"), QStringLiteral("المكتب"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("code on offer"), QStringLiteral("code"));
    const QCommandLineOption dial(
        QStringLiteral("dial"), QStringLiteral("address to pair with"), QStringLiteral("addr"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("entered code"), QStringLiteral("code"));
    const QCommandLineOption paired(
        QStringLiteral("paired"), QStringLiteral("a device paired before"), QStringLiteral("id=secret"));
    parser.addOptions({ id, name, listen, dial, code, paired });
    parser.process(app);

    test::LanDevice device(parser.value(id), parser.value(name));
    if (parser.isSet(paired)) {
        const QString entry = parser.value(paired);
        // The entry splits at the first '=', so a secret that itself contains '=' stays whole:
        // "dev=abc=" stores id "dev" and secret "abc=".
        const qsizetype equals = entry.indexOf(u'=');
        // This is stored as a compact JSON array of one object with an empty name, and it is in
        // place before the loop runs and before any link is made.
        const QJsonArray stored { QJsonObject { { QStringLiteral("deviceId"), entry.left(equals) },
            { QStringLiteral("name"), QString() }, { QStringLiteral("secret"), entry.mid(equals + 1) } } };
        device.keyStore->values.insert(
            PairedDevicesStore::kKey, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    }
    // A code is put on offer only when --listen is passed.
    if (parser.isSet(listen))
        device.pending->offer(parser.value(listen));
    // Runs for every new link: it announces the peer, sends an empty change set from this device,
    // and starts a poll that prints whatever arrives.
    device.onLink = [&device, &app](const std::shared_ptr<PeerLink>& link) {
        say(QStringLiteral("link ") + link->deviceId());
        const QJsonObject set { { QStringLiteral("originDeviceId"), device.id },
            { QStringLiteral("changes"), QJsonArray {} } };
        auto sent = link->send(set);
        Q_UNUSED(sent);
        // The reports of what arrives come from the held link.
        const auto held = device.links.last();
        // Because the timer is parented to the application, each link's timer lives until the
        // program ends.
        auto* poll = new QTimer(&app);
        // count is the number of received sets already printed, so each tick prints only the rest,
        // in arrival order. With 3 received and count at 1, two lines follow and count becomes 3.
        QObject::connect(poll, &QTimer::timeout, poll, [held, count = qsizetype(0)]() mutable {
            while (count < held->received.size())
                say(QStringLiteral("changeset ")
                    + QString::fromUtf8(QJsonDocument(held->received[count++]).toJson(QJsonDocument::Compact)));
        });
        poll->start(20);
    };

    // Kept in a variable so the task is held for the life of main.
    auto started = run(device, parser.value(dial), parser.value(code));
    // Standard input is the stop signal: the notifier fires whenever it is readable, which
    // includes end of input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // Data read here is thrown away. Only a read of 0 (end of input) or a failed read goes on
        // to the report.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        // Disabled first so the still-readable end of input does not fire the handler again.
        input.setEnabled(false);
        auto done = report(device);
        Q_UNUSED(done);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
