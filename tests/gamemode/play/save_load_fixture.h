#pragma once
// The save/load screen's and the title's test packages ("saveload",
// "saveload_box", "title", "title_logo" from tests/fixtures/gamemode) on the
// image set "saveload_set.json": the play screens' sheets plus the box frame
// (820 x 100, 4 faces), a 160 x 90 thumbnail picture and a date label.
//
// Box 0's members (the others lie 108 lower each): frame (390, 84), thumb
// (400, 89), new mark (570, 89), text (600, 95), numbers y 145, save (800,
// 145), load (891, 145), delete (980, 145). Page buttons at x 300, y 100 +
// 40 N ("page:auto" y 500); back (1180, 670), title (1100, 670). Title
// buttons at x 620, y 400 + 40 i in the order mode, start, resume, load,
// config, extra, exit.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/module_factory.h"
#include "gamemode/play/save_load.h"
#include "gamemode/play/save_load_screen.h"
#include "gamemode/play/title.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "tests/gamemode/play/play_game.h"

namespace save_screen_test {

inline constexpr uint32_t kThumbColour = 0xFF305070u;
inline constexpr uint32_t kDaytimeColour = 0xFF808080u;

inline void WriteSaveLoadPackages(const std::filesystem::path& dir) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("saveload_set.json", play_test::Fixture("saveload_set.json"));
  write("boxsel.json", play_test::Fixture("boxsel.json"));
  std::vector<uint32_t> faces;
  for (int f = 0; f < 4; ++f) faces.push_back(play_test::FaceColour(5, f));
  write("boxsel.png", style_test::SolidBlocksPng(820 * 4, 100, 820, faces));
  write("thumb.png", style_test::SolidBlocksPng(160, 90, 160, {kThumbColour}));
  write("daytime.png", style_test::SolidBlocksPng(200, 12, 200, {kDaytimeColour}));
  for (const char* name : {"saveload", "saveload_box", "title", "title_logo"}) {
    write(std::string("ui/") + name + ".style", play_test::Fixture(std::string(name) + ".style"));
  }
}

// A local dialog that answers at once and records the kinds asked.
class RecordingDialog final : public CRunObject {
 public:
  RecordingDialog(std::vector<int32_t>& kinds, std::function<int32_t(int32_t)> answer)
      : m_kinds(kinds), m_answer(std::move(answer)) {}
  bool Start() override {
    CScriptVM* vm = GetDocument()->GetVM();
    const int32_t kind = vm->PopInt();
    m_kinds.push_back(kind);
    vm->PushInt(m_answer ? m_answer(kind) : 1);
    SetRunning(false);
    return true;
  }

 private:
  std::vector<int32_t>& m_kinds;
  std::function<int32_t(int32_t)> m_answer;
};

// A play game with the save/load and title packages loaded, and the local
// dialog replaced by a recording one (answers by `answer`, yes by default).
struct SaveScreenGame {
  SaveScreenGame() {
    game.h.after_write = [this] {
      play_test::WritePlayPackages(game.h.game.dir());
      WriteSaveLoadPackages(game.h.game.dir());
    };
    game.packages = {"sysmenu", "dialog", "localdialog", "saveload", "saveload_box", "title",
                     "title_logo"};
    game.args.Set("ScreenFadeTime", 40).Set("PresentationMode", "adv");
    game.args.Set("TitleLogoPackage", "title_logo");
    game.h.ms_per_frame = 5;
    game.h.frames = 4000;
    game.h.game_modules = [this](gamemode::GameModeFactory& factory) {
      factory.SetLocalDialog([this](const gamemode::LocalDialogArgs&) -> std::unique_ptr<CRunObject> {
        return std::make_unique<RecordingDialog>(kinds, answer);
      });
    };
  }

  static gamemode::CExSaveLoad* Module() { return play_test::PlayGame::Manager()->GetSaveLoad(); }
  static gamemode::CExSaveLoadObject* Screen() { return Module()->GetScreenObject(); }
  static CScriptVM& Vm() { return *GetDocument()->GetVM(); }
  static void SetFlags(uint32_t set, uint32_t clear = 0) {
    uint32_t& word = GetDocument()->GetVariableTable()->flag_word;
    word = (word | set) & ~clear;
  }
  // Pushes the screen (its Start and fade-in run) and leaves it open.
  static void Open() { GetApp()->PushRunObject(Screen()); }
  // Ends the screen and lets the frame pop it.
  static void Close() {
    Screen()->SetRunning(false);
    GetApp()->RunModal();
  }

  play_test::PlayGame game;
  std::vector<int32_t> kinds;
  std::function<int32_t(int32_t)> answer;
};

}  // namespace save_screen_test
