#pragma once
// A test document for the text and data modules: the VM's fake host plus its
// own JSON and CSV registries, scripts and archive files held in memory, disk
// reads from the real file system (after macro expansion), and a helper that
// assembles and runs a script to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "script/modules/data_registry.h"
#include "script/modules/register_modules.h"
#include "tests/script/fake_script_host.h"
#include "tools/scdb-asm/assembler.h"

namespace script::testing {

class DataModuleHost : public FakeScriptHost, public DataRegistries {
 public:
  std::unique_ptr<CScript> LoadScript(const CStringUTF8& name, int32_t kind) override {
    auto found = scripts.find(name.str());
    if (found == scripts.end()) {
      throw CExecException(FormatScriptError(CStringUTF8(name.str() + " がありません")));
    }
    auto script = std::make_unique<CScript>(kind);
    script->LoadFromMemory(name, scdb_asm::assemble_or_throw(found->second));
    return script;
  }
  bool ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) override {
    auto found = archive.find(name.str());
    if (found == archive.end()) {
      ShowMessageBox(FormatScriptError(CStringUTF8(name.str() + " not in archive")), 0);
      return false;
    }
    out.assign(found->second.begin(), found->second.end());
    return true;
  }
  bool ReadDiskFile(const CStringUTF8& name, std::vector<uint8_t>& out) override {
    CStringUTF8 path = name;
    ExpandPathMacros(path);
    disk_reads.push_back(path.str());
    std::string bytes;
    if (path.IsEmpty() || !ReadWholeFile(path.str(), bytes)) {
      ShowMessageBox(FormatScriptError(CStringUTF8(name.str() + " not on disk")), 0);
      return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
  }

  static bool ReadWholeFile(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    out.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return true;
  }

  std::map<std::string, std::string> scripts;  // name -> assembly source
  std::map<std::string, std::string> archive;  // name -> file bytes
  std::vector<std::string> disk_reads;
};

// A fixture: host, module table with every module registered, VM.
class DataModuleTest : public ::testing::Test {
 protected:
  DataModuleTest() : vm(host, modules) {
    host.SetVM(&vm);
    RegisterScriptModules(modules);
  }

  // Assembles `body` (an "end" is added) and runs it to its end.
  void Run(const std::string& body, const char* name = "test.sc") {
    scripts_run.push_back(std::make_unique<CScript>(kScriptPlain));
    scripts_run.back()->LoadFromMemory(CStringUTF8(name),
                                       scdb_asm::assemble_or_throw(body + "\nend"));
    host.RunToEnd(*scripts_run.back());
  }
  std::vector<CScriptValue>& stack() { return vm.GetValueStack(); }
  // The stack's values as text (integers in decimal, texts quoted), bottom first.
  std::vector<std::string> StackText() {
    std::vector<std::string> out;
    for (const CScriptValue& v : stack()) {
      out.push_back(v.GetTypeDeref() == CScriptValue::kTypeText ? "\"" + v.ResolveText() + "\""
                                                                : std::to_string(v.GetIntDeref()));
    }
    return out;
  }
  // The first line of every message shown (without the trace), and clears them.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> out;
    for (const std::string& m : host.messages) out.push_back(m.substr(0, m.find("\ntest.sc(")));
    host.messages.clear();
    return out;
  }

  DataModuleHost host;
  ModuleTable modules;
  CScriptVM vm;
  std::vector<std::unique_ptr<CScript>> scripts_run;
};

}  // namespace script::testing
