#pragma once
// A small CSV reader for the designers' tables: a header row names the columns; fields are split
// at commas, may be quoted ("a, b" with "" for a quote), and a UTF-8 byte order mark is skipped.
// Blank lines and lines starting with '#' are left out.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cost_tables {

using Row = std::map<std::string, std::string>;

struct CsvRead {
  std::vector<Row> rows;
  std::string error;  // empty on success; names the line
};

inline std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return out;
}

inline CsvRead ReadCsv(std::string_view text) {
  CsvRead result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> header;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    if (line.empty() || line == "\r" || line.front() == '#') continue;
    auto fields = SplitCsvLine(line);
    if (!fields) {
      result.error = "line " + std::to_string(lineNo) + ": unterminated quote";
      return result;
    }
    if (header.empty()) {
      for (std::string& f : *fields) {
        while (!f.empty() && f.front() == ' ') f.erase(f.begin());
        while (!f.empty() && f.back() == ' ') f.pop_back();
      }
      header = std::move(*fields);
      continue;
    }
    if (fields->size() != header.size()) {
      result.error = "line " + std::to_string(lineNo) + ": " + std::to_string(fields->size()) + " fields, the header has " +
                     std::to_string(header.size());
      return result;
    }
    Row row;
    for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = (*fields)[i];
    result.rows.push_back(std::move(row));
  }
  if (header.empty()) result.error = "no header row";
  return result;
}

}  // namespace cost_tables
