#include "engine/ui/layout_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {
namespace {

struct Element {
  const SceneObject* object = nullptr;
  const Graphic* graphic = nullptr;
  UiArea rect;  // visible part of the rectangle, pixels
  UiArea area;  // what is drawn: the rectangle's visible part, for a measured text its lines
  bool backdrop = false;
  bool button = false;
  bool overlapAllowed = false;
};

struct Walk {
  std::string screen;
  const LayoutCheckOptions& options;
  std::vector<LayoutFinding>& out;
  const SceneObject* root;

  void Report(const SceneObject& o, std::string problem) {
    out.push_back({std::string(screen), PathFrom(o), std::move(problem)});
  }
  std::string PathFrom(const SceneObject& o) const {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p && &o != root; p = p->parent()) {
      path = p->name() + "/" + path;
      if (p == root) break;
    }
    return path;
  }
  bool CoversScreen(const UiArea& a) const {
    const float t = options.tolerance;
    return a.min.x <= options.screen.min.x + t && a.min.y <= options.screen.min.y + t &&
           a.max.x >= options.screen.max.x - t && a.max.y >= options.screen.max.y - t;
  }
};

std::string Format(const char* fmt, double a, double b, double c, double d) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

std::string Box(const UiArea& a) {
  return Format("x %.1f..%.1f, y %.1f..%.1f", a.min.x, a.max.x, a.min.y, a.max.y);
}

UiArea Intersect(const UiArea& a, const UiArea& b) {
  return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

bool Holds(const UiArea& outer, const UiArea& inner, float t) {
  return inner.min.x >= outer.min.x - t && inner.min.y >= outer.min.y - t && inner.max.x <= outer.max.x + t &&
         inner.max.y <= outer.max.y + t;
}

// The element on `o` (its first drawn graphic), if any.
bool ElementOf(const SceneObject& o, bool clipped, const UiArea& clip, Element& e) {
  const auto* rect = o.GetComponent<UiRect>();
  if (!rect) return false;
  for (const Graphic* g : o.GetComponents<Graphic>()) {
    if (!g->enabled() || !g->canvas() || g->opacity() <= 0.0f) continue;
    UiArea area = rect->screenRect();
    if (const auto* text = dynamic_cast<const Text*>(g); text && text->text.empty()) continue;
    if (const auto* image = dynamic_cast<const Image*>(g)) {
      const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (image->fill == ImageFill::Horizontal) area.max.x = area.min.x + area.width() * f;
      if (image->fill == ImageFill::Vertical) area.max.y = area.min.y + area.height() * f;
    }
    if (clipped) area = Intersect(area, clip);
    if (area.width() <= 0.0f || area.height() <= 0.0f) continue;
    e.rect = area;
    e.object = &o;
    e.graphic = g;
    e.area = area;
    e.button = o.GetComponent<Button>() != nullptr;
    e.overlapAllowed = o.GetComponent<LayoutOverlapAllowed>() != nullptr;
    return true;
  }
  return false;
}

// Where the renderer puts a text's block in its rectangle for `alignment`: the fraction of the
// room left over that lies left of the block and below it.
glm::vec2 BlockPlace(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::TopLeft: return {0.0f, 1.0f};
    case TextAlignment::Top: return {0.5f, 1.0f};
    case TextAlignment::TopRight: return {1.0f, 1.0f};
    case TextAlignment::Left: return {0.0f, 0.5f};
    case TextAlignment::Center: return {0.5f, 0.5f};
    case TextAlignment::Right: return {1.0f, 0.5f};
    case TextAlignment::BottomLeft: return {0.0f, 0.0f};
    case TextAlignment::Bottom: return {0.5f, 0.0f};
    case TextAlignment::BottomRight: return {1.0f, 0.0f};
  }
  return {0.0f, 1.0f};
}

// Measures a text element: reports a text its rectangle does not hold, and narrows the element's
// area to the lines as drawn (a label's rectangle is often wider than its words).
void CheckText(Walk& w, Element& e) {
  const auto* text = dynamic_cast<const Text*>(e.graphic);
  if (!text || !w.options.measure) return;
  const UiRect* rect = e.object->GetComponent<UiRect>();
  const UiArea r = rect->screenRect();
  const int pixels = static_cast<int>(std::lround(static_cast<float>(text->fontSize) * rect->worldScale().y));
  if (pixels <= 0) return;
  const int wrap = std::max(static_cast<int>(std::lround(r.width())), 1);
  const glm::ivec2 block = w.options.measure->Measure(text->text, pixels, wrap);
  const glm::vec2 extent(block);
  const glm::vec2 min = r.min + (r.size() - extent) * BlockPlace(text->alignment);
  e.area = Intersect({min, min + extent}, e.rect);
  if (e.area.width() <= 0.0f || e.area.height() <= 0.0f) e.area = e.rect;
  const float t = w.options.tolerance;
  if (static_cast<float>(block.x) > r.width() + t || static_cast<float>(block.y) > r.height() + t)
    w.Report(*e.object, "text \"" + text->text + "\" at font size " + std::to_string(text->fontSize) + " needs " +
                            std::to_string(block.x) + "x" + std::to_string(block.y) + " px, its rectangle is " +
                            Format("%.0fx%.0f px", r.width(), r.height(), 0, 0));
}

void CheckOnScreen(Walk& w, const Element& e) {
  const UiArea& s = w.options.screen;
  const float t = w.options.tolerance;
  // A band across the screen (a hill, a strip of ground) may pass the two edges it spans.
  const bool spansX = e.area.min.x <= s.min.x + t && e.area.max.x >= s.max.x - t;
  const bool spansY = e.area.min.y <= s.min.y + t && e.area.max.y >= s.max.y - t;
  const bool insideX = spansX || (e.area.min.x >= s.min.x - t && e.area.max.x <= s.max.x + t);
  const bool insideY = spansY || (e.area.min.y >= s.min.y - t && e.area.max.y <= s.max.y + t);
  if (insideX && insideY) return;
  w.Report(*e.object, "lies outside the " +
                          Format("%.0fx%.0f screen (", w.options.screen.width(), w.options.screen.height(), 0, 0) +
                          Box(e.area) + ")");
}

void CheckInset(Walk& w, const Element& parent, const Element& child) {
  if (!child.button) return;
  const float inset = w.options.minInset;
  const float t = w.options.tolerance;
  const UiArea& p = parent.area;
  const UiArea& c = child.area;
  const bool spansX = c.min.x <= p.min.x + t && c.max.x >= p.max.x - t;
  const bool spansY = c.min.y <= p.min.y + t && c.max.y >= p.max.y - t;
  const bool tight = (!spansX && (c.min.x < p.min.x + inset - t || c.max.x > p.max.x - inset + t)) ||
                     (!spansY && (c.min.y < p.min.y + inset - t || c.max.y > p.max.y - inset + t));
  if (tight)
    w.Report(*child.object, "sits on or past the edge of " + parent.object->name() + " (" + Box(c) + " in " + Box(p) +
                                "; keep " + Format("%.0f", inset, 0, 0, 0) + " px clear)");
}

void CheckOverlap(Walk& w, const Element& a, const Element& b) {
  if (a.backdrop || b.backdrop || a.overlapAllowed || b.overlapAllowed) return;
  const float t = w.options.tolerance;
  // A panel under its content: a button on it keeps clear of its edges, as a child button would.
  if (!a.button && Holds(a.area, b.area, t)) return CheckInset(w, a, b);
  if (!b.button && Holds(b.area, a.area, t)) return CheckInset(w, b, a);
  const UiArea i = Intersect(a.area, b.area);
  if (i.width() <= t || i.height() <= t) return;
  w.Report(*b.object, "overlaps its sibling " + a.object->name() + " (" + Box(b.area) + " and " + Box(a.area) + ")");
}

// Narrows the clip passed down to `o`'s rectangle when it carries a RectClip.
void AddClip(const SceneObject& o, bool& clipped, UiArea& clip) {
  if (!o.GetComponent<RectClip>()) return;
  if (const auto* rect = o.GetComponent<UiRect>()) {
    clip = clipped ? Intersect(clip, rect->screenRect()) : rect->screenRect();
    clipped = true;
  }
}

// Checks `o`'s own element against its parent's, then its children among themselves, then
// below them.
void Visit(Walk& w, const SceneObject& o, const Element* parentElement, bool clipped, UiArea clip) {
  if (!o.activeSelf()) return;
  if (&o != w.root && w.options.screenOf) {
    std::string other = w.options.screenOf(o);
    if (!other.empty()) {
      Walk inner{std::move(other), w.options, w.out, &o};
      Visit(inner, o, nullptr, clipped, clip);
      return;
    }
  }
  AddClip(o, clipped, clip);
  Element self;
  const bool drawn = ElementOf(o, clipped, clip, self);
  if (drawn) {
    self.backdrop = w.CoversScreen(self.area);
    CheckText(w, self);
    CheckOnScreen(w, self);
    if (parentElement) CheckInset(w, *parentElement, self);
  }
  std::vector<Element> siblings;
  std::vector<LayoutFinding> scratch;
  for (const auto& c : o.children()) {
    Element e;
    if (!c->activeSelf()) continue;
    // A child's clip is the one this object passes down, with the child's own added.
    bool cc = clipped;
    UiArea ca = clip;
    AddClip(*c, cc, ca);
    if (!ElementOf(*c, cc, ca, e)) continue;
    e.backdrop = w.CoversScreen(e.area);
    Walk quiet{w.screen, w.options, scratch, w.root};
    CheckText(quiet, e);  // for the lines' area only: the child reports its own findings
    scratch.clear();
    for (const Element& s : siblings) CheckOverlap(w, s, e);
    siblings.push_back(e);
  }
  for (const auto& c : o.children()) Visit(w, *c, drawn ? &self : nullptr, clipped, clip);
}

}  // namespace

std::string LayoutFinding::ToString() const { return screen + ": " + object + ": " + problem; }

void CheckLayout(const SceneObject& root, std::string_view screen, const LayoutCheckOptions& options,
                 std::vector<LayoutFinding>& out) {
  if (!root.activeInHierarchy()) return;
  Walk w{std::string(screen), options, out, &root};
  Visit(w, root, nullptr, false, {});
}

}  // namespace eng
