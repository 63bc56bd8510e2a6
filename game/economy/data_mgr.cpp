/*
 * Loads the three upgrade levels on creation and sends each setter through one helper that saves
 * and announces real changes.
 */
#include "game/economy/data_mgr.hpp"

#include "engine/settings/settings.hpp"

namespace {

void Store(int& field, int v, const char* key, Event<int>& changed) {
  if (field == v) return;
  field = v;
  eng::SettingsStore::Current().SetInt(key, v);
  // Invoked last, so listeners find the new level in both the field and the store.
  changed.Invoke(v);
}

}  // namespace

void DataMgr::Created() {
  eng::SettingsStore& store = eng::SettingsStore::Current();
  slingShotLevel = store.GetInt(kSlingShotLevelKey, 1);
  engineLevel = store.GetInt(kEngineLevelKey, 1);
  incomeLevel = store.GetInt(kIncomeLevelKey, 1);
  // The first manager keeps the role; a later one only loads its own copy of the levels.
  if (!instance) instance = this;
}

void DataMgr::SetSlingShotLevel(int v) { Store(slingShotLevel, v, kSlingShotLevelKey, OnSlingShotLevelChanged); }
void DataMgr::SetEngineLevel(int v) { Store(engineLevel, v, kEngineLevelKey, OnEngineLevelChanged); }
void DataMgr::SetIncomeLevel(int v) { Store(incomeLevel, v, kIncomeLevelKey, OnIncomeLevelChanged); }

int DataMgr::StoredIncomeLevel() {
  if (instance) return instance->incomeLevel;
  return eng::SettingsStore::Current().GetInt(kIncomeLevelKey, 1);
}
