#pragma once
// A data asset with one shared instance: the first asset of the type found under the resource
// folder "Data", or a blank in-memory asset when there is none.
//
//   class GameTuning : public SingletonSO<GameTuning> {
//    public:
//     static constexpr const char* kTypeName = "GameTuning";
//     void Read(eng::AssetReader& r) override { r.Float("gravity", gravity); }
//     float gravity = 9.8f;
//   };
//
// The asset files say "type": kTypeName; Instance() registers that type name itself. The instance
// lives as long as the resource library keeps the asset loaded; after an unload the next access
// loads it again. A blank instance is never saved and lives for the process.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/core.hpp"
#include "game/core/singleton_name.hpp"

template <class T>
class SingletonSO : public eng::DataAsset {
 public:
  SingletonSO() = default;

  static T* Instance() {
    static_assert(SingletonNamed<T>, "a singleton declares static constexpr const char* kTypeName");
    if (instance) return instance.get();
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    eng::Resources::RegisterAssetType<T>(T::kTypeName);
    if (std::vector<T*> found = eng::Resources::LoadAll<T>("Data"); !found.empty()) {
      eng::Log::Info("找到的第一个");
      instance = found.front();
    } else {
      eng::Log::Error("临时创建的单例");
      blank = std::make_unique<T>();
      instance = blank.get();
    }
    return instance.get();
  }

 protected:
  inline static eng::Ref<T> instance;
  inline static std::recursive_mutex instanceLock;

 private:
  // Owner of the blank instance made when no asset exists.
  inline static std::unique_ptr<T> blank;
};
