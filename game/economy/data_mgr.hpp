#pragma once
// The income upgrade track and the coin multiplier. Also loads the stored slingshot and engine
// levels, which the game reads from their own tracks (SlingShotMgr, Plane) instead.
//
//   DataMgr::Instance()->SetIncomeLevel(DataMgr::Instance()->IncomeLevel() + 1);
//   float m = DataMgr::Instance()->InComeEffect();   // level / 10 + 1
//
// One per scene (a SingletonMonoDontDestory): it re-reads the store whenever it is created again.
// Main thread only.
#include "game/core/callback.hpp"
#include "game/core/singleton_mono_dont_destory.hpp"

class DataMgr : public SingletonMonoDontDestory<DataMgr> {
 public:
  static constexpr const char* kTypeName = "DataMgr";
  static constexpr const char* kSlingShotLevelKey = "SlingShotLevel";
  static constexpr const char* kEngineLevelKey = "EngineLevel";
  static constexpr const char* kIncomeLevelKey = "IncomeLevel";

  int slingShotLevel = 1;
  int engineLevel = 1;
  int incomeLevel = 1;
  Event<int> OnSlingShotLevelChanged;
  Event<int> OnEngineLevelChanged;
  Event<int> OnIncomeLevelChanged;

  int SlingShotLevel() const { return slingShotLevel; }
  int EngineLevel() const { return engineLevel; }
  int IncomeLevel() const { return incomeLevel; }
  // Equal value: nothing. Otherwise field, store, notification.
  void SetSlingShotLevel(int v);
  void SetEngineLevel(int v);
  void SetIncomeLevel(int v);
  float InComeEffect() const { return static_cast<float>(incomeLevel) / 10.0f + 1.0f; }

  // The stored income level without making a manager (reward texts outside the play scene).
  static int StoredIncomeLevel();

 protected:
  // Replaces the singleton's duplicate check: the levels come from the store.
  void Created() override;
};
