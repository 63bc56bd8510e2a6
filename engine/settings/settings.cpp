#include "engine/settings/settings.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Marks a SQLite file as one of our stores ("Gldr"), so another program's database is never taken
// for a store that merely lacks entries.
constexpr int kApplicationId = 0x476C6472;
constexpr int kSchemaVersion = 1;
// Compared verbatim with the text SQLite keeps in sqlite_master: a table of any other shape is
// another schema.
constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN (0, 1, 2)), "
    "value) WITHOUT ROWID";
// Another program may hold the write lock for a moment; a write waits this long on
// the main thread and is then kept in memory and retried (unit: ms).
constexpr int kBusyTimeoutMs = 20;
// What Close waits, once, for a lock to go before changes still in memory are given up (unit: ms).
constexpr int kCloseBusyTimeoutMs = 1000;
// What Open waits for another program's lock before the store works in memory and tries again
// every SettingsRetrySystem::kFramesBetweenTries frames (unit: ms). No frame runs yet.
constexpr int kOpenBusyTimeoutMs = 1000;
// Files SQLite keeps beside the store; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The value in column `type`. Floats are stored as REAL; SQLite stores a NaN as NULL.
enum class EntryType : int { Int = 0, Float = 1, String = 2 };

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Resets a cached statement when its use ends, so no read transaction stays open between calls and
// bound key/value pointers never outlive the call that bound them.
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* s) : s_(s) {}
  ~StmtUse() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// sqlite3_bind_text binds NULL for a null pointer, which an empty std::string_view may carry.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
  return sqlite3_bind_text64(s, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

enum class FileState {
  Ready,        // a valid (possibly just created) store, configured and open
  NotAStore,    // the file is there but is not a usable store: set it aside
  Unavailable,  // the file could not be reached or written (a full disk, an I/O error): leave it alone
  Locked,       // another process holds a lock that keeps even readers out
  Newer,        // a store of a later version: leave it alone, read what can be read
  ReadOnly,     // a store that may not be written (its mode, its folder, the file system)
};

// Runs a statement of fixed text that yields at most one row; `out` gets column 0 as text.
int QueryText(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt s(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (out) out->assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
    return SQLITE_ROW;
  }
  return rc;
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// The file or its folder refuses writes for now (read-only, full, failing): a change is kept for later.
bool CannotWrite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

// What a failure to use a file that could be opened means for the store. A journal or shared-memory
// file that cannot be opened beside it is what a read-only folder gives.
FileState Trouble(int rc) {
  if (IsBusy(rc)) return FileState::Locked;
  const int primary = rc & 0xff;
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN) return FileState::ReadOnly;
  return FileState::Unavailable;
}

// A store version above ours, of any size the 32-bit field holds.
bool IsNewerVersion(const std::string& version) {
  if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos) return false;
  long long n = 0;
  const auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), n);
  return ec == std::errc::result_out_of_range || (ec == std::errc() && n > kSchemaVersion);
}

// Decides whether an open connection holds a valid store, an empty database (to be initialised) or
// something else.
FileState Inspect(sqlite3* db, bool* empty, std::string* reason) {
  *empty = false;
  std::string check;
  int rc = QueryText(db, "PRAGMA integrity_check", &check);
  if (IsDamage(rc)) {
    *reason = (rc & 0xff) == SQLITE_NOTADB ? "not a SQLite database" : std::string("damaged: ") + sqlite3_errmsg(db);
    return FileState::NotAStore;
  }
  if (rc != SQLITE_ROW) {
    *reason = sqlite3_errmsg(db);
    return Trouble(rc);
  }
  if (check != "ok") {
    // SQLite lists every problem on its own line; the log line stays one line and short.
    for (char& ch : check)
      if (ch == '\n') ch = ' ';
    constexpr size_t kMaxDetail = 160;
    if (check.size() > kMaxDetail) check = check.substr(0, kMaxDetail) + "...";
    *reason = "integrity check failed: " + check;
    return FileState::NotAStore;
  }

  std::string appId, version, objects, tableSql;
  int rcs[] = {
      QueryText(db, "PRAGMA application_id", &appId),
      QueryText(db, "PRAGMA user_version", &version),
      QueryText(db, "SELECT count(*) FROM sqlite_master", &objects),
      QueryText(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'entries'", &tableSql),
  };
  for (int r : rcs) {
    if (r == SQLITE_ROW || r == SQLITE_DONE) continue;
    *reason = sqlite3_errmsg(db);
    return IsDamage(r) ? FileState::NotAStore : Trouble(r);
  }
  if (appId == "0" && objects == "0") {
    *empty = true;
    return FileState::Ready;
  }
  // A later version of the game may have changed the table: its store is never set aside.
  if (appId == std::to_string(kApplicationId) && IsNewerVersion(version)) {
    *reason = "written by a newer version (store version " + version + ")";
    return FileState::Newer;
  }
  if (appId != std::to_string(kApplicationId) || tableSql != kCreateTable) {
    *reason = "unexpected schema";
    return FileState::NotAStore;
  }
  if (version != std::to_string(kSchemaVersion)) {
    *reason = "unsupported store version " + version;
    return FileState::NotAStore;
  }
  return FileState::Ready;
}

bool CreateSchema(sqlite3* db, std::string* reason) {
  const std::string header = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, header.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    *reason = std::string("cannot create the store: ") + sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return ok;
}

// Creates the file (mode 0600, whatever the umask) so SQLite's journal files, which copy the main
// file's mode, are private too; tightens the mode of files left by an older or foreign writer.
// *zeroBytes: the file was there and empty; *created: it was not there.
bool PrepareFile(const std::string& path, std::string* reason, bool* readOnly, bool* zeroBytes, bool* created) {
  *readOnly = false;
  *zeroBytes = false;
  *created = false;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      *reason = "cannot create folder " + Quoted(parent.string()) + ": " + ec.message();
      return false;
    }
  }
  // The file's mode is respected, also by root, for whom open() would ignore it.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!(st.st_mode & S_IWUSR)) {
      *reason = "the file is read-only";
      *readOnly = true;
      return false;
    }
    *zeroBytes = S_ISREG(st.st_mode) && st.st_size == 0;
  } else {
    *created = true;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *reason = std::strerror(errno);
    *readOnly = errno == EACCES || errno == EROFS || errno == EPERM;
    return false;
  }
  // Tightens, never widens: group and others lose their bits, the owner keeps what it had.
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_mode & 0077)) ::fchmod(fd, now.st_mode & 0700);
  ::close(fd);
  for (const char* suffix : kCompanions) {
    const std::string companion = path + suffix;
    struct stat cs {};
    if (::stat(companion.c_str(), &cs) == 0 && (cs.st_mode & 0077)) ::chmod(companion.c_str(), cs.st_mode & 0700);
  }
  return true;
}

// `busyMs`: how long the first read waits for another program's lock; writes wait kBusyTimeoutMs.
FileState OpenFile(const std::string& path, sqlite3** outDb, std::string* reason, int busyMs) {
  *outDb = nullptr;
  bool readOnly = false, zeroBytes = false, created = false;
  if (!PrepareFile(path, reason, &readOnly, &zeroBytes, &created))
    return readOnly ? FileState::ReadOnly : FileState::Unavailable;
  // A file made here that did not become a store is removed: left empty, it would be taken for an
  // emptied store on the next start.
  auto fail = [&](sqlite3* db, FileState state) {
    sqlite3_close_v2(db);
    if (created) ::unlink(path.c_str());
    return state;
  };
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    *reason = db ? sqlite3_errmsg(db) : "out of memory";
    return fail(db, db ? Trouble(sqlite3_errcode(db)) : FileState::Unavailable);
  }
  sqlite3_busy_timeout(db, busyMs);
  bool empty = false;
  FileState state = Inspect(db, &empty, reason);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (state == FileState::Ready && sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file cannot be written";
    state = FileState::ReadOnly;
  }
  if (state == FileState::Ready) {
    std::string mode;
    // WAL: one sync per write. FULL: a write is on disk before the call returns.
    const int rc = QueryText(db, "PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_ROW || sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
      *reason = sqlite3_errmsg(db);
      const int primary = (rc == SQLITE_ROW ? sqlite3_errcode(db) : rc) & 0xff;
      state = Trouble(primary);
    } else if (empty && !CreateSchema(db, reason)) {
      state = Trouble(sqlite3_errcode(db));
    } else if (empty && zeroBytes) {
      // Nothing to set aside and nothing to read, but the player's progress is gone: say so.
      Log::Error("settings store " + Quoted(path) + " was an empty file (0 bytes); nothing could be read from it "
                 "and a fresh store was started");
    }
  }
  if (state != FileState::Ready) return fail(db, state);
  *outDb = db;
  return FileState::Ready;
}

// A `file:` URI naming `path` exactly: every byte outside the unreserved set is percent-encoded, so
// "#", "?" and "%" in a folder's name stay part of the name.
std::string FileUri(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  const std::string full = ec ? path : absolute.string();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  out.reserve(out.size() + full.size() * 3);
  for (const char ch : full) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// True only when the file is known to be absent (not when its folder cannot be looked into).
bool KnownAbsent(const std::string& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  return st.type() == fs::file_type::not_found;
}

// Renames a file that is not a store (and its journal files) out of the way; *aside gets the new name.
bool SetAside(const std::string& path, std::string* aside, std::string* reason) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  *aside = base;
  for (int n = 2; Exists(*aside); ++n) *aside = base + "-" + std::to_string(n);
  if (std::rename(path.c_str(), aside->c_str()) != 0) {
    *reason = "cannot rename it to " + Quoted(*aside) + ": " + std::strerror(errno);
    return false;
  }
  // A journal left beside the fresh store would be replayed into it.
  for (const char* suffix : kCompanions) {
    const std::string companion = path + suffix;
    if (!Exists(companion)) continue;
    if (std::rename(companion.c_str(), (*aside + suffix).c_str()) != 0 && std::remove(companion.c_str()) != 0) {
      *reason = "cannot move " + Quoted(companion) + " away: " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

SettingsStore* g_current = nullptr;
unsigned long long g_generation = 0;  // main thread only, like the store

}  // namespace

namespace {

// A change not yet in the file: another process held the write lock, the file could not be written,
// or the store waits for its file. Kept in memory, seen by reads, written in order later.
struct PendingOp {
  enum class Kind { Put, Erase, EraseAll } kind = Kind::Put;
  std::string key;
  EntryType type = EntryType::Int;
  sqlite3_int64 i = 0;
  double d = 0;
  std::string s;
  bool null = false;  // a NaN float, which SQLite keeps as NULL
};

PendingOp MakeOp(PendingOp::Kind kind, std::string_view key) {
  PendingOp op;
  op.kind = kind;
  op.key = std::string(key);
  return op;
}

// A connection and the statements prepared on it.
struct Conn {
  sqlite3* db = nullptr;
  Stmt get, put, has, erase, eraseAll;

  Conn() = default;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn() { Close(); }

  void Close() {
    get.reset();
    put.reset();
    has.reset();
    erase.reset();
    eraseAll.reset();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  void Swap(Conn& o) {
    std::swap(db, o.db);
    get.swap(o.get);
    put.swap(o.put);
    has.swap(o.has);
    erase.swap(o.erase);
    eraseAll.swap(o.eraseAll);
  }

  bool Prepare(std::string* reason) {
    struct Item {
      Stmt* stmt;
      const char* sql;
    };
    const Item items[] = {
        {&get, "SELECT type, value FROM entries WHERE key = ?1"},
        {&put, "INSERT INTO entries(key, type, value) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has, "SELECT 1 FROM entries WHERE key = ?1"},
        {&erase, "DELETE FROM entries WHERE key = ?1"},
        {&eraseAll, "DELETE FROM entries"},
    };
    for (const Item& item : items) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        *reason = std::string("cannot prepare statements: ") + sqlite3_errmsg(db);
        sqlite3_finalize(raw);
        return false;
      }
      item.stmt->reset(raw);
    }
    return true;
  }

  // Runs one change; SQLite's result code.
  int Apply(const PendingOp& op) {
    sqlite3_stmt* s = nullptr;
    switch (op.kind) {
      case PendingOp::Kind::EraseAll: s = eraseAll.get(); break;
      case PendingOp::Kind::Erase: s = erase.get(); break;
      case PendingOp::Kind::Put: s = put.get(); break;
    }
    StmtUse use(s);
    if (op.kind != PendingOp::Kind::EraseAll) BindText(s, 1, op.key);
    if (op.kind == PendingOp::Kind::Put) {
      sqlite3_bind_int(s, 2, static_cast<int>(op.type));
      switch (op.type) {
        case EntryType::Int: sqlite3_bind_int64(s, 3, op.i); break;
        case EntryType::Float:
          if (op.null) sqlite3_bind_null(s, 3);
          else sqlite3_bind_double(s, 3, op.d);
          break;
        case EntryType::String: BindText(s, 3, op.s); break;
      }
    }
    return sqlite3_step(s);
  }
};

// Reads a store file that cannot be read where it is: its folder refuses even SQLite's shared-memory
// file, or another process keeps readers out. A private copy of the file and its journals is opened,
// recovered and checked in a temporary folder of its own.
class PrivateCopy {
 public:
  explicit PrivateCopy(const std::string& file) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) {
      error_ = "no temporary folder: " + ec.message();
      return;
    }
    std::string tmpl = (temp / "glider-store-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      error_ = std::string("cannot make a temporary folder: ") + std::strerror(errno);
      return;
    }
    dir_ = tmpl;
    const fs::path copy = dir_ / "settings.db";
    fs::copy_file(file, copy, ec);
    for (const char* suffix : {"-wal", "-journal"})
      if (!ec && Exists(file + suffix)) fs::copy_file(file + suffix, copy.string() + suffix, ec);
    if (ec) {
      error_ = "cannot copy it to a temporary folder: " + ec.message();
      return;
    }
    path_ = copy.string();
  }
  ~PrivateCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  const std::string& path() const { return path_; }  // empty when the copy failed
  const std::string& error() const { return error_; }

 private:
  fs::path dir_;
  std::string path_, error_;
};

}  // namespace

struct SettingsStore::Impl {
  // The connection reads and writes go to: the file, or an in-memory store.
  Conn conn;
  std::string path;  // the file `conn` holds; empty while in memory
  // While the store works in memory in place of a file it could not open for writing: that file,
  // tried again by RetryDelayedChanges, Save and Close.
  std::string target;
  // Whether `target`'s entries are in memory. When they are not (the file was locked), a delete-all
  // reaches only this session's changes: the file's entries were never seen.
  bool targetRead = false;
  // Oldest first; at most one entry per key after the last EraseAll (bounded by the keys in use).
  std::vector<PendingOp> pending;
  bool delayReported = false;
  bool delayedByLock = false;  // what the delay's log lines say
  std::string lastFailure;     // why the file could not take the changes, for the message at Close

  ~Impl() { Detach(); }

  void Detach() {
    if (!pending.empty()) {
      if (!target.empty()) {
        TryAttach(kCloseBusyTimeoutMs);
      } else if (conn.db && !path.empty()) {
        sqlite3_busy_timeout(conn.db, kCloseBusyTimeoutMs);
        if (Flush(conn)) ReportFlushed();
      }
      const std::string& file = path.empty() ? target : path;
      if (!pending.empty() && !file.empty())
        Log::Error("settings store " + Quoted(file) + ": " + std::to_string(pending.size()) +
                   " changes could not be written (" + lastFailure + ") and are lost");
    }
    pending.clear();
    delayReported = false;
    delayedByLock = false;
    conn.Close();
    path.clear();
    target.clear();
    targetRead = false;
    lastFailure.clear();
  }

  // The connection in use; an in-memory store is made on first use when no file is open.
  sqlite3* Db() {
    if (conn.db) return conn.db;
    std::string reason;
    if (sqlite3_open_v2(":memory:", &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !CreateSchema(conn.db, &reason) || !conn.Prepare(&reason)) {
      Log::Error("settings store: cannot create an in-memory store: " +
                 (conn.db ? std::string(sqlite3_errmsg(conn.db)) : reason));
      conn.Close();
    }
    return conn.db;
  }

  // While waiting for the file, the world tries it again every few frames.
  void ScheduleRetry() const {
    if (target.empty() && pending.empty()) return;
    if (World* world = World::CurrentOrNull()) world->GetSystem<SettingsRetrySystem>();
  }

  // Copies the entries of a store file that is not written now into the in-memory store; returns how
  // many were read, or -1 with `reason` when none could be. *note: what could not be read. A locked
  // file is read only through a copy, which is checked first: a writer may be half-way.
  int ReadFrom(const std::string& file, bool locked, std::string* reason, std::string* note) {
    if (!Db()) return -1;
    note->clear();
    if (locked) {
      PrivateCopy copy(file);
      if (copy.path().empty()) {
        *reason = copy.error();
        return -1;
      }
      return ReadUri(copy.path(), SQLITE_OPEN_READWRITE, reason, true);
    }
    const std::string uri = FileUri(file);
    int n = ReadUri(uri + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason);
    if (n >= 0) return n;
    // A folder that refuses the shared-memory file: "immutable" reads without it but skips the
    // write-ahead log, so a store with one is read through a private copy.
    std::error_code ec;
    const std::uintmax_t walSize = fs::file_size(file + "-wal", ec);
    if (ec || walSize == 0) return ReadUri(uri + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason);
    PrivateCopy copy(file);
    if (!copy.path().empty()) {
      n = ReadUri(copy.path(), SQLITE_OPEN_READWRITE, reason);
      if (n >= 0) return n;
    }
    n = ReadUri(uri + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason);
    if (n >= 0)
      *note = "its latest changes, in its write-ahead log, could not be read (" +
              (copy.path().empty() ? copy.error() : *reason) + ")";
    return n;
  }

  int ReadUri(const std::string& name, int flags, std::string* reason, bool check = false) {
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(name.c_str(), &src, flags, nullptr) != SQLITE_OK) {
      *reason = src ? sqlite3_errmsg(src) : "out of memory";
      sqlite3_close_v2(src);
      return -1;
    }
    if (check) {
      std::string result;
      const int rc = QueryText(src, "PRAGMA quick_check", &result);
      if (rc != SQLITE_ROW || result != "ok") {
        *reason = rc == SQLITE_ROW ? "its copy fails the check" : sqlite3_errmsg(src);
        sqlite3_close_v2(src);
        return -1;
      }
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(src, "SELECT key, type, value FROM entries", -1, &raw, nullptr) != SQLITE_OK) {
      *reason = sqlite3_errmsg(src);
      sqlite3_close_v2(src);
      return -1;
    }
    Stmt rows(raw);
    // Into one transaction: a read that fails half-way leaves the memory store as it was.
    sqlite3_exec(conn.db, "BEGIN", nullptr, nullptr, nullptr);
    int count = 0;
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      const int type = sqlite3_column_int(rows.get(), 1);
      if (type < 0 || type > 2) continue;  // a later version's type: not ours to read
      sqlite3_stmt* s = conn.put.get();
      StmtUse use(s);
      sqlite3_bind_value(s, 1, sqlite3_column_value(rows.get(), 0));
      sqlite3_bind_int(s, 2, type);
      sqlite3_bind_value(s, 3, sqlite3_column_value(rows.get(), 2));
      if (sqlite3_step(s) == SQLITE_DONE) ++count;
    }
    if (rc != SQLITE_DONE) *reason = sqlite3_errmsg(src);
    sqlite3_exec(conn.db, rc == SQLITE_DONE ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    rows.reset();
    sqlite3_close_v2(src);
    return rc == SQLITE_DONE ? count : -1;
  }

  static std::string Describe(const PendingOp& op) {
    switch (op.kind) {
      case PendingOp::Kind::EraseAll: return "deleting all entries";
      case PendingOp::Kind::Erase: return "deleting " + Quoted(op.key);
      case PendingOp::Kind::Put: return "writing " + Quoted(op.key);
    }
    return "?";
  }

  // Notes why the file refused a change now (`rc`, with `db`'s message).
  void NoteFailure(int rc, sqlite3* db) {
    delayedByLock = IsBusy(rc);
    lastFailure = delayedByLock ? "the store is still locked by another process" : sqlite3_errmsg(db);
  }

  // Writes the changes kept in memory into `c`, in one transaction; false, keeping them, while the
  // file still refuses them (locked, read-only, full).
  bool Flush(Conn& c) {
    if (pending.empty()) return true;
    int rc = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (IsBusy(rc) || CannotWrite(rc)) {
      NoteFailure(rc, c.db);
      return false;
    }
    if (rc != SQLITE_OK) {
      Log::Error("settings store: writing " + std::to_string(pending.size()) + " delayed changes failed: " +
                 sqlite3_errmsg(c.db));
      pending.clear();
      return true;
    }
    for (const PendingOp& op : pending) {
      rc = c.Apply(op);
      if (rc == SQLITE_DONE) continue;
      if (IsBusy(rc) || CannotWrite(rc)) {
        NoteFailure(rc, c.db);
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
      }
      // Anything else is a failure like any other write's: logged, not retried.
      Log::Error("settings store: " + Describe(op) + " failed: " + sqlite3_errmsg(c.db));
    }
    rc = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      NoteFailure(rc, c.db);
      sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
      if (IsBusy(rc) || CannotWrite(rc)) return false;
      Log::Error("settings store: writing " + std::to_string(pending.size()) + " delayed changes failed: " +
                 lastFailure);
      pending.clear();
      return true;
    }
    flushed = pending.size();
    pending.clear();
    delayReported = false;
    return true;
  }
  std::size_t flushed = 0;  // changes the last Flush wrote

  void ReportFlushed() {
    if (flushed == 0) return;
    Log::Info("settings store " + Quoted(path) + (delayedByLock ? ": the lock is gone; " : " can be written again; ") +
              std::to_string(flushed) + " delayed changes written");
    flushed = 0;
  }

  // Opens `target` again; on success the store uses the file from now on, with the changes kept in
  // memory written to it. False while the file still cannot be had (or take the changes).
  bool TryAttach(int busyMs) {
    std::string reason;
    sqlite3* fileDb = nullptr;
    FileState state = OpenFile(target, &fileDb, &reason, busyMs);
    if (state == FileState::NotAStore) {
      // Only a file that could not be read before gets here: it is treated as Open treats it.
      std::string aside;
      if (!SetAside(target, &aside, &reason)) {
        state = FileState::Unavailable;
      } else {
        Log::Error("settings store " + Quoted(target) + " is not a valid store (" + reason + "); set it aside as " +
                   Quoted(aside) + " and started a fresh store");
        state = OpenFile(target, &fileDb, &reason, busyMs);
      }
    }
    if (state == FileState::Newer && !targetRead) {
      // Read once the lock went; like any newer store it is never written.
      std::string readError, note;
      const int read = ReadFrom(target, false, &readError, &note);
      Log::Warning("settings store " + Quoted(target) + " is " + reason + "; it is kept as it is, its " +
                   std::to_string(std::max(read, 0)) +
                   " entries are read, and changes are kept in memory only and will not be kept");
      Flush(conn);  // this session's changes, over the entries just read
      flushed = 0;
      target.clear();
      ++g_generation;
      return true;
    }
    if (state != FileState::Ready) {
      lastFailure = reason;
      return false;
    }
    Conn file;
    file.db = fileDb;
    if (!file.Prepare(&reason)) {
      lastFailure = reason;
      return false;
    }
    // A try between frames does not wait for a writer's lock; Close waits as for delayed changes.
    sqlite3_busy_timeout(file.db, busyMs);
    if (!Flush(file)) return false;
    sqlite3_busy_timeout(file.db, kBusyTimeoutMs);
    const std::size_t written = flushed;
    flushed = 0;
    conn.Swap(file);
    file.Close();  // the in-memory store
    path = target;
    target.clear();
    if (!targetRead) ++g_generation;  // the file's entries are seen from now on
    const char* what = !targetRead ? " can be read now; its entries are in use; "
                       : delayedByLock ? ": the lock is gone; "
                                       : " can be written again; ";
    Log::Info("settings store " + Quoted(path) + what + std::to_string(written) + " changes kept in memory are written");
    return true;
  }

  // Keeps a change the file cannot take now; a later one for the same key replaces it.
  void Defer(PendingOp op) {
    if (op.kind == PendingOp::Kind::EraseAll) {
      pending.clear();
      if (!target.empty() && !targetRead) return;
    } else {
      std::erase_if(pending, [&](const PendingOp& p) { return p.kind != PendingOp::Kind::EraseAll && p.key == op.key; });
    }
    pending.push_back(std::move(op));
    ScheduleRetry();
    // A store waiting for its file said so when it was opened.
    if (delayReported || !target.empty()) return;
    delayReported = true;
    if (delayedByLock) {
      Log::Warning("settings store " + Quoted(path) +
                   " is locked by another process; changes are kept in memory and written when the lock goes");
    } else {
      Log::Error("settings store " + Quoted(path) + " cannot be written (" + lastFailure +
                 "); changes are kept in memory and written when it can be written");
    }
  }

  // Runs a change now, or keeps it for later while the file cannot take it (or earlier changes wait).
  void Change(PendingOp op) {
    if (!Db()) return;
    if (!target.empty()) {
      Defer(std::move(op));
      return;
    }
    if (!pending.empty()) {
      if (!Flush(conn)) {
        Defer(std::move(op));
        return;
      }
      ReportFlushed();
    }
    const int rc = conn.Apply(op);
    if (rc == SQLITE_DONE) return;
    if (!path.empty() && (IsBusy(rc) || CannotWrite(rc))) {
      NoteFailure(rc, conn.db);
      Defer(std::move(op));
      return;
    }
    Log::Error("settings store: " + Describe(op) + " failed: " + sqlite3_errmsg(conn.db));
  }

  // The change kept for `key`, if any decides it: *decided is false when the file decides.
  const PendingOp* Pending(std::string_view key, bool* decided) const {
    if (!target.empty()) ScheduleRetry();
    *decided = false;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
      if (it->kind == PendingOp::Kind::EraseAll || it->key == key) {
        *decided = true;
        return it->kind == PendingOp::Kind::Put ? &*it : nullptr;
      }
    }
    return nullptr;
  }

  // Calls read(stmt) with the row of `key` when it holds an entry of `type`; false otherwise.
  template <typename Read>
  bool Find(std::string_view key, EntryType type, Read read) {
    if (!Db()) return false;
    sqlite3_stmt* s = conn.get.get();
    StmtUse use(s);
    BindText(s, 1, key);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
      Log::Error("settings store: reading " + Quoted(key) + " failed: " + sqlite3_errmsg(conn.db));
      return false;
    }
    if (sqlite3_column_int(s, 0) != static_cast<int>(type)) return false;
    return read(s);
  }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}

SettingsStore::~SettingsStore() {
  if (g_current == this) g_current = nullptr;
}

bool SettingsStore::Open(const std::string& path) {
  ++g_generation;
  Close();
  std::string reason;
  sqlite3* db = nullptr;
  FileState state = OpenFile(path, &db, &reason, kOpenBusyTimeoutMs);
  if (state == FileState::NotAStore) {
    std::string aside;
    if (!SetAside(path, &aside, &reason)) {
      state = FileState::Unavailable;
    } else {
      Log::Error("settings store " + Quoted(path) + " is not a valid store (" + reason + "); set it aside as " +
                 Quoted(aside) + " and started a fresh store");
      state = OpenFile(path, &db, &reason, kOpenBusyTimeoutMs);
    }
  }
  Impl& im = *impl_;
  if (state == FileState::Ready) {
    im.conn.db = db;
    im.path = path;
    if (im.conn.Prepare(&reason)) return true;
    im.conn.Close();
    im.path.clear();
    state = FileState::Unavailable;
  }
  std::string readError, note;
  if (state == FileState::Newer) {
    // Kept exactly as it is: a later version decides about it. Its entries are read so the player's
    // progress is there; changes live in memory until the process ends.
    const int read = im.ReadFrom(path, false, &readError, &note);
    if (read >= 0) {
      Log::Warning("settings store " + Quoted(path) + " is " + reason + "; it is kept as it is, its " +
                   std::to_string(read) + " entries are read, and changes are kept in memory only and will not be kept" +
                   (note.empty() ? "" : "; " + note));
      return false;
    }
    Log::Error("settings store " + Quoted(path) + " cannot be opened (" + reason + "; reading it failed: " + readError +
               "); settings are kept in memory only");
    return false;
  }
  // Locked, read-only or failing for now: the store works in memory, with what can be read of the
  // file, and tries the file again until it takes this session's changes.
  im.target = path;
  im.lastFailure = reason;
  im.delayedByLock = state == FileState::Locked;
  int read = -1;
  if (KnownAbsent(path)) {
    im.targetRead = true;  // nothing to read: what the session sees is all there is
  } else {
    read = im.ReadFrom(path, state == FileState::Locked, &readError, &note);
    im.targetRead = read >= 0;
  }
  const std::string tail = note.empty() ? "" : "; " + note;
  if (state == FileState::Locked && read >= 0) {
    Log::Warning("settings store " + Quoted(path) + " is locked by another process (" + reason + "); its " +
                 std::to_string(read) + " entries are read from a copy, and changes are kept in memory and written "
                 "when the lock goes");
  } else if (state == FileState::Locked) {
    Log::Warning("settings store " + Quoted(path) + " is locked by another process (" + reason +
                 "); it cannot be read (" + readError +
                 ") until the lock goes, and changes are kept in memory until then");
  } else if (read >= 0 && state == FileState::ReadOnly) {
    Log::Warning("settings store " + Quoted(path) + " is read-only (" + reason + "); its " + std::to_string(read) +
                 " entries are read, and changes are kept in memory and written when it can be written" + tail);
  } else if (read >= 0) {
    Log::Error("settings store " + Quoted(path) + " cannot be written (" + reason + "); its " + std::to_string(read) +
               " entries are read, and changes are kept in memory and written when it can be written" + tail);
  } else {
    Log::Error("settings store " + Quoted(path) + " cannot be opened (" + reason +
               (readError.empty() ? "" : "; reading it failed: " + readError) +
               "); settings are kept in memory and written to it when it can be opened");
  }
  return false;
}

void SettingsStore::Close() {
  ++g_generation;
  impl_->Detach();
}

const std::string& SettingsStore::path() const { return impl_->path; }

std::size_t SettingsStore::delayedChanges() const { return impl_->pending.size(); }

bool SettingsStore::RetryDelayedChanges() {
  Impl& im = *impl_;
  if (!im.target.empty() && !im.TryAttach(0)) return false;
  if (im.pending.empty() || !im.conn.db || im.path.empty()) return im.pending.empty();
  if (!im.Flush(im.conn)) return false;
  im.ReportFlushed();
  return true;
}

int SettingsStore::GetInt(std::string_view key, int def) const {
  bool decided = false;
  if (const PendingOp* op = impl_->Pending(key, &decided); decided) {
    return op && op->type == EntryType::Int ? static_cast<int>(op->i) : def;
  }
  int out = def;
  impl_->Find(key, EntryType::Int, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) return false;
    const sqlite3_int64 v = sqlite3_column_int64(s, 1);
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
  });
  return out;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  bool decided = false;
  if (const PendingOp* op = impl_->Pending(key, &decided); decided) {
    if (!op || op->type != EntryType::Float) return def;
    return op->null ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(op->d);
  }
  float out = def;
  impl_->Find(key, EntryType::Float, [&](sqlite3_stmt* s) {
    switch (sqlite3_column_type(s, 1)) {
      case SQLITE_FLOAT: out = static_cast<float>(sqlite3_column_double(s, 1)); return true;
      case SQLITE_NULL: out = std::numeric_limits<float>::quiet_NaN(); return true;
      default: return false;
    }
  });
  return out;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view def) const {
  bool decided = false;
  if (const PendingOp* op = impl_->Pending(key, &decided); decided) {
    return op && op->type == EntryType::String ? op->s : std::string(def);
  }
  std::string out(def);
  impl_->Find(key, EntryType::String, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    return true;
  });
  return out;
}

void SettingsStore::SetInt(std::string_view key, int v) {
  PendingOp op = MakeOp(PendingOp::Kind::Put, key);
  op.type = EntryType::Int;
  op.i = v;
  impl_->Change(std::move(op));
}

void SettingsStore::SetFloat(std::string_view key, float v) {
  PendingOp op = MakeOp(PendingOp::Kind::Put, key);
  op.type = EntryType::Float;
  op.d = v;
  op.null = std::isnan(v);
  impl_->Change(std::move(op));
}

void SettingsStore::SetString(std::string_view key, std::string_view v) {
  PendingOp op = MakeOp(PendingOp::Kind::Put, key);
  op.type = EntryType::String;
  op.s = std::string(v);
  impl_->Change(std::move(op));
}

bool SettingsStore::HasKey(std::string_view key) const {
  bool decided = false;
  if (const PendingOp* op = impl_->Pending(key, &decided); decided) return op != nullptr;
  if (!impl_->Db()) return false;
  sqlite3_stmt* s = impl_->conn.has.get();
  StmtUse use(s);
  BindText(s, 1, key);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error("settings store: reading " + Quoted(key) + " failed: " + sqlite3_errmsg(impl_->conn.db));
  return rc == SQLITE_ROW;
}

void SettingsStore::DeleteKey(std::string_view key) {
  impl_->Change(MakeOp(PendingOp::Kind::Erase, key));
}

void SettingsStore::DeleteAll() {
  ++g_generation;
  impl_->Change(MakeOp(PendingOp::Kind::EraseAll, {}));
}

void SettingsStore::Save() {
  RetryDelayedChanges();
  if (!impl_->conn.db || impl_->path.empty()) return;
  const int rc = sqlite3_wal_checkpoint_v2(impl_->conn.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && !IsBusy(rc))
    Log::Error(std::string("settings store: checkpoint failed: ") + sqlite3_errmsg(impl_->conn.db));
}

std::vector<SettingsEntry> SettingsStore::Entries() const {
  std::map<std::string, SettingsEntry> byKey;
  auto put = [&](std::string key, int type, sqlite3_int64 i, double d, bool null, std::string text) {
    SettingsEntry e;
    e.key = key;
    e.type = static_cast<SettingsEntry::Type>(type);
    e.i = i;
    e.f = null ? std::numeric_limits<double>::quiet_NaN() : d;
    e.s = std::move(text);
    byKey[std::move(key)] = std::move(e);
  };
  if (sqlite3* db = impl_->Db()) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries", -1, &raw, nullptr) == SQLITE_OK) {
      Stmt rows(raw);
      while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const int type = sqlite3_column_int(rows.get(), 1);
        if (type < 0 || type > 2) continue;
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(rows.get(), 0)));
        std::string text;
        if (type == 2) {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 2));
          text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(rows.get(), 2)));
        }
        put(std::move(key), type, sqlite3_column_int64(rows.get(), 2), sqlite3_column_double(rows.get(), 2),
            sqlite3_column_type(rows.get(), 2) == SQLITE_NULL, std::move(text));
      }
    } else {
      Log::Error(std::string("settings store: listing the entries failed: ") + sqlite3_errmsg(db));
    }
  }
  for (const PendingOp& op : impl_->pending) {
    if (op.kind == PendingOp::Kind::EraseAll) byKey.clear();
    else if (op.kind == PendingOp::Kind::Erase) byKey.erase(op.key);
    else put(op.key, static_cast<int>(op.type), op.i, op.d, op.null, op.s);
  }
  std::vector<SettingsEntry> out;
  out.reserve(byKey.size());
  for (auto& [key, e] : byKey) out.push_back(std::move(e));
  return out;
}

void SettingsRetrySystem::BeginFrame(World&) {
  // Every half second of frames at 60 Hz: a try costs no wait (the store's short busy time-out).
  if (++frames_ % kFramesBetweenTries != 0) return;
  SettingsStore::Current().RetryDelayedChanges();
}

SettingsStore& SettingsStore::Current() {
  if (g_current) return *g_current;
  static SettingsStore fallback;  // in memory; lives for the process
  return fallback;
}

void SettingsStore::SetCurrent(SettingsStore* store) {
  ++g_generation;
  g_current = store;
}

unsigned long long SettingsStore::Generation() { return g_generation; }

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::Acquire(const std::string& folder, std::string* error) {
  if (fd_ >= 0) return Result::Held;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create it: " + ec.message();
    return Result::Failed;
  }
  // The folder itself is locked, not a file in it: a read-only folder is locked as well.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open it: ") + std::strerror(errno);
    return Result::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::Busy;
    *error = std::string("cannot lock it: ") + std::strerror(err);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

std::string SettingsStore::DefaultPath() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;  // relative values are invalid and ignored, as the base-directory rules say
  } else {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
      home = h;
    } else {
      std::vector<char> buf(16384);
      passwd pw{};
      passwd* found = nullptr;
      if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) home = found->pw_dir;
    }
    base = fs::path(home) / ".local" / "share";
  }
  return (base / "glider" / "settings.db").string();
}

}  // namespace eng
