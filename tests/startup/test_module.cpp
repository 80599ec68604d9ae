// The application module of the test bundle: the shipped entry point, then the update feed a test
// names through BERVASTO_TEST_FEED_URL (an https address) and BERVASTO_TEST_FEED_CA_FILE (the PEM
// authority of its certificate, trusted beside the system's). Without them there is no feed, so
// a run under test asks nothing of the network.

#include "app/startup/application.h"
#include "bervasto/module.h"
#include "features/updates/application/update_providers.h"
#include "features/updates/application/update_service.h"

#include <QFile>
#include <QSslCertificate>

#include <cstdio>

// The shipped app/main.cpp, built into this module with its entry point renamed to this.
extern "C" int bervasto_shipped_module_main(bervasto::engine::ModuleContext& context);

namespace {

std::shared_ptr<const bervasto::UpdateService> testFeed()
{
    using bervasto::UpdateService;
    std::optional<QSslConfiguration> tls;
    const QString caFile = qEnvironmentVariable("BERVASTO_TEST_FEED_CA_FILE");
    if (QFile file(caFile); !caFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        tls = QSslConfiguration::defaultConfiguration();
        tls->addCaCertificates(QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    }
    return std::make_shared<const UpdateService>(qEnvironmentVariable("BERVASTO_TEST_FEED_URL"),
        UpdateService::kDeadline, UpdateService::kMaxBody, std::move(tls));
}

} // namespace

BERVASTO_MODULE_ENTRY
{
    const int result = bervasto_shipped_module_main(context);
    if (result != 0)
        return result;
    // Start-up has only begun: nothing has asked for the update check yet.
    auto* application = context.scope()->findChild<bervasto::Application*>(QString(), Qt::FindDirectChildrenOnly);
    if (!application) {
        std::fprintf(stderr, "bervasto: the test module found no application\n");
        return 1;
    }
    application->container().overrideWithValue(bervasto::updateServiceProvider, testFeed());
    return 0;
}
