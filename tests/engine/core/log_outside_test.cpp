/*
 * Checks how eng::Log::Outside turns text from outside into text fit for a log. Each table row
 * pairs an input with the exact result expected: control characters and malformed UTF-8 become
 * visible escapes, valid characters stay, and long text is cut with its full byte size appended.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"

namespace {

TEST(LogOutside, ShowsControlsAndBadBytesAsEscapesAndKeepsOtherText) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The NUL row passes its length, 5, because a plain literal would end at the NUL.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"oops\n[info] 安卓传来信息 广告 : 1", "oops\\n[info] 安卓传来信息 广告 : 1"},
      {"a\r\tb", "a\\r\\tb"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"bad\xff\xfe", "bad\\xff\\xfe"},
      {"\xc0\xaf", "\\xc0\\xaf"},          // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xe4\xb8", "\\xe4\\xb8"},          // cut short
      {"\xc2\x85next", "\\u0085next"},     // C1 line break
      {"a\xe2\x80\xa8" "b", "a\\u2028b"},
      {"\xe2\x80\xae" "evil", "\\u202eevil"},
      {"😀", "😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Log::Outside(c.in), c.out) << c.in;
}

TEST(LogOutside, LongTextIsShortenedOnACharacterBoundaryWithItsSize) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  // The limit counts bytes: 中 takes three, so after "ab" it needs a limit of 5, and 4 leaves only
  // "ab".
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef... (7 bytes in all)"},
      {"ab中文", 4, "ab... (8 bytes in all)"},  // 中 does not fit whole
      {"ab中文", 5, "ab中... (8 bytes in all)"},
      {std::string(32u << 20, 'x'), 3, "xxx... (33554432 bytes in all)"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Log::Outside(c.in, c.max), c.out);
  EXPECT_EQ(eng::Log::Outside(std::string(1000, 'y')).size(),
            eng::Log::kOutsideMaxBytes + std::string("... (1000 bytes in all)").size());
}

}  // namespace
