#pragma once
// PlayScreenStandIn: a play screen for the tests of the system menu and of
// the screens its commands open, standing in for the message window.
//
// It drives the template manager's system menu as a play screen does:
//   ShowMessage(n, flag)  the menu's Reset for message n, then the panels slid
//                         in on the stand-in's own sync (run to its end);
//   Hide()                the panels slid out the same way;
//   Release(element)      a release on a menu element: the command looked up
//                         in kSysMenuCommands, refused or run as the message
//                         window runs it, then the element's face back to 0
//                         and the element name emptied. Each release is one
//                         record in the log, with its frame.
// What a command does here:
//   skip, auto, the child panel  the menu's own operations (SetSkip with
//                                "Text:TextSkip" not 1, SetAuto with
//                                "Game:Auto" not 1, Open/CloseChildMenu);
//   save/load, backlog, config   the panels slid out, the template manager's
//                                cell run (its Execute, then a nested
//                                RunModal: a stand-in of
//                                gamemode_screen_stand_ins.h or the real
//                                screen records that it ran), the panels
//                                slid in again; save/load first makes sure
//                                of the manager's capture and is handed its
//                                sub-command 0 (push the screen);
//   prev, next                   the local dialog of kind 14 or 13 (the real
//                                one through RunLocalDialog, or the next of
//                                `dialog_answers` when the test scripted
//                                some); the answer is recorded;
//   hide window, seek            the panels slid out and the shown byte
//                                cleared;
//   replay voice                 PlayVoiceUnlessSkipping(`voice`).
// A release on an element without a row ("child_menu:title", nothing, ...)
// is recorded with `has_row` false: the message window advances there.
//
// Pushed on the run-object stack (for example as a harness screen, `call 200
// 1 N`), it also takes the player's input: the pointer over a menu element
// gives it face 1 (OnButtonEvent), a press face 2, a release on the pressed
// element runs it (elsewhere: the face back, nothing run); the arrow keys are
// the shared handlers; a cancel release ends it, and so does the
// `end_after`-th recorded command (0: only cancel ends it).
//
// Records go to a log the test owns (the harness owns the screen).
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/play_screen_common.h"
#include "gamemode/play/sys_menu.h"
#include "modules/sprite_anime_sync.h"
#include "script/script.h"
#include "script/script_vm.h"

namespace test_support {

struct MenuCommandRecord {
  std::string element;
  bool has_row = false;
  gamemode::SysMenuCommand command = gamemode::SysMenuCommand::kHideWindow;
  bool refused = false;
  int32_t answer = -1;  // the local dialog's answer for prev and next, else -1
  uint64_t frame = 0;
};

inline std::ostream& operator<<(std::ostream& out, const MenuCommandRecord& r) {
  out << r.element << (r.has_row ? "" : " (no command)") << (r.refused ? " refused" : "");
  if (r.answer >= 0) out << " answer " << r.answer;
  return out << " @" << r.frame;
}

struct PlayScreenLog {
  std::vector<MenuCommandRecord> commands;
  // Every face change the stand-in asked of the menu: element and state.
  std::vector<std::pair<std::string, int32_t>> hovers;
  int32_t starts = 0;
  int32_t ends = 0;

  // The elements of the commands that ran (not refused, with a row).
  std::vector<std::string> Ran() const {
    std::vector<std::string> ran;
    for (const MenuCommandRecord& r : commands) {
      if (r.has_row && !r.refused) ran.push_back(r.element);
    }
    return ran;
  }
};

class PlayScreenStandIn final : public gamemode::CExPlayScreenObject {
 public:
  PlayScreenStandIn(gamemode::TemplateContext& context, PlayScreenLog& log)
      : CExPlayScreenObject(context, nullptr, /*persistent=*/true), m_log(log) {}

  // The voice "parent_menu:voice" replays.
  std::string voice;
  // Scripted answers of the local dialog (empty: the real one asks).
  std::deque<int32_t> dialog_answers;
  // The stand-in ends after this many recorded commands (0: on cancel only).
  size_t end_after = 0;
  // When set, Start shows this message's panels (ShowMessage) first.
  std::optional<int32_t> show_on_start;

  bool Start() override {
    ++m_log.starts;
    m_recorded_here = 0;
    const bool started = CExPlayScreenObject::Start();
    if (show_on_start) ShowMessage(*show_on_start);
    return started;
  }
  void End() override {
    ++m_log.ends;
    CExPlayScreenObject::End();
  }

  // ---- What the message window does around a message ----
  void ShowMessage(int32_t message, bool flag = false) {
    gamemode::CExSysMenuObject* menu = SysMenu();
    if (menu == nullptr) return;
    menu->Reset(message, flag);
    ShowPanels(flag);
  }
  void ShowPanels(bool flag = false) {
    if (gamemode::CExSysMenuObject* menu = SysMenu()) {
      menu->OpenParentMenu(&GetSync(), flag);
      RunSync();
    }
    SetShown(true);
  }
  void Hide() {
    if (gamemode::CExSysMenuObject* menu = SysMenu()) {
      menu->CloseParentMenu(&GetSync());
      RunSync();
    }
    SetShown(false);
  }

  // A release on `element` (a menu element name, or "" for nothing).
  void Release(const std::string& element) {
    MenuCommandRecord record;
    record.element = element;
    record.frame = Frame();
    gamemode::CExSysMenuObject* menu = SysMenu();
    const gamemode::SysMenuCommandRow* row = gamemode::FindSysMenuCommand(CStringUTF8(element));
    record.has_row = row != nullptr && menu != nullptr;
    if (record.has_row) {
      record.command = row->command;
      record.refused = gamemode::IsSysMenuCommandRefused(*menu, *row);
      if (!record.refused) record.answer = RunCommand(*menu, row->command);
      menu->OnButtonEvent(CStringUTF8(element), 0, false);
    }
    m_element_name = CStringUTF8();
    m_log.commands.push_back(record);
    ++m_recorded_here;
    if (end_after != 0 && m_recorded_here >= end_after) m_running = false;
  }

  // ---- Input while on the stack ----
  void OnIdle() override {
    if (m_held != 0 || m_pressed_element) return;
    const CStringUTF8 name = ButtonAtPointer();
    if (name == m_element_name) return;
    Face(m_element_name, 0);
    m_element_name = name;
    Face(name, 1);
  }
  void OnDecide(uint8_t pressed) override {
    const CStringUTF8 name = ButtonAtPointer();
    if (pressed != 0) {
      m_element_name = name;
      m_pressed_element = !name.IsEmpty();
      Face(name, 2);
      return;
    }
    const bool same = m_pressed_element && name == m_element_name;
    m_pressed_element = false;
    if (same) {
      Release(name.str());
    } else {
      Face(m_element_name, 0);
      m_element_name = CStringUTF8();
      Release("");
    }
  }
  void OnCancel(uint8_t pressed) override {
    if (pressed == 0) m_running = false;
  }

 private:
  static uint64_t Frame() {
    CVUMAWinApp* app = GetApp();
    return app != nullptr ? app->GetCurrentFrameNumber() : 0;
  }
  void Face(const CStringUTF8& name, int32_t state) {
    if (name.IsEmpty()) return;
    if (gamemode::CExSysMenuObject* menu = SysMenu()) {
      menu->OnButtonEvent(name, state, false);
      m_log.hovers.push_back({name.str(), state});
    }
  }
  static int32_t Setting(const char* key) {
    gamemode::CExTempManager* manager = gamemode::CurrentTempManager();
    gamemode::CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
    return info != nullptr ? info->GetInt(CStringUTF8(key)) : 0;
  }
  // Runs a screen cell as the message window does: Execute, then the nested
  // frames until it has ended.
  // The save/load module takes its sub-command 0 (push the screen) first.
  static void RunCell(gamemode::GameModeCell cell) {
    gamemode::CExTempManager* manager = gamemode::CurrentTempManager();
    ExModule* module = manager != nullptr ? manager->GetCell(cell) : nullptr;
    CVUMAWinApp* app = GetApp();
    if (module == nullptr || GetDocument() == nullptr) return;
    CScriptVM& vm = *GetDocument()->GetVM();
    if (cell == gamemode::GameModeCell::kSaveLoad) vm.PushInt(0);
    CScript none(0);
    const size_t depth = app != nullptr ? app->GetRunObjectCount() : 0;
    module->Execute(vm, none);
    if (app != nullptr && app->GetRunObjectCount() > depth) app->RunModal();
  }
  int32_t AskLocal(int32_t kind) {
    if (!dialog_answers.empty()) {
      const int32_t answer = dialog_answers.front();
      dialog_answers.pop_front();
      return answer;
    }
    gamemode::CExTempManager* manager = gamemode::CurrentTempManager();
    if (manager == nullptr || GetDocument() == nullptr) return 0;
    return manager->RunLocalDialog(*GetDocument()->GetVM(), kind, nullptr);
  }
  int32_t RunCommand(gamemode::CExSysMenuObject& menu, gamemode::SysMenuCommand command) {
    using C = gamemode::SysMenuCommand;
    using Cell = gamemode::GameModeCell;
    switch (command) {
      case C::kHideWindow:
      case C::kSeek:
        Hide();
        return -1;
      case C::kToggleChildMenu:
        if (menu.m_child_open) menu.CloseChildMenu();
        else menu.OpenChildMenu();
        return -1;
      case C::kReplayVoice:
        gamemode::PlayVoiceUnlessSkipping(CStringUTF8(voice));
        return -1;
      case C::kSkip:
        menu.SetSkip(Setting("Text:TextSkip") != 1, false);
        return -1;
      case C::kAuto:
        menu.SetAuto(Setting("Game:Auto") != 1);
        return -1;
      case C::kSaveLoad:
        Hide();
        if (gamemode::CExTempManager* manager = gamemode::CurrentTempManager()) manager->EnsureCapture();
        RunCell(Cell::kSaveLoad);
        ShowPanels();
        return -1;
      case C::kBackLog:
        Hide();
        RunCell(Cell::kBackLog);
        ShowPanels();
        return -1;
      case C::kConfig:
        Hide();
        RunCell(Cell::kConfig);
        menu.SyncSkip(false);
        menu.SyncAuto(0);
        ShowPanels();
        return -1;
      case C::kPrev:
        return AskLocal(14);
      case C::kNext:
        return AskLocal(13);
    }
    return -1;
  }

  PlayScreenLog& m_log;
  bool m_pressed_element = false;
  size_t m_recorded_here = 0;
};

}  // namespace test_support
