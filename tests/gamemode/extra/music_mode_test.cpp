// The music room's rules without drawing: the track data, the element
// states, press acceptance and the release table, stepping across locked
// tracks, the time display, the slider value, the held settings and the
// arrow table.
#include "gamemode/extra/music_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/variable_table.h"

namespace gamemode {
namespace {

// A parse error is recorded without stopping the test, and the document comes back either way. The
// caller holds the returned owner in a local variable while it uses the raw track pointers listed
// from it.
std::unique_ptr<CProfileJsonDocument> Json(const std::string& text) {
  auto doc = ParseExtraData(text);
  EXPECT_FALSE(doc->HasError()) << doc->GetErrorText().str();
  return doc;
}

// Four tracks, track 2 locked.
MusicRoomView Room(bool playing, bool muted, int32_t current) {
  MusicRoomView room;
  room.playing = playing;
  room.muted = muted;
  room.current = current;
  // The length of this vector is the track count, so 0 to 3 exist and a button such as 9:bt or
  // 40:bt lies past the list. With track 2 locked, stepping on from 1 gives 3 and stepping back
  // from 3 gives 1.
  room.unlocked = {true, true, false, true};
  return room;
}

TEST(MusicModeData, TracksAreTheRootMembersAndWrongTypesReadEmpty) {
  // Three grades of input: a well-formed track, an object whose members have the wrong types, and
  // a member that is no object at all.
  auto doc = Json(R"({"bgm01": {"file": "bgm/BGM01.ogg", "title": "One", "distribution": "D", "flag": 1},
                      "bgm02": {"file": 5, "title": ["x"], "flag": "2"},
                      "bgm03": 7})");
  const std::vector<IProfileJson*> tracks = MusicTrackList(doc.get());
  // The bare number bgm03 keeps its place in the list. This is an ASSERT because tracks[2] is read
  // below, which would run past the end of a shorter vector.
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(TrackText(tracks[0], "file").str(), "bgm/BGM01.ogg");
  EXPECT_EQ(TrackText(tracks[0], "distribution").str(), "D");
  EXPECT_EQ(TrackText(tracks[1], "file").str(), "");
  EXPECT_EQ(TrackText(tracks[1], "title").str(), "");
  EXPECT_EQ(TrackText(tracks[2], "title").str(), "");
  EXPECT_EQ(TrackText(nullptr, "title").str(), "");

  CVariableTable table;
  table.bank1.resize(3);
  table.bank1[1].SetInt(1);
  // A track's flag is an index into bank1, and the 1 stored in slot 1 opens the first track. Slot
  // 2 is set as well so that bgm02 can be locked for one reason, that its flag is text; with slot
  // 2 at zero the check would pass even if the text were converted to a number.
  table.bank1[2].SetInt(5);
  EXPECT_TRUE(IsTrackUnlocked(&table, tracks[0]));
  EXPECT_FALSE(IsTrackUnlocked(&table, tracks[1])) << "a text flag";
  EXPECT_FALSE(IsTrackUnlocked(&table, tracks[2])) << "no object";

  // The current music name matches byte for byte only.
  EXPECT_EQ(FindTrackByName(tracks, CStringUTF8("bgm02")), 1);
  EXPECT_EQ(FindTrackByName(tracks, CStringUTF8("BGM02")), -1);
  // An empty name has to give -1 and not 0, because 0 is the index of the first track.
  EXPECT_EQ(FindTrackByName(tracks, CStringUTF8("")), -1);

  EXPECT_TRUE(MusicTrackList(nullptr).empty());
}

TEST(MusicModeData, TenThousandTracksAreListedButOnlyTheGroupsAreShown) {
  std::string text = "{";
  for (int i = 0; i < 10000; ++i) {
    if (i) text += ",";
    text += "\"t" + std::to_string(i) + "\": {\"flag\": " + std::to_string(i) + "}";
  }
  auto doc = Json(text + "}");
  EXPECT_EQ(MusicTrackList(doc.get()).size(), 10000u);
  // The arrow table never leads past the shown tracks.
  EXPECT_EQ(MusicArrowTarget("27:bt", ArrowKey::kDown, kMusicTrackGroups).str(), "play");
  // Right is empty because 27 ends its row of four (27 % 4 = 3). Down would need button 31, which
  // the count passed in does not reach.
  EXPECT_EQ(MusicArrowTarget("27:bt", ArrowKey::kRight, kMusicTrackGroups).str(), "");
}

TEST(MusicModeRules, ElementStates) {
  struct Case {
    const char* path;
    bool playing;
    bool muted;
    int32_t current;
    int32_t requested;
    int32_t shown;
  };
  // For track buttons the lock outranks the current track: 2:bt gives 0 even when 2 is current,
  // while 0:bt as the current track gives 2 whether 0 or 1 was asked.
  const Case cases[] = {
      // "play" while music plays: 0 -> 2, 1 -> 3, 2 -> 0.
      {"play", true, false, 0, 0, 2},
      {"play", true, false, 0, 1, 3},
      {"play", true, false, 0, 2, 0},
      // Stopped: as asked, 4 without a current track.
      {"play", false, false, 0, 1, 1},
      {"play", false, false, -1, 0, 4},
      {"play", false, false, -1, 1, 4},
      // "prev"/"next": 3 when there is nowhere to go.
      {"prev", false, false, -1, 0, 3},
      {"next", false, false, -1, 1, 3},
      {"prev", true, false, 0, 1, 3},
      {"prev", true, false, 1, 1, 1},
      {"next", true, false, 1, 0, 0},  // 2 is locked, 3 is there
      {"next", true, false, 3, 1, 3},
      // "mute" swaps 0 and 2 while muted; 1 stays.
      {"mute", false, true, -1, 0, 2},
      {"mute", false, true, -1, 2, 0},
      {"mute", false, true, -1, 1, 1},
      {"mute", false, false, -1, 0, 0},
      {"mute", false, false, -1, 2, 2},
      // Track buttons: the current one shows 2, a locked one 0.
      {"0:bt", false, false, 0, 1, 2},
      {"0:bt", false, false, 0, 0, 2},
      {"1:bt", false, false, 0, 1, 1},
      {"2:bt", false, false, 0, 1, 0},
      {"2:bt", false, false, 2, 2, 0},
      {"9:bt", false, false, -1, 1, 0},  // past the list: locked
      // "slider" takes the requested state, even with no tracks.
      {"slider", false, false, -1, 1, 1},
      {"slider", true, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The rows share this one check, so the message repeats the inputs to tell which row failed.
    EXPECT_EQ(MusicElementState(Room(c.playing, c.muted, c.current), c.path, c.requested), c.shown)
        << c.path << " playing " << c.playing << " muted " << c.muted << " current " << c.current
        << " asked " << c.requested;
  }
  MusicRoomView empty;
  EXPECT_EQ(MusicElementState(empty, "slider", 1), 1);
  // With no track flags filled in, index 0 is already past the list and reads as locked.
  EXPECT_EQ(MusicElementState(empty, "0:bt", 1), 0);
}

// The state number alone cannot decide this. For "play" 3 is what a requested 1 becomes while
// music plays, so it sounds; for "prev" and "next" 3 means there is no track to go to, so it stays
// silent.
TEST(MusicModeRules, CursorOverSoundOnlyForOneOrPlaysThree) {
  EXPECT_TRUE(MusicStateSounds("0:bt", 1));
  EXPECT_TRUE(MusicStateSounds("play", 3));
  EXPECT_FALSE(MusicStateSounds("prev", 3)) << "unavailable";
  EXPECT_FALSE(MusicStateSounds("0:bt", 2)) << "the current track under the pointer";
  EXPECT_FALSE(MusicStateSounds("play", 4));
  EXPECT_FALSE(MusicStateSounds("mute", 0));
}

TEST(MusicModeRules, PressAcceptance) {
  struct Case {
    const char* path;
    int32_t current;
    bool accepted;
  };
  // The room's own tab "base:music" is refused while the other "base:" elements are accepted
  // without a current track. "prev", "next" and "play" depend on the current track: at 3 there is
  // nothing further, so "next" is refused but "play" is not.
  const Case cases[] = {
      {"", 0, false},
      {"base:scene", -1, true},
      {"base:gallery", -1, true},
      {"base:back", -1, true},
      {"base:help", -1, true},
      {"base:music", 0, false},
      {"prev", 0, false},
      {"prev", 1, true},
      {"prev", -1, false},
      {"next", 1, true},
      {"next", 3, false},
      {"play", -1, false},
      {"play", 3, true},
      {"slider", -1, true},
      {"mute", -1, true},
      {"1:bt", 0, true},
      {"0:bt", 0, false},  // already current
      {"2:bt", 0, false},  // locked
      {"40:bt", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MusicPressAccepted(Room(false, false, c.current), c.path), c.accepted)
        << c.path << " current " << c.current;
  }
}

TEST(MusicModeRules, ReleaseTableJudgedByFocus) {
  using R = MusicRelease;
  struct Case {
    const char* focus;
    bool playing;
    int32_t current;
    R expected;
  };
  // An empty {} is a release that does nothing, which is not the same as kClearFocus. The second
  // value is the result number for kResult and kBack, and the track for kPlayTrack and kStop. The
  // same "play" release turns into kStop or kPlayTrack depending on whether music is playing, with
  // track 1 in both rows.
  const Case cases[] = {
      {"", true, 0, {}},
      {"base:scene", false, -1, {R::kResult, 0}},
      {"base:gallery", false, -1, {R::kResult, 1}},
      {"base:back", false, -1, {R::kBack, -1}},
      {"base:music", false, -1, {}},              // focus kept
      {"base:help", false, -1, {R::kClearFocus}},  // only focus cleared
      {"prev", true, 3, {R::kPlayTrack, 1}},       // over the locked track 2
      {"prev", true, 0, {}},
      {"next", true, 1, {R::kPlayTrack, 3}},
      {"next", true, 3, {}},
      {"next", true, -1, {}},
      {"play", true, 1, {R::kStop, 1}},
      {"play", false, 1, {R::kPlayTrack, 1}},
      {"play", false, -1, {}},
      {"mute", false, -1, {R::kToggleMute}},
      {"slider", false, -1, {R::kSlider}},
      {"1:bt", false, 0, {R::kPlayTrack, 1}},
      {"1:bt", false, 1, {}},  // the current track
      {"2:bt", false, 0, {}},  // locked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MusicReleaseAction(Room(c.playing, false, c.current), c.focus), c.expected)
        << c.focus << " playing " << c.playing << " current " << c.current;
  }
}

TEST(MusicModeRules, StepsSkipLockedTracksAndDoNotWrap) {
  MusicRoomView room;
  // Tracks 1 and 4 are open, with locked ones before, between and after them, so both directions
  // have to skip and both ends have to stop.
  room.unlocked = {false, true, false, false, true, false};
  struct Case {
    int32_t current;
    std::optional<int32_t> previous;
    std::optional<int32_t> next;
  };
  // With -1 there is no starting point, so even the open track 1 is not offered as next. A locked
  // current track can still be stepped from: 5 goes back to 4. From 40 the backward search must
  // not read flags beyond the six that exist, and it still finds 4.
  const Case cases[] = {
      {-1, std::nullopt, std::nullopt},
      {1, std::nullopt, 4},
      {4, 1, std::nullopt},
      {5, 4, std::nullopt},
      {0, std::nullopt, 1},
      {40, 4, std::nullopt},  // a current track past the list
  };
  for (const Case& c : cases) {
    room.current = c.current;
    EXPECT_EQ(PreviousUnlockedTrack(room), c.previous) << c.current;
    EXPECT_EQ(NextUnlockedTrack(room), c.next) << c.current;
  }
}

TEST(MusicModeRules, TimesAndTheLoop) {
  // Times go in as milliseconds and come out as minutes and seconds: 190000 is 190 s, or 3 * 60 +
  // 10. The parentheses around MusicTime keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(MusicLengthTime(190000), (MusicTime{3, 10}));
  EXPECT_EQ(MusicLengthTime(4000), (MusicTime{0, 4}));
  EXPECT_EQ(MusicLengthTime(-5), (MusicTime{0, 0}));
  EXPECT_EQ(MusicPositionTime(65000, 190000), (MusicTime{1, 5}));
  // A position past the end wraps by the length: 195000 - 190000 leaves 5000, shown as 0:05.
  EXPECT_EQ(MusicPositionTime(195000, 190000), (MusicTime{0, 5}));
  // Part seconds are dropped, not rounded, so 3999 still shows 3.
  EXPECT_EQ(MusicPositionTime(3999, 4000), (MusicTime{0, 3}));
  EXPECT_EQ(MusicPositionTime(4000, 4000), (MusicTime{0, 0})) << "a loop starts again at 0:00";
  // A sound of length 0 shows 0:00 for the position too.
  EXPECT_EQ(MusicPositionTime(12345, 0), (MusicTime{0, 0}));
  // A length of zero or less gives nothing to wrap by, so the position is zero whatever was
  // passed.
  EXPECT_EQ(MusicPositionTime(12345, -1), (MusicTime{0, 0}));
  EXPECT_EQ(MusicLengthTime(0), (MusicTime{0, 0}));
}

TEST(MusicModeRules, SliderValue) {
  struct Case {
    int32_t x;
    int32_t left;
    int32_t right;
    int32_t value;
  };
  // The value is the share of the width in percent: (150 - 100) * 100 / (300 - 100) = 25. In the
  // row without width x is already right of the slider, yet 0 is expected, so the width has to be
  // judged before x is held to the right edge. In the last row right - left is 4294967295, too
  // large for int32_t, so a plain 32-bit subtraction would overflow.
  const Case cases[] = {
      {10, 100, 300, 0},     // left of the slider
      {100, 100, 300, 0},    // the left edge
      {150, 100, 300, 25},   // a quarter
      {300, 100, 300, 100},  // the right edge
      {999, 100, 300, 100},  // right of it
      {150, 100, 100, 0},    // no width
      {150, 300, 100, 0},    // reversed rectangle
      {INT32_MAX, INT32_MIN, INT32_MAX, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliderValueAt(c.x, c.left, c.right), c.value) << c.x << " in " << c.left << ".." << c.right;
  }
}

// Volume is held to 0..100, and for mute a value other than 0 counts as on, negative ones
// included.
TEST(MusicModeRules, HeldSettings) {
  EXPECT_EQ(HeldMusicVolume(150), 100);
  EXPECT_EQ(HeldMusicVolume(-3), 0);
  EXPECT_EQ(HeldMusicVolume(50), 50);
  EXPECT_EQ(HeldMusicMute(7), 1);
  EXPECT_EQ(HeldMusicMute(0), 0);
  EXPECT_EQ(HeldMusicMute(-1), 1);
}

// The whole arrow table for a given number of tracks, one row per focus:
// Up, Down, Left, Right.
std::vector<std::string> Row(std::string_view focus, int32_t tracks) {
  std::vector<std::string> row;
  // The order of the keys fixes the columns that the expected rows below rely on. An empty string
  // in a column means the key leads nowhere.
  for (ArrowKey key : {ArrowKey::kUp, ArrowKey::kDown, ArrowKey::kLeft, ArrowKey::kRight}) {
    row.push_back(MusicArrowTarget(focus, key, tracks).str());
  }
  return row;
}

TEST(MusicModeRules, ArrowTable) {
  using V = std::vector<std::string>;
  // The fixed rows.
  EXPECT_EQ(Row("", 3), (V{"0:bt", "0:bt", "0:bt", "0:bt"}));
  EXPECT_EQ(Row("base:scene", 3), (V{"", "0:bt", "", "base:gallery"}));
  EXPECT_EQ(Row("base:gallery", 3), (V{"", "0:bt", "base:scene", "base:music"}));
  EXPECT_EQ(Row("base:music", 3), (V{"", "0:bt", "base:gallery", ""}));
  EXPECT_EQ(Row("base:back", 3), (V{"slider", "", "", ""}));
  EXPECT_EQ(Row("base:help", 3), (V{"", "0:bt", "", ""}));
  EXPECT_EQ(Row("prev", 3), (V{"2:bt", "base:back", "", "play"}));
  EXPECT_EQ(Row("play", 3), (V{"2:bt", "base:back", "prev", "next"}));
  EXPECT_EQ(Row("next", 3), (V{"2:bt", "base:back", "play", "mute"}));
  EXPECT_EQ(Row("mute", 3), (V{"2:bt", "base:back", "next", "slider"}));
  EXPECT_EQ(Row("slider", 3), (V{"2:bt", "base:back", "mute", ""}));
  // Up from the controls goes to the last track button, so with no tracks there is no target,
  // while the other three directions are unchanged.
  EXPECT_EQ(Row("slider", 0), (V{"", "base:back", "mute", ""}));
  // Track buttons, four a row.
  struct Case {
    const char* focus;
    int32_t tracks;
    V targets;
  };
  // Up and Down move by four and Left and Right by one within the row. With 9 tracks, Down from 4
  // reaches 8, but from 5 it would need 9, which does not exist, so it leaves the grid for "play".
  // Right from 7 is empty although 8 exists, because 7 ends its row.
  const Case cases[] = {
      {"0:bt", 3, {"base:music", "play", "", "1:bt"}},
      {"2:bt", 3, {"base:music", "play", "1:bt", ""}},
      {"3:bt", 4, {"base:music", "play", "2:bt", ""}},
      {"0:bt", 4, {"base:music", "play", "", "1:bt"}},
      {"1:bt", 9, {"base:music", "5:bt", "0:bt", "2:bt"}},
      {"4:bt", 9, {"0:bt", "8:bt", "", "5:bt"}},
      {"5:bt", 9, {"1:bt", "play", "4:bt", "6:bt"}},
      {"8:bt", 9, {"4:bt", "play", "", ""}},
      {"7:bt", 9, {"3:bt", "play", "6:bt", ""}},
      {"23:bt", 28, {"19:bt", "27:bt", "22:bt", ""}},
      {"27:bt", 28, {"23:bt", "play", "26:bt", ""}},
      {"24:bt", 28, {"20:bt", "play", "", "25:bt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(c.focus, c.tracks), c.targets) << c.focus << " of " << c.tracks;
  // The target is the count minus one: 28 tracks give 27 and 9 give 8. Index 0 is the Up column.
  EXPECT_EQ(Row("prev", 28)[0], "27:bt");
  EXPECT_EQ(Row("play", 9)[0], "8:bt");
}

}  // namespace
}  // namespace gamemode
