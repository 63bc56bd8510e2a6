/*
 * Resolves a drawn element's rectangle, canvas and opacity by fresh lookups on each call, and
 * decodes UTF-8 into code points. The decoder reads the lead byte, gathers the continuation bytes,
 * and only then judges the value.
 */
#include "engine/ui/graphic.hpp"

#include "engine/ui/rect.hpp"

namespace eng {

UiRect* Graphic::rect() const { return GetComponent<UiRect>(); }

Canvas* Graphic::canvas() const { return object() ? object()->GetComponentInParent<Canvas>() : nullptr; }

float Graphic::opacity() const { return color.a * (object() ? GroupAlpha(*object()) : 1.0f); }

std::u32string DecodeUtf8(std::string_view s) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is refused.
    char32_t min = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Tested first, so a sequence cut short never reads past the end.
    bool ok = i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.push_back(cp);
      i += static_cast<std::size_t>(len);
    } else {
      out.push_back(kReplacement);
      // Only the lead byte is skipped: E4 41 yields U+FFFD, then 'A'.
      ++i;
    }
  }
  return out;
}

}  // namespace eng
