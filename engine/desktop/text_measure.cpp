/*
 * Computes the pixel size of a text from glyph advances, without rendering it. Measure takes the
 * font for the size from FontFor, which opens it once and keeps it, then walks the characters,
 * tracking the current line's width, the widest line and the line count.
 */
#include "engine/desktop/text_measure.hpp"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/desktop/glyph_atlas.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

TtfTextMeasure::TtfTextMeasure(std::string fontPath)
    : fontPath_(fontPath.empty() ? FindUiFont() : std::move(fontPath)) {
  if (fontPath_.empty()) return;
  if (TTF_Init() != 0) {
    Log::Error(std::string("desktop: SDL_ttf does not start (") + TTF_GetError() + "); texts are not measured");
    return;
  }
  ttf_ = true;
}

TtfTextMeasure::~TtfTextMeasure() {
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (ttf_) TTF_Quit();
}

TTF_Font* TtfTextMeasure::FontFor(int pixelSize) {
  const auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, 0);  // as the glyph atlas opens it
  if (!font) Log::Error("desktop: cannot open font " + fontPath_ + " (" + TTF_GetError() + ")");
  // A null font is stored too, so a failing size logs its error once.
  fonts_.emplace(pixelSize, font);
  return font;
}

glm::ivec2 TtfTextMeasure::Measure(std::string_view text, int pixelSize, int wrapWidth) {
  if (!ok() || text.empty()) return glm::ivec2(0);
  // The glyph atlas draws no larger cell than this.
  TTF_Font* font = FontFor(std::clamp(pixelSize, 1, 256));
  if (!font) return glm::ivec2(0);
  const int lineSkip = std::max(TTF_FontLineSkip(font), 1);
  int x = 0, widest = 0, lines = 1;
  for (char32_t c : DecodeUtf8(text)) {
    if (c == '\n') {
      widest = std::max(widest, x);
      x = 0;
      ++lines;
      continue;
    }
    if (c == '\r') continue;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // A character without metrics adds no width.
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
    // At wrap width 100, x 88 plus an advance of 12 fits, while 89 plus 12 starts a new line. The
    // x > 0 test keeps a glyph wider than the limit from leaving an empty line before it.
    if (wrapWidth > 0 && x > 0 && x + advance > wrapWidth) {
      widest = std::max(widest, x);
      x = 0;
      ++lines;
    }
    x += advance;
  }
  // The last line has no break after it to record its width.
  widest = std::max(widest, x);
  return {widest, lines * lineSkip};
}

}  // namespace eng
