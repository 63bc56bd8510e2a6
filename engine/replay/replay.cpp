// Record and replay. Contents: text helpers (UTF-8 check, base64), the engine's part of a
// checkpoint, the recorder with its clock and random source, the file reader, the player.
#include "engine/replay/replay.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "engine/core/config.hpp"
#include "engine/core/log.hpp"
#include "engine/core/messages.hpp"

#ifndef GLIDER_BUILD_VERSION
// The fallback when the build passes no version. The name goes into a recording's header, where
// Player::LoadText compares it.
#define GLIDER_BUILD_VERSION "unknown"
#endif

namespace eng {
namespace {

// ---- text ---------------------------------------------------------------------------------------

bool ValidUtf8(std::string_view s) {
  // Walks one code point per pass: the lead byte gives the number n of bytes that follow it, and
  // these add six bits apiece to cp. An empty text is valid.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The top bits of the lead byte give the length: 110xxxxx has one more byte, 1110xxxx two,
    // 11110xxx three. A stray continuation byte such as 0x80, or 0xF8 and above, fits none of them
    // and is refused.
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its n followers must fit in what is left, or the loop below would read
    // past the end: with 2 bytes left and n = 2 the character is cut.
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // For 0xC3 0xA9, cp starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest code point that needs n more bytes. A smaller one is an overlong form, such as
    // 0xC0 0x80 for 0, and is refused together with surrogates and values past 0x10FFFF. SetText
    // then stores such text as base64.
    constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view s) {
  std::string out;
  // Three bytes become four characters, rounded up to whole groups: 4 bytes reserve (4 + 2) / 3 *
  // 4 = 8.
  out.reserve((s.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < s.size(); i += 3) {
    // Three bytes sit side by side in 24 bits and are cut into four groups of six. Bytes past the
    // end stay zero, and their characters become '='. "M" alone is 0x4D0000: groups 19 and 16,
    // then padding, so "TQ==".
    std::uint32_t v = static_cast<unsigned char>(s[i]) << 16;
    if (i + 1 < s.size()) v |= static_cast<unsigned char>(s[i + 1]) << 8;
    if (i + 2 < s.size()) v |= static_cast<unsigned char>(s[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < s.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < s.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> FromBase64(std::string_view s) {
  // Base64 pads to whole groups of four, so another length is broken text. An empty text decodes
  // to an empty string, not to nullopt.
  if (s.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 4 * 3);
  for (std::size_t i = 0; i < s.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = s[i + k];
      const char* p = c == '=' ? nullptr : std::strchr(kBase64, c);
      // Padding is accepted in the last two places of the last group. It counts as six zero bits,
      // which keeps the bits before it in their places.
      if (c == '=' && i + 4 == s.size() && k >= 2) {
        ++pad;
        v <<= 6;
        continue;
      }
      // strchr also finds the zero that ends kBase64, so a zero byte has to be refused by itself.
      // The test of pad refuses a character after '=', as in "TQ=A".
      if (!p || c == '\0' || pad > 0) return std::nullopt;
      v = (v << 6) | static_cast<std::uint32_t>(p - kBase64);
    }
    // One '=' leaves two bytes and two leave one: "TQ==" gives v = 0x4D0000 and the single byte
    // 0x4D.
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

// Outside text under `key`, or base64 under key + "64" when it is not UTF-8.
void SetText(JsonValue& object, std::string_view key, std::string_view text) {
  if (ValidUtf8(text)) object.Set(key, JsonValue(text));
  else object.Set(std::string(key) + "64", JsonValue(Base64(text)));
}

// nullopt when neither form is there (or the base64 is broken).
std::optional<std::string> GetText(const JsonValue& object, std::string_view key) {
  // The plain form wins when both are there. Text that is not a string, or broken base64, ends up
  // as nullopt, which the readers report as damage.
  if (std::optional<std::string> s = object.GetString(key)) return s;
  if (std::optional<std::string> b = object.GetString(std::string(key) + "64")) return FromBase64(*b);
  return std::nullopt;
}

// Folds the bytes of s into h, xor before multiply as in FNV-1a, and returns the new hash. Passing
// the result back in as h joins several pieces into one hash, as StoreHash does.
std::uint64_t Fnv(std::uint64_t h, std::string_view s) {
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// These letters go into the header's store entries and into StoreHash, and ReadEntry turns them
// back. Changing one breaks the reading of existing recordings and their checkpoint hashes.
const char* EntryTypeName(SettingsEntry::Type t) {
  switch (t) {
    case SettingsEntry::Type::Int: return "i";
    case SettingsEntry::Type::Float: return "f";
    case SettingsEntry::Type::String: return "s";
  }
  return "?";
}

// The names written to the recording. InputKind searches this same table, so the names have to
// differ from one another, and a new kind needs its case here before it can be played back.
const char* InputName(InputEvent::Kind k) {
  switch (k) {
    case InputEvent::Kind::TouchBegin: return "tb";
    case InputEvent::Kind::TouchMove: return "tm";
    case InputEvent::Kind::TouchEnd: return "te";
    case InputEvent::Kind::TouchCancel: return "tc";
    case InputEvent::Kind::Axis: return "axis";
    case InputEvent::Kind::KeyPress: return "kd";
    case InputEvent::Kind::KeyRelease: return "ku";
    case InputEvent::Kind::MousePosition: return "mp";
    case InputEvent::Kind::MousePress: return "md";
    case InputEvent::Kind::MouseRelease: return "mu";
    case InputEvent::Kind::Reset: return "reset";
  }
  return "?";
}

std::optional<InputEvent::Kind> InputKind(std::string_view name) {
  // Tries the kinds from 0 up to Reset, so a kind numbered after Reset would not be found. An
  // unknown name gives nullopt, which ReadEvent reports.
  for (int k = 0; k <= static_cast<int>(InputEvent::Kind::Reset); ++k)
    if (name == InputName(static_cast<InputEvent::Kind>(k))) return static_cast<InputEvent::Kind>(k);
  return std::nullopt;
}

const char* ResultName(HttpResult r) { return HttpResultName(r); }

std::optional<HttpResult> ResultFromName(std::string_view name) {
  // The results that can be read back from a file. ReadEvent refuses an HTTP line that names
  // another.
  for (HttpResult r : {HttpResult::Success, HttpResult::ConnectionError, HttpResult::ProtocolError,
                       HttpResult::DataProcessingError})
    if (name == HttpResultName(r)) return r;
  return std::nullopt;
}

std::string Shown(std::string_view s) { return Log::Outside(s, 120); }

// Frame 0 when there is no current world, so that a question asked that early can still be
// recorded and matched.
std::uint64_t CurrentFrame() {
  World* w = World::CurrentOrNull();
  return w ? w->frameCount() : 0;
}

// Every door from outside answered by `tap`, with its wall clock and random source.
template <class Tap>
void PutDoors(Tap* tap, WallClock* clock, Random* random) {
  // Replaces what was installed without remembering it: TakeDoors sets null and does not bring an
  // earlier one back. The tap, the clock and the random source have to live until then.
  WallClock::SetCurrent(clock);
  Random::SetCurrent(random);
  OutsideTap::SetCurrent(tap);
  Input::SetTap(tap);
  Http::SetTap(tap);
}

// Takes them away again; a door another tap holds by now stays as it is.
template <class Tap>
void TakeDoors(Tap* tap, const WallClock* clock, const Random* random) {
  if (OutsideTap::Current() == tap) OutsideTap::SetCurrent(nullptr);
  if (Input::tap() == tap) Input::SetTap(nullptr);
  if (Http::tap() == tap) Http::SetTap(nullptr);
  // clock and random are null when Install was not called, and then neither is this tap's to take
  // away.
  if (clock && &WallClock::Current() == clock) WallClock::SetCurrent(nullptr);
  if (random && &Random::Current() == random) Random::SetCurrent(nullptr);
}

}  // namespace

// ---- checkpoints --------------------------------------------------------------------------------

const char* Replay::BuildVersion() { return GLIDER_BUILD_VERSION; }

// Hashes the key, type letter and value of the entries in the order given, so the same entries in
// another order give another hash. The zero bytes mark where a key and a value end. Without the
// second one, the value 1 followed by the key "2x" would hash like the value 12 followed by the
// key "x".
std::string Replay::StoreHash(const std::vector<SettingsEntry>& entries) {
  std::uint64_t h = 14695981039346656037ull;
  char number[48];
  for (const SettingsEntry& e : entries) {
    h = Fnv(h, e.key);
    // The length is given because a string_view made from the literal alone would stop at the zero
    // and be empty.
    h = Fnv(h, std::string_view("\0", 1));
    h = Fnv(h, EntryTypeName(e.type));
    switch (e.type) {
      case SettingsEntry::Type::Int: std::snprintf(number, sizeof number, "%lld", e.i); h = Fnv(h, number); break;
      // 17 significant digits tell two different doubles apart, where fewer could give neighbours
      // the same text and so the same hash.
      case SettingsEntry::Type::Float: std::snprintf(number, sizeof number, "%.17g", e.f); h = Fnv(h, number); break;
      case SettingsEntry::Type::String: h = Fnv(h, e.s); break;
    }
    h = Fnv(h, std::string_view("\0", 1));
  }
  // Kept as text of 16 hex digits plus the closing zero: a 64-bit value read back as a double
  // would lose its low bits.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// Taken after a frame by both Recorder::AfterFrame and Player::AfterFrame, which compares the two
// for equality. What a probe adds therefore has to come out the same when the same input is played
// again; an address or a real time would make the replay diverge.
JsonValue Replay::State(World& world, const StateProbe& probe) {
  JsonValue state = JsonValue::Object();
  state.Set("time", JsonValue(world.time()));
  state.Set("scene", JsonValue(world.activeScene().name()));
  state.Set("store", JsonValue(StoreHash(SettingsStore::Current().Entries())));
  if (probe) probe(world, state);
  return state;
}

// ---- recorder -----------------------------------------------------------------------------------

// The system clock, each reading recorded.
class Recorder::Clock final : public WallClock {
 public:
  explicit Clock(Recorder& r) : r_(r) {}
  std::int64_t UnixSeconds() const override {
    const std::int64_t v = real_.UnixSeconds();
    // Player::Clock asks the same door with the same words and parses this decimal text, so the
    // two have to change together.
    r_.Record("clock", "unix", std::to_string(v));
    return v;
  }
  std::int64_t UtcOffsetSeconds() const override {
    const std::int64_t v = real_.UtcOffsetSeconds();
    r_.Record("clock", "offset", std::to_string(v));
    return v;
  }

 private:
  Recorder& r_;
  WallClock real_;
};

namespace {
// Nine significant digits bring a float back exactly through strtof. The text is also part of the
// question for a float range, so recorder and player have to format through this one function to
// match.
std::string FloatText(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}
}  // namespace

// A randomly seeded source, each draw recorded.
class Recorder::Source final : public Random {
 public:
  explicit Source(Recorder& r) : r_(r) {}
  float Value() override {
    const float v = real_.Value();
    r_.Record("rand", "value", FloatText(v));
    return v;
  }
  int Range(int a, int b) override {
    const int v = real_.Range(a, b);
    // The bounds are part of the question, so a replay that calls Range(0, 6) where the recording
    // has "int 0 5" diverges at the draw itself, not at some later effect of it.
    r_.Record("rand", "int " + std::to_string(a) + " " + std::to_string(b), std::to_string(v));
    return v;
  }
  float Range(float a, float b) override {
    const float v = real_.Range(a, b);
    r_.Record("rand", "float " + FloatText(a) + " " + FloatText(b), FloatText(v));
    return v;
  }

 private:
  Recorder& r_;
  Random real_;
};

// ---- fatal signals ------------------------------------------------------------------------------

namespace {

// The signals that end the process by default and can be caught. SIGSEGV, SIGBUS, SIGFPE and SIGILL
// stay with whoever has them (the Java VM turns its own faults into those); a fatal fault in the
// VM ends in abort(), so SIGABRT.
constexpr int kFatalSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT};

// The recorder whose buffer OnSignal may write out, or null. A signal handler is given no object,
// so it has to find it here; it is atomic because the handler and the game's thread both take it
// away.
std::atomic<Recorder*> gArmedRecorder{nullptr};
// The actions ArmSignals found, at the same index as in kFatalSignals. OnSignal calls them or puts
// them back.
struct sigaction gPrevious[std::size(kFatalSignals)];

sigset_t FatalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kFatalSignals) sigaddset(&set, sig);
  return set;
}

// Only async-signal-safe calls: write(2) of bytes formatted before.
bool WriteAll(int fd, const char* data, std::size_t size) {
  // write may take fewer bytes than it was given, so the loop goes on where it stopped, and EINTR
  // is tried again. On false, the front part of the data may already be in the file.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Keeps the fatal signals off this thread while the buffer moves; a handler on another thread waits
// for busy to clear.
class BufferGuard {
 public:
  explicit BufferGuard(std::atomic<int>& busy) : busy_(busy) {
    // The signals are blocked before busy is set. In the other order a signal landing on this
    // thread in between would run OnSignal here, waiting for a flag that this very thread has to
    // clear.
    const sigset_t set = FatalSet();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
    busy_.store(1);
  }
  ~BufferGuard() {
    // busy is cleared while the signals are still blocked, for the same reason. Putting the old
    // mask back delivers a signal held up meanwhile, and keeps blocked what the thread had blocked
    // before.
    busy_.store(0);
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;

 private:
  std::atomic<int>& busy_;
  sigset_t old_;
};

}  // namespace

// Goes by what was there before ArmSignals. An earlier handler is called and decides, an ignored
// signal stays ignored, and where the default action stood, the whole frames in the buffer are
// written out before the process ends.
void Recorder::OnSignal(int sig) {
  // The interrupted code may be about to read errno, which the calls below can change, so it is
  // put back before the handler leaves.
  const int saved = errno;
  std::size_t slot = 0;
  while (kFatalSignals[slot] != sig) ++slot;
  const struct sigaction& previous = gPrevious[slot];
  // A handler that was there before (the window's: it asks the game to quit, and the game then
  // finishes the file) keeps the signal.
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
    errno = saved;
    return;
  }
  if (previous.sa_handler == SIG_IGN) {
    errno = saved;
    return;
  }
  // The exchange hands the recorder to one caller: a second signal on another thread finds null
  // and goes straight to the ending below.
  if (Recorder* r = gArmedRecorder.exchange(nullptr)) {
    // The main thread may be writing the buffer out on another thread: a bounded wait for it.
    for (long spins = 0; r->busy_.load() != 0 && spins < (1L << 28); ++spins) {
    }
    // What lies past committed_ belongs to a frame still running and is left out, so the buffer's
    // part ends with a whole frame. Player::LoadText accepts such a file without an end line. When
    // the wait ran out, the buffer may be half moved and nothing is written.
    if (r->busy_.load() == 0) WriteAll(r->fd_, r->buffer_.get(), r->committed_.load());
  }
  // Then the signal does what it would have done.
  sigaction(sig, &previous, nullptr);
  errno = saved;
  // With the old action back, this ends the process as if no recorder had been there. The signal
  // is blocked while its handler runs, so it takes effect on the return from here.
  raise(sig);
}

void Recorder::ArmSignals() {
  // AfterFrame calls this after each frame; once armed_ is set, later calls end here. A handler
  // installed before the first frame has ended is thus found below and kept in gPrevious.
  if (armed_ || fd_ < 0) return;
  Recorder* none = nullptr;
  if (!gArmedRecorder.compare_exchange_strong(none, this)) return;  // another recording holds them
  armed_ = true;
  struct sigaction action {};
  action.sa_handler = &Recorder::OnSignal;
  sigemptyset(&action.sa_mask);
  // System calls that a signal interrupts are resumed where possible. This matters when the
  // program goes on afterwards, as it can after a chained handler or an ignored signal.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction previous {};
    sigaction(kFatalSignals[i], nullptr, &previous);
    // A handler that takes the siginfo form is not ours to chain: left alone.
    if (previous.sa_flags & SA_SIGINFO) continue;
    // Stored before the handler goes in, since OnSignal reads this slot as soon as the signal can
    // arrive.
    gPrevious[i] = previous;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

void Recorder::DisarmSignals() {
  if (!armed_) return;
  armed_ = false;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction now {};
    sigaction(kFatalSignals[i], nullptr, &now);
    // A handler that someone put over OnSignal since then stays: writing the old action back would
    // take theirs away. Signals that ArmSignals skipped are left alone by the same test.
    if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == &Recorder::OnSignal)
      sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
  }
  Recorder* self = this;
  // Cleared only if it still is this recorder; OnSignal may have taken it already.
  gArmedRecorder.compare_exchange_strong(self, nullptr);
}

// ---- recorder -----------------------------------------------------------------------------------

Recorder::Recorder() = default;

// Covers a recorder dropped without Finish: the buffer is written out with no end line, and a
// replay then runs to the last recorded frame. The signals are disarmed first because OnSignal
// uses the buffer and the descriptor. The doors are taken away before clock_ and random_, which
// they point to, are destroyed with the members.
Recorder::~Recorder() {
  DisarmSignals();
  if (fd_ >= 0) {
    Flush(true);
    ::close(fd_);
  }
  TakeDoors(this, clock_.get(), random_.get());
}

std::uint64_t Recorder::Frame() { return CurrentFrame(); }

// Creates or empties the file and writes the header, the line Player::LoadText expects first:
// format version, build, settings, store entries and options. On false, *error says why. Questions
// and input are not recorded until Install puts the recorder in the doors.
bool Recorder::Open(const std::string& path, const SettingsStore& store, const JsonValue& options, std::string* error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = "cannot write the replay file " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  JsonValue header = JsonValue::Object();
  header.Set("glider-replay", JsonValue(Replay::kFormatVersion));
  header.Set("build", JsonValue(Replay::BuildVersion()));
  JsonParse settings = JsonValue::Parse(Config::Snapshot());
  // Settings that do not parse become an empty object, as options does below when it is no object:
  // the reader refuses a header without "settings".
  header.Set("settings", settings ? std::move(settings).value() : JsonValue::Object());
  JsonValue entries = JsonValue::Array();
  for (const SettingsEntry& e : store.Entries()) {
    JsonValue item = JsonValue::Object();
    SetText(item, "k", e.key);
    item.Set("t", JsonValue(EntryTypeName(e.type)));
    switch (e.type) {
      case SettingsEntry::Type::Int: item.Set("v", JsonValue(static_cast<std::int64_t>(e.i))); break;
      case SettingsEntry::Type::Float: item.Set("v", JsonValue(e.f)); break;
      case SettingsEntry::Type::String: SetText(item, "v", e.s); break;
    }
    entries.Push(std::move(item));
  }
  header.Set("store", std::move(entries));
  header.Set("options", options.IsObject() ? options : JsonValue::Object());
  Write(header);
  // The header at once: a session killed before its first checkpoint still names its build.
  Flush(true);
  // Write returns nothing; a header that did not reach the file shows in failed_, set by WriteOut.
  if (failed_) {
    *error = "cannot write the replay file " + path;
    return false;
  }
  return true;
}

void Recorder::Install() {
  // Record drops questions from other threads than this one, so Install belongs on the thread that
  // runs the game. clock_ and random_ have to exist before PutDoors passes their addresses on.
  thread_ = std::this_thread::get_id();
  clock_ = std::make_unique<Clock>(*this);
  random_ = std::make_unique<Source>(*this);
  PutDoors(this, clock_.get(), random_.get());
}

// Writes the mouse position that Admit kept back, under the frame it arrived in and not the
// current one. The mark is cleared before the call to Write, which comes back here: left set, the
// two would call each other without end.
void Recorder::FlushMouse() {
  if (!mousePending_) return;
  mousePending_ = false;
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(mouseFrame_));
  line.Set("k", JsonValue("in"));
  line.Set("e", JsonValue("mp"));
  line.Set("x", JsonValue(lastMouse_.x));
  line.Set("y", JsonValue(lastMouse_.y));
  Write(line);
}

// The way into the file for every line, the header included. A mouse position kept back goes out
// first, which keeps the lines in the order of arrival. Their frame numbers then do not go
// backwards, which Player::LoadText would refuse.
void Recorder::Write(const JsonValue& line) {
  if (fd_ < 0 || failed_) return;
  FlushMouse();
  std::string text = line.Dump();
  text += '\n';
  Append(text);
}

// Makes room in two steps: the whole frames go out first, and the unfinished one only if that was
// not enough. With a buffer of 100 bytes, 90 used and 60 of them committed, a line of 20 needs the
// first step alone, as 30 + 20 fits. A line longer than the buffer is written directly, after what
// was buffered before it.
void Recorder::Append(const std::string& text) {
  if (used_ + text.size() > kBufferBytes) Flush(false);
  if (used_ + text.size() > kBufferBytes) Flush(true);
  if (failed_) return;
  bytes_ += text.size();
  if (text.size() > kBufferBytes) {
    BufferGuard guard(busy_);
    WriteOut(text.data(), text.size());
    return;
  }
  // Needs no BufferGuard: the bytes land past used_ and so past committed_, where OnSignal does
  // not read.
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

// The first failure stays: with failed_ set, later lines are dropped, so the file does not go on
// after a gap and the error is logged once.
bool Recorder::WriteOut(const char* data, std::size_t size) {
  if (failed_) return false;
  if (WriteAll(fd_, data, size)) return true;
  failed_ = true;
  Log::Error("record: writing " + path_ + " failed: " + std::strerror(errno) + "; the recording stops here");
  return false;
}

// Writes the front of the buffer, either everything or the whole frames alone, and moves the rest
// to the start. With 90 bytes used and 60 committed, Flush(false) writes 60 and leaves 30.
void Recorder::Flush(bool all) {
  const std::size_t n = all ? used_ : committed_.load();
  if (n == 0 || fd_ < 0) return;
  // The write, the move and both counts belong together: a handler running in between could write
  // the same bytes twice or read a half-moved buffer.
  BufferGuard guard(busy_);
  WriteOut(buffer_.get(), n);
  std::memmove(buffer_.get(), buffer_.get() + n, used_ - n);
  used_ -= n;
  // What is left belongs to the running frame, so nothing in the buffer counts as whole until
  // AfterFrame commits again.
  committed_.store(0);
}

// A recording has no answers to give: it returns false and leaves the answer untouched, where
// Player::Replay returns true.
bool Recorder::Replay(std::string_view, std::string_view, std::optional<std::string>*) { return false; }

// Writes a question and its answer as one line. Player::Replay later checks the door, the question
// and the frame. A missing answer becomes a JSON null, which keeps it apart from an empty text.
void Recorder::Record(std::string_view door, std::string_view question, const std::optional<std::string>& answer) {
  // The VM's start thread calls the host's start class: not the game asking.
  if (std::this_thread::get_id() != thread_) return;
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(Frame()));
  line.Set("k", JsonValue("ask"));
  line.Set("d", JsonValue(door));
  SetText(line, "q", question);
  if (answer) SetText(line, "a", *answer);
  else line.Set("a", JsonValue());
  Write(line);
}

// The frame is the one in which the message was delivered. Player::BeforeFrame posts it ahead of
// that frame, whereas input with the same number goes in after it.
void Recorder::MessageDelivered(std::string_view object, std::string_view method, std::string_view text) {
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(Frame()));
  line.Set("k", JsonValue("msg"));
  SetText(line, "o", object);
  SetText(line, "m", method);
  SetText(line, "t", text);
  Write(line);
}

// Returns true on each path: the input goes through to the game and is merely noted on the way.
bool Recorder::Admit(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (e.kind == K::MousePosition) {
    // The window reports the mouse as it moves, often several times between two frames: a position
    // already known says nothing new, and of several in a row only the last is seen by the game
    // (the touch it moves too ends there), so it is kept back until something else is written.
    if (mouseKnown_ && e.position == lastMouse_) return true;
    // A position pending from an earlier frame has had its frame with the game and is written
    // under it; one from this same frame is overwritten. Positions A and B in frame 5 and C in
    // frame 6 leave B under 5 and C under 6.
    if (mousePending_ && mouseFrame_ != Frame()) FlushMouse();
    mouseKnown_ = true;
    lastMouse_ = e.position;
    mousePending_ = true;
    mouseFrame_ = Frame();
    return true;
  }
  JsonValue line = JsonValue::Object();
  // Injected after frame f (between frames), the game sees it in frame f + 1.
  line.Set("f", JsonValue(Frame()));
  line.Set("k", JsonValue("in"));
  line.Set("e", JsonValue(InputName(e.kind)));
  switch (e.kind) {
    case K::TouchBegin:
    case K::TouchMove:
      line.Set("id", JsonValue(e.code));
      line.Set("x", JsonValue(e.position.x));
      line.Set("y", JsonValue(e.position.y));
      break;
    case K::Axis:
      SetText(line, "n", e.axis);
      line.Set("v", JsonValue(e.value));
      break;
    case K::Reset: break;
    // The ends and cancels of touches, keys and mouse buttons need no more than their code. Mouse
    // positions have returned above.
    default: line.Set("id", JsonValue(e.code)); break;
  }
  Write(line);
  return true;
}

// Numbers the requests in the order the game makes them. Player::Started counts the same way, so
// the number alone ties a later "http" line to its request.
std::uint64_t Recorder::Started(std::string_view url) {
  const std::uint64_t id = ++httpCount_;
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(Frame()));
  line.Set("k", JsonValue("get"));
  line.Set("id", JsonValue(id));
  SetText(line, "url", url);
  Write(line);
  return id;
}

// inGet decides how the player hands the answer out: through FinishesInGet for "get", through
// NextFinished for "poll". "big" is written only when true, and ReadEvent takes its absence as
// false.
void Recorder::Finished(std::uint64_t id, const HttpRequest& request, bool inGet) {
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(Frame()));
  line.Set("k", JsonValue("http"));
  line.Set("id", JsonValue(id));
  line.Set("in", JsonValue(inGet ? "get" : "poll"));
  line.Set("r", JsonValue(ResultName(request.result())));
  line.Set("s", JsonValue(static_cast<std::int64_t>(request.responseCode())));
  SetText(line, "e", request.error());
  SetText(line, "b", request.text());
  if (request.bodyTooLarge()) line.Set("big", JsonValue(true));
  Write(line);
}

void Recorder::AfterFrame(World& world) {
  if (fd_ < 0) return;
  ArmSignals();
  // Were kCheckpointFrames 60, frames 60, 120 and 180 would get a checkpoint. It is written before
  // the commit below, so it counts as part of its frame.
  const bool checkpoint = world.frameCount() % Replay::kCheckpointFrames == 0;
  if (checkpoint) {
    JsonValue line = JsonValue::Object();
    line.Set("f", JsonValue(world.frameCount()));
    line.Set("k", JsonValue("state"));
    line.Set("s", Replay::State(world, probe_));
    Write(line);
  }
  // Everything up to here is whole frames.
  committed_.store(used_);
  // Between checkpoints the frames wait in the buffer, where OnSignal can still reach them, unless
  // a full buffer makes Append write earlier.
  if (checkpoint) Flush(false);
}

// Closes the recording with the "end" line, which marks the file as complete and tells whether the
// game quit. The doors go first, so that questions asked from here on do not follow that line,
// which LoadText would refuse. With fd_ at -1, a second call and the destructor's flush do
// nothing.
void Recorder::Finish(World& world) {
  if (fd_ < 0) return;
  DisarmSignals();
  TakeDoors(this, clock_.get(), random_.get());
  JsonValue line = JsonValue::Object();
  line.Set("f", JsonValue(world.frameCount()));
  line.Set("k", JsonValue("end"));
  line.Set("quit", JsonValue(world.quitRequested()));
  Write(line);
  Flush(true);
  ::close(fd_);
  fd_ = -1;
  if (!failed_)
    Log::Info("record: " + path_ + ": " + std::to_string(world.frameCount()) + " frames, " + std::to_string(bytes_) +
              " bytes");
}

// ---- the file -----------------------------------------------------------------------------------

struct Player::Event {
  std::uint64_t frame = 0;
  // Counted from 1, the header included; it goes into the messages about a divergence.
  std::size_t line = 0;
  std::string kind;  // in, msg, ask, get, http, state
  // in
  InputEvent::Kind input = InputEvent::Kind::Reset;
  // A touch, key, mouse button or request number, depending on kind.
  int id = 0;
  float x = 0, y = 0, value = 0;
  // msg: a object, b method, c text; ask: a door, b question, c answer; get: c url; in axis: a name
  std::string a, b, c;
  // False when the recorded answer was null, which is different from an empty text in c.
  bool hasAnswer = false;
  bool inGet = false;
  HttpAnswer http;
  JsonValue state;
};

namespace {

// Reads one event line into `e`; an empty text, or what is wrong.
std::string ReadEvent(const JsonValue& v, Player::Event& e) {
  const std::optional<std::string> kind = v.GetString("k");
  if (!kind) return "no event kind \"k\"";
  e.kind = *kind;
  // Both helpers leave out as it was when they fail. Text goes through GetText, so the base64 form
  // under the longer key is accepted wherever need is used.
  auto need = [&](std::string_view key, std::string& out) -> bool {
    std::optional<std::string> s = GetText(v, key);
    if (!s) return false;
    out = std::move(*s);
    return true;
  };
  auto number = [&](std::string_view key, float& out) -> bool {
    std::optional<double> d = v.GetDouble(key);
    if (!d) return false;
    out = static_cast<float>(*d);
    return true;
  };
  if (e.kind == "in") {
    const std::optional<std::string> name = v.GetString("e");
    const std::optional<InputEvent::Kind> k = name ? InputKind(*name) : std::nullopt;
    if (!k) return "an input event of no known kind";
    e.input = *k;
    using K = InputEvent::Kind;
    switch (*k) {
      case K::TouchBegin:
      case K::TouchMove:
        if (!v.GetInt("id") || !number("x", e.x) || !number("y", e.y)) return "a touch without \"id\", \"x\" and \"y\"";
        e.id = *v.GetInt("id");
        break;
      case K::MousePosition:
        if (!number("x", e.x) || !number("y", e.y)) return "a mouse position without \"x\" and \"y\"";
        break;
      case K::Axis:
        if (!need("n", e.a) || !number("v", e.value)) return "an axis without \"n\" and \"v\"";
        break;
      case K::Reset: break;
      case K::KeyPress:
      case K::KeyRelease:
        // The range is checked here because BeforeFrame casts the number to a Key without another
        // look; mouse buttons below get the same check.
        if (!v.GetInt("id") || *v.GetInt("id") < 0 || *v.GetInt("id") >= static_cast<int>(Key::Count))
          return "a key event without a known key \"id\"";
        e.id = *v.GetInt("id");
        break;
      case K::MousePress:
      case K::MouseRelease:
        if (!v.GetInt("id") || *v.GetInt("id") < 0 || *v.GetInt("id") >= static_cast<int>(MouseButton::Count))
          return "a mouse button event without a known button \"id\"";
        e.id = *v.GetInt("id");
        break;
      default:
        if (!v.GetInt("id")) return "a touch event without \"id\"";
        e.id = *v.GetInt("id");
        break;
    }
    return {};
  }
  if (e.kind == "msg") {
    if (!need("o", e.a) || !need("m", e.b) || !need("t", e.c)) return "a message without \"o\", \"m\" and \"t\"";
    return {};
  }
  if (e.kind == "ask") {
    if (!need("d", e.a) || !need("q", e.b)) return "a question without \"d\" and \"q\"";
    // An answer takes one of three forms: null for none, text under "a", or base64 under "a64"
    // with "a" missing. A missing "a" is therefore damage only when "a64" is missing too.
    const std::optional<JsonValue> a = v.Get("a");
    if (!a) {
      if (!v.Has("a64")) return "a question without its answer \"a\"";
    }
    if (a && a->IsNull()) {
      e.hasAnswer = false;
    } else {
      if (!need("a", e.c)) return "an answer that is not text";
      e.hasAnswer = true;
    }
    return {};
  }
  if (e.kind == "get") {
    if (!v.GetInt("id") || !need("url", e.c)) return "a request without \"id\" and \"url\"";
    e.id = *v.GetInt("id");
    return {};
  }
  if (e.kind == "http") {
    const std::optional<std::string> in = v.GetString("in");
    const std::optional<std::string> r = v.GetString("r");
    const std::optional<HttpResult> result = r ? ResultFromName(*r) : std::nullopt;
    if (!v.GetInt("id") || !in || (*in != "get" && *in != "poll") || !result || !v.GetInt("s") ||
        !need("e", e.http.error) || !need("b", e.http.body))
      return "an HTTP answer without \"id\", \"in\", \"r\", \"s\", \"e\" and \"b\"";
    e.id = *v.GetInt("id");
    e.inGet = *in == "get";
    e.http.result = *result;
    e.http.status = *v.GetInt("s");
    e.http.bodyTooLarge = v.GetBool("big").value_or(false);
    return {};
  }
  if (e.kind == "state") {
    std::optional<JsonValue> s = v.GetObject("s");
    if (!s) return "a checkpoint without its state \"s\"";
    e.state = std::move(*s);
    return {};
  }
  // An unknown kind fails the whole load: leaving the event out would let the replay run on
  // without something the game had seen. The "end" line does not get here, as LoadText takes it
  // first.
  return "an event of the unknown kind \"" + Shown(e.kind) + "\"";
}

// Turns one store entry of the header back into a SettingsEntry, the reverse of the loop in
// Recorder::Open. It gives nullopt when the key, type or value is missing or the value does not
// fit the type.
std::optional<SettingsEntry> ReadEntry(const JsonValue& item) {
  SettingsEntry e;
  std::optional<std::string> key = GetText(item, "k");
  std::optional<std::string> type = item.GetString("t");
  if (!key || !type) return std::nullopt;
  e.key = std::move(*key);
  if (*type == "i") {
    const std::optional<JsonValue> v = item.Get("v");
    const std::optional<double> d = item.GetDouble("v");
    // An "i" value has to be written as an integer: 2.5 is refused, not cut to 2.
    if (!v || v->type() != JsonType::Integer || !d) return std::nullopt;
    e.type = SettingsEntry::Type::Int;
    e.i = static_cast<long long>(*d);
  } else if (*type == "f") {
    e.type = SettingsEntry::Type::Float;
    // JSON has no number for NaN, so that value is accepted as the string "NaN" instead.
    if (std::optional<double> d = item.GetDouble("v")) e.f = *d;
    else if (item.GetString("v") == std::optional<std::string>("NaN")) e.f = std::numeric_limits<double>::quiet_NaN();
    else return std::nullopt;
  } else if (*type == "s") {
    e.type = SettingsEntry::Type::String;
    std::optional<std::string> s = GetText(item, "v");
    if (!s) return std::nullopt;
    e.s = std::move(*s);
  } else {
    return std::nullopt;
  }
  return e;
}

}  // namespace

// ---- player -------------------------------------------------------------------------------------

// The wall clock as the recording read it.
class Player::Clock final : public WallClock {
 public:
  explicit Clock(Player& p) : p_(p) {}
  std::int64_t UnixSeconds() const override { return Read("unix"); }
  std::int64_t UtcOffsetSeconds() const override { return Read("offset"); }

 private:
  std::int64_t Read(std::string_view what) const {
    std::optional<std::string> a;
    p_.Replay("clock", what, &a);
    // Replay leaves no answer when the recording has none or another thread asks; the reading is
    // then 0.
    return a ? std::strtoll(a->c_str(), nullptr, 10) : 0;
  }
  Player& p_;
};

// The random draws as the recording made them.
class Player::Source final : public Random {
 public:
  // The seed does not matter: the three overrides take their values from the recording and leave
  // the base class's generator alone.
  explicit Source(Player& p) : Random(1), p_(p) {}
  float Value() override { return Read("value"); }
  int Range(int a, int b) override {
    std::optional<std::string> v;
    p_.Replay("rand", "int " + std::to_string(a) + " " + std::to_string(b), &v);
    // Without an answer the lower bound is returned, a value the caller can use while the world is
    // quitting.
    return v ? static_cast<int>(std::strtol(v->c_str(), nullptr, 10)) : a;
  }
  float Range(float a, float b) override { return Read("float " + FloatText(a) + " " + FloatText(b)); }

 private:
  float Read(const std::string& q) {
    std::optional<std::string> v;
    p_.Replay("rand", q, &v);
    return v ? std::strtof(v->c_str(), nullptr) : 0.0f;
  }
  Player& p_;
};

Player::Player() = default;

// Runs before the members are destroyed, so the doors do not keep pointing to a dead clock_ or
// random_.
Player::~Player() { Uninstall(); }

std::uint64_t Player::Frame() { return CurrentFrame(); }

bool Player::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "replay file " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so the sign is tested before the cast, which would turn it into a
  // huge number. The limit is checked before memory for the text is taken.
  if (size < 0 || static_cast<std::uint64_t>(size) > Replay::kMaxFileBytes) {
    *error = "replay file " + path + " is larger than " + std::to_string(Replay::kMaxFileBytes) + " bytes";
    return false;
  }
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  // Getting fewer bytes than asked sets the fail state, as when the file shrank after it was
  // measured.
  if (!in) {
    *error = "replay file " + path + " cannot be read";
    return false;
  }
  return LoadText(text, path, error);
}

// Checks the text line by line before the game runs and sorts the events into lists by kind, in
// file order. During the replay each list is walked forward with an index of its own, so no
// searching by frame is needed. The lists are appended to and not cleared, even after a failure,
// so a Player should load once.
bool Player::LoadText(std::string_view text, const std::string& name, std::string* error) {
  const std::string where = "replay file " + name;
  std::size_t start = 0;
  std::size_t lineNo = 0;
  std::uint64_t lastFrame = 0;
  bool ended = false;
  while (start < text.size()) {
    ++lineNo;
    const std::size_t nl = text.find('\n', start);
    // The recorder ends its lines with '\n', so a last line without one was cut off, even if what
    // is there would still parse.
    const bool complete = nl != std::string_view::npos;
    const std::string_view line = text.substr(start, (complete ? nl : text.size()) - start);
    const std::string at = "line " + std::to_string(lineNo) + " (byte " + std::to_string(start) + ")";
    if (!complete) {
      *error = where + " is cut: " + at + " breaks off at byte " + std::to_string(text.size()) +
               " without its line end, after frame " + std::to_string(lastFrame);
      return false;
    }
    if (ended) {
      *error = where + " is damaged: " + at + " follows the end line";
      return false;
    }
    JsonParse parsed = JsonValue::Parse(line);
    if (!parsed || !parsed.value().IsObject()) {
      *error = where + " is damaged: " + at + ", after frame " + std::to_string(lastFrame) + ", is not a JSON object" +
               (parsed ? std::string() : ": " + parsed.error());
      return false;
    }
    const JsonValue& v = parsed.value();
    // The header has no frame and is handled apart. Its version is checked before the rest, since
    // the other members are laid out as that version says.
    if (lineNo == 1) {
      const std::optional<std::int32_t> version = v.GetInt("glider-replay");
      if (!version) {
        *error = where + " is not a replay file: its first line has no \"glider-replay\" format version";
        return false;
      }
      if (*version != Replay::kFormatVersion) {
        *error = where + " has format version " + std::to_string(*version) + "; this build reads version " +
                 std::to_string(Replay::kFormatVersion);
        return false;
      }
      const std::string build = v.GetString("build").value_or("(none)");
      if (build != Replay::BuildVersion()) {
        *error = where + " was recorded by build " + Shown(build) + "; this is build " + Replay::BuildVersion() +
                 ": a session plays back only on the build that recorded it";
        return false;
      }
      const std::optional<JsonValue> settings = v.GetObject("settings");
      const std::optional<JsonValue> store = v.GetArray("store");
      if (!settings || !store) {
        *error = where + " is damaged: its header (line 1) lacks \"settings\" or \"store\"";
        return false;
      }
      settings_ = settings->Dump();
      std::string bad;
      store->ForEachElement([&](std::size_t i, const JsonValue& item) {
        // The first bad entry is the one reported; those after it are passed over.
        if (!bad.empty()) return;
        if (std::optional<SettingsEntry> e = ReadEntry(item)) store_.push_back(std::move(*e));
        else bad = "store entry " + std::to_string(i + 1) + " is not a key with a type and value";
      });
      if (!bad.empty()) {
        *error = where + " is damaged: in its header (line 1), " + bad;
        return false;
      }
      options_ = v.GetObject("options").value_or(JsonValue::Object());
      start = nl + 1;
      continue;
    }
    const std::optional<double> f = v.GetDouble("f");
    const std::optional<JsonValue> fv = v.Get("f");
    // The range is tested while the value is still a double: casting a negative or far too large
    // one to an unsigned integer is undefined. Up to 1e12 a double holds whole numbers exactly.
    if (!f || !fv || fv->type() != JsonType::Integer || *f < 0 || *f > 1e12) {
      *error = where + " is damaged: " + at + ", after frame " + std::to_string(lastFrame) + ", has no frame \"f\"";
      return false;
    }
    const auto frame = static_cast<std::uint64_t>(*f);
    // Many lines may share a frame, but going back is refused: the replay walks its lists forward,
    // and a line out of order would be fed too late.
    if (frame < lastFrame) {
      *error = where + " is damaged: " + at + " has frame " + std::to_string(frame) + ", before frame " +
               std::to_string(lastFrame) + " of the line above";
      return false;
    }
    lastFrame = frame;
    if (v.GetString("k") == std::optional<std::string>("end")) {
      ended = true;
      endFrame_ = frame;
      endQuit_ = v.GetBool("quit").value_or(false);
      start = nl + 1;
      continue;
    }
    Event e;
    e.frame = frame;
    e.line = lineNo;
    const std::string wrong = ReadEvent(v, e);
    if (!wrong.empty()) {
      *error = where + " is damaged: " + at + ", frame " + std::to_string(frame) + ": " + wrong;
      return false;
    }
    if (e.kind == "ask") {
      // Questions are queued by door, so their order is checked within a door and not between two:
      // a clock reading and a random draw in the same frame may trade places.
      auto door = std::find_if(doors_.begin(), doors_.end(), [&](const Door& d) { return d.name == e.a; });
      if (door == doors_.end()) door = doors_.insert(doors_.end(), Door{e.a, {}, 0});
      // An index, since a pointer would break when asks_ grows. It is taken before the push_back,
      // so it is the place the event is about to get.
      door->asks.push_back(asks_.size());
      asks_.push_back(std::move(e));
    } else if (e.kind == "get") {
      gets_.push_back(std::move(e));
    } else if (e.kind == "http") {
      https_.push_back(std::move(e));
    } else if (e.kind == "state") {
      states_.push_back(std::move(e));
    } else if (e.kind == "msg") {
      messages_.push_back(std::move(e));
    } else {
      events_.push_back(std::move(e));
    }
    start = nl + 1;
  }
  if (lineNo == 0) {
    *error = where + " is empty";
    return false;
  }
  if (!ended) {
    // Whole lines to the last: the recording game stopped (killed, crashed) before writing its end
    // line. What it did write is whole frames, which play back.
    endFrame_ = lastFrame;
    endQuit_ = false;
    warning_ = where + " ends after line " + std::to_string(lineNo) + " (byte " + std::to_string(text.size()) +
               ") without its end line: the game stopped before finishing the recording; it replays up to its " +
               "last recorded frame, " + std::to_string(lastFrame);
  }
  return true;
}

// Puts the recorded entries into a store that has to be empty. Anything left in it could change
// what the game reads, and it would alter the store hash that the checkpoints compare.
bool Player::FillStore(SettingsStore& store, std::string* error) {
  if (!store.Entries().empty()) {
    *error = "the settings store " + (store.path().empty() ? std::string("in memory") : store.path()) +
             " already holds entries; a replay starts from the recorded store in an empty data folder (--data-dir)";
    return false;
  }
  for (const SettingsEntry& e : store_) {
    switch (e.type) {
      case SettingsEntry::Type::Int: store.SetInt(e.key, static_cast<int>(e.i)); break;
      case SettingsEntry::Type::Float: store.SetFloat(e.key, static_cast<float>(e.f)); break;
      case SettingsEntry::Type::String: store.SetString(e.key, e.s); break;
    }
  }
  return true;
}

void Player::Install() {
  // Replay gives recorded answers to this thread alone, so Install belongs on the thread that runs
  // the game.
  thread_ = std::this_thread::get_id();
  clock_ = std::make_unique<Clock>(*this);
  random_ = std::make_unique<Source>(*this);
  PutDoors(this, clock_.get(), random_.get());
  installed_ = true;
}

void Player::Uninstall() {
  // Lets the destructor call this again after an explicit Uninstall.
  if (!installed_) return;
  installed_ = false;
  TakeDoors(this, clock_.get(), random_.get());
}

// Keeps the first difference and drops later ones, which may be mere results of it. The world is
// asked to quit, but the caller carries on, so it still has to return something the game can use
// until the frame ends.
void Player::Diverge(std::string what) {
  if (!divergence_.empty()) return;
  divergence_ = "replay: diverged at frame " + std::to_string(Frame()) + ": " + std::move(what);
  Log::Error(divergence_);
  if (World* w = World::CurrentOrNull()) w->Quit();
}

void Player::BeforeFrame(World& world) {
  // Host messages delivered in the coming frame go in before it, like the input injected after the
  // frame just run.
  while (nextMessage_ < messages_.size() && messages_[nextMessage_].frame <= world.frameCount() + 1) {
    const Event& e = messages_[nextMessage_++];
    Messages::Post(e.a, e.b, e.c);
  }
  Input& input = Input::Of(world);
  // Admit refuses input while this is false, so without it the recorded events below would be
  // turned away like the window's.
  feeding_ = true;
  // Input carries the number of the frame that had just run when it came, hence no + 1 here. With
  // frameCount() at 41 this feeds the lines of frame 41, while the loop above posted the messages
  // of frame 42.
  while (next_ < events_.size() && events_[next_].frame <= world.frameCount()) {
    const Event& e = events_[next_++];
    using K = InputEvent::Kind;
    const glm::vec2 p(e.x, e.y);
    switch (e.input) {
      case K::TouchBegin: input.BeginTouch(e.id, p); break;
      case K::TouchMove: input.MoveTouch(e.id, p); break;
      case K::TouchEnd: input.EndTouch(e.id); break;
      case K::TouchCancel: input.CancelTouch(e.id); break;
      case K::Axis: input.SetAxis(e.a, e.value); break;
      case K::KeyPress: input.PressKey(static_cast<Key>(e.id)); break;
      case K::KeyRelease: input.ReleaseKey(static_cast<Key>(e.id)); break;
      case K::MousePosition: input.SetMousePosition(p); break;
      case K::MousePress: input.PressMouseButton(static_cast<MouseButton>(e.id)); break;
      case K::MouseRelease: input.ReleaseMouseButton(static_cast<MouseButton>(e.id)); break;
      case K::Reset: input.Reset(); break;
    }
  }
  feeding_ = false;
}

void Player::AfterFrame(World& world) {
  const std::uint64_t frame = world.frameCount();
  while (nextState_ < states_.size() && states_[nextState_].frame <= frame) {
    const Event& recorded = states_[nextState_++];
    // Checkpoints of frames already past are stepped over without a comparison.
    if (recorded.frame != frame) continue;
    const JsonValue now = Replay::State(world, probe_);
    if (now == recorded.state) continue;
    std::string what;
    // Collects the recorded members that differ, so the message names them with both values and
    // leaves out those that agree.
    recorded.state.ForEachMember([&](std::string_view key, const JsonValue& was) {
      const std::optional<JsonValue> is = now.Get(key);
      if (is && *is == was) return;
      if (!what.empty()) what += "; ";
      what += std::string(key) + " recorded " + was.Dump() + ", replayed " + (is ? is->Dump() : std::string("nothing"));
    });
    Diverge("the state differs from the checkpoint of line " + std::to_string(recorded.line) + ": " + what);
  }
  // Where the recorded game quit, the replay quits at the same frame. A recording without an end
  // line has endQuit_ false: the world is left as it is, and finished() reports the end.
  if (frame >= endFrame_ && endQuit_) world.Quit();
}

// A divergence, the last recorded frame or a requested quit ends the replay. The quit may come too
// early, which CheckEnd then finds out.
bool Player::finished(const World& world) const {
  return !divergence_.empty() || world.frameCount() >= endFrame_ || world.quitRequested();
}

// True when the game stopped on the very frame the recording ended on, with no divergence before.
// Stopping at frame 90 of 100 is itself noted as a divergence.
bool Player::CheckEnd(World& world) {
  if (!divergence_.empty()) return false;
  if (world.frameCount() != endFrame_) {
    Diverge("the game stopped at frame " + std::to_string(world.frameCount()) + "; the recording ran to frame " +
            std::to_string(endFrame_));
    return false;
  }
  return true;
}

// Answers with the next recorded question of the same door, after checking that its text and frame
// match. It returns true on each path, also when the answer is left empty because the recording
// has none or another thread asks.
bool Player::Replay(std::string_view door, std::string_view question, std::optional<std::string>* answer) {
  *answer = std::nullopt;
  if (std::this_thread::get_id() != thread_) return true;
  auto d = std::find_if(doors_.begin(), doors_.end(), [&](const Door& x) { return x.name == door; });
  if (d == doors_.end() || d->next >= d->asks.size()) {
    Diverge("the game asked " + std::string(door) + " \"" + Shown(question) + "\"; the recording has no more answers there");
    return true;
  }
  // The place moves on even when the question turns out to be another one, and the recorded answer
  // is still handed out below. By then Diverge has noted the difference.
  const Event& e = asks_[d->asks[d->next++]];
  if (e.b != question || e.frame != Frame()) {
    Diverge("the game asked " + std::string(door) + " \"" + Shown(question) + "\"; the recording (line " +
            std::to_string(e.line) + ", frame " + std::to_string(e.frame) + ") asked \"" + Shown(e.b) + "\"");
  }
  if (e.hasAnswer) *answer = e.c;
  return true;
}

// Lets input in while BeforeFrame feeds it and refuses the rest. Key presses among the rest steer
// the replay first: Space pauses, N or Right asks for a step while paused, F and S change the
// speed.
bool Player::Admit(const InputEvent& event) {
  if (feeding_) return true;
  // The window's own input drives the replay, never the game.
  if (event.kind == InputEvent::Kind::KeyPress) {
    switch (static_cast<Key>(event.code)) {
      case Key::Space: controls_.paused = !controls_.paused; break;
      case Key::N:
      case Key::Right: if (controls_.paused) ++controls_.stepRequests; break;
      // Doubling stops at kMaxSpeed and halving at 1/8: from 0.5, S gives 0.25, then 0.125, and
      // then stays there.
      case Key::F: controls_.speed = std::min(controls_.speed * 2.0, ReplayControls::kMaxSpeed); break;
      case Key::S: controls_.speed = std::max(controls_.speed / 2.0, 1.0 / 8.0); break;
      default: break;
    }
  }
  return false;
}

// Compares the request with the next recorded one by url, frame and number. The number is returned
// even after a divergence, so the caller has one to go on with.
std::uint64_t Player::Started(std::string_view url) {
  const std::uint64_t id = ++httpCount_;
  if (nextGet_ >= gets_.size()) {
    Diverge("the game requested " + Shown(url) + "; the recording has no more requests");
    return id;
  }
  const Event& e = gets_[nextGet_++];
  if (e.c != url || e.frame != Frame() || static_cast<std::uint64_t>(e.id) != id)
    Diverge("the game requested " + Shown(url) + "; the recording (line " + std::to_string(e.line) + ", frame " +
            std::to_string(e.frame) + ") requested " + Shown(e.c));
  return id;
}

// Searches the whole list for a "get" answer to this request and leaves nextHttp_ alone, since
// NextFinished steps over such entries by itself. False means that the answer, if there is one,
// comes by polling.
bool Player::FinishesInGet(std::uint64_t id, HttpAnswer* answer) {
  for (const Event& e : https_)
    if (static_cast<std::uint64_t>(e.id) == id && e.inGet) {
      *answer = e.http;
      return true;
    }
  return false;
}

// Hands out one polled answer per call. In frame 30, an answer recorded in frame 31 has to wait,
// one from frame 30 is given out, and one from frame 29 is a divergence, as the replay did not ask
// when the recording did.
bool Player::NextFinished(std::uint64_t* id, HttpAnswer* answer) {
  const std::uint64_t frame = Frame();
  while (nextHttp_ < https_.size()) {
    const Event& e = https_[nextHttp_];
    if (e.inGet) {
      ++nextHttp_;
      continue;
    }
    if (e.frame > frame) return false;
    ++nextHttp_;
    if (e.frame < frame) {
      Diverge("request " + std::to_string(e.id) + " finished in frame " + std::to_string(e.frame) +
              " of the recording (line " + std::to_string(e.line) + "), when the replay was not asking");
      return false;
    }
    *id = static_cast<std::uint64_t>(e.id);
    *answer = e.http;
    return true;
  }
  return false;
}

std::string Player::Overlay(const World& world) const {
  char b[160];
  const char* state = "playing";
  // Tested first because finished() is true after a divergence too, which would then show as an
  // ordinary end.
  if (!divergence_.empty()) state = "diverged";
  else if (finished(world)) state = "paused at the end";
  else if (controls_.paused) state = "paused";
  // %g leaves out trailing zeros, so a speed of 2 shows as x2 and 1/8 as x0.125. Text longer than
  // b is cut at its size.
  std::snprintf(b, sizeof b, "frame %llu/%llu  %.1f s\nx%g  %s", static_cast<unsigned long long>(world.frameCount()),
                static_cast<unsigned long long>(endFrame_), world.time(), controls_.speed, state);
  return b;
}

std::string Player::Status(const World& world) const {
  char b[160];
  const double speed = controls_.speed;
  const char* state = "";
  // A diverged replay is not shown as paused at the end: it gets no mark, or "(paused)" when the
  // user has paused it.
  if (finished(world) && divergence_.empty()) state = "  (paused at the end)";
  else if (controls_.paused) state = "  (paused)";
  std::snprintf(b, sizeof b, "replay frame %llu/%llu  %.1f s  x%g%s", static_cast<unsigned long long>(world.frameCount()),
                static_cast<unsigned long long>(endFrame_), world.time(), speed, state);
  return b;
}

}  // namespace eng
