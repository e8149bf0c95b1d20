// Whole games through the runner (in process, so stand-ins can join): the
// settings file written by one run and read by the next, the capture of
// sub-command 6 with a stand-in save/load module, the cursor warp, the modal
// dialogs of sub-commands 4 and 5 and the local dialog without its package.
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

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Code that shows "label=<value>" for the value `produce` leaves on the stack.
std::string Show(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label + "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Setting(const std::string& path) { return "call 100 0 1 0 \"" + path + "\""; }

// A save/load module with 64x48 thumbnails.
struct StandInSaveLoad : ExModule, gamemode::ISaveLoadServices {
  void GetThumbSize(int32_t& width, int32_t& height) const override {
    width = 64;
    height = 48;
  }
  void WriteSaveLoadJson() override { ++writes; }
  void LoadSaveLoadJson() override { ++loads; }
  void MarkResumePoint() override {}
  static inline int writes = 0;
  static inline int loads = 0;
};

// Module 11 (over the library module), what the screens would do: 0 takes
// sub-command 6's two values and records them; 1 sets the current message
// text; 2 captures twice; 3 warps the cursor to (100, 50) and records where
// the pointer is; 4 runs the local dialog twice and records the answers.
struct Seen {
  int sprite_type = 0;
  int sprite_width = 0;
  std::string text;
  bool first_capture = false;
  bool second_capture_null = false;
  bool layer_kept = false;
  std::vector<std::pair<int, int>> pointer;
  std::vector<int> local_answers;
  std::vector<int> dialog_kinds;
};
Seen g_seen;

class ProbeModule : public CFunc {
 public:
  using CFunc::CFunc;
  void Execute(CScript&) override {
    gamemode::CExTempManager* manager = GetExContext()->GetTempManager();
    switch (PopInt()) {
      case 0: {
        CScriptValue sprite = PopValue();
        g_seen.sprite_type = sprite.GetTypeDeref();
        if (render::ISpriteLayer* layer = modules::SpriteOf(sprite)) g_seen.sprite_width = layer->GetWidth();
        g_seen.text = PopText().str();
        return;
      }
      case 1:
        manager->CurrentMessageText() = CStringUTF8("the message");
        return;
      case 2: {
        manager->ClearCapture();
        render::ISpriteLayer* first = manager->CaptureScreen();
        g_seen.first_capture = first != nullptr;
        g_seen.second_capture_null = manager->CaptureScreen() == nullptr;
        g_seen.layer_kept = manager->GetCaptureLayer() == first;
        return;
      }
      case 3: {
        manager->WarpMouse(100, 50);
        const platform::Point p = GetInputDevices()->GetMouse()->GetPosition();
        g_seen.pointer.emplace_back(p.x, p.y);
        return;
      }
      case 4: {
        for (int i = 0; i < 2; ++i) g_seen.local_answers.push_back(manager->RunLocalDialog(m_vm, 6, nullptr));
        return;
      }
      default:
        return;
    }
  }
};

// The dialog screen's stand-in: takes the kind, pushes a dialog that ends on
// its first frame and leaves kind x 10 as the answer.
struct StandInDialog : ExModule {
  struct Dialog : CRunObject {
    explicit Dialog(CScriptVM& vm) : vm(vm) {}
    bool Update() override {
      vm.PushInt(kind * 10);
      return false;
    }
    CScriptVM& vm;
    int32_t kind = 0;
  };
  void Execute(CScriptVM& vm, CScript&) override {
    auto* dialog = new Dialog(vm);
    dialog->kind = vm.PopInt();
    g_seen.dialog_kinds.push_back(dialog->kind);
    vm.GetHost().PushRunObject(dialog);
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
    factory.Set(GameModeCell::kDialog, [](const gamemode::ModuleCreateArgs&) {
      return std::make_unique<StandInDialog>();
    });
    // These games load no style packages: no message container or message window.
    factory.Set(GameModeCell::kMessageContainer, {});
    factory.Set(GameModeCell::kMesWnd, {});
    factory.Set(GameModeCell::kSysMenu, {});
  };
  return options;
}

TEST(GameModeRun, TwoRunsShareTheSettingsFile) {
  test_support::TempFolder save_folder("gm-save");
  const fs::path save = save_folder.path();
  {
    GameFolder game;
    TemplateArgs args;
    game.AddScript("start.scd", args.AsmCall() + "call 100 0 1 1 \"Sound:MusicVolume\" 40\n" +
                                    args.AsmCall(99) + "end\n");
    game.Write();
    StandInSaveLoad::writes = StandInSaveLoad::loads = 0;
    auto r = test_game::RunGameFolder(Options(game, save));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(test_game::MessageTexts(r.lines).empty()) << r.out;
    EXPECT_EQ(StandInSaveLoad::writes, 1);
    EXPECT_EQ(StandInSaveLoad::loads, 1);
    EXPECT_EQ(ReadFile(save / "adv_systemstatus.json"),
              ReadFile(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/adv_systemstatus.json"));
  }
  {
    GameFolder game;
    TemplateArgs args;
    args.Set("DefaultTextSkip", 1);
    game.AddScript("start.scd", args.AsmCall() + Show("vol", Setting("Sound:MusicVolume")) +
                                    Show("skip", Setting("Text:TextSkip")) + Show("auto", Setting("Game:Auto")) +
                                    Show("folder", "call 100 0 1 7 \"%SAVE%\"") +
                                    "call 11 1\ncall 100 0 6\ncall 11 0\ncall 11 2\nend\n");
    game.Write();
    g_seen = {};
    auto r = test_game::RunGameFolder(Options(game, save));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(test_game::MessageTexts(r.lines), (std::vector<std::string>{"vol=40", "skip=1", "auto=0", "folder=1"}));
    EXPECT_EQ(g_seen.sprite_type, 4);
    EXPECT_EQ(g_seen.sprite_width, 64);
    EXPECT_EQ(g_seen.text, "the message");
    EXPECT_TRUE(g_seen.first_capture);
    EXPECT_TRUE(g_seen.second_capture_null);
    EXPECT_TRUE(g_seen.layer_kept);
  }
}

TEST(GameModeRun, TheCursorWarpsOnlyInAdvModeWithMouseMove) {
  test_support::TempFolder save_folder("gm-save");
  // (100, 50) on the 640x480 screen; a window twice that size doubles it.
  const struct {
    const char* mode;
    int mouse_move;
    int window_scale;
    std::pair<int, int> expected;
  } cases[] = {{"adv", 1, 1, {100, 50}}, {"adv", 1, 2, {200, 100}}, {"adv", 0, 1, {0, 0}},
               {"comic", 1, 1, {0, 0}}};
  for (const auto& c : cases) {
    GameFolder game;
    TemplateArgs args;
    args.Set("PresentationMode", c.mode).Set("DefaultMouseMove", c.mouse_move);
    game.AddScript("start.scd", args.AsmCall() + "call 11 3\nend\n");
    game.Write();
    std::string info = game.SystemInfo("start.scd", false);
    const std::string window = "\"Window\": {\"width\": 640, \"height\": 480}";
    info.replace(info.find(window), window.size(),
                 "\"Window\": {\"width\": " + std::to_string(640 * c.window_scale) +
                     ", \"height\": " + std::to_string(480 * c.window_scale) + "}");
    std::ofstream(game.dir() / "SystemInfo.json") << info;
    g_seen = {};
    auto r = test_game::RunGameFolder(Options(game, save_folder.path()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(g_seen.pointer.size(), 1u);
    EXPECT_EQ(g_seen.pointer[0], c.expected) << c.mode << " " << c.mouse_move << " x" << c.window_scale;
  }
}

TEST(GameModeRun, ModalDialogsLeaveTheirAnswer) {
  GameFolder game;
  game.AddScript("start.scd", TemplateArgs().AsmCall() + Show("four", "call 100 0 4") +
                                  Show("five", "call 100 0 5") + "end\n");
  game.Write();
  g_seen = {};
  test_support::TempFolder save("gm-save");
  auto r = test_game::RunGameFolder(Options(game, save.path()));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(g_seen.dialog_kinds, (std::vector<int>{4, 9}));
  EXPECT_EQ(test_game::MessageTexts(r.lines), (std::vector<std::string>{"four=40", "five=90"}));
}

TEST(GameModeRun, TheLocalDialogWithoutItsPackageAnswersNoAndLoadsOnce) {
  GameFolder game;
  game.AddScript("start.scd", TemplateArgs().AsmCall() + "call 11 4\ncall 11 4\nend\n");
  game.Write();
  g_seen = {};
  test_support::TempFolder save("gm-save");
  vuma_run::RunOptions options = Options(game, save.path());
  options.answers = {7};  // the loader asks whether to quit: no
  auto r = test_game::RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(g_seen.local_answers, (std::vector<int>{0, 0, 0, 0}));
  // The loader's one report of the missing "dialog.style".
  EXPECT_EQ(test_game::MessageTexts(r.lines).size(), 1u) << r.out;
  EXPECT_TRUE(g_seen.dialog_kinds.empty());
}

}  // namespace
