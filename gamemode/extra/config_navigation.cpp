// The configuration screen's arrow keys and touch.
//
// The screen has no focus of its own: the element under the pointer is the
// current element. An arrow press moves the pointer onto the target's anchor
// and the idle step hovers it there, so repeated presses walk the page.
//
// Each page's slots form a fixed grid (slot k holds the anchor of the k-th
// shown element; the slots after the last shown one are empty):
//   page 0: slots 0-4 on the left, 5-8 on the right (5 beside 0);
//   page 1: the sliders 0-2 on the left, the switches 3-7 on the right;
//   page 2: slider groups 0-5 on the left, groups 6-8 and switches 9-11 on
//           the right (6 beside 0); a group's ":mute" lies left of its slider;
//   page 3: no grid (only the "base" elements and nothing move the pointer).
// On the sound page a vertical move keeps the column: it targets the group
// found at the slot joined with the current element's second part ("mute",
// "slider"), when that names a shown element of a slider group; otherwise
// the element found there.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "gamemode/extra/config.h"
#include "gamemode/extra/config_elements.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

std::string_view First(std::string_view path) { return path.substr(0, path.find(':')); }

std::string_view Second(std::string_view path) {
  const size_t colon = path.find(':');
  return colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
}

bool IsSliderGroup(std::string_view group) {
  const ConfigElement* row = FindConfigElement(group);
  return row != nullptr && row->kind != ConfigKind::kSwitch && row->kind != ConfigKind::kFullScreenSwitch;
}

// The logical point as a client point: logical / factor + origin, each in
// single precision and truncated toward zero (a factor that cannot map
// counts as 1; results stay inside 32 bits).
int32_t ToClient(int32_t logical, double factor, int32_t origin) {
  float f = static_cast<float>(factor);
  if (!(f > 0.0f) || !std::isfinite(f)) f = 1.0f;
  const float v = static_cast<float>(logical) / f + static_cast<float>(origin);
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Everything the tables read of the current page.
class PageView {
 public:
  explicit PageView(const CExConfigObject& screen) : m_screen(screen) {}

  int32_t Count() const { return static_cast<int32_t>(m_screen.GetNavPoints().size()); }
  bool Empty(int32_t k) const {
    if (k < 0 || k >= Count()) return true;
    const platform::Point& at = m_screen.GetNavPoints()[k];
    return at.x == -1 && at.y == -1;
  }
  // The slot of a path; a path the index lacks counts as slot 0.
  int32_t SlotOf(std::string_view path) const {
    const auto& index = m_screen.GetNavIndex();
    const auto it = index.find(std::string(path));
    return it != index.end() ? it->second : 0;
  }
  // The first non-empty slot of the list, or -1.
  int32_t FirstShown(std::initializer_list<int32_t> slots) const {
    for (int32_t k : slots) {
      if (!Empty(k)) return k;
    }
    return -1;
  }
  int32_t FirstShownDown(int32_t from, int32_t to) const {
    for (int32_t k = from; k >= to; --k) {
      if (!Empty(k)) return k;
    }
    return -1;
  }
  int32_t FirstShownUp(int32_t from, int32_t to) const {
    for (int32_t k = from; k <= to; ++k) {
      if (!Empty(k)) return k;
    }
    return -1;
  }
  int32_t LastShown() const { return FirstShownDown(Count() - 1, 0); }

  // The element the package names at slot k's point ("" for none).
  std::string NameAt(int32_t k) const {
    const CStylePackage* package = m_screen.GetPackage();
    if (package == nullptr || Empty(k)) return std::string();
    const platform::Point& at = m_screen.GetNavPoints()[k];
    return std::string(package->HitTestName(at.x, at.y).str());
  }
  // The element the index gives slot k (a slider group's ":slider"), or "".
  std::string PathOfSlot(int32_t k) const {
    std::string any;
    for (const auto& [path, slot] : m_screen.GetNavIndex()) {
      if (slot != k) continue;
      if (Second(path) == "slider" || Second(path).empty() || !IsSliderGroup(First(path))) return path;
      any = path;
    }
    return any;
  }
  bool Shown(const std::string& path) const {
    CStyleObject* element = m_screen.Find(CStringUTF8(path));
    return element != nullptr && element->IsVisible();
  }

  // Slot k entered keeping the column of `second` ("mute", "slider"): the
  // group found there joined with `second` when that is a shown element of
  // a slider group, else the element found, else the slot itself.
  ConfigNavTarget Column(int32_t k, std::string_view second) const {
    if (Empty(k)) return ConfigNavTarget::None();
    std::string found = NameAt(k);
    // A knob may hang past its slider's rectangle (a slider at 100 % in a
    // package whose rectangle ends with the track): the slot's own element
    // then stands for what the point shows.
    if (found.empty()) found = PathOfSlot(k);
    const std::string_view group = First(found);
    if (!found.empty() && !second.empty() && IsSliderGroup(group)) {
      const std::string joined = std::string(group) + ":" + std::string(second);
      if (Shown(joined)) return ConfigNavTarget::Path(joined);
    }
    if (!found.empty()) return ConfigNavTarget::Path(found);
    return ConfigNavTarget::Slot(k);
  }

 private:
  const CExConfigObject& m_screen;
};

ConfigNavTarget SlotOrNone(const PageView& view, int32_t k) {
  return view.Empty(k) ? ConfigNavTarget::None() : ConfigNavTarget::Slot(k);
}

ConfigNavTarget BaseTarget(const PageView& view, int32_t page, std::string_view current, ConfigArrow arrow) {
  using T = ConfigNavTarget;
  const std::string_view name = Second(current);
  const bool up = arrow == ConfigArrow::kUp, down = arrow == ConfigArrow::kDown;
  const bool left = arrow == ConfigArrow::kLeft, right = arrow == ConfigArrow::kRight;
  if (name == "system" || name == "text" || name == "sound") {
    if (down) return SlotOrNone(view, 0);
    if (left) return name == "system" ? T::None() : T::Path(name == "text" ? "base:system" : "base:text");
    if (right) return T::Path(name == "system" ? "base:text" : name == "text" ? "base:sound" : "base:default");
    return T::None();
  }
  if (name == "default") {
    if (left) return T::Path("base:sound");
    if (!down) return T::None();
    switch (page) {
      case kConfigPageSystem: return SlotOrNone(view, 5);
      case kConfigPageText: return SlotOrNone(view, 3);
      case kConfigPageSound: return SlotOrNone(view, view.FirstShown({6, 9}));
      default: return T::None();
    }
  }
  if (name == "title" || name == "back") {
    if (up) return SlotOrNone(view, view.LastShown());
    if (left && name == "back") return T::Path("base:title");
    if (right && name == "title") return T::Path("base:back");
    return T::None();
  }
  return T::None();
}

ConfigNavTarget SystemPageTarget(const PageView& view, int32_t k, ConfigArrow arrow) {
  using T = ConfigNavTarget;
  switch (arrow) {
    case ConfigArrow::kUp:
      if (k == 0) return T::Path("base:system");
      if (k == 5) return T::Path("base:default");
      return SlotOrNone(view, k - 1);
    case ConfigArrow::kDown:
      if (k == 4 || k == 8 || view.Empty(k + 1)) return T::Path("base:title");
      return T::Slot(k + 1);
    case ConfigArrow::kLeft:
      return k <= 4 ? T::None() : SlotOrNone(view, k - 5);
    case ConfigArrow::kRight:
      return k >= 4 ? T::None() : SlotOrNone(view, view.FirstShownDown(k + 5, 5));
  }
  return T::None();
}

ConfigNavTarget TextPageTarget(const PageView& view, int32_t k, ConfigArrow arrow) {
  using T = ConfigNavTarget;
  switch (arrow) {
    case ConfigArrow::kUp:
      if (k == 0) return T::Path("base:system");
      if (k == 3) return T::Path("base:default");
      return SlotOrNone(view, k - 1);
    case ConfigArrow::kDown:
      if (k == 2 || k == 7 || view.Empty(k + 1)) return T::Path("base:title");
      return T::Slot(k + 1);
    case ConfigArrow::kLeft:
      // Switches 3 and 4 lie beside slider 0, 5 and 6 beside 1, 7 beside 2.
      return k <= 2 ? T::None() : SlotOrNone(view, view.FirstShownDown((k - 3) / 2, 0));
    case ConfigArrow::kRight:
      if (k == 0) return SlotOrNone(view, 3);
      if (k == 1) return SlotOrNone(view, view.FirstShownDown(5, 3));
      if (k == 2) return SlotOrNone(view, view.FirstShownDown(6, 3));
      return T::None();
  }
  return T::None();
}

ConfigNavTarget SoundPageTarget(const PageView& view, int32_t k, std::string_view current, ConfigArrow arrow) {
  using T = ConfigNavTarget;
  const std::string_view second = Second(current);
  const bool from_mute = second == "mute";
  const std::string group(First(current));
  const auto own_mute = [&]() -> T {
    const std::string mute = group + ":mute";
    return view.Shown(mute) ? T::Path(mute) : T::None();
  };
  // Slot j entered from the side, into its group's mute when it has one.
  const auto into_mute = [&](int32_t j) -> T { return j < 0 ? T::None() : view.Column(j, "mute"); };
  switch (arrow) {
    case ConfigArrow::kUp: {
      if (k == 0) return T::Path("base:system");
      if (k == 6) return T::Path("base:default");
      const bool right_column = k >= 7;
      const int32_t j = view.FirstShownDown(k - 1, right_column ? 6 : 0);
      if (j < 0) return T::Path(right_column ? "base:default" : "base:system");
      return view.Column(j, second);
    }
    case ConfigArrow::kDown:
      if (k == 5 || k == 11) return T::Path("base:title");
      if (view.Empty(k + 1)) {
        if (k >= 6 && k <= 8) {
          const int32_t j = view.FirstShownUp(9, 11);
          if (j >= 0) return T::Slot(j);
        }
        return T::Path("base:title");
      }
      if (k == 9 || k == 10) return T::Slot(k + 1);
      return view.Column(k + 1, second);
    case ConfigArrow::kLeft:
      // A switch that hidden sliders moved up into slots 6-8 goes across as
      // the switches of slots 9-11 do (it has no mute to enter).
      if (k >= 9 || (k >= 6 && !IsSliderGroup(group))) return SlotOrNone(view, k - 6);
      if (k >= 6) return from_mute ? SlotOrNone(view, k - 6) : own_mute();
      if (!from_mute && IsSliderGroup(group)) return own_mute();
      return T::None();
    case ConfigArrow::kRight:
      if (from_mute) return SlotOrNone(view, k);
      if (k <= 2) {
        const int32_t j = view.FirstShownDown(k + 6, 6);
        if (j >= 0) return into_mute(j);
        return SlotOrNone(view, view.FirstShownUp(9, 11));
      }
      if (k <= 5) {
        const int32_t j = view.FirstShownDown(k + 6, 9);
        if (j >= 0) return T::Slot(j);
        return into_mute(view.FirstShownDown(8, 6));
      }
      return T::None();
  }
  return T::None();
}

}  // namespace

platform::Point ConfigKeyPointerPoint(platform::Point logical, const DisplayPlacement& placement) {
  return {ToClient(logical.x, placement.factor_x, placement.origin_x),
          ToClient(logical.y, placement.factor_y, placement.origin_y)};
}

ConfigNavTarget CExConfigObject::ArrowTarget(ConfigArrow arrow) const {
  const PageView view(*this);
  const std::string_view current = m_current_element.str();
  // Over nothing: slot 0 of the page.
  if (current.empty()) return SlotOrNone(view, 0);
  if (First(current) == "base") return BaseTarget(view, m_page, current, arrow);
  const int32_t k = view.SlotOf(current);
  switch (m_page) {
    case kConfigPageSystem: return SystemPageTarget(view, k, arrow);
    case kConfigPageText: return TextPageTarget(view, k, arrow);
    case kConfigPageSound: return SoundPageTarget(view, k, current, arrow);
    default: return ConfigNavTarget::None();
  }
}

void CExConfigObject::MovePointerToTarget(const ConfigNavTarget& target) const {
  platform::Point at{-1, -1};
  if (target.kind == ConfigNavTarget::Kind::kSlot) {
    if (target.slot < 0 || target.slot >= static_cast<int32_t>(m_nav_points.size())) return;
    at = m_nav_points[target.slot];
  } else if (target.kind == ConfigNavTarget::Kind::kPath) {
    CStyleObject* element = Find(target.path);
    if (element == nullptr) return;
    at = ElementAnchor(*element);
  }
  if (at.x == -1 && at.y == -1) return;
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  // Whatever "System:MouseMove" says: the keys always move the pointer.
  mouse->SetPosition(ConfigKeyPointerPoint(at, CurrentDisplayPlacement()));
}

void CExConfigObject::OnArrow(ConfigArrow arrow, uint8_t pressed) {
  // Hover tracking pauses while the key is down; a release does nothing more.
  m_held = pressed != 0;
  if (pressed == 0 || m_package == nullptr) return;
  MovePointerToTarget(ArrowTarget(arrow));
}

}  // namespace gamemode
