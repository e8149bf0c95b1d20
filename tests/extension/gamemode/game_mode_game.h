#pragma once
// A started engine (save_test::SaveGame) with the game mode's save context
// (mode "adv", seek on), a seek manager whose recorder the message markers call,
// and a main script with four labels for the markers to name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/template_context.h"
#include "tests/script/modules/save_game.h"

namespace gamemode_test {

inline constexpr const char kSceneScript[] =
    ".labels a b c d\n"
    "a:\n push 1\n drop\n"
    "b:\n push 2\n drop\n"
    "c:\n push 3\n drop\n"
    "d:\n end\n";

class GameModeGame : public save_test::SaveGame {
 protected:
  GameModeGame() {
    context.PresentationMode = CStringUTF8("adv");
    context.SeekButtonsEnabled = true;
  }
  void TearDown() override {
    seek.reset();
    SaveGame::TearDown();
  }

  // Starts the engine with scene.scd as the main script and a seek manager.
  void StartGameMode(const save_test::Settings& s = save_test::Settings{}) {
    game.AddScript("scene.scd", kSceneScript);
    Start(s);
    doc->AttachScript(doc->LoadScript("scene.scd", 0).release());
    seek = std::make_unique<gamemode::CSeekManager>(&context);
    seek->ConnectToMarkers();
  }

  // A message marker at label `label` of scene.scd with `kind`.
  void Marker(int label, int kind = 1) {
    Run("marker " + std::to_string(label) + " " + std::to_string(kind));
  }

  // Runs `action`; answers the control event it threw (-1 for none). A resume
  // then runs as the frame runs it, short of library 3.
  int Event(const std::function<void()>& action) {
    try {
      action();
    } catch (script::ExceptionEvent event) {
      if (event == script::kEventResume) {
        app->PopToDocument();
        doc->ResetForControlEvent();
        doc->ResumeFromSnapshot();
      }
      return event;
    }
    return -1;
  }

  // Pushes the arguments (first argument last pushed) and the sub number,
  // runs the seek manager's Execute and answers the int it pushed, or
  // `none` when it pushed nothing.
  int32_t SeekCommand(int32_t sub, std::initializer_list<int32_t> args = {}, int32_t none = -99) {
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) vm().PushInt(*it);
    vm().PushInt(sub);
    const size_t depth = stack().size() - 1 - args.size();
    seek->Execute(vm(), *doc->GetScriptStack().back());
    if (stack().size() == depth) return none;
    const int32_t v = stack().back().GetIntDeref();
    stack().pop_back();
    return v;
  }

  gamemode::TemplateContext context;
  std::unique_ptr<gamemode::CSeekManager> seek;
};

}  // namespace gamemode_test
