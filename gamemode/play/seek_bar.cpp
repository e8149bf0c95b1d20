/*
 * Runs a modal-style seek bar on which the player drags a knob to choose a page index, with a
 * thumbnail and page number following the knob. Script calls reach Execute, which fills the shared
 * SeekBarData with scale, last and start index, marks and thumbnail ranges; that data must be in
 * place before Start, which measures and draws from it. Input handlers funnel into OnButtonEvent,
 * and a drag goes through MoveKnobTo to ShowThumb. Releasing the knob stores the index as the
 * target and finishes, while closing or cancelling finishes without storing one. Indexes count
 * from 0 and run from right to left along the bar, so slider ratio 1.0 is index 0.
 */
#include "gamemode/play/seek_bar.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/temp_manager.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/image_pack.h"
#include "render/package_image_set.h"
#include "render/sprite_layer.h"
#include "script/script_vm.h"
#include "ui/slider_widget.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr const char kBase[] = "base";
constexpr const char kBaseBar[] = "base_bar";
constexpr const char kSeek[] = "seek";
constexpr const char kClose[] = "close";
constexpr const char kNum[] = "num";
constexpr const char kNumMax[] = "num:max";
constexpr const char kNumPage[] = "num:page";
constexpr const char kThumb[] = "thumb";
// Start resets these to face 0 through SetElementState, which turns the prev or next pair to face
// 3 when the start index is already at that end.
constexpr const char* kButtons[] = {"prev", "prev_skip", "next", "next_skip", kClose};
// The definitions that place the marks: the mark is image 1 of "select",
// lifted by half the height of image 0 of "button".
constexpr const char kMarkDefinition[] = "select";
constexpr const char kKnobDefinition[] = "button";
// Subtracted from the slider's anchor x, so a mark's left edge sits 6 pixels left of the point it
// marks.
constexpr int32_t kMarkOffsetX = 6;
constexpr int32_t kMarkPriority = 2;
constexpr const char kBadTemplate[] = "サムネイル名の書式 %s が正しくありません。";

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Without an input device or mouse object the cursor counts as shown, so hover faces still work
// there.
bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

// The element's rectangle is relative to its parent, while pointer positions are not, so the
// parent's position is added. Only the direct parent is counted. The result is half open where
// OnButtonEvent tests it: right and bottom lie outside.
render::SpriteRect ScreenRect(const CStyleObject& element) {
  render::SpriteRect r = element.GetRect();
  if (const render::ISpriteLayer* parent = element.GetParent()) {
    const render::SpritePoint at = parent->GetPosition();
    r.left += at.x;
    r.right += at.x;
    r.top += at.y;
    r.bottom += at.y;
  }
  return r;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The picture of an image-set item: a base item whole, or a sub item's frame.
struct Picture {
  render::ILayer* surface = nullptr;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// A negative frame number asks for the whole base item; if the set has none with a layer under
// that name, frame 0 of the sub item is used instead. Zero or more goes straight to the sub item.
// An empty name gives an empty Picture, which ShowThumb relies on for indexes that no range
// covers.
Picture FindPicture(const CStylePackage* package, const CStringUTF8& name, int32_t frame_number) {
  render::CPackageImageSet* set = package != nullptr ? package->GetImageSet() : nullptr;
  if (set == nullptr || name.str().empty()) return {};
  if (frame_number < 0) {
    if (const render::ImagePackItem* base = set->GetBaseItem(name); base != nullptr && base->layer) {
      return {base->layer.get(), 0, 0, base->width, base->height};
    }
    frame_number = 0;
  }
  const render::ImagePackItem* sub = set->GetSubItem(name);
  const render::FrameRect* frame = FindStyleFrame(sub, frame_number);
  render::ILayer* sheet = StylePictureSurface(sub, 0);
  if (frame == nullptr || sheet == nullptr) return {};
  return {sheet, frame->x, frame->y, frame->w, frame->h};
}

}  // namespace

// Expands a template holding exactly one integer conversion, or returns nullopt. "th_%03d" with
// index 7 gives "th_007", and "50%%_%d" with 3 gives "50%_3". The template comes from script, so
// it is parsed by hand and only a rebuilt, checked spec ever reaches snprintf.
std::optional<std::string> FormatSeekThumbName(std::string_view name_template, int32_t index) {
  std::string out;
  bool converted = false;
  for (size_t i = 0; i < name_template.size();) {
    const char c = name_template[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < name_template.size() && name_template[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Only one argument is passed to snprintf, so a second conversion is refused.
    if (converted) return std::nullopt;
    // %[flags][width][.precision]conversion, rebuilt from what was read.
    std::string spec = "%";
    size_t j = i + 1;
    while (j < name_template.size() && std::string_view("-+ 0#").find(name_template[j]) != std::string_view::npos) {
      spec += name_template[j++];
    }
    // Counts width and precision digits together. A leading 0 was already taken as a flag and is
    // not counted: "%03d" has one digit here.
    size_t digits = 0;
    while (j < name_template.size() && IsDigit(name_template[j])) {
      spec += name_template[j++];
      ++digits;
    }
    if (j < name_template.size() && name_template[j] == '.') {
      spec += name_template[j++];
      while (j < name_template.size() && IsDigit(name_template[j])) {
        spec += name_template[j++];
        ++digits;
      }
    }
    // A width or precision of three digits or more is no name.
    if (digits > 4 || j >= name_template.size()) return std::nullopt;
    const char conversion = name_template[j];
    // Integer conversions only, because the argument is an int; "%s" or "%n" would make snprintf
    // treat it as a pointer. Length modifiers such as "l" are refused here as well.
    if (std::string_view("diuxXo").find(conversion) == std::string_view::npos) return std::nullopt;
    if (digits > 2 && spec.find('.') == std::string::npos) return std::nullopt;
    spec += conversion;
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), index);
    // snprintf returns the length it wanted to write, so a value of 256 or more means the text was
    // cut; the name is refused rather than used shortened.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return std::nullopt;
    out.append(buffer, static_cast<size_t>(n));
    converted = true;
    i = j + 1;
  }
  // A template without a conversion would give every index the same name and is refused, even if
  // it contains "%%".
  if (!converted) return std::nullopt;
  return out;
}

// ---- CExSeekFuncObject ----

CExSeekFuncObject::CExSeekFuncObject(TemplateContext& context, SeekBarData& data, CStylePackage* package,
                                     CStylePackage* thumbs)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      /*persistent=*/true),
      m_data(data),
      m_thumbs(thumbs != nullptr ? thumbs : FindScreenPackage(context, kThumbPackageName)) {}

// The container holds plain pointers to the marks, so they must be unhooked before m_marks frees
// them, even if End was not called.
CExSeekFuncObject::~CExSeekFuncObject() { RemoveMarks(); }

// Null when the element is missing or is not a slider; callers check for both at once.
CSliderStyleObject* CExSeekFuncObject::Slider(const char* name) const {
  return dynamic_cast<CSliderStyleObject*>(Find(CStringUTF8(name)));
}

// Resets the choice, places the marks, sets both sliders and the counters, then fades the bar in.
// The order matters: BuildMarks moves the seek slider to measure positions, so the start ratio is
// set after it, and the marks must exist before PlayShowAnime can reveal them.
bool CExSeekFuncObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  m_target = -1;
  m_knob_ratio = 0.0f;
  m_name = CStringUTF8();
  m_pressed = 0;
  m_thumb_name = CStringUTF8();
  // The packages may not have been found at construction, so they are looked up once more on each
  // start.
  if (m_package == nullptr) m_package = FindScreenPackage(m_context, kPackageName);
  if (m_thumbs == nullptr) m_thumbs = FindScreenPackage(m_context, kThumbPackageName);
  CSliderStyleObject* seek = Slider(kSeek);
  // Without a scale or a slider to measure, no position can be chosen.
  if (m_package == nullptr || seek == nullptr || m_data.BarLength <= 0 ||
      ScreenRect(*seek).right - ScreenRect(*seek).left <= 0) {
    // Ends the run at once but still reports success; the target stays -1, meaning nothing was
    // chosen. This check also protects the divisions by BarLength below and in BuildMarks.
    SetRunning(false);
    return true;
  }
  const float length = static_cast<float>(m_data.BarLength);
  BuildMarks();
  seek->SetReversed(true);
  if (CSliderStyleObject* base_bar = Slider(kBaseBar)) {
    base_bar->SetReversed(true);
    // Shows how much of the scale can be reached. With BarLength 100 and LastIndex 79 the ratio is
    // 0.21, the same lower limit MoveKnobTo puts on the knob.
    base_bar->SetRatio(1.0f - static_cast<float>(m_data.LastIndex) / length);
  }
  seek->SetRatio(1.0f - static_cast<float>(m_data.StartIndex) / length);
  // Both counters are shown from 1, so LastIndex 79 reads as 80.
  if (auto* max = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(kNumMax)))) max->SetValue(m_data.LastIndex + 1);
  if (auto* page = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(kNumPage)))) page->SetValue(m_data.StartIndex + 1);
  for (const char* name : kButtons) SetElementState(CStringUTF8(name), 0);
  SetElementState(CStringUTF8(kSeek), 0);
  // The thumbnail stays hidden until the knob is first moved and ShowThumb finds a picture.
  if (CStyleObject* thumb = m_thumbs != nullptr ? m_thumbs->Find(CStringUTF8(kThumb)) : nullptr) thumb->SetVisible(0);
  SetRedrawFlag();
  PlayShowAnime();
  // Cleared a second time so that nothing set while the bar was fading in counts as a choice or a
  // held button.
  m_target = -1;
  m_knob_ratio = 0.0f;
  m_name = CStringUTF8();
  m_pressed = 0;
  return true;
}

// Uses the seek slider as a ruler: it is set to each mark's ratio and its anchor point read back,
// which leaves it at the last mark. The caller must set the real ratio afterwards and must have
// checked that BarLength is above 0. Without a message container or a mark picture no marks are
// made.
void CExSeekFuncObject::BuildMarks() {
  RemoveMarks();
  CSliderStyleObject* seek = Slider(kSeek);
  CExTempManager* manager = CurrentTempManager();
  CMessageContainer* record = manager != nullptr ? manager->GetMessageContainer() : nullptr;
  render::CContainerSprite* container = record != nullptr ? record->Get() : nullptr;
  const Picture mark = FindPicture(m_package, CStringUTF8(kMarkDefinition), 1);
  const Picture knob = FindPicture(m_package, CStringUTF8(kKnobDefinition), 0);
  if (seek == nullptr || container == nullptr || mark.surface == nullptr || mark.w <= 0 || mark.h <= 0) return;
  const float length = static_cast<float>(m_data.BarLength);
  for (const int32_t v : m_data.MarkIndexes) {
    seek->SetRatio(1.0f - static_cast<float>(v) / length);
    const render::SpritePoint at = seek->GetAnchorPoint(0);
    auto sprite = std::make_unique<render::CSpriteLayer>();
    const int32_t x = at.x - kMarkOffsetX;
    // Puts the mark's bottom edge on the knob's top edge. With the anchor at y 50, a knob 20 high
    // and a mark 12 high, y is 50 - 10 - 12 = 28. A missing knob picture counts as height 0.
    const int32_t y = at.y - knob.h / 2 - mark.h;
    if (!sprite->Create(x, y, mark.w, mark.h, kMarkPriority)) continue;
    if (render::ILayer* layer = sprite->GetPixelLayer()) {
      layer->Copy(0, 0, mark.w, mark.h, mark.surface, mark.x, mark.y, 1);
    }
    // Created hidden; PlayShowAnime makes it visible together with the rest of the bar.
    sprite->SetVisible(0);
    // The container gets a plain pointer while m_marks keeps ownership, so a mark must leave the
    // container before it is destroyed.
    container->AddChild(sprite.get());
    m_marks.push_back(std::move(sprite));
  }
}

// Safe to repeat: the list is empty after the first call. The parent is asked from each mark, so
// the container need not be looked up again.
void CExSeekFuncObject::RemoveMarks() {
  for (auto& mark : m_marks) {
    if (auto* parent = dynamic_cast<render::CContainerSprite*>(mark->GetParent())) parent->RemoveChild(mark.get());
  }
  m_marks.clear();
}

void CExSeekFuncObject::End() {
  CExPackageRunObject::End();
  SetRunning(false);
  RemoveMarks();
  SetRedrawFlag();
}

// Fades out before the run is stopped. The marks are faded too, so they are left in place here and
// removed by End.
void CExSeekFuncObject::Finish() {
  PlayHideAnime();
  SetRunning(false);
}

// m_shown makes a second call do nothing, and pairs this with PlayHideAnime.
void CExSeekFuncObject::PlayShowAnime() {
  if (m_shown != 0) return;
  // A negative time is raised to 0 first; cast directly to unsigned, -1 would become a fade of
  // over four billion.
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  auto show = [&](render::ISpriteLayer* sprite) {
    if (sprite == nullptr) return;
    // Visibility is switched on at time 0, so the fade from alpha 0 to 1 can be seen.
    sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
    sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
    m_sync->AddSprite(sprite);
  };
  for (const char* name : {kBase, kBaseBar, kSeek, kClose, kNum}) show(Find(CStringUTF8(name)));
  for (auto& mark : m_marks) show(mark.get());
  RunSync();
  m_shown = 1;
}

void CExSeekFuncObject::PlayHideAnime() {
  if (m_shown == 0) return;
  // The thumbnail is not part of the fade and disappears at once.
  if (CStyleObject* thumb = m_thumbs != nullptr ? m_thumbs->Find(CStringUTF8(kThumb)) : nullptr) thumb->SetVisible(0);
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  auto hide = [&](render::ISpriteLayer* sprite) {
    if (sprite == nullptr) return;
    sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
    // Timed at the end of the fade; hiding at 0 would cut the fade off.
    sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
    m_sync->AddSprite(sprite);
  };
  for (const char* name : {kBase, kBaseBar, kSeek, kClose, kNum}) hide(Find(CStringUTF8(name)));
  for (auto& mark : m_marks) hide(mark.get());
  RunSync();
  m_shown = 0;
}

// Turns a screen x into an index, moves the knob and returns the index ShowThumb hands back. With
// BarLength 100 and a bar 800 wide, an x 600 from the left gives 100 * 200 / 800 = 25 and ratio
// 0.75. Returns 0 when the bar cannot be measured.
int32_t CExSeekFuncObject::MoveKnobTo(int32_t x) {
  CSliderStyleObject* seek = Slider(kSeek);
  if (seek == nullptr || m_data.BarLength <= 0) return 0;
  const render::SpriteRect r = ScreenRect(*seek);
  const int64_t w = r.right - r.left;
  if (w <= 0) return 0;
  // An x beyond either end is held to that end, so a drag may leave the bar.
  const int64_t d = std::clamp<int64_t>(int64_t{x} - r.left, 0, w);
  const int32_t last = std::max(0, m_data.LastIndex);
  // The index in integers: the pixel decides, never a float one step low.
  const int64_t index = std::clamp<int64_t>(int64_t{m_data.BarLength} * (w - d) / w, 0, last);
  // Stops the knob at the last index. With BarLength 100 and LastIndex 79, an x 80 into an 800
  // wide bar gives index 90, clamped to 79, and ratio 0.1, raised to 0.21.
  const float lowest = 1.0f - static_cast<float>(last) / static_cast<float>(m_data.BarLength);
  const float ratio = std::clamp(static_cast<float>(d) / static_cast<float>(w), std::min(lowest, 1.0f), 1.0f);
  if (ratio != m_knob_ratio) {
    seek->SetRatio(ratio);
    SetRedrawFlag();
  }
  m_knob_ratio = ratio;
  return ShowThumb(static_cast<int32_t>(index));
}

// The first range containing the index decides, with both ends included; later overlapping ranges
// are not tried, even if its template fails to format. An index without a picture hides the
// thumbnail but still updates the page number. The index is returned unchanged.
int32_t CExSeekFuncObject::ShowThumb(int32_t index) {
  CStringUTF8 name;
  for (const SeekThumbRange& range : m_data.ThumbRanges) {
    if (range.first <= index && index <= range.last) {
      if (auto formatted = FormatSeekThumbName(range.name_template.str(), index)) name = CStringUTF8(*formatted);
      break;
    }
  }
  m_thumb_name = name;
  CStyleObject* thumb = m_thumbs != nullptr ? m_thumbs->Find(CStringUTF8(kThumb)) : nullptr;
  if (thumb != nullptr) {
    const Picture picture = FindPicture(m_thumbs, name, -1);
    render::ILayer* layer = thumb->GetPixelLayer();
    // The element's own layer only: a picture it shares with the image set
    // is never written.
    const StyleItemDesc* own = thumb->GetDefinition();
    const bool borrowed = own != nullptr && layer != nullptr && layer == StylePictureSurface(own->image, -1);
    if (picture.surface == nullptr || layer == nullptr || borrowed) {
      thumb->SetVisible(0);
      // Left empty when nothing could be drawn, so the stored name does not claim a picture that
      // is not on screen.
      m_thumb_name = CStringUTF8();
    } else {
      // The old picture is wiped first, since a smaller new one would not cover it.
      layer->ClearAll();
      // The copy is clipped to the thumbnail's layer.
      layer->Copy(0, 0, std::min(picture.w, layer->GetWidth()), std::min(picture.h, layer->GetHeight()),
                  picture.surface, picture.x, picture.y, 1);
      layer->MarkModified();
      CSliderStyleObject* seek = Slider(kSeek);
      const int32_t anchor_x = seek != nullptr ? seek->GetAnchorPoint(0).x : 0;
      // Centres the thumbnail over the knob and keeps its y: anchor 400 and a picture 160 wide
      // give x 320. The picture's full width is used, even when the copy was clipped.
      thumb->SetPosition(anchor_x - picture.w / 2, thumb->GetPosition().y);
      thumb->SetVisible(1);
    }
    SetRedrawFlag();
  }
  if (auto* page = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(kNumPage)))) page->SetValue(index + 1);
  return index;
}

// With no button held it tracks the hovered element; while the knob is held it follows the
// pointer's x. Hover is frozen during a press, so m_name keeps naming the element that was
// pressed.
void CExSeekFuncObject::OnIdle() {
  const platform::Point at = LogicalPointer();
  if (m_pressed == 0) {
    if (m_package != nullptr) {
      const CStringUTF8 name = m_package->HitTestName(at.x, at.y);
      if (!(name == m_name)) {
        // The old element is reset before the new one is lit. Either name may be empty, which
        // SetElementState ignores.
        SetElementState(m_name, 0);
        m_name = name;
        SetElementState(m_name, 1);
        SetRedrawFlag();
      }
    }
  } else if (m_name == CStringUTF8(kSeek)) {
    MoveKnobTo(at.x);
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

void CExSeekFuncObject::SetElementState(const CStringUTF8& name, int32_t state) {
  if (name.str().empty()) return;
  // With the cursor hidden, nothing should look hovered; the other faces are still applied.
  if (state == 1 && !CursorShown()) return;
  const std::string_view n = name.str();
  if (n == kBaseBar) return;
  // At either end of the range the buttons leading further are forced to face 3, whatever was
  // asked. This comes before the sound check, so hovering over them is silent.
  if ((n == "prev" || n == "prev_skip") && m_data.StartIndex == 0) state = 3;
  if ((n == "next" || n == "next_skip") && m_data.StartIndex == m_data.LastIndex) state = 3;
  if (state == 1 && IsAdvPresentation(m_context)) {
    // A game that names no hover sound hears none (and is told nothing).
    if (CScriptVM* vm = Machine(); vm != nullptr && !m_context.CursorOverSound.IsEmpty()) {
      audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
    }
  }
  SetFace(name, state);
}

// A press remembers the element and the release acts on that one, not on what lies under the
// pointer by then. The knob can therefore be released anywhere and still commits its index.
void CExSeekFuncObject::OnButtonEvent(const CStringUTF8& name, int32_t x, int32_t y, uint8_t pressed) {
  m_pressed = pressed;
  if (pressed == 1) {
    // A press on empty space keeps m_pressed set but plays no sound; its release may close the bar
    // below.
    if (name.str().empty()) return;
    if (name == CStringUTF8(kSeek)) MoveKnobTo(x);
    m_name = name;
    CExTempManager* manager = CurrentTempManager();
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect1();
    }
    SetElementState(m_name, 2);
    SetRedrawFlag();
    return;
  }
  const CStringUTF8 remembered = m_name;
  m_name = CStringUTF8();
  if (remembered == CStringUTF8(kSeek)) {
    // The target is taken from the release position and stored before Finish stops the run.
    m_target = MoveKnobTo(x);
    Finish();
    return;
  }
  if (remembered == CStringUTF8(kClose)) {
    Finish();
    return;
  }
  const CStyleObject* base = Find(CStringUTF8(kBase));
  const render::SpriteRect r = base != nullptr ? ScreenRect(*base) : render::SpriteRect{};
  // A release outside the base panel closes the bar without choosing; inside it, elements other
  // than the knob and the close button do nothing here. Without a base element every such release
  // closes.
  const bool inside = base != nullptr && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  if (!inside) Finish();
}

void CExSeekFuncObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8(), at.x, at.y,
                pressed);
}

void CExSeekFuncObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8(), x, y, pressed);
}

// The press only plays the sound; the bar closes on release.
void CExSeekFuncObject::OnCancel(uint8_t pressed) {
  if (pressed == 1) {
    CExTempManager* manager = CurrentTempManager();
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect2();
    }
    return;
  }
  Finish();
}

void CExSeekFuncObject::MoveCursorTo(const char* name) const {
  const CStyleObject* element = Find(CStringUTF8(name));
  if (element == nullptr) return;
  const platform::Point at = ElementAnchor(*element);
  // An anchor of (-1, -1) stands for no position, so the pointer is left where it is.
  if (at.x == -1 && at.y == -1) return;
  MovePointerTo(at);
}

void CExSeekFuncObject::OnUpKey(uint8_t pressed) {
  if (pressed == 1 && m_name.str().empty()) MoveCursorTo(kSeek);
}

void CExSeekFuncObject::OnLeftKey(uint8_t pressed) {
  if (pressed != 1) return;
  // From empty space the first press goes to the knob; from any element it goes to the close
  // button.
  MoveCursorTo(m_name.str().empty() ? kSeek : kClose);
}

void CExSeekFuncObject::OnRightKey(uint8_t pressed) {
  if (pressed == 1) MoveCursorTo(kSeek);
}

// ---- CExSeekFunc ----

void CExSeekFunc::CreateObject() {
  // The factory checks that a package has the named elements only if the package was found. An
  // object may still be built without one; its Start looks again and ends at once if the package
  // is still absent.
  MakeObject(
      [&]() -> std::unique_ptr<CExPackageRunObject> {
        CStylePackage* package = FindScreenPackage(m_context, CExSeekFuncObject::kPackageName);
        if (package != nullptr) {
          RequirePackage(m_context, CExSeekFuncObject::kPackageName,
                         {kBase, kBaseBar, kSeek, kClose, kNumMax, kNumPage, "prev", "prev_skip", "next",
                          "next_skip"},
                         kCreateFailed);
        }
        if (FindScreenPackage(m_context, CExSeekFuncObject::kThumbPackageName) != nullptr) {
          RequirePackage(m_context, CExSeekFuncObject::kThumbPackageName, {kThumb}, kCreateFailed);
        }
        return std::make_unique<CExSeekFuncObject>(m_context, m_data, package);
      },
      kCreateFailed);
}

CExSeekFuncObject* CExSeekFunc::GetSeekObject() const {
  // The cast relies on CreateObject's factory, which builds a CExSeekFuncObject.
  return static_cast<CExSeekFuncObject*>(m_object.get());
}

// -1 means that no object exists or that nothing has been chosen.
int32_t CExSeekFunc::GetSeekTarget() const {
  const CExSeekFuncObject* object = GetSeekObject();
  return object != nullptr ? object->GetTarget() : -1;
}

bool CExSeekFunc::SetSeekTarget(int32_t v) {
  CExSeekFuncObject* object = GetSeekObject();
  if (object == nullptr || v < 0 || v >= m_data.LastIndex) return false;
  object->SetTarget(v);
  return true;
}

bool CExSeekFunc::AddThumbRange(int32_t first, int32_t last, const CStringUTF8& name_template) {
  // Tries the template on the first index, so a malformed one is refused when it is registered
  // rather than during a drag.
  if (!FormatSeekThumbName(name_template.str(), first)) return false;
  m_data.ThumbRanges.push_back(SeekThumbRange{first, last, name_template});
  return true;
}

// The sub command number is on top of the stack, followed by its arguments. Values popped first
// were pushed last: for 5 a script pushes the template, the last index, the first index and then
// 5.
void CExSeekFunc::Execute(CScriptVM& vm, CScript& /*script*/) {
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case 0: m_data.BarLength = vm.PopInt(); return;
    case 1: m_data.LastIndex = vm.PopInt(); return;
    case 2: m_data.StartIndex = vm.PopInt(); return;
    // Marks add up across calls until sub command 4 clears them; 5 and 6 treat the thumbnail
    // ranges the same way.
    case 3: m_data.MarkIndexes.push_back(vm.PopInt()); return;
    case 4: m_data.MarkIndexes.clear(); return;
    case 5: {
      const int32_t first = vm.PopInt();
      const int32_t last = vm.PopInt();
      const CStringUTF8 name_template = vm.PopText();
      if (!AddThumbRange(first, last, name_template)) {
        ShowGameModeError(m_context, FormatString(kBadTemplate, name_template));
      }
      return;
    }
    case 6: m_data.ThumbRanges.clear(); return;
    case 7: vm.PushInt(m_data.StartIndex); return;
    case 8: vm.PushInt(SetSeekTarget(vm.PopInt()) ? 1 : 0); return;
    default: return;
  }
}

}  // namespace gamemode
