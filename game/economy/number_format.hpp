#pragma once
// Number texts of the economy: fixed decimals with halves rounded away from zero (1.25 with one
// decimal reads "1.3", where printf would give "1.2"), the short price labels, and the shortest text
// that reads back as the same float ("1.1", not "1.10000002").
#include <string>

namespace economy {

// `value` with `decimals` digits after the point ("F1", "F2"), halves away from zero.
std::string FormatFixed(double value, int decimals);
// 999 -> "999", 1250 -> "1.3千", 9999 -> "10.0千", 12345 -> "1.2万".
std::string PriceLabel(int price);
// The shortest decimal text that parses back to `value` ("1.1", "2.5", "11").
std::string ShortestFloat(float value);

}  // namespace economy
