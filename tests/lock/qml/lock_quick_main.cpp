// Qt Quick Tests of the lock cover, the lock screen and the PIN sheet: the real modules and
// fonts, offscreen, over an in-memory key store and a fake Windows Hello.
#include "lock/qml/lock_quick_setup.h"

#include "app/lock/lock_module.h"
#include "core/ui/module_setup.h"
#include "lock/lock_world.h"
#include "support/quick_setup.h"
#include "support/typing.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace bervasto {

namespace {

// A key store whose reads can be held back (a keyring that has not answered yet).
class HoldableKeyStore final : public KeyStore {
public:
    HoldableKeyStore(std::shared_ptr<test::MemoryKeyStore> inner, std::shared_ptr<bool> hold)
        : inner_(std::move(inner))
        , hold_(std::move(hold))
    {
    }
    // While the shared hold flag is true, a read polls every 10 ms before it reaches the inner
    // store, so a QML test can keep the keyring's answer pending and release it through
    // setHoldReads; writes and removes are never held.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // A local copy of the pointer keeps the flag alive for the whole wait.
        const std::shared_ptr<bool> hold = hold_;
        while (*hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        const std::optional<QString> value = co_await inner_->read(key);
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override { return inner_->write(key, value); }
    QCoro::Task<void> remove(QString key) override { return inner_->remove(key); }

private:
    std::shared_ptr<test::MemoryKeyStore> inner_;
    std::shared_ptr<bool> hold_;
};

} // namespace

struct LockTestControl::Watch {
    Subscription pinSet;
};

// The hold flag lives in its own shared object so that each world's store keeps its own flag;
// entries of held_ line up with worlds_ by index.
struct LockTestControl::Held {
    std::shared_ptr<bool> hold = std::make_shared<bool>(false);
};

LockTestControl::LockTestControl(QQmlEngine& engine, QString outputDir)
    : engine_(engine)
    , outputDir_(std::move(outputDir))
{
    // Starts with a world that has no PIN and no Windows Hello, so worlds_.back() and held_.back()
    // have an entry before any QML call.
    reset(false, false);
}

LockTestControl::~LockTestControl() = default;

void LockTestControl::reset(bool pinSet, bool windowsHello)
{
    // Dropping the watch ends the listener on the previous world, and pinStates starts empty for
    // the new one.
    watch_.reset();
    pinStates_.clear();
    emit pinStatesChanged();
    auto world = std::make_unique<test::LockWorld>(windowsHello);
    // In place of the world's own store: the same values behind reads that can be held back.
    auto held = std::make_shared<Held>();
    // Overridden after LockWorld's constructor; the holdable store wraps world->store, so
    // storedPinIs, attempts and setFailReads still see the same values.
    world->container.overrideWithValue(applock::keyStoreProvider,
        std::shared_ptr<KeyStore>(std::make_shared<HoldableKeyStore>(world->store, held->hold)));
    if (pinSet)
        test::await(world->lock()->setPin(QStringLiteral("2468")));
    setUpLockModule(engine_, world->container);
    // Earlier worlds are kept rather than replaced, because QML objects made against them still
    // use their containers.
    worlds_.push_back(std::move(world));
    held_.push_back(std::move(held));
    emit changed();
}

bool LockTestControl::unlocked() const
{
    return worlds_.back()->unlocked();
}

void LockTestControl::lock()
{
    worlds_.back()->relock();
}

void LockTestControl::unlock()
{
    worlds_.back()->unlock();
}

void LockTestControl::invalidatePinSet()
{
    worlds_.back()->container.invalidate(applock::pinSetProvider);
}

bool LockTestControl::storedPinIs(const QString& pin) const
{
    const auto& values = worlds_.back()->store->values;
    if (!values.contains(AppLock::kHashKey) || !values.contains(AppLock::kSaltKey))
        return false;
    // Recomputes the hash with the stored salt instead of calling verifyPin, so the check adds
    // nothing to the attempt counter.
    const QByteArray salt = QByteArray::fromBase64(values.value(AppLock::kSaltKey).toLatin1());
    return QString::fromLatin1(AppLock::pbkdf2(pin, salt, AppLock::kDefaultIterations).toBase64())
        == values.value(AppLock::kHashKey);
}

QString LockTestControl::attempts() const
{
    return worlds_.back()->store->values.value(AppLock::kAttemptsKey);
}

void LockTestControl::type(const QString& text)
{
    test::typeIntoFocusWindow(text);
}

bool LockTestControl::isPicture(const QString& path) const
{
    const QImage image(path);
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

void LockTestControl::watchPinSet()
{
    watch_ = std::make_unique<Watch>();
    // With fireImmediately the current state is recorded at once, and each later change appends
    // one more name.
    watch_->pinSet = worlds_.back()->container.listen(
        applock::pinSetProvider,
        [this](const di::AsyncValue<bool>& state) {
            QString name;
            // An error wins over loading; a state with no value yet counts as loading, and so does
            // a value that is being reloaded.
            if (state.hasError())
                name = QStringLiteral("error");
            else if (!state.hasValue() || state.loading)
                name = QStringLiteral("loading");
            else
                name = *state.value ? QStringLiteral("set") : QStringLiteral("not set");
            pinStates_.append(name);
            emit pinStatesChanged();
        },
        /*fireImmediately=*/true);
}

bool LockTestControl::holdReads() const
{
    return *held_.back()->hold;
}

void LockTestControl::setHoldReads(bool hold)
{
    *held_.back()->hold = hold;
    emit changed();
}

bool LockTestControl::failReads() const
{
    return worlds_.back()->store->failure.has_value();
}

void LockTestControl::setFailReads(bool fail)
{
    if (fail)
        worlds_.back()->store->failure = QStringLiteral("keyring locked");
    else
        worlds_.back()->store->failure.reset();
    emit changed();
}

bool LockTestControl::helloConfirms() const
{
    return worlds_.back()->hello->confirmation == WindowsHelloService::Confirmation::Success;
}

void LockTestControl::setHelloConfirms(bool confirms)
{
    // Only Success reads back as true, so helloConfirms is false for any other confirmation the
    // fake holds.
    worlds_.back()->hello->confirmation
        = confirms ? WindowsHelloService::Confirmation::Success : WindowsHelloService::Confirmation::Cancelled;
    emit changed();
}

int LockTestControl::prompts() const
{
    return int(worlds_.back()->hello->reasons.size());
}

LockQuickSetup::LockQuickSetup() = default;
LockQuickSetup::~LockQuickSetup() = default;

void LockQuickSetup::applicationAvailable()
{
    test::setUpQuickTestApplication();
}

void LockQuickSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    setUpUiModule(*engine);
    const QString out = QStringLiteral(BERVASTO_LOCK_RENDER_DIR);
    QDir().mkpath(out);
    auto control = std::make_unique<LockTestControl>(*engine, out);
    // Every QML test sees this object as lockTest; controls_ keeps it alive, since the context
    // property holds only a raw pointer.
    engine->rootContext()->setContextProperty(QStringLiteral("lockTest"), control.get());
    controls_.push_back(std::move(control));
}

} // namespace bervasto

QUICK_TEST_MAIN_WITH_SETUP(lock_quick_tests, bervasto::LockQuickSetup)
