/*
 * Builds template objects and reads JSON data assets on first request, then keeps them by path so
 * that later requests get the same pointer. Builders and asset types must be registered before
 * they are asked for. A file is parsed, checked for its type, and read by the asset through an
 * AssetReader, which stops at the first problem and refuses fields nobody asked for. The library
 * owns what it hands out: Unload, Reset or replacing a template ends the life of the pointers
 * concerned.
 */
#include "engine/core/resources.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/json/json.hpp"

namespace eng {
namespace fs = std::filesystem;

namespace {

// A number a float holds (as float record fields read it: the double rounded to float).
std::optional<float> FloatOf(const JsonValue& v) {
  const std::optional<double> d = v.AsDouble();
  // Written as a negated "less than" so that NaN, which compares false with everything, is refused
  // too.
  if (!d || !(std::fabs(*d) < json_detail::kFloatRoundLimit)) return std::nullopt;
  return static_cast<float>(*d);
}

// `name` is what a file's "type" field must say; `make` gives the empty asset that Read then
// fills.
struct TypeEntry {
  std::string name;
  std::function<std::unique_ptr<DataAsset>()> make;
};

// The maps keyed by string use std::less<> so that a string_view can be looked up without building
// a string. `templates` holds what `builders` have made so far.
struct Library {
  std::string assetFolder;
  std::string fallbackFolder;
  std::map<std::string, Resources::TemplateBuilder, std::less<>> builders;
  std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> templates;
  std::map<std::type_index, TypeEntry> types;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets;  // by path
};

Library& Lib() {
  static Library lib;
  return lib;
}

// Builds the place shown in errors: an empty path and "hp" give "hp", while "waves[2]" and "hp"
// give "waves[2].hp".
std::string Join(const std::string& path, std::string_view field) {
  return path.empty() ? std::string(field) : path + "." + std::string(field);
}

}  // namespace

// ---- reader --------------------------------------------------------------------------------

AssetReader::AssetReader(const JsonValue& node, std::string file, std::string path)
    : node_(&node), file_(std::move(file)), path_(std::move(path)), error_(std::make_shared<std::string>()) {}

// Keeps only the first problem. The error string is shared with the readers of nested objects, so
// a failure at any depth makes ok() false for the outer readers as well.
void AssetReader::Fail(std::string_view field, std::string_view problem) {
  if (!error_->empty()) return;
  *error_ = file_ + ": field '" + Join(path_, field) + "' " + std::string(problem);
}

std::optional<JsonValue> AssetReader::Member(std::string_view field, bool required) {
  if (!ok()) return std::nullopt;
  // Noted before the lookup, so Finish accepts the field. After a failure nothing is noted, which
  // does no harm because Finish then returns at once.
  known_.emplace_back(field);
  std::optional<JsonValue> m = node_->Get(field);
  if (!m && required) Fail(field, "is missing");
  return m;
}

// Does not mark the field as known: one that is only tested here and never read is still reported
// by Finish.
bool AssetReader::Has(std::string_view field) const { return node_->Has(field); }

// On failure `out` keeps the value it had. The other readers of single values and lists keep to
// the same rule.
void AssetReader::Int(std::string_view field, int& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  const std::optional<std::int32_t> v = m->AsInt();
  if (!v) return Fail(field, "must be an integer");
  out = *v;
}

void AssetReader::Float(std::string_view field, float& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  // Tested apart from the range so that a wrong kind of value and a number too large for a float
  // get different messages.
  if (!m->IsNumber()) return Fail(field, "must be a number");
  const std::optional<float> v = FloatOf(*m);
  if (!v) return Fail(field, "must be a number in float range");
  out = *v;
}

void AssetReader::Bool(std::string_view field, bool& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  const std::optional<bool> v = m->AsBool();
  if (!v) return Fail(field, "must be true or false");
  out = *v;
}

void AssetReader::String(std::string_view field, std::string& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  std::optional<std::string> v = m->AsString();
  if (!v) return Fail(field, "must be a string");
  out = std::move(*v);
}

void AssetReader::IntList(std::string_view field, std::vector<int>& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  if (!m->IsArray()) return Fail(field, "must be a list of integers");
  std::vector<int> v;
  bool good = true;
  m->ForEachElement([&](std::size_t, const JsonValue& e) {
    // The callback cannot end the walk, so after one bad element the rest are passed over and
    // `good` stays false.
    const std::optional<std::int32_t> i = good ? e.AsInt() : std::nullopt;
    if (!i) good = false;
    else v.push_back(*i);
  });
  if (!good) return Fail(field, "must be a list of integers");
  // Handed over only once the whole list has proved good, so a caller never sees half a list.
  out = std::move(v);
}

void AssetReader::FloatList(std::string_view field, std::vector<float>& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  if (!m->IsArray()) return Fail(field, "must be a list of numbers");
  std::vector<float> v;
  const char* problem = nullptr;
  m->ForEachElement([&](std::size_t, const JsonValue& e) {
    // The first bad element decides the message; later ones must not replace it.
    if (problem) return;
    const std::optional<float> f = FloatOf(e);
    if (f) v.push_back(*f);
    else problem = e.IsNumber() ? "must be a list of numbers in float range" : "must be a list of numbers";
  });
  if (problem) return Fail(field, problem);
  out = std::move(v);
}

void AssetReader::StringList(std::string_view field, std::vector<std::string>& out) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  if (!m->IsArray()) return Fail(field, "must be a list of strings");
  std::vector<std::string> v;
  bool good = true;
  m->ForEachElement([&](std::size_t, const JsonValue& e) {
    std::optional<std::string> s = good ? e.AsString() : std::nullopt;
    if (!s) good = false;
    else v.push_back(std::move(*s));
  });
  if (!good) return Fail(field, "must be a list of strings");
  out = std::move(v);
}

void AssetReader::Object(std::string_view field, const std::function<void(AssetReader&)>& read) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  if (!m->IsObject()) return Fail(field, "must be an object");
  AssetReader sub(*m, file_, Join(path_, field));
  // Must come before read: the nested reader starts with an error string of its own, and a failure
  // written there would never reach this reader.
  sub.error_ = error_;
  read(sub);
  // Unknown fields are checked per object, since each reader knows only the names asked of it.
  sub.Finish();
}

void AssetReader::List(std::string_view field, const std::function<void(AssetReader&)>& readItem) {
  const std::optional<JsonValue> m = Member(field, true);
  if (!m) return;
  if (!m->IsArray()) return Fail(field, "must be a list");
  m->ForEachElement([&](std::size_t i, const JsonValue& e) {
    if (!ok()) return;
    // The index becomes part of the path: item 2 of "waves" inside "level" is reported as
    // "level.waves[2]".
    const std::string at = std::string(field) + "[" + std::to_string(i) + "]";
    if (!e.IsObject()) return Fail(at, "must be an object");
    AssetReader sub(e, file_, Join(path_, at));
    sub.error_ = error_;
    readItem(sub);
    sub.Finish();
  });
}

// Turns a field that was never asked for, such as a misspelled one, into an error. Call it after
// the last read, or fields still to be read count as unknown.
void AssetReader::Finish() {
  if (!ok()) return;
  std::string unknown;
  node_->ForEachMember([&](std::string_view key, const JsonValue&) {
    // Only the first unknown field is kept. "type" is let through at the top level alone, where
    // ReadFile has already checked it; in a nested object it is a field like the others.
    if (!unknown.empty() || (path_.empty() && key == "type")) return;
    if (std::find(known_.begin(), known_.end(), key) == known_.end()) unknown = std::string(key);
  });
  if (!unknown.empty()) Fail(unknown, "is not a known field");
}

// ---- library -------------------------------------------------------------------------------

void Resources::SetAssetFolder(std::string folder) { Lib().assetFolder = std::move(folder); }

// Tried when the file, or for load-all the whole folder, is not in the main asset folder.
void Resources::SetFallbackAssetFolder(std::string folder) { Lib().fallbackFolder = std::move(folder); }

const std::string& Resources::assetFolder() {
  Library& lib = Lib();
  // Looked up on first use and then kept, so a later change of the environment has no effect until
  // Reset or SetAssetFolder.
  if (lib.assetFolder.empty()) lib.assetFolder = FindDefaultAssetFolder();
  return lib.assetFolder;
}

// Takes the first that applies: a non-empty GLIDER_ASSETS, which is not checked to exist, then
// "assets" beside the executable, then the folder set at build time, then "assets" under the
// working directory.
std::string Resources::FindDefaultAssetFolder() {
  if (const char* env = std::getenv("GLIDER_ASSETS"); env && *env) return env;
  std::error_code ec;
  // A copy of the game that carries its assets beside it wins over the folder it was built from.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(exe.parent_path() / "assets", ec)) return (exe.parent_path() / "assets").string();
#ifdef GLIDER_DEFAULT_ASSETS
  // Fixed when the build is configured, so it holds wherever the build folder lies.
  if (fs::is_directory(GLIDER_DEFAULT_ASSETS, ec)) return GLIDER_DEFAULT_ASSETS;
#endif
  return "assets";
}

void Resources::AddTemplate(std::string path, TemplateBuilder builder) {
  Library& lib = Lib();
  // Drops the object built by an earlier builder, so the next load runs the new one. Pointers to
  // the old template end here.
  lib.templates.erase(path);
  lib.builders[std::move(path)] = std::move(builder);
}

// Looks only for a builder and does not build the template.
bool Resources::HasTemplate(std::string_view path) { return Lib().builders.count(path) > 0; }

SceneObject* Resources::LoadTemplate(std::string_view path) {
  Library& lib = Lib();
  if (auto it = lib.templates.find(path); it != lib.templates.end()) return it->second.get();
  auto b = lib.builders.find(path);
  if (b == lib.builders.end()) return nullptr;
  const std::size_t slash = path.rfind('/');
  // The object is named after the last part of the path: "ui/Button" gives "Button", and a path
  // without a slash is used whole.
  auto root = SceneObject::CreateDetached(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  b->second(*root);
  SceneObject* raw = root.get();
  // Stored only after the builder has returned, so a half-built template is never handed out from
  // the library.
  lib.templates.emplace(std::string(path), std::move(root));
  return raw;
}

void Resources::Register(std::type_index type, std::string name, std::function<std::unique_ptr<DataAsset>()> make) {
  Lib().types[type] = {std::move(name), std::move(make)};
}

namespace {

// Reads one asset file; nullptr (with the error logged) when it is broken or of another type.
std::unique_ptr<DataAsset> ReadFile(const fs::path& file, const TypeEntry& type, bool typeRequired) {
  const std::string shown = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error(shown + ": cannot be read");
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  JsonParse parsed = JsonValue::Parse(ss.str());
  if (!parsed) {
    Log::Error(shown + ": not valid JSON");
    return nullptr;
  }
  const JsonValue& doc = parsed.value();
  if (!doc.IsObject()) {
    Log::Error(shown + ": must hold a JSON object");
    return nullptr;
  }
  // `typeRequired` tells the two callers apart. A direct load reports a wrong type but accepts a
  // file that names none; load-all silently passes over both, since a folder may mix types.
  if (doc.Has("type")) {
    if (doc.GetString("type") != type.name) {
      if (typeRequired) Log::Error(shown + ": field 'type' must be \"" + type.name + "\"");
      return nullptr;
    }
  } else if (typeRequired == false) {
    return nullptr;  // load-all takes only files that say their type
  }
  std::unique_ptr<DataAsset> asset = type.make();
  AssetReader reader(doc, shown, "");
  asset->Read(reader);
  // Has to follow Read, which is what tells the reader the known fields.
  reader.Finish();
  if (!reader.ok()) {
    Log::Error(reader.error());
    return nullptr;
  }
  return asset;
}

}  // namespace

// A missing file gives nullptr without a log line, while a broken one is logged. Neither is
// remembered, so the next call looks at the disk again.
DataAsset* Resources::LoadAsset(std::type_index type, std::string_view path) {
  Library& lib = Lib();
  if (auto it = lib.assets.find(path); it != lib.assets.end()) return it->second.get();
  auto t = lib.types.find(type);
  if (t == lib.types.end()) {
    Log::Error("asset type for " + std::string(path) + " is not registered");
    return nullptr;
  }
  fs::path file = fs::path(assetFolder()) / (std::string(path) + ".json");
  std::error_code ec;
  // The fallback is chosen file by file here: "levels/one" may come from it even when the main
  // folder has other levels.
  if (!fs::exists(file, ec) && !lib.fallbackFolder.empty())
    file = fs::path(lib.fallbackFolder) / (std::string(path) + ".json");
  if (!fs::exists(file, ec)) return nullptr;
  std::unique_ptr<DataAsset> asset = ReadFile(file, t->second, true);
  if (!asset) return nullptr;
  asset->resourcePath_ = std::string(path);
  DataAsset* raw = asset.get();
  lib.assets.emplace(std::string(path), std::move(asset));
  return raw;
}

std::vector<DataAsset*> Resources::LoadAllAssets(std::type_index type, std::string_view folder) {
  Library& lib = Lib();
  std::vector<DataAsset*> out;
  auto t = lib.types.find(type);
  if (t == lib.types.end()) return out;
  fs::path base = assetFolder();
  std::error_code ec;
  // Unlike LoadAsset, this picks one folder for the whole call: if the main one has the folder,
  // files found only in the fallback are not listed.
  if (!fs::is_directory(base / std::string(folder), ec) && !lib.fallbackFolder.empty()) base = lib.fallbackFolder;
  const fs::path root = base / std::string(folder);
  if (!fs::is_directory(root, ec)) return out;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is unspecified; sorting gives the same result order on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    // Gives the same key LoadAsset uses, without extension and with forward slashes:
    // "levels/one.json" under `base` becomes "levels/one".
    std::string rel = fs::relative(f, base, ec).replace_extension().generic_string();
    if (auto it = lib.assets.find(rel); it != lib.assets.end()) {
      // The cache holds assets of different types together, so the exact type is checked before
      // one is listed.
      if (it->second && typeid(*it->second) == type) out.push_back(it->second.get());
      continue;
    }
    std::unique_ptr<DataAsset> asset = ReadFile(f, t->second, false);
    // A broken file or one of another type is left out and the rest still load.
    if (!asset) continue;
    asset->resourcePath_ = rel;
    out.push_back(asset.get());
    lib.assets.emplace(rel, std::move(asset));
  }
  return out;
}

// Destroys the asset, so pointers from earlier loads must no longer be used; the next load reads
// the file afresh. An unknown path does nothing.
void Resources::Unload(std::string_view path) {
  Library& lib = Lib();
  if (auto it = lib.assets.find(path); it != lib.assets.end()) lib.assets.erase(it);
}

// Forgets registrations as well as loaded objects, so builders and types must be added again
// before the next load.
void Resources::Reset() {
  Library& lib = Lib();
  lib.templates.clear();
  lib.builders.clear();
  lib.assets.clear();
  lib.types.clear();
  lib.assetFolder.clear();
  lib.fallbackFolder.clear();
}

}  // namespace eng
