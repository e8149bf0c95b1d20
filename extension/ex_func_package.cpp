#include "extension/ex_func_package.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/exceptions.h"
#include "modules/func_style.h"
#include "ui/style_package.h"

namespace expackage {

namespace {

constexpr const char kUnregistered[] = "Plugin %s is an unregistered.";
constexpr const char kInUse[] = "Plugin %s is in use.";
constexpr const char kBadSpec[] = "スクリプト指定 %s が正しくありません。";

// The screen's event handlers are functions 1 to 21.
constexpr int32_t kFirstEvent = 1;
constexpr int32_t kLastEvent = 21;

std::vector<std::string> SplitAtColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return parts;
    start = colon + 1;
  }
}

std::string_view KindExtension(std::string_view kind) {
  if (kind == "pack") return ".package";
  if (kind == "lib") return ".lib";
  if (kind == "task") return ".thread";
  if (kind == "anm") return ".anime";
  return {};
}

}  // namespace

bool ParseScriptSpec(const CStringUTF8& spec, ScriptTarget& out) {
  const std::vector<std::string> parts = SplitAtColons(spec.str());
  if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || parts[2].empty()) return false;
  const std::string& digits = parts[2];
  int32_t id = 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  // Decimal only, as the id is written: no sign but "-", no spaces, no hex.
  const auto [end, error] = std::from_chars(first, last, id, 10);
  if (error != std::errc() || end != last) return false;
  out.file_name = CStringUTF8(parts[1] + std::string(KindExtension(parts[0])));
  out.id = id;
  return true;
}

// ---- CExPackageRunObject ----

CExPackageRunObject::CExPackageRunObject(CScriptVM& vm, ExPackageSpec spec)
    : CPackageRunObject(vm), m_spec(std::move(spec)) {
  for (std::string& part : SplitAtColons(m_spec.hit_list.str())) {
    m_hit_list.emplace_back(std::move(part));
  }
}

bool CExPackageRunObject::Start() {
  const bool started = CPackageRunObject::Start();
  m_hovered = CStringUTF8();
  m_hover_state = 0;
  return started;
}

CStringUTF8 CExPackageRunObject::HitTestPackages(int32_t x, int32_t y) const {
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(m_host);
  if (registry == nullptr) return {};
  for (const CStringUTF8& file_name : m_hit_list) {
    auto found = registry->find(modules::StylePackageKey(file_name));
    if (found == registry->end()) continue;
    const auto* package = dynamic_cast<const CStylePackage*>(found->second.get());
    if (package == nullptr) continue;
    CStringUTF8 name = package->HitTestName(x, y);
    if (!name.IsEmpty()) return name;
  }
  return {};
}

bool CExPackageRunObject::RunScriptSpec(const CStringUTF8& spec,
                                        const std::vector<CScriptValue>& arguments) {
  if (spec.IsEmpty()) return false;
  ScriptTarget target;
  if (!ParseScriptSpec(spec, target)) {
    m_vm.ShowScriptError(FormatString(kBadSpec, spec));
    return false;
  }
  // A plug-in or function that is not there is refused before the arguments
  // go on the stack, so a refusal leaves the stack as it was.
  m_vm.CheckPluginFunction(target.file_name, target.id);
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) m_vm.Push(*it);
  m_vm.CallPluginFunctionAsRunObject(target.file_name, target.id);
  return true;
}

void CExPackageRunObject::FireEvent2() {
  if (HasEvent(2)) {
    CPackageRunObject::FireEvent2();
    return;
  }
  // One state after the other until a function is started; the screen goes on
  // with the next state once that function has ended.
  if (m_hover_state == 0) {
    const platform::Point p = GetLogicalPointer();
    CStringUTF8 name = HitTestPackages(p.x, p.y);
    m_hover_state = 2;
    if (name != m_hovered) {
      m_hover_state = 1;
      CStringUTF8 old = std::exchange(m_hovered, std::move(name));
      if (RunScriptSpec(m_spec.hover, {CScriptValue(old), CScriptValue(0)})) return;
    }
  }
  if (m_hover_state == 1) {
    m_hover_state = 2;
    if (RunScriptSpec(m_spec.hover, {CScriptValue(m_hovered), CScriptValue(1)})) return;
  }
  m_host.SetRedrawFlag();
  m_hover_state = 0;
  m_poll_state = 1;
}

void CExPackageRunObject::FireNamedPointerEvent(const CStringUTF8& spec, int32_t value) {
  if (spec.IsEmpty()) return;
  const platform::Point p = GetLogicalPointer();
  const CStringUTF8 name = HitTestPackages(p.x, p.y);
  RunScriptSpec(spec, {CScriptValue(name), CScriptValue(p.x), CScriptValue(p.y), CScriptValue(value)});
}

void CExPackageRunObject::FireDecideEvent(int32_t event, int32_t value) {
  if (HasEvent(event)) {
    CPackageRunObject::FireDecideEvent(event, value);
    return;
  }
  FireNamedPointerEvent(m_spec.decide, value);
}

void CExPackageRunObject::FireCancelEvent(int32_t event, int32_t value) {
  if (HasEvent(event)) {
    CPackageRunObject::FireCancelEvent(event, value);
    return;
  }
  FireNamedPointerEvent(m_spec.cancel, value);
}

// ---- CExFuncPackage ----

void CExFuncPackage::ExecuteKindFunction(CScript&, int32_t sub) {
  if (sub == 3) {
    RunPackage(GetExtension(PopText()));
  } else if (sub == 4) {
    // The end of a screen is the package module's own.
    CFuncPackage(m_vm).ClosePackage();
  }
}

void CExFuncPackage::Register(const CStringUTF8& name, CScript&) {
  // Every argument is taken before any check.
  ExPackageSpec spec;
  spec.hit_list = PopText();
  spec.hover = PopText();
  spec.decide = PopText();
  spec.cancel = PopText();
  if (m_vm.IsPluginRegistered(name)) return;
  // Loaded before the name is registered, so a file that is missing, damaged
  // or refused throws the loader's error and changes nothing.
  std::unique_ptr<CScript> loaded = m_document.LoadScript(name, GetScriptKind());
  if (loaded == nullptr || !m_vm.RegisterPlugin(name)) return;
  m_registry[name] = std::move(spec);
  CScript* plugin = loaded.get();
  m_document.KeepPluginScript(std::move(loaded));
  m_document.RunScriptNested(plugin);
  if (m_vm.IsPluginFunctionRegistered(name, 0)) m_vm.CallPluginFunctionNested(name, 0);
}

void CExFuncPackage::RunPackage(const CStringUTF8& file_name) {
  PluginFunctionMap* functions = m_vm.FindPlugin(file_name);
  if (functions == nullptr) Refuse(FormatString(kUnregistered, file_name));
  for (int32_t id = kFirstEvent; id <= kLastEvent; ++id) {
    auto found = functions->find(id);
    if (found != functions->end() && found->second.package_run_object != nullptr) {
      Refuse(FormatString(kInUse, file_name));
    }
  }
  // A package registered by the package module has no spec here: its screen
  // hit-tests nothing and calls nothing.
  auto spec = m_registry.find(file_name);
  auto screen = std::make_unique<CExPackageRunObject>(
      m_vm, spec != m_registry.end() ? spec->second : ExPackageSpec{});
  for (int32_t id = kFirstEvent; id <= kLastEvent; ++id) {
    auto found = functions->find(id);
    if (found == functions->end()) continue;
    screen->InsertFunctionEntryById(id, &found->second);
    found->second.package_run_object = screen.get();
  }
  // The stack owns the screen from the push on; the calling script waits
  // below it until the screen ends.
  m_document.PushRunObject(screen.release());
}

void CExPackageModule::Execute(CScriptVM& vm, CScript& script) {
  CExFuncPackage(vm, m_registry).Execute(script);
}

std::unique_ptr<CExPackageModule> CreatePackageModule() {
  return std::make_unique<CExPackageModule>();
}

}  // namespace expackage
