// The engine's JSON reader, writer and records, and the log's outside-text helper.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/json/json.hpp"

namespace {

struct Item {
  std::string name;
  int count = 0;
  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("count", count);
  }
};

struct Record {
  int level_num = 0;
  float speed = 0;
  double ratio = 0;
  bool active = false;
  std::string user_uuid;
  std::vector<Item> items;
  std::vector<float> marks;
  template <class V>
  void Fields(V& v) {
    v("level_num", level_num);
    v("speed", speed);
    v("ratio", ratio);
    v("active", active);
    v("user_uuid", user_uuid);
    v("items", items);
    v("marks", marks);
  }
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)eng::Log::Outside(text);
  eng::JsonParse parsed = eng::JsonValue::Parse(text);
  if (parsed) {
    const eng::JsonValue& v = parsed.value();
    // Write what was read, read what was written: the same value again.
    const std::string dumped = v.Dump();
    eng::JsonParse again = eng::JsonValue::Parse(dumped);
    Check(again.ok());
    Check(again.value() == v);
    eng::JsonValue copy = v;
    Check(copy == v);
    (void)v.Dump(2);
    (void)v.GetInt("iMsgId");
    (void)v.GetInt("iPararm1");
    (void)v.GetBool("hw");
    // Member lookup is a linear search: a few keys, not every key of a large object.
    const std::vector<std::string> keys = v.Keys();
    for (std::size_t i = 0; i < keys.size() && i < 16; ++i) (void)v.Get(keys[i]);
  } else {
    (void)eng::Log::Outside(parsed.error());
  }
  Record record;
  if (eng::FromJson(text, record, eng::JsonMissing::Keep)) {
    // A record that reads writes text that reads back.
    Record back;
    Check(bool(eng::FromJson(eng::ToJson(record), back)));
    Check(eng::ToJson(back) == eng::ToJson(record));
  }
  return 0;
}
