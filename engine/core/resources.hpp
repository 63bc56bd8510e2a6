#pragma once
// The resource library: templates and data assets by path.
//
// Templates are object trees built on first use by a registered builder and kept outside every
// scene (they run no hooks); instantiate them with World::Instantiate. Data assets are records read
// from JSON files under the asset folder ("<folder>/<path>.json") with strict validation: a missing,
// mistyped or unknown field gives an error naming the file and the field, and the asset is not loaded.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/json/json.hpp"

namespace eng {

// Reads the fields of one JSON object. The first error stops further reading; later calls are no-ops.
class AssetReader {
 public:
  // `node` must outlive the reader.
  AssetReader(const JsonValue& node, std::string file, std::string path);
  void Int(std::string_view field, int& out);
  void Float(std::string_view field, float& out);
  void Bool(std::string_view field, bool& out);
  void String(std::string_view field, std::string& out);
  template <class E>
  void Enum(std::string_view field, E& out) {
    int v = static_cast<int>(out);
    Int(field, v);
    if (ok()) out = static_cast<E>(v);
  }
  void IntList(std::string_view field, std::vector<int>& out);
  void FloatList(std::string_view field, std::vector<float>& out);
  void StringList(std::string_view field, std::vector<std::string>& out);
  void Object(std::string_view field, const std::function<void(AssetReader&)>& read);
  // Each element of the array must be an object.
  void List(std::string_view field, const std::function<void(AssetReader&)>& readItem);
  bool Has(std::string_view field) const;
  // Fields read so far are "known"; any other field of the object is an error at Finish.
  void Finish();
  bool ok() const { return error_ == nullptr || error_->empty(); }
  const std::string& error() const { return *error_; }
  void Fail(std::string_view field, std::string_view problem);

 private:
  std::optional<JsonValue> Member(std::string_view field, bool required);
  const JsonValue* node_;
  std::string file_;
  std::string path_;  // position of this object inside the file ("" for the top)
  std::shared_ptr<std::string> error_;
  std::vector<std::string> known_;
};

class DataAsset : public Object {
 public:
  ~DataAsset() override = default;
  // Reads every field; call reader.Fail for checks beyond the types.
  virtual void Read(AssetReader& reader) = 0;
  const std::string& resourcePath() const { return resourcePath_; }

 private:
  friend class Resources;
  std::string resourcePath_;
};

class Resources {
 public:
  using TemplateBuilder = std::function<void(SceneObject& root)>;

  // The folder that holds the data asset files.
  static void SetAssetFolder(std::string folder);
  static const std::string& assetFolder();
  // A second folder read for an asset or asset folder the first one lacks, so a variant folder only
  // holds what it changes. Empty: none.
  static void SetFallbackAssetFolder(std::string folder);
  // The folder used when nothing was set: GLIDER_ASSETS, else "assets" beside the executable, else
  // the folder named when the build was configured (GLIDER_ASSET_DIR, the checkout's assets/), else
  // "assets" in the working folder.
  static std::string FindDefaultAssetFolder();

  // Templates. The builder fills the root (named after the last path segment) on first load.
  static void AddTemplate(std::string path, TemplateBuilder builder);
  static SceneObject* LoadTemplate(std::string_view path);
  static bool HasTemplate(std::string_view path);

  // Data assets: one type name per C++ type, written as the file's "type" member when present.
  template <class T>
  static void RegisterAssetType(std::string typeName) {
    Register(typeid(T), std::move(typeName), [] { return std::unique_ptr<DataAsset>(new T()); });
  }
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(LoadAsset(typeid(T), path));
  }
  // Every asset of type T in the folder (and below it), in file name order.
  template <class T>
  static std::vector<T*> LoadAll(std::string_view folder) {
    std::vector<T*> out;
    for (DataAsset* a : LoadAllAssets(typeid(T), folder)) out.push_back(static_cast<T*>(a));
    return out;
  }
  static void Unload(std::string_view path);
  // Forgets templates, assets and types (tests).
  static void Reset();

 private:
  static void Register(std::type_index type, std::string name, std::function<std::unique_ptr<DataAsset>()> make);
  static DataAsset* LoadAsset(std::type_index type, std::string_view path);
  static std::vector<DataAsset*> LoadAllAssets(std::type_index type, std::string_view folder);
};

}  // namespace eng
