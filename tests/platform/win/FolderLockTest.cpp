/*
 * Tests FolderLock, which takes an exclusive hold on a folder and retries until a stop condition
 * holds, reporting Held, Stopped or Unavailable. Stop conditions are callables built by After and
 * Never, which Acquire is expected to poll between retries. The tests check that holders exclude
 * each other, that a killed holder's lock is dropped by the system, that no file is left behind,
 * and that missing or non-folder paths are Unavailable.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/win/FolderLock.h"
#include "platform/win/Text.h"
#include "platform/win/UniqueDescriptor.h"
#include "tests/support/ReadOnlyMount.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A stop condition that holds once the time has passed.
auto After(std::chrono::milliseconds limit)
{
    return [deadline = Clock::now() + limit] { return Clock::now() >= deadline; };
}

// Never stops, so it is used only where the folder is expected to be free or unusable and Acquire
// must return without waiting.
auto Never()
{
    return [] { return false; };
}

std::wstring Wide(const std::filesystem::path& path)
{
    return Utf8ToWide(path.string());
}

TEST(FolderLock, ASecondHolderWaitsUntilTheFirstLetsGo)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.Path() / "other");
    auto first = std::make_unique<FolderLock>();
    // The test expects "." and folder.Path() to name the same folder, so the second holder must be
    // refused.
    ASSERT_EQ(first->Acquire(L".", Never()), FolderLock::Outcome::Held);

    FolderLock second;
    auto started = Clock::now();
    EXPECT_EQ(second.Acquire(Wide(folder.Path()).c_str(), After(300ms)), FolderLock::Outcome::Stopped);
    EXPECT_GE(Clock::now() - started, 300ms);
    // The wait may overshoot the 300ms limit by at most ten retry intervals.
    EXPECT_LT(Clock::now() - started, 300ms + 10 * std::chrono::milliseconds(FolderLock::kRetryIntervalMilliseconds));
    // Another folder is free all the while.
    FolderLock elsewhere;
    EXPECT_EQ(elsewhere.Acquire(L"other", Never()), FolderLock::Outcome::Held);

    // Destroying the first lock releases the hold, so the second acquirer must succeed well within
    // its 5s limit.
    first.reset();
    started = Clock::now();
    EXPECT_EQ(second.Acquire(L".", After(5s)), FolderLock::Outcome::Held);
    EXPECT_LT(Clock::now() - started, 1s);
}

TEST(FolderLock, AKilledHolderLetsTheFolderGo)
{
    TemporaryFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    UniqueDescriptor reader(ready[0]);
    UniqueDescriptor writer(ready[1]);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only calls that are safe after a fork: another process holds the folder until killed.
        int descriptor = ::open(".", O_RDONLY | O_DIRECTORY);
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(writer.Get(), "x", 1);
        for (;;)
            ::pause();
    }
    // With the parent's writer closed, a child that exits early leaves no writer, so read returns
    // 0 and the assert fails instead of hanging.
    writer.Reset();
    char byte = 0;
    ASSERT_EQ(::read(reader.Get(), &byte, 1), 1);
    reader.Reset();

    FolderLock lock;
    // FolderLock is expected to contend with the child's plain flock on the folder.
    EXPECT_EQ(lock.Acquire(L".", After(300ms)), FolderLock::Outcome::Stopped);
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    auto killed = Clock::now();
    EXPECT_EQ(lock.Acquire(L".", After(5s)), FolderLock::Outcome::Held);
    EXPECT_LT(Clock::now() - killed, 1s);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // no file of the lock's own
}

TEST(FolderLock, AFolderThatRefusesWritesIsHeldAndAMissingOneIsUnavailable)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.Path() / "read-only");
    ReadOnlyMount readOnly(folder.Path() / "read-only");
    if (readOnly.Mounted()) {
        FolderLock lock;
        // Holding a folder that refuses writes fits the lock creating no file of its own.
        EXPECT_EQ(lock.Acquire(L"read-only", Never()), FolderLock::Outcome::Held);
    }

    FolderLock missing;
    EXPECT_EQ(missing.Acquire(L"missing", Never()), FolderLock::Outcome::Unavailable);
    folder.WriteFile("file", "not a folder");
    FolderLock file;
    EXPECT_EQ(file.Acquire(L"file", Never()), FolderLock::Outcome::Unavailable);
    // The skip comes last so that the missing-folder and file checks still run.
    if (!readOnly.Mounted())
        GTEST_SKIP() << "mounting is not permitted here: the read-only folder was not tried";
}

}  // namespace
