/*
 * Runs the extra menu's music room: it lists the tracks of the sound data, plays them and edits
 * the music volume and mute settings. Free functions decide from a MusicRoomView snapshot what an
 * element shows, whether a press counts and what a release does; CExMusicModeObject carries those
 * decisions out on the style package and the audio manager. Opening runs LoadTracks, ShowTracks
 * and PlayShowAnime in that order, since each uses what the one before set. Afterwards input
 * events set m_focus and act on it, while OnIdle keeps hover, play time and settings in step with
 * the display.
 */
#include "gamemode/extra/music_mode.h"

#include <algorithm>
#include <string>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/profile_json_document.h"
#include "extension/fade_manager.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/scene_mode.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "render/sprite_anime_step.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "ui/slider_widget.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

constexpr const char kMute[] = "Sound:MusicMute";
constexpr const char kVolume[] = "Sound:MusicVolume";
constexpr const char* kControls[] = {"play", "prev", "next", "mute"};
// "slider" is left out because it is hidden while the music is muted; the show and hide animations
// treat it separately.
constexpr const char* kRoomElements[] = {"base", "title", "play",     "prev",
                                         "next", "mute", "base_time", "now_time"};

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Answers 0 without a document, which the callers take as "do not touch the music channels".
int32_t MusicChannels() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? static_cast<int32_t>(document->GetMusicChannels().size()) : 0;
}

const CVariableTable* Variables() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVariableTable() : nullptr;
}

bool CursorShown() {
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse == nullptr || mouse->IsCursorShown();
}

CAdvComicAudioManager* Audio() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

CExSysInfo* Settings() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetSysInfo() : nullptr;
}

// Compares the whole first part, so "base" and "base:back" match while "base_time:min" does not.
bool IsBasePath(std::string_view path) { return path.substr(0, path.find(':')) == "base"; }

// Works by exclusion: what is no control, no slider and no base path is taken as a track, such as
// "12:bt".
bool IsTrackPath(std::string_view path) {
  return !path.empty() && path != "play" && path != "prev" && path != "next" && path != "mute" &&
         path != "slider" && !IsBasePath(path);
}

CStringUTF8 TrackButton(int32_t n) { return CStringUTF8(std::to_string(n) + ":bt"); }

uint32_t FadeTime(const TemplateContext& context) {
  // Negative times become 0 before the cast; -1 would otherwise turn into 4294967295.
  return static_cast<uint32_t>(std::max(0, context.ScreenFadeTime));
}

// The visible step is optional because track groups have already been made visible by ShowTracks,
// while the room's fixed elements may still be hidden from an earlier PlayHideAnime.
void AddShowSteps(render::ISpriteLayer* sprite, uint32_t time, bool visible_step) {
  if (visible_step) {
    sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  }
  sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, time, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
}

void AddHideSteps(render::ISpriteLayer* sprite, uint32_t time) {
  sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, time, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
  // Starts at `time`, when the alpha step has ended; at 0 the element would vanish at once instead
  // of fading.
  sprite->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, time, time, SpriteAnimeStep::Visible{0}));
}

}  // namespace

// ---- Data ----

std::vector<IProfileJson*> MusicTrackList(CProfileJsonDocument* sound_data) {
  // The answer holds plain pointers to nodes of the document's tree, so the list must be fetched
  // again once the document is replaced.
  if (sound_data == nullptr) return {};
  IProfileJson* root = sound_data->GetRoot();
  if (root == nullptr || root->GetKind() != kJsonObject) return {};
  return root->GetChildren();
}

// Any value but 0 unlocks a track, unlike a CG, which needs exactly 1: a flag of 2 opens a track
// but no CG.
bool IsTrackUnlocked(const CVariableTable* table, IProfileJson* track) {
  return ReadVariationFlag(table, track) != 0;
}

// A null track, a missing member and a member that is no string all answer the empty text, so
// callers test only for emptiness.
CStringUTF8 TrackText(IProfileJson* track, const char* member) {
  if (track == nullptr || track->GetKind() != kJsonObject) return {};
  IProfileJson* node = track->GetMember(CStringUTF8(member));
  if (node == nullptr || node->GetKind() != kJsonString) return {};
  return node->GetString();
}

int32_t FindTrackByName(const std::vector<IProfileJson*>& tracks, const CStringUTF8& name) {
  // Without this check an empty name could match a member that has an empty name itself. With
  // equal names the first track wins.
  if (name.str().empty()) return -1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i] != nullptr && tracks[i]->GetName().str() == name.str()) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t HeldMusicVolume(int32_t value) { return std::clamp(value, 0, 100); }
int32_t HeldMusicMute(int32_t value) { return value != 0 ? 1 : 0; }

// Whole seconds, rounded down: 125999 ms gives 125 s, that is 2 minutes and 5 seconds. Negative
// lengths count as 0.
MusicTime MusicLengthTime(int32_t length_ms) {
  const int32_t s = std::max(0, length_ms) / 1000;
  return MusicTime{s / 60, s % 60};
}

// The remainder folds looped playback back into the track: 130000 ms into a track of 60000 ms
// shows 0 minutes and 10 seconds. The length test also prevents a division by zero.
MusicTime MusicPositionTime(int32_t elapsed_ms, int32_t length_ms) {
  if (length_ms <= 0) return {};
  return MusicLengthTime(std::max(0, elapsed_ms) % length_ms);
}

// Clamps the point to the slider and scales it to 0 to 100, rounding down. With left 100, right
// 300 and x 250 it gives 150 * 100 / 200 = 75. The 64-bit arithmetic keeps the subtraction and the
// product from overflowing, and an empty width answers 0.
int32_t SliderValueAt(int32_t x, int32_t left, int32_t right) {
  const int64_t w = int64_t{right} - left;
  if (w <= 0) return 0;
  const int64_t v = std::clamp<int64_t>(int64_t{x} - left, 0, w);
  return static_cast<int32_t>(v * 100 / w);
}

std::optional<int32_t> PreviousUnlockedTrack(const MusicRoomView& room) {
  if (room.current < 0) return std::nullopt;
  const int32_t count = static_cast<int32_t>(room.unlocked.size());
  // min keeps the start inside the list: with current 9 and 5 entries the search begins at 4. It
  // goes down to 0 and does not wrap.
  for (int32_t n = std::min(room.current, count) - 1; n >= 0; --n) {
    if (room.IsUnlocked(n)) return n;
  }
  return std::nullopt;
}

// Skips locked tracks: with 0, 2 and 4 unlocked and 2 current, the answer is 4; from 4 there is
// none.
std::optional<int32_t> NextUnlockedTrack(const MusicRoomView& room) {
  if (room.current < 0) return std::nullopt;
  const int32_t count = static_cast<int32_t>(room.unlocked.size());
  for (int32_t n = room.current + 1; n < count; ++n) {
    if (room.IsUnlocked(n)) return n;
  }
  return std::nullopt;
}

// Translates the state asked for, r, into the face to show. Because it depends on the room as well
// as on r, the same request has to be repeated when playback, mute or the current track changes.
int32_t MusicElementState(const MusicRoomView& room, std::string_view path, int32_t r) {
  if (IsBasePath(path) || path == "slider") return r;
  if (path == "play") {
    // While music plays, "play" uses a second set of faces: idle 0 becomes 2, hover 1 becomes 3
    // and pressed 2 becomes 0. This is tested before the missing track, so face 4 appears only in
    // silence.
    if (room.playing) return r == 0 ? 2 : r == 1 ? 3 : r == 2 ? 0 : r;
    return room.current < 0 ? 4 : r;
  }
  // Face 3 marks "prev" and "next" when there is no unlocked track in that direction, whatever
  // state was asked.
  if (path == "prev") return PreviousUnlockedTrack(room) ? r : 3;
  if (path == "next") return NextUnlockedTrack(room) ? r : 3;
  if (path == "mute") {
    if (!room.muted) return r;
    // Muted swaps the idle and pressed faces; hover stays 1.
    return r == 0 ? 2 : r == 2 ? 0 : r;
  }
  const int32_t n = LeadingNumber(path);
  // A locked track stays at 0 even under the pointer, and the current track stays at 2, so neither
  // reacts to hover.
  if (!room.IsUnlocked(n)) return 0;
  return n == room.current ? 2 : r;
}

// Takes the face from MusicElementState. Face 3 is a hover only for "play" during playback; on
// "prev" and "next" it means unavailable and must stay silent.
bool MusicStateSounds(std::string_view path, int32_t shown) {
  return shown == 1 || (shown == 3 && path == "play");
}

bool MusicPressAccepted(const MusicRoomView& room, std::string_view path) {
  if (path.empty()) return false;
  // "base:music" is the tab of this very room, so pressing it does nothing.
  if (IsBasePath(path)) return path != "base:music";
  if (path == "prev") return PreviousUnlockedTrack(room).has_value();
  if (path == "next") return NextUnlockedTrack(room).has_value();
  if (path == "play") return room.current >= 0;
  if (path == "slider") return true;
  // "mute" answers its press like the other controls (a sound and the
  // pressed look); otherwise a click without a hover first would be lost.
  if (path == "mute") return true;
  const int32_t n = LeadingNumber(path);
  // The current track is refused too; it is restarted or stopped through "play".
  return n != room.current && room.IsUnlocked(n);
}

// Decides from the room as it is at release, not at press. {} means nothing to do, and the second
// value is the track to play or the result to push, depending on the kind.
MusicRelease MusicReleaseAction(const MusicRoomView& room, std::string_view focus) {
  using R = MusicRelease;
  if (focus.empty()) return {};
  if (focus == "base:scene") return {R::kResult, kExtraModeScene};
  if (focus == "base:gallery") return {R::kResult, kExtraModeGallery};
  if (focus == "base:back") return {R::kBack, -1};
  if (focus == "base:music") return {};
  // Base elements other than the four tabs, such as the help panel, trigger nothing but still give
  // up the focus.
  if (IsBasePath(focus)) return {R::kClearFocus, 0};
  if (focus == "prev") {
    const std::optional<int32_t> n = PreviousUnlockedTrack(room);
    return n ? R{R::kPlayTrack, *n} : R{};
  }
  if (focus == "next") {
    const std::optional<int32_t> n = NextUnlockedTrack(room);
    return n ? R{R::kPlayTrack, *n} : R{};
  }
  if (focus == "slider") return {R::kSlider, 0};
  if (focus == "mute") return {R::kToggleMute, 0};
  if (focus == "play") {
    if (room.current < 0) return {};
    // One button both stops and starts: it stops while playing and otherwise plays the current
    // track again.
    return room.playing ? R{R::kStop, room.current} : R{R::kPlayTrack, room.current};
  }
  const int32_t n = LeadingNumber(focus);
  if (n == room.current || !room.IsUnlocked(n)) return {};
  return {R::kPlayTrack, n};
}

// c is the number of tracks shown. The tabs lie above the track grid, the row of controls below it
// and "base:back" at the bottom; an empty answer leaves the pointer where it is.
CStringUTF8 MusicArrowTarget(std::string_view focus, ArrowKey key, int32_t c) {
  using K = ArrowKey;
  auto track = [](int32_t n) { return TrackButton(n); };
  auto none = [] { return CStringUTF8(); };
  // The control row's way up leads to the last track: "11:bt" for c = 12, nowhere for c = 0.
  auto last = [&] { return c > 0 ? track(c - 1) : none(); };
  if (focus.empty()) return CStringUTF8("0:bt");
  if (focus == "base:scene") {
    return key == K::kDown ? CStringUTF8("0:bt") : key == K::kRight ? CStringUTF8("base:gallery") : none();
  }
  if (focus == "base:gallery") {
    if (key == K::kDown) return CStringUTF8("0:bt");
    if (key == K::kLeft) return CStringUTF8("base:scene");
    if (key == K::kRight) return CStringUTF8("base:music");
    return none();
  }
  if (focus == "base:music") {
    return key == K::kDown ? CStringUTF8("0:bt") : key == K::kLeft ? CStringUTF8("base:gallery") : none();
  }
  if (focus == "base:back") return key == K::kUp ? CStringUTF8("slider") : none();
  if (IsBasePath(focus)) return key == K::kDown ? CStringUTF8("0:bt") : none();
  struct Row {
    const char* name;
    const char* left;
    const char* right;
  };
  // The control row from left to right; a null name marks an end of the row, where the key leads
  // nowhere.
  static constexpr Row kRow[] = {{"prev", nullptr, "play"},
                                 {"play", "prev", "next"},
                                 {"next", "play", "mute"},
                                 {"mute", "next", "slider"},
                                 {"slider", "mute", nullptr}};
  for (const Row& row : kRow) {
    if (focus != row.name) continue;
    switch (key) {
      case K::kUp: return last();
      case K::kDown: return CStringUTF8("base:back");
      case K::kLeft: return row.left ? CStringUTF8(row.left) : none();
      case K::kRight: return row.right ? CStringUTF8(row.right) : none();
    }
  }
  // What is left is a track, numbered row by row with kMusicRowLength tracks to a row.
  const int32_t n = LeadingNumber(focus);
  switch (key) {
    case K::kUp: return n < kMusicRowLength ? CStringUTF8("base:music") : track(n - kMusicRowLength);
    // With no track directly below, also above the gap of a partly filled last row, the way down
    // goes to "play".
    case K::kDown: return n + kMusicRowLength < c ? track(n + kMusicRowLength) : CStringUTF8("play");
    case K::kLeft: return n % kMusicRowLength == 0 ? none() : track(n - 1);
    case K::kRight:
      // Stops at the right edge of a row and at the last track, so the pointer never jumps to the
      // next row.
      return n % kMusicRowLength == kMusicRowLength - 1 || n + 1 >= c ? none() : track(n + 1);
  }
  return none();
}

// Only track group 0 is required; how many more the package has is counted in LoadTracks.
std::vector<std::string> MusicRoomElements() {
  return {"0:bt",   "0:name", "base",   "title",         "play",          "prev",          "next",
          "mute",   "slider", "base_time:min", "base_time:sec", "now_time:min", "now_time:sec"};
}

bool IsFadeCovering() {
  CExTempManager* manager = CurrentTempManager();
  extension::CFadeManager* fade = manager != nullptr ? manager->GetFadeManager() : nullptr;
  return fade != nullptr && fade->IsCovered();
}

void FadeToBlack(const TemplateContext& context) {
  CExTempManager* manager = CurrentTempManager();
  if (extension::CFadeManager* fade = manager != nullptr ? manager->GetFadeManager() : nullptr) {
    fade->RunFade(0xFF000000u, context.ScreenFadeTime, true);
  }
}

// ---- CExMusicModeObject ----

CExMusicModeObject::CExMusicModeObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package, true) {}

CExMusicModeObject::~CExMusicModeObject() = default;

CExExtra* CExMusicModeObject::Menu() const {
  // A menu set on the object takes precedence. Otherwise the current manager's cell is looked up
  // anew on each call, so null is a normal answer that callers must handle.
  if (m_menu != nullptr) return m_menu;
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetCellAs<CExExtra>(GameModeCell::kExtra) : nullptr;
}

bool CExMusicModeObject::MusicPlaying() const {
  // The channel count is tested first so that channel 0 is not queried when there are no music
  // channels.
  if (MusicChannels() == 0) return false;
  CScriptVM* vm = Machine();
  return vm != nullptr && audio::CFuncMusic(*vm).IsPlaying(0);
}

// Without a settings object the room counts as not muted; the volume below then reads as 0.
int32_t CExMusicModeObject::SettingMute() const {
  CExSysInfo* info = Settings();
  return info != nullptr ? HeldMusicMute(info->GetInt(CStringUTF8(kMute))) : 0;
}

int32_t CExMusicModeObject::SettingVolume() const {
  CExSysInfo* info = Settings();
  return info != nullptr ? HeldMusicVolume(info->GetInt(CStringUTF8(kVolume))) : 0;
}

// The smallest of the track count, kMusicTrackGroups and the groups found: 14 tracks in a package
// of 10 groups show 10. Tracks beyond that cannot be reached.
int32_t CExMusicModeObject::ShownTrackCount() const {
  return std::min(static_cast<int32_t>(std::min<size_t>(m_tracks.size(), kMusicTrackGroups)), m_groups);
}

// A fresh snapshot on each call. `unlocked` has one entry per shown track, so the searches for the
// next and previous track end at the last shown one.
MusicRoomView CExMusicModeObject::View() const {
  MusicRoomView room;
  room.playing = MusicPlaying();
  room.muted = SettingMute() != 0;
  room.current = m_current;
  const CVariableTable* table = Variables();
  const int32_t shown = ShownTrackCount();
  room.unlocked.resize(static_cast<size_t>(shown));
  for (int32_t n = 0; n < shown; ++n) {
    room.unlocked[static_cast<size_t>(n)] = IsTrackUnlocked(table, m_tracks[static_cast<size_t>(n)]);
  }
  return room;
}

CStringUTF8 CExMusicModeObject::HitTestElement(int32_t x, int32_t y) const {
  return CExCgModeObject::HitTestElement(m_package, x, y);
}

void CExMusicModeObject::LoadTracks() {
  CExExtra* menu = Menu();
  if (m_package != nullptr && menu != nullptr && menu->GetContainer() != nullptr) {
    m_package->NotifyObjects(menu->GetContainer());
  }
  m_groups = 0;
  // Counts "0", "1", "2" and so on up to the first gap; groups after a missing number are not
  // used.
  while (m_groups < kMusicTrackGroups && Find(CStringUTF8(std::to_string(m_groups))) != nullptr) {
    ++m_groups;
  }
  // Records the settings as already shown, so the first OnIdle does not take them for a change.
  m_shown_mute = SettingMute();
  m_shown_volume = SettingVolume();
  m_tracks = MusicTrackList(m_context.SoundDataDocument.get());
  m_current = -1;
  if (MusicPlaying()) {
    if (CAdvComicAudioManager* audio = Audio()) {
      const int32_t found = FindTrackByName(m_tracks, audio->GetCurrentMusicName());
      // Needs m_groups and m_tracks from above. Music that is not in the list, or lies beyond the
      // shown tracks, leaves the room without a current track.
      if (found >= 0 && found < ShownTrackCount()) m_current = found;
    }
  }
}

void CExMusicModeObject::ShowPercent(int32_t percent) {
  if (auto* slider = dynamic_cast<CSliderStyleObject*>(Find(CStringUTF8("slider")))) {
    slider->SetPercent(percent);
  }
}

void CExMusicModeObject::SetSliderVisible(bool visible, int32_t alpha) {
  if (CStyleObject* slider = Find(CStringUTF8("slider"))) {
    slider->SetVisible(visible ? 1 : 0);
    slider->SetAlpha(alpha);
  }
}

// Needs LoadTracks to have run. With fade_shown the elements start at alpha 0, and PlayShowAnime
// raises them to 255.
void CExMusicModeObject::ShowTracks(bool fade_shown) {
  for (const char* path : {"play", "prev", "next", "mute", "slider"}) {
    SetElementState(CStringUTF8(path), 0);
  }
  ShowPercent(SettingVolume());
  const int32_t a = fade_shown ? 0 : 255;
  for (const char* path : kControls) {
    if (CStyleObject* element = Find(CStringUTF8(path))) {
      element->SetVisible(1);
      element->SetAlpha(a);
    }
  }
  SetSliderVisible(SettingMute() != 1, a);
  // Hides each group first, so groups without a track stay off the screen.
  for (int32_t n = 0; n < m_groups; ++n) {
    if (CStyleObject* group = Find(CStringUTF8(std::to_string(n)))) group->SetVisible(0);
  }
  const CVariableTable* table = Variables();
  const int32_t shown = ShownTrackCount();
  for (int32_t n = 0; n < shown; ++n) {
    if (CStyleObject* group = Find(CStringUTF8(std::to_string(n)))) {
      group->SetVisible(1);
      group->SetAlpha(a);
    }
    IProfileJson* track = m_tracks[static_cast<size_t>(n)];
    // A locked track keeps its visible group, but its name and face are not set here.
    if (!IsTrackUnlocked(table, track)) continue;
    SetText(CStringUTF8(std::to_string(n) + ":name"), TrackText(track, "title"));
    SetFace(TrackButton(n), 0);
    if (n == m_current) {
      // Face 2 marks the track being played, as MusicElementState does; ShowTrackInfo then fills
      // in the texts and times.
      SetFace(TrackButton(n), 2);
      ShowTrackInfo(n);
    }
  }
}

void CExMusicModeObject::SetText(const CStringUTF8& path, const CStringUTF8& text) {
  // A path that is missing or is no text area is ignored without an error.
  auto* area = dynamic_cast<CTextAreaStyleObject*>(Find(path));
  if (area == nullptr) return;
  area->SetPreviousLength(0);
  area->SetText(text);
  area->SetSecondText(text);
  area->SetRefreshMode(1);
}

// Takes one of three ways. If the container is already visible and no fade covers the screen, the
// elements fade in one by one. Under a covering fade everything is shown at full alpha at once.
// Otherwise the elements are set to full alpha and the container fades in as a whole.
void CExMusicModeObject::PlayShowAnime() {
  CExExtra* menu = Menu();
  render::CContainerSprite* container = menu != nullptr ? menu->GetContainer() : nullptr;
  const bool covered = IsFadeCovering();
  const uint32_t d = FadeTime(m_context);
  const int32_t shown = ShownTrackCount();
  bool any = false;
  if (!covered && container != nullptr && container->IsVisible()) {
    for (int32_t n = 0; n < shown; ++n) {
      CStyleObject* group = Find(CStringUTF8(std::to_string(n)));
      if (group == nullptr || !group->IsVisible()) continue;
      AddShowSteps(group, d, false);
      m_sync->AddSprite(group);
      any = true;
    }
    for (const char* path : kRoomElements) {
      if (CStyleObject* element = Find(CStringUTF8(path))) {
        AddShowSteps(element, d, true);
        m_sync->AddSprite(element);
        any = true;
      }
    }
    CStyleObject* slider = Find(CStringUTF8("slider"));
    if (slider != nullptr && slider->IsVisible()) {
      AddShowSteps(slider, d, true);
      m_sync->AddSprite(slider);
      any = true;
    }
    // RunSync is called only when a sprite was added to the synchroniser.
    if (any) RunSync();
    return;
  }
  // From here on the elements need full alpha themselves, since only the container, if anything,
  // will fade.
  for (int32_t n = 0; n < shown; ++n) {
    CStyleObject* group = Find(CStringUTF8(std::to_string(n)));
    if (group != nullptr && group->IsVisible()) group->SetAlpha(255);
  }
  for (const char* path : {"play", "prev", "next", "mute", "slider"}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) element->SetAlpha(255);
  }
  // Also the room's own background and texts: after leaving by a tab they
  // are hidden, and an opening straight into the room must show them.
  for (const char* path : {"base", "title", "base_time", "now_time"}) {
    if (CStyleObject* element = Find(CStringUTF8(path))) {
      element->SetVisible(1);
      element->SetAlpha(255);
    }
  }
  // The menu's own "base" belongs to another package, so the loop above does not reach it.
  if (menu != nullptr && menu->GetPackage() != nullptr) {
    if (CStyleObject* base = FindObjectByPath(CStringUTF8("base"), menu->GetPackage())) {
      base->SetVisible(1);
      base->SetAlpha(255);
    }
  }
  if (container == nullptr) return;
  // The covering fade hides the change, so an animation would not be seen.
  if (covered) {
    container->SetVisible(1);
    container->SetAlpha(255);
    return;
  }
  AddShowSteps(container, d, true);
  m_sync->AddSprite(container);
  RunSync();
}

// Fades out the elements and leaves the container visible. A mode opened next therefore finds a
// visible container, the case in which PlayShowAnime fades single elements.
void CExMusicModeObject::PlayHideAnime() {
  const uint32_t d = FadeTime(m_context);
  bool any = false;
  auto hide = [&](CStyleObject* element) {
    if (element == nullptr) return;
    AddHideSteps(element, d);
    m_sync->AddSprite(element);
    any = true;
  };
  const int32_t shown = ShownTrackCount();
  for (int32_t n = 0; n < shown; ++n) {
    CStyleObject* group = Find(CStringUTF8(std::to_string(n)));
    if (group != nullptr && group->IsVisible()) hide(group);
  }
  for (const char* path : kRoomElements) hide(Find(CStringUTF8(path)));
  CStyleObject* slider = Find(CStringUTF8("slider"));
  if (slider != nullptr && slider->IsVisible()) hide(slider);
  if (any) RunSync();
}

void CExMusicModeObject::ShowTime(const char* group, MusicTime time) {
  const std::string head(group);
  // A group without a number element of that name simply shows nothing for it.
  if (auto* minutes = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(head + ":min")))) {
    minutes->SetValue(time.minutes);
  }
  if (auto* seconds = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(head + ":sec")))) {
    seconds->SetValue(time.seconds);
  }
}

// Reads the length from channel 0, not from the track's data, so PlayTrack must start the music
// before calling it.
void CExMusicModeObject::ShowTrackInfo(int32_t track) {
  if (track < 0 || track >= static_cast<int32_t>(m_tracks.size())) return;
  SetText(CStringUTF8("title"), TrackText(m_tracks[static_cast<size_t>(track)], "distribution"));
  int32_t length = 0;
  if (MusicChannels() > 0) {
    if (CScriptVM* vm = Machine()) length = audio::CFuncMusic(*vm).ChannelQuery18(0);
  }
  ShowTime("base_time", MusicLengthTime(length));
  UpdatePlayTime();
  SetRedrawFlag();
}

void CExMusicModeObject::UpdatePlayTime() {
  int32_t length = 0;
  int32_t elapsed = 0;
  if (MusicChannels() > 0) {
    if (CScriptVM* vm = Machine()) {
      audio::CFuncMusic music(*vm);
      length = music.ChannelQuery18(0);
      elapsed = music.ChannelQuery17(0);
    }
  }
  // Without channels or a machine both values stay 0, and MusicPositionTime answers its default
  // time.
  ShowTime("now_time", MusicPositionTime(elapsed, length));
}

void CExMusicModeObject::SetElementState(const CStringUTF8& path, int32_t state) {
  if (path.str().empty()) return;
  // A hidden cursor gives no hover: neither help, sound nor face changes.
  if (state == 1 && !CursorShown()) return;
  // Called for every path, not just the tabs, because the menu also shows and hides the help text.
  // Base paths are finished with this call.
  if (CExExtra* menu = Menu()) menu->SetTabState(path.str(), state);
  if (IsBasePath(path.str())) return;
  // The view is rebuilt here, so callers must update m_current and the settings before asking for
  // a new state.
  const int32_t shown = MusicElementState(View(), path.str(), state);
  if (MusicStateSounds(path.str(), shown) && IsAdvPresentation(m_context)) {
    if (CScriptVM* vm = Machine()) audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
  }
  SetFace(path, shown);
}

int32_t CExMusicModeObject::GetSliderValue(int32_t x) const {
  CStyleObject* slider = Find(CStringUTF8("slider"));
  if (slider == nullptr) return 0;
  const render::SpriteRect& rect = slider->GetRect();
  int32_t left = rect.left;
  int32_t right = rect.right;
  // A grouped slider's rectangle is relative to its group, so the group's x is added before
  // comparing with the pointer: left 20 in a group at 300 becomes 320.
  if (slider->IsGrouped()) {
    if (CStyleObject* group = Find(slider->GetGroupName())) {
      const render::SpritePoint at = group->GetPosition();
      left += at.x;
      right += at.x;
    }
  }
  return SliderValueAt(x, left, right);
}

void CExMusicModeObject::ApplyMusicSettings() {
  CAdvComicAudioManager* audio = Audio();
  if (audio == nullptr) return;
  const bool mute = SettingMute() != 0;
  const int32_t channels = MusicChannels();
  // A channel count of 0 or less means all channels; otherwise the smaller number wins, so 3
  // configured out of 8 gives 3.
  const int32_t count =
      m_context.MusicChannelCount > 0 ? std::min(m_context.MusicChannelCount, channels) : channels;
  for (int32_t n = 0; n < count; ++n) {
    audio->SetMusicMute(mute, n);
    audio->UpdateMusicVolume(n);
  }
}

void CExMusicModeObject::SetVolumeFromPoint(int32_t x) {
  const int32_t v = GetSliderValue(x);
  if (CExSysInfo* info = Settings()) info->SetValue(CStringUTF8(kVolume), v);
  // Shows the value read back from the settings, not v, so the slider matches what is stored and
  // clamped.
  ShowPercent(SettingVolume());
  ApplyMusicSettings();
}

void CExMusicModeObject::PushResult(int32_t result) {
  if (CScriptVM* vm = Machine()) vm->PushInt(result);
}

// The order matters: the old track's face is reset while m_current still names it, the music
// starts before its length is read, and m_current changes before the controls are refreshed.
void CExMusicModeObject::PlayTrack(int32_t track) {
  if (track < 0 || track >= ShownTrackCount()) return;
  if (m_current >= 0) SetFace(TrackButton(m_current), 0);
  SetFace(TrackButton(track), 2);
  const CStringUTF8 file = TrackText(m_tracks[static_cast<size_t>(track)], "file");
  if (CAdvComicAudioManager* audio = Audio()) audio->PlayMusic(file, true, 0);
  ShowTrackInfo(track);
  m_current = track;
  // "play" too: it showed 4 (no track) or 0 (stopped) before.
  SetElementState(CStringUTF8("play"), 0);
  // Moving to another track can open or close the way to a neighbour, so both buttons are
  // evaluated again.
  SetElementState(CStringUTF8("prev"), 0);
  SetElementState(CStringUTF8("next"), 0);
  SetRedrawFlag();
}

// Handles press and release. A press acts on `path` and makes it the focus; a release ignores
// `path` and acts on m_focus, so the pointer may have moved in between.
void CExMusicModeObject::OnButtonEvent(int32_t x, int32_t, const CStringUTF8& path, uint8_t pressed) {
  m_held = pressed != 0;
  m_pointer_pressed = pressed != 0;
  if (pressed != 0) {
    const MusicRoomView room = View();
    // A track without a file to play is no button.
    const bool accepted =
        MusicPressAccepted(room, path.str()) &&
        !(IsTrackPath(path.str()) &&
          TrackText(m_tracks[static_cast<size_t>(LeadingNumber(path.str()))], "file").str().empty());
    if (!accepted) {
      // The release acts on focus: a press elsewhere (a tap, or a click
      // that moved the pointer in the same frame) must not leave the element
      // last pointed at to act.
      if (!(path == m_focus)) ForgetFocus();
      return;
    }
    // The slider jumps to the point as soon as it is pressed; OnIdle follows the pointer while it
    // is held.
    if (path.str() == "slider") SetVolumeFromPoint(x);
    if (CAdvComicAudioManager* audio = Audio()) audio->PlayPresetEffect1();
    m_focus = path;
    SetElementState(path, 2);
    SetRedrawFlag();
    return;
  }
  if (m_focus.str().empty()) return;
  const MusicRelease action = MusicReleaseAction(View(), m_focus.str());
  switch (action.kind) {
    case MusicRelease::kNothing:
      // Returning here keeps m_focus, whereas the cases that break clear it.
      return;
    case MusicRelease::kClearFocus:
      break;
    case MusicRelease::kResult:
      // The result goes on the value stack before the screen stops, so the resuming script finds
      // it there. For a tab it is the number of the mode chosen.
      PushResult(action.value);
      PlayHideAnime();
      SetRunning(false);
      return;
    case MusicRelease::kBack:
      CExCgModeObject::LeaveWithFade(*this);
      return;
    case MusicRelease::kPlayTrack: {
      const CStringUTF8 file = TrackText(m_tracks[static_cast<size_t>(action.value)], "file");
      // Checked again because "prev", "next" and "play" reach tracks whose file the press did not
      // test.
      if (file.str().empty()) return;
      PlayTrack(action.value);
      break;
    }
    case MusicRelease::kSlider:
      SetVolumeFromPoint(x);
      SetRedrawFlag();
      break;
    case MusicRelease::kToggleMute: {
      const int32_t mute = SettingMute() == 0 ? 1 : 0;
      if (CExSysInfo* info = Settings()) info->SetValue(CStringUTF8(kMute), mute);
      // m_shown_mute is left alone on purpose of the flow: the next OnIdle sees the difference and
      // refreshes the face of "mute".
      SetSliderVisible(SettingMute() == 0, 255);
      ApplyMusicSettings();
      SetRedrawFlag();
      break;
    }
    case MusicRelease::kStop:
      if (CScriptVM* vm = Machine()) audio::CFuncMusic(*vm).Stop(0, true);
      // m_current stays set after a stop, so "play" can start the same track again.
      ShowTrackInfo(m_current);
      break;
  }
  // With the focus empty, the next OnIdle treats the element under the pointer as newly entered
  // and gives it its hover face.
  m_focus = CStringUTF8();
}

void CExMusicModeObject::ForgetFocus() {
  if (!m_focus.str().empty()) SetElementState(m_focus, 0);
  m_focus = CStringUTF8();
}

// The decide key acts on whatever lies under the pointer, which is why OnArrow moves the pointer
// and not a separate selection.
void CExMusicModeObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(at.x, at.y, HitTestElement(at.x, at.y), pressed);
}

void CExMusicModeObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(x, y, HitTestElement(x, y), pressed);
}

void CExMusicModeObject::OnCancel(uint8_t pressed) { CExCgModeObject::SharedCancel(*this, pressed); }

void CExMusicModeObject::OnMouseWheel(int32_t) { CExCgModeObject::SharedMouseWheel(); }

void CExMusicModeObject::OnIdle() {
  if (MusicPlaying()) {
    UpdatePlayTime();
    SetRedrawFlag();
  } else if (m_playing_at_start) {
    UpdatePlayTime();
    m_playing_at_start = false;
  }
  const int32_t mute = SettingMute();
  // Compares with the value last shown, so changes made outside the room are picked up as well as
  // the room's own toggle.
  if (mute != m_shown_mute) {
    SetElementState(CStringUTF8("mute"), 0);
    m_shown_mute = mute;
    SetSliderVisible(mute != 1, 255);
    SetRedrawFlag();
  }
  const int32_t volume = SettingVolume();
  if (volume != m_shown_volume) {
    ShowPercent(volume);
    m_shown_volume = volume;
    SetRedrawFlag();
  }
  const platform::Point at = LogicalPointer();
  // Hover changes only while nothing is held, so a pressed element keeps the focus until its
  // release even if the pointer leaves it.
  if (!m_held) {
    const CStringUTF8 name = HitTestElement(at.x, at.y);
    if (!(name == m_focus)) {
      if (!m_focus.str().empty()) SetElementState(m_focus, 0);
      m_focus = name;
      if (!name.str().empty()) SetElementState(name, 1);
      SetRedrawFlag();
    }
  } else if (m_pointer_pressed && m_focus.str() == "slider") {
    SetVolumeFromPoint(at.x);
    // Records the dragged volume as shown, so the comparison above does not repeat the update on
    // the next call.
    m_shown_volume = SettingVolume();
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

// Moves only the pointer. The focus follows in OnIdle once the key is released, because m_held
// suspends hover until then.
void CExMusicModeObject::OnArrow(ArrowKey key, uint8_t pressed) {
  m_held = pressed != 0;
  if (pressed == 0) return;
  const CStringUTF8 target = MusicArrowTarget(m_focus.str(), key, ShownTrackCount());
  if (target.str().empty()) return;
  // The pointer moves whatever "System:MouseMove" says.
  MovePointerToExtraTarget(Menu(), m_package, target);
}

bool CExMusicModeObject::Start() {
  // Read at the start so that OnIdle knows whether a final time update is due.
  m_playing_at_start = MusicPlaying();
  m_focus = CStringUTF8();
  m_held = false;
  m_pointer_pressed = false;
  CExCgModeObject::SharedStart(*this);
  return true;
}

void CExMusicModeObject::End() {
  CExPackageRunObject::End();
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  SetRunning(false);
}

// ---- CExMusicMode ----

CExMusicMode::CExMusicMode(TemplateContext& context) : m_context(context) {}

CExMusicMode::~CExMusicMode() = default;

void CExMusicMode::CreateObject(CStylePackage* package) {
  m_object = std::make_unique<CExMusicModeObject>(m_context, package);
}

// Null until CreateObject has run; IExtraObject::Run then pushes nothing.
CRunObject* CExMusicMode::GetRunObject() { return m_object.get(); }

void CExMusicMode::Open() {
  if (m_object == nullptr) return;
  // Read before the elements are prepared, as it decides whether they begin transparent or opaque.
  const bool fade_shown = IsFadeCovering();
  m_object->LoadTracks();
  m_object->ShowTracks(fade_shown);
  m_object->PlayShowAnime();
}

// ---- Registration ----

void RegisterMusicAndSceneModes(GameModeFactory& factory) {
  factory.Set(GameModeCell::kMusicMode, [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
    auto mode = std::make_unique<CExMusicMode>(args.context);
    CStylePackage* package = nullptr;
    // Without a menu the package stays null and the room object is still created, so its elements
    // are checked only when the menu's cell is already filled.
    if (args.manager.GetCellAs<CExExtra>(GameModeCell::kExtra) != nullptr) {
      package = RequireExtraPackage(args.context, CExMusicModeObject::kPackageName,
                                    MusicRoomElements(), CExExtra::kContainerFailed);
    }
    mode->CreateObject(package);
    return mode;
  });
  // Follows the same pattern as the music room; of the track-like groups only group 0 with its
  // button and thumbnail is required.
  factory.Set(GameModeCell::kSceneMode, [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
    auto mode = std::make_unique<CExSceneMode>(args.context);
    CStylePackage* package = nullptr;
    if (args.manager.GetCellAs<CExExtra>(GameModeCell::kExtra) != nullptr) {
      package = RequireExtraPackage(args.context, CExSceneModeObject::kPackageName,
                                    {"0:bt", "0:thumb"}, CExExtra::kContainerFailed);
    }
    mode->CreateObject(package);
    return mode;
  });
}

}  // namespace gamemode
