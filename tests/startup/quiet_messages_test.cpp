// The program writes no log: what Qt, QML and the system opener would print at run time, with
// paths and record texts in it, reaches neither standard output nor standard error once the
// program's handler is in place. Shown on a child process's real output.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

struct ProbeRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString out;
    QString err;
};

ProbeRun probe(const QString& mode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Debug output as a developer's machine may have it on.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(BERVASTO_QUIET_PROBE), { mode });
    EXPECT_TRUE(child.waitForFinished(30000)) << mode.toStdString();
    return { child.exitCode(), child.exitStatus(), QString::fromUtf8(child.readAllStandardOutput()),
        QString::fromUtf8(child.readAllStandardError()) };
}

// What each kind of message carries: a path or a record's text (the last: the system opener's).
const char* const kMarks[]
    = { "debug /home/office", "info client-name", "warning /home/office", "critical client-name", "category",
          "console.log", "console.warn /home/office", "console.error", "print", "missing", "'file:///home/office" };

TEST(QuietMessagesTest, WithoutTheHandlerEveryKindOfMessageIsPrinted)
{
    // The probe reaches each message: without the program's handler Qt prints them all.
    const ProbeRun plain = probe(QStringLiteral("plain"));
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.contains(QStringLiteral("reached the end")));
    for (const char* mark : kMarks)
        EXPECT_TRUE(plain.err.contains(QString::fromUtf8(mark))) << mark << " not in: " << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains(QStringLiteral("secret-contract.pdf")));
}

TEST(QuietMessagesTest, TheProgramsHandlerPrintsNothing)
{
    const ProbeRun quiet = probe(QStringLiteral("quiet"));
    EXPECT_EQ(quiet.status, QProcess::NormalExit);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, QStringLiteral("reached the end\n"));
    EXPECT_EQ(quiet.err, QString());
}

TEST(QuietMessagesTest, AFatalMessageStillEndsTheProgramAndSaysNothing)
{
    const ProbeRun fatal = probe(QStringLiteral("quiet-fatal"));
    EXPECT_EQ(fatal.status, QProcess::CrashExit);
    EXPECT_FALSE(fatal.out.contains(QStringLiteral("reached the end")));
    EXPECT_FALSE(fatal.err.contains(QStringLiteral("secret")));
    EXPECT_FALSE(fatal.err.contains(QStringLiteral("/home/office")));
}

} // namespace
} // namespace bervasto
