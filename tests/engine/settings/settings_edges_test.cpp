// Stores the game may meet on a player's machine: written by a newer version, read-only (also for
// root), locked by another process, in a folder with an unusual name, emptied.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.hpp"
#include "engine/settings/settings.hpp"
#include "tests/engine/settings/store_file.hpp"

namespace {

namespace fs = std::filesystem;
using eng::LogLevel;
using eng::SettingsStore;
using store_file::ReadBytes;
using store_file::RunSql;
using store_file::FileInt;

// Runs a SettingsStore against real SQLite files in a temporary folder and compares three things:
// what the store answers, what the file holds and what is logged. Each test starts from a closed
// store with two entries, PlaneLevel 7 and user_uuid u-1, then changes the file's version, mode,
// length or lock around a call to Open. The log sink is cleared after that setup, so the expected
// texts cover the scenario alone. SetUp has to fill path_ and cap_ before it calls MakeStore,
// which uses both.
class SettingsEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "glider-settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so tmpl must be writable and is read only
    // after the call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "settings.db";
    // The sink is handed over as a unique_ptr; cap_ is a plain pointer kept for reading the lines
    // and for RemoveSink in TearDown.
    cap_ = static_cast<eng::CaptureSink*>(eng::Log::AddSink(std::make_unique<eng::CaptureSink>()));
    MakeStore();
  }
  // A store with the player's progress, folded into the main file.
  void MakeStore() {
    std::error_code ec;
    // Tests call this again in loops: a store left with a raised version by the round before would
    // make the Open below return false.
    fs::remove(path_, ec);
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_.string()));
    store.SetInt("PlaneLevel", 7);
    store.SetString("user_uuid", "u-1");
    store.Close();
    cap_->Clear();
  }
  void TearDown() override {
    eng::Log::RemoveSink(cap_);
    std::error_code ec;
    // Errors go to ec here and in remove_all, so a failed cleanup does not throw out of TearDown.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Checks the names directly in dir_ and does not enter subfolders, so it suits stores at
  // dir_/settings.db but not those in the URI test's folders.
  bool NothingSetAside() const {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) return false;
    return true;
  }

  fs::path dir_, path_;
  eng::CaptureSink* cap_ = nullptr;
};

// A later version's store is never changed or set aside, whatever the size of its version; its
// entries are read, changes live in memory only.
TEST_F(SettingsEdges, NewerStoresAreReadAndKeptAsTheyAre) {
  for (const char* version : {"2", "999999999", "1000000000", "2147483647"}) {
    SCOPED_TRACE(version);
    MakeStore();
    RunSql(path_, ("PRAGMA user_version = " + std::string(version)).c_str());
    const std::string before = ReadBytes(path_);
    SettingsStore store;
    EXPECT_FALSE(store.Open(path_.string()));
    EXPECT_EQ(store.GetInt("PlaneLevel"), 7);
    EXPECT_EQ(store.GetString("user_uuid"), "u-1");
    store.SetInt("PlaneLevel", 8);
    EXPECT_EQ(store.GetInt("PlaneLevel"), 8);
    store.Save();
    EXPECT_TRUE(store.RetryDelayedChanges()) << "nothing waits: the file is never written";
    store.Close();
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_TRUE(NothingSetAside());
    EXPECT_EQ(cap_->texts(LogLevel::Warning),
              std::vector<std::string>{"settings store \"" + path_.string() +
                                       "\" is written by a newer version (store version " + version +
                                       "); it is kept as it is, its 2 entries are read, and changes are kept in "
                                       "memory only and will not be kept"});
    EXPECT_TRUE(cap_->texts(LogLevel::Error).empty());
    cap_->Clear();
  }
}

// A store file whose mode forbids writing (respected also by root) is read and left as it is until
// its mode allows writing; then the session's changes reach it.
TEST_F(SettingsEdges, AReadOnlyFileIsReadAndWrittenOnceItsModeAllows) {
  // This replaces the whole mode, giving exactly 0400, the value checked after the failed retry.
  fs::permissions(path_, fs::perms::owner_read);
  const std::string before = ReadBytes(path_);
  SettingsStore store;
  EXPECT_FALSE(store.Open(path_.string()));
  EXPECT_EQ(store.GetInt("PlaneLevel"), 7);
  store.SetInt("PlaneLevel", 8);
  store.Save();
  // Unlike a newer version's store, this one has a change waiting for the file, so the retry
  // reports false.
  EXPECT_FALSE(store.RetryDelayedChanges());
  EXPECT_EQ(ReadBytes(path_), before);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u) << "write permission is never added";
  EXPECT_EQ(cap_->texts(LogLevel::Warning),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\" is read-only (the file is read-only); its 2 entries are read, and changes "
                                     "are kept in memory and written when it can be written"});

  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  // The store is not reopened by the test: the retry itself has to notice the new mode.
  EXPECT_TRUE(store.RetryDelayedChanges());
  EXPECT_EQ(FileInt(path_, "PlaneLevel"), 8);
  EXPECT_TRUE(NothingSetAside());
  EXPECT_TRUE(cap_->texts(LogLevel::Error).empty());
}

// Stores read through a "file:" name (read-only, newer) in folders whose names SQLite's URIs give a
// meaning to.
TEST_F(SettingsEdges, StoresInFoldersWithUriCharactersAreRead) {
  // Put unescaped into a URI, these would name another file: "%41" decodes to "A", "a%2Fb" to
  // "a/b", "#" starts a fragment, and the text after "?" is read as parameters such as mode and
  // vfs.
  const char* folders[] = {"a#b", "what?", "100%", "%41", "x?mode=rwc&vfs=none#y", "two  spaces", "数据", "a%2Fb"};
  const fs::path plain = path_;
  for (const char* folder : folders) {
    for (const bool newer : {false, true}) {
      SCOPED_TRACE(std::string(folder) + (newer ? ", newer" : ", read-only"));
      // MakeStore works on path_, so the member is redirected for the round. The test does not
      // create the folder; Open has to.
      path_ = dir_ / folder / "settings.db";
      MakeStore();
      if (newer) RunSql(path_, "PRAGMA user_version = 2");
      else fs::permissions(path_, fs::perms::owner_read);
      SettingsStore store;
      EXPECT_FALSE(store.Open(path_.string()));
      EXPECT_EQ(store.GetInt("PlaneLevel"), 7);
      EXPECT_EQ(store.GetString("user_uuid"), "u-1");
      // The streamed [0] is evaluated only when the check fails, so an empty list is not indexed.
      EXPECT_TRUE(cap_->texts(LogLevel::Error).empty()) << cap_->texts(LogLevel::Error)[0];
      EXPECT_EQ(cap_->texts(LogLevel::Warning).size(), 1u);
      store.Close();
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
      cap_->Clear();
    }
  }
  path_ = plain;
}

// An emptied file holds nothing to read or set aside: a fresh store, and the loss said once.
TEST_F(SettingsEdges, AFileTruncatedToZeroBytesIsSaidAndStartsAFreshStore) {
  // The file stays in place with length 0, so Open meets an empty file rather than a missing one.
  std::ofstream(path_, std::ios::trunc).close();
  ASSERT_EQ(fs::file_size(path_), 0u);
  SettingsStore store;
  // True despite the logged error: the fresh store can be written.
  EXPECT_TRUE(store.Open(path_.string()));
  EXPECT_EQ(cap_->texts(LogLevel::Error),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\" was an empty file (0 bytes); nothing could be read from it and a fresh "
                                     "store was started"});
  store.SetInt("PlaneLevel", 2);
  store.Close();
  EXPECT_EQ(FileInt(path_, "PlaneLevel"), 2);
  cap_->Clear();
  ASSERT_TRUE(store.Open(path_.string()));
  EXPECT_TRUE(cap_->lines().empty()) << "a fresh store is said nothing about when opened again";
}

// The lock arrives after a successful Open, so this covers writes refused in mid-session, not a
// store that is locked at start.
TEST_F(SettingsEdges, ALockedStoreKeepsChangesInMemoryAndWritesThemWhenTheLockGoes) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_.string()));
  // Another process (here another connection) holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once but still lets others read, which is why FileInt
  // can see the old 7 below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store.SetInt("PlaneLevel", 8);
  store.SetInt("CurrentCoinNum", 100);
  store.SetInt("CurrentCoinNum", 150);
  // The row is still in the file; the waiting deletion has to hide it from HasKey and GetString.
  store.DeleteKey("user_uuid");
  EXPECT_EQ(store.GetInt("PlaneLevel"), 8);
  EXPECT_EQ(store.GetInt("CurrentCoinNum"), 150);
  EXPECT_FALSE(store.HasKey("user_uuid"));
  EXPECT_EQ(store.GetString("user_uuid", "none"), "none");
  // Four calls touch three keys: 150 replaces 100 for CurrentCoinNum, and the deletion counts as a
  // change.
  EXPECT_EQ(store.delayedChanges(), 3u) << "one per key";
  EXPECT_FALSE(store.RetryDelayedChanges());
  EXPECT_EQ(FileInt(path_, "PlaneLevel"), 7);
  // One warning covers all four refused changes and the failed retry.
  EXPECT_EQ(cap_->texts(LogLevel::Warning),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\" is locked by another process; changes are kept in memory and written when "
                                     "the lock goes"});

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store.RetryDelayedChanges());
  EXPECT_EQ(store.delayedChanges(), 0u);
  EXPECT_EQ(FileInt(path_, "PlaneLevel"), 8);
  EXPECT_EQ(FileInt(path_, "CurrentCoinNum"), 150);
  EXPECT_EQ(FileInt(path_, "user_uuid"), -1);
  EXPECT_EQ(cap_->Count(LogLevel::Info,
                        "settings store \"" + path_.string() + "\": the lock is gone; 3 delayed changes written"),
            1);
  EXPECT_TRUE(cap_->texts(LogLevel::Error).empty());
}

// Close is the last chance to write, so with the lock still held the changes are dropped and the
// error gives their number.
TEST_F(SettingsEdges, ChangesStillLockedAtCloseAreReportedNotLostSilently) {
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_.string()));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.DeleteAll();
  store.SetInt("PlaneLevel", 1);
  // The delete-all has not reached the file, yet reads must already act as if it had.
  EXPECT_FALSE(store.HasKey("user_uuid"));
  EXPECT_EQ(store.delayedChanges(), 2u);
  store.Close();
  EXPECT_EQ(cap_->texts(LogLevel::Error),
            std::vector<std::string>{"settings store \"" + path_.string() +
                                     "\": 2 changes could not be written (the store is still locked by another "
                                     "process) and are lost"});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The lock went only after Close, so neither the delete-all nor the new value 1 got in and the
  // old progress remains.
  EXPECT_EQ(FileInt(path_, "PlaneLevel"), 7);
}

}  // namespace
