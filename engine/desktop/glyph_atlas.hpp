#pragma once
// UI text from a glyph cache: each character is drawn by SDL_ttf once per pixel size into one
// shared texture (its coverage in the red channel), and a text is laid out as a quad per glyph
// from that cache. A label whose words change every frame (a running distance) then draws
// without new textures and, once its characters are cached, without heap allocation. Texts are
// drawn in white and tinted when they are put on the screen.
//
// Lines break at "\n" and, with a wrap width, before the character that would overflow it (the
// game's texts are Chinese, which breaks between any two characters). No kerning. When the
// texture is full it is cleared and filled again with what is drawn next. Main thread, with the
// renderer's GL context current.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/desktop/gl_api.hpp"

typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class TextLineAlign { Left, Center, Right };

// The font file UI text is drawn with: `preferred` when given and readable, else the installed
// CJK font (/usr/share/fonts/truetype/wqy/wqy-microhei.ttc), else the first TrueType or OpenType
// font under the usual font folders, with a warning that Chinese may not show. Empty, with an
// error logged, when there is none.
std::string FindUiFont(const std::string& preferred = {});

class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;  // the texture's width and height, pixels

  // One glyph's rectangle in the laid-out block (pixels, y down from the block's top) and in the
  // texture (0..1, v down).
  struct Quad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
  };

  // `fontPath` empty: nothing is drawn. SDL_ttf failing to start, or the font failing to open,
  // is logged once.
  GlyphAtlas(const GlApi& gl, std::string fontPath);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  bool ok() const { return texture_ != 0 && ttf_; }
  const std::string& fontPath() const { return fontPath_; }
  GLuint texture() const { return texture_; }
  std::size_t glyphCount() const { return glyphCount_; }
  // Forgets the texture without deleting it: the context it lived in is already gone.
  void Abandon() { texture_ = 0; }

  // Lays `text` (UTF-8) out at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line
  // breaks), its lines aligned by `align` within the widest; the quads replace `out`'s contents.
  // Returns the block's size in pixels.
  glm::ivec2 Layout(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align, std::vector<Quad>& out);

 private:
  struct Glyph {
    int width = 0, height = 0;  // of its picture, pixels (0: nothing to draw, a space)
    int advance = 0;
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
  };
  struct Line {
    std::size_t firstQuad;
    int width;
  };

  TTF_Font* FontFor(int pixelSize);
  const Glyph& GlyphFor(char32_t c, int pixelSize, TTF_Font* font);
  bool Place(int width, int height, glm::ivec2& at);
  void Clear();

  const GlApi& gl_;
  std::string fontPath_;
  bool ttf_ = false;
  GLuint texture_ = 0;
  std::map<int, TTF_Font*> fonts_;
  // The cached glyphs by pixel size << 32 | code point: an open-addressed table (linear probing,
  // a power-of-two size at most half full), so that caching a glyph met for the first time in a
  // running text adds no allocation of ours until the table has to grow (SDL_ttf's drawing of it
  // is its own).
  struct Slot {
    std::uint64_t key;
    Glyph glyph;
  };
  static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
  Slot* FindSlot(std::uint64_t key);
  std::vector<Slot> glyphs_;
  std::size_t glyphCount_ = 0;
  glm::ivec2 pen_{0};  // where the next glyph goes on the current shelf
  int shelfHeight_ = 0;
  bool fullLogged_ = false;
  bool fontErrorLogged_ = false;
  std::vector<std::uint8_t> coverage_;  // reused for uploads
  std::vector<Line> lines_;             // reused by Layout
};

}  // namespace eng
