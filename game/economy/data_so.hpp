#pragma once
// The upgrade cost tables: data assets of rows {Key, Effect, Cost}, row L priced for leaving level L.
//
//   const Data_SO* table = eng::Resources::Load<Data_SO>(Data_SO::kSlingShotPath);
//   int price = table->CostAt(level);  // past the end: the last row's price
//
// Loaded from JSON with strict validation: every row is an object of exactly "Key" (string),
// "Effect" and "Cost" (integers); row i must be keyed "Level<i>", since the lookup goes by position;
// a negative cost is refused. An empty table loads (the buttons then refuse to sell).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/resources.hpp"

// One imported row: column name -> text.
using DataRow = std::map<std::string, std::string>;

// A data asset that can be rebuilt from imported rows (the offline table import).
class ADataAsset : public eng::DataAsset {
 public:
  virtual void AddData(const std::vector<DataRow>& rows, bool& _result) = 0;
};

struct IntData {
  std::string Key;
  std::int32_t Effect = 0;
  std::int32_t Cost = 0;
};

class Data_SO : public ADataAsset {
 public:
  static constexpr const char* kTypeName = "Data_SO";
  // The three tracks' tables (files "<asset folder>/<path>.json").
  static constexpr const char* kSlingShotPath = "Data/SlingShotCost";
  static constexpr const char* kEnginePath = "Data/EngineCost";
  static constexpr const char* kIncomePath = "Data/IncomeCost";

  std::vector<IntData> data;

  // Replaces `data` with the rows: Key "Level" + the row's "key" without spaces, in upper case;
  // "Effect" and "Cost" parsed as whole numbers. A row whose number does not parse (or is missing)
  // leaves `data` as it was and sets _result false, with the row named in the log.
  void AddData(const std::vector<DataRow>& rows, bool& _result) override;
  // Row `level`'s cost, the last row's past the end, row 0's below 0 (a corrupt stored level);
  // nothing for an empty table.
  std::optional<std::int32_t> CostAt(int level) const;

  void Read(eng::AssetReader& reader) override;
  // The asset as JSON in the loader's format (what the import tool writes).
  std::string ToJson() const;
};

// Registers Data_SO with the resource library. Safe to call more than once.
void RegisterEconomyAssetTypes();
