// The configuration screen's idle step, once per frame: the text-speed
// sample types on, a window-state change made outside the screen is
// followed once, the element under the pointer takes its hover look, and a
// slider held by the pointer follows it with its setting applied live.
#include <string>
#include <string_view>

#include "core/app/vuma_win_app.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/extra/config.h"
#include "ui/slider_widget.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

constexpr int32_t kTextSpeedFlag = 18 + 11;  // display flag 11: "adv_textspeed"

enum class DragApply { kNone, kWindowAlpha, kTextSpeed, kAudio };

struct DragRow {
  std::string_view path;  // the pressed slider, whole path
  std::string_view key;
  DragApply apply;
};

// clang-format off
constexpr DragRow kDragRows[] = {
    {"adv_textwnd:slider",     "Text:WndAlpha",          DragApply::kWindowAlpha},
    {"comic_textwnd:slider",   "Text:WndAlpha",          DragApply::kWindowAlpha},
    {"adv_textspeed:slider",   "Text:TextSpeed",         DragApply::kTextSpeed},
    {"adv_autospeed:slider",   "Text:AutoSpeed",         DragApply::kNone},
    {"comic_autospeed:slider", "Text:AutoSpeed",         DragApply::kNone},
    {"adv_master:slider",      "Sound:MasterVolume",     DragApply::kAudio},
    {"comic_master:slider",    "Sound:MasterVolume",     DragApply::kAudio},
    {"adv_voice:slider",       "Sound:VoiceVolume",      DragApply::kAudio},
    {"comic_voice:slider",     "Sound:VoiceVolume",      DragApply::kAudio},
    {"adv_bgvoice:slider",     "Sound:BGVoiceVolume",    DragApply::kAudio},
    {"adv_music:slider",       "Sound:MusicVolume",      DragApply::kAudio},
    {"comic_music:slider",     "Sound:MusicVolume",      DragApply::kAudio},
    {"adv_musicvoice:slider",  "Sound:VoiceMusicVolume", DragApply::kAudio},
    {"adv_movie:slider",       "Sound:MovieVolume",      DragApply::kAudio},
    {"adv_se:slider",          "Sound:EffectVolume",     DragApply::kAudio},
    {"comic_se:slider",        "Sound:EffectVolume",     DragApply::kAudio},
    {"adv_bgse:slider",        "Sound:BGEffectVolume",   DragApply::kAudio},
    {"adv_sysse:slider",       "Sound:SystemVolume",     DragApply::kAudio},
};
// clang-format on

const DragRow* FindDragRow(std::string_view path) {
  for (const DragRow& row : kDragRows) {
    if (row.path == path) return &row;
  }
  return nullptr;
}

void SleepOneMs() {
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

}  // namespace

bool CExConfigObject::DragHeldSlider(int32_t x) {
  const DragRow* row = FindDragRow(m_current_element.str());
  if (row == nullptr) return false;
  const std::string_view path = m_current_element.str();
  const std::string group(path.substr(0, path.find(':')));
  WriteInt(row->key, GetSliderPercent(m_current_element, x));
  if (auto* knob = dynamic_cast<CSliderStyleObject*>(Find(m_current_element))) knob->SetPercent(ReadPercent(row->key));
  if (auto* number = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(group + ":num")))) {
    number->SetValue(ReadPercent(row->key));
  }
  switch (row->apply) {
    case DragApply::kWindowAlpha:
      if (m_page == kConfigPageText) ApplyWindowAlpha();
      break;
    case DragApply::kTextSpeed:
      UpdateTextSpeed();
      break;
    case DragApply::kAudio: {
      const CStringUTF8 name(group);
      ApplyAudioMutes(name);
      ApplyAudioVolumes(name);
      break;
    }
    case DragApply::kNone:
      break;
  }
  return true;
}

void CExConfigObject::OnIdle() {
  bool changed = false;

  // The text-speed sample. The difference survives the clock's wrap.
  if (m_page == kConfigPageText && IsConfigElementShown(m_context, kTextSpeedFlag) &&
      static_cast<uint32_t>(GetTickTime() - m_sample_tick) >= m_sample_interval) {
    ShowTextSpeedSample();
    m_sample_tick = GetTickTime();
    changed = true;
  }

  // A window-state change made outside the screen, followed once; nothing
  // is written. A refreshed switch is drawn at once (a maximise from outside
  // need not repaint the window by itself).
  const int32_t state = CurrentWindowState();
  if (state != m_window_state) {
    m_window_state = state;
    if (m_page == kConfigPageSystem || m_page == kConfigPageComic) {
      OnItemEvent(CStringUTF8(m_page == kConfigPageSystem ? "adv_system:screen" : "comic:screen"), 0);
      changed = true;
    }
  }

  const platform::Point at = LogicalPointer();
  if (!m_held) {
    const CStringUTF8 name = m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8();
    if (name.str() != m_current_element.str()) {
      if (!m_current_element.str().empty()) OnItemEvent(m_current_element, 0);
      m_current_element = name;
      if (!name.str().empty()) OnItemEvent(name, 1);
      changed = true;
    } else {
      SleepOneMs();
    }
  } else if (m_pointer_held) {
    if (DragHeldSlider(at.x)) {
      changed = true;
    } else {
      SleepOneMs();
    }
  }

  if (changed) SetRedrawFlag();
}

}  // namespace gamemode
