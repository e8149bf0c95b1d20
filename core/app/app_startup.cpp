// Start-up and shutdown: the road from the entry to the first frame and from
// the last frame to the exit, in a fixed order.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/file_path.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr const char kSaveFolderFailed[] = "セーブフォルダの作成に失敗しました。\n%s";
constexpr const char kInstanceLockFailed[] =
    "The lock that keeps a second copy of the game from starting cannot be made.\n%s";

CStringUTF8 SettingText(const char* path) {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath(path);
  return node ? node->GetString() : CStringUTF8();
}

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "System" "SaveFolder" is the game maker's own setting, not a name from a
// script: besides a folder under "%game%" (confined there like any game name)
// it may be an absolute folder, or one under the player's home ("~/..."),
// taken as written (letter case matched where folders exist). A relative
// folder lies in the game folder. Empty when the setting leaves the game
// folder through "..", a link or a drive prefix.
CStringUTF8 ExpandSaveFolder(const CStringUTF8& setting, const CStringUTF8& game_folder) {
  std::string text = platform::to_native_separators(setting.view());
  const char* home = std::getenv("HOME");
  if (text.size() >= 2 && text[0] == '~' && text[1] == '/' && home != nullptr && home[0] == '/') {
    text = WithTrailingSlash(home) + text.substr(2);
  }
  if (!text.empty() && text[0] == '/') {
    CStringUTF8 expanded(text);
    ExpandPathMacroText(expanded);
    const std::filesystem::path folder =
        std::filesystem::path(expanded.str()).lexically_normal();
    return CStringUTF8(platform::match_existing_case(folder).string());
  }
  CStringUTF8 expanded(text);
  ExpandPathMacros(expanded);
  if (expanded.IsEmpty() || expanded.str()[0] == '/') return expanded;
  return CStringUTF8(WithTrailingSlash(game_folder.str()) + expanded.str());
}

}  // namespace

// ---- CWinApp ----

CWinApp::CWinApp() = default;

CWinApp::~CWinApp() = default;

const std::string& CWinApp::GetSaveFolderOverride() const {
  static const std::string none;
  return none;
}

const std::string& CWinApp::GetInstanceLockFolder() const {
  static const std::string none;
  return none;
}

bool CWinApp::CreateInstanceMutex(const CStringUTF8& name) {
  switch (m_instance_lock.Acquire(name.view(), GetInstanceLockFolder())) {
    case InstanceLock::Result::kAcquired:
      return true;
    case InstanceLock::Result::kHeldElsewhere:
      return false;
    case InstanceLock::Result::kFailed:
      break;
  }
  // No lock can be made (a read-only or foreign lock folder): that is no sign
  // of another copy, so the player is told and the game runs without one.
  ShowMessage(FormatString(kInstanceLockFailed, CStringUTF8(m_instance_lock.GetError())),
              platform::mb::kOk);
  return true;
}

void CWinApp::ReleaseInstanceMutex() { m_instance_lock.Release(); }

void CWinApp::DisableScreenSaver() {
  if (ScreenSaverInhibitor* saver = GetScreenSaver()) saver->Inhibit();
  m_screen_saver_inhibited = true;
}

void CWinApp::RestoreScreenSaver() {
  if (!m_screen_saver_inhibited) return;
  m_screen_saver_inhibited = false;
  if (ScreenSaverInhibitor* saver = GetScreenSaver()) saver->Restore();
}

bool CWinApp::StartUp() {
  // The game folder: the executable's folder, or the folder the runner named.
  std::optional<std::filesystem::path> folder = platform::executable_folder();
  std::error_code ec;
  std::filesystem::path absolute =
      folder ? std::filesystem::absolute(*folder, ec) : std::filesystem::path();
  if (ec) absolute = folder ? *folder : std::filesystem::path();
  m_executable_folder = CStringUTF8(WithTrailingSlash(absolute.lexically_normal().string()));
  if (!m_executable_folder.IsEmpty()) (void)::chdir(m_executable_folder.c_str());

  try {
    CSystemInfo::Instance().LoadFromFolder(m_executable_folder);
  } catch (const CExecException& e) {
    ShowMessage(e, platform::mb::kOk);
    return false;
  } catch (const CFileException& e) {
    ShowMessage(CStringUTF8(e.utf8_text()), platform::mb::kOk);
    return false;
  }

  const std::string& override_folder = GetSaveFolderOverride();
  if (!override_folder.empty()) {
    // The runner's save folder is taken as given: it is the tester's choice,
    // not a name from the game's data.
    m_save_folder = CStringUTF8(override_folder);
  } else {
    const CStringUTF8 setting = SettingText("System:SaveFolder");
    m_save_folder = ExpandSaveFolder(setting, m_executable_folder);
    // A refused folder is named as the game wrote it.
    if (m_save_folder.IsEmpty()) {
      ShowMessage(FormatString(kSaveFolderFailed, setting), platform::mb::kOk);
    }
  }
  if (!m_save_folder.IsEmpty() && !CreateFolderPath(m_save_folder)) {
    ShowMessage(FormatString(kSaveFolderFailed, m_save_folder), platform::mb::kOk);
  }
  if (!m_save_folder.IsEmpty()) m_save_folder = CStringUTF8(WithTrailingSlash(m_save_folder.str()));
  base::set_macro_save_folder(m_save_folder);
  // Saves and settings rewrites of a copy that was killed leave their
  // temporary files behind; ours are known by name and a process that is gone.
  if (!m_executable_folder.IsEmpty()) platform::remove_stale_temporaries(m_executable_folder.str());
  if (!m_save_folder.IsEmpty()) platform::remove_stale_temporaries(m_save_folder.str());

  m_game_title = SettingText("System:GameTitle");
  return true;
}

// ---- CVUMAWinApp ----

void CVUMAWinApp::PrepareFrameLoop() {
  *m_system_request = 0;
  if (!m_tasks) m_tasks = std::make_unique<CAppTask>(*m_clock);
}

bool CVUMAWinApp::InitInstance() {
  m_cursor_shown = true;
  try {
    if (!CreateInstanceMutex(SettingText("System:UniqueGameID"))) {
      // Another copy of this game runs: stop without a word.
      m_end_reason = AppEndReason::kQuit;
      return false;
    }
    DisableScreenSaver();
    // One clock serves everything; there is no timer resolution to raise.
    PrepareFrameLoop();
    GetExContext()->SetActiveRequestWord(std::make_unique<uint32_t>(0));
    // The main window and the input devices come before the document, so a
    // window that cannot be made is reported before any script runs.
    m_window->CreateAtStartUp();
    // The display device draws on the main window, so it follows it.
    if (m_display) m_display->CreateDevice();
    PushRunObject(GetDocument());
    return true;
  } catch (const CFileException& e) {
    ShowMessageBox(e.GetMessage(), platform::mb::kOk);
  } catch (const CExecException& e) {
    ShowMessageBox(e, platform::mb::kOk);
  } catch (const tagDirect3DException& e) {
    ShowMessageBox(e.GetText(), platform::mb::kOk);
  } catch (const CString& e) {
    ShowMessageBox(e, platform::mb::kOk);
  } catch (const std::exception& e) {
    ShowMessageBox(CStringUTF8(e.what()), platform::mb::kOk);
  }
  m_end_reason = AppEndReason::kError;
  return false;
}

bool CVUMAWinApp::ExitInstance() {
  // A start that failed half-way leaves the document on the stack.
  PopAllRunObjects();
  m_document.reset();
  if (m_ex_context) {
    m_ex_context->ReleaseModules();
    m_ex_context.reset();
  }
  if (m_display) m_display->Shutdown();
  RestoreScreenSaver();
  ReleaseInstanceMutex();
  CSystemInfo::DestroyInstance();
  m_tasks.reset();
  *m_system_request = 0;
  for (CRunObject* object : m_pending) delete object;
  m_pending.clear();
  return true;
}
