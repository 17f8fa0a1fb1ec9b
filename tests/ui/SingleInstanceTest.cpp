// SPDX-License-Identifier: GPL-3.0-or-later
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>

#include "support/TempDrives.h"
#include "ui/QtTestSupport.h"
#include "ui/main/SingleInstance.h"

#ifndef BRACKENSHADE_PROGRAM
#error "BRACKENSHADE_PROGRAM must name the program file"
#endif

namespace bs::test {
namespace {

// With both instances using one configuration directory, the first's FindRunningInstance returns
// false and the second's returns true. The second's call makes the first emit RaiseRequested,
// which the spy counts.
TEST(SingleInstanceTest, ASecondInstanceAsksTheFirstToComeForward) {
    TempDrives drives({'C'});
    std::filesystem::create_directories(drives.ConfigDir());
    LinuxPlatform& platform = drives.Platform();

    TSingleInstance first(platform, drives.ConfigDir());
    ASSERT_FALSE(first.FindRunningInstance());
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);

    {
        TSingleInstance second(platform, drives.ConfigDir());
        EXPECT_TRUE(second.FindRunningInstance());
    }
    // The signal comes through the event loop, not during the second's call, so the count is
    // polled for up to 3000 ms rather than checked at once.
    ASSERT_TRUE(WaitUntil([&] { return raised.count() == 1; }, 3000));

    // Another configuration is another instance.
    const std::string otherDir = drives.Root() + "/other-config";
    std::filesystem::create_directories(otherDir);
    TSingleInstance other(platform, otherDir);
    EXPECT_FALSE(other.FindRunningInstance());
    EXPECT_NE(TSingleInstance::InstanceKey(otherDir),
              TSingleInstance::InstanceKey(drives.ConfigDir()));
    // rfind with position 0 returns 0 only when the key starts with kInstanceName, so this checks
    // that the key keeps that prefix whatever the directory.
    EXPECT_EQ(TSingleInstance::InstanceKey(otherDir).rfind(kInstanceName, 0), 0u);
}

class TwoProcessesTest : public ::testing::Test {
protected:
    // The private runtime directory, with owner-only permissions, becomes each child's
    // XDG_RUNTIME_DIR, so every launch in one test looks for the same socket and lock files there.
    TwoProcessesTest() {
        std::filesystem::create_directories(drives.ConfigDir());
        runtime = drives.Root() + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    void Launch(QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen lets the program run without a display. BRACKENSHADE_CONFIG_DIR points every
        // child at this test's configuration, so their instance keys match.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BRACKENSHADE_CONFIG_DIR"),
                   QString::fromStdString(drives.ConfigDir()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
        env.remove(QStringLiteral("BRACKENSHADE_SCREENSHOT_DIR"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(BRACKENSHADE_PROGRAM), {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // The running instance listens once its socket exists.
    bool WaitForListener() {
        // The socket is named runtime/<instance key>.socket, built from the same configuration
        // directory that Launch passes to the child.
        const QString socket = QString::fromStdString(
            runtime + "/" + TSingleInstance::InstanceKey(drives.ConfigDir()) + ".socket");
        return WaitUntil([&] { return QFileInfo::exists(socket); }, 10000);
    }

    // Kills only a process that is still running. waitForFinished then reaps it before the
    // QProcess is destroyed.
    static void Stop(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    TempDrives drives{'C'};
    std::string runtime;
};

TEST_F(TwoProcessesTest, TheSecondStartEndsAtOnceWithExitCode0) {
    QProcess first;
    Launch(first);
    ASSERT_TRUE(WaitForListener());

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    Launch(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The clock includes the second's startup, so 5000 ms bounds the whole run, not just the
    // exchange with the first.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST_F(TwoProcessesTest, ALockLeftByACrashedInstanceDoesNotKeepTheProgramFromStarting) {
    QProcess crashed;
    Launch(crashed);
    ASSERT_TRUE(WaitForListener());
    ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
    ASSERT_TRUE(crashed.waitForFinished(5000));
    // Its lock file and socket are still there.
    ASSERT_TRUE(std::filesystem::exists(
        runtime + "/" + TSingleInstance::InstanceKey(drives.ConfigDir()) + ".lock"));

    QProcess next;
    Launch(next);
    // A false return means the process is still running after 2000 ms. The stale lock did not make
    // it treat itself as a second instance.
    EXPECT_FALSE(next.waitForFinished(2000)); // it runs: it is the only instance now
    EXPECT_EQ(next.state(), QProcess::Running);
    // And it answers the next start in its turn.
    QProcess third;
    Launch(third);
    // The third exits with 0, so the new instance has taken over answering later starts.
    ASSERT_TRUE(third.waitForFinished(10000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(next.state(), QProcess::Running);
    Stop(next);
}

} // namespace
} // namespace bs::test
