// Modules 29-31 through vuma-run --audio-out: channels from the settings, the
// error messages with the script trace and a balanced stack, volumes, the
// queue, fades and voices, checked sample for sample in the recorded mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "audio/func_audio.h"
#include "audio/wave_manager.h"
#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "script/func.h"
#include "tests/audio/sound_fixture.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

using test_game::GameFolder;
using test_game::Options;
using test_game::RunGameFolder;

// Deliberately not a divisor of the sample rate in whole samples: a frame is 308.7 samples, see
// OutputFrame.
constexpr uint32_t kMs = 7;  // milliseconds per frame
constexpr uint32_t kRate = 44100;

// What the probe module saw.
std::vector<uint64_t> g_frames;
// The probe is registered as a type and not as an object, so it reports through these globals.
// Texts are noted in quotes and numbers without.
std::vector<std::string> g_stack;
// Each entry is library:function:name, in the order of the calls.
std::vector<std::string> g_library_calls;

// The document runs one instruction a frame, so a call is noted by the probe
// call right after it: "call 11 0" is three instructions, its own call the
// third. ActionFrame gives the frame of the call before the probe.
uint64_t ActionFrame(size_t i) { return g_frames.at(i) - 3; }

// Module 11, the test's probe:
//   0: notes the frame;  1: notes the value stack (bottom first)
//   2 kind ch: pushes the channel's player volume
//   3: registers libraries 6 ("orig" -> "a.wav", "empty" -> "") and 7 (noted)
//   4: opens a backlog entry;  5: pushes the newest entry's voice mark
class Probe : public CFunc {
 public:
  explicit Probe(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    // Arguments are pushed last first, so the function number is on top and the rest follow in the
    // order the script lists them.
    switch (PopInt()) {
      case 0:
        g_frames.push_back(GetApp()->GetCurrentFrameNumber());
        break;
      case 1:
        // Starts over, so the last dump is the one a test sees. Functions that answer leave their
        // value on the stack, which lets one dump at the end show all the answers in call order.
        g_stack.clear();
        for (const CScriptValue& v : m_vm.GetValueStack()) {
          // The quotes keep an empty text visible as '' and tell the text '0' from the number 0.
          g_stack.push_back(v.GetType() == CScriptValue::kTypeText ? "'" + v.GetOwnText() + "'"
                                                                   : std::to_string(v.GetInt()));
        }
        break;
      case 2: {
        const int32_t kind = PopInt();
        const int32_t channel = PopInt();
        CVUMAWinDoc* doc = GetDocument();
        // 29 is music and 30 is effects; any other number selects the voices. The channels must
        // have been created by function 0 of that module, or at() throws.
        auto& channels = kind == 29   ? doc->GetMusicChannels()
                         : kind == 30 ? doc->GetEffectChannels()
                                      : doc->GetVoiceChannels();
        auto& c = static_cast<audio::IWaveManager&>(*channels.at(static_cast<size_t>(channel)));
        PushResult(c.player()->GetBufferVolume());
        break;
      }
      case 3: {
        ExContext* ex = GetExContext();
        ex->SetLibrary(6, CStringUTF8("names"));
        ex->SetLibrary(7, CStringUTF8("notice"));
        CScriptVM* vm = &m_vm;
        // Takes the name off the stack itself, and answers only for function 6, the name lookup;
        // function 7 is a notice and leaves nothing behind. The VM is captured instead of this, so
        // the callback doesn't depend on the life of this Probe.
        ex->SetLibraryCaller([vm](const CStringUTF8& library, int32_t function, bool) {
          const std::string name = vm->PopText().str();
          g_library_calls.push_back(library.str() + ":" + std::to_string(function) + ":" + name);
          if (function == 6) vm->PushText(CStringUTF8(name == "orig" ? "a.wav" : ""));
        });
        break;
      }
      case 4:
        GetDocument()->GetBacklog().OpenEntry();
        break;
      case 5:
        // Needs an entry opened before, by function 4 in these scripts, because the newest entry
        // is used without a check.
        PushResult(static_cast<int32_t>(GetDocument()->GetBacklog().GetNewest()->voice_mark));
        break;
    }
  }
};

// The tests fill this by position, so the order of the fields matters. The format names go into
// the settings unchanged, which is how wrong ones are tried.
struct Kinds {
  std::string music = "pcm", effect = "pcm", voice = "pcm";
  bool music_archive = false;  // "Enable" of the music archive
};

// A game folder whose settings have the three kinds (two channels each, loose
// sounds only) and minVolume -10000.
class AudioGame {
 public:
  // Writes the game folder, then replaces its settings with an edited copy. Sounds are added
  // between construction and Run; Sample and frames have something to read after Run.
  AudioGame(const std::string& script, const Kinds& kinds = {}) {
    m_game.AddScript("start.scd", script);
    m_game.Write();
    std::string info = m_game.SystemInfo("start.scd", false);
    const std::string audio =
        "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
    // The text must match what SystemInfo writes. If it isn't found, replace throws on the invalid
    // position, so a changed layout can't quietly leave the settings unedited.
    info.replace(info.find(audio), audio.size(),
                 "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                 "  \"minVolume\": -10000,\n"
                 "  \"music\": {\"cnt\": 2, \"format\": \"" +
                     kinds.music +
                     "\"},\n"
                     "  \"effect\": {\"cnt\": 2, \"format\": \"" +
                     kinds.effect +
                     "\"},\n"
                     "  \"voice\": {\"cnt\": 2, \"format\": \"" +
                     kinds.voice + "\"}}");
    const std::string files = "\"GameFile\": {\n";
    // The new entries go right after the opening brace, which is why the last one ends in a comma:
    // the existing entries follow it.
    info.replace(
        info.find(files), files.size(),
        files + "    \"music\": {\"Archive\": \"bgm.arc\", \"Encode\": false, \"Enable\": " +
            (kinds.music_archive ? "true" : "false") +
            "},\n"
            "    \"effect\": {\"Archive\": \"se.arc\", \"Encode\": false, \"Enable\": false},\n"
            "    \"voice\": {\"Archive\": \"voice.arc\", \"Encode\": false, \"Enable\": false},\n");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a run reads it.
    std::ofstream(m_game.dir() / "SystemInfo.json") << info;
    // The globals outlive a game, so tests that create several would otherwise see the notes of
    // the earlier ones.
    g_frames.clear();
    g_stack.clear();
    g_library_calls.clear();
  }

  // A stereo 16-bit WAV at the master's rate whose sample i is f(i) on both channels.
  void AddWav(const std::string& name, uint32_t frames, const std::function<int16_t(uint32_t)>& f) {
    // f is called once for each channel, so it must depend on its argument alone. A name with a
    // folder in it needs that folder to exist already.
    std::vector<uint8_t> chunks, pcm;
    sound_test::Chunk(chunks, "fmt ", sound_test::FmtBody(2, kRate, 16));
    for (uint32_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c) sound_test::Put16(pcm, static_cast<uint16_t>(f(i)));
    sound_test::Chunk(chunks, "data", pcm);
    sound_test::WriteFile(m_game.dir() / name, sound_test::Riff(chunks));
  }

  // Packs the folder `from` (beside the settings) into `archive` with arc-pack.
  void Pack(const std::string& from, const std::string& archive, bool lzss) {
    const std::string command = std::string(ARC_PACK_EXE) + (lzss ? " --lzss '" : " '") +
                                (m_game.dir() / from).string() + "' '" +
                                (m_game.dir() / archive).string() + "' >/dev/null";
    // A fatal failure leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Plays the game at 7 ms a frame and then loads the recorded mix, replacing that of an earlier
  // run. Without a recording, m_wav is empty and frames() is 0.
  test_game::RunOutput Run() {
    auto options = Options(m_game);
    options.ms_per_frame = kMs;
    options.audio_out = (m_game.dir() / "out.wav").string();
    options.extra_modules = [](script::ModuleTable& table) {
      // Puts the probe into the module table at 11, the number the scripts call.
      table.Set(11, &script::RunModule<Probe>);
    };
    auto r = RunGameFolder(options);
    std::ifstream in(options.audio_out, std::ios::binary);
    m_wav.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }

  // Output frames (left channel) of the recorded mix.
  size_t frames() const { return m_wav.size() < 44 ? 0 : (m_wav.size() - 44) / 4; }
  // Skips the 44-byte header; each frame is two 16-bit samples. Frame 10 of the right channel is
  // at 44 + 40 + 2 = 86. There is no bounds check, so tests compare frames() with the last frame
  // they need first.
  int16_t Sample(uint64_t frame, int channel = 0) const {
    int16_t v = 0;
    std::memcpy(&v, m_wav.data() + 44 + frame * 4 + 2 * channel, 2);
    return v;
  }
  // Multiplies before dividing, so the fraction is dropped once and doesn't add up: frame 1 is at
  // 308 and frame 10 at 3087, not 3080.
  static uint64_t OutputFrame(uint64_t frame) { return frame * kMs * kRate / 1000; }

  const std::filesystem::path& dir() const { return m_game.dir(); }

  // A sound-gen list as an Ogg Vorbis file, or through lame as an MP3.
  void AddOgg(const std::string& name, const std::string& list_text) {
    sound_gen::ToneList list;
    std::string error;
    ASSERT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(sound_gen::EncodeOgg(list, 0.4f, bytes, &error)) << error;
    sound_test::WriteFile(m_game.dir() / name, bytes);
  }
  // Needs the lame program, so a test must look for it first. The WAV it encodes from stays in the
  // game folder and is overwritten by the next call.
  void AddMp3(const std::string& name, const std::string& list_text) {
    sound_gen::ToneList list;
    std::string error;
    ASSERT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
    const auto wav = m_game.dir() / "mp3-source.wav";
    sound_test::WriteFile(wav, sound_gen::EncodeWav(list));
    const std::string command =
        "lame --quiet -b 128 '" + wav.string() + "' '" + (m_game.dir() / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

 private:
  GameFolder m_game;
  std::vector<uint8_t> m_wav;
};

// Keeps the output lines that report a message box, in order. An empty result is how the tests
// state that no error was shown.
std::vector<std::string> Boxes(const test_game::RunOutput& r) {
  std::vector<std::string> boxes;
  for (const std::string& line : r.lines)
    if (line.rfind("messagebox ", 0) == 0) boxes.push_back(line);
  return boxes;
}

int16_t Counter(uint32_t i) { return sound_test::Counter(i); }
// The same samples with the sign turned, so the second sound can't be taken for the first.
int16_t Negative(uint32_t i) { return static_cast<int16_t>(-sound_test::Counter(i)); }

TEST(AudioModules, BadChannelsAndMissingSoundsAreShownAndTheStackStaysBalanced) {
  // 7777 goes in first and must still be at the bottom at the end: a failing call that popped too
  // much or too little would shift what follows it.
  AudioGame game(
      "push 7777\n"
      "call 29 1 \"a.wav\" 0 0\n"  // before function 0: no channel 0 yet
      "call 29 0\n"
      "call 29 12 -1\n"  // negative
      "call 30 5 2\n"    // one past the end; function 5 pushes ""
      "call 31 17 2\n"
      "call 29 1 \"none.wav\" 0 1\n"
      "call 29 12 1\n"  // the channel lives on
      "call 11 1\n"
      "end\n");
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto boxes = Boxes(r);
  const char* expected[] = {
      "ミュージックチャンネル (0)はありません\\nstart.scd(",
      "ミュージックチャンネル (-1)はありません\\nstart.scd(",
      "ＳＥチャンネル (2)はありません\\nstart.scd(",
      "音声チャンネル (2)はありません\\nstart.scd(",
      "none.wavが見つかりません。\\nstart.scd(",
  };
  // Checked before the loop, which uses the same index for both lists.
  ASSERT_EQ(boxes.size(), std::size(expected)) << r.out;
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_NE(boxes[i].find(" 48 1 " + std::string(expected[i])), std::string::npos) << boxes[i];
  }
  // Above 7777 lie the answers of function 12 for channel -1, function 5 ('') and function 17 for
  // channel 2, and function 12 for channel 1. The calls that play a sound add nothing, even when
  // they fail.
  EXPECT_EQ(g_stack, (std::vector<std::string>{"7777", "0", "''", "0", "0"}));
  // The last word of the last line tells how the script finished: "empty" here, "error" in the
  // next test.
  EXPECT_EQ(r.lines.back().substr(r.lines.back().rfind(' ') + 1), "empty");
}

TEST(AudioModules, AnUnknownFormatEndsTheGame) {
  struct Case {
    Kinds kinds;
    const char* script;
    const char* message;
  } cases[] = {
      {{"wav", "pcm", "pcm"}, "call 29 0\nend\n", "Invalid Music format"},
      {{"pcm", "PCM", "pcm"}, "call 30 0\nend\n", "Invalid effect format"},
      {{"pcm", "pcm", "ogg "}, "call 31 0\nend\n", "Invalid voice format"},
  };
  for (const Case& c : cases) {
    AudioGame game(c.script, c.kinds);
    auto r = game.Run();
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.lines.back().substr(r.lines.back().rfind(' ') + 1), "error") << r.out;
  }
}

TEST(AudioModules, TwoQueuedSoundsPlayInOrderFromTheirFramesSamples) {
  // Function 3 queues both sounds and function 4 starts the next one. Between them the script
  // polls function 12 until it answers 0, so b starts after a has run out.
  AudioGame game(
      "call 29 0\n"
      "call 29 10 100 0\n"
      "call 29 3 \"a.wav\" 0 0\n"
      "call 29 3 \"b.wav\" 0 0\n"
      "call 0 9 50\n"
      "call 29 4 0\n"
      "call 11 0\n"
      "first:\n"
      "    call 0 9 10\n"
      "    call 29 12 0\n"
      "    jz second\n"
      "    jmp first\n"
      "second:\n"
      "call 29 4 0\n"
      "call 11 0\n"
      "wait:\n"
      "    call 0 9 10\n"
      "    call 29 12 0\n"
      "    jz done\n"
      "    jmp wait\n"
      "done:\n"
      "call 0 9 100\n"
      "end\n");
  game.AddWav("a.wav", 22050, Counter);
  game.AddWav("b.wav", 11025, Negative);
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Boxes(r).empty()) << r.out;
  ASSERT_EQ(g_frames.size(), 2u);
  const uint64_t a = AudioGame::OutputFrame(ActionFrame(0));
  const uint64_t b = AudioGame::OutputFrame(ActionFrame(1));
  // b can't begin before the 22050 samples of a have passed. The next check asks for 100 frames
  // beyond b, so the closing silence is really tested.
  ASSERT_GE(b, a + 22050);
  ASSERT_GE(game.frames(), b + 11025 + 100);
  // These loops use ASSERT so that one wrong sample ends the test and doesn't print thousands of
  // lines. The silence before, between and after the sounds shows that neither starts early nor
  // leaves a tail.
  for (uint64_t f = 0; f < a; ++f) ASSERT_EQ(game.Sample(f), 0) << f;
  for (uint32_t i = 0; i < 22050; ++i) {
    ASSERT_EQ(game.Sample(a + i, 0), Counter(i)) << i;
    ASSERT_EQ(game.Sample(a + i, 1), Counter(i)) << i;
  }
  for (uint64_t f = a + 22050; f < b; ++f) ASSERT_EQ(game.Sample(f), 0) << f;
  for (uint32_t i = 0; i < 11025; ++i) ASSERT_EQ(game.Sample(b + i), Negative(i)) << i;
  for (uint64_t f = b + 11025; f < game.frames(); ++f) ASSERT_EQ(game.Sample(f), 0) << f;
}

TEST(AudioModules, AFadeOutReachesSilenceInItsStepsAndStops) {
  AudioGame game(
      "call 30 0\n"
      "call 30 10 100 1\n"
      "call 30 1 \"flat.wav\" 1 1\n"  // looping
      "call 0 9 200\n"
      "call 30 7 10 1\n"  // ten steps of 15 ms
      "call 11 0\n"
      "poll:\n"
      "    call 0 9 5\n"
      "    call 30 12 1\n"
      "    jz done\n"
      "    jmp poll\n"
      "done:\n"
      "call 11 0\n"
      "call 0 9 200\n"
      "end\n");
  // A constant level makes each change in the output a change of volume. The sound loops, so it
  // can't run out by itself and the silence has to come from the fade.
  game.AddWav("flat.wav", 44100, [](uint32_t) { return int16_t{10000}; });
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(g_frames.size(), 2u);
  const uint64_t fade = AudioGame::OutputFrame(ActionFrame(0));
  // Uses the probe's own frame and not ActionFrame, because this is when the script saw the stop,
  // not when a call caused it.
  const uint64_t stopped = AudioGame::OutputFrame(g_frames[1]);
  // Seen stopped after its ten steps, give or take a step and a round of
  // polling (nine instructions, a frame each).
  EXPECT_GE(stopped, fade + 9 * 15 * kRate / 1000);
  EXPECT_LE(stopped, fade + (11 * 15 + 12 * kMs) * kRate / 1000);
  ASSERT_GE(game.frames(), stopped + 1000);
  // The last sample before the fade is still at full level, which fixes the frame in which the
  // fade begins.
  EXPECT_EQ(game.Sample(fade - 1), 10000);
  int16_t last = 10000;
  for (uint64_t f = fade; f < stopped; ++f) {
    ASSERT_LE(game.Sample(f), last) << f;  // never louder again
    last = game.Sample(f);
  }
  // Halfway, after 75 ms, the level must have dropped. The loop above would also accept a constant
  // level that is cut off at the end.
  EXPECT_LT(game.Sample(fade + 5 * 15 * kRate / 1000), 10000);
  for (uint64_t f = stopped; f < game.frames(); ++f) ASSERT_EQ(game.Sample(f), 0) << f;
}

TEST(AudioModules, VolumesModesAndTheFadeInOfTheQueue) {
  // With minVolume -10000 the player volume is -10000 * (100 - v) / 100: 0 gives -10000, 50 gives
  // -5000, 75 gives -2500. The probe reads it after each step to tell a stored volume from an
  // applied one.
  AudioGame game(
      "call 29 0\n"
      "call 29 1 \"a.wav\" 1 0\n"  // volume 0: silent
      "call 11 2 29 0\n"
      "call 29 10 50 0\n"  // stored only
      "call 11 2 29 0\n"
      "call 29 9 0\n"  // now applied
      "call 11 2 29 0\n"
      "call 29 10 75 1\n"
      "call 29 1 \"a.wav\" 1 1\n"  // play applies it
      "call 11 2 29 1\n"
      "call 29 11 0 1\n"  // muted: the fade-out stops at once
      "call 29 7 10 1\n"
      "call 29 12 1\n"
      "call 29 3 \"a.wav\" 1 0\n"
      "call 29 3 \"b.wav\" 0 0\n"
      "call 29 8 10 0\n"  // the queued sound fades in from silence
      "call 11 2 29 0\n"
      "call 29 13 0\n"
      "call 29 15 0\n"
      "call 29 14 0\n"  // a looping sound plays
      "call 0 9 300\n"
      "call 11 2 29 0\n"
      "call 29 15 0\n"
      "call 11 1\n"
      "end\n");
  // a.wav is queued first and loops, so it is the sound that function 8 fades in and that still
  // plays at the end.
  game.AddWav("a.wav", 44100, Counter);
  game.AddWav("b.wav", 4410, Counter);
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Boxes(r).empty()) << r.out;
  ASSERT_EQ(g_stack.size(), 11u);
  // The second value is still -10000, as function 10 leaves a playing sound alone; function 9 then
  // brings -5000. The fifth is function 12 on channel 1, where the fade-out has already stopped
  // the muted sound.
  EXPECT_EQ(std::vector<std::string>(g_stack.begin(), g_stack.begin() + 5),
            (std::vector<std::string>{"-10000", "-10000", "-5000", "-2500", "0"}));
  // Read a few frames into the fade-in: on its way from silence to -5000.
  EXPECT_GT(std::stoi(g_stack[5]), -10000);
  EXPECT_LT(std::stoi(g_stack[5]), -5000);
  // Answers of functions 13, 15 and 14 just after the fade-in starts, then the volume at its
  // target of -5000. Function 15 answered 1 at first and 0 after the wait.
  EXPECT_EQ(std::vector<std::string>(g_stack.begin() + 6, g_stack.end()),
            (std::vector<std::string>{"0", "1", "1", "-5000", "0"}));
}

TEST(AudioModules, VoicesNeedTheirBitPassTheLibrariesAndMarkTheBacklog) {
  AudioGame game(
      "call 31 0\n"
      "call 11 3\n"
      "call 31 10 100 0\n"
      "call 31 1 \"missing.wav\" 0 0\n"  // voice bit clear: nothing, not even a lookup
      "call 31 12 0\n"
      "call 0 2 2048 1\n"
      "call 31 1 \"orig\" 0 0\n"  // library 6 names a.wav
      "call 31 12 0\n"
      "call 31 1 \"empty\" 0 1\n"  // an empty name plays nothing
      "call 31 12 1\n"
      "call 0 9 100\n"
      "call 31 2 0 1\n"  // silenced and stopped at once
      "call 11 0\n"
      "call 31 12 0\n"
      "call 11 4\n"
      "call 0 2 16 1\n"  // history on, code not recorded: no mark
      "call 31 3 \"x\" 0 0\n"
      "call 11 5\n"
      "call 0 2 64 1\n"
      "call 31 3 \"y\" 0 0\n"
      "call 11 5\n"
      "call 31 5 0\n"
      "call 0 2 16 0\n"
      "call 0 2 64 0\n"
      "call 11 1\n"
      "call 0 9 100\n"
      "end\n");
  game.AddWav("a.wav", 44100, Counter);
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Boxes(r).empty()) << r.out;
  // In order: nothing plays while the bit is clear, "orig" plays, "empty" doesn't, and the stop
  // worked. Then come the backlog mark without and with bit 64, and function 5, which names 'x',
  // the first of the two queued voices.
  EXPECT_EQ(g_stack, (std::vector<std::string>{"0", "1", "0", "0", "0", "1", "'x'"}));
  // missing.wav isn't looked up. "orig" is resolved by library 6, and library 7 gets the resulting
  // name a.wav, not the one in the script. The empty result brings no notice, and queuing x and y
  // makes no library call.
  EXPECT_EQ(g_library_calls, (std::vector<std::string>{"names.lib:6:orig", "notice.lib:7:a.wav",
                                                       "names.lib:6:empty"}));
  ASSERT_EQ(g_frames.size(), 1u);
  const uint64_t stop = AudioGame::OutputFrame(ActionFrame(0));
  ASSERT_GE(game.frames(), stop + 1000);
  // The sound, 44100 samples long, was still being heard right before the stop, so the silence
  // after it is the work of function 2.
  EXPECT_NE(game.Sample(stop - 1), 0);
  for (uint64_t f = stop; f < game.frames(); ++f) ASSERT_EQ(game.Sample(f), 0) << f;
}

TEST(AudioModules, AnOggLoopsOverItsCommentPointsWithoutASeam) {
  AudioGame game(
      "call 29 0\n"
      "call 29 10 100 0\n"
      "call 29 1 \"loop.ogg\" 1 0\n"
      "call 11 0\n"
      "call 0 9 2500\n"
      "call 29 14 0\n"
      "call 11 1\n"
      "end\n",
      {"ogg", "pcm", "pcm"});
  // A 0.3 s intro, then 0.4 s looped: three passes of the body and more in 1.7 s.
  game.AddOgg("loop.ogg", "rate 44100\nchannels 2\nsweep 200 2000 2 0.5\nloop 13230 30870\n");
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Boxes(r).empty()) << r.out;
  EXPECT_EQ(g_stack, (std::vector<std::string>{"1"}));
  ASSERT_EQ(g_frames.size(), 1u);
  const uint64_t start = AudioGame::OutputFrame(ActionFrame(0));
  // 17640 samples, or 0.4 s. With the intro, three more passes need 30870 + 52920 = 83790 frames
  // of recording.
  const uint64_t body = 30870 - 13230;
  ASSERT_GE(game.frames(), start + 30870 + 3 * body);
  int nonzero = 0;
  for (uint64_t i = 0; i < 30870; ++i) nonzero += game.Sample(start + i) != 0;
  // Without this, a silent recording would pass the comparison below.
  EXPECT_GT(nonzero, 30000);
  // Every pass repeats the body sample for sample, seams included.
  for (uint64_t i = 30870; i < 30870 + 3 * body; ++i) {
    // Maps each later sample to its place in the first pass: 30870 goes to 13230, and so does
    // 48510, one body later. The output is compared with itself because Vorbis is lossy and the
    // exact samples aren't known beforehand.
    const uint64_t source = 13230 + (i - 30870) % body;
    ASSERT_EQ(game.Sample(start + i, 0), game.Sample(start + source, 0)) << i;
    ASSERT_EQ(game.Sample(start + i, 1), game.Sample(start + source, 1)) << i;
  }
}

TEST(AudioModules, AnMp3PlaysItsLengthThenStops) {
  if (std::system("lame --version >/dev/null 2>&1") != 0) {
    // On a CI machine a missing encoder is a failure, so the test can't drop out there unnoticed;
    // elsewhere it is skipped.
    if (std::getenv("CI")) FAIL() << "the lame encoder is needed (Debian package lame)";
    GTEST_SKIP() << "the lame encoder is not installed";
  }
  AudioGame game(
      "call 31 0\n"
      "call 0 2 2048 1\n"
      "call 31 10 100 0\n"
      "call 31 1 \"voice.mp3\" 0 0\n"
      "call 11 0\n"
      "call 31 17 0\n"
      "poll:\n"
      "    call 0 9 5\n"
      "    call 31 12 0\n"
      "    jz done\n"
      "    jmp poll\n"
      "done:\n"
      "call 11 0\n"
      "call 0 9 100\n"
      "call 11 1\n"
      "end\n",
      {"pcm", "pcm", "mp3"});
  game.AddMp3("voice.mp3", "rate 44100\nchannels 2\ntone 440 0.6 0.5\n");
  auto r = game.Run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Boxes(r).empty()) << r.out;
  ASSERT_EQ(g_stack.size(), 1u);
  // Function 17 gives the length in milliseconds. It is taken from the run because the encoder's
  // padding makes it longer than the 600 ms tone.
  const int32_t length = std::stoi(g_stack[0]);
  EXPECT_GE(length, 600);  // the decoded length, the encoder's padding included
  EXPECT_LE(length, 700);
  ASSERT_EQ(g_frames.size(), 2u);
  const uint64_t start = AudioGame::OutputFrame(ActionFrame(0));
  const uint64_t stop = AudioGame::OutputFrame(g_frames[1]);
  const uint64_t decoded = static_cast<uint64_t>(length) * kRate / 1000;
  // Allows 441 samples, 10 ms, below the reported length.
  EXPECT_GE(stop, start + decoded - kRate / 100);
  // Allows 15 ms plus twelve frames of polling, 99 ms or 4365 samples in all, before the script
  // notices the end.
  EXPECT_LE(stop, start + decoded + (15 + 12 * kMs) * kRate / 1000);
  int nonzero = 0;
  for (uint64_t i = start; i < start + kRate / 2; ++i) nonzero += game.Sample(i) != 0;
  // More than 14700 of the first 22050 samples must sound. The rest leaves room for padding at the
  // start and for zero crossings of the tone.
  EXPECT_GT(nonzero, static_cast<int>(kRate) / 3);
  for (uint64_t f = stop; f < game.frames(); ++f) ASSERT_EQ(game.Sample(f), 0) << f;
}

// Sounds in an archive are stored plainly: one packed without compression
// plays sample for sample; a compressed entry is bad data and plays nothing,
// and the channel's next sound plays.
TEST(AudioModules, ArchivedSoundsPlayFromTheirEntries) {
  for (bool lzss : {false, true}) {
    SCOPED_TRACE(lzss ? "compressed" : "plain");
    AudioGame game(
        "call 29 0\n"
        "call 29 10 100 0\n"
        "call 29 10 100 1\n"
        "call 29 1 \"a.wav\" 0 0\n"
        "call 11 0\n"
        "call 0 9 300\n"
        "call 29 1 \"b.wav\" 0 1\n"
        "call 11 0\n"
        "call 0 9 300\n"
        "end\n",
        {"pcm", "pcm", "pcm", true});
    // AddWav doesn't create folders, so this has to come first.
    std::filesystem::create_directories(game.dir() / "sounds");
    game.AddWav("sounds/a.wav", 4410, Counter);
    game.AddWav("sounds/b.wav", 4410, Negative);
    game.Pack("sounds", "bgm.arc", lzss);
    // Removes the loose files before the run, so that any sound heard must come from the archive.
    std::filesystem::remove_all(game.dir() / "sounds");
    auto r = game.Run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Boxes(r).empty()) << r.out;
    ASSERT_EQ(g_frames.size(), 2u);
    const uint64_t a = AudioGame::OutputFrame(ActionFrame(0));
    const uint64_t b = AudioGame::OutputFrame(ActionFrame(1));
    ASSERT_GE(game.frames(), b + 4410);
    // The checks above hold for the compressed archive too: the game ends normally, shows no
    // message box and reaches both calls. Here the whole recording must be silent.
    if (lzss) {
      for (uint64_t f = 0; f < game.frames(); ++f) ASSERT_EQ(game.Sample(f), 0) << f;
      continue;
    }
    for (uint32_t i = 0; i < 4410; ++i) {
      ASSERT_EQ(game.Sample(a + i), Counter(i)) << i;
      ASSERT_EQ(game.Sample(b + i), Negative(i)) << i;
    }
  }
}

// The effect (Ogg) with silent music, then with music (PCM): the mix is
// their sum, clamped to 16 bits. Both runs have the same instructions, so the
// effect starts in the same frame.
TEST(AudioModules, PcmAndOggKindsSumInTheMix) {
  // ASSERT can only be used in a function that returns nothing, so the results come back by
  // reference. If a run fails early, its samples stay empty and the length checks after the two
  // runs fail.
  auto run = [](const char* music, std::vector<int16_t>& out, uint64_t& start) {
    AudioGame game(std::string("call 29 0\n"
                               "call 30 0\n"
                               "call 29 10 100 0\n"
                               "call 30 10 100 0\n"
                               "call 0 9 30\n"
                               "call 29 1 \"") +
                       music +
                       "\" 0 0\n"
                       "call 11 0\n"
                       "call 30 1 \"e.ogg\" 0 0\n"
                       "call 0 9 600\n"
                       "end\n",
                   {"pcm", "ogg", "pcm"});
    // Shifted far down so that the sum with the effect goes below -32768. The expected value is
    // computed later without this cast, so the shifted samples have to fit 16 bits.
    game.AddWav("a.wav", 22050,
                [](uint32_t i) { return static_cast<int16_t>(Counter(i) - 30000); });
    // As long as a.wav but silent, so the music channel is busy in both runs and the script keeps
    // the same timing.
    game.AddWav("q.wav", 22050, [](uint32_t) { return int16_t{0}; });
    game.AddOgg("e.ogg", "rate 44100\nchannels 2\ntone 660 0.5 0.6\n");
    auto r = game.Run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(g_frames.size(), 1u);
    start = AudioGame::OutputFrame(ActionFrame(0));
    out.clear();
    for (uint64_t f = 0; f < game.frames(); ++f) out.push_back(game.Sample(f));
  };
  // alone records the effect as the player decoded it, so the expected sum needs no Ogg decoder in
  // the test.
  std::vector<int16_t> alone, mixed;
  uint64_t start_alone = 0, start_mixed = 0;
  run("q.wav", alone, start_alone);
  run("a.wav", mixed, start_mixed);
  ASSERT_EQ(start_alone, start_mixed);
  ASSERT_EQ(alone.size(), mixed.size());
  ASSERT_GE(mixed.size(), start_mixed + 22050 + 1000);
  int clamped = 0, effect = 0;
  for (uint64_t f = 0; f < mixed.size(); ++f) {
    const int music = f >= start_mixed && f < start_mixed + 22050
                          ? Counter(static_cast<uint32_t>(f - start_mixed)) - 30000
                          : 0;
    // Added as int, so the sum can leave the 16-bit range: -20000 and -30000 give -50000, which
    // must come out as -32768 and not wrap round.
    const int sum = alone[f] + music;
    clamped += sum > 32767 || sum < -32768;
    effect += alone[f] != 0;
    ASSERT_EQ(mixed[f], std::clamp(sum, -32768, 32767)) << f;
  }
  // Make sure that the clamp was really reached and that the effect was audible for most of its
  // 22050 samples; otherwise the loop could pass without testing either.
  EXPECT_GT(clamped, 0);
  EXPECT_GT(effect, 20000);
}

}  // namespace
