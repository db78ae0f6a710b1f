// The single-instance lock: one holder at a time, and never a place that
// another user could have prepared.
#include "app/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/kernel/temp_dir.h"

namespace {

using State = petal::InstanceLock::State;
namespace fs = std::filesystem;

// Another user's id; the tests run as root, who can give a directory away.
constexpr uid_t kOtherUser = 54321;

// Checks who gets the lock while an earlier holder lives, and which prepared directories
// AcquireInstanceLock refuses. The fixture gives each test its own temporary directory, passed as
// the base under which lockDir is expected; the other argument is the runtime directory, null
// where the fallback is wanted. A lock lasts as long as the descriptor in the returned
// InstanceLock, so the tests hold or drop that descriptor to play a running or an ended instance.
class InstanceLockTest : public ::testing::Test {
protected:
    std::string lockDir() const { return tmp_ / ("petal-" + std::to_string(geteuid())); }

    kernel_test::TempDir tmp_;
};

TEST_F(InstanceLockTest, TheFirstHoldsTheLockAndASecondSeesIt) {
    petal::InstanceLock first = petal::AcquireInstanceLock(nullptr, tmp_.path());
    ASSERT_EQ(first.state, State::Acquired) << first.why;
    struct stat st;
    ASSERT_EQ(lstat(lockDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Both calls come from one process, so the lock must conflict between two opens of the file; a
    // POSIX record lock would let the second call through.
    EXPECT_EQ(petal::AcquireInstanceLock(nullptr, tmp_.path()).state, State::HeldByAnother);
    first.fd = layer::host::UniqueFd();  // the first instance ends
    EXPECT_EQ(petal::AcquireInstanceLock(nullptr, tmp_.path()).state, State::Acquired);
}

TEST_F(InstanceLockTest, TheRuntimeDirectoryIsUsedWhenSetAndAbsolute) {
    std::string runtime = tmp_ / "run";
    fs::create_directory(runtime);
    petal::InstanceLock first = petal::AcquireInstanceLock(runtime.c_str(), tmp_.path());
    ASSERT_EQ(first.state, State::Acquired) << first.why;
    EXPECT_TRUE(fs::exists(runtime + "/petal.lock"));
    EXPECT_FALSE(fs::exists(lockDir()));
    EXPECT_EQ(petal::AcquireInstanceLock(runtime.c_str(), tmp_.path()).state, State::HeldByAnother);
    // A relative value is no runtime directory.
    EXPECT_EQ(petal::AcquireInstanceLock("run", tmp_.path()).state, State::Acquired);
}

TEST_F(InstanceLockTest, APlaceAnotherUserCouldHavePreparedIsNotTrusted) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> plant;
    };
    // Lives outside the lambda, since closing the descriptor would release the planted lock before
    // the call under test.
    layer::host::UniqueFd planted;
    const Case cases[] = {
        {"another user's directory, its lock held",
         [&planted](const std::string& dir) {
             fs::create_directory(dir);
             chmod(dir.c_str(), 0700);
             planted = layer::host::UniqueFd(open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
             ASSERT_TRUE(planted);
             ASSERT_EQ(flock(planted.get(), LOCK_EX), 0);
             ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
         }},
        {"a directory open to others",
         [](const std::string& dir) {
             fs::create_directory(dir);
             // create_directory is subject to the umask; chmod sets the bits exactly.
             chmod(dir.c_str(), 0777);
         }},
        {"a symbolic link to a directory of ours",
         [this](const std::string& dir) {
             std::string real = tmp_ / "real";
             fs::create_directory(real);
             // The target has our owner and mode 0700, so the link alone must cause the refusal.
             chmod(real.c_str(), 0700);
             fs::create_directory_symlink(real, dir);
         }},
        {"a regular file", [](const std::string& dir) { kernel_test::WriteBytes(dir, "x"); }},
    };
    for (const Case& c : cases) {
        // For a symbolic link this deletes the link and not its target, so real has to go
        // separately.
        fs::remove_all(lockDir());
        fs::remove_all(tmp_ / "real");
        c.plant(lockDir());
        petal::InstanceLock lock = petal::AcquireInstanceLock(nullptr, tmp_.path());
        EXPECT_EQ(lock.state, State::Untrusted) << c.what;
        EXPECT_FALSE(lock.fd) << c.what;
        EXPECT_NE(lock.why.find(lockDir()), std::string::npos) << c.what << ": " << lock.why;
        // Releases the first case's lock before the next one starts.
        planted = layer::host::UniqueFd();
    }
}

}  // namespace
