// The game-mode audio manager on recording channels, through the headless
// runner: volumes and roles, the script commands' pops and pushes, playback
// order, the music list and the sound data with their heard flags.
#include "extension/gamemode/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gamemode_harness.h"

namespace {

using gamemode_test::GameModeHarness;
using Lines = std::vector<std::string>;

// Wraps the given members in a "Sound" object. An empty string gives an empty object, which is how
// the "missing keys" case gets settings without one volume in them.
std::string SoundSettings(const std::string& members) {
  return "{\"Sound\": {" + members + "}, \"System\": {\"MouseHide\": true}}";
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Null without a running document. The callers turn null into -1, so a variable that could not be
// read is told apart from a flag that is still 0.
CScriptValue* Global(uint32_t index) {
  CVUMAWinDoc* document = GetDocument();
  return document ? document->GetVariableTable()->bank1.get(index) : nullptr;
}

TEST(GameModeAudio, VolumesFollowTheSettingsAndTheChannelRoles) {
  GameModeHarness h;
  struct Case {
    const char* name;
    std::string settings;
    // Expected volumes in percent. -1 stands for muted and is not the same as 0, which a volume of
    // zero or a missing key gives.
    int32_t music, movie, voice_music;
  };
  const Case cases[] = {
      // 0.7 x 0.7 in single precision is 0.48999998: 48, not 49.
      {"70/70", "\"MasterVolume\": 0.7, \"MusicVolume\": 0.7, \"MovieVolume\": 0.7, "
                "\"VoiceMusicVolume\": 0.7", 48, 48, 48},
      {"100/100", "\"MasterVolume\": 1, \"MusicVolume\": 1, \"MovieVolume\": 1, "
                  "\"VoiceMusicVolume\": 1", 100, 100, 100},
      {"master mute", "\"MasterVolume\": 1, \"MusicVolume\": 1, \"MovieVolume\": 1, "
                      "\"VoiceMusicVolume\": 1, \"MasterMute\": true", -1, -1, -1},
      // A kind's own mute never enters the formula; the movie's does.
      {"kind mutes", "\"MasterVolume\": 1, \"MusicVolume\": 0.5, \"MovieVolume\": 1, "
                     "\"VoiceMusicVolume\": 0.25, \"MusicMute\": true, \"MovieMute\": true",
       50, -1, 25},
      // Values outside 0-1 (a hand-edited file) are held to it.
      {"held to 0-1", "\"MasterVolume\": 7.5, \"MusicVolume\": 1, \"MovieVolume\": -3, "
                      "\"VoiceMusicVolume\": 0.5", 100, 0, 50},
      {"missing keys", "", 0, 0, 0},
  };
  struct Role {
    int32_t channel, effect, voice;
  };
  const Role roles[] = {{0, 10, 40}, {1, 20, 50}, {5, 30, 50}, {-1, 30, 50}, {3, 30, 50}};
  // The checks run in the hook after command 0. The settings are replaced before each case, so the
  // getters have to work from the current settings and not from values taken at the start.
  h.after_call = [&](int32_t sub) {
    if (sub != 0) return;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      h.SetSettings(SoundSettings(c.settings));
      EXPECT_EQ(h.audio->GetMusicVolume(), c.music);
      EXPECT_EQ(h.audio->GetMovieVolume(), c.movie);
      EXPECT_EQ(h.audio->GetVoiceMusicVolume(), c.voice_music);
    }
    // Each kind gets a volume of its own, so the result shows which setting a channel used: effect
    // channel 0 takes SystemVolume (10), 1 takes BGEffectVolume (20) and the others EffectVolume
    // (30). Voice channel 0 takes BGVoiceVolume (40) and the others VoiceVolume (50).
    h.SetSettings(SoundSettings(
        "\"MasterVolume\": 1, \"SystemVolume\": 0.1, \"BGEffectVolume\": 0.2, "
        "\"EffectVolume\": 0.3, \"BGVoiceVolume\": 0.4, \"VoiceVolume\": 0.5"));
    for (const Role& r : roles) {
      SCOPED_TRACE(r.channel);
      EXPECT_EQ(h.audio->GetEffectVolume(r.channel), r.effect);
      EXPECT_EQ(h.audio->GetVoiceVolume(r.channel), r.voice);
    }
  };
  h.Run("call 200 0");
  EXPECT_EQ(h.output.status, 0) << h.output.out;
}

TEST(GameModeAudio, CommandsPopAndPushWhatTheirScriptsExpect) {
  GameModeHarness h;
  h.SetSettings(SoundSettings("\"MasterVolume\": 1, \"MusicVolume\": 0.5, \"BGVoiceMute\": false, "
                              "\"MovieMute\": false"));
  // Two guard values below each command: the depth after it tells what it
  // popped and pushed.
  struct Step {
    std::string call;
    size_t depth;   // values on the stack after the call
    int32_t top;    // the top value's integer then
  };
  // With the guards 7 and 8 below, depth 2 and top 8 mean that the arguments are gone and nothing
  // was pushed. Command 4 starts with 7, 8, 99 and ends with 7, 8, 50: the 99 is popped and 1 x
  // 0.5 is pushed as 50. An argument left behind would make the depth 4.
  const Step steps[] = {
      {"call 200 14 4 99", 3, 50},    // pops the unused channel, pushes the volume
      {"call 200 14 32 99", 2, 8},    // pops one value, pushes nothing
      {"call 200 14 33", 3, 0},       // pushes 0
      {"call 200 14 40", 2, 8},       // pops nothing more
      {"call 200 14 -5", 2, 8},
      {"call 200 14 52", 2, 8},
      {"call 200 14 28 1 0", 2, 8},   // mute, channel: as command 22
      {"call 200 14 23 0", 3, 1},     // "BGVoiceMute" now reads 1
      {"call 200 14 29", 3, 0},       // "MovieMute" untouched
      {"call 200 14 6", 3, 0},
      {"call 200 14 51", 3, 0},       // "" while music channel 0 is silent
  };
  std::vector<size_t> depths;
  std::vector<int32_t> tops;
  h.after_call = [&](int32_t sub) {
    // The start's own call is passed over, so that entry i of depths and tops belongs to steps[i].
    if (sub != 14) return;
    std::vector<CScriptValue>& stack = GetDocument()->GetVM()->GetValueStack();
    depths.push_back(stack.size());
    // -999 marks an empty stack, a value that no step expects, so a command that also took the
    // guards fails the comparison instead of reading a missing value.
    tops.push_back(stack.empty() ? -999 : stack.back().GetIntDeref());
    // Leave the guards only.
    while (stack.size() > 2) stack.pop_back();
    // The depth of the current step is already stored, so 7 means that the seventh step, the mute
    // command 28, has just run. The number has to follow when steps are added or removed before
    // it.
    if (depths.size() == 7) {
      EXPECT_FALSE(h.channels[2][0]->On());  // voice 0 muted through its mode
      EXPECT_TRUE(h.channels[2][1]->On());
    }
  };
  // The guards are pushed after the start call, directly below the first command's arguments.
  std::string script = "call 200 0\npush 7\npush 8\n";
  for (const Step& s : steps) script += s.call + "\n";
  h.Run(script);
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  // The loop below indexes both vectors by step, so there must be exactly one record for each
  // step.
  ASSERT_EQ(depths.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].call);
    EXPECT_EQ(depths[i], steps[i].depth);
    EXPECT_EQ(tops[i], steps[i].top);
  }
  // The mute is also written to the settings themselves: BGVoiceMute began as false and was
  // changed by the command for voice channel 0.
  EXPECT_TRUE(h.view.settings->GetMember("Sound")->GetMember("BGVoiceMute")->GetBool());
  EXPECT_FALSE(h.view.settings->GetMember("Sound")->GetMember("MovieMute")->GetBool());
  // No command shows a message, not even the numbers -5 and 52.
  EXPECT_TRUE(h.Boxes().empty()) << h.output.out;
}

TEST(GameModeAudio, PlaybackStopsSetsTheVolumeAndPlaysInOrder) {
  GameModeHarness h;
  h.SetSettings(SoundSettings("\"MasterVolume\": 1, \"MusicVolume\": 0.5, \"EffectVolume\": 0.3, "
                              "\"VoiceVolume\": 0.2"));
  // In the play commands the first number after the name is handed on to Play and the second picks
  // the channel: "bgm/a.ogg" 1 1 becomes Play(bgm/a.ogg,1) on music channel 1. The last command
  // stops everything.
  h.Run(
      "call 200 0\n"
      "call 0 2 0x800 1\n"              // voices on
      "call 200 14 1 \"\" 1 1\n"        // an empty name touches nothing
      "call 200 14 1 \"bgm/a.ogg\" 1 1\n"
      "call 200 14 2 \"\" 0 30 1\n"     // the fade-in hands an empty name on
      "call 200 14 9 \"se01\" 0 2\n"
      "call 200 14 17 \"v01\" 0 1\n"
      "call 200 14 0 0\n");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  const Lines start = {};
  Lines music1 = h.Log("music1 ");
  // The template start's volume first, then the playbacks.
  ASSERT_GE(music1.size(), 2u);
  EXPECT_EQ(music1[0], "SetVolume(50)");
  EXPECT_EQ(music1[1], "ApplyVolume");
  music1.erase(music1.begin(), music1.begin() + 2);
  // Three groups in order: the playback up to Play, the fade-in from the second SetVolume to Fade
  // with the script's 30, and the stop-all from ClearQueue on. The first playback, with its empty
  // name, would show as a further Stop at the front.
  EXPECT_EQ(music1, (Lines{"Stop(1)", "SetVolume(50)", "ApplyVolume", "Play(bgm/a.ogg,1)",
                           "SetVolume(50)", "Enqueue(,0)", "PlayNext", "Fade(30,-5000,0)", "ClearQueue",
                           "Stop(1)"}));
  Lines effect2 = h.Log("effect2 ");
  effect2.erase(effect2.begin(), effect2.begin() + 2);
  // An effect sets its volume before it stops the channel, while music stops first. The last Stop
  // comes from the stop-all.
  EXPECT_EQ(effect2, (Lines{"SetVolume(30)", "Stop(1)", "ApplyVolume", "Play(se01,0)", "Stop(1)"}));
  Lines voice1 = h.Log("voice1 ");
  voice1.erase(voice1.begin(), voice1.begin() + 2);
  ASSERT_GE(voice1.size(), 4u);
  // For the voice only the first and last lines and the playback itself are fixed; the steps
  // between them may change without failing the test.
  EXPECT_EQ(voice1[0], "SetVolume(20)");
  EXPECT_EQ(voice1.back(), "Stop(1)");  // the stop-all
  EXPECT_NE(std::find(voice1.begin(), voice1.end(), "Play(v01,0)"), voice1.end());
}

TEST(GameModeAudio, SystemSoundsPlayOnEffectChannelZeroInAdvModeOnly) {
  for (const char* mode : {"adv", "comic"}) {
    SCOPED_TRACE(mode);
    GameModeHarness h;
    h.view.mode = mode;
    h.view.system_sounds[0] = "decide";
    h.view.system_sounds[1] = "cancel";
    h.view.system_sounds[2] = "over";
    h.SetSettings(SoundSettings("\"MasterVolume\": 1, \"SystemVolume\": 1"));
    h.Run("call 200 0\ncall 200 14 34\ncall 200 14 35\ncall 200 14 36");
    ASSERT_EQ(h.output.status, 0) << h.output.out;
    Lines plays;
    for (const std::string& line : h.Log("effect0 ")) {
      // Keeps the playbacks only, since the channel's log also holds lines for volume changes and
      // stops.
      if (line.rfind("Play(", 0) == 0) plays.push_back(line);
    }
    EXPECT_EQ(plays, std::string(mode) == "adv"
                         ? (Lines{"Play(decide,0)", "Play(cancel,0)", "Play(over,0)"})
                         : Lines{});
  }
}

// Switches the music list on but writes no file: each test adds its own music.csv before Run,
// because the list is read during the start call.
class MusicList : public ::testing::Test {
 protected:
  void SetUp() override {
    h.view.music_list = true;
    h.view.music_list_file = "music.csv";
    h.SetSettings(SoundSettings("\"MasterVolume\": 1, \"MusicVolume\": 1"));
  }
  GameModeHarness h;
};

TEST_F(MusicList, AnIdPlaysItsFileAndSetsItsHeardFlag) {
  // The line starting with a semicolon is no entry, so four lines give three entries. The last
  // column is the number of the Global variable that marks the piece as heard.
  h.game.AddRawScript("music.csv", Bytes(";id,file,title,flag\n10,bgm01,Title,120\n"
                                         "11,bgm 02,Battle,121\n12,bgm03,,99999\n"));
  int32_t flag120 = -1, flag121 = -1;
  size_t entries = 0;
  CStringUTF8 cut;
  bool registered = false;
  h.after_call = [&](int32_t sub) {
    // The list is a CSV table of the scripts under its base name.
    if (sub == 0) registered = GetDocument()->FindCsvTable("music") != nullptr;
    // Runs after each playback and overwrites the results, so the values checked below are those
    // left after the third one.
    if (sub != 14) return;
    flag120 = Global(120) ? Global(120)->GetInt() : -1;
    flag121 = Global(121) ? Global(121)->GetInt() : -1;
    entries = h.audio->GetMusicTable().size();
    if (const gamemode::MusicEntry* e = h.audio->FindMusic(11)) cut = e->file;
  };
  h.Run("call 200 0\ncall 200 14 1 10 1 0\ncall 200 14 1 12 0 1\ncall 200 14 1 77 0 0");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  // ID 10: bgm01 on channel 0, Global 120 := 1.
  EXPECT_NE(std::find(h.channel_log.begin(), h.channel_log.end(), "music0 Play(bgm01,1)"),
            h.channel_log.end());
  EXPECT_EQ(flag120, 1);
  // ID 11 is in the list but is never played, so its flag stays 0: loading the list marks nothing.
  EXPECT_EQ(flag121, 0);
  // The file name is cut at its blank by the column read.
  EXPECT_EQ(cut, "bgm");
  // ID 12 plays; its flag 99999 lies outside the Global bank and writes
  // nothing. ID 77 is in no row: it plays nothing, adds nothing, and says so.
  EXPECT_NE(std::find(h.channel_log.begin(), h.channel_log.end(), "music1 Play(bgm03,0)"),
            h.channel_log.end());
  EXPECT_EQ(entries, 3u);
  const Lines boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), 1u) << h.output.out;
  EXPECT_EQ(boxes[0].rfind("ID 77 が music.csv にありません。", 0), 0u) << boxes[0];
  EXPECT_TRUE(registered);
}

TEST_F(MusicList, BadListsFailWithTheRowAndTheCause) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // the start of the error box's text
  };
  // The number in brackets is the row counted from 0, comment lines included: in "no file" the
  // comment is row 0 and the faulty entry row 1. A field holding only a blank counts as missing.
  // Errors of the table as a whole carry no row number.
  const Case cases[] = {
      {"no id", "1,a,t,1\n ,b,t,2\n", "music.csv(1) \\n[ID が指定されていません。]"},
      {"no file", ";c,c,c,c\n1,,t,2\n", "music.csv(1) \\n[ファイル名 が指定されていません。]"},
      {"no flag", "1,a,t, \n", "music.csv(0) \\n[フラグ番号 が指定されていません。]"},
      {"ragged", "1,a,t,1\n2,b,t\n", "music.csv \\n[corrupted data !]"},
      {"short rows", "1,a,t\n", "music.csv \\n[can't return this value (doesn't exist)]"},
      {"empty", "", "music.csv \\n[No Data in pure content]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.game.AddRawScript("music.csv", Bytes(c.text));
    // The second command would show its own box if the start went through, and the last box would
    // then not match the expected message.
    h.Run("call 200 0\ncall 0 16 \"not reached\"");
    EXPECT_EQ(h.output.status, 1) << h.output.out;
    const Lines boxes = h.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind(c.message, 0), 0u) << boxes.back();
  }
}

// Rows are added one by one and are not taken back: the third row has no ID and ends the game, but
// the two before it stay in the table.
TEST_F(MusicList, EarlierRowsStayWhenALaterOneFails) {
  h.game.AddRawScript("music.csv", Bytes("1,a,t,1\n2,b,t,2\n,c,t,3\n"));
  h.Run("call 200 0");
  EXPECT_EQ(h.output.status, 1);
  ASSERT_NE(h.audio, nullptr);
  EXPECT_EQ(h.audio->GetMusicTable().size(), 2u);
}

TEST(GameModeAudio, SoundDataMarksMusicAsHeardByItsLowerCaseBaseName) {
  struct Case {
    const char* name;
    std::string file;
    int32_t flag7;              // Global 7 after playing BGM/BGM01.ogg
    // The name comes from the playing file, not from the sound data: it is "bgm01" even where the
    // key is in upper case and no flag is set. It is empty only in the cases where the data could
    // not be parsed.
    const char* current;        // command 51 while channel 0 plays
    bool box;                   // a parse error was shown
  };
  const Case cases[] = {
      {"plain", "{\"bgm01\": {\"flag\": 7}}", 1, "bgm01", false},
      {"with a BOM", "\xEF\xBB\xBF{\"bgm01\": {\"flag\": 7}}", 1, "bgm01", false},
      {"upper-case key", "{\"BGM01\": {\"flag\": 7}}", 0, "bgm01", false},
      {"first member only", "{\"bgm01\": {\"flag\": 7}, \"bgm01\": {\"flag\": 8}}", 1, "bgm01", false},
      {"negative flag", "{\"bgm01\": {\"flag\": -1}}", 0, "bgm01", false},
      {"flag as text", "{\"bgm01\": {\"flag\": \"x\"}}", 0, "bgm01", false},
      {"not JSON", "bgm01", 0, "", true},
      {"BOM only", "\xEF\xBB\xBF", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameModeHarness h;
    h.SetSettings(SoundSettings("\"MasterVolume\": 1, \"MusicVolume\": 1"));
    h.game.AddRawScript("sound.json", Bytes(c.file));
    int32_t flag7 = -1, flag8 = -1;
    std::string current;
    h.after_call = [&](int32_t sub) {
      if (sub != 14) return;
      flag7 = Global(7) ? Global(7)->GetInt() : -1;
      flag8 = Global(8) ? Global(8)->GetInt() : -1;
      std::vector<CScriptValue>& stack = GetDocument()->GetVM()->GetValueStack();
      // Command 51 answers with a text; the type check passes over the calls that leave none. The
      // text is copied before the pop, which destroys the value holding it.
      if (!stack.empty() && stack.back().GetType() == CScriptValue::kTypeText) {
        current = stack.back().GetText().str();
        stack.pop_back();
      }
    };
    // The sound data is loaded before the playback because playing is what sets the flag.
    // BGM/BGM01.ogg loses its folder and extension and is put in lower case, which gives the key
    // bgm01.
    h.Run("call 200 0\ncall 200 14 50 \"sound.json\"\ncall 200 14 1 \"BGM/BGM01.ogg\" 1 0\n"
          "call 200 14 51");
    // Sound data that cannot be parsed shows a box but does not end the game, unlike a bad music
    // list.
    ASSERT_EQ(h.output.status, 0) << h.output.out;
    EXPECT_EQ(flag7, c.flag7);
    // Global 8 is named only by the second of two equal keys, so 0 shows that this one is ignored.
    EXPECT_EQ(flag8, 0);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(h.Boxes().size(), c.box ? 1u : 0u) << h.output.out;
  }
}

}  // namespace
