/*
 * Fills the cost table in two ways, from imported text rows or from a JSON asset, and writes it
 * back out as JSON. Both ways build a separate list and move it into `data` only on success, so a
 * failed load leaves the earlier table in place. CostAt then looks prices up by row position, not
 * by key.
 */
#include "game/economy/data_so.hpp"

#include <cctype>
#include <charconv>

#include "engine/core/log.hpp"
#include "engine/json/json.hpp"

namespace {

// Accepts surrounding spaces and a leading plus, so " +12 " gives 12. Empty text, a number outside
// 32 bits and trailing characters, as in "12a", all fail.
bool ParseInt(const std::string& text, std::int32_t& out) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  if (b == e) return false;
  const char* first = text.data() + b;
  // from_chars does not accept a plus sign, so it is skipped by hand.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, text.data() + e, out);
  return r.ec == std::errc() && r.ptr == text.data() + e;
}

// For example, "a 1" becomes "LevelA1".
std::string LevelKey(const std::string& key) {
  std::string out = "Level";
  for (char c : key)
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void Data_SO::AddData(const std::vector<DataRow>& rows, bool& _result) {
  std::vector<IntData> built;
  built.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DataRow& row = rows[i];
    IntData d;
    const auto key = row.find("key");
    const auto effect = row.find("Effect");
    const auto cost = row.find("Cost");
    if (key == row.end() || effect == row.end() || cost == row.end() || !ParseInt(effect->second, d.Effect) ||
        !ParseInt(cost->second, d.Cost)) {
      eng::Log::Error("Data_SO.AddData: 第 " + std::to_string(i + 1) + " 行缺少或无法解析 key/Effect/Cost");
      _result = false;
      return;
    }
    d.Key = LevelKey(key->second);
    built.push_back(std::move(d));
  }
  data = std::move(built);
  _result = true;
}

std::optional<std::int32_t> Data_SO::CostAt(int level) const {
  if (data.empty()) return std::nullopt;
  // Must come before the cast to size_t, where -1 would turn into a huge index and pick the last
  // row instead of the first.
  if (level < 0) level = 0;
  // With three rows, level 1 reads row 1, while levels 2, 3 and 7 all read row 2.
  const std::size_t row = static_cast<std::size_t>(level) < data.size() ? static_cast<std::size_t>(level) : data.size() - 1;
  return data[row].Cost;
}

void Data_SO::Read(eng::AssetReader& reader) {
  std::vector<IntData> rows;
  reader.List("data", [&rows](eng::AssetReader& r) {
    IntData d;
    r.String("Key", d.Key);
    r.Int("Effect", d.Effect);
    r.Int("Cost", d.Cost);
    if (!r.ok()) return;
    // Each accepted row is appended before the next is read, so the list's size is the position of
    // the current row: the third row must be "Level2".
    const std::string expected = "Level" + std::to_string(rows.size());
    if (d.Key != expected) r.Fail("Key", "is \"" + d.Key + "\", expected \"" + expected + "\" (rows are looked up by position)");
    else if (d.Cost < 0) r.Fail("Cost", "is negative");
    rows.push_back(std::move(d));
  });
  if (reader.ok()) data = std::move(rows);
}

std::string Data_SO::ToJson() const {
  std::string out = "{\n  \"type\": \"Data_SO\",\n  \"data\": [";
  for (std::size_t i = 0; i < data.size(); ++i) {
    const IntData& d = data[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"Key\": " + eng::JsonValue(d.Key).Dump() + ", \"Effect\": " + std::to_string(d.Effect) +
           ", \"Cost\": " + std::to_string(d.Cost) + "}";
  }
  // An empty table closes its bracket on the same line, giving "data": [].
  out += data.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

void RegisterEconomyAssetTypes() { eng::Resources::RegisterAssetType<Data_SO>(Data_SO::kTypeName); }
