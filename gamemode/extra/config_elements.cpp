/*
 * Holds the option table of the configuration screen and derives from it which rows a page has,
 * where they sit, which help cell they show and how they look. Element paths are split at the
 * first colon, and most lookups filter the table by page and then compare either the whole path or
 * one of its halves. ConfigItemLook builds on FindConfigSwitch, which in turn walks
 * ConfigPageElements. Nothing here stores state: display flags and switch settings come in through
 * callbacks, and the typed sample advances only because the caller passes each returned
 * next_length back in. The remaining functions are plain arithmetic that holds stray input within
 * range.
 */
#include "gamemode/extra/config_elements.h"

#include <algorithm>
#include <string>

namespace gamemode {

namespace {

using K = ConfigKind;

// Without a colon, find gives npos and substr returns the whole path, so a bare group name is its
// own first part.
std::string_view FirstPart(std::string_view path) { return path.substr(0, path.find(':')); }

// Only the first colon splits. A path without one gives an empty second part, which callers must
// not mistake for a match.
std::string_view SecondPart(std::string_view path) {
  const size_t colon = path.find(':');
  return colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
}

// Rows of these kinds carry a bare group path, and their on-screen parts are children such as
// ":slider", so they are matched by first part instead of by whole path.
bool IsSliderKind(ConfigKind kind) {
  return kind == K::kSlider || kind == K::kSliderMute || kind == K::kSliderNoMute;
}

}  // namespace

// clang-format off
const std::array<ConfigElement, 44> kConfigElements = {{
    // page 0: system
    {0, 0, "adv_system:effect",     K::kSwitch,           "System:Effect",       "", 1,  9, -1, false},
    {0, 1, "adv_system:dialog",     K::kSwitch,           "System:Dialog",       "", 3, 10, -1, false},
    {0, 2, "adv_system:auto",       K::kSwitch,           "System:AutoSave",     "", 5, 21, -1, false},
    {0, 3, "adv_system:icon",       K::kSwitch,           "System:AutoSkipIcon", "", 7, 11, -1, false},
    {0, 4, "adv_system:continue",   K::kSwitch,           "System:Continue",     "", 9,  7, -1, false},
    {0, 5, "adv_system:screen",     K::kFullScreenSwitch, "System:FullScreen",   "", 2,  6, -1, false},
    {0, 6, "adv_system:mousehide",  K::kSwitch,           "System:MouseHide",    "", 4, 12, -1, false},
    {0, 7, "adv_system:mousemove",  K::kSwitch,           "System:MouseMove",    "", 6, 22, -1, false},
    {0, 8, "adv_system:shooting",   K::kSwitch,           "System:Shooting",     "", 8, 23, -1, false},
    // page 1: text
    {1, 0, "adv_textwnd",           K::kSlider,           "Text:WndAlpha",       "", 10, 24, -1, true},
    {1, 1, "adv_textspeed",         K::kSlider,           "Text:TextSpeed",      "", 11, 25, -1, true},
    {1, 2, "adv_autospeed",         K::kSlider,           "Text:AutoSpeed",      "", 12,  0, -1, true},
    {1, 3, "adv_text:readcolor",    K::kSwitch,           "Text:TextColor",      "", 13, 26, -1, false},
    {1, 4, "adv_text:allskip",      K::kSwitch,           "Text:TextAllSkip",    "", 14, 27, -1, false},
    {1, 5, "adv_text:onemes",       K::kSwitch,           "Text:TextSkip",       "", 15, 13, -1, false},
    {1, 6, "adv_text:skipcontinue", K::kSwitch,           "Text:SkipContinue",   "", 16, 28, -1, false},
    {1, 7, "adv_text:autocancel",   K::kSwitch,           "Text:AutoCancel",     "", 17, 29, -1, false},
    // page 2: sound
    {2, 0, "adv_master",     K::kSliderMute,   "Sound:MasterVolume",     "Sound:MasterMute",   18,  2, 30, false},
    {2, 1, "adv_voice",      K::kSliderMute,   "Sound:VoiceVolume",      "Sound:VoiceMute",    19,  3, 30, false},
    {2, 2, "adv_bgvoice",    K::kSliderMute,   "Sound:BGVoiceVolume",    "Sound:BGVoiceMute",  20, 31, 30, false},
    {2, 3, "adv_music",      K::kSliderMute,   "Sound:MusicVolume",      "Sound:MusicMute",    21,  4, 30, false},
    {2, 4, "adv_musicvoice", K::kSliderNoMute, "Sound:VoiceMusicVolume", "",                   22, 32, -1, false},
    {2, 5, "adv_movie",      K::kSliderMute,   "Sound:MovieVolume",      "Sound:MovieMute",    23, 33, 30, false},
    {2, 6, "adv_se",         K::kSliderMute,   "Sound:EffectVolume",     "Sound:EffectMute",   24,  5, 30, false},
    {2, 7, "adv_bgse",       K::kSliderMute,   "Sound:BGEffectVolume",   "Sound:BGEffectMute", 25, 34, 30, false},
    {2, 8, "adv_sysse",      K::kSliderMute,   "Sound:SystemVolume",     "Sound:SystemMute",   26, 35, 30, false},
    {2, 9, "adv_sound:voiceskip",  K::kSwitch, "Sound:VoiceCancel",      "",                   27, 36, -1, false},
    {2, 10, "adv_sound:musicvoice", K::kSwitch, "Sound:VoiceMusic",      "",                   28, 37, -1, false},
    {2, 11, "adv_sound:autovoice", K::kSwitch, "Sound:AutoVoice",        "",                   29, 38, -1, false},
    // page 3: comic (the adv twins' keys and flags; "comic:onemes" edits TextAllSkip)
    {3, 0, "comic_autospeed", K::kSlider,     "Text:AutoSpeed",     "",                 12, 0, -1, true},
    {3, 1, "comic_textwnd",   K::kSlider,     "Text:WndAlpha",      "",                 10, 1, -1, true},
    {3, 2, "comic_master",    K::kSliderMute, "Sound:MasterVolume", "Sound:MasterMute", 18, 2, 30, true},
    {3, 3, "comic_voice",     K::kSliderMute, "Sound:VoiceVolume",  "Sound:VoiceMute",  19, 3, 30, true},
    {3, 4, "comic_music",     K::kSliderMute, "Sound:MusicVolume",  "Sound:MusicMute",  21, 4, 30, true},
    {3, 5, "comic_se",        K::kSliderMute, "Sound:EffectVolume", "Sound:EffectMute", 24, 5, 30, true},
    {3, 6, "comic:screen",    K::kFullScreenSwitch, "System:FullScreen",   "", 2,  6, -1, false},
    {3, 7, "comic:continue",  K::kSwitch,     "System:Continue",     "",  9,  7, -1, false},
    {3, 8, "comic:pageanm",   K::kSwitch,     "Comic:PageAnime",     "", 30,  8, -1, false},
    {3, 9, "comic:effect",    K::kSwitch,     "System:Effect",       "",  1,  9, -1, false},
    {3, 10, "comic:dialog",   K::kSwitch,     "System:Dialog",       "",  3, 10, -1, false},
    {3, 11, "comic:icon",     K::kSwitch,     "System:AutoSkipIcon", "",  7, 11, -1, false},
    {3, 12, "comic:mousehide", K::kSwitch,    "System:MouseHide",    "",  4, 12, -1, false},
    {3, 13, "comic:onemes",   K::kSwitch,     "Text:TextAllSkip",    "", 15, 13, -1, false},
    {3, 14, "comic:voiceskip", K::kSwitch,    "Sound:VoiceCancel",   "", 27, 14, -1, false},
}};
// clang-format on

std::vector<const ConfigElement*> ConfigPageElements(int32_t page) {
  // The pointers lead into the constant table, so they outlive the returned vector. Table order is
  // kept and becomes slot order; a page without rows gives an empty vector.
  std::vector<const ConfigElement*> rows;
  for (const ConfigElement& row : kConfigElements) {
    if (row.page == page) rows.push_back(&row);
  }
  return rows;
}

// Compares whole paths, so "adv_master" finds its row but the child "adv_master:slider" gives
// null.
const ConfigElement* FindConfigElement(std::string_view path) {
  for (const ConfigElement& row : kConfigElements) {
    if (row.path == path) return &row;
  }
  return nullptr;
}

std::vector<std::string> ConfigRequiredElements() {
  std::vector<std::string> paths;
  for (std::string_view path : kConfigFrameElements) paths.emplace_back(path);
  for (std::string_view container : kConfigPageContainers) paths.emplace_back(container);
  for (const ConfigBaseButton& button : kConfigBaseButtons) paths.emplace_back(button.path);
  for (const ConfigElement& row : kConfigElements) {
    const std::string path(row.path);
    // Row paths and their children are added only once, while the three lists above go in
    // unchecked. The search is linear, which is cheap for a table this small.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    if (!IsSliderKind(row.kind)) continue;
    for (const char* child : {":slider", ":num"}) {
      if (std::find(paths.begin(), paths.end(), path + child) == paths.end()) paths.push_back(path + child);
    }
    // Only kSliderMute rows need the extra child: "adv_voice" yields ":slider", ":num" and
    // ":mute", while "adv_musicvoice" stops after ":num".
    if (row.kind == K::kSliderMute && std::find(paths.begin(), paths.end(), path + ":mute") == paths.end()) {
      paths.push_back(path + ":mute");
    }
  }
  return paths;
}

int32_t HoldConfigPercent(int32_t value) { return std::clamp(value, 0, 100); }

int32_t ConfigFirstPage(int32_t stored, bool comic) {
  // The presentation wins over the stored value. Outside it a stored 3 falls back to page 0, so
  // the comic page cannot be opened from the setting alone.
  if (comic) return kConfigPageComic;
  return stored >= kConfigPageSystem && stored <= kConfigPageSound ? stored : kConfigPageSystem;
}

std::vector<int32_t> ConfigSlots(int32_t page, const std::function<bool(int32_t flag)>& shown) {
  std::vector<int32_t> slots;
  int32_t next = 0;
  // A hidden row takes no number, so later rows move up. On page 0 with only flag 5 off, the first
  // four rows get 0, 1, -1, 2. The result stays parallel to ConfigPageElements(page).
  for (const ConfigElement* row : ConfigPageElements(page)) slots.push_back(shown(row->flag) ? next++ : -1);
  return slots;
}

std::optional<int32_t> ConfigHelpCell(std::string_view path, int32_t page) {
  if (path.empty()) return std::nullopt;
  const std::string_view first = FirstPart(path);
  const std::string_view second = SecondPart(path);
  // Base buttons give the same help on every page, so they are settled before the page's rows are
  // looked at. A bare "base" matches no button and has no help.
  if (first == "base") {
    for (const ConfigBaseButton& button : kConfigBaseButtons) {
      if (SecondPart(button.path) == second) return button.help;
    }
    return std::nullopt;
  }
  for (const ConfigElement* row : ConfigPageElements(page)) {
    if (IsSliderKind(row->kind)) {
      if (row->path != first) continue;
      // Mute is tested before help_all because the comic volume rows set both: "comic_master:mute"
      // must give 30, not the group's 2.
      if (second == "mute") return row->mute_help >= 0 ? std::optional<int32_t>(row->mute_help) : std::nullopt;
      // With help_all, "adv_textspeed:num" gives 25; without it, "adv_master:slider" gives 2 and
      // "adv_master:num" gives none.
      if (row->help_all || second == "slider") return row->help;
      return std::nullopt;
    }
    // Switches: pages 0 to 2 by the second part, the comic page by the whole path.
    if (page == kConfigPageComic ? row->path == path : SecondPart(row->path) == second) return row->help;
  }
  return std::nullopt;
}

const ConfigElement* FindConfigSwitch(std::string_view path, int32_t page, bool& mute) {
  // Cleared first so that a miss, or a plain switch, never leaves the caller with an old value.
  mute = false;
  for (const ConfigElement* row : ConfigPageElements(page)) {
    if (page == kConfigPageSystem || page == kConfigPageText) {
      if (IsSliderKind(row->kind)) continue;
      // The first part is ignored on these two pages, so the second part must be unique among a
      // page's switches. An empty one never matches.
      if (SecondPart(row->path) == SecondPart(path) && !SecondPart(path).empty()) return row;
      continue;
    }
    // Here "adv_voice:mute" returns the adv_voice row with mute set, whereas "adv_voice:slider"
    // and "adv_musicvoice:mute" return null.
    if (!IsSliderKind(row->kind)) {
      if (row->path == path) return row;
    } else if (row->kind == K::kSliderMute && FirstPart(path) == row->path && SecondPart(path) == "mute") {
      mute = true;
      return row;
    }
  }
  return nullptr;
}

ConfigLook ConfigItemLook(std::string_view path, int32_t event, int32_t page, bool in_game,
                          bool adv, const std::function<bool(const ConfigElement&, bool mute)>& is_on) {
  // The event number doubles as the starting look; the cases below override it only where a button
  // or switch has a state of its own.
  ConfigLook look{event, false};
  if (path == "base:title") {
    // Outside a game the title button keeps look 3 whatever the pointer does, and makes no hover
    // sound.
    if (!in_game) return {3, false};
  } else if (FirstPart(path) == "base") {
    for (const ConfigBaseButton& button : kConfigBaseButtons) {
      // The tab of the open page stays at 2 for every event, so pointing at it neither changes it
      // nor sounds.
      if (button.path == path && button.tab_page >= 0 && button.tab_page == page) return {2, false};
    }
  } else {
    bool mute = false;
    // A switch that is on swaps the rest and pressed looks: event 0 gives 2 and event 2 gives 0.
    // Hover stays 1, and a switch that is off keeps the event's look.
    if (const ConfigElement* row = FindConfigSwitch(path, page, mute); row != nullptr && is_on(*row, mute)) {
      if (look.state == 0) return {2, false};
      if (look.state == 2) return {0, false};
    }
  }
  look.hover_sound = look.state == 1 && adv;
  return look;
}

int32_t ConfigSliderPercent(int32_t left, int32_t right, int32_t x) {
  // 64-bit arithmetic keeps the subtractions and the multiplication by 100 from overflowing. With
  // left 100, right 300 and x 151, d is 51 and the result is 25, rounded down.
  const int64_t w = int64_t{right} - left;
  // Must come before the clamp and the division: clamp needs an upper bound no lower than 0, and a
  // zero width would divide by zero.
  if (w <= 0) return 0;
  const int64_t d = std::clamp<int64_t>(int64_t{x} - left, 0, w);
  return static_cast<int32_t>(d * 100 / w);
}

uint32_t ConfigSampleInterval(int32_t base_ms, int32_t speed) {
  const uint32_t held = static_cast<uint32_t>(HoldConfigPercent(speed));
  // Base 80 at speed 25 gives 80 * 75 / 100 = 60. Speed 100 gives 0, which OnIdle treats as due on
  // every step. base_ms must not be negative, since the conversion would make it huge.
  return static_cast<uint32_t>(base_ms) * (100u - held) / 100u;
}

int32_t ConfigWindowAlpha(int32_t percent) {
  const float v = static_cast<float>(HoldConfigPercent(percent));
  // The percentage works as transparency: 0 gives 255, 50 gives 127 (127.5 cut down) and 100 gives
  // 0.
  return static_cast<int32_t>((100.0f - v) / 100.0f * 255.0f);
}

// The length is both a character count and a state. Below full speed it runs 0 to 9 as growing
// prefixes, 10 holds, 11 empties, then it starts again at 0.
ConfigSampleStep NextConfigSampleStep(int32_t speed, int32_t length) {
  ConfigSampleStep step;
  if (HoldConfigPercent(speed) == 100) {
    step.show = ConfigSampleStep::kWhole;
    // Full speed leaves the length untouched, so typing resumes where it stood once the speed is
    // lowered.
    step.next_length = length;
  } else if (length == kConfigSampleHold) {
    // show stays kNothing, so the finished sample remains on display during the pause.
    step.hold = true;
    step.next_length = kConfigSampleClear;
  } else if (length == kConfigSampleClear) {
    step.show = ConfigSampleStep::kEmpty;
    // The hold step replaced the typing interval, so it has to be computed again before the next
    // round.
    step.retime = true;
    step.next_length = 0;
  } else {
    step.show = ConfigSampleStep::kPrefix;
    // A stray length is pulled back into the cycle: 50 shows 9 characters and moves on to 10, and
    // -3 shows none and moves on to 1.
    step.chars = std::clamp(length, 0, kConfigSampleChars);
    step.next_length = step.chars + 1;
  }
  return step;
}

std::string_view Utf8Prefix(std::string_view text, int32_t chars) {
  size_t at = 0;
  for (int32_t n = 0; n < chars && at < text.size(); ++n) {
    // Steps over the lead byte, then the loop below skips continuation bytes (10xxxxxx), so valid
    // text is never cut inside a character. Two characters of the sample take 6 bytes.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  // A view into the caller's text, which must outlive it. A count of zero or less gives an empty
  // view, and one past the end gives the whole text.
  return text.substr(0, at);
}

ConfigSoundGroup ConfigSoundGroupOf(std::string_view group) {
  using G = ConfigSoundGroup;
  struct Name {
    std::string_view name;
    G group;
  };
  static constexpr Name kNames[] = {
      {"adv_master", G::kMaster},     {"comic_master", G::kMaster}, {"adv_voice", G::kVoice},
      {"comic_voice", G::kVoice},     {"adv_bgvoice", G::kBgVoice}, {"adv_music", G::kMusic},
      {"comic_music", G::kMusic},     {"adv_musicvoice", G::kMusicVoice}, {"adv_movie", G::kMovie},
      {"adv_se", G::kEffect},         {"comic_se", G::kEffect},     {"adv_bgse", G::kBgEffect},
      {"adv_sysse", G::kSystem},
  };
  // Takes the bare group name, so a caller holding "adv_se:slider" must cut it at the colon first
  // or it gets kNone. An adv name and its comic twin lead to the same group.
  for (const Name& name : kNames) {
    if (name.name == group) return name.group;
  }
  return G::kNone;
}

}  // namespace gamemode
