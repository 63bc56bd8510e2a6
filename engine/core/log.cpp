#include "engine/core/log.hpp"

#include <algorithm>

namespace eng {
namespace {

struct LogState {
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<LogSink>> sinks;
  StderrSink stderrSink;
  bool stderrEnabled = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) s.stderrSink.Write(level, text);
  for (auto& sink : s.sinks) sink->Write(level, text);
}

LogSink* Log::AddSink(std::unique_ptr<LogSink> sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.push_back(std::move(sink));
  return s.sinks.back().get();
}

void Log::RemoveSink(LogSink* sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [sink](const auto& p) { return p.get() == sink; });
}

void Log::SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

void StderrSink::Write(LogLevel level, std::string_view text) {
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view text) {
  if (!file_) return;
  std::fprintf(file_, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  std::fflush(file_);
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> CaptureSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> CaptureSink::texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

int CaptureSink::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

int CaptureSink::Count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

bool CaptureSink::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

void CaptureSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace eng
