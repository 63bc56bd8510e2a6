#pragma once
// The designers' cost-table import, shared by glider_cost_import and glider_balance: CSV text
// (columns key, Effect, Cost; one row per level from 0) through Data_SO::AddData, refused with the
// reason when a row does not import or the game's loader would refuse the result (keys not Level0,
// Level1, ... in order, negative costs).
#include <string>
#include <string_view>

#include "game/economy/data_so.hpp"
#include "tools/cost_tables/csv.hpp"

namespace cost_tables {

// The table made of `text`; empty on success, else the reason (the table is then left as it was).
inline std::string ImportCostTable(std::string_view text, Data_SO& table) {
  const CsvRead csv = ReadCsv(text);
  if (!csv.error.empty()) return csv.error;
  Data_SO imported;
  bool ok = false;
  imported.AddData(csv.rows, ok);
  if (!ok) return "a row has no whole-number Effect or Cost";
  for (std::size_t i = 0; i < imported.data.size(); ++i) {
    const IntData& d = imported.data[i];
    if (d.Key != "Level" + std::to_string(i) || d.Cost < 0)
      return "row " + std::to_string(i + 1) + " is " + d.Key + " with cost " + std::to_string(d.Cost) +
             "; rows go Level0, Level1, ... with costs >= 0";
  }
  table.data = std::move(imported.data);
  return {};
}

}  // namespace cost_tables
