/*
 * Ties hook numbers to function libraries, runs them on request and marks system requests as
 * served. Registering loads the library's code and then records its title in the execution
 * context, which later calls look up by number. Without a context, registering only loads the
 * library and running does nothing.
 */
#include "script/modules/func_hook.h"

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "script/modules/func_plugin.h"

namespace {

constexpr const char kNotLibrary[] = "Hook の登録はファンクションファイルを指定してください";

// The file title and extension of a Windows path: the folder ends at the last
// '\' or '/' (or a drive's ':'), the extension is the last dot and what follows.
void SplitWindowsPath(const std::string& path, std::string& title, std::string& extension) {
  // Cutting the folder off first keeps its dots out of the extension: "x.d\a.b.lib" gives the
  // title "a.b" and the extension ".lib".
  const size_t slash = path.find_last_of("\\/:");
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  title = dot == std::string::npos ? file : file.substr(0, dot);
  extension = dot == std::string::npos ? std::string() : file.substr(dot);
}

}  // namespace

void CFuncHook::Execute(CScript& script) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
      RegisterHooks(script);
      return;
    case 1: {
      const int32_t number = PopInt();
      if (ExContext* context = GetExContext()) context->ReloadLibrary(number);
      return;
    }
    case 2: {
      const uint32_t mask = static_cast<uint32_t>(PopInt());
      // The mask has to be popped before this, since everything above the frame base is dropped
      // here.
      m_vm.PopToFrameBase();
      m_document.GetActiveSystemRequest() &= ~mask;
      return;
    }
    default:
      return;
  }
}

void CFuncHook::RegisterHooks(CScript& script) {
  const int32_t number = PopInt();
  CStringUTF8 name = PopText();
  name.MakeLower();
  std::string title;
  std::string extension;
  SplitWindowsPath(name.str(), title, extension);
  // The name is already in lower case, so ".LIB" passes too.
  if (extension != ".lib") {
    m_document.ShowMessageBox(m_document.FormatScriptError(CStringUTF8(kNotLibrary)), 0);
    return;
  }
  CFuncLibrary library(m_vm);
  library.Register(name, script);
  if (ExContext* context = GetExContext()) context->SetLibrary(number, CStringUTF8(title));
}
