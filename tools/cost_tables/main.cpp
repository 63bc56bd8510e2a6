// glider_cost_import TABLE.csv OUT.json: imports a cost table (columns key, Effect, Cost; one row
// per level from 0) through Data_SO::AddData and writes the asset. Exit 1 with the reason on a bad
// table: a row the import refuses, or rows that the game's loader would refuse (keys not Level0,
// Level1, ... in order, negative costs).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.hpp"
#include "game/economy/data_so.hpp"
#include "tools/cost_tables/csv.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: glider_cost_import TABLE.csv OUT.json\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "glider_cost_import: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const cost_tables::CsvRead csv = cost_tables::ReadCsv(text);
  if (!csv.error.empty()) {
    std::fprintf(stderr, "glider_cost_import: %s: %s\n", argv[1], csv.error.c_str());
    return 1;
  }
  Data_SO table;
  bool ok = false;
  table.AddData(csv.rows, ok);
  if (!ok) {
    std::fprintf(stderr, "glider_cost_import: %s: a row has no whole-number Effect or Cost\n", argv[1]);
    return 1;
  }
  for (std::size_t i = 0; i < table.data.size(); ++i) {
    const IntData& d = table.data[i];
    if (d.Key != "Level" + std::to_string(i) || d.Cost < 0) {
      std::fprintf(stderr, "glider_cost_import: %s: row %zu is %s with cost %d; rows go Level0, Level1, ... with costs >= 0\n",
                   argv[1], i + 1, d.Key.c_str(), d.Cost);
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << table.ToJson();
  if (!out) {
    std::fprintf(stderr, "glider_cost_import: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("glider_cost_import: %zu rows -> %s\n", table.data.size(), argv[2]);
  return 0;
}
