// The configuration screen's page filling: what the previous page showed
// fades out, the new page's frame and options come in, each enabled option
// in the next free slot with its look and values.
#include <algorithm>
#include <string>

#include "core/app/vuma_win_app.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/extra/config.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite_anime_step.h"
#include "ui/slider_widget.h"
#include "ui/style_object.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

// Visibility comes first, at time 0, because a hidden sprite would show nothing of the alpha
// rising from 0 to 1 over t.
void AddShowSteps(render::ISpriteLayer& sprite, uint32_t t) {
  sprite.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  sprite.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, t, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
}

// Visibility drops only at time t, once alpha has run from 1 to 0; dropping it at 0 would cut the
// fade-out off.
void AddHideSteps(render::ISpriteLayer& sprite, uint32_t t) {
  sprite.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, t, t, SpriteAnimeStep::Visible{0}));
  sprite.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, t, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
}

// A negative fade time counts as 0; cast straight to unsigned, -1 would become 4294967295.
uint32_t ChangeTime(const TemplateContext& context) {
  return static_cast<uint32_t>(std::max(0, context.ScreenFadeTime));
}

}  // namespace

// Does nothing unless the page changes, so refilling the same page starts no fades. While the
// backdrop is absent or hidden the element is switched at once at full alpha; otherwise the steps
// are queued on it and it joins m_sync. `remember` matters only when showing: it puts the element
// on the list that the next page change fades out.
void CExConfigObject::FadeElement(CStyleObject* element, bool show, bool changing, bool remember) {
  if (!changing || element == nullptr) return;
  render::CContainerSprite* backdrop = Backdrop();
  if (backdrop == nullptr || !backdrop->IsVisible()) {
    element->SetVisible(show ? 1 : 0);
    element->SetAlpha(255);
    if (show && remember) m_shown_elements.push_back(element);
    return;
  }
  const uint32_t t = ChangeTime(m_context);
  if (show) {
    AddShowSteps(*element, t);
  } else {
    AddHideSteps(*element, t);
  }
  if (show && remember) m_shown_elements.push_back(element);
  m_sync->AddSprite(element);
}

void CExConfigObject::SetSampleText(const CStringUTF8& text) {
  if (auto* area = dynamic_cast<CTextAreaStyleObject*>(Find(CStringUTF8("adv_wnd:text")))) area->SetText(text);
}

void CExConfigObject::FillElement(const ConfigElement& row, int32_t slot, bool changing) {
  const std::string path(row.path);
  CStyleObject* element = Find(CStringUTF8(path));
  // BuildPages still counts the slot, so its point stays (-1, -1) and the arrow keys find a gap
  // there.
  if (element == nullptr) return;
  if (slot < static_cast<int32_t>(m_slot_positions[row.page].size())) {
    const platform::Point at = m_slot_positions[row.page][slot];
    element->SetPosition(at.x, at.y);
  }
  CStyleObject* slider = nullptr;
  switch (row.kind) {
    case ConfigKind::kFullScreenSwitch:
      // The row's key takes the actual window state before the shared switch code picks the face.
      WriteInt(row.key, IsFullScreenNow() ? 1 : 0);
      [[fallthrough]];
    case ConfigKind::kSwitch:
      SetFace(CStringUTF8(path), IsSwitchOn(row, false) ? 2 : 0);
      break;
    case ConfigKind::kSlider:
    case ConfigKind::kSliderMute:
    case ConfigKind::kSliderNoMute: {
      const int32_t value = ReadPercent(row.key);
      slider = Find(CStringUTF8(path + ":slider"));
      if (auto* knob = dynamic_cast<CSliderStyleObject*>(slider)) knob->SetPercent(value);
      CStyleObject* number = Find(CStringUTF8(path + ":num"));
      if (auto* digits = dynamic_cast<CNumStyleObject*>(number)) digits->SetValue(value);
      if (row.kind == ConfigKind::kSliderMute) {
        const bool muted = ReadFlag(row.mute_key);
        if (slider != nullptr) slider->SetVisible(muted ? 0 : 1);
        if (number != nullptr) number->SetVisible(muted ? 0 : 1);
        SetFace(CStringUTF8(path + ":mute"), muted ? 2 : 0);
      } else if (row.kind == ConfigKind::kSliderNoMute && slider != nullptr) {
        slider->SetVisible(1);
      }
      break;
    }
  }
  FadeElement(element, true, changing, true);

  if (row.path == "adv_textwnd" || row.path == "comic_textwnd") ApplyWindowAlpha();
  if (row.path == "adv_textspeed") {
    SetSampleText(CStringUTF8(kConfigSampleText));
    UpdateTextSpeed();
  }

  // Read after the position and percentage are set, so the anchor belongs to the element as it now
  // stands. With a slider the point is the slider's, even while muting hides it.
  if (slot < static_cast<int32_t>(m_nav_points.size())) {
    m_nav_points[slot] = ElementAnchor(slider != nullptr ? *slider : *element);
  }
  // A slider group is indexed by its parts, not by its own path. Slider and mute share one slot,
  // so an arrow press from either starts at the same grid place and SoundPageTarget tells them
  // apart by the second part.
  if (slider != nullptr) {
    m_nav_index[path + ":slider"] = slot;
    if (row.kind == ConfigKind::kSliderMute) m_nav_index[path + ":mute"] = slot;
  } else {
    m_nav_index[path] = slot;
  }
}

void CExConfigObject::BuildPages(int32_t page) {
  if (page < 0 || page >= kConfigPageCount) page = kConfigPageSystem;
  auto show = [this](const char* path) {
    if (CStyleObject* element = Find(CStringUTF8(path))) element->SetVisible(1);
  };
  for (const char* path : {"base", "base:default", "base:title", "base:back"}) show(path);
  for (const char* path : {"base:default", "base:title", "base:back"}) OnItemEvent(CStringUTF8(path), 0);

  const bool changing = m_page != page;
  render::CContainerSprite* backdrop = Backdrop();
  const bool first_fill = backdrop == nullptr || !backdrop->IsVisible();
  if (first_fill) {
    if (backdrop != nullptr) {
      AddShowSteps(*backdrop, ChangeTime(m_context));
      m_sync->AddSprite(backdrop);
    }
  } else {
    // A copy: FadeElement appends to the list it walks only when showing.
    const std::vector<CStyleObject*> shown = m_shown_elements;
    for (CStyleObject* element : shown) FadeElement(element, false, changing, true);
  }
  // The old page's elements have their fade-out queued by now; left on the list, they would fade
  // again at the next change. A refill keeps the list, as those elements are still up.
  if (changing) m_shown_elements.clear();

  for (size_t tab = 0; tab < 3; ++tab) {
    const CStringUTF8 path{std::string(kConfigPageTabs[tab])};
    // The comic page hides the three tabs. On the other pages each face goes back to 0 here and
    // the switch below gives face 2 to the page's own tab, so this loop must run before it.
    if (page == kConfigPageComic) {
      if (CStyleObject* element = Find(path)) element->SetVisible(0);
      continue;
    }
    if (first_fill) {
      if (CStyleObject* element = Find(path)) element->SetVisible(1);
    }
    SetFace(path, 0);
  }

  // Paths of the former page must not resolve to slots of the new one, and (-1, -1) is what the
  // arrow keys read as an empty slot.
  m_nav_index.clear();
  m_nav_points.assign(m_slot_positions[page].size(), platform::Point{-1, -1});

  // bg_base serves every page but the text page and stays off the remembered list, so it remains
  // up between those pages and fades in only when hidden.
  auto bg_base_in = [&] {
    CStyleObject* bg = Find(CStringUTF8("bg_base"));
    if (bg != nullptr && !bg->IsVisible()) FadeElement(bg, true, changing, false);
  };
  switch (page) {
    case kConfigPageSystem:
      SetFace(CStringUTF8("base:system"), 2);
      show("adv_system");
      bg_base_in();
      break;
    case kConfigPageText:
      SetFace(CStringUTF8("base:text"), 2);
      show("adv_text");
      show("bg_text");
      FadeElement(Find(CStringUTF8("adv_wnd")), true, changing, true);
      FadeElement(Find(CStringUTF8("bg_base")), false, changing, false);
      break;
    case kConfigPageSound:
      m_preview_group = CStringUTF8();
      m_preview_active = false;
      m_music_preview = false;
      SetFace(CStringUTF8("base:sound"), 2);
      show("adv_sound");
      bg_base_in();
      break;
    default:
      show("comic");
      bg_base_in();
      break;
  }

  int32_t slot = 0;
  // A disabled option is hidden and takes no slot, so later ones move up: if only the first and
  // third rows are enabled, they get slots 0 and 1.
  for (const ConfigElement* row : ConfigPageElements(page)) {
    const bool enabled = IsConfigElementShown(m_context, 18 + row->flag);
    CStyleObject* element = Find(CStringUTF8(std::string(row->path)));
    if (element != nullptr) element->SetVisible(enabled ? 1 : 0);
    if (!enabled) continue;
    FillElement(*row, slot, changing);
    ++slot;
  }

  RunSync();
  m_page = page;
  m_sample_tick = GetTickTime();
  m_sample_length = 0;
}

}  // namespace gamemode
