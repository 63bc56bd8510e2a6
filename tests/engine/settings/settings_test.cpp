/*
 * Runs the settings store against real files and checks both what survives on disk and what is
 * logged. The fixture gives each test a fresh temporary directory and a capturing log sink.
 * Persistence is checked by writing through a store, closing, destroying or killing it, then
 * opening the same path again, so the values read back must have come from the file. The
 * store_file helpers act as a second program that damages, inspects or alters that file. The
 * default path test needs no files and only changes environment variables.
 */
#include "engine/settings/settings.hpp"
#include "tests/engine/settings/store_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;
using store_file::ReadBytes;
using store_file::WriteBytes;
using store_file::RunSql;

// Keeps just the permission bits, so a regular file's 0100600 becomes 0600. A failed stat gives 0,
// which cannot pass for 0600.
unsigned Mode(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "glider-settings-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the template must be a mutable
    // string and is copied to dir_ only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // The log takes ownership of the sink; cap_ only borrows it, for reading captured messages and
    // for removing the sink in TearDown.
    cap_ = static_cast<eng::CaptureSink*>(eng::Log::AddSink(std::make_unique<eng::CaptureSink>()));
  }
  void TearDown() override {
    eng::Log::RemoveSink(cap_);
    std::error_code ec;
    // The error_code overload reports a failed cleanup through ec instead of throwing out of
    // TearDown.
    fs::remove_all(dir_, ec);
  }

  // The files set aside next to `db`: "<name>.corrupt-<14 digits>", optionally "-<n>".
  static std::vector<fs::path> AsideFiles(const fs::path& db) {
    auto digits = [](std::string_view s) {
      // all_of is true for an empty range, so emptiness is tested first; otherwise a name ending
      // in a bare "-" would count.
      return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string prefix = db.filename().string() + ".corrupt-";
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(db.parent_path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string_view rest = std::string_view(name).substr(prefix.size());
      if (rest.size() < 14 || !digits(rest.substr(0, 14))) continue;
      // After the prefix, "12345678901234" and "12345678901234-2" are accepted, while
      // "12345678901234-wal" is not, so side files of a set-aside database do not raise the count.
      if (rest.size() == 14 || (rest[14] == '-' && digits(rest.substr(15)))) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  eng::CaptureSink* cap_ = nullptr;
};

// Values of every type, edge values and keys that would break SQL built from text, read back from
// the file after a reopen; then the typed defaults.
TEST_F(SettingsStoreTest, EntriesSurviveReopenAndTypesAreKept) {
  const fs::path path = dir_ / "deep" / "er" / "settings.db";  // folders do not exist yet
  // The explicit length keeps the embedded NUL and the "b"; built from the literal alone, the
  // string would end after "a".
  const std::string withNul("a\0b", 3);
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path.string()));
    EXPECT_EQ(store.path(), path.string());
    store.SetInt("CurrentCoinNum", 1250);
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetFloat("volume", 0.1f);
    store.SetFloat("inf", -INFINITY);
    store.SetFloat("nan", NAN);
    store.SetString("金币", "一千二百五十");
    store.SetString("empty", std::string_view{});  // null data pointer: still an empty text, not NULL
    store.SetString(std::string_view{}, "empty key");
    store.SetString("nul", withNul);
    store.SetString("'); DROP TABLE entries; --", "x' OR '1'='1");
    store.SetString("changes", "first");
    store.SetInt("changes", 2);  // another type replaces the entry
    store.Close();
    EXPECT_TRUE(store.path().empty());
    EXPECT_FALSE(store.HasKey("CurrentCoinNum"));  // closed: empty and in memory
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(path.string()));
  EXPECT_EQ(store.GetInt("CurrentCoinNum"), 1250);
  EXPECT_EQ(store.GetInt("min"), INT_MIN);
  EXPECT_EQ(store.GetInt("max"), INT_MAX);
  EXPECT_EQ(store.GetFloat("volume"), 0.1f);
  EXPECT_EQ(store.GetFloat("inf"), -INFINITY);
  // NaN is unequal even to itself, hence isnan. The default is an ordinary number, so a store that
  // lost the entry and returned the default would fail here.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
  EXPECT_EQ(store.GetString("金币"), "一千二百五十");
  EXPECT_EQ(store.GetString("empty", "def"), "");
  EXPECT_EQ(store.GetString(""), "empty key");
  EXPECT_EQ(store.GetString("nul"), withNul);
  EXPECT_EQ(store.GetString("'); DROP TABLE entries; --"), "x' OR '1'='1");
  EXPECT_EQ(store.GetInt("changes", -1), 2);

  // What each typed getter must return for one key. "volume" holds 0.1f, so GetInt must give its
  // default -7, not a converted 0. "金" is only the beginning of the stored key "金币" and must not
  // match it.
  struct Case {
    const char* key;
    int i;
    float f;
    const char* s;
    bool has;
  };
  // Defaults -7 / -7.5 / "def" mean "not an entry of this type".
  const Case cases[] = {
      {"CurrentCoinNum", 1250, -7.5f, "def", true},
      {"volume", -7, 0.1f, "def", true},
      {"金币", -7, -7.5f, "一千二百五十", true},
      {"changes", 2, -7.5f, "def", true},
      {"missing", -7, -7.5f, "def", false},
      {"金", -7, -7.5f, "def", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.GetInt(c.key, -7), c.i);
    EXPECT_EQ(store.GetFloat(c.key, -7.5f), c.f);
    EXPECT_EQ(store.GetString(c.key, "def"), c.s);
    EXPECT_EQ(store.HasKey(c.key), c.has);
  }
  EXPECT_TRUE(cap_->texts(eng::LogLevel::Error).empty());
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
  const fs::path path = dir_ / "settings.db";
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path.string()));
    store.SetInt("PlaneLevel", 3);
    store.SetString("user_uuid", "abc");
    store.SetFloat("volume", 0.5f);
    store.DeleteKey("user_uuid");
    store.DeleteKey("never there");
  }
  SettingsStore store;
  ASSERT_TRUE(store.Open(path.string()));
  EXPECT_FALSE(store.HasKey("user_uuid"));
  EXPECT_EQ(store.GetString("user_uuid", "gone"), "gone");
  EXPECT_EQ(store.GetInt("PlaneLevel"), 3);
  // Closing and reopening the same object makes the checks below read the file, not state left in
  // memory.
  store.DeleteAll();
  store.Close();
  ASSERT_TRUE(store.Open(path.string()));
  EXPECT_FALSE(store.HasKey("PlaneLevel"));
  EXPECT_FALSE(store.HasKey("volume"));
  store.SetInt("PlaneLevel", 1);  // usable after clearing
  EXPECT_EQ(store.GetInt("PlaneLevel"), 1);
}

// A writer killed at an arbitrary point loses nothing it has acknowledged, and leaves a valid store.
TEST_F(SettingsStoreTest, AcknowledgedWritesSurviveSigkill) {
  const fs::path path = dir_ / "settings.db";
  constexpr std::uint32_t kKillAfter = 150;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child must leave through _exit or the kill. Returning from here would run the rest of the
  // test a second time in the forked process.
  if (pid == 0) {
    ::close(fds[0]);
    SettingsStore store;
    if (!store.Open(path.string())) ::_exit(2);
    for (std::uint32_t i = 0;; ++i) {
      const std::string key = "k" + std::to_string(i);
      switch (i % 3) {
        case 0: store.SetInt(key, static_cast<int>(i) * 7); break;
        case 1: store.SetFloat(key, static_cast<float>(i) + 0.5f); break;
        default: store.SetString(key, "值" + std::to_string(i)); break;
      }
      // The number is sent only after the setter has returned, so each one in the pipe stands for
      // a write the store has acknowledged.
      if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
  }
  ::close(fds[1]);
  std::vector<std::uint32_t> acked;
  // Reads one whole number, looping because read may return fewer bytes than asked. It returns
  // false at end of file, which needs every write end closed: the parent's just above, the child's
  // when it dies.
  auto readAck = [&] {
    std::uint32_t v;
    size_t got = 0;
    while (got < sizeof v) {
      const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&v) + got, sizeof v - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    acked.push_back(v);
    return true;
  };
  while (acked.size() < kKillAfter && readAck()) {
  }
  ::kill(pid, SIGKILL);
  while (readAck()) {
  }  // acknowledgements already in the pipe were written before the kill
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The child's own exits use codes 2 (open failed) and 3 (pipe write failed); either would mean
  // that the kill was not what stopped the writer.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself, status " << status;
  ASSERT_GE(acked.size(), kKillAfter);

  SettingsStore store;
  ASSERT_TRUE(store.Open(path.string()));
  // Only acknowledged entries are checked. A write in progress at the kill may or may not have
  // landed, so nothing is asserted about it.
  for (std::uint32_t i : acked) {
    const std::string key = "k" + std::to_string(i);
    SCOPED_TRACE(key);
    switch (i % 3) {
      case 0: EXPECT_EQ(store.GetInt(key, -1), static_cast<int>(i) * 7); break;
      case 1: EXPECT_EQ(store.GetFloat(key, -1.0f), static_cast<float>(i) + 0.5f); break;
      default: EXPECT_EQ(store.GetString(key), "值" + std::to_string(i)); break;
    }
  }
  // What the killed writer left behind must be recovered quietly, not reported or set aside as
  // corruption.
  EXPECT_TRUE(cap_->texts(eng::LogLevel::Error).empty());
  EXPECT_TRUE(AsideFiles(path).empty());
}

TEST_F(SettingsStoreTest, InvalidFileIsSetAsideAndAFreshStoreUsed) {
  // `name` is also the case's folder under dir_, which keeps the set-aside files of the cases
  // apart; `reason` must occur in the logged error.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const fs::path& p) {
         std::string bytes = "these are not the bytes of a database\n";
         for (int i = 0; i < 4000; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
         WriteBytes(p, bytes);
       },
       "not a SQLite database"},
      {"another program's database",
       [](const fs::path& p) {
         // This is a valid SQLite file, so only a look at its tables can tell that it is not a
         // settings store.
         RunSql(p, "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO players VALUES (1, 'x');");
       },
       "unexpected schema"},
      {"store with a damaged page",
       [](const fs::path& p) {
         {
           SettingsStore store;
           ASSERT_TRUE(store.Open(p.string()));
           // The values take 12,000 bytes and the keys 1,690, together more than the 12,288 that
           // the size check below requires. The inner scope closes the store before the file is
           // read.
           for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = ReadBytes(p);
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Overwrites bytes 4096 to 12287. The first 4096 stay intact, header included, so the
         // file still looks like a database and the damage lies deeper.
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xA5');
         WriteBytes(p, bytes);
       },
       "integrity check failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name / "settings.db";
    fs::create_directories(path.parent_path());
    c.make(path);
    const std::string original = ReadBytes(path);
    // The sink is shared by all cases; clearing it makes the single error expected below belong to
    // this case's Open.
    cap_->Clear();

    SettingsStore store;
    ASSERT_TRUE(store.Open(path.string()));
    const auto aside = AsideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), original);
    const auto errors = cap_->texts(eng::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    if (c.reason) {
      EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }

    // "key1" was an entry of the damaged store: the replacement starts empty and does not salvage
    // old entries.
    EXPECT_FALSE(store.HasKey("key1"));
    store.SetInt("PlaneLevel", 4);
    store.Close();
    ASSERT_TRUE(store.Open(path.string()));  // the fresh store is a real file, accepted from now on
    EXPECT_EQ(store.GetInt("PlaneLevel"), 4);
    EXPECT_EQ(AsideFiles(path).size(), 1u);
  }

  // A second bad file in the same second gets a name of its own; the first is kept.
  const fs::path path = dir_ / "garbage bytes" / "settings.db";
  WriteBytes(path, "more garbage, more garbage, more garbage");
  SettingsStore store;
  ASSERT_TRUE(store.Open(path.string()));
  const auto aside = AsideFiles(path);
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_TRUE(ReadBytes(aside[0]) == "more garbage, more garbage, more garbage" ||
              ReadBytes(aside[1]) == "more garbage, more garbage, more garbage");
}

TEST_F(SettingsStoreTest, FileAndJournalArePrivateWhateverTheUmask) {
  const fs::path fresh = dir_ / "fresh.db";
  const fs::path existing = dir_ / "existing.db";
  // With no umask to remove bits, the 0600 checked below has to come from the store itself. The
  // mask belongs to the whole process, so it is put back afterwards.
  const mode_t oldMask = ::umask(0);
  WriteBytes(existing, "");
  // An existing file readable by everyone (0644) must be tightened by Open, not just newly created
  // ones.
  fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  SettingsStore a, b;
  ASSERT_TRUE(a.Open(fresh.string()));
  ASSERT_TRUE(b.Open(existing.string()));
  a.SetInt("k", 1);
  b.SetInt("k", 1);
  ::umask(oldMask);
  for (const fs::path& p : {fresh, existing}) {
    EXPECT_EQ(Mode(p), 0600u) << p;
    ASSERT_TRUE(fs::exists(p.string() + "-wal")) << p;  // the journal exists while the store is open
    EXPECT_EQ(Mode(p.string() + "-wal"), 0600u) << p;
    // SQLite can run a write-ahead log without a shared-memory file, so its absence is accepted.
    if (fs::exists(p.string() + "-shm")) {
      EXPECT_EQ(Mode(p.string() + "-shm"), 0600u) << p;
    }
  }
}

// A failing write is logged, returns, and leaves the stored entries as they were.
TEST_F(SettingsStoreTest, FailedWriteIsLoggedAndChangesNothing) {
  const fs::path path = dir_ / "settings.db";
  SettingsStore store;
  ASSERT_TRUE(store.Open(path.string()));
  store.SetInt("CurrentCoinNum", 10);
  // The triggers are stored in the database, so they also apply to the store's open connection.
  // RAISE(ABORT) undoes the statement and supplies "disk refused" as the error text.
  RunSql(path,
         "CREATE TRIGGER no_insert BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END;"
         "CREATE TRIGGER no_update BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END;"
         "CREATE TRIGGER no_delete BEFORE DELETE ON entries BEGIN SELECT RAISE(ABORT, 'disk refused'); END;");
  store.SetInt("CurrentCoinNum", 20);
  store.SetString("new", "v");
  store.DeleteAll();
  // Still 10, not 20: a refused write must not show up in later reads either.
  EXPECT_EQ(store.GetInt("CurrentCoinNum"), 10);
  EXPECT_FALSE(store.HasKey("new"));
  const auto errors = cap_->texts(eng::LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "settings store: writing \"CurrentCoinNum\" failed: disk refused");
  EXPECT_EQ(errors[1], "settings store: writing \"new\" failed: disk refused");
  EXPECT_EQ(errors[2], "settings store: deleting all entries failed: disk refused");

  RunSql(path, "DROP TRIGGER no_insert; DROP TRIGGER no_update; DROP TRIGGER no_delete;");
  // The same open store must write again once the cause is gone, without a reopen.
  store.SetInt("CurrentCoinNum", 20);
  EXPECT_EQ(store.GetInt("CurrentCoinNum"), 20);
}

// No file can be had: the game keeps running on an in-memory store.
TEST_F(SettingsStoreTest, UnreachableFileFallsBackToMemory) {
  WriteBytes(dir_ / "plain-file", "x");
  // A regular file as a path component makes creating the folder fail even for a privileged user,
  // which permission bits would not ensure.
  const fs::path path = dir_ / "plain-file" / "settings.db";  // its folder is a file
  SettingsStore store;
  EXPECT_FALSE(store.Open(path.string()));
  ASSERT_EQ(cap_->texts(eng::LogLevel::Error).size(), 1u);
  EXPECT_TRUE(cap_->Contains(path.string()));
  EXPECT_TRUE(store.path().empty());
  store.SetString("user_uuid", "abc");
  EXPECT_EQ(store.GetString("user_uuid"), "abc");
  EXPECT_EQ(ReadBytes(dir_ / "plain-file"), "x");

  // The process-wide store is this one while set, and an in-memory one otherwise.
  SettingsStore::SetCurrent(&store);
  EXPECT_EQ(&SettingsStore::Current(), &store);
  // `store` is a local, so the process-wide pointer must be reset before it goes out of scope.
  SettingsStore::SetCurrent(nullptr);
  EXPECT_NE(&SettingsStore::Current(), &store);
  SettingsStore::Current().SetInt("k", 5);
  EXPECT_EQ(SettingsStore::Current().GetInt("k"), 5);
  // The fallback store outlives this test, so the entry is removed for whatever runs later in the
  // process.
  SettingsStore::Current().DeleteAll();
}

TEST(SettingsStoreDefaultPath, FollowsXdgDataHome) {
  struct Case {
    // nullopt means unset and "" means set but empty; for `xdg` both must lead to the path under
    // HOME, as must a relative path.
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/glider/settings.db"},
      {"/data/xdg/", "/home/u", "/data/xdg/glider/settings.db"},
      {"", "/home/u", "/home/u/.local/share/glider/settings.db"},
      {"relative/dir", "/home/u", "/home/u/.local/share/glider/settings.db"},
      {std::nullopt, "/home/u", "/home/u/.local/share/glider/settings.db"},
  };
  // Copies the value, because the pointer from getenv may become invalid once setenv changes the
  // variable.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto set = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  };
  const auto oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
  // A mismatch is reported with EXPECT, which does not return, so the loop finishes and the saved
  // variables are restored.
  for (const Case& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(SettingsStore::DefaultPath(), c.expected) << c.xdg.value_or("(unset)");
  }
  set("XDG_DATA_HOME", oldXdg);
  set("HOME", oldHome);
}

}  // namespace
