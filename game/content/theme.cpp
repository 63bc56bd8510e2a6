/*
 * Turns a theme asset into lookup tables and answers lookups by name. Read parses everything into
 * locals and moves them into the members only if the reader is still ok at the end, so a rejected
 * asset leaves the earlier values in place. Each lookup searches its table and, on a miss, calls
 * Report before returning a fallback. Current ties this to the resource library, handing out
 * either the loaded asset or one shared empty theme.
 */
#include "game/content/theme.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"

namespace theme {

namespace {

// The colour as [r, g, b, a], each 0..1.
bool ReadColour(eng::AssetReader& r, glm::vec4& out) {
  std::vector<float> c;
  r.FloatList("rgba", c);
  if (!r.ok()) return false;
  if (c.size() != 4) {
    r.Fail("rgba", "must hold 4 numbers (red, green, blue, alpha)");
    return false;
  }
  // The range test is negated so that NaN, which fails both comparisons, is rejected as well.
  for (float v : c)
    if (!(v >= 0.0f && v <= 1.0f)) {
      r.Fail("rgba", "holds a number outside 0..1");
      return false;
    }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

void ThemeAsset::Read(eng::AssetReader& reader) {
  std::vector<float> resolution;
  reader.FloatList("referenceResolution", resolution);
  // The size is tested before either element is read, and the negated comparisons also reject NaN.
  if (reader.ok() && (resolution.size() != 2 || !(resolution[0] > 0.0f) || !(resolution[1] > 0.0f)))
    reader.Fail("referenceResolution", "must hold a positive width and height");

  std::map<std::string, glm::vec4, std::less<>> colours;
  reader.List("palette", [&colours](eng::AssetReader& r) {
    std::string name;
    glm::vec4 c{};
    r.String("name", name);
    if (!r.ok() || !ReadColour(r, c)) return;
    // emplace never overwrites: a repeated name keeps its first colour and fails the read.
    if (!colours.emplace(name, c).second) r.Fail("name", "\"" + name + "\" is named twice");
  });

  std::map<std::string, int, std::less<>> sizes;
  reader.List("fontSizes", [&sizes](eng::AssetReader& r) {
    std::string name;
    int size = 0;
    r.String("name", name);
    r.Int("size", size);
    if (!r.ok()) return;
    if (size <= 0 || size > 1000) r.Fail("size", "must lie in 1..1000");
    else if (!sizes.emplace(name, size).second) r.Fail("name", "\"" + name + "\" is named twice");
  });

  std::map<std::string, ButtonStyle, std::less<>> styles;
  reader.List("buttons", [&](eng::AssetReader& r) {
    std::string name;
    ButtonStyle s;
    r.String("name", name);
    r.String("background", s.background);
    r.String("text", s.text);
    r.String("fontSize", s.fontSize);
    if (!r.ok()) return;
    // Checked against the locals just read, not the members, which still hold the previous theme;
    // the palette and font sizes must therefore be read before the buttons. The chain stops at the
    // first problem of an entry.
    if (!colours.count(s.background)) r.Fail("background", "\"" + s.background + "\" is not in the palette");
    else if (!colours.count(s.text)) r.Fail("text", "\"" + s.text + "\" is not in the palette");
    else if (!sizes.count(s.fontSize)) r.Fail("fontSize", "\"" + s.fontSize + "\" is not among the font sizes");
    else if (!styles.emplace(name, std::move(s)).second) r.Fail("name", "\"" + name + "\" is named twice");
  });

  if (!reader.ok()) return;
  referenceResolution = {resolution[0], resolution[1]};
  palette = std::move(colours);
  fontSizes = std::move(sizes);
  buttons = std::move(styles);
}

void ThemeAsset::Report(std::string_view kind, std::string_view name) const {
  // The kind is part of the key, so a colour and a font size both called "title" are reported
  // separately.
  const std::string key = std::string(kind) + ":" + std::string(name);
  if (!reported_.insert(key).second) return;
  // Only the logged text is cut: a name of 61 characters shows its first 60 and "...", while the
  // key above keeps the full name.
  const std::string shown = name.size() > 60 ? std::string(name.substr(0, 60)) + "..." : std::string(name);
  eng::Log::Error("theme " + (resourcePath().empty() ? std::string(kThemePath) : resourcePath()) + ": no " +
                  std::string(kind) + " named \"" + shown + "\"");
}

glm::vec4 ThemeAsset::Colour(std::string_view name) const {
  if (auto it = palette.find(name); it != palette.end()) return it->second;
  Report("colour", name);
  return kMissingColour;
}

int ThemeAsset::FontSize(std::string_view name) const {
  if (auto it = fontSizes.find(name); it != fontSizes.end()) return it->second;
  Report("font size", name);
  return kMissingFontSize;
}

const ButtonStyle& ThemeAsset::Button(std::string_view name) const {
  if (auto it = buttons.find(name); it != buttons.end()) return it->second;
  Report("button style", name);
  // Names nothing, so each of its parts falls back in turn (and is reported).
  static const ButtonStyle missing{"?missing", "?missing", "?missing"};
  // Static, because the caller receives a reference that must outlive this call.
  return missing;
}

const ThemeAsset& Current() {
  // Registered at each lookup: the library forgets its types when it is reset (tests), and a lookup
  // only runs while a screen is built, never in a frame.
  eng::Resources::RegisterAssetType<ThemeAsset>(ThemeAsset::kTypeName);
  if (auto* loaded = eng::Resources::Load<ThemeAsset>(kThemePath)) return *loaded;
  // Reported once per asset folder, not at every lookup of a screen's build.
  static std::string reportedFolder;
  // Just the latest folder is remembered, so failing in A, then B, then A again logs three times.
  if (reportedFolder != eng::Resources::assetFolder()) {
    reportedFolder = eng::Resources::assetFolder();
    eng::Log::Error("theme: " + std::string(kThemePath) + ".json in " + reportedFolder +
                    " could not be loaded; the screens draw with fallback colours and sizes");
  }
  // One object serves all failed loads, so its record of reported names carries over between
  // calls.
  static ThemeAsset empty;
  return empty;
}

}  // namespace theme
