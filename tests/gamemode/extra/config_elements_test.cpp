// The configuration screen's rules that need no sprites: help cells, looks,
// slot placement, the slider, sample and alpha arithmetic, the sanitizers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gamemode/extra/config_elements.h"

namespace {

using namespace gamemode;

// Walks the table page by page and checks that a row's stored order equals its index there.
// ConfigSlots returns its result in that same order, so a row moved without renumbering would
// shift the slots of its neighbours.
TEST(ConfigElements, TableHoldsEveryPageInSlotOrderWithDistinctPaths) {
  // Declared outside the page loop, so a path repeated on two different pages fails just like one
  // repeated within a page.
  std::set<std::string_view> paths;
  for (int32_t page = 0; page < kConfigPageCount; ++page) {
    const auto rows = ConfigPageElements(page);
    // An assertion rather than an expectation: a wrong row count ends the test here instead of
    // adding a run of follow-on order failures.
    ASSERT_EQ(static_cast<int32_t>(rows.size()), kConfigSlotCounts[page]);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]->order, static_cast<int32_t>(i)) << rows[i]->path;
      EXPECT_TRUE(paths.insert(rows[i]->path).second) << rows[i]->path;
      EXPECT_GE(rows[i]->flag, 1);
      EXPECT_LE(rows[i]->flag, 30);
    }
  }
  // The comic twins edit the adv keys; "comic:onemes" edits the skip-all key.
  EXPECT_EQ(FindConfigElement("comic:onemes")->key, "Text:TextAllSkip");
  EXPECT_EQ(FindConfigElement("adv_text:onemes")->key, "Text:TextSkip");
  EXPECT_EQ(FindConfigElement("comic_music")->mute_key, "Sound:MusicMute");
  EXPECT_EQ(FindConfigElement("comic_textwnd")->flag, FindConfigElement("adv_textwnd")->flag);
}

// The list is copied into a set, which drops duplicates; equal sizes therefore prove that no path
// is listed twice.
TEST(ConfigElements, RequiredElementsNameEveryChildOnce) {
  const std::vector<std::string> paths = ConfigRequiredElements();
  const std::set<std::string> unique(paths.begin(), paths.end());
  EXPECT_EQ(unique.size(), paths.size());
  for (const char* path : {"help", "help:string", "bg_base", "bg_text", "adv_wnd:base", "adv_wnd:text",
                           "base:back", "adv_master:mute", "adv_musicvoice:num", "comic_se:slider"}) {
    EXPECT_TRUE(unique.count(path)) << path;
  }
  // Not every group has the same children: adv_musicvoice has a num and a slider but no mute, so a
  // mute must not be demanded of it.
  EXPECT_FALSE(unique.count("adv_musicvoice:mute"));
  EXPECT_FALSE(unique.count("adv_textwnd:mute"));
}

// The cell depends on the path and the page together. Tabs under "base:" answer on whichever page
// is asked, while other elements answer on their own page only: "adv_master:slider" gives 2 on
// page 2 and nothing on page 0. Comic twins share the adv cell, as "adv_se:slider" and
// "comic_se:slider" both give 5.
TEST(ConfigElements, HelpCells) {
  struct Case {
    const char* path;
    int32_t page;
    int32_t cell;  // -1: none
  };
  const Case cases[] = {
      {"base:title", 0, 16},         {"base:system", 2, 18},        {"base:text", 3, 19},
      {"base:sound", 1, 20},         {"base:default", 0, 15},       {"base:back", 3, 17},
      {"adv_system:effect", 0, 9},   {"adv_system:screen", 0, 6},   {"adv_system:shooting", 0, 23},
      {"adv_textwnd:slider", 1, 24}, {"adv_textwnd:num", 1, 24},    {"adv_autospeed:num", 1, 0},
      {"adv_text:onemes", 1, 13},    {"adv_text:autocancel", 1, 29},
      {"adv_master:slider", 2, 2},   {"adv_master:num", 2, -1},     {"adv_master:mute", 2, 30},
      {"adv_musicvoice:slider", 2, 32}, {"adv_se:slider", 2, 5},    {"adv_sysse:slider", 2, 35},
      {"adv_sound:voiceskip", 2, 36}, {"adv_sound:autovoice", 2, 38},
      {"comic_autospeed:slider", 3, 0}, {"comic_autospeed:num", 3, 0}, {"comic_textwnd:num", 3, 1},
      {"comic_se:slider", 3, 5},     {"comic_master:mute", 3, 30},  {"comic:voiceskip", 3, 14},
      {"comic:onemes", 3, 13},       {"comic:pageanm", 3, 8},
      // Elements of another page, unknown paths and nothing: no cell.
      {"adv_master:slider", 0, -1},  {"adv_system:effect", 3, -1},  {"bg_base", 0, -1},
      {"", 0, -1},                   {"base:nothing", 0, -1},
  };
  for (const Case& c : cases) {
    // An absent cell is folded into -1 so that one integer column can hold both outcomes; 0 is a
    // real cell and can't serve as the marker.
    const std::optional<int32_t> cell = ConfigHelpCell(c.path, c.page);
    EXPECT_EQ(cell.value_or(-1), c.cell) << c.path << " on page " << c.page;
  }
}

TEST(ConfigElements, ItemLooks) {
  // What reads as on: the settings the test names.
  std::set<std::string> on;
  // Captures the set by reference, so it answers for whichever case was loaded last. The mute
  // argument picks between the row's two keys, which lets a group's mute light up independently of
  // its value.
  auto is_on = [&](const ConfigElement& row, bool mute) {
    return on.count(std::string(mute ? row.mute_key : row.key)) != 0;
  };
  struct Case {
    const char* name;
    const char* path;
    // 0 is the pointer leaving, 1 hovering, 2 pressing. A press gives the resting look of the
    // opposite setting: a switch that is off shows 2, one that is on shows 0.
    int32_t event;
    int32_t page;
    bool in_game;
    // Hover sound follows this and not the page alone: "back hovered" sounds on page 3 with it
    // true, while "comic hover" on the same page with it false stays silent.
    bool adv;
    std::set<std::string> on;
    // 0 is at rest and off, 1 hovered, 2 on or the current tab, 3 the title button without a game.
    // States 2 and 3 hold under hover too for those tabs, and then no sound plays.
    int32_t state;
    bool sound;
  };
  const Case cases[] = {
      {"switch off, left", "adv_system:auto", 0, 0, true, true, {}, 0, false},
      {"switch off, hover", "adv_system:auto", 1, 0, true, true, {}, 1, true},
      {"switch off, press", "adv_system:auto", 2, 0, true, true, {}, 2, false},
      {"switch on, left", "adv_system:auto", 0, 0, true, true, {"System:AutoSave"}, 2, false},
      {"switch on, hover", "adv_system:auto", 1, 0, true, true, {"System:AutoSave"}, 1, true},
      {"switch on, press", "adv_system:auto", 2, 0, true, true, {"System:AutoSave"}, 0, false},
      {"full screen on", "adv_system:screen", 0, 0, true, true, {"System:FullScreen"}, 2, false},
      {"text switch on", "adv_text:readcolor", 0, 1, true, true, {"Text:TextColor"}, 2, false},
      {"mute on, left", "adv_voice:mute", 0, 2, true, true, {"Sound:VoiceMute"}, 2, false},
      {"mute on, press", "adv_voice:mute", 2, 2, true, true, {"Sound:VoiceMute"}, 0, false},
      {"slider keeps its state", "adv_voice:slider", 0, 2, true, true, {"Sound:VoiceVolume"}, 0, false},
      {"sound switch on", "adv_sound:voiceskip", 0, 2, true, true, {"Sound:VoiceCancel"}, 2, false},
      {"comic onemes reads all-skip", "comic:onemes", 0, 3, true, false, {"Text:TextAllSkip"}, 2, false},
      {"comic onemes ignores skip", "comic:onemes", 0, 3, true, false, {"Text:TextSkip"}, 0, false},
      {"comic mute", "comic_music:mute", 0, 3, true, false, {"Sound:MusicMute"}, 2, false},
      {"comic hover: no sound", "comic:effect", 1, 3, true, false, {}, 1, false},
      {"title without a game", "base:title", 1, 0, false, true, {}, 3, false},
      {"title without a game, left", "base:title", 0, 0, false, true, {}, 3, false},
      {"title in a game", "base:title", 1, 0, true, true, {}, 1, true},
      {"current tab hovered", "base:text", 1, 1, true, true, {}, 2, false},
      {"current tab left", "base:text", 0, 1, true, true, {}, 2, false},
      {"other tab hovered", "base:sound", 1, 1, true, true, {}, 1, true},
      {"back hovered", "base:back", 1, 3, true, true, {}, 1, true},
  };
  for (const Case& c : cases) {
    // Must come before the call, because is_on reads the outer set and not the case's own field.
    on = c.on;
    const ConfigLook look = ConfigItemLook(c.path, c.event, c.page, c.in_game, c.adv, is_on);
    EXPECT_EQ(look.state, c.state) << c.name;
    EXPECT_EQ(look.hover_sound, c.sound) << c.name;
  }
}

TEST(ConfigElements, DisabledOptionsTakeNoSlot) {
  // Full screen (flag 2) off: mouse hide takes slot 5, the last slot stays free.
  const std::vector<int32_t> slots = ConfigSlots(0, [](int32_t flag) { return flag != 2; });
  // The index is the element's order and the value its slot, -1 when disabled. Flag 2 sits at
  // index 5, so elements 6, 7 and 8 each move down by one to slots 5, 6 and 7.
  EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 4, -1, 5, 6, 7}));
  // Shooting (8) off as well.
  EXPECT_EQ(ConfigSlots(0, [](int32_t flag) { return flag != 2 && flag != 8; }),
            (std::vector<int32_t>{0, 1, 2, 3, 4, -1, 5, 6, -1}));
  EXPECT_EQ(ConfigSlots(2, [](int32_t) { return false; }), std::vector<int32_t>(12, -1));
}

// Out-of-range values fall back to page 0 instead of being clamped to the nearest page: a stored 3
// gives 0, not 2. In comic mode the stored value is ignored and the page is 3.
TEST(ConfigElements, FirstPageIsHeldToThePagesWithTabs) {
  struct Case {
    int32_t stored;
    bool comic;
    int32_t page;
  };
  for (const Case& c : {Case{0, false, 0}, Case{1, false, 1}, Case{2, false, 2}, Case{3, false, 0},
                        Case{7, false, 0}, Case{-1, false, 0}, Case{1, true, 3}, Case{7, true, 3}}) {
    EXPECT_EQ(ConfigFirstPage(c.stored, c.comic), c.page) << c.stored << " " << c.comic;
  }
}

TEST(ConfigElements, SliderPercent) {
  // A slider over [100, 200).
  struct Case {
    int32_t left, right, x, percent;
  };
  // At x 125 the result is (125 - 100) * 100 / 100 = 25. The last two cases have an empty and an
  // inverted range; they give 0 even at x 150, past the right edge, so that check has to win over
  // the clamp to 100 and avoids dividing by zero.
  for (const Case& c : {Case{100, 200, 40, 0}, Case{100, 200, 100, 0}, Case{100, 200, 125, 25},
                        Case{100, 200, 199, 99}, Case{100, 200, 200, 100}, Case{100, 200, 900, 100},
                        Case{100, 100, 150, 0}, Case{100, 90, 95, 0}}) {
    EXPECT_EQ(ConfigSliderPercent(c.left, c.right, c.x), c.percent) << c.left << ".." << c.right << " @" << c.x;
  }
}

TEST(ConfigElements, SampleIntervalAndWindowAlphaAreHeld) {
  // The first argument is the interval at speed 0, shortened by the percentage: 40 * (100 - 50) /
  // 100 = 20. The result is unsigned, so an unclamped 150 would turn -20 into a huge wait.
  EXPECT_EQ(ConfigSampleInterval(40, 50), 20u);
  EXPECT_EQ(ConfigSampleInterval(40, 100), 0u);
  EXPECT_EQ(ConfigSampleInterval(40, 0), 40u);
  // A stored 1.5 reads as 150: held at 100, not wrapped to a frozen sample.
  EXPECT_EQ(ConfigSampleInterval(40, 150), 0u);
  EXPECT_EQ(ConfigSampleInterval(40, -20), 40u);
  struct Case {
    int32_t percent, alpha;
  };
  // Alpha is the inverse of the percentage, truncated once at the end: 255 * 70 / 100 = 178.5
  // becomes 178. Computing 255 - 255 * 30 / 100 in integers would give 179 instead.
  for (const Case& c : {Case{0, 255}, Case{30, 178}, Case{50, 127}, Case{100, 0}, Case{250, 0}, Case{-3, 255}}) {
    EXPECT_EQ(ConfigWindowAlpha(c.percent), c.alpha) << c.percent;
  }
}

TEST(ConfigElements, SampleCycle) {
  // From a fresh visit: 0..9 characters, the hold, the clear, and round again.
  std::vector<std::string> seen;
  int32_t length = 0;
  for (int step = 0; step < 13; ++step) {
    const ConfigSampleStep s = NextConfigSampleStep(50, length);
    switch (s.show) {
      case ConfigSampleStep::kPrefix: seen.push_back(std::to_string(s.chars)); break;
      case ConfigSampleStep::kEmpty: seen.push_back(s.retime ? "clear+retime" : "clear"); break;
      case ConfigSampleStep::kNothing: seen.push_back(s.hold ? "hold" : "nothing"); break;
      case ConfigSampleStep::kWhole: seen.push_back("whole"); break;
    }
    // The caller carries the position in the cycle: without feeding next_length back, each step
    // would repeat the first one.
    length = s.next_length;
  }
  // Thirteen steps cover one full round plus the restart: ten prefixes, the hold, the clear, then
  // "0" again. The clear and the zero-length prefix are separate steps although both show no text.
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "hold",
                                            "clear+retime", "0"}));
  // At speed 100 (and a stored value above it) the sample is whole every step.
  for (int32_t speed : {100, 150}) {
    const ConfigSampleStep s = NextConfigSampleStep(speed, 4);
    EXPECT_EQ(s.show, ConfigSampleStep::kWhole);
    // The length comes back untouched at full speed, so the position in the cycle isn't lost.
    EXPECT_EQ(s.next_length, 4);
  }
  EXPECT_EQ(Utf8Prefix(kConfigSampleText, 0), "");
  // The count is in characters, not bytes: these three take nine bytes in UTF-8, and a cut after
  // three bytes would leave just the first. Counts beyond the end give the whole text.
  EXPECT_EQ(Utf8Prefix(kConfigSampleText, 3), "メッセ");
  EXPECT_EQ(Utf8Prefix(kConfigSampleText, 9), kConfigSampleText);
  EXPECT_EQ(Utf8Prefix(kConfigSampleText, 12), kConfigSampleText);
}

// Takes the group name without a child suffix. Names must be matched whole: "adv_sysse" also ends
// in "se" and "adv_musicvoice" contains both "music" and "voice", yet each has a group of its own.
TEST(ConfigElements, SoundGroupsAndTheirComicTwins) {
  using G = ConfigSoundGroup;
  EXPECT_EQ(ConfigSoundGroupOf("adv_master"), G::kMaster);
  EXPECT_EQ(ConfigSoundGroupOf("comic_master"), G::kMaster);
  EXPECT_EQ(ConfigSoundGroupOf("comic_voice"), G::kVoice);
  EXPECT_EQ(ConfigSoundGroupOf("comic_music"), G::kMusic);
  EXPECT_EQ(ConfigSoundGroupOf("comic_se"), G::kEffect);
  EXPECT_EQ(ConfigSoundGroupOf("adv_musicvoice"), G::kMusicVoice);
  EXPECT_EQ(ConfigSoundGroupOf("adv_movie"), G::kMovie);
  EXPECT_EQ(ConfigSoundGroupOf("adv_sysse"), G::kSystem);
  // Having a slider doesn't make an element a sound group; the text window has one and still maps
  // to kNone, as does an empty name.
  EXPECT_EQ(ConfigSoundGroupOf("adv_textwnd"), G::kNone);
  EXPECT_EQ(ConfigSoundGroupOf(""), G::kNone);
}

}  // namespace
