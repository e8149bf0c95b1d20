// Whole games through the runner (in process, so stand-ins can join): the
// settings file written by one run and read by the next, the capture of
// sub-command 6 with a stand-in save/load module, and the cursor warp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/temp_manager.h"
#include "modules/module_args.h"
#include "render/sprite.h"
#include "script/func.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using gamemode::GameModeCell;
using test_game::GameFolder;
using test_support::TemplateArgs;

// A path that cannot be opened gives an empty string, so a missing settings file shows up as a
// failed comparison. Binary mode keeps line endings as written, which the byte-for-byte check
// against the fixture needs.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Code that shows "label=<value>" for the value `produce` leaves on the stack.
std::string Show(const std::string& label, const std::string& produce) {
  // `produce` must leave exactly one value: the format string is pushed on top of it, and the
  // shown text becomes "vol=40" for label "vol" and value 40. The label is part of the format, so
  // it must hold no percent sign.
  return produce + "\npushs \"" + label + "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
// The read form of the settings call: the 0 before the path reads and leaves the value for Show,
// where the first run's script has a 1 there to write.
std::string Setting(const std::string& path) { return "call 100 0 1 0 \"" + path + "\""; }

// The message texts shown, without the script trace.
std::vector<std::string> Messages(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.rfind("messagebox ", 0) != 0) continue;
    size_t at = 0;
    // Skips four space-separated fields, the word "messagebox" included, so the text keeps its own
    // spaces: "messagebox a b c vol=40" gives "vol=40".
    for (int field = 0; field < 4; ++field) at = line.find(' ', at) + 1;
    std::string text = line.substr(at);
    // The runner's lines carry a line break as a backslash and an n. The text is cut at the first
    // one, and a message without one is kept whole.
    out.push_back(text.substr(0, text.find("\\n")));
  }
  return out;
}

// A save/load module with 64x48 thumbnails.
struct StandInSaveLoad : ExModule, gamemode::ISaveLoadServices {
  // 64 is also the sprite width the second run expects from sub-command 6, so a change here must
  // be made there too.
  void GetThumbSize(int32_t& width, int32_t& height) const override {
    width = 64;
    height = 48;
  }
  void WriteSaveLoadJson() override { ++writes; }
  void LoadSaveLoadJson() override { ++loads; }
  // Static because the factory creates the module inside the run and the test never holds the
  // object. The counts outlive a run, so a test sets them to 0 before it starts one.
  static inline int writes = 0;
  static inline int loads = 0;
};

// Module 11 (over the library module), what the screens would do: 0 takes sub-command 6's two values
// and records them; 1 sets the current message text; 2 captures twice; 3
// warps the cursor to (100, 50) and records where the pointer is.
struct Seen {
  int sprite_type = 0;
  int sprite_width = 0;
  std::string text;
  bool first_capture = false;
  bool second_capture_null = false;
  bool layer_kept = false;
  // One entry for each warp, so a test can tell a pointer that stayed put from a probe that was
  // never called.
  std::vector<std::pair<int, int>> pointer;
};
// The runner creates the ProbeModule itself, so results leave it through this global. Tests reset
// it before a run to keep an earlier run's values out.
Seen g_seen;

class ProbeModule : public CFunc {
 public:
  using CFunc::CFunc;
  void Execute(CScript&) override {
    gamemode::CExTempManager* manager = GetExContext()->GetTempManager();
    switch (PopInt()) {
      case 0: {
        // Sub-command 6 leaves the text first and the sprite on top, so the sprite has to be
        // popped first.
        CScriptValue sprite = PopValue();
        g_seen.sprite_type = sprite.GetTypeDeref();
        // Without a layer the width stays 0 and the test fails on the number instead of crashing
        // here.
        if (render::ISpriteLayer* layer = modules::SpriteOf(sprite)) g_seen.sprite_width = layer->GetWidth();
        g_seen.text = PopText().str();
        return;
      }
      case 1:
        manager->CurrentMessageText() = CStringUTF8("the message");
        return;
      case 2: {
        // Sub-command 6 ran earlier in the same script, so the capture is cleared to make the next
        // call the first one. The call after it is expected to give null and leave the held layer
        // in place.
        manager->ClearCapture();
        render::ISpriteLayer* first = manager->CaptureScreen();
        g_seen.first_capture = first != nullptr;
        g_seen.second_capture_null = manager->CaptureScreen() == nullptr;
        g_seen.layer_kept = manager->GetCaptureLayer() == first;
        return;
      }
      case 3: {
        manager->WarpMouse(100, 50);
        // Read back from the input devices, not from the manager, so the check sees where the
        // pointer really ended up.
        const platform::Point p = GetInputDevices()->GetMouse()->GetPosition();
        g_seen.pointer.emplace_back(p.x, p.y);
        return;
      }
      default:
        return;
    }
  }
};

vuma_run::RunOptions Options(const GameFolder& game, const fs::path& save) {
  vuma_run::RunOptions options = test_game::Options(game);
  options.save_dir = save.string();
  options.extra_modules = [](script::ModuleTable& table) { table.Set(11, &script::RunModule<ProbeModule>); };
  options.game_modules = [](gamemode::GameModeFactory& factory) {
    factory.Set(GameModeCell::kSaveLoad, [](const gamemode::ModuleCreateArgs&) {
      return std::make_unique<StandInSaveLoad>();
    });
  };
  return options;
}

TEST(GameModeSettingsRun, TwoRunsShareTheSettingsFile) {
  test_support::TempFolder save_folder("gm-save");
  const fs::path save = save_folder.path();
  {
    GameFolder game;
    TemplateArgs args;
    game.AddScript("start.scd", args.AsmCall() + "call 100 0 1 1 \"Sound:MusicVolume\" 40\n" +
                                    args.AsmCall(99) + "end\n");
    game.Write();
    // The counters are static, so they start from 0 here for the exact counts checked after the
    // run.
    StandInSaveLoad::writes = StandInSaveLoad::loads = 0;
    auto r = test_game::RunGameFolder(Options(game, save));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Messages(r.lines).empty()) << r.out;
    EXPECT_EQ(StandInSaveLoad::writes, 1);
    EXPECT_EQ(StandInSaveLoad::loads, 1);
    EXPECT_EQ(ReadFile(save / "adv_systemstatus.json"),
              ReadFile(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/adv_systemstatus.json"));
  }
  {
    GameFolder game;
    TemplateArgs args;
    // The first run saved without this argument, yet skip=1 is expected below: text skip follows
    // the start's argument, while the volume of 40 comes from the file.
    args.Set("DefaultTextSkip", 1);
    game.AddScript("start.scd", args.AsmCall() + Show("vol", Setting("Sound:MusicVolume")) +
                                    Show("skip", Setting("Text:TextSkip")) + Show("auto", Setting("Game:Auto")) +
                                    Show("folder", "call 100 0 1 7 \"%SAVE%\"") +
                                    "call 11 1\ncall 100 0 6\ncall 11 0\ncall 11 2\nend\n");
    game.Write();
    g_seen = {};
    auto r = test_game::RunGameFolder(Options(game, save));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Messages(r.lines), (std::vector<std::string>{"vol=40", "skip=1", "auto=0", "folder=1"}));
    EXPECT_EQ(g_seen.sprite_type, 4);
    EXPECT_EQ(g_seen.sprite_width, 64);
    EXPECT_EQ(g_seen.text, "the message");
    EXPECT_TRUE(g_seen.first_capture);
    EXPECT_TRUE(g_seen.second_capture_null);
    EXPECT_TRUE(g_seen.layer_kept);
  }
}

TEST(GameModeSettingsRun, TheCursorWarpsOnlyInAdvModeWithMouseMove) {
  test_support::TempFolder save_folder("gm-save");
  const struct {
    const char* mode;
    int mouse_move;
    bool moves;
  } cases[] = {{"adv", 1, true}, {"adv", 0, false}, {"comic", 1, false}};
  for (const auto& c : cases) {
    GameFolder game;
    TemplateArgs args;
    args.Set("PresentationMode", c.mode).Set("DefaultMouseMove", c.mouse_move);
    game.AddScript("start.scd", args.AsmCall() + "call 11 3\nend\n");
    game.Write();
    g_seen = {};
    auto r = test_game::RunGameFolder(Options(game, save_folder.path()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Exactly one entry proves the probe ran, so the rows that expect no move cannot pass just
    // because the script stopped early.
    ASSERT_EQ(g_seen.pointer.size(), 1u);
    // Rows that expect no move accept every position except (100, 50), since the starting position
    // is not fixed here.
    EXPECT_EQ(g_seen.pointer[0] == std::make_pair(100, 50), c.moves) << c.mode << " " << c.mouse_move;
  }
}

}  // namespace
