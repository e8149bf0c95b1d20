// Movies through vuma-run: module 25 playing into a sprite of module 32, from
// the media archive and from loose files, with repeatable captures and sound,
// skips, looping, volume, the decoder check at start-up and damaged movies.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "platform/ffmpeg/codec_registry.h"
#include "script/func.h"
#include "tests/audio/movie/movie_fixtures.h"
#include "tests/support/ci_skip.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;
using test_game::RunGameFolder;

// Module 11 (in place of the library module): function 0 records the popped integer with the frame
// it came in.
struct Record {
  int32_t value;
  uint64_t frame;
};
std::vector<Record> g_records;

class Probe : public CFunc {
 public:
  explicit Probe(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    switch (PopInt()) {
      case 0:
        g_records.push_back({PopInt(), GetApp()->GetCurrentFrameNumber()});
        break;
      case 1:  // an IME composition opens (1) or closes (0), as an input field reports it
        GetInputDevices()->SetCompositionFlag(PopInt() != 0);
        break;
      default:
        break;
    }
  }
};

// A captured frame's pixel as 'r', 'b', 'k' (black) or '?' ('-' when the file was unreadable).
struct Picture {
  test_support::raster::Image image;
  char At(int x, int y) const {
    if (image.w == 0) return '-';
    const uint32_t p = image.at(x, y);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 200 && g < 60 && b < 60) return 'r';
    if (b > 200 && r < 60 && g < 60) return 'b';
    if (r < 20 && g < 20 && b < 20) return 'k';
    return '?';
  }
};
Picture ReadPng(const fs::path& path) { return {test_support::ReadPng(path)}; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sprite 1 with a w x h black picture at (0, 0), shown, made the media layer.
std::string MediaSprite(int w, int h) {
  return "call 32 0 0 1 10 0 0\n"
         "push 0xFF000000\npush " +
         std::to_string(h) + "\npush " + std::to_string(w) +
         "\npush 0\npush 0\ncall 32 2 1\npush 12\npush 32\ncallm\n"
         "push 1\ncall 32 2 1\npush 4\npush 32\ncallm\n"
         "call 32 2 1\npush 6\npush 25\ncallm\n";
}
// Records the state word (fn 3), then the top of the stack.
const char kRecordState[] = "call 25 3\npush 0\npush 11\ncallm\n";
const char kRecordTop[] = "push 0\npush 11\ncallm\n";

class MovieGame : public ::testing::Test {
 protected:
  void SetUp() override {
    g_records.clear();
    if (!movie_test::HaveFfmpeg()) {
      VUMA_SKIP_UNLESS_CI() << "no ffmpeg command";
    }
    fs::create_directories(m_media);
    ASSERT_TRUE(movie_test::MakeRedBlueMpg(m_media / "Intro.MPG"));
  }

  // Writes the game: `script` as start.scd, media.arc packed from the media
  // folder (stored, not compressed), and the settings with `extra` at the root.
  void Write(const std::string& script, const std::string& extra = "") {
    m_game.AddScript("start.scd", script);
    m_game.Write();
    const std::string command = std::string(ARC_PACK_EXE) + " '" + m_media.string() + "' '" +
                                (m_game.dir() / "media.arc").string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string settings = ReadFile(m_game.dir() / "SystemInfo.json");
    const std::string anchor = "\"GameFile\": {\n";
    settings.replace(settings.find(anchor), anchor.size(),
                     anchor +
                         "    \"media\": {\"Archive\": \"media.arc\", \"Encode\": false, "
                         "\"Enable\": true},\n");
    settings.insert(settings.find('{') + 1, "\n  " + extra + "\"Dummy\": 0,");
    std::ofstream(m_game.dir() / "SystemInfo.json", std::ios::binary) << settings;
  }

  test_game::RunOutput Run(std::vector<vuma_run::CaptureRequest> captures = {},
                           const std::string& audio_out = "", const std::string& events = "") {
    auto options = test_game::Options(m_game);
    options.ms_per_frame = 10;
    options.frames = 2000;
    options.captures = std::move(captures);
    options.audio_out = audio_out;
    if (!events.empty()) {
      options.events_file = (m_game.dir() / "events.txt").string();
      std::ofstream(options.events_file) << events;
    }
    options.extra_modules = [](script::ModuleTable& table) {
      table.Set(11, &script::RunModule<Probe>);
    };
    g_records.clear();
    return RunGameFolder(options);
  }

  std::vector<int32_t> Values() const {
    std::vector<int32_t> v;
    for (const Record& r : g_records) v.push_back(r.value);
    return v;
  }

  GameFolder m_game;
  fs::path m_media = m_game.dir() / "mediasrc";
};

TEST_F(MovieGame, PlaysFromTheArchiveAndRepeatsExactly) {
  Write(MediaSprite(64, 48) + "call 25 4 100\ncall 25 0 \"Intro.MPG\" 0\ncall 25 1\n" +
        kRecordState + "call 25 5\n" + kRecordTop + kRecordState + "call 0 9 100\nend\n");
  const fs::path dir = m_game.dir();
  const auto first = Run({{70, (dir / "a70.png").string()}, {130, (dir / "a130.png").string()}},
                         (dir / "a.wav").string());
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(Values(), (std::vector<int32_t>{1, 0, 0})) << first.out;
  ASSERT_EQ(g_records.size(), 3u);
  // The movie lasts about 1.04 s: the wait ends about 104 frames after the run.
  EXPECT_GE(g_records[1].frame - g_records[0].frame, 100u);
  EXPECT_LE(g_records[1].frame - g_records[0].frame, 112u);
  EXPECT_EQ(ReadPng(dir / "a70.png").At(32, 24), 'r');
  EXPECT_EQ(ReadPng(dir / "a130.png").At(32, 24), 'b');
  EXPECT_EQ(ReadPng(dir / "a130.png").At(70, 24), 'k');  // outside the sprite

  const auto second = Run({{70, (dir / "b70.png").string()}, {130, (dir / "b130.png").string()}},
                          (dir / "b.wav").string());
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(ReadFile(dir / "a70.png"), ReadFile(dir / "b70.png"));
  EXPECT_EQ(ReadFile(dir / "a130.png"), ReadFile(dir / "b130.png"));
  const std::string wav = ReadFile(dir / "a.wav");
  EXPECT_EQ(wav, ReadFile(dir / "b.wav"));
  // The tone is in the mix.
  size_t loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 4) {
    const int16_t s = static_cast<int16_t>(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8));
    if (s > 1500 || s < -1500) ++loud;
  }
  EXPECT_GT(loud, 10000u);
}

TEST_F(MovieGame, ALargerSpriteGetsScaledFramesAndVolumeMinusOneSilences) {
  Write(MediaSprite(128, 96) + "call 25 4 -1\ncall 25 0 \"intro.mpg\" 0\ncall 25 1\ncall 25 5\n" +
        kRecordTop + "end\n");
  const fs::path dir = m_game.dir();
  const auto r = Run({{70, (dir / "s.png").string()}}, (dir / "s.wav").string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Values(), (std::vector<int32_t>{0}));
  const Picture p = ReadPng(dir / "s.png");
  EXPECT_EQ(p.At(120, 90), 'r');
  EXPECT_EQ(p.At(130, 24), 'k');
  const std::string wav = ReadFile(dir / "s.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.end(), [](char c) { return c == 0; }));
}

// A looping movie ends its wait only by a skip, and only with bit 0x100; Enter
// counts when it is released; an open composition ignores Escape and Enter.
TEST_F(MovieGame, SkipsEndALoopingMovieOnRelease) {
  const std::string script = MediaSprite(64, 48) + "call 0 2 256 1\ncall 25 0 \"Intro.MPG\" 7\n" +
                             "call 25 1\ncall 25 5\n" + kRecordTop + kRecordState + "end\n";
  Write(script);
  // Enter down at 150, up at 300: far past the movie's end (it loops).
  auto r = Run({}, "", "150 keydown 0x1C\n300 keyup 0x1C\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(g_records.size(), 2u);
  EXPECT_EQ(Values(), (std::vector<int32_t>{1, 0}));
  EXPECT_GE(g_records[0].frame, 300u);
  EXPECT_LE(g_records[0].frame, 303u);

  // With the IME composing, Escape is not taken but the left button is.
  Write("call 11 1 1\n" + script);
  r = Run({}, "",
          "120 keydown 0x01\n140 keyup 0x01\n200 mousedown left 5 5\n"
          "230 mouseup left 5 5\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(g_records.size(), 2u);
  EXPECT_EQ(g_records[0].value, 1);
  EXPECT_GE(g_records[0].frame, 230u);
  EXPECT_LE(g_records[0].frame, 233u);
}

TEST_F(MovieGame, WithoutSkipBitKeysDoNothing) {
  Write(MediaSprite(64, 48) + "call 25 0 \"Intro.MPG\" 0\ncall 25 1\ncall 25 5\n" + kRecordTop +
        "end\n");
  auto r = Run({}, "", "20 keydown 0x1C\n30 keyup 0x1C\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(g_records.size(), 1u);
  EXPECT_EQ(g_records[0].value, 0);
  EXPECT_GT(g_records[0].frame, 100u);
}

TEST_F(MovieGame, MinimisedDrawsNothing) {
  Write(MediaSprite(64, 48) + "call 25 0 \"Intro.MPG\" 0\ncall 25 1\ncall 25 5\n" + kRecordTop +
        "end\n");
  const fs::path dir = m_game.dir();
  auto r = Run({{70, (dir / "m.png").string()}}, "", "1 minimize\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(ReadPng(dir / "m.png").At(32, 24), 'r');
  EXPECT_EQ(Values(), (std::vector<int32_t>{0}));
}

TEST_F(MovieGame, LooseMoviesByPath) {
  const fs::path dir = m_game.dir();
  fs::create_directories(dir / "Movie");
  ASSERT_TRUE(movie_test::MakeRedBlueMp4(dir / "Movie" / "Op.MP4"));
  ASSERT_TRUE(movie_test::MakeRedBlueAvi(dir / "Movie" / "op.avi"));
  ASSERT_TRUE(movie_test::MakeRedBlueWmv(dir / "Movie" / "op.wmv"));
  fs::create_directories(dir / "save");
  ASSERT_TRUE(movie_test::MakeRedBlueMp4(dir / "save" / "in_save.mp4"));
  std::string script = MediaSprite(64, 48);
  for (const char* name : {"%GAME%movie\\\\op.mp4", "Movie/OP.AVI", "movie/op.wmv",
                           "../outside.mp4", "%save%in_save.mp4", "movie/none.mp4"}) {
    script += std::string("call 25 0 \"") + name + "\" 0\ncall 25 1\n" + kRecordState +
              "call 0 9 250\n" + kRecordState + "call 25 5\n" + kRecordTop;
  }
  Write(script + "end\n");
  ASSERT_TRUE(movie_test::MakeRedBlueMp4(dir.parent_path() / "outside.mp4"));
  const auto r = Run({});
  fs::remove(dir.parent_path() / "outside.mp4");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Three movies play (running, still running at 250 ms, ended with 0); the
  // names outside the game folder, in the save folder or missing never run.
  EXPECT_EQ(Values(), (std::vector<int32_t>{1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
      << r.out;
}

TEST_F(MovieGame, AReleasedMediaSpriteStopsTheMovie) {
  Write(MediaSprite(64, 48) + "call 25 0 \"Intro.MPG\" 0\ncall 25 1\ncall 0 9 200\n" +
        "call 32 0 1 1\n" + kRecordState + "call 25 5\n" + kRecordTop + "end\n");
  const auto r = Run({});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Values(), (std::vector<int32_t>{0, 0}));
}

TEST_F(MovieGame, MissingEntryAndNoMediaLayer) {
  Write("call 25 0 \"Intro.MPG\" 0\ncall 25 1\ncall 25 5\n" + std::string(kRecordTop) +
        MediaSprite(64, 48) + "call 25 0 \"gone.mpg\" 0\ncall 25 1\ncall 25 5\n" + kRecordTop +
        "end\n");
  const auto r = Run({});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Values(), (std::vector<int32_t>{0, 0}));
  EXPECT_NE(r.out.find("メディアレイヤーが設定されていません。"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("gone.mpg が見つかりません。"), std::string::npos) << r.out;
}

// The decoder check: with "Mpeg" true and no MPEG-1 video decoder the notice
// shows and the start fails; false or absent checks nothing.
class NoMpeg1Video final : public platform::ffmpeg::CodecRegistry {
 public:
  bool HasDemuxer(const char*) const override { return true; }
  bool HasDecoder(const char* name) const override { return std::string(name) != "mpeg1video"; }
};

TEST_F(MovieGame, DecoderCheckAtStartUp) {
  NoMpeg1Video registry;
  platform::ffmpeg::SetCodecRegistry(&registry);
  struct Case {
    const char* extra;
    bool fails;
  };
  for (const Case& c :
       {Case{"\"Mpeg\": true, ", true}, Case{"\"Mpeg\": false, ", false}, Case{"", false}}) {
    m_game.AddScript("start.scd", "end\n");
    Write("end\n", c.extra);
    const auto r = Run({});
    const bool dialog =
        r.out.find("MPEG1 Video コーデック がインストールされていません。") != std::string::npos;
    EXPECT_EQ(dialog, c.fails) << c.extra << r.out;
    EXPECT_EQ(r.out.find("Failed to create media object") != std::string::npos, c.fails) << r.out;
    EXPECT_EQ(r.status, c.fails ? 1 : 0) << c.extra << r.out;
  }
  platform::ffmpeg::SetCodecRegistry(nullptr);
}

// Damaged entries in the archive: each refused or played up to the damage;
// the wait ends with 0 and the game goes on.
TEST_F(MovieGame, DamagedMoviesEndTheirWait) {
  const std::string good = ReadFile(m_media / "Intro.MPG");
  std::mt19937 random(3);
  std::string noise(8000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random());
  const std::pair<const char*, std::string> damaged[] = {
      {"cut1.mpg", good.substr(0, good.size() / 3)},
      {"cut2.mpg", good.substr(0, good.size() * 3 / 4)},
      {"noise.mpg", noise},
      {"empty.mpg", ""},
  };
  std::string script = MediaSprite(64, 48);
  for (const auto& [name, bytes] : damaged) {
    std::ofstream(m_media / name, std::ios::binary) << bytes;
    script += std::string("call 25 0 \"") + name + "\" 0\ncall 25 1\ncall 25 5\n" + kRecordTop;
  }
  Write(script + "end\n");
  const auto r = Run({});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Values(), (std::vector<int32_t>{0, 0, 0, 0})) << r.out;
}

}  // namespace
