/*
 * Hands a log line to standard error, unless that is switched off, and then to the added sinks in
 * the order they were added. One lock guards the sink list and the switch and is held while the
 * sinks write, so lines from several threads do not mix. Sinks write text as it comes, so text
 * from outside needs to pass through Outside first.
 */
#include "engine/core/log.hpp"

#include <algorithm>

namespace eng {
namespace {

struct LogState {
  // Recursive, so that code called from a sink's Write can log again on the same thread without
  // deadlocking.
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<LogSink>> sinks;
  StderrSink stderrSink;
  bool stderrEnabled = true;
};

// Made on first use, so logging works from the constructors of other static objects.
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

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// bytes there are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8Sequence(std::string_view s, char32_t* cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n;
  char32_t min;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, *cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, *cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, *cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    *cp = (*cp << 6) | (b & 0x3F);
  }
  // `min` is the smallest code point that needs `n` bytes, which is how overlong forms are caught:
  // C0 AF decodes to 0x2F, below 0x80. A good one, E2 80 A8, goes 2, 0x80, 0x2028.
  if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
  return n;
}

// Writes exactly `digits` hex digits, highest first, with leading zeros: 0x7 with 2 digits gives
// "07".
void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string Log::Outside(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 16);
  std::size_t at = 0;
  while (at < text.size() && at < maxBytes) {
    char32_t cp = 0;
    // Decodes from the whole rest of the text, not just the part within maxBytes, so a character
    // lying across the limit is recognised and left out below instead of being escaped byte by
    // byte.
    std::size_t n = Utf8Sequence(text.substr(at), &cp);
    if (n == 0) {
      AppendHex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
      ++at;
      continue;
    }
    if (at + n > maxBytes) break;  // never cut a character in two
    switch (cp) {
      // Doubled so that a backslash in the input cannot be taken for the start of an escape made
      // here.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          AppendHex(out, "\\x", static_cast<unsigned>(cp), 2);
        } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
                   (cp >= 0x2066 && cp <= 0x2069)) {
          // C1 controls, line and paragraph separators, and the direction overrides that reorder
          // what a terminal shows.
          AppendHex(out, "\\u", static_cast<unsigned>(cp), 4);
        } else {
          out.append(text.substr(at, n));
        }
    }
    at += n;
  }
  // The limit counts input bytes, not escaped output. With maxBytes 4, three letters and a
  // three-byte character stop at 3, and the note says 6 bytes.
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

// The returned pointer is the handle for RemoveSink. It stays good while other sinks are added,
// since the list moves only the owning pointers.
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
  // The sink has a lock of its own because its readers are called directly, outside the log's
  // lock.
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
