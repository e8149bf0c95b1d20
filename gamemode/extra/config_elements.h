#pragma once
// The configuration screen's vocabulary, as constant data: the four pages,
// every option with its kind, setting key(s), display flag and help cells,
// the "base" buttons, the sound groups and their channels, and the small
// rules that need no sprites (slot placement, help cells, looks, the slider,
// text-speed and window-alpha arithmetic, the value sanitizers).
//
// The screen object (gamemode/extra/config.h) reads these tables; so do the
// control handling, the idle step and the keyboard walks, which find an
// element's row here by its path. Main thread or any: everything is pure.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace gamemode {

// Pages.
inline constexpr int32_t kConfigPageSystem = 0;
inline constexpr int32_t kConfigPageText = 1;
inline constexpr int32_t kConfigPageSound = 2;
inline constexpr int32_t kConfigPageComic = 3;
inline constexpr int32_t kConfigPageCount = 4;

// What an option is.
enum class ConfigKind : int32_t {
  kSwitch,            // a flag key; on shows 2 at rest
  kFullScreenSwitch,  // "on" read from the main window (maximised, not minimised)
  kSlider,            // ":slider" and ":num" on a 0..100 key
  kSliderMute,        // a slider group with a ":mute" switch for its mute key
  kSliderNoMute,      // the sound page's "adv_musicvoice": its slider always shown
};

// One option of a page. `flag` is the display flag n (template argument
// 18 + n). Help: a switch shows `help`; a slider group shows `help` on
// every child (`help_all`) or on ":slider" only, with `mute_help` on ":mute"
// (-1 for none).
struct ConfigElement {
  int32_t page;
  int32_t order;
  std::string_view path;
  ConfigKind kind;
  std::string_view key;
  std::string_view mute_key;
  int32_t flag;
  int32_t help;
  int32_t mute_help;
  bool help_all;
};

// Every option, page by page in slot order (9, 8, 12 and 15 rows).
extern const std::array<ConfigElement, 44> kConfigElements;
// The rows of one page, in slot order.
std::vector<const ConfigElement*> ConfigPageElements(int32_t page);
inline constexpr std::array<int32_t, kConfigPageCount> kConfigSlotCounts = {9, 8, 12, 15};
// The row whose path is `path` (the group path for a slider group), or null.
const ConfigElement* FindConfigElement(std::string_view path);

// Each page's container and its tab ("" for the comic page).
inline constexpr std::array<std::string_view, kConfigPageCount> kConfigPageContainers = {
    "adv_system", "adv_text", "adv_sound", "comic"};
inline constexpr std::array<std::string_view, kConfigPageCount> kConfigPageTabs = {
    "base:system", "base:text", "base:sound", ""};

// The "base" buttons: a tab's page (-1 for the command buttons) and help cell.
struct ConfigBaseButton {
  std::string_view path;
  int32_t tab_page;
  int32_t help;
};
inline constexpr std::array<ConfigBaseButton, 6> kConfigBaseButtons = {{
    {"base:system", kConfigPageSystem, 18},
    {"base:text", kConfigPageText, 19},
    {"base:sound", kConfigPageSound, 20},
    {"base:default", -1, 15},
    {"base:title", -1, 16},
    {"base:back", -1, 17},
}};

// Elements outside the option rows that the screen relies on.
inline constexpr std::array<std::string_view, 8> kConfigFrameElements = {
    "base", "help", "help:string", "bg_base", "bg_text", "adv_wnd", "adv_wnd:base", "adv_wnd:text"};
// Every path the package must hold: the frame, the containers, the base
// buttons, each option (and a slider group's ":slider", ":num", ":mute").
std::vector<std::string> ConfigRequiredElements();

// The text-speed sample.
inline constexpr const char kConfigSampleText[] = "メッセージサンプル";
inline constexpr int32_t kConfigSampleChars = 9;
inline constexpr int32_t kConfigSampleHold = 10;   // the whole sample shown: hold 500 ms
inline constexpr int32_t kConfigSampleClear = 11;  // the window emptied next
inline constexpr uint32_t kConfigSampleHoldMs = 500;

// ---- Rules ----

// A percentage from the settings held to 0..100; a mute or switch read as 0 or 1.
int32_t HoldConfigPercent(int32_t value);
inline bool ConfigFlagOn(int32_t value) { return value != 0; }
// "Config:Page" as a page to open: 3 in the comic presentation, else the
// stored page when it is 0..2, else 0.
int32_t ConfigFirstPage(int32_t stored, bool comic);

// The slot each row of the page takes (-1: hidden, no slot), with `shown`
// telling whether display flag n is set.
std::vector<int32_t> ConfigSlots(int32_t page, const std::function<bool(int32_t flag)>& shown);

// The help cell of a hovered path on a page, or none.
std::optional<int32_t> ConfigHelpCell(std::string_view path, int32_t page);

// The switch a path names on a page for its on/off look: page 0 and 1 by the
// path's second part, pages 2 and 3 by the whole path (a switch or a slider
// group's ":mute"). `mute` tells which key of the row the path edits.
const ConfigElement* FindConfigSwitch(std::string_view path, int32_t page, bool& mute);

// The look an element takes for a pointer event (0 left, 1 entered, 2
// pressed), and whether the hover sound plays. `is_on(row, mute)` reads a
// switch's setting (the window state for a full-screen switch).
struct ConfigLook {
  int32_t state = 0;
  bool hover_sound = false;
};
ConfigLook ConfigItemLook(std::string_view path, int32_t event, int32_t page, bool in_game,
                          bool adv, const std::function<bool(const ConfigElement&, bool mute)>& is_on);

// A slider's percentage for a logical x over [left, right): 0 left of it,
// 100 at or right of the right edge; 0 for a slider without width.
int32_t ConfigSliderPercent(int32_t left, int32_t right, int32_t x);
// The sample's character interval: base * (100 - speed) / 100, speed held to 0..100.
uint32_t ConfigSampleInterval(int32_t base_ms, int32_t speed);
// The sample window's alpha for "Text:WndAlpha" (held to 0..100).
int32_t ConfigWindowAlpha(int32_t percent);

// One step of the typed sample.
struct ConfigSampleStep {
  enum Show { kWhole, kPrefix, kEmpty, kNothing } show = kNothing;
  int32_t chars = 0;          // kPrefix: how many characters
  int32_t next_length = 0;    // the new sample length
  bool hold = false;          // the interval becomes 500 ms
  bool retime = false;        // the interval is computed again
};
ConfigSampleStep NextConfigSampleStep(int32_t speed, int32_t length);
// The first `chars` characters of UTF-8 `text`.
std::string_view Utf8Prefix(std::string_view text, int32_t chars);

// ---- Sound groups ----
enum class ConfigSoundGroup : int32_t {
  kNone,
  kMaster,
  kVoice,
  kBgVoice,
  kMusic,
  kMusicVoice,
  kMovie,
  kEffect,
  kBgEffect,
  kSystem,
};
// "adv_master" ... "adv_sysse" and the comic twins ("comic_master",
// "comic_voice", "comic_music", "comic_se"); kNone for another name.
ConfigSoundGroup ConfigSoundGroupOf(std::string_view group);

}  // namespace gamemode
