// A returning player's store that cannot be written at start: a read-only data folder, a full disk,
// another process's exclusive lock. The progress is read, the session's changes are kept and reach the
// file once it takes them.
//
// The tests run as root, whom a read-only folder does not stop and who is seldom short of disk, so the
// faults are made where SQLite's file layer meets the kernel: its system calls are replaced for files
// in the test's folder and fail as the kernel fails them for a user (EACCES on creating a file in a
// read-only folder, ENOSPC on writing to a full disk).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"
#include "tests/engine/settings/store_file.hpp"

namespace {

namespace fs = std::filesystem;
using eng::LogLevel;
using eng::SettingsStore;
using store_file::ReadBytes;
using store_file::FileEntries;

// Replaces system calls of SQLite's unix file layer while alive; files under `folder` fail.
class KernelFaults {
 public:
  enum class Kind { None, ReadOnlyFolder, FullDisk };

  explicit KernelFaults(const fs::path& folder) {
    folder_ = folder.string() + "/";
    vfs_ = sqlite3_vfs_find("unix");
    realOpen_ = vfs_->xGetSystemCall(vfs_, "open");
    realUnlink_ = vfs_->xGetSystemCall(vfs_, "unlink");
    realWrite_ = vfs_->xGetSystemCall(vfs_, "write");
    realPwrite_ = vfs_->xGetSystemCall(vfs_, "pwrite");
    realPwrite64_ = vfs_->xGetSystemCall(vfs_, "pwrite64");
    realFallocate_ = vfs_->xGetSystemCall(vfs_, "fallocate");
    Install("open", realOpen_, reinterpret_cast<sqlite3_syscall_ptr>(&Open));
    Install("unlink", realUnlink_, reinterpret_cast<sqlite3_syscall_ptr>(&Unlink));
    Install("write", realWrite_, reinterpret_cast<sqlite3_syscall_ptr>(&Write));
    Install("pwrite", realPwrite_, reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite));
    Install("pwrite64", realPwrite64_, reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite64));
    Install("fallocate", realFallocate_, reinterpret_cast<sqlite3_syscall_ptr>(&Fallocate));
  }
  ~KernelFaults() {
    kind_ = Kind::None;
    for (const char* name : {"open", "unlink", "write", "pwrite", "pwrite64", "fallocate"})
      vfs_->xSetSystemCall(vfs_, name, nullptr);  // back to the real calls
  }
  KernelFaults(const KernelFaults&) = delete;
  KernelFaults& operator=(const KernelFaults&) = delete;

  void Set(Kind kind) { kind_ = kind; }

 private:
  void Install(const char* name, sqlite3_syscall_ptr real, sqlite3_syscall_ptr fake) {
    if (real) {
      ASSERT_EQ(vfs_->xSetSystemCall(vfs_, name, fake), SQLITE_OK) << name;
    }
  }
  static bool Under(const char* path) { return path && std::string(path).rfind(folder_, 0) == 0; }
  static bool FdUnder(int fd) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    if (n <= 0) return false;
    link[n] = '\0';
    return Under(link);
  }
  // A read-only folder: no file can be made or removed in it; its files keep their own modes.
  static int Open(const char* path, int flags, int mode) {
    if (kind_ == Kind::ReadOnlyFolder && Under(path) && (flags & O_CREAT) && ::access(path, F_OK) != 0) {
      errno = EACCES;
      return -1;
    }
    return reinterpret_cast<int (*)(const char*, int, int)>(realOpen_)(path, flags, mode);
  }
  static int Unlink(const char* path) {
    if (kind_ == Kind::ReadOnlyFolder && Under(path)) {
      errno = EACCES;
      return -1;
    }
    return reinterpret_cast<int (*)(const char*)>(realUnlink_)(path);
  }
  // A full disk: files can be opened and made (inodes are left), no byte can be written.
  static bool Full(int fd) { return kind_ == Kind::FullDisk && FdUnder(fd); }
  static ssize_t Write(int fd, const void* buf, size_t n) {
    if (Full(fd)) return errno = ENOSPC, -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(realWrite_)(fd, buf, n);
  }
  static ssize_t Pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (Full(fd)) return errno = ENOSPC, -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(realPwrite_)(fd, buf, n, at);
  }
  static ssize_t Pwrite64(int fd, const void* buf, size_t n, off_t at) {
    if (Full(fd)) return errno = ENOSPC, -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(realPwrite64_)(fd, buf, n, at);
  }
  static int Fallocate(int fd, off_t at, off_t n) {
    if (Full(fd)) return ENOSPC;  // posix_fallocate returns the error
    return reinterpret_cast<int (*)(int, off_t, off_t)>(realFallocate_)(fd, at, n);
  }

  sqlite3_vfs* vfs_ = nullptr;
  static inline std::string folder_;
  static inline Kind kind_ = Kind::None;
  static inline sqlite3_syscall_ptr realOpen_, realUnlink_, realWrite_, realPwrite_, realPwrite64_, realFallocate_;
};

class SettingsFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "glider-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "settings.db";
    cap_ = static_cast<eng::CaptureSink*>(eng::Log::AddSink(std::make_unique<eng::CaptureSink>()));
  }
  void TearDown() override {
    eng::Log::RemoveSink(cap_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A returning player: progress and the privacy consent, closed cleanly (no write-ahead log left).
  void MakeStore() {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_.string()));
    store.SetInt("PlaneLevel", 7);
    store.SetInt("pelk", 1);
    store.SetString("user_uuid", "u-1");
    store.Close();
    cap_->Clear();
  }
  // The same, as a process killed while running leaves it: the latest change is in the write-ahead
  // log only.
  void MakeStoreWithLog() {
    MakeStore();
    const fs::path live = dir_ / "live";
    fs::create_directory(live);
    fs::copy_file(path_, live / "settings.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((live / "settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                           "UPDATE entries SET value = 9 WHERE key = 'PlaneLevel'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(live / "settings.db", path_, fs::copy_options::overwrite_existing);
    fs::copy_file(live / "settings.db-wal", path_.string() + "-wal");
    sqlite3_close(db);
    fs::remove_all(live);
    ASSERT_GT(fs::file_size(path_.string() + "-wal"), 0u);
  }

  fs::path dir_, path_;
  eng::CaptureSink* cap_ = nullptr;
};

TEST_F(SettingsFaults, AStoreThatCannotBeWrittenAtStartIsReadAndTakesTheSessionsChangesLater) {
  using Kind = KernelFaults::Kind;
  struct Case {
    const char* what;
    Kind kind;
    bool withLog;  // a write-ahead log beside the store
    LogLevel level;
    std::string said;  // the one line about it, after the path
    int planeLevel;    // read at start
  };
  const std::string rest = " entries are read, and changes are kept in memory and written when it can be written";
  const Case cases[] = {
      {"read-only folder", Kind::ReadOnlyFolder, false, LogLevel::Warning,
       " is read-only (attempt to write a readonly database); its 3" + rest, 7},
      {"read-only folder, store with a log", Kind::ReadOnlyFolder, true, LogLevel::Warning,
       " is read-only (unable to open database file); its 3" + rest, 9},
      {"full disk", Kind::FullDisk, false, LogLevel::Error, " cannot be written (disk I/O error); its 3" + rest, 7},
      {"full disk, store with a log", Kind::FullDisk, true, LogLevel::Error,
       " cannot be written (disk I/O error); its 3" + rest, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directory(dir_);
    if (c.withLog) MakeStoreWithLog();
    else MakeStore();
    const std::string before = ReadBytes(path_);
    const unsigned long long generation = SettingsStore::Generation();
    KernelFaults faults(dir_);
    faults.Set(c.kind);

    SettingsStore store;
    EXPECT_FALSE(store.Open(path_.string()));
    EXPECT_TRUE(store.path().empty());
    EXPECT_EQ(store.GetInt("PlaneLevel"), c.planeLevel);
    EXPECT_EQ(store.GetInt("pelk"), 1) << "the consent is there: it is not asked again";
    EXPECT_EQ(store.GetString("user_uuid"), "u-1");
    store.SetInt("PlaneLevel", 10);
    store.SetString("behavior_data", "b");
    store.DeleteKey("user_uuid");
    store.Save();
    EXPECT_EQ(store.GetInt("PlaneLevel"), 10);
    EXPECT_EQ(store.GetString("behavior_data"), "b");
    EXPECT_FALSE(store.HasKey("user_uuid"));
    EXPECT_FALSE(store.RetryDelayedChanges());
    EXPECT_EQ(store.delayedChanges(), 3u);
    EXPECT_EQ(ReadBytes(path_), before) << "the file is not touched";
    EXPECT_EQ(cap_->lines().size(), 1u);
    EXPECT_EQ(cap_->texts(c.level), std::vector<std::string>{"settings store \"" + path_.string() + "\"" + c.said});

    // The cause goes away: the changes reach the file, and later ones go straight to it.
    faults.Set(Kind::None);
    EXPECT_TRUE(store.RetryDelayedChanges());
    EXPECT_EQ(store.path(), path_.string());
    EXPECT_EQ(store.delayedChanges(), 0u);
    EXPECT_EQ(SettingsStore::Generation(), generation + 2) << "Close and Open only: what reads see did not change";
    store.SetInt("CurrentCoinNum", 5);
    EXPECT_EQ(FileEntries(path_),
              (std::vector<std::string>{"CurrentCoinNum=5", "PlaneLevel=10", "behavior_data=b", "pelk=1"}));
    EXPECT_EQ(cap_->Count(LogLevel::Info, "settings store \"" + path_.string() +
                                              "\" can be written again; 3 changes kept in memory are written"),
              1);
    EXPECT_EQ(cap_->lines().size(), 2u);
    store.Close();
    cap_->Clear();
  }
}

// Still refused at Close: said once more, with what is lost.
TEST_F(SettingsFaults, ChangesTheFileNeverTookAreReportedAtClose) {
  MakeStore();
  KernelFaults faults(dir_);
  faults.Set(KernelFaults::Kind::FullDisk);
  {
    SettingsStore store;
    EXPECT_FALSE(store.Open(path_.string()));
    store.SetInt("PlaneLevel", 8);
    store.SetInt("CurrentCoinNum", 3);
  }
  faults.Set(KernelFaults::Kind::None);
  const auto errors = cap_->texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "settings store \"" + path_.string() + "\": 2 changes could not be written (disk I/O error) and are lost");
  EXPECT_EQ(FileEntries(path_), (std::vector<std::string>{"PlaneLevel=7", "pelk=1", "user_uuid=u-1"}));
}

// A first start on a full disk: no store can be made yet, nothing half-made is left behind to be
// taken for an emptied store, and the store is made with the session's changes once there is room.
TEST_F(SettingsFaults, ANewPlayersStoreIsMadeOnceTheDiskHasRoom) {
  KernelFaults faults(dir_);
  faults.Set(KernelFaults::Kind::FullDisk);
  SettingsStore store;
  EXPECT_FALSE(store.Open(path_.string()));
  EXPECT_FALSE(fs::exists(path_));
  store.DeleteAll();  // the start page finds no consent
  store.SetInt("pelk", 1);
  EXPECT_FALSE(store.RetryDelayedChanges());
  EXPECT_FALSE(fs::exists(path_));
  ASSERT_EQ(cap_->texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(cap_->texts(LogLevel::Error)[0].find("settings are kept in memory and written to it when it can be opened"),
            std::string::npos);

  faults.Set(KernelFaults::Kind::None);
  EXPECT_TRUE(store.RetryDelayedChanges());
  EXPECT_EQ(FileEntries(path_), std::vector<std::string>{"pelk=1"});
  EXPECT_EQ(cap_->texts(LogLevel::Error).size(), 1u) << "no emptied store is reported";
}

// The disk fills while the game runs: a write is kept, not lost, and written once there is room.
TEST_F(SettingsFaults, ADiskThatFillsDuringTheSessionDelaysWritesInsteadOfLosingThem) {
  MakeStore();
  KernelFaults faults(dir_);
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_.string()));
  faults.Set(KernelFaults::Kind::FullDisk);
  store.SetInt("PlaneLevel", 8);
  store.SetInt("CurrentCoinNum", 3);
  EXPECT_EQ(store.GetInt("PlaneLevel"), 8);
  EXPECT_EQ(store.delayedChanges(), 2u);
  EXPECT_FALSE(store.RetryDelayedChanges());
  ASSERT_EQ(cap_->texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(cap_->texts(LogLevel::Error)[0].find("cannot be written ("), std::string::npos);
  EXPECT_NE(cap_->texts(LogLevel::Error)[0].find("); changes are kept in memory and written when it can be written"),
            std::string::npos);

  faults.Set(KernelFaults::Kind::None);
  store.SetInt("IncomeLevel", 2);  // the next write takes the earlier ones with it
  EXPECT_EQ(store.delayedChanges(), 0u);
  EXPECT_EQ(FileEntries(path_), (std::vector<std::string>{"CurrentCoinNum=3", "IncomeLevel=2", "PlaneLevel=8",
                                                          "pelk=1", "user_uuid=u-1"}));
  EXPECT_EQ(cap_->Count(LogLevel::Info,
                        "settings store \"" + path_.string() + "\" can be written again; 2 delayed changes written"),
            1);
  EXPECT_EQ(cap_->texts(LogLevel::Error).size(), 1u);
}

// Another process keeps even readers out when the game starts (and may be half-way through a write).
// The store waits a moment, then reads a checked copy of the file and works in memory; the world
// tries the file again every few frames and, once the lock goes, writes the session's changes to it.
class LockedAtStart : public SettingsFaults {
 protected:
  void SetUp() override {
    SettingsFaults::SetUp();
    MakeStore();
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other_,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE entries SET value = 8 WHERE key = 'PlaneLevel'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    SettingsStore::SetCurrent(&store_);
  }
  void TearDown() override {
    SettingsStore::SetCurrent(nullptr);
    store_.Close();
    if (other_) sqlite3_close(other_);
    SettingsFaults::TearDown();
  }
  // Runs a retry's worth of frames; the other process then lets go, and as many frames run again.
  void FramesAroundTheLockGoing(eng::World& world) {
    eng::HeadlessRunner(world).Run(eng::SettingsRetrySystem::kFramesBetweenTries);
    EXPECT_TRUE(store_.path().empty()) << "still locked";
    ASSERT_EQ(sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other_);
    other_ = nullptr;
    eng::HeadlessRunner(world).Run(eng::SettingsRetrySystem::kFramesBetweenTries);
    EXPECT_EQ(store_.path(), path_.string());
  }

  sqlite3* other_ = nullptr;
  SettingsStore store_;
};

TEST_F(LockedAtStart, TheStoreIsReadFromACopyAndWrittenWhenTheLockGoes) {
  EXPECT_FALSE(store_.Open(path_.string()));
  EXPECT_EQ(cap_->texts(LogLevel::Warning),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\" is locked by another process (database is locked); its 3 entries are read "
                                     "from a copy, and changes are kept in memory and written when the lock goes"});
  EXPECT_EQ(store_.GetInt("pelk"), 1) << "the consent is there: it is not asked again";
  EXPECT_EQ(store_.GetInt("PlaneLevel"), 7) << "what the other process has not committed is not read";
  {
    eng::World world;
    store_.SetInt("PlaneLevel", 9);
    store_.DeleteKey("user_uuid");
    FramesAroundTheLockGoing(world);
  }
  EXPECT_EQ(FileEntries(path_), (std::vector<std::string>{"PlaneLevel=9", "pelk=1"}));
  EXPECT_EQ(cap_->Count(LogLevel::Info, "settings store \"" + path_.string() +
                                            "\": the lock is gone; 2 changes kept in memory are written"),
            1);
  EXPECT_TRUE(cap_->texts(LogLevel::Error).empty());
}

// No copy can be made (no temporary folder): the file is read when the lock goes. A delete-all made
// before then (the start page clears the store when it finds no consent) reaches only the session's
// own changes, never the entries it did not see.
TEST_F(LockedAtStart, WithoutACopyTheStoreIsReadWhenTheLockGoes) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string saved = tmpdir ? tmpdir : "";
  std::ofstream(dir_ / "not-a-folder") << "x";
  ::setenv("TMPDIR", (dir_ / "not-a-folder").c_str(), 1);
  EXPECT_FALSE(store_.Open(path_.string()));
  if (tmpdir) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(cap_->texts(LogLevel::Warning),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\" is locked by another process (database is locked); it cannot be read (no "
                                     "temporary folder: Not a directory) until the lock goes, and changes are kept in "
                                     "memory until then"});
  const unsigned long long generation = SettingsStore::Generation();
  {
    eng::World world;
    EXPECT_EQ(store_.GetInt("pelk"), 0) << "nothing could be read yet";
    store_.DeleteAll();
    store_.SetInt("pelk", 1);
    store_.SetInt("CurrentCoinNum", 5);
    FramesAroundTheLockGoing(world);
  }
  EXPECT_GT(SettingsStore::Generation(), generation) << "caches of stored values read again";
  EXPECT_EQ(store_.GetInt("PlaneLevel"), 7);
  EXPECT_EQ(store_.GetString("user_uuid"), "u-1");
  EXPECT_EQ(store_.GetInt("CurrentCoinNum"), 5);
  EXPECT_EQ(FileEntries(path_),
            (std::vector<std::string>{"CurrentCoinNum=5", "PlaneLevel=7", "pelk=1", "user_uuid=u-1"}));
  EXPECT_EQ(cap_->Count(LogLevel::Info, "settings store \"" + path_.string() +
                                            "\" can be read now; its entries are in use; 2 changes kept in memory are "
                                            "written"),
            1);
  EXPECT_TRUE(cap_->texts(LogLevel::Error).empty());
}

// A lock that goes within the wait at start is never noticed.
TEST_F(SettingsFaults, ALockShorterThanTheWaitAtStartIsWaitedFor) {
  MakeStore();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM entries", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
      ::_exit(1);
    // The parent opens while this holds the lock.
    std::ofstream(dir_ / "locked") << "1";
    ::usleep(200 * 1000);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(0);
  }
  while (!fs::exists(dir_ / "locked")) ::usleep(1000);
  SettingsStore store;
  EXPECT_TRUE(store.Open(path_.string()));
  EXPECT_EQ(store.GetInt("PlaneLevel"), 7);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(cap_->lines().empty());
}

}  // namespace
