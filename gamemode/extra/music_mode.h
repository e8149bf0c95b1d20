#pragma once
// The music room, mode 2 of the extra menu. CExMusicMode opens the screen
// CExMusicModeObject on the package "extra_music" inside the menu's container:
// the sound data's tracks ("0" to "27", four a row), "play" (stop, or start
// the current track again), "prev"/"next" (nearest unlocked track, no wrap),
// "mute", "slider" (the music volume), the track's "title" and its length
// ("base_time") and position ("now_time") in minutes and seconds. Mute and
// volume go at once into "Sound:MusicMute" / "Sound:MusicVolume" and to every
// music channel; the music plays on after the screen ends. Results (integers
// on the value stack): 0 scene replay, 1 the CG gallery, -1 leave.
//
// The sound data: the root object's members in file order; a member's name is
// the lower-case base name the audio manager records, "file" the music to
// play, "title" and "distribution" texts, "flag" the Global flag that unlocks
// the track. Wrong types read as empty texts and locked tracks; tracks past the
// package's groups are never shown or looked up.
//
// The decisions below are pure functions so that they can be checked without
// drawing. Ownership: the template manager owns the mode; the mode owns its
// screen object (persistent on the run-object stack). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/extra/extra_data.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/play/play_screen_common.h"

class CProfileJsonDocument;
class CVariableTable;
class IProfileJson;

namespace gamemode {

class CExExtra;
class GameModeFactory;

// The package's track groups at most, and tracks a keyboard row.
inline constexpr int32_t kMusicTrackGroups = 28;
inline constexpr int32_t kMusicRowLength = 4;

// ---- Data ----
// The members of the sound data's root object in file order; empty without
// a document or when the root is no object.
std::vector<IProfileJson*> MusicTrackList(CProfileJsonDocument* sound_data);
// A track is unlocked when its Global flag reads other than 0.
bool IsTrackUnlocked(const CVariableTable* table, IProfileJson* track);
// A text member of a track ("file", "title", "distribution"); empty when the
// track is no object, the member is missing or no text.
CStringUTF8 TrackText(IProfileJson* track, const char* member);
// The first track named exactly `name` (byte for byte), or -1 (also for an
// empty name).
int32_t FindTrackByName(const std::vector<IProfileJson*>& tracks, const CStringUTF8& name);

// ---- Settings as the room uses them ----
// "Sound:MusicVolume" held to 0-100; "Sound:MusicMute" read as 0 or 1.
int32_t HeldMusicVolume(int32_t value);
int32_t HeldMusicMute(int32_t value);

// ---- Times ----
struct MusicTime {
  int32_t minutes = 0;
  int32_t seconds = 0;
  bool operator==(const MusicTime&) const = default;
};
// A length in ms as minutes and seconds (negative reads 0).
MusicTime MusicLengthTime(int32_t length_ms);
// The position on a loop of `length_ms`: the elapsed time modulo the length;
// a length of 0 (or less) shows 0:00.
MusicTime MusicPositionTime(int32_t elapsed_ms, int32_t length_ms);

// The slider's value for a point: x held to [left, right], 0 at the left edge,
// 100 at the right; 0 for a slider of no width.
int32_t SliderValueAt(int32_t x, int32_t left, int32_t right);

// ---- The room's rules ----
// What the rules read: whether music channel 0 plays, the mute, the current
// track and which of the shown tracks are unlocked.
struct MusicRoomView {
  bool playing = false;
  bool muted = false;
  int32_t current = -1;
  std::vector<bool> unlocked;

  bool IsUnlocked(int32_t track) const {
    return track >= 0 && track < static_cast<int32_t>(unlocked.size()) &&
           unlocked[static_cast<size_t>(track)];
  }
};

// The nearest unlocked track before (after) the current one; none without a
// current track or at the ends (no wrap).
std::optional<int32_t> PreviousUnlockedTrack(const MusicRoomView& room);
std::optional<int32_t> NextUnlockedTrack(const MusicRoomView& room);

// The state the room's own element at `path` shows when `requested` is asked
// ("base:" paths are the menu's and keep `requested`). "slider" takes the
// requested state.
int32_t MusicElementState(const MusicRoomView& room, std::string_view path, int32_t requested);
// Whether a shown state sounds the cursor-over sound (in "adv"): 1, or 3 on
// "play".
bool MusicStateSounds(std::string_view path, int32_t shown);
// Whether a press on `path` is accepted.
bool MusicPressAccepted(const MusicRoomView& room, std::string_view path);

// What a release does, judged by focus.
struct MusicRelease {
  enum Kind {
    kNothing,      // focus stays
    kClearFocus,   // another "base:" path: only focus is cleared
    kResult,       // push `value`, hide animation, end
    kBack,         // push -1, fade to black, end
    kPlayTrack,    // PlayTrack(`value`)
    kSlider,       // the volume from the point
    kToggleMute,
    kStop,         // stop channel 0, show the current track's info
  };
  Kind kind = kNothing;
  int32_t value = 0;
  bool operator==(const MusicRelease&) const = default;
};
MusicRelease MusicReleaseAction(const MusicRoomView& room, std::string_view focus);

// The element an arrow key moves the pointer to from focus, over `tracks`
// shown tracks; empty for none.
CStringUTF8 MusicArrowTarget(std::string_view focus, ArrowKey key, int32_t tracks);

// The elements the room cannot run without.
std::vector<std::string> MusicRoomElements();

// ---- The screen ----
class CExMusicModeObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "extra_music";

  CExMusicModeObject(TemplateContext& context, CStylePackage* package);
  ~CExMusicModeObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override { OnArrow(ArrowKey::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { OnArrow(ArrowKey::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { OnArrow(ArrowKey::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { OnArrow(ArrowKey::kRight, pressed); }
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnTouchDrag(int32_t x, int32_t y, uint8_t pressed) override { OnTap(x, y, pressed); }
  void OnMouseWheel(int32_t notches) override;

  // The opening's steps.
  void LoadTracks();
  void ShowTracks(bool fade_shown);
  void PlayShowAnime();
  void PlayHideAnime();
  void ShowTrackInfo(int32_t track);
  void UpdatePlayTime();
  void SetElementState(const CStringUTF8& path, int32_t state);
  void OnButtonEvent(int32_t x, int32_t y, const CStringUTF8& path, uint8_t pressed);
  void PlayTrack(int32_t track);
  bool HasPreviousTrack() const { return PreviousUnlockedTrack(View()).has_value(); }
  bool HasNextTrack() const { return NextUnlockedTrack(View()).has_value(); }
  int32_t GetSliderValue(int32_t x) const;
  void ApplyMusicSettings();

  // The rules' view of the room now.
  MusicRoomView View() const;
  // The tracks the package can show (at most its groups).
  int32_t ShownTrackCount() const;
  // The element under a logical point: this package, then the menu's.
  CStringUTF8 HitTestElement(int32_t x, int32_t y) const;

  // The menu the room sits in (default: the template manager's).
  void SetMenu(CExExtra* menu) { m_menu = menu; }
  CExExtra* Menu() const;

  const std::vector<IProfileJson*>& GetTracks() const { return m_tracks; }
  int32_t GetCurrentTrack() const { return m_current; }
  const CStringUTF8& GetFocus() const { return m_focus; }
  bool IsHeld() const { return m_held; }
  int32_t GetShownMute() const { return m_shown_mute; }
  int32_t GetShownVolume() const { return m_shown_volume; }
  bool WasPlayingAtStart() const { return m_playing_at_start; }

 private:
  void OnArrow(ArrowKey key, uint8_t pressed);
  // The old focus back to state 0, and no focus.
  void ForgetFocus();
  void SetVolumeFromPoint(int32_t x);
  void ShowPercent(int32_t percent);
  void SetSliderVisible(bool visible, int32_t alpha);
  void PushResult(int32_t result);
  bool MusicPlaying() const;
  int32_t SettingMute() const;
  int32_t SettingVolume() const;
  void SetText(const CStringUTF8& path, const CStringUTF8& text);
  void ShowTime(const char* group, MusicTime time);

  CExExtra* m_menu = nullptr;
  CStringUTF8 m_focus;
  bool m_held = false;
  bool m_pointer_pressed = false;
  bool m_playing_at_start = false;
  int32_t m_current = -1;
  int32_t m_shown_mute = 0;
  int32_t m_shown_volume = 0;
  int32_t m_groups = 0;
  std::vector<IProfileJson*> m_tracks;
};

class CExMusicMode : public ExModule, public IExtraObject {
 public:
  explicit CExMusicMode(TemplateContext& context);
  ~CExMusicMode() override;

  // The screen object on the package "extra_music" (null package in tests
  // without a registry).
  void CreateObject(CStylePackage* package);
  // Not a script function.
  void Execute(CScriptVM&, CScript&) override {}

  void Open() override;
  CRunObject* GetRunObject() override;
  CExMusicModeObject* GetScreen() const { return m_object.get(); }

 private:
  TemplateContext& m_context;
  std::unique_ptr<CExMusicModeObject> m_object;
};

// Whether the fade manager's fade sprite exists and is visible.
bool IsFadeCovering();
// Fades the screen to opaque black over the context's fade time and waits.
void FadeToBlack(const TemplateContext& context);

// The creators of the music room's and scene replay's cells, with their
// package checks (only when the real menu exists).
void RegisterMusicAndSceneModes(GameModeFactory& factory);

}  // namespace gamemode
