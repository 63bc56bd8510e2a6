/*
 * Turns strings into OpenGL textures and keeps them, and picks the font file to draw them with.
 * Get looks up the text and its layout in entries_; on a miss Make renders it with the font
 * FontFor holds for that pixel size, uploads the pixels and Get stores the result. Failures are
 * stored as well, as an entry with texture 0 or a null font, so they are not retried on each call.
 * Get stamps the entry with the frame number, which Sweep later compares to decide what to delete.
 */
#include "engine/desktop/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.hpp"

namespace eng {
namespace {

constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kMaxPixelSize = 512;

bool Readable(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

bool IsFontFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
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
    // A folder that does not exist sets ec at construction, so its loop never runs. An error while
    // advancing ends the walk of that folder, and the next one is still tried.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsFontFile(it->path())) found.push_back(it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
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
    return {};
  }
  // Prefer a face that covers Chinese when one is installed elsewhere.
  std::string pick = fonts.front();
  for (const std::string& f : fonts) {
    std::string lower = f;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The whole path is searched, so a folder named "wqy" counts as much as a file name.
    if (lower.find("cjk") != std::string::npos || lower.find("wqy") != std::string::npos) {
      pick = f;
      break;
    }
  }
  Log::Warning(std::string("desktop: CJK font ") + kCjkFont + " not found; using " + pick +
               " (Chinese text may not show)");
  return pick;
}

std::size_t TextCache::Hash::operator()(const KeyView& k) const {
  // Key is hashed through KeyView, so a stored key and a lookup by view give the same value, which
  // the transparent find in Get depends on.
  std::size_t h = std::hash<std::string_view>{}(k.text);
  for (const int v : {k.size, k.wrap, static_cast<int>(k.align)})
    h ^= std::hash<int>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

TextCache::TextCache(const GlApi& gl, std::string fontPath) : gl_(gl), fontPath_(std::move(fontPath)) {
  entries_.reserve(64);
  // ttf_ stays false here, so hasFont() is false and Make returns empty entries without touching
  // SDL_ttf.
  if (fontPath_.empty()) return;
  if (TTF_Init() != 0) {
    Log::Error(std::string("desktop: SDL_ttf does not start (") + TTF_GetError() + "); UI text is not drawn");
    return;
  }
  ttf_ = true;
}

TextCache::~TextCache() {
  // Needs the GL context that made the textures. After Abandon the map is empty and no GL call is
  // made.
  for (auto& [key, e] : entries_)
    if (e.texture) gl_.DeleteTextures(1, &e.texture);
  // Fonts must be closed before TTF_Quit shuts down the library they belong to.
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (ttf_) TTF_Quit();
}

TTF_Font* TextCache::FontFor(int pixelSize) {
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

TextCache::Entry TextCache::Make(const Key& key) {
  Entry e;
  if (!hasFont() || key.text.empty()) return e;
  TTF_Font* font = FontFor(key.size);
  if (!font) return e;
  // Alignment is state of the font object, which texts of the same size share, so it is set before
  // each render.
  TTF_SetFontWrappedAlign(font, key.align == TextLineAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                : key.align == TextLineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_LEFT);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), white, static_cast<Uint32>(key.wrap));
  if (!drawn) {
    // Whitespace-only text has no width: nothing to show, nothing to report.
    if (key.text.find_first_not_of(" \t\r\n") != std::string::npos)
      Log::Warning("desktop: cannot draw text \"" + key.text + "\": " + TTF_GetError());
    return e;
  }
  // RGBA32 means the bytes lie in the order R, G, B, A on any endianness, which is what GL_RGBA
  // with GL_UNSIGNED_BYTE reads.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(drawn);
  if (!rgba) {
    Log::Warning("desktop: cannot convert text \"" + key.text + "\": " + SDL_GetError());
    return e;
  }
  gl_.GenTextures(1, &e.texture);
  gl_.BindTexture(GL_TEXTURE_2D, e.texture);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // SDL may pad rows: pitch is in bytes, GL wants pixels. A 101 pixel row with a pitch of 416
  // gives 104, so GL skips 3 pixels at each row's end.
  gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  // Rows go up top-down as SDL keeps them; the quad's texture coordinates flip them.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  // Row length is context-wide state; left set, it would skew later uploads of other widths.
  gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  e.width = rgba->w;
  e.height = rgba->h;
  SDL_FreeSurface(rgba);
  return e;
}

const TextCache::Entry& TextCache::Get(std::string_view text, int pixelSize, int wrapWidth, TextLineAlign align,
                                       std::uint64_t frame) {
  // Clamped before the lookup, so sizes 600 and 512 share one entry and one font.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  wrapWidth = std::max(wrapWidth, 0);
  auto it = entries_.find(KeyView{text, pixelSize, wrapWidth, align});
  if (it == entries_.end()) {
    // The text is copied only on a miss; a hit is found through the view without allocating.
    Key key{std::string(text), pixelSize, wrapWidth, align};
    Entry e = Make(key);
    it = entries_.emplace(std::move(key), e).first;
  }
  it->second.lastUsed = frame;
  // The reference survives later insertions, since unordered_map does not move its elements, but
  // not the entry's removal by Sweep or Abandon.
  return it->second;
}

void TextCache::Sweep(std::uint64_t frame, std::uint64_t keepFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Adding to lastUsed avoids the unsigned wrap that frame - keepFrames would give in early
    // frames. With lastUsed 100 and keepFrames 60 the entry stays through frame 160 and goes at
    // 161.
    if (it->second.lastUsed + keepFrames < frame) {
      if (it->second.texture) gl_.DeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
