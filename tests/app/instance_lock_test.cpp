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

// GoogleTest builds a new fixture object for each test, so a lock taken under one test's tmp_
// cannot be met by the next.
class InstanceLockTest : public ::testing::Test {
protected:
    // Has to be the same path AcquireInstanceLock forms when it gets no runtime directory, or the
    // planted cases below would sit where nobody looks. For effective user 0 it ends in "petal-0".
    std::string lockDir() const { return tmp_ / ("petal-" + std::to_string(geteuid())); }

    kernel_test::TempDir tmp_;
};

TEST_F(InstanceLockTest, TheFirstHoldsTheLockAndASecondSeesIt) {
    petal::InstanceLock first = petal::AcquireInstanceLock(nullptr, tmp_.path(), nullptr);
    ASSERT_EQ(first.state, State::Acquired) << first.why;
    struct stat st;
    // lstat does not follow links, so a symbolic link standing in for the directory would fail the
    // S_ISDIR check.
    ASSERT_EQ(lstat(lockDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Both attempts come from one process, so this needs a lock that conflicts between two opens
    // in the same process, as flock does and fcntl record locks do not.
    EXPECT_EQ(petal::AcquireInstanceLock(nullptr, tmp_.path(), nullptr).state, State::HeldByAnother);
    first.fd = layer::host::UniqueFd();  // the first instance ends
    EXPECT_EQ(petal::AcquireInstanceLock(nullptr, tmp_.path(), nullptr).state, State::Acquired);
}

TEST_F(InstanceLockTest, TheRuntimeDirectoryIsUsedWhenSetAndAbsolute) {
    std::string runtime = tmp_ / "run";
    fs::create_directory(runtime);
    petal::InstanceLock first = petal::AcquireInstanceLock(runtime.c_str(), tmp_.path(), nullptr);
    ASSERT_EQ(first.state, State::Acquired) << first.why;
    EXPECT_TRUE(fs::exists(runtime + "/petal.lock"));
    EXPECT_FALSE(fs::exists(lockDir()));
    EXPECT_EQ(petal::AcquireInstanceLock(runtime.c_str(), tmp_.path(), nullptr).state, State::HeldByAnother);
    // A relative value is no runtime directory.
    EXPECT_EQ(petal::AcquireInstanceLock("run", tmp_.path(), nullptr).state, State::Acquired);
}

TEST_F(InstanceLockTest, EachDisplayHasALockOfItsOwnAndItsScreensShareIt) {
    std::string runtime = tmp_ / "run";
    fs::create_directory(runtime);
    // The cast gives both list items one type; a bare nullptr would keep the list's type from
    // being deduced. The null pass falls back to the temporary directory.
    for (const char* dir : {runtime.c_str(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(dir ? "in the runtime directory" : "in the temporary directory");
        // zero, one and none stay held together until the pass ends, so each later Acquired shows
        // a lock independent of those before it.
        petal::InstanceLock zero = petal::AcquireInstanceLock(dir, tmp_.path(), ":0");
        ASSERT_EQ(zero.state, State::Acquired) << zero.why;
        EXPECT_EQ(petal::AcquireInstanceLock(dir, tmp_.path(), ":0").state, State::HeldByAnother);
        // The number after the dot is the screen, so ":0", ":0.0" and ":0.1" all meet the lock
        // taken for ":0".
        EXPECT_EQ(petal::AcquireInstanceLock(dir, tmp_.path(), ":0.0").state, State::HeldByAnother);
        EXPECT_EQ(petal::AcquireInstanceLock(dir, tmp_.path(), ":0.1").state, State::HeldByAnother);
        petal::InstanceLock one = petal::AcquireInstanceLock(dir, tmp_.path(), ":1.0");
        EXPECT_EQ(one.state, State::Acquired) << one.why;
        EXPECT_EQ(petal::AcquireInstanceLock(dir, tmp_.path(), ":1").state, State::HeldByAnother);
        // Without a display, the user's one lock, apart from the displays'.
        petal::InstanceLock none = petal::AcquireInstanceLock(dir, tmp_.path(), nullptr);
        EXPECT_EQ(none.state, State::Acquired) << none.why;
        EXPECT_EQ(petal::AcquireInstanceLock(dir, tmp_.path(), "").state, State::HeldByAnother);
    }
    // A display named by a path keeps its lock in the directory, not below it.
    petal::InstanceLock path = petal::AcquireInstanceLock(runtime.c_str(), tmp_.path(), "/tmp/launch-a/org.x:0");
    ASSERT_EQ(path.state, State::Acquired) << path.why;
    for (const auto& entry : fs::directory_iterator(runtime)) EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    // Each slash becomes %2F, which keeps the name a single path component. The dot in "org.x"
    // stays, as it comes before the colon and marks no screen.
    EXPECT_TRUE(fs::exists(runtime + "/petal-%2Ftmp%2Flaunch-a%2Forg.x:0.lock"));
}

TEST_F(InstanceLockTest, APlaceAnotherUserCouldHavePreparedIsNotTrusted) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> plant;
    };
    // Lives outside the lambda so that the planted lock is still held when AcquireInstanceLock
    // runs.
    layer::host::UniqueFd planted;
    const Case cases[] = {
        {"another user's directory, its lock held",
         [&planted](const std::string& dir) {
             fs::create_directory(dir);
             chmod(dir.c_str(), 0700);
             planted = layer::host::UniqueFd(open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
             ASSERT_TRUE(planted);
             // With the lock held, code that skipped the ownership check would report
             // HeldByAnother; the case passes only on Untrusted.
             ASSERT_EQ(flock(planted.get(), LOCK_EX), 0);
             ASSERT_EQ(chown(dir.c_str(), kOtherUser, kOtherUser), 0);
         }},
        {"a directory open to others",
         [](const std::string& dir) {
             fs::create_directory(dir);
             // A separate chmod is needed because the umask trims the mode of a newly created
             // directory, for instance 0777 to 0755.
             chmod(dir.c_str(), 0777);
         }},
        {"a symbolic link to a directory of ours",
         [this](const std::string& dir) {
             std::string real = tmp_ / "real";
             fs::create_directory(real);
             // The target is ours and private, so the link itself is the only ground for refusal.
             chmod(real.c_str(), 0700);
             fs::create_directory_symlink(real, dir);
         }},
        {"a regular file", [](const std::string& dir) { kernel_test::WriteBytes(dir, "x"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(lockDir());
        // remove_all deletes a link but not its target, so the target is removed separately.
        fs::remove_all(tmp_ / "real");
        c.plant(lockDir());
        petal::InstanceLock lock = petal::AcquireInstanceLock(nullptr, tmp_.path(), nullptr);
        EXPECT_EQ(lock.state, State::Untrusted) << c.what;
        EXPECT_FALSE(lock.fd) << c.what;
        EXPECT_NE(lock.why.find(lockDir()), std::string::npos) << c.what << ": " << lock.why;
        // Closes the first case's descriptor and with it the lock; for the other cases it is
        // already empty.
        planted = layer::host::UniqueFd();
    }
}

}  // namespace
