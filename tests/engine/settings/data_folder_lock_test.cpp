// One process per data folder: a second holder is refused while the first lives, in this process or
// another, and the folder is free again once the holder is gone, however it ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/settings/settings.hpp"

namespace {

namespace fs = std::filesystem;
using eng::DataFolderLock;
using Result = DataFolderLock::Result;

class DataFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "glider-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_ / "data", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // What a fresh process gets for `folder` (its exit status carries the result).
  static Result InAnotherProcess(const fs::path& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
      DataFolderLock lock;
      std::string error;
      ::_exit(static_cast<int>(lock.Acquire(folder.string(), &error)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<Result>(WEXITSTATUS(status));
  }

  fs::path dir_;
};

TEST_F(DataFolderLockTest, ASecondHolderIsRefusedWhileTheFirstLives) {
  const fs::path data = dir_ / "data";  // made by the first holder
  std::string error;
  {
    DataFolderLock first;
    ASSERT_EQ(first.Acquire(data.string(), &error), Result::Held) << error;
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_empty(data)) << "the folder itself is locked; nothing is left in it";
    EXPECT_EQ(first.Acquire(data.string(), &error), Result::Held) << "asking again is harmless";
    DataFolderLock second;
    EXPECT_EQ(second.Acquire(data.string(), &error), Result::Busy);
    EXPECT_EQ(InAnotherProcess(data), Result::Busy);
    EXPECT_EQ(InAnotherProcess(dir_), Result::Held) << "another folder is free";
  }
  EXPECT_EQ(InAnotherProcess(data), Result::Held) << "free once the holder is gone";
}

// The kernel drops the lock with the process: a killed holder leaves nothing behind to clean up.
TEST_F(DataFolderLockTest, AKilledHolderFreesTheFolder) {
  const fs::path data = dir_ / "data";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    DataFolderLock lock;
    std::string error;
    const char ok = lock.Acquire(data.string(), &error) == Result::Held ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  EXPECT_EQ(InAnotherProcess(data), Result::Busy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(InAnotherProcess(data), Result::Held);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A read-only folder is locked all the same (no file has to be made in it); a folder that cannot
// be had says why.
TEST_F(DataFolderLockTest, AReadOnlyFolderIsLockedAndAnUnusableOneIsReported) {
  const fs::path data = dir_ / "data";
  fs::create_directory(data);
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  DataFolderLock lock;
  EXPECT_EQ(lock.Acquire(data.string(), &error), Result::Held) << error;
  EXPECT_EQ(InAnotherProcess(data), Result::Busy);

  std::ofstream(dir_ / "plain-file") << "x";
  DataFolderLock other;
  EXPECT_EQ(other.Acquire((dir_ / "plain-file" / "data").string(), &error), Result::Failed);
  EXPECT_EQ(error, "cannot create it: Not a directory");
}

}  // namespace
