// The module's channel clients against the real plug-ins (in this process, over a channel hub),
// and the secure key store against a fake secure-storage handler.

#include "accent_color/accent_color_plugin.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/protocol/channels.h"
#include "core/platform/accent_color_client.h"
#include "core/platform/file_selector_client.h"
#include "core/platform/secure_key_store.h"
#include "core/platform/time_zone_client.h"
#include "core/platform/url_launcher_client.h"
#include "core/platform/windows_hello_client.h"
#include "core/security/local_biometric_auth.h"
#include "file_selector/file_selector_plugin.h"
#include "support/run.h"
#include "time_zone/time_zone_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "windows_hello/windows_hello_plugin.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bervasto;
using namespace bervasto::channels;
using bervasto::test::await;
using bervasto::test::spinUntil;

namespace {

// Each test gets a new hub. Plug-ins are built on its platform side and clients on its module
// side, and calls between them stay inside this process.
class PlatformTest : public ::testing::Test {
protected:
    ChannelHub hub;
};

TEST_F(PlatformTest, TimeZoneIsTheSystemsOrUtc)
{
    plugins::TimeZonePlugin plugin(hub.platform(), nullptr);
    const QString zone = await(platform::TimeZoneClient(hub.module()).localTimeZone());
    const QByteArray system = QTimeZone::systemTimeZoneId();
    // The expected zone comes from Qt's system time zone id, or "UTC" when that id is empty.
    EXPECT_EQ(zone, system.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(system));
}

TEST_F(PlatformTest, ThisPlatformHasNoAccentColour)
{
    plugins::AccentColorPlugin plugin(hub.platform(), nullptr);
    EXPECT_EQ(await(platform::AccentColorClient(hub.module()).accentColor()), std::nullopt);
}

// 0xff336699 is read as ARGB (alpha ff, red 33, green 66, blue 99). A null answer means no colour.
// A string answer and -1 both make the client throw CodecException instead of returning a colour.
TEST_F(PlatformTest, AccentColourAnswersAreChecked)
{
    struct Case {
        QVariant answer;
        std::optional<QColor> colour;
        bool fails;
    };
    for (const Case& c :
        { Case { qint64(0xff336699), QColor::fromRgba(0xff336699), false }, Case { QVariant(), std::nullopt, false },
            Case { QStringLiteral("blue"), std::nullopt, true }, Case { qint64(-1), std::nullopt, true } }) {
        MethodChannel(hub.platform(), QString::fromLatin1(protocol::accent_color::channel))
            .setMethodCallHandler([&c](const MethodCall&, const MethodReply& reply) { reply.success(c.answer); });
        if (c.fails) {
            EXPECT_THROW(await(platform::AccentColorClient(hub.module()).accentColor()), CodecException);
        } else {
            EXPECT_EQ(await(platform::AccentColorClient(hub.module()).accentColor()), c.colour);
        }
    }
}

// With no Windows Hello plug-in support, the client reports no device and no enrolled kinds, and
// confirmUser throws. LocalBiometricAuth turns this into false answers rather than passing the
// exception on.
TEST_F(PlatformTest, ThisPlatformHasNoWindowsHello)
{
    plugins::WindowsHelloPlugin plugin(hub.platform(), nullptr);
    auto client = std::make_shared<platform::WindowsHelloClient>(hub.module());
    EXPECT_FALSE(await(client->isDeviceSupported()));
    EXPECT_TRUE(await(client->enrolledKinds()).isEmpty());
    EXPECT_THROW(await(client->confirmUser(QStringLiteral("افتح Bervasto"))), PlatformException);
    // The lock sees no biometric way in, and no failure.
    LocalBiometricAuth auth(client);
    EXPECT_FALSE(await(auth.isAvailable()));
    EXPECT_FALSE(await(auth.authenticate(QStringLiteral("افتح Bervasto"))));
}

TEST_F(PlatformTest, WindowsHelloOutcomesAndTheReasonCrossTheChannel)
{
    using C = WindowsHelloService::Confirmation;
    // Each raw answer and the outcome it must map to. An unknown string and a null answer both map
    // to Error.
    const std::pair<QVariant, C> cases[] = { { QStringLiteral("success"), C::Success },
        { QStringLiteral("failed"), C::Failed }, { QStringLiteral("cancelled"), C::Cancelled },
        { QStringLiteral("other"), C::Error }, { QVariant(), C::Error } };
    // No structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : cases) {
        const QVariant& answer = entry.first;
        const C expected = entry.second;
        QString reason;
        MethodChannel(hub.platform(), QString::fromLatin1(protocol::windows_hello::channel))
            .setMethodCallHandler([&](const MethodCall& call, const MethodReply& reply) {
                // Records the "reason" entry of the call's argument map, so the test can check
                // that the client sends the prompt text under that key.
                reason = call.arguments.toMap().value(QStringLiteral("reason")).toString();
                reply.success(answer);
            });
        EXPECT_EQ(
            await(platform::WindowsHelloClient(hub.module()).confirmUser(QStringLiteral("افتح Bervasto"))), expected);
        EXPECT_EQ(reason, QStringLiteral("افتح Bervasto"));
    }
}

// Stands in for the system's opener: QDesktopServices hands it what it would open.
class Opener : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in order. Tests clear it before each case.
    QList<QUrl> opened;
public slots: // NOLINT(readability-redundant-access-specifiers): moc finds slots by this section.
    // The slot's name must match the "open" string given to setUrlHandler, because Qt finds the
    // slot by that name.
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(PlatformTest, UrlLauncherOpensOnlyWhatItShould)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    // A real empty file and a symbolic link to it. Only the file itself may be opened.
    ASSERT_TRUE(QFile::link(file, link));

    Opener opener;
    const QStringList schemes { QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto"),
        QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ftp"), QStringLiteral("smb") };
    // Handlers are set for the refused schemes too. That way a refused URL that still reached
    // QDesktopServices would be counted in opened.
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &opener, "open");
    plugins::UrlLauncherPlugin plugin(hub.platform(), nullptr);
    const platform::UrlLauncherClient client(hub.module());

    struct Case {
        QString url;
        bool opens;
    };
    const QList<Case> cases {
        { QStringLiteral("https://example.com/updates?x=1"), true },
        { QStringLiteral("http://example.com"), true },
        { QStringLiteral("mailto:office@example.com"), true },
        { QUrl::fromLocalFile(file).toString(), true },
        { QStringLiteral("https://"), false },
        { QStringLiteral("javascript:alert(1)"), false },
        { QStringLiteral("ftp://example.com/x"), false },
        { QStringLiteral("smb://server/share"), false },
        { QStringLiteral("relative/path"), false },
        { QUrl::fromLocalFile(dir.path()).toString(), false },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.pdf"))).toString(), false },
        { QUrl::fromLocalFile(link).toString(), false },
    };
    for (const Case& c : cases) {
        opener.opened.clear();
        EXPECT_EQ(await(client.launch(QUrl(c.url))), c.opens) << c.url.toStdString();
        // Checks that the launcher's answer matches what actually reached the handler: one URL
        // when it opens, none when it refuses.
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0) << c.url.toStdString();
    }
    // Removes the handlers so later tests use the system's own opening path.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// The opening path of the system itself, no handler in between: with no program on the PATH that
// opens a file the launcher answers false (the documents section's "nothing opens it" note). On the
// desktop's platform a stub opener on the PATH is handed the file, so the false is the PATH's.
TEST_F(PlatformTest, UrlLauncherWithNoOpenerOnThePathAnswersFalse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("مذكرة.odt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString opened = dir.filePath(QStringLiteral("opened"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile stub(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub writes its first argument into the "opened" file. The existence of that file
        // then shows whether an opener ran.
        stub.write("#!/bin/sh\necho \"$1\" >\"" + QFile::encodeName(opened) + "\"\n");
        stub.close();
        ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    plugins::UrlLauncherPlugin plugin(hub.platform(), nullptr);
    const platform::UrlLauncherClient client(hub.module());
    const QByteArray path = qgetenv("PATH");

    // An empty PATH leaves no program to open the file. PATH is restored before the checks, so a
    // failing check does not leave it empty for later tests.
    qputenv("PATH", QByteArray(""));
    const bool withNone = await(client.launch(QUrl::fromLocalFile(file)));
    qputenv("PATH", path);
    EXPECT_FALSE(withNone);
    EXPECT_FALSE(QFile::exists(opened));

    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        qputenv("PATH", QFile::encodeName(bin));
        const bool withStub = await(client.launch(QUrl::fromLocalFile(file)));
        qputenv("PATH", path);
        EXPECT_TRUE(withStub);
        // The stub runs as its own process, so its file may appear only after launch answers.
        EXPECT_TRUE(spinUntil([&] { return QFile::exists(opened); }));
    }
}

TEST_F(PlatformTest, UrlLauncherNeedsAUrlText)
{
    plugins::UrlLauncherPlugin plugin(hub.platform(), nullptr);
    try {
        // The raw channel is called directly with an integer url. This sends an argument the
        // client's QUrl signature cannot express, and the plug-in must answer "bad_arguments".
        await(MethodChannel(hub.module(), QString::fromLatin1(protocol::url_launcher::channel))
                  .call(QStringLiteral("launch"), QVariantMap { { QStringLiteral("url"), 5 } }));
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("bad_arguments"));
    }
}

TEST(FileSelectorFilters, AreBuiltFromLabelsAndExtensions)
{
    const auto group = [](const QString& label, const QStringList& extensions) {
        return QVariant(
            QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("extensions"), extensions } });
    };
    // Each group becomes "label (*.ext …)" with a leading dot removed, so "png" and ".jpg" give
    // "*.png *.jpg".
    EXPECT_EQ(plugins::FileSelectorPlugin::nameFilters(
                  { group(QStringLiteral("صور"), { QStringLiteral("png"), QStringLiteral(".jpg") }) }),
        QStringList { QStringLiteral("صور (*.png *.jpg)") });
    // Pattern characters, paths and empties are dropped; a group left empty goes.
    EXPECT_EQ(plugins::FileSelectorPlugin::nameFilters({ group(QStringLiteral("x"),
                  { QStringLiteral("*"), QStringLiteral("a b"), QStringLiteral("../db"), QString() }) }),
        QStringList {});
    // Parentheses are removed from the label, so "(db)" becomes "db".
    EXPECT_EQ(plugins::FileSelectorPlugin::nameFilters({ group(QStringLiteral("(db)"), { QStringLiteral("db") }) }),
        QStringList { QStringLiteral("db (*.db)") });
    // An empty label is replaced by the patterns themselves.
    EXPECT_EQ(plugins::FileSelectorPlugin::nameFilters({ group(QString(), { QStringLiteral("db") }) }),
        QStringList { QStringLiteral("*.db (*.db)") });
}

class FileSelectorTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The plug-in is made after the base set-up. The empty scan.png gives the dialog a real
        // file to select, and the QFile closes when SetUp returns.
        plugin = std::make_unique<plugins::FileSelectorPlugin>(hub.platform(), nullptr);
        QFile f(dir.filePath(QStringLiteral("scan.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFileDialog* waitForDialog()
    {
        // Waits until the plug-in holds a visible dialog. The wait's result is not checked, so
        // callers assert the returned pointer is not null.
        spinUntil([&]() { return plugin->dialog() && plugin->dialog()->isVisible(); });
        return plugin->dialog();
    }
    // Moves the task into await, so a task can be finished only once.
    static std::optional<QString> finish(QCoro::Task<std::optional<QString>>& task) { return await(std::move(task)); }

    QTemporaryDir dir;
    std::unique_ptr<plugins::FileSelectorPlugin> plugin;
    platform::FileSelectorClient client { hub.module() };
};

TEST_F(FileSelectorTest, OpenGivesTheChosenFileOrNothingWhenCancelled)
{
    // The same dialog is driven twice: once accepted, once rejected.
    for (const bool accept : { true, false }) {
        auto task = client.openFile({ QStringLiteral("اختر صورة"), dir.path(),
            { { QStringLiteral("صور"), { QStringLiteral("png"), QStringLiteral("jpg") } } } });
        QFileDialog* dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("اختر صورة"));
        EXPECT_EQ(dialog->nameFilters(), QStringList { QStringLiteral("صور (*.png *.jpg)") });
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // Typed as a user would (a visible dialog keeps what the user types over selectFile()).
        const QString scan = dir.filePath(QStringLiteral("scan.png"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("scan.png"));
        EXPECT_EQ(dialog->selectedFiles(), QStringList { scan });
        if (accept)
            static_cast<QDialog*>(dialog)->accept();
        else
            dialog->reject();
        const auto result = finish(task);
        if (accept)
            EXPECT_EQ(result, std::optional<QString>(dir.filePath(QStringLiteral("scan.png"))));
        else
            EXPECT_EQ(result, std::nullopt);
        // Waits until the plug-in has released its dialog. Otherwise the next openFile would be
        // refused as "busy", as OneDialogAtATime shows.
        spinUntil([&]() { return !plugin->dialog(); });
    }
}

TEST_F(FileSelectorTest, SaveSuggestsOnlyAFileNameInTheGivenFolder)
{
    // The suggested name carries "../../elsewhere/". Accepted untouched, the result is only the
    // name's last part inside the given folder.
    auto task = client.getSavePath({ QStringLiteral("حفظ النسخة الاحتياطية"), dir.path(),
        QStringLiteral("../../elsewhere/bervasto-backup-2024-01-02.db"), {} });
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("حفظ النسخة الاحتياطية"));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(finish(task), std::optional<QString>(dir.filePath(QStringLiteral("bervasto-backup-2024-01-02.db"))));
}

// The dialog's own texts in Arabic, each with room to show whole: the type column's names, the
// buttons, and the filter by its label (its patterns would scramble the right-to-left line).
TEST_F(FileSelectorTest, ArabicTextsShowWhole)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("المستندات")));
    auto task = client.openFile({ QStringLiteral("اختر صورة"), dir.path(),
        { { QStringLiteral("صور"), { QStringLiteral("png"), QStringLiteral("jpg") } } } });
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    // With details hidden, the type combo shows only the label "صور" and not its patterns.
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), QStringLiteral("صور"));
    ASSERT_NE(dialog->iconProvider(), nullptr);
    // The icon provider names a folder "مجلد" and a file "ملف" followed by its extension.
    EXPECT_EQ(
        dialog->iconProvider()->type(QFileInfo(dir.filePath(QStringLiteral("المستندات")))), QStringLiteral("مجلد"));
    EXPECT_EQ(
        dialog->iconProvider()->type(QFileInfo(dir.filePath(QStringLiteral("scan.png")))), QStringLiteral("ملف png"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_FALSE(buttons->buttons().isEmpty());
    // Once the dialog has laid itself out.
    spinUntil([&]() { return dialog->layout()->geometry().width() > 0; }, 3000);
    for (QAbstractButton* button : buttons->buttons()) {
        // The '&' mnemonic marker is removed before measuring. The label must fit with 16 px to
        // spare.
        const QString label = QString(button->text()).remove(QLatin1Char('&'));
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(label) + 16) << label.toStdString();
        // Whole inside the dialog, not cut at its edge.
        const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(inDialog))
            << label.toStdString() << " at " << inDialog.x() << "," << inDialog.y() << " " << inDialog.width() << "x"
            << inDialog.height() << " in " << dialog->width() << "x" << dialog->height();
    }
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
    dialog->reject();
    EXPECT_EQ(finish(task), std::nullopt);
}

// While one dialog is open, a second openFile throws PlatformException "busy". Cancelling the
// first still ends it with no path.
TEST_F(FileSelectorTest, OneDialogAtATime)
{
    auto first = client.openFile({});
    QFileDialog* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    try {
        await(client.openFile({}));
        FAIL() << "a second dialog opened";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("busy"));
    }
    dialog->reject();
    EXPECT_EQ(finish(first), std::nullopt);
}

TEST_F(FileSelectorTest, ADialogLeftOpenAtShutdownEndsAsCancelled)
{
    auto task = client.openFile({});
    ASSERT_NE(waitForDialog(), nullptr);
    // Destroying the plug-in with its dialog open must still end the pending task, and it ends
    // with no path.
    plugin.reset();
    EXPECT_EQ(finish(task), std::nullopt);
}

// The key store over a fake secure-storage handler.
class SecureKeyStoreTest : public PlatformTest {
protected:
    // Installs a handler on the secure-storage channel that records each call in calls and then
    // hands the call to the test's handler.
    void answer(const std::function<void(const MethodCall&, const MethodReply&)>& handler)
    {
        MethodChannel(hub.platform(), QString::fromLatin1(protocol::secure_storage::channel))
            .setMethodCallHandler([this, handler](const MethodCall& call, const MethodReply& reply) {
                calls.append(call);
                handler(call, reply);
            });
    }
    QList<MethodCall> calls;
    // Built after hub, which is in the base class, so hub.module() already exists here.
    SecureKeyStore store { hub.module() };
};

TEST_F(SecureKeyStoreTest, SendsTheKeyAndValue)
{
    answer([](const MethodCall&, const MethodReply& reply) { reply.success(); });
    await(store.write(QStringLiteral("db_key"), QStringLiteral("secret")));
    await(store.remove(QStringLiteral("db_key")));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QStringLiteral("write"));
    EXPECT_EQ(calls[0].arguments,
        QVariant(QVariantMap { { QStringLiteral("key"), QStringLiteral("db_key") },
            { QStringLiteral("value"), QStringLiteral("secret") } }));
    // Removal goes out as the method "delete" with only the key.
    EXPECT_EQ(calls[1].method, QStringLiteral("delete"));
    EXPECT_EQ(calls[1].arguments, QVariant(QVariantMap { { QStringLiteral("key"), QStringLiteral("db_key") } }));
}

struct ReadCase {
    const char* name;
    std::function<void(const MethodReply&)> reply; // null: no plug-in at all
    std::optional<QString> value;
    QString errorCode; // empty: no error
};

// Each ReadCase is run as its own named test through GetParam.
class SecureKeyStoreReadTest : public SecureKeyStoreTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(SecureKeyStoreReadTest, OnlyNoSuchEntryReadsAsAbsent)
{
    const ReadCase& c = GetParam();
    // With no reply function, no handler is installed. That is how the "no_plugin" case gets the
    // code "missing".
    if (c.reply)
        answer([&c](const MethodCall&, const MethodReply& reply) { c.reply(reply); });
    if (c.errorCode.isEmpty()) {
        EXPECT_EQ(await(store.read(QStringLiteral("db_key"))), c.value);
        return;
    }
    try {
        await(store.read(QStringLiteral("db_key")));
        FAIL() << "no error";
    } catch (const SecureStoreException& e) {
        EXPECT_EQ(e.code(), c.errorCode);
        // The error message must name the key in double quotes.
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("\"db_key\""));
    }
}

// A success with a text returns it, even an empty text. A success with no value reads as absent.
// Error codes from the handler pass through, no handler gives "missing", and a non-text value
// gives "failed". Each test is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, SecureKeyStoreReadTest,
    ::testing::Values(
        ReadCase { "value", [](const MethodReply& r) { r.success(QStringLiteral("v")); }, QStringLiteral("v"), {} },
        ReadCase { "empty_value_is_present", [](const MethodReply& r) { r.success(QString()); }, QString(), {} },
        ReadCase { "absent", [](const MethodReply& r) { r.success(); }, std::nullopt, {} },
        ReadCase { "locked",
            [](const MethodReply& r) { r.error(QStringLiteral("locked"), QStringLiteral("The keyring is locked")); },
            std::nullopt, QStringLiteral("locked") },
        ReadCase { "unavailable",
            [](const MethodReply& r) { r.error(QStringLiteral("unavailable"), QStringLiteral("none")); }, std::nullopt,
            QStringLiteral("unavailable") },
        ReadCase { "no_plugin", nullptr, std::nullopt, QStringLiteral("missing") },
        ReadCase { "not_a_text", [](const MethodReply& r) { r.success(5); }, std::nullopt, QStringLiteral("failed") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "platform_test.moc"
