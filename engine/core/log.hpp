#pragma once
// The engine log: three levels, any number of sinks. Log text is behaviour: tests assert exact lines.
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  // May be called from any thread; the log serialises calls.
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Sinks are owned by the log until removed. The standard-error sink is there at start.
  static LogSink* AddSink(std::unique_ptr<LogSink> sink);
  static void RemoveSink(LogSink* sink);
  static void SetStderrEnabled(bool enabled);

  // Text from outside (host messages, server bodies, files, parse errors quoting them) made safe
  // to put in a log line: control characters, line and paragraph separators, direction overrides and backslashes are
  // shown as escapes ("\n", "\x1b", "\u2028", "\\"), bytes that are not UTF-8 as "\xff",
  // and anything past `maxBytes` of input is cut at a character boundary and replaced by
  // "... (<size> bytes in all)". Other characters, Chinese included, are kept as they are.
  static std::string Outside(std::string_view text, std::size_t maxBytes = kOutsideMaxBytes);
  static constexpr std::size_t kOutsideMaxBytes = 256;
};

class StderrSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

// Appends every line to a file, flushed per line so nothing is lost when the process dies.
class FileSink final : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool ok() const { return file_ != nullptr; }
  void Write(LogLevel level, std::string_view text) override;

 private:
  std::FILE* file_ = nullptr;
};

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Keeps every line for tests to read.
class CaptureSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
  std::vector<LogLine> lines() const;
  std::vector<std::string> texts(LogLevel level) const;
  int Count(std::string_view text) const;
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace eng
