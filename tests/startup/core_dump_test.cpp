// The host turns core dumps off for its process: a crash afterwards writes no core, whatever the
// limit it was started with. Each crash happens in a child process of the test.

#include "host/linux/no_core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Crash {
    int status = 0;
    int dumpable = -1; // PR_GET_DUMPABLE just before the crash
    long long coreLimit = -1; // the soft core limit then
    bool fileLeft = false; // anything written into the child's working folder
};

// A child with the largest core limit it may have, in an empty folder of its own, that turns core
// dumps off (or not) and then crashes with SIGSEGV.
Crash crashAChild(bool turnOff)
{
    char dirTemplate[] = "/tmp/bervasto-core-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    EXPECT_NE(dir, nullptr);
    int seen[2];
    EXPECT_EQ(pipe(seen), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(seen[0]);
        rlimit limit {};
        getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
        if (chdir(dir) != 0)
            _exit(2);
        if (turnOff && !bervasto::host::disableCoreDumps())
            _exit(3);
        getrlimit(RLIMIT_CORE, &limit);
        const long long report[2] = { prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
            limit.rlim_cur == RLIM_INFINITY ? -2LL : static_cast<long long>(limit.rlim_cur) };
        if (write(seen[1], report, sizeof report) != sizeof report)
            _exit(4);
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
        _exit(5);
    }
    close(seen[1]);
    Crash crash;
    long long report[2] = { -1, -1 };
    EXPECT_EQ(read(seen[0], report, sizeof report), ssize_t(sizeof report));
    close(seen[0]);
    crash.dumpable = int(report[0]);
    crash.coreLimit = report[1];
    EXPECT_EQ(waitpid(child, &crash.status, 0), child);
    crash.fileLeft = !std::filesystem::is_empty(dir);
    std::filesystem::remove_all(dir);
    return crash;
}

TEST(CoreDumps, ACrashAfterTheHostTurnedThemOffWritesNoCore)
{
    // Without the host's step, the same crash writes a core where the machine writes cores at all
    // (the flag and the limit checked below say it without one).
    const Crash before = crashAChild(false);
    ASSERT_TRUE(WIFSIGNALED(before.status) && WTERMSIG(before.status) == SIGSEGV) << before.status;
    EXPECT_EQ(before.dumpable, 1);
    if (!WCOREDUMP(before.status))
        std::cout << "NOTE: this machine writes no core for a crash even without the host's step\n";

    const Crash crash = crashAChild(true);
    ASSERT_TRUE(WIFSIGNALED(crash.status)) << "exit code " << WEXITSTATUS(crash.status);
    EXPECT_EQ(WTERMSIG(crash.status), SIGSEGV);
    EXPECT_EQ(crash.dumpable, 0);
    EXPECT_EQ(crash.coreLimit, 0);
    EXPECT_FALSE(WCOREDUMP(crash.status));
    EXPECT_FALSE(crash.fileLeft);
}

} // namespace
