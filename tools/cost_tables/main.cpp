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
#include "tools/cost_tables/import.hpp"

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
  Data_SO table;
  const std::string error = cost_tables::ImportCostTable(text, table);
  if (!error.empty()) {
    std::fprintf(stderr, "glider_cost_import: %s: %s\n", argv[1], error.c_str());
    return 1;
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
