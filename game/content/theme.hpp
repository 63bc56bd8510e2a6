#pragma once
// The screens' one theme: the reference resolution, the named colours, the named font sizes and
// the button styles, read from the data asset "UI/Theme" (assets/UI/Theme.json). Every screen
// builder takes its colours and sizes from here by name, so a designer changes a colour once.
//
// A theme that cannot be loaded, or a name it lacks, is logged as an error (once per name) and
// gives a visible fallback: magenta for a colour, 40 for a font size, 1080 x 1920 for the screen.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/resources.hpp"

namespace theme {

inline constexpr const char* kThemePath = "UI/Theme";

struct ButtonStyle {
  std::string background;  // a palette name
  std::string text;        // a palette name
  std::string fontSize;    // a font size name
};

class ThemeAsset : public eng::DataAsset {
 public:
  static constexpr const char* kTypeName = "Theme";
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  std::map<std::string, glm::vec4, std::less<>> palette;
  std::map<std::string, int, std::less<>> fontSizes;
  std::map<std::string, ButtonStyle, std::less<>> buttons;

  void Read(eng::AssetReader& reader) override;

  // Lookups; a missing name is reported once and answered with the fallback.
  glm::vec4 Colour(std::string_view name) const;
  int FontSize(std::string_view name) const;
  const ButtonStyle& Button(std::string_view name) const;

 private:
  void Report(std::string_view kind, std::string_view name) const;
  mutable std::set<std::string, std::less<>> reported_;
};

// Drawn where a colour name is missing: impossible to overlook on any screen.
inline constexpr glm::vec4 kMissingColour{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr int kMissingFontSize = 40;

// The theme at kThemePath in the asset folder, loaded on first use (the type registered then);
// when it cannot be loaded, an empty theme whose every lookup falls back.
const ThemeAsset& Current();

inline glm::vec4 Colour(std::string_view name) { return Current().Colour(name); }
inline int FontSize(std::string_view name) { return Current().FontSize(name); }
inline const ButtonStyle& Button(std::string_view name) { return Current().Button(name); }
inline glm::vec2 ReferenceSize() { return Current().referenceResolution; }

}  // namespace theme
