// The music room through the vuma-run binary, as a player meets it: the extra
// menu opened on the room, four looping tones made by sound-gen (440, 550,
// 660 and 880 Hz, 4 s; track 2 locked), clicks from the event script, the
// faces and the time display read back from captures, the tones and levels
// from the recorded mix. Leaving by "base:back", the script saves the
// settings (sub-command 99): the file equals its fixture byte for byte, and a
// second start on the same save folder shows and plays the kept volume.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/vuma-run/extra_mode_binary.h"

namespace {

using namespace extra_binary;

const std::vector<double> kTones = {440, 550, 660, 880};

// The game: tracks t0-t3 with flags 10-13 (12 locked), the room run once,
// its result shown, the settings saved, then two seconds of music after the
// menu has closed.
void WriteRoomGame(ExtraModeGame& game) {
  std::string data = "{";
  for (int t = 0; t < 4; ++t) {
    const std::string n = std::to_string(t);
    game.Sound("t" + n + ".wav", "tone " + std::to_string(static_cast<int>(kTones[t])) + " 4 0.5\n");
    data += std::string(t ? "," : "") + "\"t" + n + "\": {\"file\": \"t" + n + ".wav\", \"title\": \"Track " + n +
            "\", \"distribution\": \"Tone of " + std::to_string(static_cast<int>(kTones[t])) +
            " Hz\", \"flag\": " + std::to_string(10 + t) + "}";
  }
  std::ofstream(game.dir() / "sound.json") << data << "}";
  game.Write(ExtraModeGame::Args(), {{10, 1}, {11, 1}, {12, 0}, {13, 1}},
             "call 100 0 14 50 \"sound.json\"\n" + RunMusicRoom() + ExtraModeGame::Args().AsmCall(99) +
                 "call 0 16 \"saved\"\ncall 0 9 2000\nend\n");
}

// Whether any pixel of the text box at `at` (`w` x 14) is lit.
bool Written(const ExtraModeGame& game, const std::string& shot, Spot at, int w) {
  for (int x = at.x; x < at.x + w; ++x) {
    for (int y = at.y; y < at.y + 14; ++y) {
      if (game.Pixel(shot, {x, y}) != kBlack) return true;
    }
  }
  return false;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MusicRoomBinary, PlaysStepsSetsTheVolumeMutesAndKeepsTheVolumeForTheNextStart) {
  ExtraModeGame game;
  WriteRoomGame(game);
  // The room is up (faded in) well before frame 300.
  const std::string events = Click(400, EntryButton(0))  // track 0: 440 Hz
                             + Click(900, kNext)         // 550 Hz
                             + Click(1000, kNext)        // past the locked track 2: 880 Hz
                             + Click(1100, kPlay)        // stop
                             + Click(1200, kPlay)        // again, from 0:00
                             + Click(1300, Spot{kSliderX + kSliderWidth / 2, kSliderY + 5})  // volume 50
                             + Click(1400, kMute)        // mute
                             + Click(1500, kMute)        // unmute
                             + Click(1600, kTab[3]);     // base:back
  const test_support::CommandOutput first =
      game.Run(events,
               {{350, "open"}, {430, "playing"}, {650, "two"}, {840, "looped"}, {1050, "last"}, {1150, "stopped"},
                {1230, "again"}, {1350, "half"}, {1450, "muted"}},
               2600);
  ASSERT_EQ(first.status, 0) << first.out;

  // Opened with nothing playing: "play" 4, "prev" and "next" 3, no times.
  EXPECT_EQ(game.Pixel("open", kPlay), ControlColour(4));
  EXPECT_EQ(game.Pixel("open", kPrev), ControlColour(3));
  EXPECT_EQ(game.Pixel("open", kNext), ControlColour(3));
  EXPECT_EQ(game.Pixel("open", kMute), ControlColour(0));
  EXPECT_EQ(game.Pixel("open", EntryButton(2)), TrackColour(0)) << "the locked track";
  EXPECT_EQ(game.Pixel("open", Knob(80)), KnobColour(0)) << "the default 80 %";
  EXPECT_EQ(game.SecondsAt("open", false), 0);
  EXPECT_EQ(game.Pixel("open", kRoomBaseSpot), kRoomBase) << "the room's own background";

  // Track 0: current (2), its tone from the frame of the release, its title
  // written, the length 0:04, the position stepping and back to 0:00 after
  // the 4 s loop.
  EXPECT_EQ(game.Pixel("playing", EntryButton(0)), TrackColour(2));
  EXPECT_EQ(game.Pixel("playing", kPlay), ControlColour(2)) << "playing";
  // The release falls in frame 408: the tone starts within two frames, at
  // the first output sample of the frame that started it (a sine's first
  // sample is 0, so the first sound is the one after).
  const uint64_t heard = game.FirstSound(0) - 1;
  EXPECT_GE(heard, ExtraModeGame::OutputAt(408));
  EXPECT_LE(heard, ExtraModeGame::OutputAt(410));
  EXPECT_EQ(heard % (kMs * kRate / 1000), 0u) << "not at a frame's first sample: " << heard;
  EXPECT_EQ(game.Tone(412, kTones), 0);
  EXPECT_FALSE(Written(game, "open", kTitleArea, 160));
  EXPECT_TRUE(Written(game, "playing", kTitleArea, 160)) << "the track's distribution text";
  // The titles of the unlocked tracks, none for the locked one.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Written(game, "open", NameArea(n), 56), n != 2) << n;
  EXPECT_EQ(game.SecondsAt("playing", false), 4);
  EXPECT_EQ(game.SecondsAt("playing", true), 0);
  EXPECT_EQ(game.SecondsAt("two", true), 2);
  EXPECT_EQ(game.SecondsAt("looped", true), 0);
  EXPECT_EQ(game.Tone(845, kTones), 0) << "the loop goes on";

  // "next" twice: 550 Hz, then 880 Hz past the locked track; "next" is then
  // unavailable (3, also under the pointer), "prev" available.
  EXPECT_EQ(game.Tone(915, kTones), 1);
  EXPECT_EQ(game.Tone(1015, kTones), 3);
  EXPECT_EQ(game.Pixel("last", kNext), ControlColour(3));
  EXPECT_EQ(game.Pixel("last", kPrev), ControlColour(0));
  EXPECT_EQ(game.Pixel("last", EntryButton(3)), TrackColour(2));

  // "play" stops (silence, the position held), then starts the track again
  // from 0:00.
  EXPECT_TRUE(game.Silent(1112, 1200));
  EXPECT_EQ(game.Tone(1212, kTones), 3);
  EXPECT_EQ(game.SecondsAt("again", true), 0);
  EXPECT_EQ(game.SecondsAt("again", false), 4);

  // The slider at half: the knob at 50 %, the level falls by the channel's
  // attenuation from 80 % to 50 % (-20 dB at 0 %, linear in dB).
  const double at80 = game.Rms(1250);
  const double at50 = game.Rms(1320);
  ASSERT_GT(at80, 0.1);
  EXPECT_NEAR(at50 / at80, std::pow(10.0, (0.8 - 0.5) * kMinVolume / 2000.0), 0.03) << at80 << " " << at50;
  const uint32_t knob = game.Pixel("half", Knob(50));
  EXPECT_TRUE(knob == KnobColour(0) || knob == KnobColour(1) || knob == KnobColour(2)) << std::hex << knob;
  EXPECT_NE(game.Pixel("half", Knob(80)), KnobColour(0));

  // Mute: silence from the next mix chunk, the slider hidden; unmute: the
  // tone back at the kept level.
  EXPECT_TRUE(game.Silent(1412, 1500));
  EXPECT_NE(game.Pixel("muted", {kSliderX + 2, kSliderY + 2}), kBar);
  EXPECT_EQ(game.Tone(1512, kTones), 3);
  EXPECT_NEAR(game.Rms(1520), at50, 0.03 * at50);

  // "base:back": -1, and the music plays on after the room and the menu.
  const int64_t result = BoxFrame(first.out, "result -1");
  const int64_t saved = BoxFrame(first.out, "saved");
  EXPECT_GE(result, 1608) << first.out;
  EXPECT_GT(saved, result) << first.out;
  EXPECT_EQ(game.Tone(static_cast<uint64_t>(saved) + 20, kTones), 3);
  EXPECT_NEAR(game.Rms(static_cast<uint64_t>(saved) + 20), at50, 0.03 * at50);

  // The saved settings: the template's defaults with the music at 50 % and
  // not muted.
  EXPECT_EQ(ReadText(game.save() / "adv_systemstatus.json"),
            ReadText(std::filesystem::path(VUMA_SOURCE_DIR) /
                     "tests/fixtures/gamemode/extra/music_room_systemstatus.json"));

  // The second start on the same save folder: the knob at 50 %, and track 0
  // heard at that level.
  const test_support::CommandOutput second =
      game.Run(Click(400, EntryButton(0)) + Click(600, kTab[3]), {{350, "reopened"}}, 1200);
  ASSERT_EQ(second.status, 0) << second.out;
  const uint32_t kept = game.Pixel("reopened", Knob(50));
  EXPECT_TRUE(kept == KnobColour(0) || kept == KnobColour(1) || kept == KnobColour(2)) << std::hex << kept;
  EXPECT_NE(game.Pixel("reopened", Knob(80)), KnobColour(0));
  EXPECT_EQ(game.Tone(412, kTones), 0);
  EXPECT_NEAR(game.Rms(420), at50, 0.03 * at50);
}

}  // namespace
