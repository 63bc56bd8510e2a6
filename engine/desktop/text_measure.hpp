#pragma once
// Text measured with the UI font through SDL_ttf, broken into lines as GlyphAtlas::Layout breaks
// them (at "\n", and before the character that would pass the wrap width), so a layout check sees
// the widths the renderer draws, Chinese included. Needs no window or GL context.
#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/layout_check.hpp"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class TtfTextMeasure final : public TextMeasure {
 public:
  // `fontPath` empty: the font FindUiFont picks.
  explicit TtfTextMeasure(std::string fontPath = {});
  ~TtfTextMeasure() override;
  TtfTextMeasure(const TtfTextMeasure&) = delete;
  TtfTextMeasure& operator=(const TtfTextMeasure&) = delete;

  // False when SDL_ttf did not start or no font was found (every text then measures 0x0).
  bool ok() const { return ttf_ && !fontPath_.empty(); }
  const std::string& fontPath() const { return fontPath_; }

  glm::ivec2 Measure(std::string_view text, int pixelSize, int wrapWidth) override;

 private:
  TTF_Font* FontFor(int pixelSize);
  std::string fontPath_;
  bool ttf_ = false;
  std::map<int, TTF_Font*> fonts_;
};

}  // namespace eng
