/*
 * Finds a font file for UI text, then turns UTF-8 strings into textured quads. Layout decodes one
 * code point at a time and asks GlyphFor for its cached picture; on a miss GlyphFor renders the
 * character, has Place reserve room in the texture, uploads the coverage and records it in the
 * hash table. The table, the packing position and the texture describe one another, so Clear
 * resets them together. The GL context must be current for construction, for Layout and for
 * destruction unless Abandon was called first.
 */
#include "engine/desktop/glyph_atlas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"

namespace eng {
namespace {

constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool Readable(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

bool IsFontFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // The cast to unsigned char matters: tolower is undefined for a negative char, which a non-ASCII
  // byte in a file name can be.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// Every font file under the usual folders, in path order so the choice is stable.
std::vector<std::string> InstalledFonts() {
  std::vector<std::string> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME")) {
    dirs.push_back(std::string(home) + "/.local/share/fonts");
    dirs.push_back(std::string(home) + "/.fonts");
  }
  std::vector<std::string> found;
  for (const std::string& d : dirs) {
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(d, std::filesystem::directory_options::skip_permission_denied, ec);
    // The error_code overloads keep a missing or unreadable folder from throwing: ec is set, the
    // loop does not run, and the next folder is tried.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsFontFile(it->path())) found.push_back(it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

constexpr int kMaxPixelSize = 256;  // larger text is drawn at this size's cell and scaled by the caller
constexpr int kPadding = 1;         // pixels between glyphs, against bleeding under linear filtering

// The next code point of UTF-8 `s` from `i` (advancing it); malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  // The lead byte tells how many continuation bytes follow; -1 marks a continuation byte with no
  // lead before it. The mask below then keeps the lead's payload bits. For E4 B8 AD, extra is 2
  // and c goes 0x4, 0x138, 0x4E2D.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed, so a truncated sequence costs one U+FFFD and the byte
    // that broke it is decoded afresh by the next call.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

std::string FindUiFont(const std::string& preferred) {
  if (!preferred.empty()) {
    if (Readable(preferred)) return preferred;
    Log::Warning("desktop: font " + preferred + " cannot be read; looking for another");
  }
  if (Readable(kCjkFont)) return kCjkFont;
  const std::vector<std::string> fonts = InstalledFonts();
  if (fonts.empty()) {
    Log::Error(std::string("desktop: no font found (install fonts-wqy-microhei for ") + kCjkFont +
               "); UI text is not drawn");
    // An empty path makes the GlyphAtlas constructor stop early, which leaves ok() false and
    // Layout returning no quads.
    return {};
  }
  // Prefer a face that covers Chinese when one is installed elsewhere.
  std::string pick = fonts.front();
  for (const std::string& f : fonts) {
    std::string lower = f;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The match is on the whole lowercased path, so a folder named wqy counts as much as a file
    // name.
    if (lower.find("cjk") != std::string::npos || lower.find("wqy") != std::string::npos) {
      pick = f;
      break;
    }
  }
  Log::Warning(std::string("desktop: CJK font ") + kCjkFont + " not found; using " + pick +
               " (Chinese text may not show)");
  return pick;
}

GlyphAtlas::GlyphAtlas(const GlApi& gl, std::string fontPath) : gl_(gl), fontPath_(std::move(fontPath)) {
  // Sized before the early returns below because FindSlot masks with size - 1, which needs a
  // nonzero power of two.
  glyphs_.assign(1024, Slot{kNoKey, {}});
  lines_.reserve(8);
  if (fontPath_.empty()) return;
  if (TTF_Init() != 0) {
    Log::Error(std::string("desktop: SDL_ttf does not start (") + TTF_GetError() + "); UI text is not drawn");
    return;
  }
  ttf_ = true;
  gl_.GenTextures(1, &texture_);
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  Clear();
}

GlyphAtlas::~GlyphAtlas() {
  // After Abandon the texture is 0 and no GL call is made. Fonts are closed before TTF_Quit, and
  // null entries are sizes that failed to open.
  if (texture_) gl_.DeleteTextures(1, &texture_);
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (ttf_) TTF_Quit();
}

void GlyphAtlas::Clear() {
  // The table keeps its grown size, so refilling it after a clear does not allocate again.
  std::fill(glyphs_.begin(), glyphs_.end(), Slot{kNoKey, {}});
  glyphCount_ = 0;
  pen_ = glm::ivec2(0);
  shelfHeight_ = 0;
  coverage_.assign(static_cast<std::size_t>(kSize) * kSize, 0);
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  // Rows are one byte per pixel and tightly packed. Under GL's default alignment of 4, a
  // 13-pixel-wide glyph would be read as 16 bytes per row and come out skewed.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
}

TTF_Font* GlyphAtlas::FontFor(int pixelSize) {
  const auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  // Index 0 of the collection is the proportional face.
  TTF_Font* font = TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, 0);
  if (!font && !fontErrorLogged_) {
    fontErrorLogged_ = true;
    Log::Error("desktop: cannot open font " + fontPath_ + " (" + TTF_GetError() + "); UI text is not drawn");
  }
  fonts_.emplace(pixelSize, font);  // a failure is remembered too
  return font;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph plus padding. With the pen
// at x = 1000, a 30-pixel glyph needs 1031 > 1024, so it opens the next shelf. False means there
// is no room below, or that the glyph would not fit even an empty texture.
bool GlyphAtlas::Place(int width, int height, glm::ivec2& at) {
  if (width + kPadding > kSize || height + kPadding > kSize) return false;
  if (pen_.x + width + kPadding > kSize) {  // next shelf
    pen_ = glm::ivec2(0, pen_.y + shelfHeight_);
    shelfHeight_ = 0;
  }
  if (pen_.y + height + kPadding > kSize) return false;
  at = pen_;
  pen_.x += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height + kPadding);
  return true;
}

// The returned reference points into glyphs_, so it holds only until the next call, which may grow
// or clear the table. `font` has to be the one FontFor gives for `pixelSize`, since the key
// records only the size.
const GlyphAtlas::Glyph& GlyphAtlas::GlyphFor(char32_t c, int pixelSize, TTF_Font* font) {
  // Layout caps the size at 256, so the upper half stays small and a key cannot equal kNoKey.
  const std::uint64_t key = static_cast<std::uint64_t>(pixelSize) << 32 | c;
  if (Slot* slot = FindSlot(key); slot->key == key) return slot->glyph;
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0;
  if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &g.advance) != 0) g.advance = 0;
  // A space, or a character that fails to render, keeps width 0 and is still cached, so it is not
  // rendered again on each use.
  SDL_Surface* drawn = c == ' ' ? nullptr : TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
  SDL_Surface* argb = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (drawn) SDL_FreeSurface(drawn);
  if (argb && argb->w > 0 && argb->h > 0) {
    glm::ivec2 at;
    if (!Place(argb->w, argb->h, at)) {
      if (!fullLogged_) {
        fullLogged_ = true;
        Log::Info("desktop: the glyph cache is full; it starts again");
      }
      Clear();
      Place(argb->w, argb->h, at);
    }
    // Coverage is the alpha of white glyphs.
    coverage_.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
      // Rows are stepped by pitch, as SDL may pad them beyond w * 4 bytes.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                               static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch));
      for (int x = 0; x < argb->w; ++x)
        coverage_[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(row[x] >> 24);
    }
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, argb->w, argb->h, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
    g.width = argb->w;
    g.height = argb->h;
    g.uvMin = glm::vec2(at) / static_cast<float>(kSize);
    g.uvMax = glm::vec2(at + glm::ivec2(argb->w, argb->h)) / static_cast<float>(kSize);
  }
  if (argb) SDL_FreeSurface(argb);
  // Growing at half full keeps probe runs short and guarantees the empty slot that ends FindSlot's
  // loop. With 1024 slots, the 513th glyph doubles the table to 2048. Entries are inserted again
  // because the mask, and so their home slots, change.
  if (2 * (glyphCount_ + 1) > glyphs_.size()) {
    std::vector<Slot> old(2 * glyphs_.size(), Slot{kNoKey, {}});
    old.swap(glyphs_);
    for (const Slot& o : old)
      if (o.key != kNoKey) *FindSlot(o.key) = o;
  }
  // Looked up again because a Clear or a growth since the first lookup may have changed where the
  // key belongs.
  Slot* slot = FindSlot(key);
  *slot = {key, g};
  ++glyphCount_;
  return slot->glyph;
}

// Returns the slot holding `key`, or the empty slot where it should be inserted; callers tell them
// apart by comparing slot->key.
GlyphAtlas::Slot* GlyphAtlas::FindSlot(std::uint64_t key) {
  const std::size_t mask = glyphs_.size() - 1;
  // The multiplication mixes size and code point into the product's upper half, from which the
  // index is taken, so neighbouring code points spread out over the table.
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (glyphs_[i].key != kNoKey && glyphs_[i].key != key) i = (i + 1) & mask;
  return &glyphs_[i];
}

glm::ivec2 GlyphAtlas::Layout(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align,
                              std::vector<Quad>& out) {
  out.clear();
  lines_.clear();
  if (!ok() || text.empty()) return glm::ivec2(0);
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  TTF_Font* font = FontFor(pixelSize);
  if (!font) return glm::ivec2(0);
  const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
  int x = 0, widest = 0;
  lines_.push_back({0, 0});
  // Closes the current line with its final width and starts the next at the quad about to be
  // added; firstQuad is what lets the alignment pass find each line's quads.
  const auto newLine = [&] {
    lines_.back().width = x;
    widest = std::max(widest, x);
    x = 0;
    lines_.push_back({out.size(), 0});
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (c == '\n') {
      newLine();
      continue;
    }
    if (c == '\r') continue;
    const Glyph& g = GlyphFor(c, pixelSize, font);
    // With a wrap width of 100 and advances of 24, four glyphs reach 96 and the fifth would reach
    // 120, so it starts a new line. The x > 0 test lets a glyph wider than the wrap width stand
    // alone instead of leaving an empty line before it.
    if (wrapWidth > 0 && x > 0 && x + g.advance > wrapWidth) newLine();
    if (g.width > 0) {
      const float top = static_cast<float>((static_cast<int>(lines_.size()) - 1) * lineSkip);
      out.push_back({glm::vec2(static_cast<float>(x), top),
                     glm::vec2(static_cast<float>(x + g.width), top + static_cast<float>(g.height)), g.uvMin, g.uvMax});
    }
    x += g.advance;
  }
  lines_.back().width = x;
  widest = std::max(widest, x);
  // Shift each line within the widest.
  const float k = align == TextLineAlign::Center ? 0.5f : align == TextLineAlign::Right ? 1.0f : 0.0f;
  if (k > 0.0f)
    for (std::size_t l = 0; l < lines_.size(); ++l) {
      const std::size_t end = l + 1 < lines_.size() ? lines_[l + 1].firstQuad : out.size();
      // With the widest line at 96 and this one at 48, centring shifts by 24 and right alignment
      // by 48. Rounding keeps quads on whole pixels, so linear filtering does not blur the glyphs.
      const float shift = std::round(k * static_cast<float>(widest - lines_[l].width));
      for (std::size_t q = lines_[l].firstQuad; q < end; ++q) {
        out[q].min.x += shift;
        out[q].max.x += shift;
      }
    }
  return {widest, static_cast<int>(lines_.size()) * lineSkip};
}

}  // namespace eng
