// One running program per profile: the lock and the socket in a private folder.

#include "app/startup/single_instance.h"
#include "support/run.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace bervasto {
namespace {

using Claim = SingleInstance::Claim;

// A later start runs in a process of its own; here, a thread of its own with its own objects.
Claim claimElsewhere(const QString& folder, const QString& profile)
{
    std::promise<Claim> result;
    std::thread later([&] {
        SingleInstance instance(folder, profile);
        result.set_value(instance.claim());
    });
    std::future<Claim> claim = result.get_future();
    // The running program answers on its event loop.
    test::spinUntil([&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    later.join();
    return claim.get();
}

TEST(SingleInstanceTest, ALaterStartOnTheSameProfileAsksTheRunningOneToShowItself)
{
    QTemporaryDir folder;
    SingleInstance running(folder.path(), QStringLiteral("/home/a/Documents/bervasto.db"));
    ASSERT_EQ(running.claim(), Claim::primary);
    int shown = 0;
    QObject::connect(&running, &SingleInstance::activationRequested, [&] { ++shown; });

    EXPECT_EQ(claimElsewhere(folder.path(), QStringLiteral("/home/a/Documents/bervasto.db")), Claim::handedOver);
    EXPECT_TRUE(test::spinUntil([&] { return shown == 1; }));
    // Another profile is another program.
    EXPECT_EQ(claimElsewhere(folder.path(), QStringLiteral("/home/b/Documents/bervasto.db")), Claim::primary);
    // Only files private to the user are left in the folder.
    for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        EXPECT_FALSE(file.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup))
            << file.fileName().toStdString();
    }
}

TEST(SingleInstanceTest, ARunningProgramThatDoesNotAnswerIsReported)
{
    QTemporaryDir folder;
    const QString profile = QStringLiteral("/p/bervasto.db");
    // The lock held by a live process that does not listen (hung, or still starting).
    QLockFile held(SingleInstance::lockPath(folder.path(), profile));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(folder.path(), profile);
    EXPECT_EQ(later.claim(), Claim::unreachable);
    EXPECT_FALSE(later.problem().isEmpty());
    // Once the holder has gone, the next start is the running program.
    held.unlock();
    SingleInstance next(folder.path(), profile);
    EXPECT_EQ(next.claim(), Claim::primary);
}

} // namespace
} // namespace bervasto
