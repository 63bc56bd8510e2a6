#pragma once
// The settings store: typed key-value entries (int, float, string) kept in one SQLite file.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"

namespace eng {

// A persistent typed key-value store. Main thread only.
//
// Entries are typed: a getter of another type than the stored entry returns its default, and a setter
// of another type replaces the entry. Keys and string values are UTF-8 bytes, stored as given.
// Every Set/Delete is its own transaction with a full sync, so the change survives a killed process
// (and a power cut) once the call returns. Nothing throws: SQLite failures are logged at error level
// and the call returns, leaving the stored entries unchanged.
//
// Before Open and after Close the store is an empty in-memory store, so callers never need a file.
//
// A file that cannot take a change now (another process holds the write lock, the disk is full, the
// file or its folder is read-only) does not lose it and does not stall the main thread: a write waits
// at most 20 ms for a lock, and the change is then kept in memory (reads see it), logged once, and
// written in order with the other delayed changes as soon as the file takes them (tried by the next
// write, by Save, and every 30 frames by SettingsRetrySystem; Close waits up to a second and logs at
// error level what it still could not write).
// One entry, as SettingsStore::Entries lists it.
struct SettingsEntry {
  enum class Type { Int, Float, String };
  std::string key;
  Type type = Type::Int;
  long long i = 0;
  double f = 0;  // NaN for a NaN float
  std::string s;
  bool operator==(const SettingsEntry&) const = default;
};

class SettingsStore {
 public:
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens or creates the store file, creating missing parent folders. A file that is not a valid store
  // (not SQLite, another schema, fails the integrity check) is renamed to "<path>.corrupt-<UTC
  // yyyymmddhhmmss>" (made unique with a "-<n>" suffix if taken), with its journal files beside it;
  // the rename is logged at error level and a fresh store is created. An existing file of 0 bytes
  // becomes a fresh store, logged at error level. The file and its journal files are mode 0600 (a
  // wider mode is narrowed; write permission is never added). A file that is only unavailable is
  // never renamed.
  // A store of a newer version (higher store version) is kept exactly as it is: its entries are read
  // into memory, a warning says that changes will not be kept, and Open returns false.
  // A store that cannot be written now (its mode lacks the owner's write bit, also for root; its
  // folder or file system is read-only; the disk is full or failing) is read into memory, with its
  // write-ahead log when it has one; one line says so and Open returns false. A store another
  // process keeps even readers out of is waited for up to a second, then read from a private copy
  // (checked first, as the other process may be half-way through a write) or, when even that fails,
  // once the lock goes. Either way the store works in memory and tries the file again (as for
  // delayed changes); once the file can be written the changes kept in memory are written to it and
  // the store uses the file (path() is then set). A delete-all made before a locked file could be
  // read clears only the changes made since Open: the file's entries were never seen.
  // Returns true when the file is open for writing.
  bool Open(const std::string& path);
  // Closes the file; the store is empty and in memory afterwards.
  void Close();
  // The file in use; empty while the store is in memory.
  const std::string& path() const;

  // Changes kept in memory because the file could not take them yet.
  std::size_t delayedChanges() const;
  // Tries the file again without waiting for a lock (opens it, when the store waits for its file)
  // and writes the delayed changes; true when none are left and no file is waited for.
  bool RetryDelayedChanges();

  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  void SetInt(std::string_view key, int v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);
  // True for an entry of any type.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every write is already durable; this folds the write-ahead log into the main file.
  void Save();
  // Every entry, delayed changes included, in key order (byte order of the UTF-8 keys).
  std::vector<SettingsEntry> Entries() const;

  // The process-wide store the game uses. Until a store is set, an in-memory store that lives for the
  // process. The store set must outlive its use; a store that is destroyed while set unsets itself.
  static SettingsStore& Current();
  static void SetCurrent(SettingsStore* store);

  // $XDG_DATA_HOME/glider/settings.db when XDG_DATA_HOME is an absolute path, else
  // $HOME/.local/share/glider/settings.db (HOME from the user database when unset).
  static std::string DefaultPath();

  // Bumped whenever what Current() holds may have changed under a cache: DeleteAll, Open, Close and
  // SetCurrent. Class-wide caches of stored values compare it to know they must re-read.
  static unsigned long long Generation();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Retries the current store's delayed changes (and a file it waits for) every kFramesBetweenTries
// frames; added to the world by the first change the file cannot take, or by the first use of a
// store that waits for its file.
class SettingsRetrySystem final : public System {
 public:
  static constexpr unsigned kFramesBetweenTries = 30;
  explicit SettingsRetrySystem(World&) {}
  void BeginFrame(World&) override;

 private:
  unsigned frames_ = 0;
};

// Keeps other processes off a data folder for this process's life: two copies of the game on one
// folder would each overwrite the other's entries with what it read at start. The lock is the
// kernel's (flock on the folder itself, so a read-only folder is locked too); it goes with the
// process, however the process ends.
class DataFolderLock {
 public:
  enum class Result {
    Held,    // this process holds the folder
    Busy,    // another process holds it
    Failed,  // the folder cannot be created, opened or locked; *error says why
  };
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Creates the folder when it is missing. Never waits.
  Result Acquire(const std::string& folder, std::string* error);

 private:
  int fd_ = -1;
};

}  // namespace eng
