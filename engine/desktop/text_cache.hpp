#pragma once
// UI text: drawn by SDL_ttf into OpenGL textures, kept while in use.
//
// Texts are drawn in white and tinted when they are put on the screen, so one texture serves every
// colour and opacity of the same words; the key is the text, the pixel size, the wrap width and the
// line alignment. Textures not used for a while are dropped (labels that count change each frame).
// Main thread, with the renderer's GL context current.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/desktop/gl_api.hpp"

typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class TextLineAlign { Left, Center, Right };

// The font file UI text is drawn with: `preferred` when given and readable, else the installed
// CJK font (/usr/share/fonts/truetype/wqy/wqy-microhei.ttc), else the first TrueType or OpenType
// font under the usual font folders, with a warning that Chinese may not show. Empty, with an
// error logged, when there is none.
std::string FindUiFont(const std::string& preferred = {});

class TextCache {
 public:
  struct Entry {
    GLuint texture = 0;  // 0: nothing to draw (empty text or a failure, logged once)
    int width = 0;       // pixels
    int height = 0;
    std::uint64_t lastUsed = 0;  // frame
  };

  // `fontPath` empty: text is not drawn.
  TextCache(const GlApi& gl, std::string fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool hasFont() const { return ttf_ && !fontPath_.empty(); }
  const std::string& fontPath() const { return fontPath_; }

  // The texture of `text` (UTF-8) at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line
  // breaks), lines aligned by `align`. Made on first use; marked used in `frame`.
  const Entry& Get(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align, std::uint64_t frame);
  // Drops the textures not used in the last `keepFrames` frames before `frame`.
  void Sweep(std::uint64_t frame, std::uint64_t keepFrames);
  std::size_t size() const { return entries_.size(); }
  // Forgets every texture without deleting it: the context they lived in is already gone.
  void Abandon() { entries_.clear(); }

 private:
  struct Key {
    std::string text;
    int size;
    int wrap;
    TextLineAlign align;
  };
  struct KeyView {
    std::string_view text;
    int size;
    int wrap;
    TextLineAlign align;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const;
    std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.size, k.wrap, k.align}); }
  };
  struct Equal {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.text, k.size, k.wrap, k.align}; }
    static KeyView View(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = View(a), y = View(b);
      return x.text == y.text && x.size == y.size && x.wrap == y.wrap && x.align == y.align;
    }
  };

  TTF_Font* FontFor(int pixelSize);
  Entry Make(const Key& key);

  const GlApi& gl_;
  std::string fontPath_;
  bool ttf_ = false;  // we hold a reference on SDL_ttf
  std::map<int, TTF_Font*> fonts_;
  bool fontErrorLogged_ = false;
  std::unordered_map<Key, Entry, Hash, Equal> entries_;
};

}  // namespace eng
